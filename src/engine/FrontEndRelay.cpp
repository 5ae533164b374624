/*
 * Carries front-end calls and the end of an operation across a line channel and back. The encoder
 * passes each call it relays through send(), which hands one encoded line to the sink;
 * ReplayFrontEndCall looks up the call's name in a table and makes the same call on the given
 * front end. Names are plain strings on both sides, so an encoder method and its table entry must
 * agree on spelling, number and order of arguments. The end lines work alike: EncodeBackupEnd and
 * EncodeScanEnd write fields by position, and DecodeRelayedEnd reads them from the same positions.
 */
#include "FrontEndRelay.h"

#include "core/platform/CommandChannel.h"
#include "logs/LogBuffer.h"

#include <QHash>

namespace
{

const QString kFrontWord = QStringLiteral("front");

// Plain decimal digits whatever the locale, so that toLongLong() on the replaying side reads back
// the same value.
QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

// Remembers how many lines the log holds now, so that ShowLogsWindow sends only the later ones:
// with 40 lines here and 55 then, mid(40) gives the last 15. The log is held by reference and must
// outlive the encoder.
TFrontEndEncoder::TFrontEndEncoder(TSink sink, const LogBuffer &log)
    : m_sink(std::move(sink)), m_log(log), m_logStart(log.Lines().size())
{
}

void TFrontEndEncoder::send(const QString &call, const QStringList &arguments)
{
    // ReplayFrontEndCall relies on this order: the name in field 0, the arguments from field 1 on.
    m_sink(EncodeChannelLine(kFrontWord, QStringList{call} + arguments));
}

void TFrontEndEncoder::ProgressSearchStart(const QString &Caption, qint64 Items)
{
    send("ProgressSearchStart", {Caption, number(Items)});
}

void TFrontEndEncoder::ProgressSearchUpdate(const QString &Caption, qint64 Done, qint64 Found)
{
    send("ProgressSearchUpdate", {Caption, number(Done), number(Found)});
}

void TFrontEndEncoder::ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                                          qint64 Files)
{
    send("ProgressSearchDone", {Caption, number(Done), number(Size), number(Files)});
}

void TFrontEndEncoder::ProgressCopyStart(const QString &Caption, qint64 TotalSize,
                                         qint64 TotalFiles)
{
    send("ProgressCopyStart", {Caption, number(TotalSize), number(TotalFiles)});
}

void TFrontEndEncoder::ProgressCopyUpdate(qint64 Done, qint64 Bytes, qint64 Errors)
{
    send("ProgressCopyUpdate", {number(Done), number(Bytes), number(Errors)});
}

void TFrontEndEncoder::ProgressFileUpdate(qint64 FileSize, qint64 Transferred)
{
    send("ProgressFileUpdate", {number(FileSize), number(Transferred)});
}

void TFrontEndEncoder::ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                                        qint64 Errors)
{
    send("ProgressCopyDone", {Caption, number(Done), number(Bytes), number(Errors)});
}

void TFrontEndEncoder::ProgressSetError(const QString &Text)
{
    send("ProgressSetError", {Text});
}

void TFrontEndEncoder::ProgressClose()
{
    send("ProgressClose");
}

void TFrontEndEncoder::ProgressToFront()
{
    send("ProgressToFront");
}

void TFrontEndEncoder::ShowMessageDialog(const QString &Title, const QString &Text)
{
    send("ShowMessageDialog", {Title, Text});
}

bool TFrontEndEncoder::ShowConfirmDialog(const QString &Title, const QString &Text)
{
    send("ShowConfirmDialog", {Title, Text});
    // No answer travels back: the replay drops what the other front end's dialog returns, so the
    // answer has to be settled on this side.
    return false;
}

void TFrontEndEncoder::OpenTextBox()
{
    send("OpenTextBox");
}

void TFrontEndEncoder::NewFileFound(const TNewFileReport &file)
{
    // The replay rebuilds the report from these five fields by position. Size and modification
    // time travel as decimal text; the recorded pair is sent as it stands.
    send("NewFileFound", {file.Path, QString::number(file.Size), QString::number(file.Modified),
                          file.RecordedSize, file.RecordedDate});
}

void TFrontEndEncoder::AddTextLine(const QString &Line)
{
    send("AddTextLine", {Line});
}

void TFrontEndEncoder::FinishTextBox()
{
    send("FinishTextBox");
}

void TFrontEndEncoder::CloseTextBox()
{
    send("CloseTextBox");
}

void TFrontEndEncoder::echoStatus(const QString &Text)
{
    send("echoStatus", {Text});
}

void TFrontEndEncoder::ShowLogsWindow()
{
    // The file name comes first, so that it can be told from the lines after it. When nothing was
    // logged since construction, mid() gives an empty list and the name goes alone, which still
    // meets the replay's minimum of one argument.
    send("ShowLogsWindow", QStringList{m_log.FileName()} + m_log.Lines().mid(m_logStart));
}

