// Renders every dialog and a sample skinned window in each of its states to PNG files, for
// reviewing the program's look. Each test asserts only that the window rendered.

#include "app/AppStyle.h"
#include "support/ModalAnswer.h"
#include "support/Screenshots.h"
#include "ui/dialogs/CheckConfirm.h"
#include "ui/dialogs/InputLine.h"
#include "ui/dialogs/InputText.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/TextViewer.h"
#include "ui/dialogs/Toast.h"
#include "ui/dialogs/VerifyDialog.h"
#include "ui/skin/MultiOnIdle.h"
#include "ui/skin/VistaForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// A window as a program window would use the base: tool buttons in the icon area, a list in
// the main area.
class TSampleWindow : public TVistaForm
{
public:
    // The layouts are installed on the panels the base class provides, which makes those panels
    // the parents of the widgets added; the window therefore frees everything created here.
    TSampleWindow()
    {
        SetCaption("Fernhold");
        resize(640, 420);
        auto *tools = new QHBoxLayout(IconAreaPanel());
        tools->setContentsMargins(4, 6, 4, 6);
        for (const char *name : {"Backup", "History", "Count", "Check New"})
            tools->addWidget(new QPushButton(name));
        // The stretch takes up the spare width, so the buttons stay together on the left, also
        // when the window is maximized.
        tools->addStretch();

        auto *list = new QTreeWidget;
        list->setRootIsDecorated(false);
        list->setHeaderLabels({"", "Profile", "Description", "Last Backup", "Files"});
        const QStringList rows[] = {{" 1", "Home", "Documents and photos", "2024-05-02", "12,408"},
                                    {" 2", "Projects", "Source trees", "2024-05-01", "48,211"},
                                    {" 3", "Mail", "Mail archive", "2024-04-18", "3,075"}};
        // The strings of a row fill the columns in order, so each row needs five of them to match
        // the five headers.
        for (const QStringList &row : rows)
            list->addTopLevelItem(new QTreeWidgetItem(row));
        // Sections exist only once the header labels have set the column count, so the widths come
        // after them.
        list->header()->resizeSection(0, 32);
        list->header()->resizeSection(2, 200);
        list->setCurrentItem(list->topLevelItem(0));
        auto *layout = new QVBoxLayout(ClientMainPanel());
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(list);
        layout->addWidget(new QLabel("3 profiles"));
    }
};

// Runs one idle pass by hand instead of waiting for the event loop to become idle. The caption
// button test needs it between moving the cursor and taking the picture; what is left in `done` is
// not used.
void IdlePass()
{
    bool done = true;
    MultiOnIdle()->AppIdle(qApp, done);
}

// Opens a modal dialog with `open` and photographs it as `name` before cancelling it.
template <class Open> bool ScreenshotModal(const QString &name, Open open)
{
    // Stays false if no dialog appears, so the helper then reports failure.
    bool rendered = false;
    // Set up before open(), which blocks until this step has closed the dialog.
    ModalAnswer answer({[&](QWidget *dialog) {
        rendered = !SaveScreenshot(dialog, name).isNull();
        auto *cancel = dialog->findChild<QPushButton *>("btCancel");
        // A dialog whose Cancel is absent or hidden is closed with OK instead, because the modal
        // call would otherwise never return. Such a dialog must have a btOK.
        if (cancel && cancel->isVisible())
            cancel->click();
        else
            dialog->findChild<QPushButton *>("btOK")->click();
    }});
    open();
    return answer.Done() && rendered;
}

// Types into the dialog's entry and presses OK, then photographs what it shows.
template <class Open> bool ScreenshotAfterOK(const QString &name, const QString &typing, Open open)
{
    bool rendered = false;
    ModalAnswer answer({[&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>("Edit1")->setText(typing);
        // This helper suits only input that the dialog refuses: it must stay open after OK so that
        // the picture shows the refusal, and Cancel then ends it.
        dialog->findChild<QPushButton *>("btOK")->click();
        rendered = !SaveScreenshot(dialog, name).isNull();
        dialog->findChild<QPushButton *>("btCancel")->click();
    }});
    open();
    return answer.Done() && rendered;
}

} // namespace

