// What the window manager may offer on the program's plain dialogs: a title, and a close box
// only where Esc cancels; never minimise or maximise.

#include "core/DataStore.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "ui/dialogs/BackupOptionsDialog.h"
#include "ui/dialogs/CheckConfirm.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/ScheduleDialog.h"
#include "ui/dialogs/VerifyDialog.h"

#include <QPushButton>
#include <QTest>
#include <functional>

// Opens a series of plain dialogs and checks the window flags each one asks for. Every data row
// carries a function that shows one dialog and blocks until it is closed, plus whether a close box
// is expected. The test sets up a ModalAnswer before calling that function; the step notes the
// flags and closes the dialog, and the checks follow after the return.
class TestPlainDialog : public QObject
{
    Q_OBJECT
private slots:
    void dialogsHaveATitleAndCloseOnlyWhereEscCancels_data()
    {
        QTest::addColumn<std::function<void()>>("show");
        QTest::addColumn<bool>("closable");
        QTest::newRow("message") << std::function<void()>([] { ShowMessageDialog("T", "x"); })
                                 << false;
        QTest::newRow("confirmation")
            << std::function<void()>([] { ShowConfirmDialog("T", "x"); }) << true;
        QTest::newRow("verification")
            << std::function<void()>([] { ShowVerify("T", "x"); }) << true;
        QTest::newRow("check-box confirmation") << std::function<void()>([] {
            bool ticked = true;
            ShowCheckConfirm("T", "x", "box", ticked);
        }) << true;
        QTest::newRow("backup options") << std::function<void()>([] {
            // The folder and the store live inside the function, so they last as long as the
            // blocking call below.
            TestFolder folder;
            // Has to be in place before Open(), since index 0 below refers to this one profile.
            folder.write("Data/Profile.txt", utf16File({"0|Docs||1|0||2|0||"}));
            DataStore store(folder.path());
            store.Open();
            EditBackupOptions(store, 0);
        }) << true;
        QTest::newRow("schedule's folder picker") << std::function<void()>([] {
            // The schedule form itself is not shown, so the picker opened by its button is the
            // dialog the step gets.
            TFormSchedule schedule;
            schedule.findChild<QPushButton *>("btBrowse")->click();
        }) << true;
    }

    void dialogsHaveATitleAndCloseOnlyWhereEscCancels()
    {
        QFETCH(std::function<void()>, show);
        QFETCH(bool, closable);
        Qt::WindowFlags flags;
        ModalAnswer answer({[&](QWidget *dialog) {
            // Only noted here: a QVERIFY that fails inside the lambda would return from the lambda
            // alone and skip close().
            flags = dialog->windowFlags();
            dialog->close();
        }});
        show();
        QVERIFY(answer.Done());
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closable);
    }
};

QTEST_MAIN(TestPlainDialog)
#include "tst_plaindialog.moc"
