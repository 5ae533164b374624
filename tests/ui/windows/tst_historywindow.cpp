// The History window over a real history file, driven through its controls: the three views
// and their numbering and colours, the find box and its delay, deleting, clearing, adding a
// folder, previews, exports and opening files.

#include "core/DataStore.h"
#include "core/Records.h"
#include "core/TextHelpers.h"
#include "core/platform/Shell.h"
#include "core/runloop/RunFlags.h"
#include "logs/LogBuffer.h"
#include "support/DialogSteps.h"
#include "support/NamedCommands.h"
#include "support/RecordingShell.h"
#include "support/TestFiles.h"
#include "ui/models/HistoryTableModel.h"
#include "ui/widgets/PreviewPanel.h"
#include "ui/windows/HistoryWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace
{

// The "BackupDate" given to the profile. Entries with this date are expected in blue in the full
// view, the others in navy.
const QString kLastBackup = QStringLiteral("2013-09-23");

// A yellow ellipse, 4 pixels inside the edges, on a blue ground. The centre pixel is yellow at any
// size, which lets the preview test recognise the picture after it has been scaled.
QImage testPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QPainter painter(&image);
    painter.setBrush(QColor(250, 200, 60));
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(4, 4, -4, -4));
    return image;
}

// Answers a file dialog with `path`.
ModalAnswer::Step chooseFile(const QString &path)
{
    // The path is captured by value, because the step runs later, when the dialog is open, and the
    // caller's string may be gone by then.
    return [path](QWidget *modal) {
        // Works with Qt's own file dialog only: it is the one that is a QFileDialog widget with a
        // "fileNameEdit" inside.
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        if (dialog->fileMode() == QFileDialog::Directory)
            dialog->setDirectory(path);
        else
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        // Called by name through the meta object, because QFileDialog::accept() is protected.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

} // namespace

// init() writes six files and a history file that lists them, makes one profile, "Work", and shows
// a History window on it. The tests click and type in that window, then compare the model's rows,
// the history file's bytes or the recorded shell calls. Commands that open a dialog need their
// ModalAnswer in place before they are triggered. Tests of ShowHistory() mostly drop the prepared
// window and let the function make its own.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyViewShowsItsRowsNumberedAndColoured_data();
    void everyViewShowsItsRowsNumberedAndColoured();
    void theFindBoxWaitsForTheTypingToPause();
    void enterFindsAtOnceAndCtrlEnterShowsAll();
    void deletingInAFilterRemovesTheEntryNamedAndFiltersAgain();
    void clearingTakesTheTypedCode_data();
    void clearingTakesTheTypedCode();
    void addingAFolderTwiceAddsItsFilesOnce();
    void ctrlClickPreviewsAPicture_data();
    void ctrlClickPreviewsAPicture();
    void ctrlClickPreviewsTheBeginningOfATextFile();
    void aClickShowsThePathInTheStatusBar();
    void doubleClickOpensTheFileOrTheFolder_data();
    void doubleClickOpensTheFileOrTheFolder();
    void exportsWriteTheRowsShown_data();
    void exportsWriteTheRowsShown();
    void anEmptyHistoryExportsNothing();
    void showHistoryOpensTheProfileModally();
    void showHistoryRefusesARowThatIsNotThere();
    void keysRunTheCommands_data();
    void keysRunTheCommands();
    void escClosesTheWindow();
    void toolButtonsAndMenuEntriesNameTheirKeys_data();
    void toolButtonsAndMenuEntriesNameTheirKeys();

private:
    QStringList column(int col) const;
    // Takes the text colour of the file column as the colour of the row.
    QList<QColor> colours() const;
    QPoint rowCentre(int row) const;
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Absolute path of a test file. The history stores absolute paths, so expected rows are built
    // with this.
    QString file(const QString &relative) const { return m_folder->file("files/" + relative); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<DataStore> m_store;
    std::unique_ptr<LogBuffer> m_log;
    std::unique_ptr<THistForm> m_form;
    // The lines written to the history file, in order. An entry's number in the window is its
    // index here plus one.
    QStringList m_entries;
    QString m_historyFile;
    // Outlives the single tests, so init() has to clear its calls.
    TRecordingShell m_shell;
};

void TestHistoryWindow::initTestCase()
{
    // Adding a folder writes dates such as "9/20/13 10:11:12 AM", the US English form, so the
    // locale is pinned to give the same text on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestHistoryWindow::init()
{
    m_folder.reset(new TestFolder);
    m_folder->write("files/Docs/a.doc", "a");
    m_folder->write("files/Docs/b.PDF.doc", "b");
    // 23 bytes of UTF-8 text, with the two-byte "\xC3\xA9" near the start, then 1500 dashes:
    // longer than the 1024 bytes a preview shows.
    m_folder->write("files/Docs/notes.txt",
                    "Notes on caf\xC3\xA9 backups\n" + QByteArray(1500, '-'));
    m_folder->write("files/Docs/Sub/report.pdf", "r");
    m_folder->makeFolder("files/Pics");
    QVERIFY(testPicture(QSize(300, 120)).save(file("Pics/shot.png")));
    QVERIFY(testPicture(QSize(40, 30)).save(file("Pics/small.png")));
    // The fields are the file, the backup date, the target folder, the size and the file's date.
    // The sizes are made up and differ from those on disk, so a size shown in the window must come
    // from the entry. The first and last entries carry kLastBackup.
    m_entries = QStringList{
        file("Docs/a.doc") + "|2013-09-23|/backup/Docs/|1024|2013-09-02 11:00:00|",
        file("Docs/b.PDF.doc") + "|2013-09-20|/backup/Docs/|2048|2013-09-03 12:00:00|",
        file("Docs/notes.txt") + "|2013-09-20|/backup/Docs/|1524|2013-09-05 09:30:00|",
        file("Docs/Sub/report.pdf") + "|2013-09-20|/backup/Docs/Sub/|4096|2013-09-01 10:00:00|",
        file("Pics/shot.png") + "|2013-09-20|/backup/Pics/|70000|2013-09-04 13:00:00|",
        file("Pics/small.png") + "|2013-09-23|/backup/Pics/|900|2013-09-04 13:05:00|",
    };
    m_store.reset(new DataStore(m_folder->path()));
    m_store->Open();
    const int row = m_store->AddProfile("Work", EncodeLineBreaks("Documents\r\nand pictures"));
    m_store->UpdateProfileToken(row, "BackupDate", kLastBackup);
    // HistFileName("1") names the same file that the next line writes as Data/Hist-0001.txt.
    m_historyFile = m_store->HistFileName("1");
    m_folder->write("Data/Hist-0001.txt", utf16File(m_entries));
    m_log.reset(new LogBuffer(m_store->LogsFileName));
    SetShellHandOff(&m_shell);
    m_shell.calls.clear();

    m_form.reset(new THistForm(*m_store, *m_log));
    // The profile is set first, since it decides which history LoadHistory() reads. The window is
    // shown last, with its rows in place.
    m_form->SetProfile(row);
    m_form->LoadHistory();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestHistoryWindow::cleanup()
{
    // The window goes while the shell recorder is still installed. The store, log and folder stay
    // until the next init() replaces them.
    m_form.reset();
    SetShellHandOff(nullptr);
}

QStringList TestHistoryWindow::column(int col) const
{
    QStringList texts;
    const QAbstractItemModel *model = m_form->lvFiles->model();
    // Read from the model, so rows scrolled out of sight are included.
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, col).data().toString();
    return texts;
}

QList<QColor> TestHistoryWindow::colours() const
{
    QList<QColor> result;
    const QAbstractItemModel *model = m_form->lvFiles->model();
    for (int r = 0; r < model->rowCount(); ++r)
        result << model->index(r, hcFile).data(Qt::ForegroundRole).value<QColor>();
    return result;
}

QPoint TestHistoryWindow::rowCentre(int row) const
{
    // In viewport coordinates, which is why clicks go to the viewport. `row` counts the rows shown
    // now, which under a filter is not the number in the first column.
    return m_form->lvFiles->visualRect(m_form->lvFiles->model()->index(row, hcFile)).center();
}

void TestHistoryWindow::clickRow(int row, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(m_form->lvFiles->viewport(), Qt::LeftButton, modifiers, rowCentre(row));
}

void TestHistoryWindow::everyViewShowsItsRowsNumberedAndColoured_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QList<QColor>>("colours");
    const QColor navy = kHistoryNavy, green = kHistoryGreen, blue = kHistoryBlue;
    // Sizes are divided by 1024 and rounded to two places: 1524 gives "1.49 KB" and 70000 gives
    // "68.36 KB", while 900 stays in bytes. The first and last rows are blue for their date,
    // 2013-09-23.
    QTest::newRow("full view") << "" << false << QStringList{" 1", " 2", " 3", " 4", " 5", " 6"}
                               << QStringList{"Docs/a.doc",     "Docs/b.PDF.doc",
                                              "Docs/notes.txt", "Docs/Sub/report.pdf",
                                              "Pics/shot.png",  "Pics/small.png"}
                               << QStringList{"1 KB", "2 KB",     "1.49 KB",
                                              "4 KB", "68.36 KB", "900 Bytes"}
                               << QList<QColor>{blue, navy, navy, navy, navy, blue};
    // Both words must occur, in any case and anywhere in the path: "b.PDF.doc" matches, and
    // "report.pdf" matches because "doc" is found in "Docs". The trailing blank makes the filter
    // apply at once.
    QTest::newRow("filter: numbered in the whole history, green")
        << "doc pdf " << false << QStringList{" 2", " 4"}
        << QStringList{"Docs/b.PDF.doc", "Docs/Sub/report.pdf"} << QStringList{"2 KB", "4 KB"}
        << QList<QColor>{green, green};
    // Docs/ is blue and its first entry has the last backup's date. Pics/ is green: its first
    // entry is older, although its second one has that date.
    QTest::newRow("folders: top folders numbered by row, no size")
        << "" << true << QStringList{" 1", " 2"} << QStringList{"Docs/", "Pics/"}
        << QStringList{"", ""} << QList<QColor>{blue, green};
}

void TestHistoryWindow::everyViewShowsItsRowsNumberedAndColoured()
{
    QFETCH(QString, find);
    QFETCH(bool, folders);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, files);
    QFETCH(QStringList, sizes);
    QFETCH(QList<QColor>, colours);
    // The view is switched before the typing, so a filter text would apply to the folder view.
    // With an empty text keyClicks() does nothing.
    if (folders)
        QTest::mouseClick(m_form->CheckBox1, Qt::LeftButton);
    QTest::keyClicks(m_form->edFind, find);
    QCOMPARE(column(hcNo), numbers);
    QStringList expectedFiles;
    for (const QString &relative : files)
        expectedFiles << file(relative);
    QCOMPARE(column(hcFile), expectedFiles);
    QCOMPARE(column(hcSize), sizes);
    // `this->` is needed because the fetched variable of the same name hides the method.
    QCOMPARE(this->colours(), colours);
}

