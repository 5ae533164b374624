#include "DialogFlags.h"

#include <QWidget>

Qt::WindowFlags DialogWindowFlags(bool cancellable)
{
    // With the customise hint the window manager offers only the decorations asked for.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (cancellable)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

void SetDialogWindowFlags(QWidget *dialog, bool cancellable)
{
    dialog->setWindowFlags(DialogWindowFlags(cancellable));
}
