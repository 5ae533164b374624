// Where a borderless window is grabbed: the sizing band, the move area, and the dragged geometry.

#include "ui/skin/WindowEdges.h"

#include <QTest>

// Checks the pure geometry behind grabbing a borderless window, without showing one. The first
// table asks for a point which edges it would resize and whether it would start a move; a point
// near a corner may do neither. The second table feeds edges and a mouse distance into
// DraggedGeometry, where no edges means a move.
class TestWindowEdges : public QObject
{
    Q_OBJECT
private slots:
    void pointsAreClassifiedAtTheBorder_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Qt::Edges>("edges");
        QTest::addColumn<bool>("moves");
        // A 300 x 200 window with a border of 5.
        QTest::newRow("left edge") << QPoint(5, 100) << Qt::Edges(Qt::LeftEdge) << false;
        QTest::newRow("just inside left") << QPoint(6, 100) << Qt::Edges() << true;
        // The right band starts at 300 - 5 = 295, so 294 is the last column that moves the window.
        QTest::newRow("right edge") << QPoint(295, 100) << Qt::Edges(Qt::RightEdge) << false;
        QTest::newRow("just inside right") << QPoint(294, 100) << Qt::Edges() << true;
        QTest::newRow("top edge") << QPoint(150, 5) << Qt::Edges(Qt::TopEdge) << false;
        QTest::newRow("bottom edge") << QPoint(150, 195) << Qt::Edges(Qt::BottomEdge) << false;
        QTest::newRow("just inside bottom") << QPoint(150, 194) << Qt::Edges() << true;
        QTest::newRow("top-left") << QPoint(0, 0) << (Qt::LeftEdge | Qt::TopEdge) << false;
        QTest::newRow("bottom-right")
            << QPoint(299, 199) << (Qt::RightEdge | Qt::BottomEdge) << false;
        QTest::newRow("top-right") << QPoint(297, 3) << (Qt::RightEdge | Qt::TopEdge) << false;
        // 6 is past the border of 5, so no edge is hit, yet both coordinates are still close to
        // the corner and no move starts. At (8, 6) one coordinate is far enough away and the move
        // is allowed.
        QTest::newRow("corner square, inside the band") << QPoint(6, 6) << Qt::Edges() << false;
        QTest::newRow("corner square, bottom-right") << QPoint(293, 193) << Qt::Edges() << false;
        QTest::newRow("beside the corner square") << QPoint(8, 6) << Qt::Edges() << true;
        QTest::newRow("middle") << QPoint(150, 100) << Qt::Edges() << true;
    }
    void pointsAreClassifiedAtTheBorder()
    {
        QFETCH(QPoint, point);
        QFETCH(Qt::Edges, edges);
        QFETCH(bool, moves);
        QCOMPARE(BorderEdgesAt(point, QSize(300, 200), 5), edges);
        QCOMPARE(StartsMoveAt(point, QSize(300, 200), 5), moves);
    }

    void draggingMovesOrResizesWithinTheMinimum_data()
    {
        QTest::addColumn<Qt::Edges>("edges");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("move") << Qt::Edges() << QPoint(-30, 20) << QRect(70, 120, 300, 200);
        QTest::newRow("left wider")
            << Qt::Edges(Qt::LeftEdge) << QPoint(-30, 20) << QRect(70, 100, 330, 200);
        QTest::newRow("bottom-right larger")
            << (Qt::RightEdge | Qt::BottomEdge) << QPoint(15, 25) << QRect(100, 100, 315, 225);
        // The bottom edge stays at 300, so with the minimum height of 80 the top cannot go below
        // 300 - 80 = 220, however far the mouse moves.
        QTest::newRow("top stops at the minimum")
            << Qt::Edges(Qt::TopEdge) << QPoint(0, 500) << QRect(100, 220, 300, 80);
        // The left edge stays at 100 and the width stops at 140 instead of turning negative.
        QTest::newRow("right stops at the minimum")
            << Qt::Edges(Qt::RightEdge) << QPoint(-500, 0) << QRect(100, 100, 140, 200);
    }
    void draggingMovesOrResizesWithinTheMinimum()
    {
        QFETCH(Qt::Edges, edges);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        QCOMPARE(DraggedGeometry(QRect(100, 100, 300, 200), edges, delta, QSize(140, 80)),
                 expected);
    }
};

QTEST_MAIN(TestWindowEdges)
#include "tst_windowedges.moc"
