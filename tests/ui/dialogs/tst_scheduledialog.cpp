// "Schedule...": the dialog writes the profile's units, shows the schedule again when opened
// anew, and Off removes it.

#include "core/DataStore.h"
#include "support/DialogSteps.h"
#include "support/TestFiles.h"
#include "ui/dialogs/ScheduleDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimeEdit>

namespace
{

// A store with the profile "Docs", its schedule's units written to a temporary folder, and a PATH
// that holds only a stand-in for the tool, so that no user manager is asked and the dialog says
// how to enable a schedule.
class ScheduleSandbox
{
public:
    // The environment is redirected first, so that everything the store and the dialog do later
    // sees the temporary folders.
    ScheduleSandbox()
    {
        // /bin/true does nothing and succeeds, and the copy keeps its permissions, so a program of
        // the expected name can be found and run.
        QFile::copy("/bin/true", Programs.file("fernhold-cli"));
        qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
        // Replaces PATH instead of extending it, so a lookup finds only what the Programs folder
        // holds.
        qputenv("PATH", Programs.path().toLocal8Bit());
        Store.Open();
        // The first profile of the new store: index 0 for EditSchedule, and number 1 in the unit
        // names such as fernhold-1.timer.
        Store.AddProfile("Docs", "");
    }
    ~ScheduleSandbox()
    {
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("PATH", m_path);
    }

    // Schedules a daily backup of "Docs" to `target` in the dialog; the text of the message it
    // shows then, if any.
    QString ScheduleDaily(const QString &target)
    {
        TDialogSeen message;
        // Two steps for two dialogs in a row: the first fills in the schedule and presses OK, the
        // second closes the message that follows and keeps its text.
        ModalAnswer daily({[&](QWidget *dialog) {
                               auto *form = dynamic_cast<TFormSchedule *>(dialog);
                               QVERIFY(form);
                               form->edTarget->setText(target);
                               // Index 2 is the daily schedule; the weekly test uses 0 for off and
                               // 3 for "Weekly".
                               form->cbPeriod->setCurrentIndex(2);
                               QTest::mouseClick(form->btOK, Qt::LeftButton);
                           },
                           PressButton("btOK", &message)});
        EditSchedule(Store, 0, Folder.path());
        return daily.Done() ? message.Text : QStringLiteral("(the dialog did not open)");
    }

    // Declared before Store, which is built from this folder's path; members are destroyed in
    // reverse, so the store goes first.
    TestFolder Folder;
    TestFolder Config;
    TestFolder Programs;
    DataStore Store{Folder.path()};

private:
    // Initialised before the constructor body runs, so it holds the PATH from before the
    // replacement.
    QByteArray m_path = qgetenv("PATH");
};

} // namespace

// Each test builds its own ScheduleSandbox and judges the outcome twice: by what the dialog said,
// and by the unit files found or not found under the sandbox's Config folder.
class TestScheduleDialog : public QObject
{
    Q_OBJECT

private slots:
    void aScheduleIsWrittenShownAgainAndTurnedOff();
    void aRemoteTargetIsCheckedAndWrittenAsTyped_data();
    void aRemoteTargetIsCheckedAndWrittenAsTyped();
    void aTargetWithAControlCharacterIsRefusedWithItsReason();
};

