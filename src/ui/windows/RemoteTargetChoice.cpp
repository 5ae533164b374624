/*
 * Adds one row to an existing folder picker, so that a single dialog can end with either a local
 * folder or a folder on a remote. The button closes the picker with RemoteChosen instead of
 * Accepted, and the caller that sees this result reads Target(). The object and its widgets are
 * children of the picker, so Target() must be read while the picker still exists.
 */
#include "RemoteTargetChoice.h"

#include "engine/RemoteTarget.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TRemoteTargetChoice::TRemoteTargetChoice(QFileDialog &picker, const QStringList &remotes,
                                         const QString &lastTarget)
    : QObject(&picker)
{
    auto *grid = qobject_cast<QGridLayout *>(picker.layout());
    Q_ASSERT(grid);
    auto *label = new QLabel(QStringLiteral("Or a remote:"), &picker);
    cbRemote = new QComboBox(&picker);
    cbRemote->setObjectName(QStringLiteral("cbRemote"));
    cbRemote->setAccessibleName(QStringLiteral("rclone remote"));
    cbRemote->addItems(remotes);
    edRemoteFolder = new QLineEdit(&picker);
    edRemoteFolder->setObjectName(QStringLiteral("edRemoteFolder"));
    edRemoteFolder->setAccessibleName(QStringLiteral("Folder on the remote"));
    edRemoteFolder->setPlaceholderText(QStringLiteral("folder on the remote"));
    btRemote = new QPushButton(QStringLiteral("Back Up to Remote"), &picker);
    btRemote->setObjectName(QStringLiteral("btRemote"));
    btRemote->setToolTip(QStringLiteral("Back up to the folder on the rclone remote"));
    label->setBuddy(cbRemote);
    auto *row = new QHBoxLayout;
    row->addWidget(cbRemote);
    row->addWidget(edRemoteFolder, 1);
    // Taken once before the first add, since adding the label makes rowCount() grow; all three
    // cells then share the new row.
    const int at = grid->rowCount();
    grid->addWidget(label, at, 0);
    grid->addLayout(row, at, 1);
    grid->addWidget(btRemote, at, 2);

    // The first colon splits the target: "nas:docs/2024" gives the remote "nas" and the folder
    // "docs/2024". A remote that is no longer listed leaves the folder empty.
    const qsizetype colon = lastTarget.indexOf(u':');
    if (IsRemoteTarget(lastTarget) && remotes.contains(lastTarget.first(colon))) {
        cbRemote->setCurrentText(lastTarget.first(colon));
        edRemoteFolder->setText(lastTarget.sliced(colon + 1));
    }
    connect(edRemoteFolder, &QLineEdit::textChanged, this, &TRemoteTargetChoice::updateButton);
    // QFileDialog hides done(); QDialog's is the public way to end with a result of our own.
    QDialog &dialog = picker;
    connect(btRemote, &QPushButton::clicked, &picker, [&dialog] { dialog.done(RemoteChosen); });
    // The folder was filled in before textChanged was connected, so the button's first state is
    // set here.
    updateButton();
}

QString TRemoteTargetChoice::Target() const
{
    return cbRemote->currentText() + u':' + edRemoteFolder->text().trimmed();
}

void TRemoteTargetChoice::updateButton()
{
    // "remote:" alone is refused by the run: a folder on the remote must be named.
    btRemote->setEnabled(!edRemoteFolder->text().trimmed().isEmpty());
}
