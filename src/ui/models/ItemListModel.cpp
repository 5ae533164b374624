/*
 * Turns item records into table cells without copying them. The row count is set from outside
 * through SetRowCount and is independent of the number of records, so data() checks each row
 * against the records themselves. Changed texts reach the screen through Repaint, a changed count
 * through SetRowCount. The records are held by reference and must outlive the model.
 */
#include "ItemListModel.h"

#include "core/NumberText.h"
#include "core/StrList.h"
#include "core/platform/FileNames.h"

#include <QColor>

namespace
{

const QColor kFileColor(0, 0, 255);

// In the order of TColumn up to colEnd; headerData indexes this array by column number, so a new
// column needs its caption at the same position.
const char *const kItemCaptions[] = {
    "No.", "Folders and Files", " File Date", "Target Folder", "Excluded", "File Size", ""};

Qt::Alignment ColumnAlignment(int column)
{
    switch (column) {
    case TItemListModel::colDate:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TItemListModel::colSize:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

TItemListModel::TItemListModel(const TStrList &items, QObject *parent)
    : QAbstractTableModel(parent), fItems(items)
{
}

void TItemListModel::SetRowCount(int count)
{
    // A reset makes attached views drop their selection and current cell; Repaint keeps both.
    beginResetModel();
    fRowCount = count;
    endResetModel();
}

void TItemListModel::Repaint()
{
    // Without rows there is no valid last index. With 3 rows the range runs from (0, 0) to (2, 6).
    if (fRowCount > 0)
        emit dataChanged(index(0, 0), index(fRowCount - 1, colCount - 1));
}

int TItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fRowCount;
}

int TItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QString TItemListModel::CellText(int row, int column) const
{
    switch (column) {
    case colNo:
        return u' ' + QString::number(row + 1);
    case colFile:
        return DisplayFileName(fItems.GetTokenStr(row, "File"));
    case colDate: {
        // The date part only; "0" is what a time that could not be read leaves.
        const QString date = fItems.GetTokenStr(row, "FileDate").section(u' ', 0, 0);
        return date == u"0" ? QString() : date;
    }
    case colTarget:
        return fItems.GetTokenStr(row, "TargetDir");
    case colExclude:
        return fItems.GetTokenStr(row, "Exclude");
    case colSize:
        // Folders leave the size blank instead of showing a number.
        if (fItems.GetTokenAsBoolean(row, "IsDir"))
            return QString();
        return KBText(fItems.GetTokenAsInt(row, "FileSize"));
    default:
        return QString();
    }
}

QVariant TItemListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // The row count may exceed the number of records; such rows are cut off here, before a token
    // is read.
    if (!index.isValid() || row >= fItems.Count())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, index.column());
    case Qt::TextAlignmentRole:
        return int(ColumnAlignment(index.column()));
    case Qt::ForegroundRole:
        // An empty QVariant leaves the choice of colour to the view.
        return fItems.GetTokenAsBoolean(row, "IsDir") ? QVariant() : QVariant(kFileColor);
    default:
        return QVariant();
    }
}

QVariant TItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kItemCaptions[section]);
    if (role == Qt::TextAlignmentRole)
        return int(ColumnAlignment(section));
    return QVariant();
}