void TestScheduleDialog::aScheduleIsWrittenShownAgainAndTurnedOff()
{
    ScheduleSandbox sandbox;
    TestFolder &folder = sandbox.Folder;
    DataStore &store = sandbox.Store;
    const QString tool = sandbox.Programs.file("fernhold-cli");
    // The last character, the trailing slash, is cut off; the reopened dialog must show exactly
    // this text again.
    const QString target = folder.makeFolder("target").chopped(1);
    const QString units = sandbox.Config.file("systemd/user/");

    QString nextRun;
    TDialogSeen enable;
    ModalAnswer weekly({[&](QWidget *dialog) {
                            auto *form = dynamic_cast<TFormSchedule *>(dialog);
                            QVERIFY(form);
                            form->edTarget->setText(target);
                            form->cbPeriod->setCurrentIndex(3);
                            form->cbDay->setCurrentIndex(6);
                            form->teTime->setTime(QTime(2, 30));
                            // Read before OK is pressed: the label has to follow the fields while
                            // they are being edited.
                            nextRun = form->lbNext->text();
                            QTest::mouseClick(form->btOK, Qt::LeftButton);
                        },
                        PressButton("btOK", &enable)});
    EditSchedule(store, 0, folder.path());
    QVERIFY(weekly.Done());
    // "Next run: " is 10 characters long, so mid(10, 10) is the date that follows it. Day 7 is
    // Sunday in QDate, matching entry 6 of the day list.
    QVERIFY2(nextRun.startsWith("Next run: ") && nextRun.endsWith(" 02:30") &&
                 QDate::fromString(nextRun.mid(10, 10), "yyyy-MM-dd").dayOfWeek() == 7,
             qPrintable(nextRun));
    // PATH holds no systemctl, so the message has to give the command for the user to run.
    QVERIFY2(enable.Text.contains("systemctl --user enable --now fernhold-1.timer"),
             qPrintable(enable.Text));
    // The line breaks on both sides make this match a whole line, not part of a longer one.
    QVERIFY(readBytes(units + "fernhold-1.timer").contains("\nOnCalendar=Sun *-*-* 02:30:00\n"));
    QVERIFY(readBytes(units + "fernhold-1.service").contains("ExecStart=\"" + tool.toUtf8()));

    // Reopens the dialog on the same profile, so the fields must come back from what was saved.
    // Only one step is given because turning the schedule off is expected to bring no message.
    ModalAnswer off({[&](QWidget *dialog) {
        auto *form = dynamic_cast<TFormSchedule *>(dialog);
        QVERIFY(form);
        QCOMPARE(form->edTarget->text(), target);
        QCOMPARE(form->cbPeriod->currentText(), "Weekly");
        QCOMPARE(form->cbDay->currentText(), "Sun");
        QCOMPARE(form->teTime->time(), QTime(2, 30));
        form->cbPeriod->setCurrentIndex(0);
        // The label changes as soon as off is chosen, before OK.
        QCOMPARE(form->lbNext->text(), "Not scheduled.");
        QTest::mouseClick(form->btOK, Qt::LeftButton);
    }});
    EditSchedule(store, 0, folder.path());
    QVERIFY(off.Done());
    QVERIFY(!QFile::exists(units + "fernhold-1.timer"));
    // Off must remove both units, not just the timer.
    QVERIFY(!QFile::exists(units + "fernhold-1.service"));
}

void TestScheduleDialog::aRemoteTargetIsCheckedAndWrittenAsTyped_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal");
    // An empty refusal marks a target that must be accepted and written.
    QTest::newRow("known remote") << "nas:backups/laptop" << QString();
    QTest::newRow("unknown remote")
        << "elsewhere:backups"
        << "No rclone remote is named \"elsewhere\"; rclone listremotes shows the configured "
           "ones, rclone config adds one.";
    QTest::newRow("no folder on the remote") << "nas:"
                                             << "Give a folder on the remote: nas:FOLDER";
}

void TestScheduleDialog::aRemoteTargetIsCheckedAndWrittenAsTyped()
{
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    // Looked up before the sandbox exists, because its PATH would hide an installed rclone.
    const QString rclone = QStandardPaths::findExecutable("rclone");
    if (rclone.isEmpty())
        QSKIP("rclone is not installed (Debian package rclone): remote targets need it");
    ScheduleSandbox sandbox;
    // Brings rclone back within reach of the narrowed PATH.
    QVERIFY(QFile::link(rclone, sandbox.Programs.file("rclone")));
    // The remote "nas" is of rclone's local type, so it stands for a folder on this machine and
    // needs no network.
    const QString rcloneConfig = sandbox.Config.write("rclone.conf", "[nas]\ntype = local\n");
    qputenv("RCLONE_CONFIG", rcloneConfig.toLocal8Bit());
    // A guard, because a failing check returns early and the variable would otherwise reach later
    // tests.
    const auto restore = qScopeGuard([] { qunsetenv("RCLONE_CONFIG"); });

    const QString message = sandbox.ScheduleDaily(target);

    const QString service = sandbox.Config.file("systemd/user/fernhold-1.service");
    if (refusal.isEmpty()) {
        const QByteArray unit = readBytes(service);
        // The quotes directly around the target show that nothing was added to it or resolved.
        QVERIFY2(unit.contains("\"" + target.toUtf8() + "\""), unit.constData());
    } else {
        QCOMPARE(message, refusal);
        QVERIFY(!QFile::exists(service));
    }
}

void TestScheduleDialog::aTargetWithAControlCharacterIsRefusedWithItsReason()
{
    ScheduleSandbox sandbox;
    // A folder that exists, so that only its name is in the way.
    const QString target = sandbox.Folder.makeFolder("tab\there").chopped(1);

    const QString message = sandbox.ScheduleDaily(target);

    // The message spells the tab as the four visible characters \x09, so the user can see what is
    // in the way.
    QCOMPARE(message, "A schedule cannot hold a control character (a line break, a tab...): \"" +
                          sandbox.Folder.path() + "/tab\\x09here\". Choose a name without one.");
    // The refusal comes before anything is written: no file at all may appear under Config.
    QCOMPARE(filesInTree(sandbox.Config.path()), QStringList());
}

QTEST_MAIN(TestScheduleDialog)
#include "tst_scheduledialog.moc"
