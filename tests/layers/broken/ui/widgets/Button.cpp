// A ui module may use what lies below it, and QtWidgets.
#include "Button.h"
#include "core/Fine.h"

#include <QToolButton>
