// The progress window: what it shows of its model in each phase, Pause, Stop and the close box.

#include "app/AppStyle.h"
#include "core/FormatSettings.h"
#include "core/runloop/RunFlags.h"
#include "support/ModalAnswer.h"
#include "ui/widgets/ProgressAnimation.h"
#include "ui/windows/ProgressWindow.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace
{

// The lookup goes by Qt object name and type through all descendants, so the name must match the
// one the form gives its child. findChild yields null when nothing matches, and the tests use the
// result unchecked.
QLabel *Label(QWidget *form, const char *name)
{
    return form->findChild<QLabel *>(name);
}

QToolButton *Button(QWidget *form, const char *name)
{
    return form->findChild<QToolButton *>(name);
}

TProgressAnimation *Animation(QWidget *form)
{
    return form->findChild<TProgressAnimation *>("Animate1");
}

// Reads the colour from the label's palette, so red coming from rich text in the label would not
// count. The match is exact: pure 255, 0, 0 and no other shade.
bool IsRed(QLabel *label)
{
    return label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
}

} // namespace

class TestProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Style and format settings are put in place once, before any test builds a form, so the
        // literal texts compared below start from default formatting.
        ApplyAppStyle(*qApp);
        SetFormatSettings(TFormatSettings());
    }

    void aRunningCopyShowsItsCountsAndErrors()
    {
        TProgressForm form;
        form.Model().CopyStart("Copying files ... ", 3000, 3);
        form.ShowView();
        // isVisible() is true only when the parents are shown as well, so without this call the
        // check that LabelCopied is hidden would pass whatever the form did.
        form.show();
        QCOMPARE(form.Caption(), "Copying files ... ");
        QCOMPARE(Label(&form, "Label2")->text(), "(0 / 3) ");
        QCOMPARE(Label(&form, "lbError")->text(), "Error: 0");
        QVERIFY(!IsRed(Label(&form, "lbError")));
        QVERIFY(!Label(&form, "LabelCopied")->isVisible());
        QCOMPARE(Animation(&form)->Clip(), TProgressAnimation::clCopy);
        QVERIFY(Animation(&form)->Active());
        QCOMPARE(Button(&form, "sbStop")->text(), "Stop");
    }

    // The two rows differ in the error count alone: 0 must leave both labels in their normal
    // colour, 1 must turn both red.
    void theSummaryReplacesPauseAndAnimation_data()
    {
        QTest::addColumn<qint64>("errors");
        QTest::addColumn<QString>("copied");
        QTest::newRow("all copied") << qint64(0) << "( Total Copied = 3, Failed = 0 )";
        QTest::newRow("one failed") << qint64(1) << "( Total Copied = 3, Failed = 1 )";
    }
    void theSummaryReplacesPauseAndAnimation()
    {
        QFETCH(qint64, errors);
        QFETCH(QString, copied);
        TProgressForm form;
        form.Model().CopyStart("Copying files ... ", 3000, 3);
        // An error message is set in both rows, so the row with 0 errors also proves that the red
        // follows the count given to CopyDone and not the presence of a message.
        form.Model().SetError("Permission denied");
        form.Model().CopyDone("Copy Done.", 3, 3000, errors);
        bool closedByButton = false;
        // The answer has to exist before ShowSummary, since its checks run while that call is
        // still in progress. A failing QCOMPARE or QVERIFY returns from the lambda only, which
        // skips the click and leaves closedByButton false.
        ModalAnswer answer({[&](QWidget *) {
            QCOMPARE(Label(&form, "LabelCopied")->text(), copied);
            QVERIFY(Label(&form, "LabelCopied")->isVisible());
            QCOMPARE(IsRed(Label(&form, "LabelCopied")), errors > 0);
            QCOMPARE(IsRed(Label(&form, "lbError")), errors > 0);
            QVERIFY(!Button(&form, "btPause")->isVisible());
            QVERIFY(!Animation(&form)->isVisible());
            QCOMPARE(Button(&form, "sbStop")->text(), "Close");
            QTest::mouseClick(Button(&form, "sbStop"), Qt::LeftButton);
            closedByButton = !form.isVisible();
        }});
        form.ShowSummary();
        QVERIFY(answer.Done());
        QVERIFY(closedByButton);
        // In the summary the sbStop button merely closes the window; it must not raise a stop
        // request as it does during a running phase.
        QCOMPARE(StopFlag.load(), RunFlagOff);
    }

    void pauseTogglesTheRequestAndRestsTheAnimation()
    {
        TProgressForm form;
        form.Model().SearchStart("Searching files ...", 4);
        form.ShowView();
        form.show();
        QCOMPARE(Animation(&form)->Clip(), TProgressAnimation::clSearch);
        // The same button is clicked twice: the first click sets PauseFlag and rests the
        // animation, the second clears the flag and starts the animation again.
        QTest::mouseClick(Button(&form, "btPause"), Qt::LeftButton);
        QCOMPARE(PauseFlag.load(), RunFlagOn);
        QVERIFY(!Animation(&form)->Active());
        QTest::mouseClick(Button(&form, "btPause"), Qt::LeftButton);
        QCOMPARE(PauseFlag.load(), RunFlagOff);
        QVERIFY(Animation(&form)->Active());
    }

    void whilePausedTheWindowSaysSo()
    {
        // A clock that has moved on a second at each look: every update shows.
        quint32 ticks = 0;
        // Each call of the clock adds 1100, giving 1100, 2200, 3300 and so on. The lambda holds
        // ticks by reference, so ticks is declared before the form and outlives it.
        TProgressForm form([&ticks] { return ticks += 1100; });
        form.Model().CopyStart("Copying files ... ", 3000, 3);
        form.Model().FileUpdate(1000, 500);
        form.ShowView();
        form.show();
        QToolButton *pause = Button(&form, "btPause");
        // Kept to compare after Resume, when the label must return to exactly this text.
        const QString running = Label(&form, "Label1")->text();
        QVERIFY2(running.startsWith("(Speed: "), qPrintable(running));
        QCOMPARE(pause->text(), "Pause");

        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), "Resume");
        QCOMPARE(Label(&form, "Label1")->text(), "(Speed: paused,  Time Left: paused) ");
        // The copy loop waits without updates; a view shown meanwhile still says paused.
        form.ShowView();
        QCOMPARE(Label(&form, "Label1")->text(), "(Speed: paused,  Time Left: paused) ");

        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), "Pause");
        QCOMPARE(Label(&form, "Label1")->text(), running);
    }

    void stopAndTheCloseBoxRequestAStopWhileThePhaseRuns_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Stop button") << false;
        QTest::newRow("close box") << true;
    }
    // Both rows expect the same result: the click only raises StopFlag, and the window stays open
    // because the phase has not ended.
    void stopAndTheCloseBoxRequestAStopWhileThePhaseRuns()
    {
        QFETCH(bool, closeBox);
        TProgressForm form;
        form.Model().CopyStart("Copying files ... ", 3000, 3);
        form.ShowView();
        form.show();
        // The cast gives both branches of the conditional a common type, QWidget pointer, which is
        // what mouseClick takes.
        QTest::mouseClick(closeBox ? static_cast<QWidget *>(form.CloseButton())
                                   : Button(&form, "sbStop"),
                          Qt::LeftButton);
        QCOMPARE(StopFlag.load(), RunFlagOn);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
