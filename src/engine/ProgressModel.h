#pragma once

// What the progress window shows, kept apart from the window: its labels, bars and the
// visibility of its parts, the counters of the copy phase, the speed measurement and the rule
// that the labels of the copy phase change at most once a second. One model lives as long as
// one progress window; a front end calls the operation of the same name and then shows View().

#include "SpeedControl.h"

#include <QString>

// The animation clip: the search's or the copy's.
enum class TProgressClip { Search, Copy };

struct TProgressView {
    QString Title;
    QString Label1;
    QString Label2;
    QString LabelCopied;
    bool LabelCopiedVisible = false;
    bool LabelCopiedRed = false;
    QString ErrorText = QStringLiteral("Error:  0");
    bool ErrorVisible = true;
    bool ErrorRed = true;
    // Per-file bar (0..Bar1Max) and overall bar (0..Bar2Max).
    int Bar1 = 0;
    int Bar1Max = 100;
    int Bar2 = 0;
    int Bar2Max = 100;
    TProgressClip Clip = TProgressClip::Copy;
    bool AnimationVisible = true;
    bool AnimationRunning = false;
    bool PauseVisible = true;
    // Label1 holds the speed and the time left (the copy phase under way).
    bool ShowsSpeed = false;
    // The phase is over: the window is a summary and its Stop button reads "Close".
    bool Finished = false;
};

class TProgressModel
{
public:
    // Created with its window: clears PauseFlag. A stop request stays: one that arrived just
    // before the window opened still ends the operation. `tickSource` is the clock of the
    // throttling and of the speed (tests fix it).
    explicit TProgressModel(TSpeedControl::TTickSource tickSource = TickCount);

    const TProgressView &View() const { return m_view; }
    // 1 phase started, 2 counts updated, 3 file chunk reported, 5 finished.
    int Step() const { return m_step; }
    const TSpeedControl &SpeedTest() const { return m_speedTest; }

    void SearchStart(const QString &caption, qint64 items);
    void SearchUpdate(const QString &caption, qint64 done, qint64 found);
    void SearchDone(const QString &caption, qint64 done, qint64 size, qint64 files);
    void CopyStart(const QString &caption, qint64 totalSize, qint64 totalFiles);
    void CopyUpdate(qint64 done, qint64 bytes, qint64 errors);
    void FileUpdate(qint64 fileSize, qint64 transferred);
    void CopyDone(const QString &caption, qint64 done, qint64 bytes, qint64 errors);
    void SetError(const QString &text) { m_lastErrorMsg = text; }

private:
    void showErrors(qint64 errors);
    void finish(const QString &caption);
    // True, and the throttle restarted, when more than a second has passed since the labels
    // last changed.
    bool labelsDue();

    TSpeedControl::TTickSource m_tickSource;
    TProgressView m_view;
    int m_step = 0;
    TSpeedControl m_speedTest;
    QString m_lastErrorMsg;
    qint64 m_maxDir = 0;
    qint64 m_copiedSize = 0;
    qint64 m_totalSize = 0;
    qint64 m_copiedFile = 0;
    qint64 m_totalFile = 0;
    qint64 m_lastFile = 0;
    qint64 m_lastSize = 0;
    quint32 m_tickBegin = 0;
    quint32 m_lastTick = 0;
};
