// "Restore..." in the History window over a real backup: where the files go, the question that
// names the newer files at the original place, and what arrives.

#include "core/FormatSettings.h"
#include "support/DialogSteps.h"
#include "support/EngineFixture.h"
#include "ui/windows/HistoryWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QTableView>
#include <QTest>

namespace
{

// A fixed time for the backed-up files, so a test can place an edit clearly after it (22
// September) or before it (18 September).
const QDateTime kCopyTime(QDate(2013, 9, 20), QTime(10, 11, 12));

// The row of the History window that shows `file`.
int rowOf(const THistForm &form, const QString &file)
{
    const QAbstractItemModel *model = form.lvFiles->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Every column is compared by its displayed text, so the caller need not know which one
        // holds the name. The match is exact: a folder needs its trailing slash. Without a match
        // the result is -1.
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == file)
                return row;
        }
    }
    return -1;
}

// src/docs/a.txt and b.txt backed up; then a.txt rewritten as `editedA` at `editedAt`, and b.txt
// removed. Returns the profile's row.
int backedUpThenChanged(EngineFixture &f, const QByteArray &editedA, const QDateTime &editedAt)
{
    f.Root.write("src/docs/a.txt", "alpha", kCopyTime);
    f.Root.write("src/docs/b.txt", "beta", kCopyTime);
    const int row = f.AddProfile({f.Source + "docs"});
    f.Backup(row);
    // This must come after the backup, so that the stored copy still holds "alpha". The time given
    // here decides whether the restore meets a newer or an older file.
    f.Root.write("src/docs/a.txt", editedA, editedAt);
    // With b.txt gone, nothing stands in the way of restoring it, so its return shows whether the
    // restore ran at all.
    QFile::remove(f.Source + "docs/b.txt");
    return row;
}

// The History window of the profile at `row` in its folder view, with `folder` selected.
void selectFolder(THistForm &form, EngineFixture &f, int row, const QString &folder)
{
    form.SetProfile(row);
    form.SetEngine(&f.Engine);
    form.LoadHistory();
    // A click also emits clicked(), which setChecked() would not, so the view changes the way it
    // does for a user.
    form.CheckBox1->click();
    const int folderRow = rowOf(form, folder);
    QVERIFY(folderRow >= 0);
    form.lvFiles->selectRow(folderRow);
}

} // namespace

class TestRestoreCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetFormatSettings(TFormatSettings()); }

    void theSelectedFolderIsRestoredToAnotherFolder();
    void aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed_data();
    void aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed();
    void theFilesAgreedToAreRestoredAndOneChangedSinceIsLeftAlone();
};

void TestRestoreCommand::theSelectedFolderIsRestoredToAnotherFolder()
{
    EngineFixture f;
    f.Root.write("src/docs/a.txt", "alpha", kCopyTime);
    f.Root.write("src/docs/sub/b.txt", "beta", kCopyTime);
    f.Root.write("src/other/c.txt", "gamma", kCopyTime);
    const int row = f.AddProfile({f.Source + "docs", f.Source + "other"});
    f.Backup(row);
    THistForm form(f.Store, f.Log);
    selectFolder(form, f, row, f.Source + "docs/");
    const QString elsewhere = f.Root.makeFolder("elsewhere");

    // The answers must be set up before the trigger, because the modal dialogs open and are
    // answered inside trigger(). The steps are used in order: first the button for another folder,
    // then the folder chooser.
    ModalAnswer answer({PressButton("btOtherFolder"), ChooseFolder(elsewhere)});
    form.mnRestore->trigger();

    QVERIFY(answer.Done());
    QCOMPARE(readBytes(elsewhere + "docs/a.txt"), "alpha");
    QCOMPARE(readBytes(elsewhere + "docs/sub/b.txt"), "beta");
    // The restored file carries the time of the backed-up original, not the moment of the restore.
    QCOMPARE(QFileInfo(elsewhere + "docs/sub/b.txt").lastModified(), kCopyTime);
    QVERIFY(!QFileInfo::exists(elsewhere + "other"));
    // The folder path ends in a slash, which the file checks above rely on when they append names.
    // The log shows the path without it, hence chopped(1).
    QVERIFY(f.LogMessages().contains("***** Restore to: " + elsewhere.chopped(1) + "    *****"));
}

