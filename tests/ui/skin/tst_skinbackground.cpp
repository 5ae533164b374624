// The skinned window's background: mirror-tiling without seams, the title gloss, the icon-area
// shade and the gamma.

#include "ui/skin/SkinBackground.h"

#include <QTest>

namespace
{

// Every pixel different, so that a misplaced row or column shows.
QImage PatternPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 3 % 256, y * 7 % 256, (x * y + 11) % 256));
    return picture;
}

QImage FlatPicture(QSize size, int value)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(QColor(value, value, value));
    return picture;
}

// The column or row of the picture that a tiled position shows: forward, then mirrored.
int Mirrored(int position, int length)
{
    const int inTile = position % (2 * length);
    return inTile < length ? inTile : 2 * length - 1 - inTile;
}

} // namespace

class TestSkinBackground : public QObject
{
    Q_OBJECT
private slots:
    void aLargerWindowShowsThePictureMirrorTiled()
    {
        const QImage picture = PatternPicture(QSize(65, 12));
        const QImage tiled = MirrorTiled(picture, QSize(300, 50));
        QCOMPARE(tiled.size(), QSize(300, 50));
        for (int y = 0; y < tiled.height(); ++y)
            for (int x = 0; x < tiled.width(); ++x)
                QCOMPARE(tiled.pixel(x, y), picture.pixel(Mirrored(x, picture.width()),
                                                          Mirrored(y, picture.height())));
        // At each seam the two pixels that meet are the same: no edge shows.
        for (const int seam : {64, 129, 194, 259})
            for (int y = 0; y < tiled.height(); ++y)
                QCOMPARE(tiled.pixel(seam, y), tiled.pixel(seam + 1, y));
        for (const int seam : {11, 23, 35, 47})
            for (int x = 0; x < tiled.width(); ++x)
                QCOMPARE(tiled.pixel(x, seam), tiled.pixel(x, seam + 1));
    }

    void aSmallerWindowShowsTheTopLeftOfThePicture()
    {
        const QImage picture = PatternPicture(QSize(650, 120));
        QCOMPARE(MirrorTiled(picture, QSize(200, 80)), picture.copy(0, 0, 200, 80));
    }

    void theDefaultPictureIsBuiltIn()
    {
        const QImage picture = DefaultSkinPicture();
        QCOMPARE(picture.size(), QSize(650, 120));
        // Light blue-grey: blue leads, and it is far from black.
        const QColor sample = picture.pixelColor(617, 12);
        QVERIFY(sample.blue() > sample.red());
        QVERIFY(sample.lightness() > 150);
    }

    void glossShadeAndGammaLightenTheRows_data()
    {
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expected");
        // Title bottom 46, main area from 98, a flat picture of 100: the gloss lightens row 0 by
        // 40/255 of the way to white and fades to 10/255 below the title, the shade grows from
        // nothing at row 45 toward the main area, the middle keeps the picture.
        QTest::newRow("gloss, first row") << 1.0 << 0 << 124;
        QTest::newRow("gloss, last row") << 1.0 << 46 << 106;
        QTest::newRow("shade, last row") << 1.0 << 93 << 112;
        QTest::newRow("untouched") << 1.0 << 150 << 100;
        QTest::newRow("gamma 2") << 2.0 << 150 << 160;
        QTest::newRow("gamma limited to 5") << 9.0 << 150 << 212;
    }
    void glossShadeAndGammaLightenTheRows()
    {
        QFETCH(double, gamma);
        QFETCH(int, row);
        QFETCH(int, expected);
        const QImage rendered = RenderSkinBackground(FlatPicture(QSize(650, 120), 100),
                                                     QSize(200, 200), {46, 98, 30, gamma});
        QCOMPARE(qRed(rendered.pixel(10, row)), expected);
    }

    void anEmptyPictureRendersNothing()
    {
        QVERIFY(RenderSkinBackground(QImage(), QSize(100, 100), {}).isNull());
    }
};

QTEST_MAIN(TestSkinBackground)
#include "tst_skinbackground.moc"
