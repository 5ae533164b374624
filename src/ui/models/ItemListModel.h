#pragma once

// The rows of the items window, made on demand from the item records: number, path, date,
// target folder, exclusions and size in whole kilobytes. Single files show in blue, folders in
// the list's own colour.

#include <QAbstractTableModel>

class TStrList;

class TItemListModel : public QAbstractTableModel
{
public:
    enum TColumn { colNo, colFile, colDate, colTarget, colExclude, colSize, colEnd, colCount };

    TItemListModel(const TStrList &items, QObject *parent);

    // The number of rows shown; rows at or beyond the record count stay blank.
    void SetRowCount(int count);
    // Shows the records' current texts.
    void Repaint();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString CellText(int row, int column) const;

    const TStrList &fItems;
    int fRowCount = 0;
};
