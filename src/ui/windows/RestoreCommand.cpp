/*
 * Restores in two passes over one plan. The first call to the engine yields a plan, which is
 * sorted into files to be replaced and files newer than their copies, and the user is asked about
 * each group that isn't empty. The answers are written into the plan itself, and RestorePlan then
 * carries it out with the same row and request. Each cancelled question ends the command before
 * RestorePlan is reached, with false as the result.
 */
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
    // The shorter of the list and the limit is taken, as first() must not be asked for more than
    // there is. Twelve files give ten names and "... and 2 more"; exactly ten give no extra line.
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
    // An empty string is still an answer here: the caller tests only whether the optional holds a
    // value.
    if (box.clickedButton() == original)
        return QString();
    // Cancel, Escape and the close box all end up here.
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

// What happens to the files at the destination that are newer than their copies.
enum class TNewerAnswer {
    Replace,   // they are replaced too
    KeepNewer, // they are kept; the other files are restored
    Cancel,    // nothing is restored
};

TNewerAnswer askAboutNewer(const QStringList &newer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Newer Files"),
                    QStringLiteral("These files are newer than their copies and are kept "
                                   "unless you replace them:\r\n\r\n") +
                        namedFiles(newer));
    QPushButton *replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("btReplace"));
    QPushButton *keep = box.addButton(QStringLiteral("Keep newer files"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("btKeepNewer"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("btCancel"));
    // A question that guards a change answers no unless Replace is chosen on purpose.
    box.setDefaultButton(keep);
    // Escape and the close box restore nothing, while Enter on the default button goes on and
    // keeps the newer files.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace)
        return TNewerAnswer::Replace;
    return box.clickedButton() == keep ? TNewerAnswer::KeepNewer : TNewerAnswer::Cancel;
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
    // With true as the last argument the call serves to get the plan; the copying is left to
    // RestorePlan below.
    BackupEngine::TRestoreReport planned = engine.Restore(row, request, true);
    if (planned.Status != BackupEngine::TBackupStatus::Ran)
        return false;
    if (!planned.RemoteFailure.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Restore"), planned.RemoteFailure);
        return false;
    }
    // The plan asked about is the plan carried out.
    std::vector<TRestoreFile> &plan = planned.Plan;
    // Both lists hold destinations, not sources: they name the files on disk that are at stake.
    QStringList replaced;
    QStringList newer;
    qint64 copies = 0;
    for (const TRestoreFile &file : plan) {
        // Counted under the plan as made, before an answer can turn KeepNewer into Replace.
        copies += file.Copies() ? 1 : 0;
        if (file.Action == TRestoreFile::TAction::Replace)
            replaced.append(file.Destination);
        else if (file.Action == TRestoreFile::TAction::KeepNewer)
            newer.append(file.Destination);
    }
    // Newer files alone are no reason to stop here, because the user may still choose to replace
    // them.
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
    if (!newer.isEmpty()) {
        switch (askAboutNewer(newer)) {
        case TNewerAnswer::Cancel:
            return false;
        // The plan already says KeepNewer for these files, so nothing is changed; without other
        // files to copy there is no work left.
        case TNewerAnswer::KeepNewer:
            if (copies == 0)
                return false;
            break;
        case TNewerAnswer::Replace:
            // The engine learns of the answer only through the plan, so each kept file is switched
            // to Replace there.
            for (TRestoreFile &file : plan) {
                if (file.Action == TRestoreFile::TAction::KeepNewer)
                    file.Action = TRestoreFile::TAction::Replace;
            }
            break;
        }
    }
    // The plan is a reference into `planned`, which is moved from here and not read again.
    return engine.RestorePlan(row, request, std::move(plan)).Status ==
           BackupEngine::TBackupStatus::Ran;
}
