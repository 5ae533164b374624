// The global exclusions window: the defaults shown but not written, Save keeping blank lines and
// reaching the very next count, and the "Quit anyway?" close rule.

#include "core/DataStore.h"
#include "support/DialogSteps.h"
#include "support/EngineFixture.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "ui/windows/ExclusionsWindow.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace
{

// The patterns a store holds when no exclusions file has been saved, in the order the window lists
// them.
const QStringList kDefaults = {"desktop.ini", "thumbs.db",          "pagefile.sys",  "swapfile.sys",
                               "temp*.$$$",   "*\\$RECYCLE.BIN\\*", "*\\RECYCLER\\*"};

// A program folder opened as the program opens it at start-up.
struct TProgram {
    // The order of these two matters: members are initialised as declared, and the store's
    // initialiser already asks the folder for its path.
    TestFolder folder;
    DataStore store{folder.path()};
    TProgram() { store.Open(); }
};

void ShowWindow(TFormExclude &form)
{
    form.show();
    // A failed QVERIFY in a helper marks the test as failed but returns only from the helper, so
    // the calling test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Replaces the memo's text by typing, one key press per character and Return between lines.
void TypeLines(QPlainTextEdit *memo, const QStringList &lines)
{
    // Deleting through a key press counts as an edit by the user. The "empty memo" row depends on
    // this: it types nothing afterwards and still expects Save to be enabled.
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, lines[i]);
    }
}

} // namespace

class TestExclusionsWindow : public QObject
{
    Q_OBJECT
private slots:
    void theDefaultsShowButAreNotWritten()
    {
        TProgram program;
        TFormExclude form(program.store);
        ShowWindow(form);

        QCOMPARE(form.MemoExclude->toPlainText().split('\n'), kDefaults);
        QVERIFY(!form.sbSave->isEnabled());
        // close() succeeds without a question because nothing was typed. No ModalAnswer is set up
        // here to answer one.
        QVERIFY(form.close());
        QVERIFY(!QFile::exists(program.store.ExclusionsFileName));
    }

    void saveKeepsEveryLineAndWritesTheFile_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<bool>("byKey"); // Ctrl+S instead of the button
        QTest::newRow("blank line between")
            << QStringList{"*.bak", "", "cache"} << QStringList{"*.bak", "", "cache"} << false;
        // The memo ends up as "*.bak" followed by a line break. That break ends the line and does
        // not start an empty one, so one line is saved.
        QTest::newRow("line break after the last")
            << QStringList{"*.bak", ""} << QStringList{"*.bak"} << false;
        // Saving nothing is a real choice: the restarted store further down must then have an
        // empty list and not fall back to the defaults.
        QTest::newRow("empty memo") << QStringList{} << QStringList{} << false;
        QTest::newRow("Ctrl+S") << QStringList{"*.bak"} << QStringList{"*.bak"} << true;
    }
    void saveKeepsEveryLineAndWritesTheFile()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, saved);
        QFETCH(bool, byKey);
        TProgram program;
        TFormExclude form(program.store);
        ShowWindow(form);

        TypeLines(form.MemoExclude, typed);
        QVERIFY(form.sbSave->isEnabled());
        // The shortcut is pressed in the memo, where the focus is while typing, so it must work
        // from there.
        if (byKey)
            QTest::keyClick(form.MemoExclude, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::mouseClick(form.sbSave, Qt::LeftButton);

        QVERIFY(!form.sbSave->isEnabled());
        QVERIFY(form.isVisible());
        // Checked in memory and on disk: the running store takes the new list at once, and the
        // file holds the same lines as UTF-16.
        QCOMPARE(program.store.GlobalExcludeList.Lines(), saved);
        QCOMPARE(readBytes(program.store.ExclusionsFileName), utf16File(saved));
        // A later start reads what was saved, not the defaults.
        DataStore restarted(program.folder.path());
        restarted.Open();
        QCOMPARE(restarted.GlobalExcludeList.Lines(), saved);
    }

    void aSavedPatternExcludesFilesInTheNextCount()
    {
        EngineFixture f;
        f.Root.write("src/report.txt", "report");
        f.Root.write("src/report.bak", "old");
        const int row = f.AddProfile({f.Source});
        f.Engine.Count(row);
        // The last two numbers are bytes and files: "report" has 6 bytes and "old" has 3, which
        // makes 9 in 2 files. With "*.bak" excluded, 6 bytes in 1 file remain.
        QCOMPARE(f.Front.ProgressCalls.last(), "ProgressSearchDone Searching Done. 1 9 2");
        TFormExclude form(f.Store);
        ShowWindow(form);

        TypeLines(form.MemoExclude, {"*.bak"});
        QTest::mouseClick(form.sbSave, Qt::LeftButton);
        // The same engine and profile row as before, with nothing reloaded, so the new pattern
        // must reach the engine through the shared store.
        f.Engine.Count(row);

        QCOMPARE(f.Front.ProgressCalls.last(), "ProgressSearchDone Searching Done. 1 6 1");
    }

    void closingWithUnsavedTypingAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("byEsc"); // Esc instead of the close box
        QTest::newRow("Yes discards the typing") << true << false;
        QTest::newRow("Cancel keeps the window open") << false << false;
        QTest::newRow("Esc asks the same") << false << true;
    }
    void closingWithUnsavedTypingAsks()
    {
        QFETCH(bool, yes);
        QFETCH(bool, byEsc);
        TProgram program;
        TFormExclude form(program.store);
        ShowWindow(form);
        TypeLines(form.MemoExclude, {"*.iso"});
        TDialogSeen asked;
        // Set up before the key or click, because the question is modal and the call that raises
        // it does not return until it is answered.
        ModalAnswer answer({PressButton(yes ? "btOK" : "btCancel", &asked)});

        if (byEsc)
            QTest::keyClick(form.MemoExclude, Qt::Key_Escape);
        else
            QTest::mouseClick(form.CloseButton(), Qt::LeftButton);

        QVERIFY(answer.Done());
        QCOMPARE(asked.Title, "Quit Confirm");
        QCOMPARE(asked.Text, "Data has been modified but not saved, \r\n\r\nQuit anyway?");
        // Only "btOK" closes the window. Either way the store and the disk stay as they were,
        // since the typing was not saved.
        QCOMPARE(form.isVisible(), !yes);
        QCOMPARE(program.store.GlobalExcludeList.Lines(), kDefaults);
        QVERIFY(!QFile::exists(program.store.ExclusionsFileName));
        if (yes) {
            // The new window is not even shown: its memo is filled by the constructor, from the
            // store's list.
            TFormExclude reopened(program.store);
            QCOMPARE(reopened.MemoExclude->toPlainText().split('\n'), kDefaults);
        }
    }

    void showGlobalExclusionsOpensTheWindowModally()
    {
        TProgram program;
        QString shown;
        // ShowGlobalExclusions() returns only when the window closes, so everything that needs the
        // open window happens in this step, and the step must end by closing it.
        ModalAnswer answer({[&](QWidget *modal) {
            auto *form = qobject_cast<TFormExclude *>(modal);
            QVERIFY(form);
            shown = form->Caption();
            QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
        }});

        ShowGlobalExclusions(program.store);

        QVERIFY(answer.Done());
        QCOMPARE(shown, "Global Exclusions");
    }
};

QTEST_MAIN(TestExclusionsWindow)
#include "tst_exclusionswindow.moc"
