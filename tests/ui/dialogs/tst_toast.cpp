// The toast: shown over the active window, reused while it lives, gone soon after another window
// becomes active.

#include "ui/dialogs/Toast.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// Follows a single toast from ShowToast to its end, looking at it through CurrentToast(), which
// gives null once it is gone. A toast ends in one of two ways here: another window becomes active,
// or HideToast is called. A second ShowToast while it lives changes the text of the same window.
class TestToast : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setApplicationDisplayName("Fernhold"); }

    void theToastShowsTheTextAndGoesWhenAnotherWindowIsActivated()
    {
        QWidget main;
        main.setGeometry(100, 100, 600, 400);
        main.show();
        main.activateWindow();
        // The toast is placed over the active window, so activation has to be complete first.
        QTRY_COMPARE(QApplication::activeWindow(), &main);

        ShowToast("Backup finished", "", QColor(255, 255, 0));
        TFormMsgBox *toast = CurrentToast();
        QVERIFY(toast && toast->isVisible());
        QCOMPARE(toast->windowTitle(), QString("Fernhold"));
        QCOMPARE(toast->Label1->text(), QString("Backup finished"));
        QCOMPARE(toast->Label1->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(toast->Label2->text(), QString("Backup finished"));
        // Both labels lie on the same rectangle with the same text, so a change to one must reach
        // the other.
        QCOMPARE(toast->Label2->geometry(), toast->Label1->geometry());
        QCOMPARE(toast->frameGeometry().center().x(), main.frameGeometry().center().x() - 1);

        ShowToast("Second text", "Ignored caption");
        QCOMPARE(CurrentToast(), toast);
        // The caption is settled when the toast is created; a reused toast keeps it.
        QCOMPARE(toast->windowTitle(), QString("Fernhold"));
        QCOMPARE(toast->Label1->text(), QString("Second text"));
        // Long enough to show that time alone does not end the toast.
        QTest::qWait(700);
        QVERIFY2(CurrentToast(), "the toast stays while it is the active window");

        main.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!CurrentToast(), 1000);
    }

    void hideToastForgetsTheToast()
    {
        ShowToast("Text", "Caption");
        QCOMPARE(CurrentToast()->windowTitle(), QString("Caption"));
        HideToast();
        QVERIFY(!CurrentToast());
        // Hiding again with no toast left must do no harm.
        HideToast();
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
