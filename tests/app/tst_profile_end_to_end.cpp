// A profile made entirely through the program's windows - created in the main window, a folder
// dropped on its items window with exclusions and options set there, a pattern added to the
// global exclusions - and then backed up from the main window: the target holds what the
// exclusions let through, in the layout chosen in the options dialog.

#include "app/DesktopProgram.h"
#include "core/TextHelpers.h"
#include "support/DialogSteps.h"
#include "support/DropFiles.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/windows/ExclusionsWindow.h"
#include "ui/windows/ItemsWindow.h"
#include "ui/windows/MainWindow.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace
{

void Click(QWidget *window, const char *button)
{
    QToolButton *found = window->findChild<QToolButton *>(button);
    QVERIFY2(found, button);
    QTest::mouseClick(found, Qt::LeftButton);
}

void SelectFirstProfile(TForm1 &form1)
{
    auto *list = form1.findChild<QTableView *>("lvProfile");
    const QRect row = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
}

// Clicks the radio button of item `index` on its round indicator.
void ChooseRadio(QWidget *dialog, const char *group, int index)
{
    QRadioButton *item = dialog->findChild<TRadioGroup *>(group)->Item(index);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

// Adds `pattern` as a last line of the global exclusions and saves them.
ModalAnswer::Step AddGlobalPattern(const QString &pattern)
{
    return [pattern](QWidget *modal) {
        auto *form = qobject_cast<TFormExclude *>(modal);
        QVERIFY(form);
        form->MemoExclude->moveCursor(QTextCursor::End);
        QTest::keyClick(form->MemoExclude, Qt::Key_Return);
        QTest::keyClicks(form->MemoExclude, pattern);
        QTest::mouseClick(form->sbSave, Qt::LeftButton);
        QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
    };
}

// In the items window: drops `folder`, gives it `exclusions` (one per line) and the options
// `conflict` and `layout`, and closes the window, agreeing to save.
ModalAnswer::Step FillItemsWindow(const QString &folder, const QString &exclusions, int conflict,
                                  int layout)
{
    return [=](QWidget *modal) {
        auto *form = qobject_cast<TFilesForm *>(modal);
        QVERIFY(form);
        QWidget *list = form->lvFiles->viewport();
        QVERIFY(DropLocalPaths(list, list->rect().center(), {folder}));
        {
            ModalAnswer typed({Enter(exclusions)});
            form->mnEditExclude->trigger();
            QVERIFY(typed.Done());
        }
        {
            ModalAnswer chosen({[=](QWidget *dialog) {
                ChooseRadio(dialog, "radioConflict", conflict);
                ChooseRadio(dialog, "RadioDir", layout);
                QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
            }});
            QTest::mouseClick(form->sbOption, Qt::LeftButton);
            QVERIFY(chosen.Done());
        }
        ModalAnswer saved({PressButton("btOK")});
        QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
        QVERIFY(saved.Done());
    };
}

} // namespace

class TestProfileEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void aProfileMadeInTheWindowsBacksUpAsSetThere_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("relative") << 0;
        QTest::newRow("full") << 1;
        QTest::newRow("flattened") << 2;
    }
    void aProfileMadeInTheWindowsBacksUpAsSetThere()
    {
        QFETCH(int, layout);
        TestFolder root;
        const QString docs = root.makeFolder("home/ann/docs");
        root.write("home/ann/docs/report.txt", "report");
        root.write("home/ann/docs/sub/plan.txt", "plan");
        root.write("home/ann/docs/notes.tmp", "scratch");
        root.write("home/ann/docs/cache/thumb.dat", "cache");
        root.write("home/ann/docs/sub/old.bak", "old");
        const QString target = root.makeFolder("backup");
        TDesktopProgram program(root.path() + "/program");
        TForm1 &form1 = program.Form1();
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));

        {
            ModalAnswer created({Enter("Documents"), Enter("Daily work")});
            Click(&form1, "sbCreate");
            QVERIFY(created.Done());
        }
        SelectFirstProfile(form1);
        {
            ModalAnswer filled({FillItemsWindow(docs.chopped(1), "*.tmp\n*/cache/*", 0, layout)});
            Click(&form1, "sbEditProfile");
            QVERIFY(filled.Done());
        }
        {
            ModalAnswer saved({AddGlobalPattern("*.bak")});
            form1.findChild<QAction *>("mnGlobalexclusion")->trigger();
            QVERIFY(saved.Done());
        }
        {
            // The folder, the confirmation, then the summary the progress window ends with.
            ModalAnswer backedUp({ChooseFolder(target), PressButton("btOK"),
                                  [](QWidget *summary) { summary->close(); }});
            Click(&form1, "sbBackup");
            QVERIFY(backedUp.Done());
        }

        const QString base = docs.mid(1);
        const QString layoutFolder = layout == 0   ? QString("docs/")
                                     : layout == 1 ? base
                                                   : SlashToUnderscore(base.chopped(1)) + "/";
        QCOMPARE(filesInTree(target), (QStringList{".fernhold-target", layoutFolder + "report.txt",
                                                   layoutFolder + "sub/plan.txt"}));
        QCOMPARE(program.Store().ProfileList.GetTokenStr(0, "DirCount"), "1");
        QCOMPARE(program.Store().ProfileList.GetTokenStr(0, "FileConflict"), "0");
    }
};

QTEST_MAIN(TestProfileEndToEnd)
#include "tst_profile_end_to_end.moc"
