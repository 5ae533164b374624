/*
 * Reads the versions of one copy when the dialog is made and lists them in a table whose row
 * numbers are indexes into m_versions. Open and Restore both go through chosen() to turn the
 * current row back into a version. Open hands the version's file to the shell, while Restore
 * passes only a moment in time to the callback, which does the restoring. The list isn't read
 * again while the dialog is open.
 */
#include "VersionsDialog.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/platform/FileNames.h"
#include "core/platform/Shell.h"
#include "engine/RemoteCopies.h"
#include "engine/RestoreRun.h"
#include "ui/dialogs/Placement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Looked up through an rclone daemon of its own where the copy lies on a remote: it ends once the
// list is read.
std::vector<TKeptVersion> versionsOf(const QString &copy)
{
    TRemoteCopies remotes;
    return VersionsOfCopy(copy, remotes);
}

} // namespace

TVersionsDialog::TVersionsDialog(const QString &source, const QString &copy,
                                 std::function<void(const QDateTime &at)> restore)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_versions(versionsOf(copy)), m_restore(std::move(restore))
{
    setWindowTitle(QStringLiteral("Versions"));
    resize(560, 300);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(DisplayFileName(source), this));
    lvVersions = new QTableWidget(int(m_versions.size()), 3, this);
    lvVersions->setObjectName(QStringLiteral("lvVersions"));
    lvVersions->setHorizontalHeaderLabels(
        {QStringLiteral("Current until"), QStringLiteral("Size"), QStringLiteral("Modified")});
    lvVersions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvVersions->setSelectionMode(QAbstractItemView::SingleSelection);
    lvVersions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvVersions->verticalHeader()->hide();
    lvVersions->horizontalHeader()->setStretchLastSection(true);
    // Row n shows m_versions[n], which chosen() relies on; sorting the table would break that
    // link.
    for (int row = 0; row < int(m_versions.size()); ++row) {
        const TKeptVersion &version = m_versions[size_t(row)];
        // An invalid ReplacedAt marks the copy that no run has replaced yet.
        lvVersions->setItem(row, 0,
                            new QTableWidgetItem(version.ReplacedAt.isValid()
                                                     ? DateTimeText(version.ReplacedAt)
                                                     : QStringLiteral("(current copy)")));
        lvVersions->setItem(row, 1, new QTableWidgetItem(SizeText(version.Size)));
        lvVersions->setItem(row, 2, new QTableWidgetItem(DateTimeText(version.Modified)));
    }
    lvVersions->resizeColumnsToContents();
    layout->addWidget(lvVersions);

    auto *buttons = new QHBoxLayout;
    btOpen = new QPushButton(QStringLiteral("Open"), this);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    // A copy on a server has no local file to open.
    btOpen->setEnabled(!IsRemoteTarget(copy));
    btRestore = new QPushButton(QStringLiteral("Restore..."), this);
    btRestore->setObjectName(QStringLiteral("btRestore"));
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addStretch();
    buttons->addWidget(btOpen);
    buttons->addWidget(btRestore);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);

    connect(btOpen, &QPushButton::clicked, this, [this] {
        TKeptVersion version;
        if (chosen(version))
            ShellOpen(version.Path);
    });
    // A version replaced at 12:00:05 is asked for as of 12:00:04. The current copy passes an
    // invalid date, the same value that RunRestoreCommand has as the default of `at`. The dialog
    // stays open after the callback returns.
    connect(btRestore, &QPushButton::clicked, this, [this] {
        TKeptVersion version;
        if (!chosen(version))
            return;
        // The moment just before the run that replaced it: then it was the current copy.
        m_restore(version.ReplacedAt.isValid() ? version.ReplacedAt.addSecs(-1) : QDateTime());
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    // The last row is selected at the start so that the buttons have a version to act on. An empty
    // list has no row to select, and both buttons then do nothing.
    if (!m_versions.empty())
        lvVersions->selectRow(int(m_versions.size()) - 1);
    CenterFormOnScreen(this);
}

// Leaves `version` untouched when it returns false. With no current row the table reports -1,
// which the range check catches.
bool TVersionsDialog::chosen(TKeptVersion &version) const
{
    const int row = lvVersions->currentRow();
    if (row < 0 || row >= int(m_versions.size()))
        return false;
    version = m_versions[size_t(row)];
    return true;
}
