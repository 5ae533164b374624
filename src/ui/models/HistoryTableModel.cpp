/*
 * Translates the rows of a THistoryView into texts, alignment and colours for a Qt table. No row
 * is cached: the count and the cell contents are asked of the view when needed, and the view's two
 * callbacks bracket its row changes with a model reset.
 */
#include "HistoryTableModel.h"

#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/platform/FileNames.h"
#include "history/HistoryView.h"

THistoryTableModel::THistoryTableModel(THistoryView &view, QObject *parent)
    : QAbstractTableModel(parent), fView(view)
{
    // The callbacks hold a bare pointer to this model, so the view must not change its rows once
    // the model is gone.
    fView.SetRowObservers([this] { beginResetModel(); }, [this] { endResetModel(); });
}

int THistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fView.RowCount();
}

int THistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kHistoryCaptions.size());
}

QVariant THistoryTableModel::data(const QModelIndex &index, int role) const
{
    // Answered from the column alone, before any row is fetched.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (index.column() == hcSize ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return QVariant();
    const THistoryRow row = fView.Row(index.row());
    // A row numbered 0 counts as no row: it gets neither text nor colour.
    if (row.Number == 0)
        return QVariant();
    if (role == Qt::ForegroundRole) {
        // Tested first, so a row of the last run stays blue even where ShowChoice() would make it
        // green.
        if (row.BackupDate == fProfileBackupDate)
            return kHistoryBlue;
        return fView.ShowChoice() ? kHistoryGreen : kHistoryNavy;
    }
    switch (index.column()) {
    case hcNo:
        return QStringLiteral(" %1").arg(row.Number);
    case hcFile:
        return DisplayFileName(row.File);
    case hcBackupDate:
        return row.BackupDate;
    case hcTarget:
        return row.TargetDir;
    case hcSize:
        return fView.ShowFolder() ? QString() : SizeText(TextToInt64(row.FileSize, 0));
    case hcDate:
        return row.FileDate;
    default:
        return QString();
    }
}

QVariant THistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(kHistoryCaptions.size()))
        return QVariant();
    return QString::fromLatin1(kHistoryCaptions[size_t(section)]);
}
