#include "VersionsDialog.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/platform/FileNames.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Shell.h"
#include "ui/dialogs/Placement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TVersionsDialog::TVersionsDialog(const QString &source, const QString &copy,
                                 std::function<void(const QDateTime &at)> restore)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_versions(KeptVersionsOf(copy)), m_restore(std::move(restore))
{
    setWindowTitle(QStringLiteral("Versions"));
    resize(560, 300);
    TKeptVersion current;
    current.Path = copy;
    if (RegularFileSizeAndTime(copy, current.Size, current.Modified))
        m_versions.push_back(current);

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
    for (int row = 0; row < int(m_versions.size()); ++row) {
        const TKeptVersion &version = m_versions[size_t(row)];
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
    connect(btRestore, &QPushButton::clicked, this, [this] {
        TKeptVersion version;
        if (!chosen(version))
            return;
        // The moment just before the run that replaced it: then it was the current copy.
        m_restore(version.ReplacedAt.isValid() ? version.ReplacedAt.addSecs(-1) : QDateTime());
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    if (!m_versions.empty())
        lvVersions->selectRow(int(m_versions.size()) - 1);
    CenterFormOnScreen(this);
}

bool TVersionsDialog::chosen(TKeptVersion &version) const
{
    const int row = lvVersions->currentRow();
    if (row < 0 || row >= int(m_versions.size()))
        return false;
    version = m_versions[size_t(row)];
    return true;
}