// Windows that do not block are passed to SaveScreenshot directly, while modal dialogs go through
// the two helpers above. Every picture has a name of its own, data rows included, and a new test
// should keep it that way.
class TestScreenshotsDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName("Fernhold");
        ApplyAppStyle(*qApp);
    }

    void skinnedWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << "skinned-window" << false;
        QTest::newRow("maximized") << "skinned-window-maximized" << true;
    }
    void skinnedWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, maximized);
        TSampleWindow window;
        window.move(60, 60);
        if (maximized)
            window.showMaximized();
        else
            window.show();
        // Showing a window is asynchronous, so the picture waits until the window system has
        // exposed it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!SaveScreenshot(&window, name).isNull());
    }

    void captionButtonStates_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pressed");
        // Gives six rows, two for each button, such as "min-hot" and "min-pressed".
        for (const char *button : {"min", "max", "close"}) {
            QTest::newRow(qPrintable(QString("%1-hot").arg(button))) << button << false;
            QTest::newRow(qPrintable(QString("%1-pressed").arg(button))) << button << true;
        }
    }
    void captionButtonStates()
    {
        QFETCH(QString, button);
        QFETCH(bool, pressed);
        TSampleWindow window;
        window.move(60, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Any name other than "min" and "max" falls through to the close button, so a further
        // button needs its own branch.
        TCaptionButton *target = button == "min"   ? window.MinButton()
                                 : button == "max" ? window.MaxButton()
                                                   : window.CloseButton();
        // Moves the real cursor, in screen coordinates, which is why the window has to be on
        // screen already.
        QCursor::setPos(target->mapToGlobal(target->rect().center()));
        IdlePass();
        // Pressed without a release, so the button is still down when the picture is taken.
        if (pressed)
            QTest::mousePress(target, Qt::LeftButton);
        const QString name =
            QString("skinned-window-%1-%2").arg(button, pressed ? "pressed" : "hot");
        QVERIFY(!SaveScreenshot(&window, name).isNull());
        // Let go 40 pixels to the left of the button, outside it, so that the press does not
        // become a click that would minimize, maximize or close the window.
        if (pressed)
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-40, 40));
    }

    void messageDialogs()
    {
        QVERIFY(ScreenshotModal("message", [] {
            ShowMessageDialog("No New Files", "Files found: 1,204\r\n\r\nNew files: 0");
        }));
        QVERIFY(ScreenshotModal("message-left-aligned", [] {
            ShowMessageDialog("Fernhold 1.13",
                              "A backup program for your own computer.\r\n\r\n"
                              "Author: The Fernhold developers\r\n"
                              "Web: https://example.org/fernhold",
                              true);
        }));
        QVERIFY(ScreenshotModal("confirm", [] {
            ShowConfirmDialog("Quit Confirm",
                              "Data has been modified but not saved, \r\n\r\nSave and Quit?");
        }));
    }

    void checkConfirmAndVerify()
    {
        QVERIFY(ScreenshotModal("check-confirm", [] {
            // Starts ticked so that the picture shows a set check box; the value after the call is
            // not used, as the helper cancels.
            bool ticked = true;
            ShowCheckConfirm("Backup Confirm", "Backup profile (Home) to /media/backup/ ?",
                             "Using Backup-History to speed up checking for new files.", ticked);
        }));
        QVERIFY(ScreenshotModal("verify", [] {
            ShowVerify("Delete Confirm",
                       "All datas (Settings / Histories / Logs) under the profile will be "
                       "deleted!");
        }));
    }

    void inputDialogs()
    {
        QVERIFY(ScreenshotModal("input-line", [] {
            QString name = "Home";
            InputLine("Create New Profile", "Please input the profile name:",
                      "Note: You should create different profiles for different backup disks.",
                      name);
        }));
        // The bar in "Home | Work" is what TBarRule::Refuse turns away. Bars separate the fields
        // of a stored profile, as in "0|Home||2|0||2|0|", so one inside a name would read as a
        // field boundary.
        QVERIFY(ScreenshotAfterOK("input-line-refused", "Home | Work", [] {
            QString name;
            InputLine("Edit Profile Name", "Input new profile name:", name, TBarRule::Refuse);
        }));
        QVERIFY(ScreenshotModal("input-text", [] {
            QString exclusions = "*.tmp\r\n*\\.svn\\*\r\n*.~*";
            InputText("Edit Excluded files",
                      "Input Exclusions: ", "Examples: test.exe ; *.tmp ; *\\.svn\\* ; *.~* ",
                      exclusions);
        }));
    }

    void textViewer()
    {
        // Opening returns at once, unlike the modal dialogs, so the lines are added afterwards.
        // The picture has to be taken before CloseTextBox, while there is still a current box.
        OpenTextBox(m_places);
        for (const char *line :
             {"/home/user/Documents/report-2024.odt", "/home/user/Documents/budget.ods",
              "/home/user/Pictures/holiday/IMG_2041.jpg", "", "New files: 3 (4.72 MB)"})
            AddTextLine(line);
        QVERIFY(!SaveScreenshot(CurrentTextBox(), "text-viewer").isNull());
        CloseTextBox();
    }

    void toast()
    {
        // The toast does not block either; it is photographed while current and then hidden by
        // hand, so that it does not linger after the test.
        ShowToast("Backup finished: 1,204 files copied", "");
        QVERIFY(!SaveScreenshot(CurrentToast(), "toast").isNull());
        HideToast();
    }

private:
    // The places the viewer notes as it closes.
    TWindowPlaces m_places;
};

// The stock main is enough here, since no test relies on the error handling of
// TFernholdApplication.
QTEST_MAIN(TestScreenshotsDialogs)
#include "tst_screenshots_dialogs.moc"