// Builds a table from call name to argument count and action, then runs the one entry that fits.
// The lambdas capture this call's locals and parameters by reference, so the table is made afresh
// each time and must not outlive the call; building it runs none of them.
bool ReplayFrontEndCall(const QStringList &fields, FrontEnd &front, const TShowRelayedLog &showLog)
{
    if (fields.isEmpty())
        return false;
    const QStringList a = fields.mid(1);
    // Text that is no number gives 0, so a call with such a field is still made, with 0 in its
    // place.
    const auto n = [&a](qsizetype i) { return a.value(i).toLongLong(); };
    using TReplay = std::function<void()>;
    // The number of arguments each call takes, and the call.
    const QHash<QString, std::pair<qsizetype, TReplay>> calls = {
        {"ProgressSearchStart", {2, [&] { front.ProgressSearchStart(a[0], n(1)); }}},
        {"ProgressSearchUpdate", {3, [&] { front.ProgressSearchUpdate(a[0], n(1), n(2)); }}},
        {"ProgressSearchDone", {4, [&] { front.ProgressSearchDone(a[0], n(1), n(2), n(3)); }}},
        {"ProgressCopyStart", {3, [&] { front.ProgressCopyStart(a[0], n(1), n(2)); }}},
        {"ProgressCopyUpdate", {3, [&] { front.ProgressCopyUpdate(n(0), n(1), n(2)); }}},
        {"ProgressFileUpdate", {2, [&] { front.ProgressFileUpdate(n(0), n(1)); }}},
        {"ProgressCopyDone", {4, [&] { front.ProgressCopyDone(a[0], n(1), n(2), n(3)); }}},
        {"ProgressSetError", {1, [&] { front.ProgressSetError(a[0]); }}},
        {"ProgressClose", {0, [&] { front.ProgressClose(); }}},
        {"ProgressToFront", {0, [&] { front.ProgressToFront(); }}},
        {"ShowMessageDialog", {2, [&] { front.ShowMessageDialog(a[0], a[1]); }}},
        {"ShowConfirmDialog", {2, [&] { front.ShowConfirmDialog(a[0], a[1]); }}},
        {"OpenTextBox", {0, [&] { front.OpenTextBox(); }}},
        {"AddTextLine", {1, [&] { front.AddTextLine(a[0]); }}},
        {"FinishTextBox", {0, [&] { front.FinishTextBox(); }}},
        {"CloseTextBox", {0, [&] { front.CloseTextBox(); }}},
        {"echoStatus", {1, [&] { front.echoStatus(a[0]); }}},
        {"NewFileFound",
         {5,
          [&] {
              front.NewFileFound({a[0], a[1].toLongLong(), a[2].toLongLong(), a[3], a[4]});
          }}},
        {"ShowLogsWindow", {1, [&] { showLog(a.mid(1), a[0]); }}},
    };
    const auto call = calls.constFind(fields.first());
    // ShowLogsWindow takes any number of log lines after the file name.
    if (call == calls.cend() || a.size() < call->first ||
        (a.size() > call->first && fields.first() != u"ShowLogsWindow"))
        return false;
    // Only now are the a[...] indexes in the lambdas known to be in range. ProgressCopyUpdate, for
    // example, gets here with exactly 3 arguments; 2 or 4 were turned down above.
    call->second();
    return true;
}

namespace
{
// DecodeRelayedEnd tells the two layouts apart by these words, so they must differ.
const QString kBackupEndWord = QStringLiteral("backup");
const QString kScanEndWord = QStringLiteral("scan");
} // namespace

// The order of the 15 fields is the format. The stop flag is field 12, between the save error and
// Changed, not last. A new field also needs the size check and indexes in DecodeRelayedEnd
// changed. Enums travel as their integer values, so both ends must number them alike.
QByteArray EncodeBackupEnd(const BackupEngine::TBackupReport &report, bool stopped)
{
    const TBackupResult &result = report.Result;
    return EncodeChannelLine(kBackupEndWord,
                             {number(int(report.Status)), number(int(result.Outcome)),
                              number(result.Done), number(result.Bytes), number(result.Copied),
                              number(result.CopiedBytes), number(result.Errors),
                              number(result.SourceErrors), number(result.LinkErrors),
                              number(result.TargetError), number(result.SaveNoSpace),
                              result.SaveError, number(stopped), number(result.Changed),
                              number(result.VersionLinks)});
}

QByteArray EncodeScanEnd(std::optional<TScanOutcome> outcome, bool stopped)
{
    // An absent outcome becomes an empty field, distinct from the enum value 0, which is sent as
    // "0".
    return EncodeChannelLine(kScanEndWord,
                             {outcome ? number(int(*outcome)) : QString(), number(stopped)});
}

std::optional<TRelayedEnd> DecodeRelayedEnd(const TChannelLine &line)
{
    const QStringList &f = line.Fields;
    const auto n = [&f](qsizetype i) { return f[i].toLongLong(); };
    TRelayedEnd end;
    // The exact field count is checked along with the word, because f[i] needs an index within the
    // list.
    if (line.Word == kBackupEndWord && f.size() == 15) {
        end.IsBackup = true;
        end.Report.Status = BackupEngine::TBackupStatus(n(0));
        TBackupResult &result = end.Report.Result;
        result.Outcome = TRunOutcome(n(1));
        result.Done = n(2);
        result.Bytes = n(3);
        result.Copied = n(4);
        result.CopiedBytes = n(5);
        result.Errors = n(6);
        result.SourceErrors = n(7);
        result.LinkErrors = n(8);
        result.TargetError = int(n(9));
        result.SaveNoSpace = n(10) != 0;
        result.SaveError = f[11];
        end.Stopped = n(12) != 0;
        result.Changed = n(13);
        result.VersionLinks = n(14);
        return end;
    }
    if (line.Word == kScanEndWord && f.size() == 2) {
        // Without this test an empty field would read as 0 and turn "did not run" into the outcome
        // numbered 0.
        if (!f[0].isEmpty())
            end.Scan = TScanOutcome(n(0));
        end.Stopped = n(1) != 0;
        return end;
    }
    return std::nullopt;
}
