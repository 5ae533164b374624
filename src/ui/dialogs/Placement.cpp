#include "Placement.h"

#include "ui/widgets/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace
{

// The outer rectangle of `widget` in the coordinates that position `target`: the desktop for a
// window (its frame included), the parent for a control.
QRect OuterRect(const QWidget *widget, const QWidget *target)
{
    const QRect global = widget->isWindow()
                             ? widget->frameGeometry()
                             : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (target->isWindow())
        return global;
    return QRect(target->parentWidget()->mapFromGlobal(global.topLeft()), global.size());
}

} // namespace

void CenterFormVert(QWidget *form, const QWidget *over, int offset)
{
    const QRect outer = OuterRect(form, form);
    const QRect target = OuterRect(over, form);
    form->move(outer.left(), target.top() + (target.height() - outer.height()) / 2 + offset);
}

void CenterControlHorz(QWidget *control, const QWidget *over)
{
    const QRect outer = OuterRect(control, control);
    const QRect target = OuterRect(over, control);
    control->move(target.left() + (target.width() - outer.width()) / 2 - 1, outer.top());
}

void CenterFormOver(QWidget *form, const QWidget *over)
{
    CenterFormVert(form, over, -1);
    CenterControlHorz(form, over);
}

void CenterFormOnScreen(QWidget *form)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2);
}

QWidget *ActiveForm()
{
    return QApplication::activeWindow();
}

void PlaceDialog(QWidget *form, const QWidget *remembered)
{
    // With its native window made, a window knows the size of its frame where the platform
    // tells it before showing.
    form->winId();
    if (remembered && remembered != form && remembered->isVisible())
        CenterFormOver(form, remembered);
    else
        CenterFormOnScreen(form);
    // Centred over a window near the screen's edge, a dialog could hang over it.
    KeepOnScreen(form);
}

void PlaceChildWindow(QWidget *form)
{
    PlaceChildWindowOf(form, QApplication::activeWindow());
}

void PlaceChildWindowOf(QWidget *form, const QWidget *opener)
{
    if (opener && opener != form)
        form->move(opener->frameGeometry().topLeft() + QPoint(50, 50));
}

void PlaceKeptChildWindow(QWidget *form, TWindowPlaces &places)
{
    PlaceAndKeepWindow(form, places, [form] { PlaceChildWindow(form); });
}