void TestHistoryWindow::theFindBoxWaitsForTheTypingToPause()
{
    // "doc " applies at once (trailing space); "pdf" only after the pause.
    QTest::keyClicks(m_form->edFind, "doc pdf");
    // Only "doc" is in effect yet, which matches the four files under Docs.
    QCOMPARE(column(hcNo), QStringList({" 1", " 2", " 3", " 4"}));
    QVERIFY(m_form->imgClear->isVisible());
    // Polls until the delayed filter has run, so the test does not depend on the exact length of
    // the pause.
    QTRY_COMPARE(column(hcNo), QStringList({" 2", " 4"}));

    QToolButton *clear = nullptr;
    // The line edit makes the button for its clear action itself, so it is found by the action it
    // stands for.
    for (QToolButton *button : m_form->edFind->findChildren<QToolButton *>()) {
        if (button->defaultAction() == m_form->imgClear)
            clear = button;
    }
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_form->edFind->text(), QString());
    QVERIFY(!m_form->imgClear->isVisible());
    QCOMPARE(column(hcNo).size(), m_entries.size());
    // Navy again: a filtered row would be green.
    QCOMPARE(colours().at(1), kHistoryNavy);
}

void TestHistoryWindow::enterFindsAtOnceAndCtrlEnterShowsAll()
{
    // No blank at the end, so this filter is still waiting when Return is pressed, and Return must
    // apply it without the pause.
    QTest::keyClicks(m_form->edFind, "png");
    QTest::keyClick(m_form->edFind, Qt::Key_Return);
    QCOMPARE(column(hcNo), QStringList({" 5", " 6"}));
    QTest::keyClick(m_form->edFind, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_form->edFind->text(), QString());
    QCOMPARE(column(hcNo).size(), m_entries.size());
    // Nothing waits to filter again after the box was cleared.
    QTest::qWait(700);
    QCOMPARE(column(hcNo).size(), m_entries.size());
}

