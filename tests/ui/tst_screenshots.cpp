// Renders the dialogs and a sample skinned window to PNG files for review of the program's look.

#include "support/Screenshots.h"
#include "ui/AppStyle.h"
#include "ui/skin/VistaForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace
{

// The smallest useful TVistaForm: it puts a few ordinary widgets on the two panels the base class
// provides, so that the pictures show the skin with something inside. The tests below show it,
// wait until it is on screen and save the picture.
class TSampleWindow : public TVistaForm
{
public:
    TSampleWindow()
    {
        SetCaption("Fernhold - Sample Window");
        resize(620, 420);
        // Giving the panel to the layout's constructor installs the layout there, and the panel
        // then owns the widgets added to it.
        auto *layout = new QVBoxLayout(ClientMainPanel());
        layout->addWidget(new QLabel("The main area holds the window's own controls."));
        layout->addStretch();
        auto *iconLayout = new QHBoxLayout(IconAreaPanel());
        iconLayout->addWidget(new QPushButton("Backup"));
        iconLayout->addWidget(new QPushButton("History"));
        iconLayout->addStretch();
    }
};

} // namespace

class TestScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyAppStyle(*qApp); }

    void skinnedWindowInEveryState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("maximized");
        // The first value is the name the picture is saved under, so the names must differ or one
        // state would replace the other.
        QTest::newRow("normal") << "skinned-window" << false;
        QTest::newRow("maximized") << "skinned-window-maximized" << true;
    }
    void skinnedWindowInEveryState()
    {
        QFETCH(QString, name);
        QFETCH(bool, maximized);
        TSampleWindow window;
        if (maximized)
            window.showMaximized();
        else
            window.show();
        // A picture taken before the window is exposed could miss its contents, hence the wait.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!SaveScreenshot(&window, name).isNull());
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
