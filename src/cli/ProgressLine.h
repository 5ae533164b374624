#pragma once

// The one self-updating line on standard error that stands in for the progress window on a
// terminal: phase, counts and sizes, speed and time left, errors.

#include "engine/ProgressModel.h"

#include <QString>
#include <QTextStream>

// The line's text for what the progress window would show.
QString ProgressLineText(const TProgressView &view);

class TProgressLine
{
public:
    // Draws nothing unless `enabled` (standard error is a terminal and --quiet was not given).
    TProgressLine(QTextStream &err, bool enabled);

    // Redraws the line, at most once a second unless `force`.
    void Show(const TProgressView &view, bool force);
    // Removes the line so that ordinary output can follow.
    void Clear();

private:
    QTextStream &m_err;
    bool m_enabled;
    bool m_shown = false;
    bool m_drawnOnce = false;
    quint32 m_lastDraw = 0;
};
