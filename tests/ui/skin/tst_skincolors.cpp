// Colour arithmetic of the skin.

#include "ui/skin/SkinColors.h"

#include <QTest>

// Checks the skin's colour arithmetic by table: a row holds a colour already computed by Lighten,
// Darken or Blend next to the expected one, and a single test compares them.
class TestSkinColors : public QObject
{
    Q_OBJECT
private slots:
    void colorsAreDerived_data()
    {
        QTest::addColumn<QColor>("result");
        QTest::addColumn<QColor>("expected");
        // Half of the way to white, rounded: 100 + 155 / 2 = 177.5 gives 178.
        QTest::newRow("lighten half way")
            << Lighten(QColor(100, 150, 200), 50) << QColor(178, 203, 228);
        QTest::newRow("lighten by nothing")
            << Lighten(QColor(100, 150, 200), 0) << QColor(100, 150, 200);
        QTest::newRow("lighten limited to white")
            << Lighten(QColor(100, 150, 200), 150) << QColor(255, 255, 255);
        QTest::newRow("darken grey") << Darken(QColor(200, 200, 200), 50) << QColor(99, 99, 99);
        QTest::newRow("darken keeps the hue") << Darken(QColor(255, 0, 0), 50) << QColor(128, 0, 0);
        // The first colour weighs 150 of 255, white the remaining 105: red is (200 * 150 + 255 *
        // 105) / 255, about 223.
        QTest::newRow("blend with white")
            << Blend(QColor(200, 100, 0), Qt::white, 150) << QColor(223, 164, 105);
    }
    void colorsAreDerived()
    {
        QFETCH(QColor, result);
        QFETCH(QColor, expected);
        QCOMPARE(result, expected);
    }
};

QTEST_MAIN(TestSkinColors)
#include "tst_skincolors.moc"