void TestHistoryWindow::deletingInAFilterRemovesTheEntryNamedAndFiltersAgain()
{
    QTest::keyClicks(m_form->edFind, "pdf ");
    QCOMPARE(column(hcNo), QStringList({" 2", " 4"}));
    // The second row shown is entry number 4. Deleting by the row's position in the view would
    // remove the wrong line, so this is the case that tells the two apart.
    clickRow(1);
    TDialogSeen question;
    ModalAnswer answer({PressButton("btOK", &question)});
    m_form->mnDeleteItem->trigger();
    QVERIFY(answer.Done());
    QCOMPARE(question.Title, QString("Delete this line?"));
    QCOMPARE(question.Text, "This just remove the entry from list, will not delete the file on "
                            "disk.\r\n\r\n\r\n" +
                                file("Docs/Sub/report.pdf"));
    // Only m_entries[3] is missing; the other lines keep their order and bytes.
    QCOMPARE(readBytes(m_historyFile),
             utf16File({m_entries[0], m_entries[1], m_entries[2], m_entries[4], m_entries[5]}));
    QVERIFY(QFile::exists(file("Docs/Sub/report.pdf")));
    QCOMPARE(m_form->edFind->text(), QString("pdf "));
    // The filter text stays and is applied to the shortened history, which leaves number 2 as the
    // only match.
    QCOMPARE(column(hcNo), QStringList({" 2"}));
}

