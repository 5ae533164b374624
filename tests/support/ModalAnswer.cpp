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
            modal->close();
            if (QApplication::activeModalWidget() == modal)
                modal->hide();
        }
    });
    m_limit.start(timeLimitMs);
}

void ModalAnswer::Poll()
{
    if (Done()) {
        m_timer.stop();
        m_limit.stop();
        return;
    }
    if (m_answered) {
        if (m_answered->isVisible())
            return;
        m_answered = nullptr;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    m_answered = modal;
    // The step may open nested event loops; it must not run again meanwhile.
    m_timer.stop();
    m_steps[m_next++](modal);
    if (!Done())
        m_timer.start();
}
