#pragma once

// The rows of the main window's profile list. The model holds no copy of the profiles: every
// cell is produced on demand from the profile records, so a row is always what the list holds.

#include "core/Schedules.h"
#include "core/StrList.h"

#include <QAbstractTableModel>

// A stored name or description as a list cell shows it: its first two line-break markers become
// line breaks, a marker followed by a blank first; further markers stay ('a$!b$! c$!d' gives
// 'a' CR LF 'b' CR LF 'c$!d').
QString ShowFirstLineBreaks(QString stored);

class TProfileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn {
        colNo,
        colName,
        colDesc,
        colItems,
        colLastBackup,
        colNextBackup,
        colBackupedFile,
        colBackupedSize,
        colDiskFree,
        colDiskSize,
        colTargetDisk,
        colEnd,
        ColumnCount
    };

    TProfileListModel(const TStrList &profiles, QObject *parent);

    // The text of one cell, line breaks as CR LF; empty for a row past the end of the list.
    QString CellText(int row, int column) const;

    // The row count follows the profile list again (the selection is cleared).
    void Refresh();
    // Every cell is produced again; rows and selection stay.
    void Repaint();
    // The profiles' schedules, by profile key, for the next runs the list shows.
    void SetSchedules(QHash<QString, TSchedule> schedules) { m_schedules = std::move(schedules); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TStrList &m_profiles;
    int m_rows = 0;
    QHash<QString, TSchedule> m_schedules;
};