void TestHistoryWindow::clearingTakesTheTypedCode_data()
{
    QTest::addColumn<bool>("typeTheCode");
    QTest::newRow("code typed: cleared") << true;
    QTest::newRow("verification cancelled: kept") << false;
}

void TestHistoryWindow::clearingTakesTheTypedCode()
{
    QFETCH(bool, typeTheCode);
    QTest::keyClicks(m_form->edFind, "doc ");
    TDialogSeen question, verification;
    // Two dialogs come one after the other: the question, then the verification. `verification` is
    // filled only in the row that cancels, so its text is checked only there.
    ModalAnswer answer({PressButton("btOK", &question),
                        typeTheCode ? TypeShownCode() : PressButton("btCancel", &verification)});
    QTest::mouseClick(m_form->sbClear, Qt::LeftButton);
    QVERIFY(answer.Done());
    QCOMPARE(question.Title + ": " + question.Text,
             QString("Clear Histories: It is not recommend to clear histories list?\r\n\r\n"
                     "Do you want to continue?"));
    if (!typeTheCode)
        QCOMPARE(verification.Title + ": " + verification.Text,
                 QString("Clear Confirm: Clear histories list?\r\n\r\nIf you clear the histories "
                         "list, you can not check out what files that you have been backuped."));
    if (typeTheCode) {
        // A cleared history is not deleted: the file stays, holding just the UTF-16 byte order
        // mark.
        QCOMPARE(readBytes(m_historyFile), QByteArray("\xFF\xFE"));
        QCOMPARE(column(hcNo), QStringList());
        QCOMPARE(m_form->edFind->text(), QString());
    } else {
        QCOMPARE(readBytes(m_historyFile), utf16File(m_entries));
        // Cancelling leaves the filter in place too, so the four matches for "doc" are still
        // shown.
        QCOMPARE(column(hcNo), QStringList({" 1", " 2", " 3", " 4"}));
    }
}

void TestHistoryWindow::addingAFolderTwiceAddsItsFilesOnce()
{
    // Fixes the backup date that the new entries get, so that the expected lines can be written
    // out.
    m_form->SetToday(QDate(2013, 9, 24));
    // The third argument is the time expected in the entry. The first file has a time of day and
    // the second is set to midnight, whose entry shows the date alone: "9/20/13".
    const QString kept =
        m_folder->write("kept/new.txt", "12", QDateTime(QDate(2013, 9, 20), QTime(10, 11, 12)));
    m_folder->write("kept/Sub/deep.txt", "345", QDateTime(QDate(2013, 9, 20), QTime(0, 0)));
    const QString folder = m_folder->file("kept");
    QStringList messages;
    // The second run finds both files already listed, so it reports 0 and leaves the history file
    // unchanged.
    for (int run = 0; run < 2; ++run) {
        TDialogSeen done;
        // The folder picker comes first, then the message with the count.
        ModalAnswer answer({chooseFile(folder), PressButton("btOK", &done)});
        m_form->mnAddFoldertoList->trigger();
        QVERIFY(answer.Done());
        messages << done.Title + ": " + done.Text;
    }
    QCOMPARE(messages, QStringList({"Done: 2 Files has been added to list.",
                                    "Done: 0 Files has been added to list."}));
    QStringList expected = m_entries;
    // The fields are in the order of the other entries: today as backup date, the file's own
    // folder as target, then its size, 2 bytes for "12" and 3 for "345". Unlike the lines in
    // init(), these end without a "|".
    expected << kept + "|2013-09-24|" + folder + "/|2|9/20/13 10:11:12 AM"
             << folder + "/Sub/deep.txt|2013-09-24|" + folder + "/Sub/|3|9/20/13";
    QCOMPARE(readBytes(m_historyFile), utf16File(expected));
    QCOMPARE(column(hcNo).size(), expected.size());
    QStringList logged;
    // Drops the time stamp in front of the text, 17 characters as in "2013-09-20 10:15 ".
    for (const QString &line : m_log->Lines())
        logged << line.mid(17);
    QCOMPARE(logged, QStringList({"Add Backuped Folders to List: " + folder, "Added Count: 2",
                                  "Add Backuped Folders to List: " + folder, "Added Count: 0"}));
}

