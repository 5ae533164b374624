#pragma once

// Answers the modal windows that the code under test opens. The code under test waits inside
// the window's own event loop, so the answers run from a timer: each step gets the next modal
// window, in order, and clicks, types or reads what it needs.
//
//     ModalAnswer answer({[](QWidget *dialog) {
//         QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
//     }});
//     QVERIFY(ShowConfirmDialog("Title", "Text"));
//     QVERIFY(answer.Done());
//
// A step that leaves its window open is fine: the next step waits until it closes. When no
// window comes within the time limit, or one stays open that long, every modal window is closed
// so that the test ends, and Done() is false instead of the test hanging.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalAnswer : public QObject
{
public:
    using Step = std::function<void(QWidget *modal)>;

    explicit ModalAnswer(QList<Step> steps, int timeLimitMs = 10000);
    // True when every step has run and no window had to be closed at the time limit.
    bool Done() const { return m_next == m_steps.size() && !m_timedOut; }

private:
    void Poll();

    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_timedOut = false;
    QPointer<QWidget> m_answered;
    QTimer m_timer;
    QTimer m_limit;
};
