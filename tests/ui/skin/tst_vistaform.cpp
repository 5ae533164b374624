// The skinned window base: layout, caption buttons, moving and resizing by the mouse, maximising,
// transparency, the shared style and the order of the show steps.

#include "ui/skin/MultiOnIdle.h"
#include "ui/skin/VistaForm.h"
#include "ui/skin/VistaStyleMan.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace
{

// Remembers what the base had done when the derived show step ran.
class TShowOrderForm : public TVistaForm
{
public:
    QSize BackgroundAtShow;
    // A value no layout gives, so a show step that never ran is told apart from one that ran too
    // early.
    int ClientTopAtShow = -1;

protected:
    // Copies the state at the moment of the call. Reading it after the show would not reveal
    // whether the base had finished before this step.
    void FormShow() override
    {
        BackgroundAtShow = BackGroundImage()->Image().size();
        ClientTopAtShow = ClientTop();
    }
};

// The geometry is set before show(), so the form's first layout already works with it. A failed
// QVERIFY here leaves only this helper; the calling test goes on.
void ShowAt(TVistaForm &form, const QRect &geometry)
{
    form.setGeometry(geometry);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Hover changes are found in the idle pass, so a test that moves the cursor calls this before it
// looks at a button.
void IdlePass()
{
    bool done = true;
    MultiOnIdle()->AppIdle(qApp, done);
}

} // namespace

// The tests build their own forms and set options before showing them. What the forms have in
// common is the shared style, which the test that sets it also clears.
class TestVistaForm : public QObject
{
    Q_OBJECT
private slots:
    void theMainAreaFollowsTheTitleAndIconArea_data()
    {
        QTest::addColumn<bool>("hasIconArea");
        QTest::addColumn<int>("iconAreaHeight");
        QTest::addColumn<int>("clientTop");
        // The main area starts at the title's bottom, 46, plus the icon area: 46 + 52 = 98 and 46
        // + 78 = 124. Without an icon area its height does not count and 46 remains.
        QTest::newRow("default icon area") << true << 52 << 98;
        QTest::newRow("main window's icon area") << true << 78 << 124;
        QTest::newRow("no icon area") << false << 52 << 46;
    }
    void theMainAreaFollowsTheTitleAndIconArea()
    {
        QFETCH(bool, hasIconArea);
        QFETCH(int, iconAreaHeight);
        QFETCH(int, clientTop);
        TVistaForm form;
        QRect realigned;
        // Connected before the form is shown, because the signal comes from the layout. The last
        // rectangle received is the one compared.
        connect(&form, &TVistaForm::FormRealign, this, [&](const QRect &r) { realigned = r; });
        form.SetIconAreaHeight(iconAreaHeight);
        form.SetHasIconArea(hasIconArea);
        ShowAt(form, QRect(50, 50, 500, 400));

        QCOMPARE(form.ClientTop(), clientTop);
        QCOMPARE(form.ClientLeft(), 8);
        // 8 pixels stay free at the left, right and bottom: 500 - 16 = 484 wide and, for a top of
        // 98, 400 - 8 - 98 = 294 high.
        QCOMPARE(form.ClientMainPanel()->geometry(), QRect(8, clientTop, 484, 400 - 8 - clientTop));
        // The buttons are laid out from the right, 12 pixels from the window's edge: the close
        // button starts at 446 and the maximise button at 420.
        QCOMPARE(form.CloseButton()->geometry(), QRect(500 - 12 - 42, 1, 42, 18));
        QCOMPARE(form.MaxButton()->geometry(), QRect(500 - 12 - 42 - 26, 1, 26, 18));
        QCOMPARE(form.TitleLabel()->geometry().top(), 6);
        QCOMPARE(form.TitleLabel()->height(), 40);
        // The rectangle begins one pixel below the title and ends 8 pixels before the three
        // buttons, which are 94 wide together: 500 - 12 - 94 - 8 = 386. Its height is 50 for a
        // client top of 98; without an icon area it is -2, an empty rectangle.
        QCOMPARE(realigned, QRect(8, 47, 500 - 12 - 94 - 8, clientTop - 48));
        QCOMPARE(form.IconAreaPanel()->isVisible(), hasIconArea);
    }

    void theBorderIconsChooseTheCaptionButtons_data()
    {
        QTest::addColumn<int>("icons");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<int>("titleRight");
        const int all = TVistaForm::biSystemMenu | TVistaForm::biMinimize | TVistaForm::biMaximize;
        // right() is the last column inside the rectangle, hence 9 for a gap of 8 pixels. The
        // title grows as buttons disappear: it ends at 385 with three, at 437 with the close
        // button alone and at 479 with none.
        QTest::newRow("all three") << all << QList<bool>{true, true, true} << 500 - 12 - 94 - 9;
        QTest::newRow("close only") << int(TVistaForm::biSystemMenu)
                                    << QList<bool>{false, false, true} << 500 - 12 - 42 - 9;
        QTest::newRow("none") << 0 << QList<bool>{false, false, false} << 500 - 12 - 9;
    }
    void theBorderIconsChooseTheCaptionButtons()
    {
        QFETCH(int, icons);
        QFETCH(QList<bool>, visible);
        QFETCH(int, titleRight);
        TVistaForm form;
        form.SetBorderIcons(TVistaForm::TBorderIcons(icons));
        ShowAt(form, QRect(50, 50, 500, 400));
        QCOMPARE(form.MinButton()->isVisible(), visible[0]);
        QCOMPARE(form.MaxButton()->isVisible(), visible[1]);
        QCOMPARE(form.CloseButton()->isVisible(), visible[2]);
        QCOMPARE(form.TitleLabel()->geometry().right(), titleRight);
        if (visible == QList<bool>{false, false, true}) {
            // The close button alone is a strip of its own: both bottom corners rounded.
            const QImage face = form.CloseButton()->Face();
            // The outermost pixels of the last row but one must be fully transparent, which they
            // are only if the rounding cuts in at both sides.
            QCOMPARE(qAlpha(face.pixel(0, face.height() - 2)), 0);
            QCOMPARE(qAlpha(face.pixel(face.width() - 1, face.height() - 2)), 0);
        }
    }

    void theBackgroundCoversTheWindowAfterShowAndResize()
    {
        TVistaForm form;
        ShowAt(form, QRect(50, 50, 500, 400));
        QCOMPARE(form.BackGroundImage()->Image().size(), QSize(500, 400));
        // A visible widget gets its resize event within resize(), so the new background can be
        // checked without running the event loop.
        form.resize(720, 300);
        QCOMPARE(form.BackGroundImage()->Image().size(), QSize(720, 300));
        QCOMPARE(form.BackGroundImage()->geometry(), QRect(0, 0, 720, 300));
        // Only the top corners are cut off.
        QVERIFY(!form.mask().contains(QPoint(0, 0)));
        // (0, 299) is the bottom-left pixel of the 300 high window. It is inside the mask until
        // all corners are set to round, and the mask must change at once, without another resize.
        QVERIFY(form.mask().contains(QPoint(0, 299)));
        form.SetAllCornerRound(true);
        QVERIFY(!form.mask().contains(QPoint(0, 299)));
    }

    void transparencyOutsideZeroToHundredIsIgnored_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("expectedPercent");
        // The alpha is 255 * (100 - percent) / 100 without the fraction: 20 percent gives 204, 50
        // percent gives 127 from 127.5.
        QTest::addColumn<int>("expectedAlpha");
        // Each row starts from 20 percent (alpha 204).
        QTest::newRow("half") << 50 << 50 << 127;
        QTest::newRow("opaque") << 0 << 0 << 255;
        QTest::newRow("invisible") << 100 << 100 << 0;
        QTest::newRow("101 ignored") << 101 << 20 << 204;
        QTest::newRow("-1 ignored") << -1 << 20 << 204;
    }
    void transparencyOutsideZeroToHundredIsIgnored()
    {
        QFETCH(int, percent);
        QFETCH(int, expectedPercent);
        QFETCH(int, expectedAlpha);
        TVistaForm form;
        // A start value other than the default makes an ignored call visible: the old 20 has to
        // survive it.
        form.SetTransparentPercent(20);
        form.SetTransparentPercent(percent);
        QCOMPARE(form.TransparentPercent(), expectedPercent);
        QCOMPARE(qRound(form.windowOpacity() * 255), expectedAlpha);
    }

    void pressingAndDraggingMovesOrResizes_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("expected");
        // The window stands at (100, 100), 400 x 300, with a border of 5.
        QTest::newRow("background inside the border moves")
            << "background" << QPoint(6, 150) << QPoint(30, 20) << QRect(130, 120, 400, 300);
        // Row 294 is the last one above the bottom band, which starts at 300 - 5 = 295, so this
        // press still moves the window.
        QTest::newRow("background in the middle moves")
            << "background" << QPoint(200, 294) << QPoint(-40, 10) << QRect(60, 110, 400, 300);
        // x = 5 still belongs to the border. The left edge follows the mouse by 30 while the right
        // edge stays at 500, so the width shrinks to 370; the vertical part of the drag has no
        // effect.
        QTest::newRow("left border resizes")
            << "background" << QPoint(5, 150) << QPoint(30, 20) << QRect(130, 100, 370, 300);
        // 398 and 297 lie in the right and the bottom band, so both edges follow: 400 + 20 and 300
        // + 10.
        QTest::newRow("bottom-right corner resizes")
            << "background" << QPoint(398, 297) << QPoint(20, 10) << QRect(100, 100, 420, 310);
        // (6, 6) is past the border but too near the corner to start a move, so the drag is
        // ignored.
        QTest::newRow("corner square does nothing")
            << "background" << QPoint(6, 6) << QPoint(30, 20) << QRect(100, 100, 400, 300);
        QTest::newRow("title moves")
            << "title" << QPoint(100, 20) << QPoint(-10, 40) << QRect(90, 140, 400, 300);
        QTest::newRow("a small twitch does not move")
            << "title" << QPoint(100, 20) << QPoint(1, 1) << QRect(100, 100, 400, 300);
    }
    void pressingAndDraggingMovesOrResizes()
    {
        QFETCH(QString, surface);
        QFETCH(QPoint, press);
        QFETCH(QPoint, drag);
        QFETCH(QRect, expected);
        TVistaForm form;
        ShowAt(form, QRect(100, 100, 400, 300));
        QWidget *target =
            surface == "title" ? static_cast<QWidget *>(form.TitleLabel()) : form.BackGroundImage();
        // The table gives points in window coordinates, but the events go straight to a child,
        // which expects its own. The title label does not start at the window's origin, so the
        // point has to be converted.
        const QPoint local = target->mapFrom(&form, press);
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        QTest::mouseMove(target, local + drag);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local + drag);
        QCOMPARE(form.geometry(), expected);
    }

    void maximisingCoversTheWorkAreaWithoutSizingBorder()
    {
        TVistaForm form;
        ShowAt(form, QRect(100, 100, 400, 300));
        QTest::mouseClick(form.MaxButton(), Qt::LeftButton);
        // The window system may carry out the change of state later, so the test keeps asking
        // until it shows or the time runs out.
        QTRY_VERIFY(form.isMaximized());
        QCOMPARE(form.geometry(), form.screen()->availableGeometry());
        QCOMPARE(form.MaxButton()->Glyph(), TCaptionGlyph::Restore);
        const QRect maximised = form.geometry();
        // x = 2 would grab the left border of a normal window. While maximised, pulling it 58
        // pixels inward must leave the geometry as it is.
        QTest::mousePress(form.BackGroundImage(), Qt::LeftButton, {}, QPoint(2, 150));
        QTest::mouseMove(form.BackGroundImage(), QPoint(60, 150));
        QTest::mouseRelease(form.BackGroundImage(), Qt::LeftButton, {}, QPoint(60, 150));
        QCOMPARE(form.geometry(), maximised);

        QTest::mouseDClick(form.TitleLabel(), Qt::LeftButton);
        QTRY_VERIFY(!form.isMaximized());
        QCOMPARE(form.MaxButton()->Glyph(), TCaptionGlyph::Maximize);
    }

    void restoringAfterMaximiseGivesBackTheNormalGeometry_data()
    {
        QTest::addColumn<bool>("byTitle");
        QTest::newRow("maximise button") << false;
        QTest::newRow("double click on the title") << true;
    }

    void restoringAfterMaximiseGivesBackTheNormalGeometry()
    {
        QFETCH(bool, byTitle);
        TVistaForm form;
        // Differs from the work area in position and size, so going back to anything but this
        // rectangle is noticed.
        const QRect normal(120, 90, 420, 310);
        ShowAt(form, normal);
        const auto toggle = [&] {
            if (byTitle)
                QTest::mouseDClick(form.TitleLabel(), Qt::LeftButton);
            else
                QTest::mouseClick(form.MaxButton(), Qt::LeftButton);
        };
        // What the user sees: a window manager may not report an undecorated window as
        // maximised while it gives it the work area.
        toggle();
        QTRY_COMPARE(form.geometry(), form.screen()->availableGeometry());
        QTRY_COMPARE(form.MaxButton()->Glyph(), TCaptionGlyph::Restore);
        toggle();
        QTRY_COMPARE(form.geometry(), normal);
        QCOMPARE(form.MaxButton()->Glyph(), TCaptionGlyph::Maximize);
        // And once more: the second maximise starts from the normal geometry again.
        toggle();
        // A form that stored the maximised rectangle as its normal one would fail in this second
        // round.
        QTRY_COMPARE(form.geometry(), form.screen()->availableGeometry());
        toggle();
        QTRY_COMPARE(form.geometry(), normal);
    }

    void aSkinnedWindowAskedToOpenOffScreenOpensInside()
    {
        TVistaForm form;
        const QRect area = form.screen()->availableGeometry();
        // The request starts 106 pixels above the work area and is 100 taller than it. With a work
        // area 1000 high from 0, that asks for 1100 from -106; the window has to come out 1000
        // high and start at 0.
        ShowAt(form, QRect(area.left() + 40, area.top() - 106, 500, area.height() + 100));
        QVERIFY(area.contains(form.frameGeometry()));
        QCOMPARE(form.height(), area.height());
    }

    void aWindowThatCannotResizeIgnoresTheMaximiseCommands()
    {
        TVistaForm form;
        // Both ways to maximise, the button and the double click on the title, have to respect
        // this setting.
        form.SetCanFormResize(false);
        ShowAt(form, QRect(100, 100, 400, 300));
        QTest::mouseClick(form.MaxButton(), Qt::LeftButton);
        QTest::mouseDClick(form.TitleLabel(), Qt::LeftButton);
        QVERIFY(!form.isMaximized());
    }

    void minimiseMinimisesEveryWindowOfTheProgram()
    {
        // Only the first form's button is clicked; the second has to follow without any input of
        // its own.
        TVistaForm form, other;
        ShowAt(form, QRect(100, 100, 400, 300));
        ShowAt(other, QRect(200, 200, 400, 300));
        QTest::mouseClick(form.MinButton(), Qt::LeftButton);
        QTRY_VERIFY(form.isMinimized());
        QTRY_VERIFY(other.isMinimized());
    }

    void theMouseLightsTheCaptionButtons()
    {
        TVistaForm form;
        ShowAt(form, QRect(100, 100, 400, 300));
        const QImage normal = form.CloseButton()->Face();
        // (20, 9) is about the middle of the 42 x 18 button. The cursor is only placed; the state
        // and the face change in the idle pass that follows.
        QCursor::setPos(form.CloseButton()->mapToGlobal(QPoint(20, 9)));
        IdlePass();
        QCOMPARE(form.CloseButton()->State(), TButtonState::Hot);
        QVERIFY(form.CloseButton()->Face() != normal);
        QCursor::setPos(form.ClientMainPanel()->mapToGlobal(QPoint(50, 50)));
        IdlePass();
        QCOMPARE(form.CloseButton()->State(), TButtonState::Normal);
        QCOMPARE(form.CloseButton()->Face(), normal);
    }

    void aModalWindowReturnsHowItWasClosed_data()
    {
        QTest::addColumn<bool>("byResult");
        QTest::addColumn<int>("expected");
        QTest::newRow("result OK") << true << int(TVistaForm::mrOk);
        QTest::newRow("close button") << false << int(TVistaForm::mrCancel);
    }
    void aModalWindowReturnsHowItWasClosed()
    {
        QFETCH(bool, byResult);
        QFETCH(int, expected);
        TVistaForm form;
        // The timer must be started before ShowModal, which does not return until the form is
        // closed. It fires inside the modal loop, and there either setting the result or clicking
        // the close button ends that loop.
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(QApplication::activeModalWidget() == &form);
            if (byResult)
                form.SetModalResult(TVistaForm::mrOk);
            else
                QTest::mouseClick(form.CloseButton(), Qt::LeftButton);
        });
        QCOMPARE(int(form.ShowModal()), expected);
        QVERIFY(!form.isVisible());
    }

    void theDerivedShowStepRunsAfterTheBase()
    {
        TShowOrderForm form;
        // Without the icon area the client top is 46, which differs both from the starting -1 and
        // from the 98 of a default layout.
        form.SetHasIconArea(false);
        ShowAt(form, QRect(100, 100, 400, 300));
        QCOMPARE(form.BackgroundAtShow, QSize(400, 300));
        QCOMPARE(form.ClientTopAtShow, 46);
    }

    void windowsCanShareOneStyle()
    {
        TVistaForm source, follower;
        QImage picture(80, 40, QImage::Format_RGB888);
        picture.fill(QColor(90, 120, 60));
        source.SetVistaBackPicture(picture);
        source.SetMainAreaColor(QColor(200, 220, 180));
        // Hands the picture and the colour set just before to the style manager; the follower
        // takes them over from there, though it is never shown.
        source.SetAsSharedStyle();

        VistaStyleMan().UpdateAllForms(&source);
        QVERIFY(follower.SharedStyle());
        QCOMPARE(follower.GetUsingBackPicture(), picture);
        QCOMPARE(follower.MainAreaColor(), QColor(200, 220, 180));

        // Once it leaves the shared style, the follower must no longer show the source's picture
        // or colour.
        follower.SetUseSharedStyle(false, true);
        QVERIFY(follower.GetUsingBackPicture() != picture);
        QVERIFY(follower.MainAreaColor() != QColor(200, 220, 180));
        // The style manager outlives both forms, so its picture and colour are emptied for the
        // tests that come after.
        VistaStyleMan().SetSharedStylePicture(QImage());
        VistaStyleMan().SetSharedStyleColor(QColor());
    }

    void aMissingPictureFileChangesNothing()
    {
        TVistaForm form;
        const QImage before = form.GetVistaBackPicture();
        form.LoadVistaBackPictureFile("/nonexistent/picture.png");
        QCOMPARE(form.GetVistaBackPicture(), before);
        // Two null pictures would also compare equal; this makes sure there was a picture to keep.
        QVERIFY(!before.isNull());
    }
};

QTEST_MAIN(TestVistaForm)
#include "tst_vistaform.moc"
