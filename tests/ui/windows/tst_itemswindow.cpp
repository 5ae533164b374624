// The items window driven as a user drives it: dropping folders and files from a file manager,
// the add buttons, the list's texts, removing, editing target folders and exclusions, the
// options button and the close rules with the item count written back to the profile.

#include "core/DataStore.h"
#include "core/Records.h"
#include "core/platform/FileNames.h"
#include "support/DialogSteps.h"
#include "support/DropFiles.h"
#include "support/ModalAnswer.h"
#include "support/NamedCommands.h"
#include "support/RecordingShell.h"
#include "support/TestFiles.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/windows/ItemsWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace
{

// The record the menu commands edit.
const QString kEditedRecord = "/src/one/||2013-01-01 00:00:00|1|/one|*.old;*.bak";

// Given in UTC. The drop test expects the same clock time, 10:00:00, in the saved record and only
// the date part, 2013-09-01, in the list.
const QDateTime kItemTime(QDate(2013, 9, 1), QTime(10, 0), Qt::UTC);

// A program folder with one profile, "Work", whose items the window edits.
struct TProfile {
    // Must be declared before the store: members are initialised in this order, so the path exists
    // when the store asks for it, and they are destroyed in reverse, so the folder outlives the
    // store.
    TestFolder program;
    DataStore store{program.path()};
    // The row that AddProfile returns, which the tests pass on to the window; -1 only until the
    // constructor has run.
    int row = -1;

    // The store is opened before the profile is added. The description holds the stored form of a
    // separator: the caption test expects "$!" to appear as ", ", so this text shows as "Daily
    // files, and photos".
    TProfile()
    {
        store.Open();
        row = store.AddProfile("Work", "Daily files$!and photos");
    }
    // The item file's name is derived from the profile's IDKey. Adding the profile does not create
    // the file; several tests rely on it being absent until WriteItems or a save writes it.
    QString ItemFile() const
    {
        return store.ItemListFileName(store.ProfileList.GetTokenStr(row, "IDKey"));
    }
    // Writes the records before a window is built, in the encoding the tests also expect from a
    // save. A failed QVERIFY here returns from this helper only: the test is marked as failed, but
    // its body runs on. The file is flushed and closed when the QFile goes out of scope.
    void WriteItems(const QStringList &records) const
    {
        QFile file(ItemFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(utf16File(records));
    }
};

// The display text of one cell. The tests read the columns as 0 row number, 1 path, 2 date, 3
// target folder and 5 size.
QString Cell(const TFilesForm &form, int row, int column)
{
    return form.lvFiles->model()->index(row, column).data().toString();
}

// Texts come in model order, so comparing the result with a list checks the number of rows, their
// content and their order at once.
QStringList Column(const TFilesForm &form, int column)
{
    QStringList texts;
    for (int row = 0; row < form.lvFiles->model()->rowCount(); ++row)
        texts.append(Cell(form, row, column));
    return texts;
}

// The drop goes to the viewport, because in an item view that child widget, not the view itself,
// receives the mouse and drag events over the rows.
bool Drop(TFilesForm &form, const QStringList &paths)
{
    QWidget *list = form.lvFiles->viewport();
    return DropLocalPaths(list, list->rect().center(), paths);
}

// Waiting for exposure lets the layout settle before a test asks for row positions or sends
// clicks.
void ShowWindow(TFilesForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// The point is in viewport coordinates, so clicks that use it must be sent to the viewport; sent
// to the table itself they would be off by the headers.
QPoint RowCenter(const TFilesForm &form, int row)
{
    return form.lvFiles->visualRect(form.lvFiles->model()->index(row, 1)).center();
}

// An item record as the window writes it for a folder that does not exist.
QString FolderRecord(const QString &path)
{
    // The fields are path, size, date, folder flag, target and exclusions; size and date stay
    // empty here. The path must end in a slash: "/srv/b/" splits into "", "srv", "b" and "", so
    // section -2 is "b" and the record is "/srv/b/|||1|/b|". Without the slash the target would
    // wrongly be "/srv".
    return path + "|||1|/" + path.section('/', -2, -2) + "|";
}

// Answers the file dialog of an add button with `path`.
ModalAnswer::Step ChooseInFileDialog(const QString &path)
{
    // The path is captured by value because the step runs later, when the dialog opens, long after
    // this function has returned.
    return [path](QWidget *modal) {
        QVERIFY(qobject_cast<QFileDialog *>(modal));
        // This is the object name of the name field in Qt's own file dialog. A native platform
        // dialog has no such child widget, so the step works only with the Qt one.
        auto *name = modal->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setText(path);
        // Return in the name field accepts the dialog, as a click on its Open or Choose button
        // would.
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Clicks the radio button of item `index` where a user does: on its round indicator.
void ChooseRadio(QWidget *dialog, const char *group, int index)
{
    QRadioButton *item = dialog->findChild<TRadioGroup *>(group)->Item(index);
    // A radio button reacts only on its indicator and label, so a click in the middle of a widget
    // stretched wider than its label could miss. Eight pixels from the left at half height hits
    // the circle.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

} // namespace

// Each test builds its own TProfile in a fresh folder, so tests share no files and can run alone
// or in any order. Modal dialogs block the call that opens them, so a ModalAnswer with its steps
// has to exist before the click, drop or key that brings the dialog up.
class TestItemsWindow : public QObject
{
    Q_OBJECT
private slots:
    // The target is the folder's own name for a folder and the name of the containing folder for a
    // file: "docs/a.txt" goes to "/docs". Sizes are rounded up to whole kilobytes, so 1500 bytes
    // show as 2 KB, one byte as 1 KB and an empty file as 0 KB.
    void aDroppedItemShowsItsPathDateTargetAndSize_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("fileSize"); // -1: a folder
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kilobytes"); // -1: no size shown
        // The parts add up to 5 + 120 + 1 + 120 + 1 + 60 = 307 characters even before the source
        // folder's path, while each single name stays below the usual limit of 255.
        const QString deep =
            QString("long/") + QString(120, 'a') + "/" + QString(120, 'b') + "/" + QString(60, 'c');
        QTest::newRow("folder") << "data" << -1 << "/data" << -1;
        QTest::newRow("folder deeper than 260 characters")
            << deep << -1 << "/" + QString(60, 'c') << -1;
        QTest::newRow("file of 1500 bytes") << "docs/a.txt" << 1500 << "/docs" << 2;
        QTest::newRow("empty file") << "docs/empty.txt" << 0 << "/docs" << 0;
        QTest::newRow("file of one byte") << "docs/one.txt" << 1 << "/docs" << 1;
    }
    void aDroppedItemShowsItsPathDateTargetAndSize()
    {
        QFETCH(QString, relative);
        QFETCH(int, fileSize);
        QFETCH(QString, target);
        QFETCH(int, kilobytes);
        TProfile profile;
        TestFolder source;
        const bool isDir = fileSize < 0;
        // makeFolder returns the path with a trailing slash; it is cut off so that the folder is
        // dropped without one. The byte array is built only for files, so the -1 of a folder never
        // reaches it as a length.
        const QString path = isDir ? source.makeFolder(relative).chopped(1)
                                   : source.write(relative, QByteArray(fileSize, 'x'));
        // The time is set after the content is written, since writing would move it to the present
        // again.
        QVERIFY(setModified(path, kItemTime));
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);

        QVERIFY(Drop(form, {path}));

        // The window adds the trailing slash to a dropped folder itself; in list and record this
        // slash is what tells a folder path from a file path at sight.
        const QString item = isDir ? path + "/" : path;
        QCOMPARE(Column(form, 1), QStringList{item});
        // The number is padded with a blank to two characters.
        QCOMPARE(Cell(form, 0, 0), " 1");
        QCOMPARE(Cell(form, 0, 2), "2013-09-01");
        QCOMPARE(Cell(form, 0, 3), target);
        QCOMPARE(Cell(form, 0, 4), "");
        // A null string equals an empty one in Qt, so a folder's expected value matches an empty
        // cell.
        QCOMPARE(Cell(form, 0, 5), kilobytes < 0 ? QString() : QString("%1 KB").arg(kilobytes));
        // Single files are blue, folders keep the list's colour.
        const QVariant colour = form.lvFiles->model()->index(0, 1).data(Qt::ForegroundRole);
        QCOMPARE(colour.isValid() ? colour.value<QColor>() : QColor(),
                 isDir ? QColor() : QColor(Qt::blue));
        QVERIFY(form.lvFiles->selectionModel()->isRowSelected(0));
        QVERIFY(form.sbSave->isEnabled());

        QTest::mouseClick(form.sbSave, Qt::LeftButton);
        const QString size = isDir ? "" : QString::number(fileSize);
        // Comparing raw bytes covers encoding and line ends as well as the fields. For the 1500
        // byte file the record is its path followed by "|1500|2013-09-01 10:00:00|0|/docs|": the
        // exact size is stored, not the rounded kilobytes.
        QCOMPARE(readBytes(profile.ItemFile()),
                 utf16File({item + "|" + size + "|2013-09-01 10:00:00|" + (isDir ? "1" : "0") +
                            "|" + target + "|"}));
        QVERIFY(!form.sbSave->isEnabled());
    }

    // Paths are compared after the trailing slash is evened out but with letter case kept, so
    // "data/" repeats "data" while "DATA" is a second item. The new item is sorted in, not
    // appended: "DATA" is dropped last yet comes first.
    void anItemIsAddedOnceForEachExactPath_data()
    {
        QTest::addColumn<QString>("again");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("dropped again") << "data" << QStringList{"data"};
        QTest::newRow("with a trailing slash") << "data/" << QStringList{"data"};
        QTest::newRow("other letter case") << "DATA" << QStringList{"DATA", "data"};
    }
    void anItemIsAddedOnceForEachExactPath()
    {
        QFETCH(QString, again);
        QFETCH(QStringList, items);
        TProfile profile;
        TestFolder source;
        source.makeFolder("data");
        // Needs a file system that tells letter case apart; elsewhere both names would be the same
        // folder.
        source.makeFolder("DATA");
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);

        QVERIFY(Drop(form, {source.file("data")}));
        QVERIFY(Drop(form, {source.file(again)}));

        QStringList folders;
        for (const QString &item : items)
            folders.append(source.folder(item));
        QCOMPARE(Column(form, 1), folders);
    }

    void linesWithoutAPathAreNotShownButKeptOnSave()
    {
        TProfile profile;
        // Only the second line has text before its first bar. The empty line, the one of bars
        // alone and the one that starts with a bar have no path and must not become rows.
        profile.WriteItems({"", FolderRecord("/srv/b/"), "|||", "|5|2013-01-01 00:00:00|0|/x|"});
        TestFolder source;
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        QCOMPARE(Column(form, 1), QStringList{"/srv/b/"});

        QVERIFY(Drop(form, {source.makeFolder("new")}));
        QTest::mouseClick(form.sbSave, Qt::LeftButton);

        TStrList saved = MakeItemList();
        saved.LoadFromFile(profile.ItemFile());
        // Four lines from the file plus the dropped folder make five.
        QCOMPARE(saved.Count(), 5);
        for (const char *line : {"", "|||", "|5|2013-01-01 00:00:00|0|/x|"})
            QCOMPARE(saved.Lines().count(line), 1);
        // Only items with a path are counted: "/srv/b/" and the new folder, not the three lines
        // that are merely kept.
        QCOMPARE(form.SavingCount(), 2);
    }

    void namesThatAreNotUtf8ShowTheirBytes()
    {
        TProfile profile;
        // The byte E9 followed by a slash is not valid UTF-8. The slash also ends the escape in
        // the literal; a hexadecimal digit there would be read as part of it.
        profile.WriteItems({FolderRecord(FileNameToText("/srv/caf\xE9/"))});
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);

        // The doubled backslash stands for one: the list shows the four characters \xE9 in place
        // of the byte.
        QCOMPARE(Column(form, 1), QStringList{"/srv/caf\\xE9/"});
    }

    // A bar separates the fields of a record and a line break separates the records, so a name
    // with any of these would be read back as something else.
    void namesTheRecordCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bar") << "a|b";
        QTest::newRow("line feed") << "a\nb";
        QTest::newRow("carriage return") << "a\rb";
    }
    void namesTheRecordCannotHoldAreRefused()
    {
        QFETCH(QString, name);
        TProfile profile;
        TestFolder source;
        const QString refused = source.makeFolder(name).chopped(1);
        const QString accepted = source.makeFolder("plain");
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        TDialogSeen seen;
        ModalAnswer answer({PressButton("btOK", &seen)});

        // The refused folder comes first, so the test also shows that a refusal does not stop the
        // rest of the same drop.
        QVERIFY(Drop(form, {refused, accepted}));

        QVERIFY(answer.Done());
        QCOMPARE(seen.Title, "Error");
        QCOMPARE(seen.Text, "This name cannot be stored: " + refused);
        QCOMPARE(Column(form, 1), QStringList{accepted});
    }

    void anItemSharingATargetFolderIsKeptWithANotice()
    {
        TProfile profile;
        TestFolder source;
        const QString one = source.makeFolder("one/docs");
        const QString two = source.makeFolder("two/docs");
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);

        QVERIFY(Drop(form, {one.chopped(1)}));
        // A first item has no one to share its target with, so the status stays empty; this makes
        // sure that the note below comes from the second drop.
        QCOMPARE(form.PanelStatus->text(), QString());
        QVERIFY(Drop(form, {two.chopped(1)}));

        QCOMPARE(Column(form, 1), (QStringList{one, two}));
        QCOMPARE(Column(form, 3), (QStringList{"/docs", "/docs"}));
        // The note names the item that was there before, not the one just dropped. Both stay in
        // the list with the same target.
        QCOMPARE(form.PanelStatus->text(),
                 " Note: the target folder /docs is also used by " + one +
                     "; a file that two items would write to one path is reported as a "
                     "failure, not overwritten.");
    }

    void theAddButtonsAddTheChosenFolderOrFile_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("Add a folder") << true;
        QTest::newRow("Add a file") << false;
    }
    void theAddButtonsAddTheChosenFolderOrFile()
    {
        QFETCH(bool, folder);
        TProfile profile;
        TestFolder source;
        // makeFolder's result ends in a slash and write's does not, which is also how the list
        // shows a folder and a file, so the chosen text can be compared with column 1 directly.
        const QString chosen =
            folder ? source.makeFolder("photos") : source.write("notes/todo.txt", "buy milk");
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        ModalAnswer answer({ChooseInFileDialog(chosen)});

        QTest::mouseClick(folder ? form.sbAddDir : form.sbAddFile, Qt::LeftButton);

        QVERIFY(answer.Done());
        QCOMPARE(Column(form, 1), QStringList{chosen});
        QCOMPARE(Cell(form, 0, 3), folder ? "/photos" : "/notes");
    }

    void theWindowShowsTheProfileAndItsItemsInOrder()
    {
        TProfile profile;
        // Written out of order on purpose, so that the sorted result below differs from the file.
        // Numbers follow the sorted rows, and sorting alone does not count as a change: Save stays
        // disabled.
        profile.WriteItems(
            {FolderRecord("/srv/c/"), FolderRecord("/srv/A/"), FolderRecord("/srv/b/")});
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);

        QCOMPARE(form.Caption(), "Profile ( Work : Daily files, and photos )");
        QCOMPARE(Column(form, 1), (QStringList{"/srv/A/", "/srv/b/", "/srv/c/"}));
        QCOMPARE(Column(form, 0), (QStringList{" 1", " 2", " 3"}));
        QVERIFY(!form.sbSave->isEnabled());

        QTest::mouseClick(form.lvFiles->viewport(), Qt::LeftButton, {}, RowCenter(form, 1));
        QCOMPARE(form.PanelStatus->text(), " /srv/b/");
    }

    // The question lists at most four paths, each ended by a carriage return and line feed, and
    // adds "..." only when more are selected: six rows give four paths and the dots, exactly four
    // rows give no dots.
    void removingAsksWithTheFirstFourPaths_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("result");
        QTest::newRow("six rows, yes") << 6 << true << "/p/1/\r\n/p/2/\r\n/p/3/\r\n/p/4/\r\n...\r\n"
                                       << QStringList{"/p/7/"} << "6 item(s) have been removed.";
        QTest::newRow("four rows, yes")
            << 4 << true << "/p/1/\r\n/p/2/\r\n/p/3/\r\n/p/4/\r\n"
            << QStringList{"/p/5/", "/p/6/", "/p/7/"} << "4 item(s) have been removed.";
        QTest::newRow("two rows, cancel")
            << 2 << false << "/p/1/\r\n/p/2/\r\n"
            << QStringList{"/p/1/", "/p/2/", "/p/3/", "/p/4/", "/p/5/", "/p/6/", "/p/7/"}
            << QString();
    }
    void removingAsksWithTheFirstFourPaths()
    {
        QFETCH(int, selected);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        QFETCH(QString, result);
        TProfile profile;
        QStringList records;
        for (int i = 1; i <= 7; ++i)
            records << FolderRecord(QString("/p/%1/").arg(i));
        profile.WriteItems(records);
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        // Select without Clear adds each row to the selection; the Rows flag widens the single
        // index to its whole row.
        for (int row = 0; row < selected; ++row) {
            form.lvFiles->selectionModel()->select(form.lvFiles->model()->index(row, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
        }
        TDialogSeen asked;
        TDialogSeen told;
        // After a cancel no result message comes, so the second step is never used and "told"
        // stays empty. That is why this test does not ask whether all the answers are done.
        ModalAnswer answers(
            {PressButton(yes ? "btOK" : "btCancel", &asked), PressButton("btOK", &told)});

        QTest::mouseClick(form.sbDelete, Qt::LeftButton);

        QCOMPARE(asked.Title, "Remove file(s) from list?");
        QCOMPARE(asked.Text, question);
        QCOMPARE(told.Title, result.isEmpty() ? QString() : QString("Result: "));
        QCOMPARE(told.Text, result);
        QCOMPARE(Column(form, 1), left);
        QCOMPARE(form.sbSave->isEnabled(), !result.isEmpty());
    }

    // A refused entry must leave the record as it was, so those rows expect kEditedRecord again.
    // The rule on ".." looks at whole path parts: "/a/../../etc" is refused, while "/a..b/..c"
    // passes because no part is exactly "..". Exclusions are edited one per line and stored with
    // semicolons, and an empty last line is dropped.
    void theMenuCommandsEditTheFirstSelectedRow_data()
    {
        QTest::addColumn<bool>("targetFolder"); // else the exclusions
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("typing"); // one entry per line
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("refusal"); // the note of a dialog that stays open
        const QString upRefused =
            "A target folder cannot contain \"..\": it must stay inside the backup target.";
        QTest::newRow("target folder, blanks trimmed")
            << true << "/one" << QStringList{"  /photos  "}
            << "/src/one/||2013-01-01 00:00:00|1|/photos|*.old;*.bak"
            << "";
        QTest::newRow("target folder with a bar is refused")
            << true << "/one" << QStringList{"/a|b"} << kEditedRecord
            << "The character | cannot be used here.";
        QTest::newRow("target folder ../../etc is refused")
            << true << "/one" << QStringList{"../../etc"} << kEditedRecord << upRefused;
        QTest::newRow("target folder /a/../../etc is refused")
            << true << "/one" << QStringList{"/a/../../etc"} << kEditedRecord << upRefused;
        QTest::newRow("target folder with dots in a name")
            << true << "/one" << QStringList{"/a..b/..c"}
            << "/src/one/||2013-01-01 00:00:00|1|/a..b/..c|*.old;*.bak"
            << "";
        QTest::newRow("exclusions, one per line")
            << false << "*.old\n*.bak" << QStringList{"*.tmp", "*\\.svn\\*", ""}
            << "/src/one/||2013-01-01 00:00:00|1|/one|*.tmp;*\\.svn\\*"
            << "";
        QTest::newRow("exclusions with a bar are refused")
            << false << "*.old\n*.bak" << QStringList{"*.a|b"} << kEditedRecord
            << "The character | cannot be used here.";
    }
    void theMenuCommandsEditTheFirstSelectedRow()
    {
        QFETCH(bool, targetFolder);
        QFETCH(QString, shown);
        QFETCH(QStringList, typing);
        QFETCH(QString, record);
        QFETCH(QString, refusal);
        TProfile profile;
        // This row is selected too and must come through unchanged, which shows that a command
        // edits one row and not the whole selection.
        const QString second = "/src/two/||2013-01-01 00:00:00|1|/two|*.old;*.bak";
        profile.WriteItems({kEditedRecord, second});
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        form.lvFiles->selectAll();
        QString seen;
        QString refused;
        // Capturing by reference is sound here because the menu command blocks until the dialog
        // closes, while all these locals are still alive.
        ModalAnswer answer({[&](QWidget *dialog) {
            // Both dialogs name their input Edit1, but the target folder has a single-line field
            // and the exclusions a multi-line one. The text found there is noted before it is
            // cleared, to check what the dialog offered.
            QWidget *edit = dialog->findChild<QWidget *>("Edit1");
            if (auto *line = qobject_cast<QLineEdit *>(edit)) {
                seen = line->text();
                line->clear();
            } else if (auto *text = qobject_cast<QPlainTextEdit *>(edit)) {
                seen = text->toPlainText();
                text->clear();
            }
            // Return is pressed only between entries. In the single-line field it would accept the
            // dialog, but the target folder rows have one entry each and so never send it.
            for (int i = 0; i < typing.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClicks(edit, typing[i]);
            }
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
            // A refused entry leaves the dialog open, with a note that says why.
            if (dialog->isVisible()) {
                refused = dialog->findChild<QLabel *>("LabelNote")->text();
                QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
            }
        }});

        (targetFolder ? form.mnEditTargetDir : form.mnEditExclude)->trigger();

        QVERIFY(answer.Done());
        QCOMPARE(seen, shown);
        QCOMPARE(refused, refusal);
        QCOMPARE(form.sbSave->isEnabled(), record != kEditedRecord);
        // After a refusal Save is disabled and the click does nothing; the file then still holds
        // the records written at the start, which is what the comparison expects.
        QTest::mouseClick(form.sbSave, Qt::LeftButton);
        TStrList items = MakeItemList();
        items.LoadFromFile(profile.ItemFile());
        QCOMPARE(items.Lines(), (QStringList{record, second}));
    }

    void aDoubleClickOpensAFolderOrShowsAFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("call");
        QTest::newRow("folder") << "photos" << true << true << "open";
        QTest::newRow("file") << "notes.txt" << false << true << "show";
        QTest::newRow("missing file") << "gone.txt" << false << false << "";
    }
    void aDoubleClickOpensAFolderOrShowsAFile()
    {
        QFETCH(QString, relative);
        QFETCH(bool, isDir);
        QFETCH(bool, exists);
        QFETCH(QString, call);
        TProfile profile;
        TestFolder source;
        QString path = source.file(relative) + (isDir ? "/" : "");
        if (exists)
            isDir ? source.makeFolder(relative) : source.write(relative, "x");
        // The record is written by hand rather than dropped, so that the list can hold a file that
        // does not exist.
        profile.WriteItems({path + "|1|2013-01-01 00:00:00|" + (isDir ? "1" : "0") + "|/x|"});
        TRecordingShell shell;
        // The replacement applies beyond this window, so it is taken back before the local shell
        // object goes out of scope; otherwise a pointer to a dead object would remain.
        SetShellHandOff(&shell);
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);

        // A double click is a click followed by the second press.
        QTest::mouseClick(form.lvFiles->viewport(), Qt::LeftButton, {}, RowCenter(form, 0));
        QTest::mouseDClick(form.lvFiles->viewport(), Qt::LeftButton, {}, RowCenter(form, 0));

        SetShellHandOff(nullptr);
        // A folder is handed over as a file URL, a file as its plain path. For the missing file
        // nothing at all is handed over.
        const QString handed = call == "open" ? QUrl::fromLocalFile(path).toString() : path;
        QCOMPARE(shell.calls, call.isEmpty() ? QStringList() : QStringList{call + " " + handed});
    }

    void theOptionsButtonStoresTheOptionsAtOnce()
    {
        TProfile profile;
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        ModalAnswer answer({[](QWidget *dialog) {
            ChooseRadio(dialog, "radioConflict", 0);
            ChooseRadio(dialog, "RadioDir", 2);
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
        }});

        QTest::mouseClick(form.sbOption, Qt::LeftButton);

        QVERIFY(answer.Done());
        QVERIFY(!form.sbSave->isEnabled());
        // A second store reads the program folder from disk while the window is still open and
        // unsaved, so the options can only have come from the options dialog's own write. The
        // stored value is the index of the chosen radio button.
        DataStore reloaded(profile.program.path());
        reloaded.Open();
        QCOMPARE(reloaded.ProfileList.GetTokenStr(0, "FileConflict"), "0");
        QCOMPARE(reloaded.ProfileList.GetTokenStr(0, "DirStruct"), "2");
    }

    void everyCloseSavesAndTheCountBecomesDirCount_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("dropFolder");
        QTest::addColumn<int>("count");
        QTest::newRow("no item file, untouched") << QStringList() << false << 0;
        QTest::newRow("two items, untouched")
            << QStringList{FolderRecord("/srv/a/"), FolderRecord("/srv/b/")} << false << 2;
        QTest::newRow("no item file, one folder dropped") << QStringList() << true << 1;
    }
    void everyCloseSavesAndTheCountBecomesDirCount()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, dropFolder);
        QFETCH(int, count);
        TProfile profile;
        if (!before.isEmpty())
            profile.WriteItems(before);
        TestFolder source;
        const QString folder = source.makeFolder("music");
        TDialogSeen asked;
        // EditProfileItems returns only when the window has closed, so everything the user does
        // has to happen inside this step.
        ModalAnswer answer({[&](QWidget *modal) {
            auto *form = qobject_cast<TFilesForm *>(modal);
            QVERIFY(form);
            // The question of the close comes inside this step: a second answerer takes it.
            ModalAnswer confirm({PressButton("btOK", &asked)});
            // Only a change brings up the question on closing. Without the drop the window closes
            // directly, the inner answer is not used and "asked" stays empty.
            if (dropFolder)
                QVERIFY(Drop(*form, {folder}));
            QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
            QTRY_VERIFY(!form->isVisible());
        }});

        QCOMPARE(EditProfileItems(profile.store, profile.row), count);

        QVERIFY(answer.Done());
        QCOMPARE(asked.Text, dropFolder ? QString("Data has been modified but not saved, "
                                                  "\r\n\r\nSave and Quit?")
                                        : QString());
        TStrList items = MakeItemList();
        items.LoadFromFile(profile.ItemFile());
        // The file exists even in the untouched case that began without one: a close writes an
        // empty list too.
        QVERIFY(QFile::exists(profile.ItemFile()));
        QCOMPARE(items.Count(), count);
        // Read afresh from disk, to show that the count was stored and not just set in the store
        // in memory.
        DataStore reloaded(profile.program.path());
        reloaded.Open();
        QCOMPARE(reloaded.ProfileList.GetTokenAsInt(0, "DirCount"), count);
    }

    void refusingSaveAndQuitKeepsTheWindowOpen()
    {
        TProfile profile;
        TestFolder source;
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        QVERIFY(Drop(form, {source.makeFolder("music")}));

        TDialogSeen asked;
        ModalAnswer refuse({PressButton("btCancel", &asked)});
        QTest::mouseClick(form.CloseButton(), Qt::LeftButton);
        QVERIFY(refuse.Done());
        QCOMPARE(asked.Title, "Quit Confirm");
        QVERIFY(form.isVisible());
        QVERIFY(form.sbSave->isEnabled());
        // Cancelling the question must neither write the file nor lose the change, so Save is
        // still enabled and the next close asks again.
        QVERIFY(!QFile::exists(profile.ItemFile()));

        ModalAnswer agree({PressButton("btOK")});
        QTest::mouseClick(form.CloseButton(), Qt::LeftButton);
        QVERIFY(agree.Done());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.SavingCount(), 1);
        QVERIFY(QFile::exists(profile.ItemFile()));
    }

    void theWindowOpensBesideTheWindowItWasOpenedFrom()
    {
        TProfile profile;
        QWidget opener;
        // Near the screen's left edge: beside it the window fits on the screen, where no move
        // inside it is needed.
        opener.setGeometry(20, 30, 400, 300);
        opener.show();
        opener.activateWindow();
        // EditProfileItems is not told which window it is opened from; being the active window is
        // all that marks this one, so the test waits until it is.
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        QPoint opened;
        ModalAnswer answer({[&](QWidget *form) {
            opened = form->frameGeometry().topLeft();
            form->close();
        }});

        EditProfileItems(profile.store, profile.row);

        QVERIFY(answer.Done());
        // The new window stands 50 pixels to the right of and 50 below the opener's corner, both
        // measured with their frames.
        QCOMPARE(opened, opener.frameGeometry().topLeft() + QPoint(50, 50));
    }

    void keysRunTheCommands_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        // The title of the window the key opens ("folder picker", "file picker" for the file
        // dialogs), or what it does without one: "saved", "closed".
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Ctrl+N adds a folder") << (Qt::CTRL | Qt::Key_N) << "folder picker";
        QTest::newRow("Insert too") << QKeyCombination(Qt::Key_Insert) << "folder picker";
        QTest::newRow("Ctrl+O adds a file") << (Qt::CTRL | Qt::Key_O) << "file picker";
        QTest::newRow("Delete asks before it removes")
            << QKeyCombination(Qt::Key_Delete) << "Remove file(s) from list?";
        QTest::newRow("Enter edits the target folder")
            << QKeyCombination(Qt::Key_Return) << "Edit Target Path";
        QTest::newRow("Ctrl+E edits the exclusions")
            << (Qt::CTRL | Qt::Key_E) << "Edit Excluded files";
        QTest::newRow("Ctrl+P opens the options") << (Qt::CTRL | Qt::Key_P) << "Setting for backup";
        QTest::newRow("Ctrl+S saves") << (Qt::CTRL | Qt::Key_S) << "saved";
        QTest::newRow("Esc closes") << QKeyCombination(Qt::Key_Escape) << "closed";
    }
    void keysRunTheCommands()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, outcome);
        TProfile profile;
        profile.WriteItems({kEditedRecord});
        TFilesForm form(profile.store, profile.row);
        ShowWindow(form);
        // The list has the focus, and the first arrow key chooses the first item.
        QCOMPARE(QApplication::focusWidget(), form.lvFiles);
        QTest::keyClick(form.lvFiles, Qt::Key_Down);
        // value(0) gives an invalid index with row -1 when nothing is selected, so the check fails
        // cleanly instead of reading past the end.
        QCOMPARE(form.lvFiles->selectionModel()->selectedRows().value(0).row(), 0);
        QCOMPARE(form.PanelStatus->text(), " /src/one/");
        // The window has already read the file. With it gone, finding it again after the key
        // proves that the key made the window save, even though the list was not changed.
        QFile::remove(profile.ItemFile());

        QString opened;
        // Closes whatever window the key opens without confirming it, after noting which one it
        // was. Ctrl+S and Esc open none here, so for them the answer is left unused.
        ModalAnswer answer({[&](QWidget *modal) {
            if (auto *picker = qobject_cast<QFileDialog *>(modal))
                opened =
                    picker->fileMode() == QFileDialog::Directory ? "folder picker" : "file picker";
            else
                opened = TitleOf(modal);
            modal->close();
        }});
        // For a key that opens a dialog this call returns only after the step above has closed it.
        QTest::keyClick(form.lvFiles, key.key(), key.keyboardModifiers());
        if (outcome == "saved" || outcome == "closed") {
            QCOMPARE(QFile::exists(profile.ItemFile()), true);
            QCOMPARE(form.isVisible(), outcome != "closed");
        } else {
            QVERIFY(answer.Done());
            QCOMPARE(opened, outcome);
        }
    }

    void toolButtonsAndMenuEntriesNameTheirKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name"); // what screen readers read; empty for a menu entry
        QTest::addColumn<QString>("tip");  // a menu entry: the key it shows
        QTest::newRow("Save") << "sbSave"
                              << "Save"
                              << "Save (Ctrl+S)";
        QTest::newRow("Add a folder") << "sbAddDir"
                                      << "Add a folder"
                                      << "Add a folder (Ctrl+N)";
        QTest::newRow("Add a file") << "sbAddFile"
                                    << "Add a file"
                                    << "Add a file (Ctrl+O)";
        QTest::newRow("Remove") << "sbDelete"
                                << "Remove"
                                << "Remove (Del)";
        QTest::newRow("Options") << "sbOption"
                                 << "Options"
                                 << "Options (Ctrl+P)";
        QTest::newRow("Edit Target Folder") << "mnEditTargetDir"
                                            << ""
                                            << "Return";
        QTest::newRow("Edit Excluded Files") << "mnEditExclude"
                                             << ""
                                             << "Ctrl+E";
    }
    void toolButtonsAndMenuEntriesNameTheirKeys()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, tip);
        TProfile profile;
        TFilesForm form(profile.store, profile.row);
        // The window need not be shown: the names and tips are already set once it is constructed.
        const TNamedCommand named = NamedCommand(&form, control);
        QCOMPARE(named.Name, name);
        QCOMPARE(named.Tip, tip);
    }

    // TProfile has one profile, at row 0, so -1 and 1 are the nearest rows outside on either side.
    void aRowOutsideTheProfileListOpensNoWindow_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the last profile") << 1;
    }
    void aRowOutsideTheProfileListOpensNoWindow()
    {
        QFETCH(int, row);
        TProfile profile;
        TDialogSeen told;
        ModalAnswer answer({PressButton("btOK", &told)});

        // The result is -1 because 0 is a valid count, that of a profile with an empty list.
        QCOMPARE(EditProfileItems(profile.store, row), -1);

        QVERIFY(answer.Done());
        QCOMPARE(told.Title, "Error");
        QCOMPARE(told.Text, "Data incorrect!");
    }
};

// Creates the QApplication that widgets need and runs the test slots. The class is declared in
// this source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestItemsWindow)
#include "tst_itemswindow.moc"
