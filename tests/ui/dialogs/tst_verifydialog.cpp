// The verification dialog: the code shown, the typed code accepted or refused, Enter moving on.

#include "support/ModalAnswer.h"
#include "ui/dialogs/VerifyDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// Checks the code generator by itself and then the dialog that asks for such a code. ShowVerify
// blocks until its dialog closes, so the typing happens in a ModalAnswer step, which reads the
// current code from LabelCode because the test cannot know it beforehand. A wrong code leaves the
// dialog open with the focus back in the box, and the step must then cancel it.
class TestVerifyDialog : public QObject
{
    Q_OBJECT
private slots:
    void theCodeIsEightLowerCaseLetters()
    {
        // One code could fit the pattern by chance, so twenty are drawn.
        for (int i = 0; i < 20; ++i)
            QVERIFY(QRegularExpression("^[a-z]{8}$").match(NewConfirmCode()).hasMatch());
    }

    void onlyTheShownCodeConfirms_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<bool>("accepted");
        // "%1" stands for the code shown.
        QTest::newRow("exact") << "%1" << true;
        // Blanks around the code are ignored, but as the next row shows, case is not.
        QTest::newRow("blanks around") << "  %1 " << true;
        QTest::newRow("upper case") << "{upper}" << false;
        QTest::newRow("one letter short") << "{short}" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyTheShownCodeConfirms()
    {
        QFETCH(QString, typing);
        QFETCH(bool, accepted);
        QString shown;
        bool openAfterOK = false;
        bool focusBackInCode = false;
        ModalAnswer answer({[&](QWidget *dialog) {
            shown = dialog->findChild<QLabel *>("LabelCode")->text();
            // The marked rows are derived from the code on show: left(7) drops the last of its
            // eight letters. Other rows put the code in place of %1, and the empty row has no %1,
            // so nothing is typed.
            const QString typed = typing == "{upper}"   ? shown.toUpper()
                                  : typing == "{short}" ? shown.left(7)
                                                        : QString(typing).replace("%1", shown);
            auto *edit = dialog->findChild<QLineEdit *>("edCode");
            QTest::keyClicks(edit, typed);
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
            openAfterOK = dialog->isVisible();
            // After a refusal the user should be able to retype at once, without clicking into the
            // box.
            focusBackInCode = QApplication::focusWidget() == edit;
            // Ends a refused dialog so that ShowVerify returns, with false.
            if (openAfterOK)
                QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }});
        QCOMPARE(ShowVerify("Delete Confirm", "All datas will be deleted!"), accepted);
        QVERIFY(answer.Done());
        QCOMPARE(openAfterOK, !accepted);
        QCOMPARE(focusBackInCode, !accepted);
    }

    void enterInTheCodeBoxMovesOnInsteadOfClosing()
    {
        QString focusAfterEnter;
        bool openAfterEnter = false;
        ModalAnswer answer({[&](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>("edCode");
            QTest::keyClicks(edit, dialog->findChild<QLabel *>("LabelCode")->text());
            QTest::keyClick(edit, Qt::Key_Return);
            // The code is already right at this point, so only the handling of Enter keeps the
            // dialog open.
            openAfterEnter = dialog->isVisible();
            QWidget *focused = QApplication::focusWidget();
            // The name is copied because the check runs after ShowVerify has returned, when the
            // button may no longer exist.
            focusAfterEnter = focused->objectName();
            // A second Enter presses the button that now has the focus.
            QTest::keyClick(focused, Qt::Key_Return);
        }});
        // True here shows that the second Enter pressed OK.
        QVERIFY(ShowVerify("Clear Confirm", "Clear every history entry?"));
        QVERIFY(answer.Done());
        QVERIFY(openAfterEnter);
        QCOMPARE(focusAfterEnter, QString("btOK"));
    }
};

QTEST_MAIN(TestVerifyDialog)
#include "tst_verifydialog.moc"
