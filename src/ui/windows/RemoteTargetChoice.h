#pragma once

// The choice of a remote target beside the folder picker of a backup: a row below the picker's
// folders with the remotes of the user's rclone configuration, a field for the folder on the
// chosen remote and a button that picks "remote:folder" as the target. The remotes themselves
// are set up with rclone's own tools; Fernhold stores no password.

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;

class TRemoteTargetChoice : public QObject
{
    Q_OBJECT

public:
    // The picker's result when the remote target was chosen.
    static constexpr int RemoteChosen = 2;

    // Adds the row to `picker` (which must be Qt's own dialog, not the desktop's), listing
    // `remotes` and starting at `lastTarget` when that is one of their targets.
    TRemoteTargetChoice(QFileDialog &picker, const QStringList &remotes, const QString &lastTarget);

    // "remote:folder" as chosen.
    QString Target() const;

private:
    void updateButton();

    QComboBox *cbRemote = nullptr;
    QLineEdit *edRemoteFolder = nullptr;
    QPushButton *btRemote = nullptr;
};
