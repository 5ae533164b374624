#include "RestoreCommand.h"

#include "core/platform/FileNames.h"
#include "engine/BackupEngine.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/widgets/DialogFlags.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// Files named in a confirmation before the rest is summed up.
constexpr int kNamedFiles = 10;

QString namedFiles(const QStringList &files)
{
    QStringList lines;
    for (const QString &file : files.first(std::min<qsizetype>(files.size(), kNamedFiles)))
        lines.append(DisplayFileName(file));
    if (files.size() > kNamedFiles)
        lines.append(QStringLiteral("... and %1 more").arg(files.size() - kNamedFiles));
    return lines.join(QStringLiteral("\r\n"));
}

// The folder to restore below: empty for the original place; nothing when cancelled.
std::optional<QString> askWhereTo()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Restore"),
                    QStringLiteral("Where should the files be restored?"));
    QPushButton *original =
        box.addButton(QStringLiteral("Original place"), QMessageBox::AcceptRole);
    original->setObjectName(QStringLiteral("btOriginal"));
    QPushButton *other =
        box.addButton(QStringLiteral("Another folder..."), QMessageBox::ActionRole);
    other->setObjectName(QStringLiteral("btOtherFolder"));
    box.addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    box.exec();
    if (box.clickedButton() == original)
        return QString();
    if (box.clickedButton() != other)
        return std::nullopt;
    QFileDialog dialog(nullptr, QStringLiteral("Restore to"));
    SetDialogWindowFlags(&dialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

bool RunRestoreCommand(BackupEngine &engine, int row, const QStringList &paths, const QDateTime &at)
{
    const std::optional<QString> toFolder = askWhereTo();
    if (!toFolder)
        return false;
    TRestoreRequest request;
    request.Paths = paths;
    request.ToFolder = *toFolder;
    request.At = at;
    const BackupEngine::TRestoreReport planned = engine.Restore(row, request, true);
    if (planned.Status != BackupEngine::TBackupStatus::Ran)
        return false;
    if (!planned.RemoteFailure.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Restore"), planned.RemoteFailure);
        return false;
    }
    QStringList replaced;
    QStringList newer;
    qint64 copies = 0;
    for (const TRestoreFile &file : planned.Plan) {
        copies += file.Copies() ? 1 : 0;
        if (file.Action == TRestoreFile::TAction::Replace)
            replaced.append(file.Destination);
        else if (file.Action == TRestoreFile::TAction::KeepNewer)
            newer.append(file.Destination);
    }
    if (copies == 0 && newer.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Restore"),
                          QStringLiteral("Nothing to restore: every file is in place, or has no "
                                         "copy to restore."));
        return false;
    }
    if (!replaced.isEmpty() &&
        !ShowConfirmDialog(QStringLiteral("Replace Files"),
                           QStringLiteral("These files will be replaced by their copies:\r\n\r\n") +
                               namedFiles(replaced) + QStringLiteral("\r\n\r\nContinue?"),
                           true))
        return false;
    if (!newer.isEmpty() &&
        ShowConfirmDialog(QStringLiteral("Newer Files"),
                          QStringLiteral("These files are newer than their copies and are kept "
                                         "unless you replace them:\r\n\r\n") +
                              namedFiles(newer) +
                              QStringLiteral("\r\n\r\nReplace the newer files too?"),
                          true))
        request.ConfirmedNewer = newer;
    if (copies == 0 && request.ConfirmedNewer.isEmpty())
        return false;
    return engine.Restore(row, request, false).Status == BackupEngine::TBackupStatus::Ran;
}
