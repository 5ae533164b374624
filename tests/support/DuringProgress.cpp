/*
 * Filters the whole application's events for a progress window being shown, then passes the
 * caller's action through the event queue; two helpers find windows and click in them.
 */
#include "DuringProgress.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QToolButton>

DuringProgress::DuringProgress(int shown, std::function<void(QWidget *)> action)
    : m_shown(shown), m_action(std::move(action))
{
    qApp->installEventFilter(this);
}

bool DuringProgress::eventFilter(QObject *watched, QEvent *event)
{
    // The count falls only on a progress window's show: starting at 1, the first show leaves 0 and
    // the second matches.
    if (!m_ran && event->type() == QEvent::Show && watched->inherits("TProgressForm") &&
        m_shown-- == 0) {
        m_ran = true;
        auto *progress = static_cast<QWidget *>(watched);
        // With `this` as context, destroying the object drops a call still queued.
        QMetaObject::invokeMethod(
            this, [this, progress] { m_action(progress); }, Qt::QueuedConnection);
    }
    return false;
}

void ClickToolButton(QWidget *window, const char *name)
{
    QVERIFY(window);
    auto *button = window->findChild<QToolButton *>(name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QWidget *VisibleWindow(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}
