/*
 * Writes the rows of a history view to a file, as an HTML table or as tab-separated text. Both
 * exports put their heading into a byte buffer and pass it to writeRows with a row formatter and a
 * write function; writeRows appends the rows and empties the buffer piece by piece, so a long
 * history is not held in memory as one text.
 */
#include "HistoryExport.h"

#include "core/DateText.h"
#include "core/FileError.h"
#include "core/TextHelpers.h"
#include "core/platform/FileIO.h"

namespace
{

// Rows are gathered into pieces of about this size before each write.
constexpr qsizetype kPieceBytes = 1 << 20;

// Turns each UTF-16 unit into a decimal reference, markup characters included: 'a<' becomes
// '&#97;&#60;'. The output is pure ASCII whatever the input, which is why EncodeHtmlChars can read
// it back as Latin-1.
void appendHtmlChars(QByteArray &out, QStringView s)
{
    for (QChar c : s) {
        out += "&#";
        out += QByteArray::number(c.unicode());
        out += ';';
    }
}

// A folder row names its folder without the trailing "/" in the exports.
QString exportedFile(const THistoryView &view, const THistoryRow &row)
{
    return view.ShowFolder() && row.File.endsWith(u'/') ? row.File.chopped(1) : row.File;
}

// Hands every row (numbered 1, 2, ...) to `append`, and the gathered bytes to `write` whenever
// a piece is full and at the end. False when a write failed or `keepGoing` ended the export.
template <typename Append, typename Write>
bool writeRows(const THistoryView &view, const THistoryView::TKeepGoing &keepGoing,
               QByteArray &piece, Append &&append, Write &&write)
{
    for (int r = 0; r < view.RowCount(); ++r) {
        // Asked before each row. Stopping here drops the rows gathered since the last write, while
        // pieces already written stay in the file.
        if (!keepGoing())
            return false;
        append(piece, r + 1, view.Row(r));
        // Checked after a whole row is added, so a piece may exceed the limit by part of a row but
        // never splits one.
        if (piece.size() >= kPieceBytes) {
            if (!write(piece))
                return false;
            piece.clear();
        }
    }
    // Writes what is left, which for a view without rows is just the heading the caller put into
    // the buffer.
    return write(piece);
}

} // namespace

QString EncodeHtmlChars(QStringView s)
{
    QByteArray encoded;
    appendHtmlChars(encoded, s);
    return QString::fromLatin1(encoded);
}

QString WriteHtmlExport(const QString &fileName, const THistoryView &view, const QString &title,
                        const QDate &today, const THistoryView::TKeepGoing &keepGoing)
{
    TFileWriter file;
    // Failure to create the file throws here, whereas the text export reports it by returning
    // false.
    if (!file.Create(fileName, false))
        throw FileError::cannotCreate(fileName, file.ErrorText());
    QByteArray piece =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "<title>Fernhold Exporting</title></head> \r\n"
        "<body>\r\n";
    appendHtmlChars(piece, title);
    piece += "  <br /><br />\r\n\r\n"
             "Date: " +
             DateText(today.startOfDay()).toLocal8Bit() +
             "<br />\r\n"
             "<table border=\"1\" height=\"100%\" width=\"100%\" cellpadding=\"1\" "
             "cellspacing=\"1\" align=\"center\" valign=\"top\">\r\n"
             "<tr><td>No.</td><td>File</td><td>Size</td><td>Date</td><td>Target</td>"
             "<td>Backup Date</td></tr>\r\n\r\n";
    auto appendRow = [&](QByteArray &out, int number, const THistoryRow &row) {
        out += "<tr><td>" + QByteArray::number(number) + "</td><td>";
        appendHtmlChars(out, exportedFile(view, row));
        out += "</td><td>" + row.FileSize.toLocal8Bit() + "</td><td>" + row.FileDate.toLocal8Bit() +
               "</td><td>";
        appendHtmlChars(out, row.TargetDir);
        out += "</td><td>" + row.BackupDate.toLocal8Bit() + "</td></tr>\r\n";
    };
    auto write = [&](const QByteArray &bytes) { return file.Write(bytes); };
    // The closing tags follow only when every row was written; a cancelled or failed export ends
    // without them.
    if (writeRows(view, keepGoing, piece, appendRow, write))
        file.Write("</table>\r\n</body>\r\n</html>\r\n");
    file.Close();
    return file.ErrorText();
}

bool WriteTextExport(const QString &fileName, const THistoryView &view,
                     const THistoryView::TKeepGoing &keepGoing)
{
    TFileWriter file;
    if (!file.Create(fileName, true))
        return false;
    // The byte order mark is the first character of the buffer, so it goes out ahead of the column
    // names with the first piece.
    QByteArray piece =
        TextToBytes(QStringLiteral(u"\uFEFFNo.\tFile\tSize\tDate\tTarget\tBackup Date\r\n"));
    auto appendRow = [&](QByteArray &out, int number, const THistoryRow &row) {
        const QChar tab = u'\t';
        out += TextToBytes(QString::number(number) + tab + exportedFile(view, row) + tab +
                           row.FileSize + tab + row.FileDate + tab + row.TargetDir + tab +
                           row.BackupDate + QStringLiteral("\r\n"));
    };
    auto write = [&](const QByteArray &bytes) { return file.Write(bytes); };
    const bool written = writeRows(view, keepGoing, piece, appendRow, write);
    // Close stands first so that the short-circuit cannot skip it when the rows failed; success
    // needs both.
    return file.Close() && written;
}
