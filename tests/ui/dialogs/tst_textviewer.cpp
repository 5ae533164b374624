// The text viewer: lines as they are added, the two-step close during a check, reuse.

#include "support/ModalAnswer.h"
#include "ui/dialogs/TextViewer.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

// Exercises the one shared text viewer through its free functions: OpenTextBox, AddTextLine,
// FinishTextBox and CloseTextBox. While a check runs, closing the viewer only raises the flag that
// TextBoxClosed() reports; FinishTextBox then shows the same window modally, where closing works.
// cleanup() closes the viewer after every test so that none inherits its lines or flag, and
// m_places is a member so that it outlives the viewer using it.
class TestTextViewer : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { CloseTextBox(); }

    void linesAreIndentedByOneSpaceAndEmptyLinesStayEmpty()
    {
        OpenTextBox(m_places);
        AddTextLine("/home/a.txt");
        AddTextLine("");
        AddTextLine("New files: 1");
        TFormTextBox *viewer = CurrentTextBox();
        QVERIFY(viewer && viewer->isVisible());
        // The empty line gets no indent, and no line break follows the last line.
        QCOMPARE(viewer->Memo1->toPlainText(), QString(" /home/a.txt\n\n New files: 1"));
        QCOMPARE(viewer->windowTitle(), QString("FormCheckNew"));
        // The window title and the caption reported by Caption() are two separate texts.
        QCOMPARE(viewer->Caption(), QString("New Files"));
        QVERIFY(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(viewer->ClientTop(), 46);
    }

    void closingDuringACheckStopsItThenShowsThePartialListModally()
    {
        OpenTextBox(m_places);
        AddTextLine("/home/a.txt");
        TFormTextBox *viewer = CurrentTextBox();
        QVERIFY(!TextBoxClosed());

        // The user closes the viewer while the check runs: it stays, the check is told to stop.
        QTest::mouseClick(viewer->CloseButton(), Qt::LeftButton);
        QVERIFY(viewer->isVisible());
        // This is how a running check learns that it should stop.
        QVERIFY(TextBoxClosed());

        AddTextLine("Stopped.");
        QString shown;
        bool modal = false;
        ModalAnswer answer({[&](QWidget *window) {
            // The modal window must be the viewer already open, not a second one.
            modal = window == viewer;
            shown = viewer->Memo1->toPlainText();
            // Now the same button really closes the window, which lets FinishTextBox return.
            QTest::mouseClick(viewer->CloseButton(), Qt::LeftButton);
        }});
        FinishTextBox();
        QVERIFY(answer.Done());
        QVERIFY(modal);
        QCOMPARE(shown, QString(" /home/a.txt\n Stopped."));
        QVERIFY(!viewer->isVisible());
        CloseTextBox();
        QVERIFY(!CurrentTextBox());
        // With no viewer left the answer is still "closed".
        QVERIFY(TextBoxClosed());
    }

    void openingAgainReusesAndEmptiesTheViewer()
    {
        OpenTextBox(m_places);
        AddTextLine("old");
        TFormTextBox *viewer = CurrentTextBox();
        // Closed without FinishTextBox, so the viewer survives with its flag raised; opening again
        // must clear both the flag and the old line.
        viewer->close();
        OpenTextBox(m_places);
        QCOMPARE(CurrentTextBox(), viewer);
        QCOMPARE(viewer->Memo1->toPlainText(), QString());
        QVERIFY(!TextBoxClosed());
    }

private:
    // The places the viewer notes as it closes.
    TWindowPlaces m_places;
};

QTEST_MAIN(TestTextViewer)
#include "tst_textviewer.moc"
