/*
 * Turns the engine's front-end calls into terminal output, with a TProgressModel that exists only
 * from a start call until ProgressClose. Start calls create the model, updates feed it and redraw
 * the progress line, and the done calls print a summary to standard output. Text on either stream
 * is written only after the progress line has been cleared, so the two do not share a row.
 */
#include "TerminalFrontEnd.h"

#include "core/platform/FileNames.h"
#include "logs/LogBuffer.h"

namespace
{

// "yyyy-mm-dd hh:nn " before every non-empty log line.
constexpr int kLogStampLength = 17;

// A dialog text as terminal lines.
QString plainText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (plain.endsWith(u'\n'))
        plain.chop(1);
    return plain;
}

} // namespace

// The log's size at construction marks where this operation's lines begin, so the object has to
// exist before the operation logs anything. If the log already holds 40 lines, ShowLogsWindow
// later takes mid(40), the newer ones.
TerminalFrontEnd::TerminalFrontEnd(QTextStream &out, QTextStream &err, bool showProgress,
                                   const LogBuffer *log)
    : m_out(out), m_err(err), m_line(err, showProgress), m_log(log),
      m_logStart(log ? log->Lines().size() : 0)
{
}

TProgressModel &TerminalFrontEnd::model()
{
    // A copy that starts after a search goes on with the same model, unless ProgressClose came
    // between them.
    if (!m_model)
        m_model = std::make_unique<TProgressModel>();
    return *m_model;
}

void TerminalFrontEnd::update(const std::function<void(TProgressModel &)> &operation)
{
    // An update before the first start or after ProgressClose is dropped; it does not open a new
    // model.
    if (!m_model)
        return;
    operation(*m_model);
    m_line.Show(m_model->View(), false);
}

void TerminalFrontEnd::printLine(const QString &text)
{
    m_line.Clear();
    m_out << DisplayFileName(text) << '\n';
    // The two streams are buffered separately, so text held back here could reach the terminal
    // after a later redraw of the progress line.
    m_out.flush();
}

void TerminalFrontEnd::ProgressSearchStart(const QString &Caption, qint64 Items)
{
    model().SearchStart(Caption, Items);
    // Forced, so that a new phase shows at once even when the last redraw was under a second ago.
    m_line.Show(m_model->View(), true);
}

void TerminalFrontEnd::ProgressSearchUpdate(const QString &Caption, qint64 Done, qint64 Found)
{
    update([&](TProgressModel &model) { model.SearchUpdate(Caption, Done, Found); });
}

void TerminalFrontEnd::ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                                          qint64 Files)
{
    if (!m_model)
        return;
    m_model->SearchDone(Caption, Done, Size, Files);
    printLine(Caption + u' ' + m_model->View().LabelCopied);
}

void TerminalFrontEnd::ProgressCopyStart(const QString &Caption, qint64 TotalSize,
                                         qint64 TotalFiles)
{
    model().CopyStart(Caption, TotalSize, TotalFiles);
    m_line.Show(m_model->View(), true);
}

void TerminalFrontEnd::ProgressCopyUpdate(qint64 Done, qint64 Bytes, qint64 Errors)
{
    update([&](TProgressModel &model) { model.CopyUpdate(Done, Bytes, Errors); });
}

void TerminalFrontEnd::ProgressFileUpdate(qint64 FileSize, qint64 Transferred)
{
    update([&](TProgressModel &model) { model.FileUpdate(FileSize, Transferred); });
}

void TerminalFrontEnd::ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                                        qint64 Errors)
{
    if (!m_model)
        return;
    m_model->CopyDone(Caption, Done, Bytes, Errors);
    const TProgressView &view = m_model->View();
    printLine(Caption + u' ' + view.LabelCopied + u' ' + view.Label1.trimmed());
    if (Errors > 0)
        printLine(view.ErrorText);
}

void TerminalFrontEnd::ProgressSetError(const QString &Text)
{
    if (m_model)
        m_model->SetError(Text);
}

void TerminalFrontEnd::ProgressClose()
{
    m_line.Clear();
    m_model.reset();
}

void TerminalFrontEnd::ShowMessageDialog(const QString &Title, const QString &Text)
{
    printLine(Title + QStringLiteral(":\n") + plainText(Text));
}

bool TerminalFrontEnd::ShowConfirmDialog(const QString &Title, const QString &Text)
{
    ShowMessageDialog(Title, Text);
    return false;
}

void TerminalFrontEnd::AddTextLine(const QString &Line)
{
    printLine(Line);
}

void TerminalFrontEnd::ShowLogsWindow()
{
    if (m_log)
        ShowLogErrors(m_log->Lines().mid(m_logStart), m_log->FileName());
}

void TerminalFrontEnd::ShowLogErrors(const QStringList &lines, const QString &fileName)
{
    m_line.Clear();
    for (const QString &line : lines) {
        // "2024-05-01 10:11 Error: disk full" becomes "Error: disk full". For a line shorter than
        // the stamp, mid gives an empty text, which the test below passes over.
        const QString message = line.mid(kLogStampLength);
        if (message.startsWith(QStringLiteral("Error: ")))
            m_err << message << '\n';
    }
    m_err << QStringLiteral("The log is in ") << fileName << '\n';
    m_err.flush();
}