void TestHistoryWindow::ctrlClickPreviewsAPicture_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("shown");
    // The 300x120 picture becomes 236x236: it fills the panel and does not keep its proportions.
    // The 40x30 one is not enlarged.
    QTest::newRow("large: stretched to the panel") << 4 << QSize(236, 236);
    QTest::newRow("small: natural size") << 5 << QSize(40, 30);
}

void TestHistoryWindow::ctrlClickPreviewsAPicture()
{
    QFETCH(int, row);
    QFETCH(QSize, shown);
    clickRow(row, Qt::ControlModifier);
    QVERIFY(m_form->PanelPic->isVisible());
    QVERIFY(m_form->PanelPic->ImagePic->isVisible());
    QCOMPARE(m_form->PanelPic->ImagePic->pixmap().size(), shown);
    // The middle of the shown picture must have the ellipse's yellow, which proves that the
    // picture itself was drawn and not just a pixmap of the right size.
    QCOMPARE(m_form->PanelPic->ImagePic->pixmap().toImage().pixelColor(shown.width() / 2,
                                                                       shown.height() / 2),
             QColor(250, 200, 60));
    // A click on the picture closes the preview; the second half opens it again to see that a
    // right click closes it too.
    QTest::mouseClick(m_form->PanelPic->ImagePic, Qt::LeftButton);
    QVERIFY(!m_form->PanelPic->isVisible());

    clickRow(row, Qt::ControlModifier);
    QVERIFY(m_form->PanelPic->isVisible());
    const QPoint at = rowCentre(row);
    // The event is built by hand and carries the same point twice, in viewport and in screen
    // coordinates.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at,
                                 m_form->lvFiles->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_form->lvFiles->viewport(), &rightClick);
    QVERIFY(!m_form->PanelPic->isVisible());
    // Checked right after sendEvent() returns, so the menu must open without blocking.
    QVERIFY(m_form->PopupMenu->isVisible());
    m_form->PopupMenu->hide();
}

void TestHistoryWindow::ctrlClickPreviewsTheBeginningOfATextFile()
{
    clickRow(2, Qt::ControlModifier);
    QVERIFY(m_form->PanelPic->isVisible());
    QVERIFY(m_form->PanelPic->Memo1->isVisible());
    QVERIFY(!m_form->PanelPic->ImagePic->isVisible());
    // The accented letter lies within the first 23 bytes and the cut at 1024 falls among the
    // dashes, so no character is split and the head decodes cleanly.
    const QByteArray head = readBytes(file("Docs/notes.txt")).first(1024);
    QCOMPARE(m_form->PanelPic->Memo1->toPlainText(), QString::fromUtf8(head));

    // Without Ctrl, or on a file that has no preview, nothing shows.
    clickRow(2);
    // A plain click on the same row leaves the open preview as it is; Ctrl+click on "a.doc", which
    // has no preview, closes it.
    QVERIFY(m_form->PanelPic->isVisible());
    clickRow(0, Qt::ControlModifier);
    QVERIFY(!m_form->PanelPic->isVisible());
}

void TestHistoryWindow::aClickShowsThePathInTheStatusBar()
{
    clickRow(3);
    // The status text starts with a blank, and the path is shortened with the limit 82, so a deep
    // temporary folder does not break the comparison.
    QCOMPARE(m_form->PanelStatus->text(), " " + ShortenPath(file("Docs/Sub/report.pdf"), 82));
}

void TestHistoryWindow::doubleClickOpensTheFileOrTheFolder_data()
{
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("call");
    // The calls are written with paths relative to the test's files, because the temporary folder
    // is known only at run time; the test fills in the rest.
    QTest::newRow("file: shown in the file manager") << false << "show Docs/notes.txt";
    QTest::newRow("folder: opened") << true << "open file://Pics/";
}

