// The one-line input dialog: trimming, refusing blanks and "|", Cancel, Enter and its layout.

#include "support/ModalAnswer.h"
#include "ui/dialogs/InputLine.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Types `typing` over the entry, presses OK, and reports whether the dialog stayed open and what
// its note said; an open dialog is then cancelled.
struct Attempt {
    bool stayedOpen = false;
    QString note;
};

// Builds the step for ModalAnswer. The typed text is copied into the lambda because the step runs
// later, but `attempt` is held by reference, so the caller's Attempt must live until the dialog
// has closed.
ModalAnswer::Step TypeAndPressOK(const QString &typing, Attempt &attempt)
{
    return [typing, &attempt](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>("Edit1");
        // The dialog opens with the caller's text in the entry, which has to go before typing.
        edit->clear();
        QTest::keyClicks(edit, typing);
        QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
        // A refused entry leaves the dialog visible after OK, and an accepted one hides it. The
        // note is read before the cancelling click, while it still shows the answer to OK.
        attempt.stayedOpen = dialog->isVisible();
        attempt.note = dialog->findChild<QLabel *>("LabelNote")->text();
        // InputLine() does not return while the dialog is open, so a refused one has to be closed
        // here.
        if (attempt.stayedOpen)
            QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
    };
}

} // namespace

// Tests InputLine() from outside, through its return value and the text it changes, and from
// inside, through steps that work on the open dialog's widgets. The text passed in must change
// when the entry is accepted and at no other time.
class TestInputLine : public QObject
{
    Q_OBJECT
private slots:
    void okAcceptsTheTrimmedEntryAndRefusesBlanks_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<int>("barRule");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        // The rule travels through the table as an int, a type QTest knows without registration,
        // and is turned back into TBarRule for the call.
        const int allow = int(TBarRule::Allow);
        const int refuse = int(TBarRule::Refuse);
        const QString note = "Note: different disks";
        QTest::newRow("spaces around") << "  name  " << allow << true << "name" << note;
        // Blank input is refused without a message: the note keeps the caller's text, unlike the
        // refused bar below.
        QTest::newRow("only spaces") << "    " << allow << false << "before" << note;
        QTest::newRow("empty") << "" << allow << false << "before" << note;
        QTest::newRow("bar allowed") << "a|b" << allow << true << "a|b" << note;
        // The blanks around "a|b" make no difference: the bar is refused, the note changes to the
        // message, and the caller keeps "before".
        QTest::newRow("bar refused") << " a|b " << refuse << false << "before"
                                     << "The character | cannot be used here.";
        QTest::newRow("no bar, refusing") << "ab" << refuse << true << "ab" << note;
    }
    void okAcceptsTheTrimmedEntryAndRefusesBlanks()
    {
        QFETCH(QString, typing);
        QFETCH(int, barRule);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QFETCH(QString, note);
        Attempt attempt;
        ModalAnswer answer({TypeAndPressOK(typing, attempt)});
        QString entry = "before";
        QCOMPARE(InputLine("Create New Profile", "Please input the profile name:",
                           "Note: different disks", entry, TBarRule(barRule)),
                 result);
        QVERIFY(answer.Done());
        QCOMPARE(entry, text);
        // A refused entry ends in Cancel, so the dialog stays open after OK in exactly the rows
        // that expect false.
        QCOMPARE(attempt.stayedOpen, !result);
        QCOMPARE(attempt.note, note);
    }

    void cancelAndEscLeaveTheTextUnchanged_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscLeaveTheTextUnchanged()
    {
        QFETCH(bool, byEsc);
        ModalAnswer answer({[byEsc](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>("Edit1");
            // Changes the entry first, so a dialog that handed it back on Cancel or Esc would be
            // noticed.
            QTest::keyClicks(edit, " changed");
            if (byEsc)
                QTest::keyClick(edit, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }});
        QString entry = "old";
        QVERIFY(!InputLine("Edit Profile Name", "Input new profile name:", entry));
        QVERIFY(answer.Done());
        QCOMPARE(entry, QString("old"));
    }

    void enterMovesToOKAndTheDialogShowsItsTexts()
    {
        QString prompt, note, caption, focused;
        bool openAfterEnter = false;
        int clientTop = 0;
        // Starts as true although false is expected, so the check fails if the step does not run.
        bool captionButtons = true;
        ModalAnswer answer({[&](QWidget *dialog) {
            // The cast is not checked at run time: the step relies on InputLine() opening a
            // TEditBoxForm.
            auto *form = static_cast<TEditBoxForm *>(dialog);
            prompt = form->Label1->text();
            note = form->LabelNote->text();
            caption = form->Caption();
            clientTop = form->ClientTop();
            captionButtons = form->CloseButton()->isVisible() || form->MinButton()->isVisible();
            // The first Return must just move the focus from the entry to OK. The second goes to
            // whichever widget then has the focus, and pressing OK there closes the dialog.
            QTest::keyClick(form->Edit1, Qt::Key_Return);
            openAfterEnter = form->isVisible();
            focused = QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }});
        QString entry = "/backup/target/";
        QVERIFY(InputLine("Edit Target Path", "Input Path:", entry));
        QVERIFY(answer.Done());
        QCOMPARE(entry, QString("/backup/target/"));
        QVERIFY(openAfterEnter);
        QCOMPARE(focused, QString("btOK"));
        QCOMPARE(caption, QString("Edit Target Path"));
        QCOMPARE(prompt, QString("Input Path:"));
        // The call gives no note, so the label has to be empty.
        QCOMPARE(note, QString());
        QCOMPARE(clientTop, 46);
        QVERIFY(!captionButtons);
    }
};

QTEST_MAIN(TestInputLine)
#include "tst_inputline.moc"
