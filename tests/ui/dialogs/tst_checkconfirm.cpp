// The check-box confirmation: the answer, and the box's state handed back whatever the answer.

#include "support/ModalAnswer.h"
#include "ui/dialogs/CheckConfirm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Opens the confirmation once per row, lets the step click the box and close the dialog, then
// compares the returned answer and the box's state separately. The two are independent: Cancel
// gives false as the answer, yet a changed tick still comes back.
class TestCheckConfirm : public QObject
{
    Q_OBJECT
private slots:
    void theCheckBoxStateComesBackWhateverTheAnswer_data()
    {
        QTest::addColumn<bool>("tickedBefore");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("tickedAfter");
        // The box starts ticked, the click clears it and Cancel closes the dialog, so the call
        // returns false while `ticked` has become false as well.
        QTest::newRow("untick, Cancel") << true << true << "btCancel" << false << false;
        QTest::newRow("untick, OK") << true << true << "btOK" << true << false;
        QTest::newRow("tick, Cancel") << false << true << "btCancel" << false << true;
        QTest::newRow("as it was, OK") << true << false << "btOK" << true << true;
        // An empty button name makes the step press Esc, which must act like Cancel and still hand
        // back the new tick.
        QTest::newRow("Esc") << false << true << "" << false << true;
    }
    void theCheckBoxStateComesBackWhateverTheAnswer()
    {
        QFETCH(bool, tickedBefore);
        QFETCH(bool, toggle);
        QFETCH(QString, button);
        QFETCH(bool, result);
        QFETCH(bool, tickedAfter);
        QString caption, text;
        bool shownTicked = false;
        ModalAnswer answer({[&](QWidget *dialog) {
            auto *box = dialog->findChild<QCheckBox *>("CheckBox1");
            caption = box->text();
            text = dialog->findChild<QLabel *>("Label1")->text();
            // Read before the click, so it holds the state the dialog opened with and not the
            // toggled one.
            shownTicked = box->isChecked();
            if (toggle)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            if (button.isEmpty())
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        }});
        // The call changes this copy, and tickedBefore stays as it was for the comparison with the
        // state first shown.
        bool ticked = tickedBefore;
        QCOMPARE(ShowCheckConfirm("Backup Confirm", "Backup profile (Home) to /mnt/b/ ?",
                                  "Using Backup-History to speed up checking for new files.",
                                  ticked),
                 result);
        QVERIFY(answer.Done());
        QCOMPARE(ticked, tickedAfter);
        QCOMPARE(shownTicked, tickedBefore);
        QCOMPARE(caption, QString("Using Backup-History to speed up checking for new files."));
        QCOMPARE(text, QString("Backup profile (Home) to /mnt/b/ ?"));
    }
};

QTEST_MAIN(TestCheckConfirm)
#include "tst_checkconfirm.moc"