void TestRestoreCommand::aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("othersRestored");
    // Keeping the newer file spares only a.txt: b.txt is still restored. Cancelling drops the
    // whole restore, so b.txt stays missing as well.
    QTest::newRow("kept") << "btKeepNewer" << QByteArray("edited since") << true;
    QTest::newRow("replaced") << "btReplace" << QByteArray("alpha") << true;
    QTest::newRow("cancelled") << "btCancel" << QByteArray("edited since") << false;
}

void TestRestoreCommand::aNewerFileAtTheOriginalPlaceIsNamedAndKeptUnlessConfirmed()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, content);
    QFETCH(bool, othersRestored);
    EngineFixture f;
    // Two days after the copy's time makes a.txt the newer file, which leads to the "Newer Files"
    // question.
    const int row = backedUpThenChanged(f, "edited since", kCopyTime.addDays(2));
    THistForm form(f.Store, f.Log);
    selectFolder(form, f, row, f.Source + "docs/");

    TDialogSeen seen;
    ModalAnswer answers({PressButton("btOriginal"), PressButton(answer, &seen)});
    form.mnRestore->trigger();

    QVERIFY(answers.Done());
    QCOMPARE(seen.Title, "Newer Files");
    QVERIFY2(seen.Text.contains(f.Source + "docs/a.txt"), qPrintable(seen.Text));
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), content);
    QCOMPARE(QFileInfo::exists(f.Source + "docs/b.txt"), othersRestored);
}

void TestRestoreCommand::theFilesAgreedToAreRestoredAndOneChangedSinceIsLeftAlone()
{
    EngineFixture f;
    // Here a.txt is older than the copy, so the question is titled "Replace Files" instead.
    const int row = backedUpThenChanged(f, "older than the copy", kCopyTime.addDays(-2));
    THistForm form(f.Store, f.Log);
    selectFolder(form, f, row, f.Source + "docs/");

    // While the question names a.txt, b.txt appears where it was to be restored: that is not
    // what the user agreed to replace.
    TDialogSeen seen;
    // The second step is a lambda so that it can act while the question is open, after the restore
    // was planned and before it is agreed to. It then calls the step that PressButton returns,
    // which fills `seen` and presses OK.
    ModalAnswer answers({PressButton("btOriginal"), [&](QWidget *question) {
                             f.Root.write("src/docs/b.txt", "made meanwhile",
                                          kCopyTime.addDays(-1));
                             PressButton("btOK", &seen)(question);
                         }});
    form.mnRestore->trigger();

    QVERIFY(answers.Done());
    QCOMPARE(seen.Title, "Replace Files");
    // When the question was put together b.txt did not exist, so there was nothing to replace and
    // it is not named.
    QVERIFY2(!seen.Text.contains(f.Source + "docs/b.txt"), qPrintable(seen.Text));
    QCOMPARE(readBytes(f.Source + "docs/a.txt"), "alpha");
    // The new b.txt is a day older than the copy, so it is kept because it appeared after
    // planning, not because it is newer. The agreed a.txt is restored all the same, and b.txt is
    // logged as an error.
    QCOMPARE(readBytes(f.Source + "docs/b.txt"), "made meanwhile");
    QVERIFY(f.LogMessages().contains(
        "Error: " + f.Target + "docs/b.txt  ->  " + f.Source +
        "docs/b.txt   (Error = The destination changed since the restore was planned)"));
}

QTEST_MAIN(TestRestoreCommand)
#include "tst_restorecommand.moc"