void TestHistoryWindow::doubleClickOpensTheFileOrTheFolder()
{
    QFETCH(bool, folders);
    QFETCH(QString, call);
    if (folders)
        QTest::mouseClick(m_form->CheckBox1, Qt::LeftButton);
    // Row 2 is notes.txt in the file view, and row 1 is Pics/ in the folder view, matching the
    // calls in the data rows.
    const int row = folders ? 1 : 2;
    clickRow(row);
    QTest::mouseDClick(m_form->lvFiles->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(row));
    // "file://" stands for the address of the test's files.
    const QString files = QUrl::fromLocalFile(file("")).toString();
    QCOMPARE(m_shell.calls,
             QStringList{call.replace("file://", files).replace("show ", "show " + file(""))});
}

void TestHistoryWindow::exportsWriteTheRowsShown_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("folders");
    QTest::newRow("html, full view") << true << false;
    QTest::newRow("text, folder view") << false << true;
}

void TestHistoryWindow::exportsWriteTheRowsShown()
{
    QFETCH(bool, html);
    QFETCH(bool, folders);
    m_form->SetToday(QDate(2013, 9, 24));
    if (folders)
        QTest::mouseClick(m_form->CheckBox1, Qt::LeftButton);
    // The trailing blank applies the filter at once, so the export sees the single matching row
    // without waiting.
    QTest::keyClicks(m_form->edFind, "report ");
    const QString out = m_folder->file(html ? "out/history.html" : "out/history.txt");
    // The target folder has to exist before the picker is accepted with a file in it.
    m_folder->makeFolder("out");
    ModalAnswer answer({chooseFile(out)});
    (html ? m_form->mnHtml : m_form->mnText)->trigger();
    QVERIFY(answer.Done());

    // Under a filter the folder view lists the folder that holds the match, Docs/Sub, and not the
    // top folder Docs/ as it does without one.
    const QString shown = folders ? file("Docs/Sub") : file("Docs/Sub/report.pdf");
    // Exports write the size in plain bytes, not as the "4 KB" of the window. A folder row has
    // none.
    const QString size = folders ? "" : "4096";
    QByteArray expected;
    if (html) {
        QByteArray encoded;
        // Names are written as decimal character references, one per UTF-16 unit, so "/" becomes
        // "&#47;". No character of a path can then be taken for markup.
        for (QChar c : shown)
            encoded += "&#" + QByteArray::number(c.unicode()) + ";";
        // The exported number is 1 although the entry is the fourth in the history: an export
        // counts the rows it writes.
        expected = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                   "charset=UTF-8\"><title>Fernhold Exporting</title></head> \r\n<body>\r\n"
                   "&#87;&#111;&#114;&#107;&#32;&#58;&#32;&#68;&#111;&#99;&#117;&#109;&#101;&#110;"
                   "&#116;&#115;&#44;&#32;&#97;&#110;&#100;&#32;&#112;&#105;&#99;&#116;&#117;"
                   "&#114;&#101;&#115;  <br /><br />\r\n\r\n"
                   "Date: 2013-09-24<br />\r\n"
                   "<table border=\"1\" height=\"100%\" width=\"100%\" cellpadding=\"1\" "
                   "cellspacing=\"1\" align=\"center\" valign=\"top\">\r\n"
                   "<tr><td>No.</td><td>File</td><td>Size</td><td>Date</td><td>Target</td>"
                   "<td>Backup Date</td></tr>\r\n\r\n"
                   "<tr><td>1</td><td>" +
                   encoded + "</td><td>" + size.toLatin1() +
                   "</td><td>2013-09-01 10:00:00</td><td>"
                   "&#47;&#98;&#97;&#99;&#107;&#117;&#112;&#47;&#68;&#111;&#99;&#115;&#47;&#83;"
                   "&#117;&#98;&#47;</td><td>2013-09-20</td></tr>\r\n"
                   "</table>\r\n</body>\r\n</html>\r\n";
    } else {
        // The text export is UTF-16 with a byte order mark, tabs between the fields and CR LF at
        // the line ends.
        const QString text = QStringLiteral(u"\uFEFFNo.\tFile\tSize\tDate\tTarget\tBackup Date\r\n"
                                            "1\t") +
                             shown + "\t" + size +
                             "\t2013-09-01 10:00:00\t/backup/Docs/Sub/\t2013-09-20\r\n";
        // Two bytes per character, taken in the machine's own byte order.
        expected = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    QCOMPARE(readBytes(out), expected);
    // Where the file went shows whether or not a file manager answers.
    QCOMPARE(m_form->PanelStatus->text(), " Done! Saved as " + out);
    QCOMPARE(m_shell.calls, QStringList{"show " + out});
}

void TestHistoryWindow::anEmptyHistoryExportsNothing()
{
    // A byte order mark and nothing else, the same state that clearing leaves behind.
    // LoadHistory() is called again to read it.
    m_folder->write("Data/Hist-0001.txt", QByteArray("\xFF\xFE"));
    m_form->LoadHistory();
    for (QAction *exportCommand : {m_form->mnHtml, m_form->mnText}) {
        // The step would close a picker if one came. Here it must stay unused: Done() is expected
        // to be false after each command has had time to open something.
        ModalAnswer answer({[](QWidget *dialog) { dialog->close(); }}, 500);
        exportCommand->trigger();
        QTest::qWait(100);
        QVERIFY(!answer.Done());
    }
    QCOMPARE(m_shell.calls, QStringList());
}

void TestHistoryWindow::showHistoryOpensTheProfileModally()
{
    // The window from init() is not needed, since ShowHistory() makes its own.
    m_form.reset();
    QString caption;
    int rows = -1;
    // As while a backup runs: the window's own loops end by a flag of the window's own.
    StopFlag = RunFlagOff;
    ModalAnswer answer({[&](QWidget *modal) {
        auto *form = qobject_cast<THistForm *>(modal);
        QVERIFY(form);
        // Polled, because the rows may still be loading when the modal window appears.
        QTRY_COMPARE(form->lvFiles->model()->rowCount(), m_entries.size());
        caption = form->Caption();
        QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
        // Two rows, Docs/ and Pics/, counted right after the click on the check box.
        rows = form->lvFiles->model()->rowCount();
        QTest::mouseClick(form->sbQuit, Qt::LeftButton);
    }});
    // Blocks until the step above clicks sbQuit. The last argument is the row of the only profile.
    QVERIFY(ShowHistory(*m_store, *m_log, 0));
    QVERIFY(answer.Done());
    QCOMPARE(caption, QString("Work : Documents, and pictures"));
    QCOMPARE(rows, 2);
    // Opening and closing the window must not touch the shared flag, or a running backup would be
    // affected by it.
    QCOMPARE(StopFlag.load(), RunFlagOff);
}

void TestHistoryWindow::showHistoryRefusesARowThatIsNotThere()
{
    // The store has one profile, row 0, so these are the nearest wrong rows on either side.
    for (int row : {-1, 1}) {
        TDialogSeen message;
        ModalAnswer answer({PressButton("btOK", &message)});
        QVERIFY(!ShowHistory(*m_store, *m_log, row));
        QVERIFY(answer.Done());
        QCOMPARE(message.Title + ": " + message.Text, QString("Error: Data incorrect!"));
    }
}

void TestHistoryWindow::keysRunTheCommands_data()
{
    QTest::addColumn<bool>("inFindBox"); // the key is pressed in the find box, not the list
    QTest::addColumn<QKeyCombination>("key");
    // The title of the window the key opens ("html picker", "text picker" for the exports), or
    // what it does without one.
    QTest::addColumn<QString>("outcome");
    // `Qt::CTRL | Qt::Key_F` already is a QKeyCombination, while a key alone, such as Delete
    // below, has to be wrapped to match the column's type.
    QTest::newRow("Ctrl+F goes to the find box") << false << (Qt::CTRL | Qt::Key_F) << "find";
    QTest::newRow("Ctrl+D shows the folders") << false << (Qt::CTRL | Qt::Key_D) << "folders";
    QTest::newRow("Delete asks before it deletes the entry")
        << false << QKeyCombination(Qt::Key_Delete) << "Delete this line?";
    QTest::newRow("Delete in the find box edits the text")
        << true << QKeyCombination(Qt::Key_Delete) << "edited";
    QTest::newRow("Ctrl+E exports to HTML") << true << (Qt::CTRL | Qt::Key_E) << "html picker";
    QTest::newRow("Ctrl+Shift+E exports to text")
        << false << (Qt::CTRL | Qt::SHIFT | Qt::Key_E) << "text picker";
    QTest::newRow("Ctrl+Shift+Del asks before it clears")
        << false << (Qt::CTRL | Qt::SHIFT | Qt::Key_Delete) << "Clear Histories";
}

void TestHistoryWindow::keysRunTheCommands()
{
    QFETCH(bool, inFindBox);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, outcome);
    // The first arrow key in the list chooses the first entry.
    m_form->lvFiles->setFocus();
    QTest::keyClick(m_form->lvFiles, Qt::Key_Down);
    // One entry must be selected before the key is tried, because Delete in the list acts on the
    // selected row.
    QCOMPARE(m_form->lvFiles->selectionModel()->selectedRows().value(0).row(), 0);
    QVERIFY(m_form->PanelStatus->text().endsWith("Docs/a.doc"));
    QWidget *pressedIn = m_form->lvFiles;
    if (inFindBox) {
        m_form->edFind->setFocus();
        // With the cursor in front of the "x", Delete removes that letter and leaves "doc".
        m_form->edFind->setText("xdoc");
        m_form->edFind->setCursorPosition(0);
        pressedIn = m_form->edFind;
    }
    QString opened;
    // Installed for every row, also those whose key opens no window; only the last branch below
    // asks whether it was used.
    ModalAnswer answer({[&](QWidget *modal) {
        // Both exports open a file picker, and only the name filter tells them apart: "*.txt"
        // first means the text export, and anything else counts as HTML.
        if (auto *picker = qobject_cast<QFileDialog *>(modal))
            opened = picker->nameFilters().value(0) == "*.txt" ? "text picker" : "html picker";
        else
            opened = TitleOf(modal);
        // Closing refuses whatever was asked, so no entry is deleted and no file is written.
        modal->close();
    }});
    QTest::keyClick(pressedIn, key.key(), key.keyboardModifiers());
    if (outcome == "find") {
        QCOMPARE(QApplication::focusWidget(), m_form->edFind);
    } else if (outcome == "folders") {
        QVERIFY(m_form->CheckBox1->isChecked());
        QCOMPARE(column(hcFile), QStringList({file("Docs/"), file("Pics/")}));
    } else if (outcome == "edited") {
        QCOMPARE(m_form->edFind->text(), "doc");
        // All entries are still there: Delete took a letter and not a row, and the filter for
        // "doc" has not run yet, as it waits for the typing to pause.
        QCOMPARE(column(hcFile).size(), m_entries.size());
    } else {
        QVERIFY(answer.Done());
        QCOMPARE(opened, outcome);
    }
}

