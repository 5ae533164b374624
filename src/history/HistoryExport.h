#pragma once

// The history window's two exports of the rows of its current view (all entries, the matches
// of the find box or the top folders): an HTML page and a tab-separated text file. Both are
// written row by row, since a history may hold a million entries.

#include "HistoryView.h"

#include <QDate>
#include <QString>

// "&#" + the decimal value + ";" for every UTF-16 code unit of `s`, letters and digits too.
QString EncodeHtmlChars(QStringView s);

// Writes the HTML page: the title, today's date and a table of the rows, as 8-bit text with
// CR LF line ends. Throws FileError when the file cannot be created. A failed write ends the
// page; its error text is returned (empty when all was written), so that the caller can finish
// its status line before passing the failure on. `keepGoing` is asked at every row.
QString WriteHtmlExport(const QString &fileName, const THistoryView &view, const QString &title,
                        const QDate &today, const THistoryView::TKeepGoing &keepGoing);

// Writes the text file: a header line and one line per row, tab-separated, as UTF-16LE with a
// byte-order mark and CR LF line ends. An existing read-only file is made writable first. False
// when the file cannot be written. `keepGoing` is asked at every row.
bool WriteTextExport(const QString &fileName, const THistoryView &view,
                     const THistoryView::TKeepGoing &keepGoing);
