// Where dialogs open: over the window that was active, one pixel up and left of the exact centre,
// or in the middle of the screen when no visible window was active.

#include "support/ModalAnswer.h"
#include "ui/dialogs/InputLine.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace
{

// Opens the dialog of `kind` and returns where its frame stood while it was open.
QRect OpenAndMeasure(const QString &kind)
{
    // Remains a null rectangle if the step never runs.
    QRect frame;
    ModalAnswer answer({[&](QWidget *dialog) {
        // The frame includes the window manager's decoration and is measured before the click
        // below closes the dialog.
        frame = dialog->frameGeometry();
        dialog->findChild<QPushButton *>(kind == "input" ? "btCancel" : "btOK")->click();
    }});
    QString text = "entry";
    if (kind == "input")
        InputLine("Title", "Prompt", text);
    else
        ShowMessageDialog("Title", "Text");
    // A dialog that did not open gives an invalid rectangle. Callers check isValid() first, so
    // this shows up as such and not as a wrong position.
    return answer.Done() ? frame : QRect();
}

// The expected corner: half the difference in size, less one pixel on each axis. Integer division
// truncates toward zero, so a dialog 93 pixels wider than the window gives -93 / 2 = -46 and then
// -47; rounding down would give -48.
QPoint CentredOver(const QRect &over, QSize dialog)
{
    return over.topLeft() + QPoint((over.width() - dialog.width()) / 2 - 1,
                                   (over.height() - dialog.height()) / 2 - 1);
}

// Here no pixel is taken off, and the whole screen counts: geometry() does not leave out panels as
// availableGeometry() would.
QPoint CentredOnScreen(QSize dialog)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.topLeft() +
           QPoint((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2);
}

} // namespace

// The first two tests compute the expected position from the frame size measured at run time,
// because decorations depend on the window manager. The last two call the placement functions
// directly on widgets of fixed size and compare with literal numbers.
class TestPlacement : public QObject
{
    Q_OBJECT
private slots:
    void aDialogOpensOverTheActiveWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("over");
        QTest::newRow("message over a large window") << "message" << QRect(100, 80, 600, 400);
        // Odd, negative differences: the halves truncate toward zero.
        QTest::newRow("message over a smaller window") << "message" << QRect(250, 200, 301, 201);
        QTest::newRow("input over a large window") << "input" << QRect(100, 80, 600, 400);
    }
    void aDialogOpensOverTheActiveWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, over);
        QWidget window;
        window.setGeometry(over);
        window.show();
        window.activateWindow();
        // Activation arrives through the event loop. Opening the dialog before it has happened
        // would leave no active window to centre over.
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        const QRect frame = OpenAndMeasure(kind);
        QVERIFY(frame.isValid());
        // Frames are compared on both sides; mixing in a client rectangle would shift the result
        // by the title bar and borders.
        QCOMPARE(frame.topLeft(), CentredOver(window.frameGeometry(), frame.size()));
    }

    void aDialogOpensOnTheScreenWithoutVisibleActiveWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hiddenWindow");
        QTest::newRow("message, no window") << "message" << false;
        QTest::newRow("message, active window hidden") << "message" << true;
        QTest::newRow("input, no window") << "input" << false;
    }
    void aDialogOpensOnTheScreenWithoutVisibleActiveWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hiddenWindow);
        QWidget window;
        if (hiddenWindow) {
            window.setGeometry(100, 80, 300, 200);
            window.show();
            window.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &window);
            // Hidden right after it became active, with no wait in between, so the dialog opens
            // when the last active window can no longer be seen. In the other rows this window is
            // never shown at all.
            window.hide();
        }
        const QRect frame = OpenAndMeasure(kind);
        QVERIFY(frame.isValid());
        QCOMPARE(frame.topLeft(), CentredOnScreen(frame.size()));
    }

    void skinnedWindowsCentreExactly()
    {
        // Neither window has a frame: the numbers can be written down.
        QWidget over(nullptr, Qt::Window | Qt::FramelessWindowHint);
        over.setGeometry(100, 80, 600, 400);
        QWidget form(nullptr, Qt::Window | Qt::FramelessWindowHint);
        form.resize(582, 360);
        CenterFormOver(&form, &over);
        // Across: 100 + (600 - 582) / 2 - 1 = 108. Down: 80 + (400 - 360) / 2 - 1 = 99.
        QCOMPARE(form.pos(), QPoint(108, 99));
    }

    void aControlIsCentredInItsParent()
    {
        QWidget band;
        band.resize(394, 51);
        QWidget button(&band);
        button.setGeometry(64, 7, 96, 32);
        CenterControlHorz(&button, &band);
        // Only the left edge moves: (394 - 96) / 2 - 1 = 148. The old left of 64 plays no part,
        // and top and size stay as they were.
        QCOMPARE(button.geometry(), QRect(148, 7, 96, 32));
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
