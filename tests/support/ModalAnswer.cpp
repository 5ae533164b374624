#include "ModalAnswer.h"

#include <QApplication>

ModalAnswer::ModalAnswer(QList<Step> steps, int timeLimitMs) : m_steps(std::move(steps))
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswer::Poll);
    m_timer.start();
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        m_timer.stop();
        while (QWidget *modal = QApplication::activeModalWidget()) {
            m_timedOut = true;
            modal->close();
            if (QApplication::activeModalWidget() == modal)
                modal->hide();
        }
    });
    m_limit.start(timeLimitMs);
}

void ModalAnswer::Poll()
{
    if (m_answered) {
        if (m_answered->isVisible())
            return;
        m_answered = nullptr;
    }
    // Answered once it is active, as a user sees it: keys and shortcuts reach it only then.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !modal->isActiveWindow())
        return;
    m_answered = modal;
    // The step may open nested event loops; it must not run again meanwhile.
    m_timer.stop();
    m_steps[m_next++](modal);
    if (m_next < m_steps.size())
        m_timer.start();
}
