// The caption-button strip: each button's place and the rounded ends of the strip.

#include "ui/skin/CaptionButtons.h"

#include <QTest>

// Checks how a caption button's place in the strip is worked out and how that place and the
// button's state show in the painted image. StripPlace turns a position and a count of visible
// buttons into a TStripPlace, and PaintCaptionButton takes that place to decide which corners are
// rounded. The images are compared pixel by pixel in memory, with no window involved. The
// declaration below lets TStripPlace serve as a column type in the data tables.
Q_DECLARE_METATYPE(TStripPlace)

class TestCaptionButtons : public QObject
{
    Q_OBJECT
private slots:
    void eachButtonKnowsItsPlaceInTheStrip_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("visible");
        QTest::addColumn<TStripPlace>("place");
        // Positions count from 0 among the visible buttons. A single button is both first and
        // last, which is a place of its own.
        QTest::newRow("close alone") << 0 << 1 << TStripPlace::Alone;
        QTest::newRow("first of two") << 0 << 2 << TStripPlace::LeftEnd;
        // Position 1 is the right end of two buttons but the middle of three, so the count matters
        // as much as the position.
        QTest::newRow("last of two") << 1 << 2 << TStripPlace::RightEnd;
        QTest::newRow("middle of three") << 1 << 3 << TStripPlace::Middle;
        QTest::newRow("last of three") << 2 << 3 << TStripPlace::RightEnd;
    }
    void eachButtonKnowsItsPlaceInTheStrip()
    {
        QFETCH(int, position);
        QFETCH(int, visible);
        QFETCH(TStripPlace, place);
        QCOMPARE(StripPlace(position, visible), place);
    }

    void onlyTheOuterEndsOfTheStripAreRounded_data()
    {
        QTest::addColumn<TStripPlace>("place");
        QTest::addColumn<bool>("leftRounded");
        QTest::addColumn<bool>("rightRounded");
        QTest::newRow("alone") << TStripPlace::Alone << true << true;
        QTest::newRow("left end") << TStripPlace::LeftEnd << true << false;
        QTest::newRow("middle") << TStripPlace::Middle << false << false;
        QTest::newRow("right end") << TStripPlace::RightEnd << false << true;
    }
    void onlyTheOuterEndsOfTheStripAreRounded()
    {
        QFETCH(TStripPlace, place);
        QFETCH(bool, leftRounded);
        QFETCH(bool, rightRounded);
        // The outline must not depend on the state, so every place is painted in all three.
        for (const auto state : {TButtonState::Normal, TButtonState::Hot, TButtonState::Pressed}) {
            const QImage image = PaintCaptionButton(TCaptionGlyph::Close, place, state,
                                                    TCaptionColors{QColor(190, 205, 220)});
            QCOMPARE(image.size(), kCloseCaptionButton);
            // The second row from the bottom, where a rounded corner leaves the outermost pixel
            // fully transparent and a square one does not. Columns 0 and width - 1 are those
            // outermost pixels.
            const int outlineRow = image.height() - 2;
            QCOMPARE(qAlpha(image.pixel(0, outlineRow)) == 0, leftRounded);
            QCOMPARE(qAlpha(image.pixel(image.width() - 1, outlineRow)) == 0, rightRounded);
            // The face itself is opaque.
            QCOMPARE(qAlpha(image.pixel(image.width() / 2, 2)), 255);
        }
    }

    void theStatesLookDifferent()
    {
        const TCaptionColors colors{QColor(190, 205, 220)};
        // Place and colours are fixed, so two images can differ only through the glyph or the
        // state.
        const auto paint = [&](TCaptionGlyph glyph, TButtonState state) {
            return PaintCaptionButton(glyph, TStripPlace::Middle, state, colors);
        };
        // Hot and Pressed are each compared with Normal, not with each other.
        for (const auto glyph : {TCaptionGlyph::Maximize, TCaptionGlyph::Close}) {
            QVERIFY(paint(glyph, TButtonState::Normal) != paint(glyph, TButtonState::Hot));
            QVERIFY(paint(glyph, TButtonState::Normal) != paint(glyph, TButtonState::Pressed));
        }
        // The two glyphs must be distinguishable without hovering, hence the Normal state on both
        // sides.
        QVERIFY(paint(TCaptionGlyph::Maximize, TButtonState::Normal) !=
                paint(TCaptionGlyph::Restore, TButtonState::Normal));
    }
};

QTEST_MAIN(TestCaptionButtons)
#include "tst_captionbuttons.moc"
