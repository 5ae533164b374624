#pragma once

// The versions kept of one backed-up file: the current copy and each version a run replaced,
// with the date until which it was current, its size and its modification time. A version can
// be opened, or restored through the History window's restore.

#include "engine/KeptVersions.h"

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

class TVersionsDialog : public QDialog
{
public:
    // `restore` is handed the moment whose content the user chose to restore.
    TVersionsDialog(const QString &source, const QString &copy,
                    std::function<void(const QDateTime &at)> restore);

    QTableWidget *lvVersions;
    QPushButton *btOpen;
    QPushButton *btRestore;
    QPushButton *btClose;

private:
    // The chosen row's version (the current copy when it has no replacement date); false when
    // no row is chosen.
    bool chosen(TKeptVersion &version) const;

    std::vector<TKeptVersion> m_versions;
    std::function<void(const QDateTime &at)> m_restore;
};
