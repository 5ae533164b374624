#pragma once

// The history window's list: a virtual table over the rows of a THistoryView. Only the rows the
// list shows are ever asked for, so a history of a million entries costs nothing to show; the
// model follows every change of the view's rows.

#include "ui/widgets/ColumnLimits.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <array>

class THistoryView;

enum THistoryColumnIndex { hcNo, hcFile, hcBackupDate, hcTarget, hcSize, hcDate, hcEnd };

inline constexpr std::array<const char *, 7> kHistoryCaptions = {
    "No.", "File", "Backup Date", "Target", "Size", "Date", ""};
// Width, narrowest and widest (0: no limit) of each column.
inline const QList<TColumnWidth> kHistoryColumnWidths = {
    {68, 40, 80}, {470, 300, 0}, {80, 50, 800}, {300, 100, 1200},
    {130, 0, 0},  {130, 0, 0},   {30, 30, 30}};

// Text colours of the rows: the whole history, the find box's matches, and the entries of the
// profile's last backup run, which stand out in every view.
inline const QColor kHistoryNavy(0, 0, 128);
inline const QColor kHistoryGreen(0, 128, 0);
inline const QColor kHistoryBlue(0, 0, 255);

class THistoryTableModel : public QAbstractTableModel
{
public:
    THistoryTableModel(THistoryView &view, QObject *parent);

    // Rows whose "Backup Date" is exactly this text are drawn blue.
    void SetProfileBackupDate(const QString &date) { fProfileBackupDate = date; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    THistoryView &fView;
    QString fProfileBackupDate = QStringLiteral("-");
};
