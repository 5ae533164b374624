// A core module that reaches up into the ui layers twice.
#include "Broken.h"
#include "core/Fine.h"
#include "ui/widgets/Button.h"

#include <QString>
#include <QWidget>
