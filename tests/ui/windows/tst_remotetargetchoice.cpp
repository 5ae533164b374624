/*
 * Drives a TRemoteTargetChoice attached to a Qt file dialog and checks which targets it lets the
 * user pick. Each test prepares the picker, builds the choice from it with the remote names and
 * the last target, then finds the controls by object name among the picker's children. One test
 * goes through a pick with simulated keys and clicks; the data-driven one checks only the state
 * right after construction.
 */
#include "ui/windows/RemoteTargetChoice.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestRemoteTargetChoice : public QObject
{
    Q_OBJECT

private slots:
    void remoteButtonPicksTheRemoteAndFolder();
    void lastRemoteTargetIsOfferedAgain_data();
    void lastRemoteTargetIsOfferedAgain();
};

namespace
{

// Qt's own folder picker, as the backup shows it when rclone knows remotes.
void preparePicker(QFileDialog &picker)
{
    picker.setFileMode(QFileDialog::Directory);
    picker.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

} // namespace

void TestRemoteTargetChoice::remoteButtonPicksTheRemoteAndFolder()
{
    QFileDialog picker;
    preparePicker(picker);
    TRemoteTargetChoice choice(picker, {"nas", "cloud"}, QString());
    picker.open();
    auto *remote = picker.findChild<QComboBox *>("cbRemote");
    auto *folder = picker.findChild<QLineEdit *>("edRemoteFolder");
    auto *button = picker.findChild<QPushButton *>("btRemote");
    QVERIFY(remote && folder && button);
    QCOMPARE(remote->count(), 2);
    // A remote without a folder is no target.
    QVERIFY(!button->isEnabled());

    remote->setCurrentText("cloud");
    // Typing through key events runs the edit's own signals, as a user's input would, and the
    // button becomes enabled once the folder has text.
    QTest::keyClicks(folder, "backups/laptop");
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    // One click closes the picker with RemoteChosen as its result. The target can still be read
    // afterwards: remote, colon, folder.
    QCOMPARE(picker.result(), TRemoteTargetChoice::RemoteChosen);
    QVERIFY(!picker.isVisible());
    QCOMPARE(choice.Target(), "cloud:backups/laptop");
}

void TestRemoteTargetChoice::lastRemoteTargetIsOfferedAgain_data()
{
    QTest::addColumn<QString>("lastTarget");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a known remote") << "cloud:backups/laptop"
                                    << "cloud"
                                    << "backups/laptop";
    // "gone" is not among the remotes passed in, so the first one is selected and the folder is
    // dropped, not carried over to "nas".
    QTest::newRow("a remote no longer configured") << "gone:backups"
                                                   << "nas"
                                                   << "";
    QTest::newRow("a local folder") << "/media/usb/backup"
                                    << "nas"
                                    << "";
}

void TestRemoteTargetChoice::lastRemoteTargetIsOfferedAgain()
{
    QFETCH(QString, lastTarget);
    QFETCH(QString, remote);
    QFETCH(QString, folder);
    QFileDialog picker;
    preparePicker(picker);
    TRemoteTargetChoice choice(picker, {"nas", "cloud"}, lastTarget);

    QCOMPARE(picker.findChild<QComboBox *>("cbRemote")->currentText(), remote);
    QCOMPARE(picker.findChild<QLineEdit *>("edRemoteFolder")->text(), folder);
    // The button's state follows from the folder column: enabled for the known remote, disabled
    // for the two rows with an empty folder.
    QCOMPARE(picker.findChild<QPushButton *>("btRemote")->isEnabled(), !folder.isEmpty());
}

QTEST_MAIN(TestRemoteTargetChoice)
#include "tst_remotetargetchoice.moc"
