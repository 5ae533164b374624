/*
 * Builds the cells of the profile list from the live profile records and a separate table of
 * schedules. The row count is the exception: m_rows is a snapshot, so after profiles are added or
 * removed Refresh must be called. Edited texts need just Repaint, and so do new schedules, because
 * SetSchedules stores them without telling the views.
 */
#include "ProfileListModel.h"

#include "core/NumberText.h"
#include "core/TextHelpers.h"

#include <QFont>

namespace
{

const char *const kProfileCaptions[TProfileListModel::ColumnCount] = {
    " No.",        "Profile Name", "Profile Description", "Items",
    "Last Backup", "Next Backup",  "Backuped File",       "Backuped Size",
    "Disk Free",   "Disk Size",    "Target Disk",         ""};

// "0" stands for "none yet" in these tokens.
QString UnlessZero(const QString &token)
{
    return token == QStringLiteral("0") ? QString() : token;
}

} // namespace

// Each pass replaces one marker and searches again from the start, looking for one with a blank
// before any other. With 'x$!y$!z$! w' the first pass takes the third marker and its blank, the
// second pass the first marker, giving 'x' CR LF 'y$!z' CR LF 'w'.
QString ShowFirstLineBreaks(QString stored)
{
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype withBlank = stored.indexOf(QStringLiteral("$! "));
        if (withBlank >= 0) {
            stored.replace(withBlank, 3, QStringLiteral("\r\n"));
            continue;
        }
        const qsizetype marker = stored.indexOf(QStringLiteral("$!"));
        if (marker >= 0)
            stored.replace(marker, 2, QStringLiteral("\r\n"));
    }
    return stored;
}

TProfileListModel::TProfileListModel(const TStrList &profiles, QObject *parent)
    : QAbstractTableModel(parent), m_profiles(profiles), m_rows(profiles.Count())
{
}

QString TProfileListModel::CellText(int row, int column) const
{
    // Checked against the records, not m_rows: the list may have shrunk since the last Refresh,
    // and a view may still ask for the old rows.
    if (row < 0 || row >= m_profiles.Count())
        return QString();
    const auto token = [&](const char *name) { return m_profiles.GetTokenStr(row, name); };
    // A missing value gives a blank cell, while a stored "0" is formatted as a number, unlike in
    // the columns that go through UnlessZero.
    const auto number = [&](const char *name, QString (*format)(qint64, const TFormatSettings &)) {
        const QString text = token(name);
        return text.isEmpty() ? QString() : format(TextToInt64(text, 0), FormatSettings());
    };
    switch (column) {
    case colNo:
        return u' ' + QString::number(row + 1);
    case colName:
        return ShowFirstLineBreaks(token("Name"));
    case colDesc:
        return ShowFirstLineBreaks(token("Desc"));
    case colItems:
        return UnlessZero(token("DirCount"));
    case colLastBackup:
        return UnlessZero(token("BackupDate"));
    case colBackupedFile:
        return number("BackupedFile", &NumberText);
    case colBackupedSize:
        return number("BackupedSize", &SizeText);
    case colDiskFree:
        return number("DiskFree", &SizeText);
    case colDiskSize:
        return number("DiskSize", &SizeText);
    case colTargetDisk:
        return token("LastBackupDir");
    case colNextBackup: {
        // Worked out when shown, so that it never names a time that has passed.
        const auto schedule = m_schedules.constFind(token("IDKey"));
        return schedule == m_schedules.cend()
                   ? QString()
                   : NextRunText(*schedule, QDateTime::currentDateTime());
    }
    default:
        return QString();
    }
}

void TProfileListModel::Refresh()
{
    // The new count is taken between the two calls, as Qt requires for a change that views must
    // not see half done.
    beginResetModel();
    m_rows = m_profiles.Count();
    endResetModel();
}

void TProfileListModel::Repaint()
{
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
}

int TProfileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TProfileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TProfileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Qt breaks cell lines at LF alone.
        return CellText(index.row(), index.column()).remove(u'\r');
    case Qt::TextAlignmentRole:
        return int((index.column() == colItems ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    case Qt::FontRole:
        if (index.column() == colName) {
            // Only the weight is set, so Qt's standard delegate takes family and size from the
            // view's own font.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TProfileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range check protects the caption array, which has ColumnCount entries.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return QString::fromLatin1(kProfileCaptions[section]);
    return QVariant();
}
