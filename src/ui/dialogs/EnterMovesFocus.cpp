/*
 * Makes Return and keypad Enter act like Tab in a line edit: an event filter catches the key press
 * and moves the focus on.
 */
#include "EnterMovesFocus.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace
{

class TEnterMovesFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        auto *edit = static_cast<QWidget *>(watched);
        QWidget *next = edit->nextInFocusChain();
        // The focus chain is a ring, so when no other control qualifies the walk stops at the edit
        // itself.
        while (next != edit &&
               !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        next->setFocus(Qt::TabFocusReason);
        // Swallowed here, the key does not reach the dialog's default button.
        return true;
    }
};

} // namespace

void EnterMovesFocus(QLineEdit *edit)
{
    edit->installEventFilter(new TEnterMovesFocus(edit));
}
