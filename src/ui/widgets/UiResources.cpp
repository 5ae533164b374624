/*
 * Registers the resources inside a static's initialiser, which runs only once.
 */
#include "UiResources.h"

#include <QtGlobal>

void InitUiResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(fernhold);
        return true;
    }();
    Q_UNUSED(registered);
}
