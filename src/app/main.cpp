#include "StartUp.h"

int main(int argc, char **argv)
{
    return RunFernhold(argc, argv);
}
