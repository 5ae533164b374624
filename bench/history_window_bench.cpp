// The History window over a history of N entries (default 1,000,000): opening it (reading the
// file and showing the first rows), a filter over every entry with two words, a filter that
// matches nothing, and the switch to the folder view. For each step it reports the wall time,
// the processor time of the program (what the step costs on a machine busy with other work),
// and the longest time the window went without handling its events, the measure of "does not
// freeze".
//   history_window_bench [entries]

#include "HistoryCorpus.h"
#include "core/DataStore.h"
#include "core/platform/LocalTime.h"
#include "logs/LogBuffer.h"
#include "ui/windows/HistoryWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace
{

qint64 processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Notes the longest pause between two passes of the event loop while a step runs.
class TPauseMeter
{
public:
    TPauseMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }
    void Start()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    // The longest pause, the step's end counted as a tick.
    qint64 Stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_sinceTick.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

void report(const char *step, qint64 ms, qint64 cpuMs, qint64 longestPause, int rows)
{
    std::printf("%-32s %6lld ms  (processor %5lld ms)  longest pause %4lld ms  rows %d\n", step, ms,
                cpuMs, longestPause, rows);
}

} // namespace

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    QTemporaryDir temp;
    DataStore store(temp.path());
    store.Open();
    const int row = store.AddProfile("Documents", "All my papers");
    if (!WriteHistoryFile(store.HistFileName("1"), entries))
        return 2;
    LogBuffer log(store.LogsFileName);
    const long baseline = PeakMemoryMiB();
    std::printf("entries %d, history file %.1f MiB\n", entries,
                QFile(store.HistFileName("1")).size() / 1048576.0);

    TPauseMeter pauses;
    QElapsedTimer timer;
    pauses.Start();
    timer.start();
    qint64 cpuStart = processorMs();
    THistForm form(store, log);
    form.SetProfile(row);
    form.LoadHistory();
    const qint64 loadMs = timer.elapsed();
    form.show();
    form.repaint();
    report("open (read, show, first paint)", timer.elapsed(), processorMs() - cpuStart,
           pauses.Stop(), form.lvFiles->model()->rowCount());
    std::printf("  of which reading the history      %6lld ms\n", loadMs);

    auto step = [&](const char *name, const std::function<void()> &action) {
        pauses.Start();
        timer.restart();
        cpuStart = processorMs();
        action();
        form.lvFiles->viewport()->repaint();
        const qint64 ms = timer.elapsed();
        report(name, ms, processorMs() - cpuStart, pauses.Stop(),
               form.lvFiles->model()->rowCount());
    };
    // A trailing space applies the find text at once, as typing it does.
    step("filter \"module07 file42\"", [&] { form.edFind->setText("module07 file42 "); });
    step("filter matching nothing", [&] { form.edFind->setText("spreadsheet "); });
    step("show all", [&] { form.edFind->clear(); });
    step("folder view", [&] { form.CheckBox1->click(); });
    step("back to the full view", [&] { form.CheckBox1->click(); });
    std::printf("peak memory %ld MiB (before opening %ld MiB)\n", PeakMemoryMiB(), baseline);
    return 0;
}
