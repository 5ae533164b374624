#pragma once

// Acting while an operation runs: the operation holds the test inside its own event processing,
// so the action waits for its progress window to show and is then queued to that processing.
//
//     DuringProgress during(0, [](QWidget *progress) { ClickToolButton(progress, "btPause"); });

#include <QObject>
#include <QWidget>
#include <functional>

class DuringProgress : public QObject
{
public:
    // Runs `action` once the `shown`-th progress window (0: the first) shows.
    DuringProgress(int shown, std::function<void(QWidget *progress)> action);
    bool Ran() const { return m_ran; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_shown;
    std::function<void(QWidget *)> m_action;
    bool m_ran = false;
};

// Clicks the tool button `name` of `window`.
void ClickToolButton(QWidget *window, const char *name);
// The visible top-level window named `name`; null when none is.
QWidget *VisibleWindow(const QString &name);
