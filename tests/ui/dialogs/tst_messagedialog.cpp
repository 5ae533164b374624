// The message and question dialog, and the key and button state.

#include "support/ModalAnswer.h"
#include "ui/dialogs/MessageDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace
{

// What the dialog showed while it was open.
struct Seen {
    QString caption, title, text, okText;
    Qt::Alignment alignment;
    bool cancelShown = false;
    QRect okGeometry;
};

// Builds a step that copies the dialog's state into `seen` before it runs `answer`, because
// `answer` is what closes the dialog. The step keeps `seen` by reference, so the Seen must still
// exist when the dialog opens; `answer` is copied and may be a temporary.
ModalAnswer::Step Observe(Seen &seen, std::function<void(QWidget *)> answer)
{
    return [&seen, answer](QWidget *dialog) {
        seen.caption = dialog->windowTitle();
        seen.title = dialog->findChild<QLabel *>("PanelTitle")->text();
        auto *label = dialog->findChild<QLabel *>("Label1");
        seen.text = label->text();
        seen.alignment = label->alignment();
        auto *ok = dialog->findChild<QPushButton *>("btOK");
        seen.okText = ok->text();
        seen.okGeometry = ok->geometry();
        // isVisible() is true for a child only while its window is shown too, so this has to be
        // read with the dialog open.
        seen.cancelShown = dialog->findChild<QPushButton *>("btCancel")->isVisible();
        answer(dialog);
    };
}

// Finds the button by object name, so `button` must name an existing child of the dialog.
void Press(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
}

} // namespace

// Both kinds of dialog are read through the same object names, so Observe serves messages and
// questions alike. What tells them apart here is the text of btOK, its place, and whether btCancel
// is visible.
class TestMessageDialog : public QObject
{
    Q_OBJECT
private slots:
    // The message test expects this name as the window caption, so it is set before the first
    // dialog opens.
    void initTestCase() { QGuiApplication::setApplicationDisplayName("Fernhold"); }

    void aMessageShowsItsTextsAndOnlyOK_data()
    {
        QTest::addColumn<bool>("leftAlign");
        QTest::addColumn<int>("alignment");
        QTest::newRow("centred") << false << int(Qt::AlignCenter);
        QTest::newRow("left-aligned") << true << int(Qt::AlignLeft | Qt::AlignTop);
    }
    void aMessageShowsItsTextsAndOnlyOK()
    {
        QFETCH(bool, leftAlign);
        QFETCH(int, alignment);
        Seen seen;
        bool stillOpenAfterEsc = false;
        ModalAnswer answer({Observe(seen, [&](QWidget *dialog) {
            // Esc must not dismiss a message. The outcome is noted before OK is pressed, since
            // afterwards the dialog is closed in either case.
            QTest::keyClick(dialog, Qt::Key_Escape);
            stillOpenAfterEsc = dialog->isVisible();
            Press(dialog, "btOK");
        })});
        ShowMessageDialog("Error", "Data incorrect! & more", leftAlign);
        QVERIFY(answer.Done());
        QCOMPARE(seen.caption, QString("Fernhold"));
        QCOMPARE(seen.title, QString("Error"));
        // The ampersand must come through unchanged, neither dropped as a shortcut mark nor
        // doubled.
        QCOMPARE(seen.text, QString("Data incorrect! & more"));
        QCOMPARE(int(seen.alignment), alignment);
        QCOMPARE(seen.okText, QString("OK"));
        QVERIFY(!seen.cancelShown);
        // Centred in the button band, one pixel left: (394 - 96) / 2 - 1.
        QCOMPARE(seen.okGeometry.left(), 148);
        QVERIFY(stillOpenAfterEsc);
    }

    void aQuestionIsAnsweredYesOnlyByYes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("Yes") << "yes" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        // The key goes to whichever widget has the focus, so this row also requires that Cancel
        // has it when the question opens.
        QTest::newRow("Enter presses Cancel") << "enter" << false;
        QTest::newRow("window closed") << "close" << false;
    }
    void aQuestionIsAnsweredYesOnlyByYes()
    {
        QFETCH(QString, how);
        QFETCH(bool, result);
        Seen seen;
        bool closedAtOnce = false;
        ModalAnswer answer({Observe(seen, [how, &closedAtOnce](QWidget *dialog) {
            if (how == "yes")
                Press(dialog, "btOK");
            else if (how == "cancel")
                Press(dialog, "btCancel");
            else if (how == "esc")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (how == "enter")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                dialog->close();
            // Each answer has to close the dialog by itself within the step, which is why this is
            // read right after the branch.
            closedAtOnce = !dialog->isVisible();
        })});
        QCOMPARE(ShowConfirmDialog("Quit Confirm", "Quit anyway?"), result);
        QVERIFY(answer.Done());
        QVERIFY(closedAtOnce);
        QCOMPARE(seen.okText, QString("Yes"));
        QVERIFY(seen.cancelShown);
        // With Cancel shown, OK stands at 64 instead of the 148 it has when it is alone.
        QCOMPARE(seen.okGeometry.topLeft(), QPoint(64, 7));
    }

    void theKeyAndButtonStateIsReadNow_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing") << 0 << 0 << 0;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 0 << int(ssShift);
        QTest::newRow("ctrl and alt")
            << int(Qt::ControlModifier | Qt::AltModifier) << 0 << int(ssCtrl | ssAlt);
        QTest::newRow("left button") << 0 << int(Qt::LeftButton) << int(ssLeft);
        QTest::newRow("right button with ctrl")
            << int(Qt::ControlModifier) << int(Qt::RightButton) << int(ssCtrl | ssRight);
    }
    // Checks ShiftStateNow() against simulated input that is still held down at the moment of the
    // call.
    void theKeyAndButtonStateIsReadNow()
    {
        QFETCH(int, modifiers);
        QFETCH(int, button);
        QFETCH(int, expected);
        QWidget widget;
        widget.resize(100, 100);
        widget.show();
        // The native window behind windowHandle() exists only once the widget has been shown.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Events sent to the QWindow pass through Qt's window-system handling, which updates the
        // application-wide key and button state. Events sent to the widget would be delivered
        // straight to it and leave that state alone.
        QWindow *window = widget.windowHandle();
        const auto keys = Qt::KeyboardModifiers(modifiers);
        // The letter only carries the modifiers; it adds nothing to the expected state itself.
        QTest::keyPress(window, Qt::Key_A, keys);
        if (button)
            QTest::mousePress(window, Qt::MouseButton(button), keys, QPoint(50, 50));
        // Taken between press and release but compared last: a failing QCOMPARE returns at once
        // and would otherwise leave the key and button down for the next row.
        const TShiftState state = ShiftStateNow();
        if (button)
            QTest::mouseRelease(window, Qt::MouseButton(button), keys, QPoint(50, 50));
        // Released without modifiers, so that none stay set for the next row.
        QTest::keyRelease(window, Qt::Key_A, Qt::NoModifier);
        QCOMPARE(int(state), expected);
    }
};

QTEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
