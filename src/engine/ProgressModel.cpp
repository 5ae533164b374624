/*
 * Turns the calls a running search or copy makes into the fields of one TProgressView that a
 * window can show at any moment. A phase opens with its Start call, which resets the bars and
 * labels, goes on with updates, and ends in finish() through its Done call. During a copy,
 * CopyUpdate brings the totals of completed files and FileUpdate adds the bytes of the file under
 * way, so the second relies on the counters the first left behind. Both draw on one label
 * throttle, while the bars are partly moved outside it.
 */
#include "ProgressModel.h"

#include "ProgressTexts.h"
#include "core/runloop/RunFlags.h"

namespace
{
// Labels of the copy phase change at most once per this many milliseconds (strictly more).
constexpr quint32 kLabelIntervalMs = 1000;
// Speed over the last 5000 chunks of the phase.
constexpr qint64 kSpeedSamples = 5000;
constexpr qint64 kBytesPerSecond = 1000;
} // namespace

TProgressModel::TProgressModel(TSpeedControl::TTickSource tickSource)
    : m_tickSource(tickSource), m_speedTest(false, tickSource)
{
    PauseFlag = RunFlagOff;
    m_speedTest.SetSampleCount(kSpeedSamples);
    m_speedTest.SetTimeLength(kBytesPerSecond);
    m_speedTest.SetEnabled(true);
}

// A true answer uses up the interval for CopyUpdate and FileUpdate alike, so ask once per update
// and then write the labels. With the last change at tick 5000, tick 6000 is still refused and
// 6001 passes.
bool TProgressModel::labelsDue()
{
    const quint32 now = m_tickSource();
    if (TickDiff(now, m_lastTick) <= kLabelIntervalMs)
        return false;
    m_lastTick = now;
    return true;
}

void TProgressModel::showErrors(qint64 errors)
{
    m_view.ErrorText = ErrorLabelText(errors, m_lastErrorMsg);
    m_view.ErrorRed = errors != 0;
    // Errors turn the label on but their absence does not turn it off; hiding it is left to the
    // search phase.
    if (errors != 0)
        m_view.ErrorVisible = true;
}

// Sets what both summaries share; the Done methods call it first and then fill in their own texts.
void TProgressModel::finish(const QString &caption)
{
    m_step = 5;
    m_view.Title = caption;
    m_view.AnimationRunning = false;
    m_view.AnimationVisible = false;
    m_view.PauseVisible = false;
    m_view.ShowsSpeed = false;
    m_view.LabelCopiedVisible = true;
    m_view.Finished = true;
}

void TProgressModel::SearchStart(const QString &caption, qint64 items)
{
    m_step = 1;
    m_view.ShowsSpeed = false;
    m_view.Title = caption;
    m_maxDir = items;
    m_view.Label1 = FoundText(0);
    m_view.Label2 = DoneOfTotalText(0, items);
    m_view.Bar1Max = 100;
    m_view.Bar1 = 0;
    // In a search the overall bar counts items, whereas a copy runs it from 0 to 100 percent.
    m_view.Bar2Max = int(items);
    m_view.Bar2 = 0;
    m_view.ErrorVisible = false;
    m_view.Clip = TProgressClip::Search;
    m_view.AnimationVisible = true;
    m_view.AnimationRunning = true;
}

void TProgressModel::SearchUpdate(const QString &caption, qint64 done, qint64 found)
{
    m_step = 2;
    m_view.Title = caption;
    m_view.Label1 = FoundText(found);
    m_view.Label2 = DoneOfTotalText(done, m_maxDir);
    m_view.Bar2 = int(done);
}

void TProgressModel::SearchDone(const QString &caption, qint64 done, qint64 size, qint64 files)
{
    finish(caption);
    m_view.LabelCopied = SearchSummaryText(files, size);
    m_view.Label1 = FoundText(files);
    m_view.Label2 = DoneOfTotalText(done, m_maxDir);
    m_view.Bar2 = int(done);
    m_view.ErrorVisible = false;
}

void TProgressModel::CopyStart(const QString &caption, qint64 totalSize, qint64 totalFiles)
{
    m_step = 1;
    m_view.Title = caption;
    m_totalFile = totalFiles;
    m_totalSize = totalSize;
    m_copiedSize = 0;
    m_lastSize = 0;
    m_lastFile = 0;
    m_tickBegin = m_tickSource();
    // Starting the throttle here holds back the first copy labels until more than 1000 ms into the
    // phase.
    m_lastTick = m_tickBegin;
    m_view.Label1.clear();
    m_view.ShowsSpeed = true;
    m_view.Label2 = DoneOfTotalText(0, totalFiles);
    m_view.ErrorText = ErrorLabelText(0, QString());
    m_view.ErrorRed = false;
    m_view.ErrorVisible = true;
    m_view.Bar1Max = 100;
    m_view.Bar1 = 0;
    m_view.Bar2Max = 100;
    m_view.Bar2 = 0;
    m_view.Clip = TProgressClip::Copy;
    m_view.AnimationVisible = true;
    m_view.AnimationRunning = true;
    m_speedTest.Start();
}

void TProgressModel::CopyUpdate(qint64 done, qint64 bytes, qint64 errors)
{
    m_step = 2;
    m_copiedFile = done;
    m_copiedSize = bytes;
    // An empty total would leave nothing to divide by, so the bar then stays where it was.
    if (m_totalSize > 0)
        m_view.Bar2 = PercentOf(bytes, m_totalSize);
    if (labelsDue()) {
        m_view.Label2 = SizeAndFilesText(bytes, m_totalSize, done, m_totalFile);
        showErrors(errors);
    }
}

void TProgressModel::FileUpdate(qint64 fileSize, qint64 transferred)
{
    m_step = 3;
    // An empty file has no percentage and adds nothing to the speed.
    if (fileSize <= 0)
        return;
    // A changed count of finished files is the sign that a new file has begun. After 300 bytes of
    // one file, a first report of 50 for the next must count as 50, not as -250, so CopyUpdate has
    // to come between them.
    if (m_lastFile != m_copiedFile) {
        m_lastFile = m_copiedFile;
        m_lastSize = 0;
    }
    m_speedTest.Update(transferred - m_lastSize);
    m_lastSize = transferred;
    m_view.Bar1 = PercentOf(transferred, fileSize);
    if (!labelsDue())
        return;
    // With 3000 bytes in finished files and 500 of the current one, 3500 of 10000 puts the overall
    // bar at 35.
    const qint64 copied = m_copiedSize + transferred;
    m_view.Label1 = SpeedAndTimeLeftText(m_speedTest.CurrentSpeed(), m_totalSize, copied);
    if (m_totalSize > 0)
        m_view.Bar2 = PercentOf(copied, m_totalSize);
    m_view.Label2 = SizeAndFilesText(copied, m_totalSize, m_copiedFile, m_totalFile);
}

void TProgressModel::CopyDone(const QString &caption, qint64 done, qint64 bytes, qint64 errors)
{
    finish(caption);
    m_view.LabelCopied = CopySummaryText(done, errors);
    m_view.LabelCopiedRed = errors > 0;
    // Integer division drops the started second: 65999 ms counts as 65.
    m_view.Label1 = SpeedAndTimeCostText(m_speedTest.CurrentSpeed(),
                                         TickDiff(m_tickSource(), m_tickBegin) / 1000);
    m_view.Label2 = DoneOfTotalText(done, m_totalFile);
    if (m_totalSize > 0)
        m_view.Bar2 = PercentOf(bytes, m_totalSize);
    showErrors(errors);
}