void TestHistoryWindow::escClosesTheWindow()
{
    m_form.reset();
    // The list has the focus when the window opens.
    QString focused;
    ModalAnswer answer({[&](QWidget *modal) {
        // Noted before Esc is sent, because the focus moves away once the window closes.
        if (const QWidget *widget = QApplication::focusWidget())
            focused = widget->objectName();
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    // Returns only if Esc really closed the window, since nothing else here ends it.
    QVERIFY(ShowHistory(*m_store, *m_log, 0));
    QVERIFY(answer.Done());
    QCOMPARE(focused, "lvFiles");
}

void TestHistoryWindow::toolButtonsAndMenuEntriesNameTheirKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name"); // what screen readers read; empty for a menu entry
    QTest::addColumn<QString>("tip");  // a menu entry: the key it shows
    QTest::newRow("Close") << "sbQuit"
                           << "Close"
                           << "Close (Esc)\nClose the history";
    QTest::newRow("Clear") << "sbClear"
                           << "Clear"
                           << "Clear (Ctrl+Shift+Del)\nClear the whole history";
    QTest::newRow("Show Folders") << "CheckBox1"
                                  << "Show Folders"
                                  << "Show Folders (Ctrl+D)";
    QTest::newRow("Delete from List") << "mnDeleteItem"
                                      << ""
                                      << "Del";
    // Ctrl+R is checked here by its label alone; the test that presses the keys has no row for it.
    QTest::newRow("Restore...") << "mnRestore"
                                << ""
                                << "Ctrl+R";
    QTest::newRow("Export to Html") << "mnHtml"
                                    << ""
                                    << "Ctrl+E";
    QTest::newRow("Export to Text") << "mnText"
                                    << ""
                                    << "Ctrl+Shift+E";
}

void TestHistoryWindow::toolButtonsAndMenuEntriesNameTheirKeys()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    // Finds the button or menu entry by its object name and gives back its texts, so one
    // comparison serves both kinds.
    const TNamedCommand named = NamedCommand(m_form.get(), control);
    QCOMPARE(named.Name, name);
    QCOMPARE(named.Tip, tip);
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
