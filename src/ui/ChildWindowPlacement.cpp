/*
 * Offsets a window from the active window's frame; with no other active window it stays put.
 */
#include "ChildWindowPlacement.h"

#include <QApplication>
#include <QWidget>

void PlaceChildWindow(QWidget *form)
{
    const QWidget *opener = QApplication::activeWindow();
    if (opener && opener != form)
        form->move(opener->frameGeometry().topLeft() + QPoint(50, 50));
}
