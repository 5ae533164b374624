// Windows open where the user can reach them: inside the screen's available area at any scale
// factor (the test program also runs with QT_SCALE_FACTOR 1.5 and 2 on a 1600x1000 screen).

#include "ui/widgets/ScreenFit.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

// The first test checks the rectangle arithmetic of FitIntoArea() alone. The others run
// KeepOnScreen() on real windows and look at where they end up, so they depend on the screen the
// test runs on.
class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void aFrameIsMovedInAndClampedToTheArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        // The area starts at y = 20 and ends at x = 800 and y = 500, so a fit that assumed an
        // origin of 0,0 would fail.
        const QRect area(0, 20, 800, 480);
        QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200);
        QTest::newRow("over the top") << QRect(0, -106, 800, 400) << QRect(0, 20, 800, 400);
        // 700 + 300 passes 800, so x becomes 800 - 300 = 500; 450 + 200 passes 500, so y becomes
        // 500 - 200 = 300. The size stays.
        QTest::newRow("over the bottom right")
            << QRect(700, 450, 300, 200) << QRect(500, 300, 300, 200);
        QTest::newRow("over the left") << QRect(-50, 100, 300, 200) << QRect(0, 100, 300, 200);
        // The height 606 is cut to 480 and the top moves to 20, while the width and x, which
        // already fit, are left alone.
        QTest::newRow("taller than the area")
            << QRect(100, -53, 400, 606) << QRect(100, 20, 400, 480);
        QTest::newRow("larger both ways") << QRect(-10, -10, 1390, 700) << area;
    }

    void aFrameIsMovedInAndClampedToTheArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        // This must be the same area as the one in the data function, which the expected
        // rectangles were worked out for.
        QCOMPARE(FitIntoArea(frame, QRect(0, 20, 800, 480)), fitted);
    }

    void aWindowAskedToOpenPartlyOffScreenOpensInside_data()
    {
        // The asked geometry in parts of the screen's available area, so that the rows mean the
        // same at every scale factor.
        QTest::addColumn<QRectF>("asked");
        QTest::addColumn<bool>("framed");
        QTest::newRow("inside") << QRectF(0.1, 0.1, 0.4, 0.4) << false;
        // A negative y is a part of the area's height above its top: with an area 1000 high the
        // window asks to open 200 above it.
        QTest::newRow("title over the top") << QRectF(0.05, -0.2, 0.4, 0.4) << false;
        QTest::newRow("over the bottom right") << QRectF(0.9, 0.9, 0.4, 0.4) << false;
        QTest::newRow("taller than the screen") << QRectF(0.1, -0.1, 0.4, 1.2) << false;
        QTest::newRow("larger than the screen") << QRectF(-0.05, -0.05, 1.3, 1.3) << false;
        // The same request as "title over the top", but with a window frame, whose title bar also
        // has to end up inside the area.
        QTest::newRow("framed, title over the top") << QRectF(0.05, -0.2, 0.4, 0.4) << true;
    }

    void aWindowAskedToOpenPartlyOffScreenOpensInside()
    {
        QFETCH(QRectF, asked);
        QFETCH(bool, framed);
        QWidget window(nullptr, framed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint);
        const QRect area = window.screen()->availableGeometry();
        window.setGeometry(QRectF(area.left() + asked.x() * area.width(),
                                  area.top() + asked.y() * area.height(),
                                  asked.width() * area.width(), asked.height() * area.height())
                               .toRect());
        // The geometry as asked, taken before KeepOnScreen() can change it. The checks at the end
        // compare with it: a size too large is cut in each direction to the area less the frame.
        // With an area of 800x480 and a frame 30 high, 400x576 becomes 400x450.
        const QRect before = window.geometry();
        KeepOnScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read only after the window is exposed, because the frame's size is not known before the
        // window system has added it.
        const QRect frame = window.frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(area.width())
                                                      .arg(area.height())));
        // A window that fits keeps its size; one that is too large for the screen fills it.
        if (area.contains(before))
            QCOMPARE(window.geometry(), before);
        else
            QCOMPARE(window.size(),
                     before.size().boundedTo(area.size() - (frame.size() - window.size())));
    }

    void aWindowThatCannotShrinkKeepsItsTitleOnTheScreen()
    {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        const QRect area = window.screen()->availableGeometry();
        // The minimum size is larger than the area both ways, so the window can be moved but not
        // shrunk to fit.
        window.setMinimumSize(area.size() + QSize(100, 100));
        window.move(area.topLeft() - QPoint(30, 106));
        KeepOnScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The top left corner wins: what does not fit hangs over the right and bottom edges, where
        // it hides neither the title nor the start of the contents.
        QCOMPARE(window.frameGeometry().topLeft(), area.topLeft());
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
