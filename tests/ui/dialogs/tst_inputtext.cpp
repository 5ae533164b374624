// The multi-line input dialog: lines with CR LF, blank lines trimmed, an empty text accepted, "|"
// refused on request, Cancel.

#include "support/ModalAnswer.h"
#include "ui/dialogs/InputText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Drives the modal InputText call with simulated keys and clicks, then checks what the dialog
// showed and what the caller got back. InputText blocks until its dialog closes, so each test
// first gives ModalAnswer a step that runs while the dialog is open and stores its findings in
// locals of the test. The checks on those locals follow once the call has returned. In these tests
// the caller's text uses CR LF while the edit box uses plain LF, and a cancelled dialog leaves the
// caller's text as it was.
class TestInputText : public QObject
{
    Q_OBJECT
private slots:
    void okAcceptsTheTextWithoutBlankLinesAround_data()
    {
        QTest::addColumn<QString>("typing");
        QTest::addColumn<int>("barRule");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        const int allow = int(TBarRule::Allow);
        QTest::newRow("trailing empty line") << "first\nsecond\n"
                                             << allow << true << "first\r\nsecond";
        // Splits into "", "  ", "first", "", "  second  ", " " and "". The two blank lines at each
        // end go and the inner empty line stays; "second" loses its trailing blanks but keeps its
        // indent.
        QTest::newRow("blank lines around") << "\n  \nfirst\n\n  second  \n \n"
                                            << allow << true << "first\r\n\r\n  second";
        QTest::newRow("cleared") << "" << allow << true << "";
        QTest::newRow("only blanks") << " \n \n" << allow << true << "";
        // The refused dialog has to be cancelled, so the caller still holds "before".
        QTest::newRow("bar refused") << "*.tmp|x" << int(TBarRule::Refuse) << false << "before";
    }
    void okAcceptsTheTextWithoutBlankLinesAround()
    {
        QFETCH(QString, typing);
        QFETCH(int, barRule);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QString shownBefore, note;
        bool stayedOpen = false;
        ModalAnswer answer({[&](QWidget *dialog) {
            auto *edit = dialog->findChild<QPlainTextEdit *>("Edit1");
            shownBefore = edit->toPlainText();
            edit->clear();
            // Enter in the box starts a new line; it does not close the dialog.
            const QStringList lines = typing.split(u'\n');
            // N pieces need N - 1 Enter presses: "first\nsecond\n" gives three pieces and two
            // presses. An empty text is one empty piece, so nothing is typed and the box stays
            // cleared.
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClicks(edit, lines[i]);
            }
            QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
            // An accepted OK has already hidden the dialog when the click returns, so visibility
            // tells acceptance from refusal.
            stayedOpen = dialog->isVisible();
            note = dialog->findChild<QLabel *>("LabelNote")->text();
            // Without this Cancel a refused dialog would stay open and InputText would not return.
            if (stayedOpen)
                QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }});
        QString entry = "before";
        QCOMPARE(InputText("Edit Excluded files", "Input Exclusions: ", "Max 3 lines", entry,
                           TBarRule(barRule)),
                 result);
        QVERIFY(answer.Done());
        QCOMPARE(entry, text);
        QCOMPARE(shownBefore, QString("before"));
        QCOMPARE(stayedOpen, !result);
        QCOMPARE(note,
                 result ? QString("Max 3 lines") : QString("The character | cannot be used here."));
    }

    void theCallersLinesAreShownOneByOne()
    {
        QString shown;
        ModalAnswer answer({[&](QWidget *dialog) {
            shown = dialog->findChild<QPlainTextEdit *>("Edit1")->toPlainText();
            QTest::mouseClick(dialog->findChild<QPushButton *>("btCancel"), Qt::LeftButton);
        }});
        QString entry = "line one\r\nline two";
        QVERIFY(!InputText("Edit Description", "Input new description:", "Max 3 lines", entry));
        QVERIFY(answer.Done());
        // CR LF must become one line break, not two, or an empty line would appear in between.
        QCOMPARE(shown, QString("line one\nline two"));
        QCOMPARE(entry, QString("line one\r\nline two"));
    }
};

QTEST_MAIN(TestInputText)
#include "tst_inputtext.moc"
