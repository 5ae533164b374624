/*
 * Keeps one terminal line current by erasing and rewriting it in place, without a line break, so
 * other output has to be preceded by Clear.
 */
#include "ProgressLine.h"

#include "core/platform/Console.h"
#include "core/platform/FileNames.h"
#include "core/runloop/Ticks.h"

namespace
{
constexpr quint32 kRedrawIntervalMs = 1000;
const QString kEraseLine = QStringLiteral("\r\x1b[K");
} // namespace

QString ProgressLineText(const TProgressView &view)
{
    QString text = view.Title.trimmed() + u' ' + view.Label1 + view.Label2;
    if (view.ErrorVisible)
        text += view.ErrorText;
    return text.trimmed();
}

TProgressLine::TProgressLine(QTextStream &err, bool enabled) : m_err(err), m_enabled(enabled) {}

void TProgressLine::Show(const TProgressView &view, bool force)
{
    if (!m_enabled)
        return;
    const quint32 now = TickCount();
    // Without m_drawnOnce the first call would be measured against the initial 0 in m_lastDraw and
    // could be dropped.
    if (!force && m_drawnOnce && TickDiff(now, m_lastDraw) < kRedrawIntervalMs)
        return;
    m_drawnOnce = true;
    m_lastDraw = now;
    // A line longer than the terminal would wrap, and "\r" would then redraw only its tail.
    const int width = StandardErrorColumns() - 1;
    // Cut after the conversion, because DisplayFileName can lengthen the text: one odd byte
    // becomes four characters.
    m_err << kEraseLine << DisplayFileName(ProgressLineText(view)).left(width);
    m_err.flush();
    m_shown = true;
}

void TProgressLine::Clear()
{
    if (!m_shown)
        return;
    m_err << kEraseLine;
    m_err.flush();
    m_shown = false;
}
