/*
 * Implements a frameless window that paints its own background, title and caption buttons and
 * handles moving, resizing, maximising and modal showing itself. PositionInit places the children,
 * SetVistaStyle then renders the background from that layout, and ShowMenuButtons paints the
 * button faces; this order matters because the later steps read what the earlier ones set. Hover
 * changes come from the MultiOnIdle dispatcher, while presses and moves on the background, title
 * and icon area pass through the event filter into GrabSurfaceEvent, which keeps its progress in
 * fDrag. Picture and main-area colour are the window's own or those held by VistaStyleMan, as
 * fSharedStyle says.
 */
#include "VistaForm.h"

#include "MultiOnIdle.h"
#include "SkinColors.h"
#include "SkinFrame.h"
#include "VistaStyleMan.h"
#include "WindowEdges.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/ScreenFit.h"
#include "ui/widgets/UiResources.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSvgRenderer>
#include <QWindow>
#include <algorithm>

namespace
{

const QColor kDesignWindowColor(33, 84, 171);
const QColor kDesignMainAreaColor(238, 242, 246);
constexpr QSize kDesignSize(586, 455);
constexpr QSize kDesignMinimumSize(140, 80);
constexpr int kLogoSize = 32;
// Movement, in pixels, after which a press on the background becomes a move.
constexpr int kMoveThreshold = 3;

QImage LogoPicture()
{
    InitUiResources();
    QImage image(kLogoSize, kLogoSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the logo is drawn over it.
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/skin/logo.svg"));
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

Qt::CursorShape CursorFor(Qt::Edges edges)
{
    // Corners are tested before single edges, because the edge tests below use a bit mask and
    // would match a corner too: left plus top would get the horizontal cursor.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void SetBackgroundColor(QWidget *widget, QColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

void TSkinImage::SetImage(const QImage &image)
{
    fImage = image;
    update();
}

void TSkinImage::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, fImage);
}

TCaptionButton::TCaptionButton(TCaptionGlyph glyph, QWidget *parent)
    : QAbstractButton(parent), fGlyph(glyph)
{
    // Without focus, a click on a caption button does not take the keyboard away from the control
    // the user is working in.
    setFocusPolicy(Qt::NoFocus);
    // The size is fixed here. Maximise and restore share the small size, so swapping these glyphs
    // later does not upset the layout.
    resize(glyph == TCaptionGlyph::Close ? kCloseCaptionButton : kSmallCaptionButton);
}

// The button only shows the face it is given; the form paints it, since the picture depends on the
// neighbouring buttons and the background colour.
void TCaptionButton::SetFace(TButtonState state, const QImage &face)
{
    fState = state;
    fFace = face;
    update();
}

void TCaptionButton::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, fFace);
}

void TTitleLabel::SetShadowed(bool value)
{
    fShadowed = value;
    update();
}

void TTitleLabel::paintEvent(QPaintEvent *)
{
    // A title longer than its room ends in an ellipsis: cut off without one, it would read as
    // complete (the caption buttons' room grows with the scale factor).
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, contentsRect().width());
    if (!fShadowed) {
        style()->drawItemText(&painter, contentsRect(), alignment(), palette(), isEnabled(), shown,
                              foregroundRole());
        return;
    }
    // Centred on the height of a capital so that the shadowed title sits where the plain one does.
    const int capital = metrics.tightBoundingRect(QStringLiteral("W")).height();
    // The baseline is the lower edge of the centred capital: with a height of 30 and a capital of
    // 11 it is 20, and the letter fills rows 9 to 20.
    const int baseline = (height() + capital) / 2;
    const int x = contentsRect().left();
    // The grey copy goes first, one pixel right and down, so that the title proper is drawn over
    // it.
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(x + 1, baseline + 1, shown);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(x, baseline, shown);
}

// Creates the children without a Qt layout; their places come from PositionInit. It is called at
// the end because a hidden widget gets its resize event only when it is about to be shown.
TVistaForm::TVistaForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      VistaForm_ImageBackGround(new TSkinImage(this)),
      VistaForm_LabelHeadTitle(new TTitleLabel(this)),
      VistaForm_ImageMin(new TCaptionButton(TCaptionGlyph::Minimize, this)),
      VistaForm_ImageMax(new TCaptionButton(TCaptionGlyph::Maximize, this)),
      VistaForm_ImageClose(new TCaptionButton(TCaptionGlyph::Close, this)),
      VistaForm_SmallLogo(new TSkinImage(this)), VistaForm_PanelIconArea(new QWidget(this)),
      VistaForm_PanelMainArea(new QFrame(this))
{
    resize(kDesignSize);
    setMinimumSize(kDesignMinimumSize);
    setFont(TahomaFont(15));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, kDesignWindowColor);
    windowPalette.setColor(QPalette::WindowText, kSkinNavy);
    setPalette(windowPalette);

    VistaForm_ImageBackGround->setObjectName(QStringLiteral("VistaForm_ImageBackGround"));
    VistaForm_LabelHeadTitle->setObjectName(QStringLiteral("VistaForm_LabelHeadTitle"));
    VistaForm_ImageMin->setObjectName(QStringLiteral("VistaForm_ImageMin"));
    VistaForm_ImageMax->setObjectName(QStringLiteral("VistaForm_ImageMax"));
    VistaForm_ImageClose->setObjectName(QStringLiteral("VistaForm_ImageClose"));
    VistaForm_SmallLogo->setObjectName(QStringLiteral("VistaForm_SmallLogo"));
    VistaForm_PanelIconArea->setObjectName(QStringLiteral("VistaForm_PanelIconArea"));
    VistaForm_PanelMainArea->setObjectName(QStringLiteral("VistaForm_PanelMainArea"));

    // The background covers the whole window, so it has to lie below its siblings or it would hide
    // them.
    VistaForm_ImageBackGround->lower();
    VistaForm_LabelHeadTitle->setFont(TahomaFont(15, true));
    VistaForm_LabelHeadTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    VistaForm_LabelHeadTitle->setTextFormat(Qt::PlainText);
    VistaForm_SmallLogo->resize(kLogoSize, kLogoSize);
    VistaForm_SmallLogo->SetImage(LogoPicture());
    VistaForm_PanelMainArea->setFrameStyle(QFrame::Panel | QFrame::Raised);
    VistaForm_PanelMainArea->setAutoFillBackground(true);
    PaintMainArea(kDesignMainAreaColor);
    // The window's own colour is kept apart from the one on display, so RestoreBackColor can bring
    // it back after a shared colour was painted over it.
    FBackColorInner = kDesignMainAreaColor;

    for (QWidget *surface :
         {static_cast<QWidget *>(VistaForm_ImageBackGround),
          static_cast<QWidget *>(VistaForm_LabelHeadTitle), VistaForm_PanelIconArea}) {
        // Without tracking, Qt reports moves only while a button is down, and the resize cursor
        // could not follow the mouse along the border.
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
    // Pressed and released only change the face; the commands hang on clicked, which Qt emits
    // after released. The button's face is therefore updated before its command runs.
    for (TCaptionButton *button : {VistaForm_ImageMin, VistaForm_ImageMax, VistaForm_ImageClose}) {
        connect(button, &QAbstractButton::pressed, this,
                [this, button] { VistaForm_ImageMinMouseDown(button); });
        connect(button, &QAbstractButton::released, this,
                [this, button] { VistaForm_ImageMinMouseUp(button); });
    }
    connect(VistaForm_ImageMin, &QAbstractButton::clicked, this,
            &TVistaForm::VistaForm_ImageMinClick);
    connect(VistaForm_ImageMax, &QAbstractButton::clicked, this,
            &TVistaForm::VistaForm_ImageMaxClick);
    connect(VistaForm_ImageClose, &QAbstractButton::clicked, this,
            &TVistaForm::VistaForm_ImageCloseClick);
    for (QScreen *screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, &TVistaForm::FitToWorkArea);

    // The own picture is there even under the shared style, for a window that leaves it later.
    fBackBitmapInner = DefaultSkinPicture();
    if (VistaStyleMan().AllFormSameStyle()) {
        fSharedStyle = true;
        // An invalid colour means that no shared one is set; the design colour then stays.
        if (VistaStyleMan().SharedStyleColor().isValid())
            PaintMainArea(VistaStyleMan().SharedStyleColor());
    }
    // Done once the buttons exist, because the hover methods repaint them. The destructor takes
    // the registration back, naming the same enter method as the key.
    ImageHoverInsert(this, &TVistaForm::ImageMouseEnter, &TVistaForm::ImageMouseLeave, QString());
    VistaStyleMan().AddForm(this);
    PositionInit();
}

TVistaForm::~TVistaForm()
{
    // Set first, so that a late event or style call during destruction returns early instead of
    // painting children that are about to go.
    fDestroying = true;
    ImageHoverDelete(this, &TVistaForm::ImageMouseEnter);
    VistaStyleMan().DelForm(this);
}

// --- properties ---

QString TVistaForm::Caption() const
{
    return VistaForm_LabelHeadTitle->text();
}

void TVistaForm::SetCaption(const QString &caption)
{
    VistaForm_LabelHeadTitle->setText(caption);
}

void TVistaForm::SetBorderIcons(TBorderIcons icons)
{
    fBorderIcons = icons;
    // The layout sets which buttons are visible, and a button's rounded ends depend on its place
    // among the visible ones, so the faces are painted afterwards.
    PositionInit();
    ShowMenuButtons();
}

void TVistaForm::SetTransparentPercent(int percent)
{
    // Values out of range are ignored, not clamped. The opacity is cut to steps of 1/255: 30
    // percent gives 70 * 255 / 100 = 178, thus about 0.698.
    if (percent < 0 || percent > 100)
        return;
    fTransparentPercent = percent;
    setWindowOpacity(((100 - percent) * 255 / 100) / 255.0);
}

void TVistaForm::SetCanFormResize(bool value)
{
    fCanFormResize = value;
}

void TVistaForm::SetAllCornerRound(bool value)
{
    fAllCornerRound = value;
    RestyleIfShown();
}

QColor TVistaForm::MainAreaColor() const
{
    return VistaForm_PanelMainArea->palette().color(QPalette::Window);
}

// Sets the colour on display and the window's own one, also under the shared style; PaintMainArea
// alone changes only what is shown.
void TVistaForm::SetMainAreaColor(QColor color)
{
    PaintMainArea(color);
    FBackColorInner = color;
}

void TVistaForm::PaintMainArea(QColor color)
{
    SetBackgroundColor(VistaForm_PanelMainArea, color);
}

void TVistaForm::SetHasIconArea(bool value)
{
    fHasIconArea = value;
    PositionInit();
    RestyleIfShown();
}

void TVistaForm::SetIconAreaHeight(int value)
{
    fIconAreaHeight = value;
    PositionInit();
    RestyleIfShown();
}

// --- layout and style ---

void TVistaForm::PositionInit()
{
    // b is the inset at the top, s the one at the sides, and t the first row below the title.
    const int b = WinBorderWidth();
    const int s = fWinBorderWidth;
    const int t = b + fTitleHeight;

    VistaForm_ImageBackGround->setGeometry(rect());

    // Places the strip from right to left. With a width of 586 and s = 4 it starts at 578: close
    // goes to 536, maximise to 510, minimise to 484. A hidden button takes no width, so the next
    // one closes the gap.
    int x = width() - s - 4;
    const std::pair<TCaptionButton *, bool> buttons[] = {
        {VistaForm_ImageClose, fBorderIcons.testFlag(biSystemMenu)},
        {VistaForm_ImageMax, fBorderIcons.testFlag(biMaximize)},
        {VistaForm_ImageMin, fBorderIcons.testFlag(biMinimize)}};
    for (const auto &[button, visible] : buttons) {
        if (visible)
            x -= button->width();
        button->move(x, 1);
        button->setVisible(visible);
    }
    const int leftmostButton = x;

    VistaForm_SmallLogo->move(s + 2, b + (fTitleHeight - kLogoSize) / 2 - 1);
    // Asks isHidden rather than isVisible: before the window is first shown its children are not
    // visible yet, though they will be. The 8 pixels separate the title from the logo or the
    // border.
    const int titleLeft =
        (VistaForm_SmallLogo->isHidden() ? s : VistaForm_SmallLogo->geometry().right() + 1) + 8;
    VistaForm_LabelHeadTitle->setGeometry(titleLeft, b, std::max(0, leftmostButton - 8 - titleLeft),
                                          fTitleHeight);

    fClientTop = t + (fHasIconArea ? fIconAreaHeight : 0);
    fClientLeft = s;
    // Taking the smaller height leaves the larger of b and s free below the main area. The clamps
    // to 0 further down keep a very small window from producing negative sizes.
    const int mainHeight = std::min(height() - fClientTop - b, height() - s - fClientTop);
    VistaForm_PanelMainArea->setGeometry(s, fClientTop, std::max(0, width() - 2 * s),
                                         std::max(0, mainHeight));

    // The signal carries this rectangle even without an icon area. Then fClientTop equals t and
    // the height is -2, so receivers get an empty rectangle and should be ready for it.
    const QRect iconArea(s, t + 1, leftmostButton - s, fClientTop - 1 - (t + 1));
    if (fHasIconArea)
        VistaForm_PanelIconArea->setGeometry(iconArea);
    VistaForm_PanelIconArea->setVisible(fHasIconArea);
    emit FormRealign(iconArea);
}

const QImage &TVistaForm::GetUsingBackPicture() const
{
    // The background and the button colours both ask here, so they agree on the picture. The own
    // picture stays stored while the shared one is in use.
    return fSharedStyle ? VistaStyleMan().SharedStylePicture() : fBackBitmapInner;
}

// Renders the background for the present size and layout. PositionInit must have run for this
// size, because fClientTop and the main panel's geometry are read here.
void TVistaForm::SetVistaStyle()
{
    if (fDestroying)
        return;
    // Painted once at the end instead of once per step.
    setUpdatesEnabled(false);
    const QRegion region = SkinWindowRegion(size(), fAllCornerRound);
    // The mask is set only when it differs, which spares the window system a reshape when only the
    // colours change.
    if (mask() != region)
        setMask(region);
    const QImage &picture = GetUsingBackPicture();
    const TBackgroundLayout layout{WinBorderWidth() + fTitleHeight, fClientTop, fTitleGradientLevel,
                                   fTitleGamma};
    QImage background = RenderSkinBackground(picture, size(), layout);
    // No picture or an empty window gives a null image, and the previous background is then kept.
    // The frame is drawn before the image is handed over, so the widget shows both together.
    if (!background.isNull()) {
        DrawSkinFrame(background, VistaForm_PanelMainArea->geometry(), fAllCornerRound);
        VistaForm_ImageBackGround->SetImage(background);
    }
    QPalette windowPalette = palette();
    // Without a picture the sample is the palette's own window colour, so this assignment changes
    // nothing.
    windowPalette.setColor(QPalette::Window, CaptionColors().Sample);
    setPalette(windowPalette);
    setUpdatesEnabled(true);
    if (fIsShadowTitle)
        DrawTitleShadow();
}

void TVistaForm::RestyleIfShown()
{
    // A hidden window needs no work now: showEvent lays it out and styles it in full.
    if (isVisible())
        SetVistaStyle();
}

TCaptionColors TVistaForm::CaptionColors() const
{
    TCaptionColors colors;
    const QImage &picture = GetUsingBackPicture();
    colors.HasPicture = !picture.isNull();
    // Reads the unscaled picture, not the rendered background, so gloss and gamma do not enter the
    // sample. In a 650 x 120 picture this is (617, 12); a 20 x 5 one is clamped to (0, 4).
    colors.Sample = colors.HasPicture ? picture.pixelColor(std::max(0, picture.width() - 33),
                                                           std::min(12, picture.height() - 1))
                                      : palette().color(QPalette::Window);
    colors.ButtonHot = fButtonHotColor;
    colors.CloseHot = fCloseButtonHotColor;
    colors.Close = fCloseButtonColor;
    return colors;
}

QList<TCaptionButton *> TVistaForm::VisibleCaptionButtons() const
{
    QList<TCaptionButton *> visible;
    // Listed from left to right as PositionInit places them, because the index in this list
    // becomes the position in the strip.
    for (TCaptionButton *button : {VistaForm_ImageMin, VistaForm_ImageMax, VistaForm_ImageClose}) {
        if (!button->isHidden())
            visible.append(button);
    }
    return visible;
}

void TVistaForm::PaintCaptionButton(TCaptionButton *button, TButtonState state)
{
    if (fDestroying)
        return;
    const QList<TCaptionButton *> visible = VisibleCaptionButtons();
    // The glyph is refreshed at each painting, so a maximise or restore that came from the window
    // manager shows as well.
    if (button == VistaForm_ImageMax)
        button->SetGlyph(ShownMaximised() ? TCaptionGlyph::Restore : TCaptionGlyph::Maximize);
    // Expects a visible button, as a hidden one would have index -1. With only close shown this is
    // position 0 of 1.
    const TStripPlace place = StripPlace(int(visible.indexOf(button)), int(visible.size()));
    // The leading colons pick the free painting function; the member of the same name would hide
    // it here.
    button->SetFace(state, ::PaintCaptionButton(button->Glyph(), place, state, CaptionColors()));
}

void TVistaForm::ShowMenuButtons()
{
    // Resets the visible buttons to normal, even one under the mouse, which turns hot again at its
    // next enter.
    for (TCaptionButton *button : VisibleCaptionButtons())
        PaintCaptionButton(button, TButtonState::Normal);
}

void TVistaForm::ForceUpdateAll()
{
    // Layout, background and faces, in this order: the style needs the new geometry, and the faces
    // need to know which buttons are visible.
    PositionInit();
    SetVistaStyle();
    ShowMenuButtons();
}

void TVistaForm::UpdateAll(bool forceUpdate)
{
    // Hidden windows are skipped unless forced, since showing them does the same work.
    if (isVisible() || forceUpdate)
        ForceUpdateAll();
}

void TVistaForm::DrawTitleShadow()
{
    VistaForm_LabelHeadTitle->SetShadowed(fIsShadowTitle);
}

// --- pictures and the shared style ---

void TVistaForm::SetVistaBackPicture(const QImage &picture)
{
    // Stored under the shared style too; the redraw then still shows the shared picture, and this
    // one appears when the window leaves that style.
    fBackBitmapInner = picture;
    UpdateAll(false);
}

void TVistaForm::LoadVistaBackPictureFile(const QString &imageFile)
{
    const QImage picture(imageFile);
    // An unreadable file gives a null image, and the present picture then stays.
    if (!picture.isNull())
        SetVistaBackPicture(picture);
}

void TVistaForm::RestoreBackColor()
{
    PaintMainArea(FBackColorInner);
}

void TVistaForm::SetAsSharedStyle()
{
    // Passes on the window's own picture and colour, even when it is showing the shared ones
    // itself.
    VistaStyleMan().SetSharedStylePicture(fBackBitmapInner);
    VistaStyleMan().SetSharedStyleColor(FBackColorInner);
}

void TVistaForm::SetUseSharedStyle(bool value, bool refreshNow)
{
    if (value == fSharedStyle)
        return;
    fSharedStyle = value;
    if (value) {
        if (VistaStyleMan().SharedStyleColor().isValid())
            PaintMainArea(VistaStyleMan().SharedStyleColor());
    } else {
        RestoreBackColor();
    }
    // The main-area colour has changed already. A caller that passes false can change several
    // settings and refresh the background and buttons once at the end.
    if (refreshNow)
        UpdateAll(false);
}

// --- modal showing ---

TVistaForm::TModalResult TVistaForm::ShowModal()
{
    // Cleared first, so that the result of an earlier showing is not returned again.
    fModalResult = mrNone;
    // Modality takes effect when a window is shown, so a visible one is shown anew.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    // Set only after the window is shown, so the hide above finds no loop to quit. The loop lives
    // on this stack frame, so the pointer is cleared as soon as exec returns.
    fModalLoop = &loop;
    // A handler run by show may have closed the window already. Its hide event is then past, and a
    // loop started now would have nothing to end it.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    fModalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    // A window closed without a result, for instance by its close button, counts as cancelled.
    return fModalResult == mrNone ? mrCancel : fModalResult;
}

void TVistaForm::SetModalResult(TModalResult result)
{
    fModalResult = result;
    // Closing hides the window, and hideEvent quits the loop. If the close is refused, the result
    // is taken back, or a later plain close would return it. Outside ShowModal the value is only
    // stored.
    if (result != mrNone && fModalLoop && !close())
        fModalResult = mrNone;
}

// --- events ---

void TVistaForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar gets a spontaneous show: it is already styled.
    if (event->spontaneous())
        return;
    KeepOnScreen(this);
    UpdateAll(false);
    // Comes last, so FormShow finds the window laid out and painted.
    FormShow();
}

void TVistaForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and must not end
    // the modal loop.
    if (!event->spontaneous() && fModalLoop)
        fModalLoop->quit();
}

void TVistaForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The new layout has to precede the style, which reads the main area's geometry for the frame.
    PositionInit();
    SetVistaStyle();
    // The maximise command's outcome may only show in the size: the glyph follows it.
    if (fNormalGeometry.isValid())
        ShowMenuButtons();
}

void TVistaForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    FitToWorkArea();
    ShowMenuButtons();
    // Fitted to the work area while maximised, the window manager may take that geometry for
    // the normal one: back to normal, the window takes the geometry it had before.
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    // Minimising a maximised window keeps the maximised flag in the new state, so it does not
    // count as leaving that state.
    const bool leftMaximised =
        (change->oldState() & Qt::WindowMaximized) && windowState() == Qt::WindowNoState;
    if (leftMaximised && fNormalGeometry.isValid()) {
        // The stored geometry is cleared only afterwards, because the resize event caused by this
        // call repaints the glyph only while it is valid.
        if (geometry() != fNormalGeometry)
            setGeometry(fNormalGeometry);
        fNormalGeometry = QRect();
    }
}

bool TVistaForm::ShownMaximised() const
{
    // A window manager may give an undecorated window the work area without reporting it as
    // maximised: covering the work area after the maximise command counts as maximised too.
    return isMaximized() ||
           (fNormalGeometry.isValid() && screen() && geometry() == screen()->availableGeometry());
}

// Checked when the window becomes maximised and when the work area changes, not on every move:
// a window manager whose work area differs from the screen's by a pixel would otherwise be
// fought over the window's geometry without end.
void TVistaForm::FitToWorkArea()
{
    if (!isMaximized() || !screen())
        return;
    const QRect workArea = screen()->availableGeometry();
    // Setting the geometry only when it differs avoids needless requests to the window manager.
    if (geometry() != workArea)
        setGeometry(workArea);
}

// --- caption buttons ---

void TVistaForm::VistaForm_ImageMinClick()
{
    // Minimises the program's visible windows and dialogs together, not just this one. The type
    // test leaves out popups, tool windows and tool tips.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            window->showMinimized();
    }
}

void TVistaForm::VistaForm_ImageMaxClick()
{
    if (!fCanFormResize)
        return;
    if (ShownMaximised()) {
        showNormal();
        // showNormal can trigger changeEvent, which may already have restored this geometry and
        // cleared it, hence the test. The explicit call covers a window manager that chose another
        // place.
        if (fNormalGeometry.isValid())
            setGeometry(fNormalGeometry);
        fNormalGeometry = QRect();
    } else {
        // Recorded before maximising, since afterwards geometry() is the work area. A valid value
        // here also tells ShownMaximised that the maximise command was given.
        fNormalGeometry = geometry();
        showMaximized();
    }
    ShowMenuButtons();
}

void TVistaForm::VistaForm_ImageCloseClick()
{
    // close() asks closeEvent first, so the window may stay open. When it does close a modal
    // window, ShowModal returns.
    close();
}

void TVistaForm::VistaForm_ImageMinMouseDown(TCaptionButton *button)
{
    PaintCaptionButton(button, TButtonState::Pressed);
}

void TVistaForm::VistaForm_ImageMinMouseUp(TCaptionButton *button)
{
    // Qt also emits released when the held mouse is dragged off the button, so the cursor's
    // position decides between hot and normal.
    const bool stillOver = button->rect().contains(button->mapFromGlobal(QCursor::pos()));
    PaintCaptionButton(button, stillOver ? TButtonState::Hot : TButtonState::Normal);
}

void TVistaForm::VistaForm_LabelHeadTitleDblClick()
{
    VistaForm_ImageMaxClick();
}

void TVistaForm::ImageMouseEnter(QWidget *control)
{
    // The dispatcher reports controls of all the program's windows; the cast and the window test
    // pick out this window's caption buttons.
    auto *button = qobject_cast<TCaptionButton *>(control);
    if (button && button->window() == this)
        PaintCaptionButton(button, TButtonState::Hot);
}

void TVistaForm::ImageMouseLeave(QWidget *control)
{
    auto *button = qobject_cast<TCaptionButton *>(control);
    if (button && button->window() == this)
        PaintCaptionButton(button, TButtonState::Normal);
}

// --- moving and resizing ---

bool TVistaForm::IsGrabSurface(QObject *object) const
{
    // These children lie over the form and receive the mouse in its place. The main area, logo and
    // caption buttons are left out and keep their own mouse handling.
    return object == VistaForm_ImageBackGround || object == VistaForm_LabelHeadTitle ||
           object == VistaForm_PanelIconArea;
}

Qt::Edges TVistaForm::ResizeEdgesAt(QPoint windowPos) const
{
    // With no edges to offer, a press at the border falls through to the test for a move, and the
    // cursor stays an arrow.
    if (!fCanFormResize || ShownMaximised() || isFullScreen())
        return {};
    return BorderEdgesAt(windowPos, size(), fWinBorder);
}

bool TVistaForm::eventFilter(QObject *watched, QEvent *event)
{
    // The cast holds because the filter is installed on widgets only, and IsGrabSurface has just
    // named which.
    if (!fDestroying && IsGrabSurface(watched))
        return GrabSurfaceEvent(static_cast<QWidget *>(watched), event);
    return QWidget::eventFilter(watched, event);
}

// Drives a drag through fDrag: a press arms a move, enough movement starts it, and Manual marks a
// drag that the form carries out itself. Returning true keeps the event from the surface.
bool TVistaForm::GrabSurfaceEvent(QWidget *surface, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // Without the left button only the cursor is adjusted, and the event goes on to the
        // surface.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            surface->setCursor(CursorFor(ResizeEdgesAt(mapFromGlobal(global))));
            return false;
        }
        // Horizontal and vertical distance are added, so 2 right and 1 down already start the
        // move. Disarming it means the system is asked once for each press, not at each further
        // mouse move.
        if (fDrag.Armed && (global - fDrag.StartGlobal).manhattanLength() >= kMoveThreshold) {
            fDrag.Armed = false;
            fDrag.Manual = !(windowHandle() && windowHandle()->startSystemMove());
        }
        // Runs in the same event that started the move. The offset counts from the press, so the
        // pixels spent on the threshold are not lost.
        if (fDrag.Manual)
            ContinueDrag(global);
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint global = mouse->globalPosition().toPoint();
        const QPoint point = mapFromGlobal(global);
        // Clears what an earlier drag left behind, since its release may have gone to the system
        // instead of this filter.
        fDrag = {};
        // Resizing takes precedence over moving: the top border belongs to both the frame and the
        // title.
        if (const Qt::Edges edges = ResizeEdgesAt(point)) {
            fPanelTitleClicked = false;
            BeginDrag(edges, global);
            return true;
        }
        const bool moves = surface == VistaForm_LabelHeadTitle
                               ? point.y() > fWinBorder
                               : StartsMoveAt(point, size(), fWinBorder);
        // Kept after the release, because Qt delivers press, release and then the double click,
        // which reads it to see whether the first press was in the moving zone.
        fPanelTitleClicked = moves;
        if (moves)
            fDrag = {true, false, {}, global, geometry()};
        return true;
    }
    case QEvent::MouseButtonRelease:
        fDrag = {};
        return false;
    case QEvent::MouseButtonDblClick:
        // On the title a double click counts anywhere; on the other surfaces only if the press
        // before it could have started a move, so not at a resizing edge.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            (surface == VistaForm_LabelHeadTitle || fPanelTitleClicked)) {
            VistaForm_LabelHeadTitleDblClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TVistaForm::BeginDrag(Qt::Edges edges, QPoint globalPos)
{
    // Filled before the system is asked, so the start values are ready if the form has to follow
    // the mouse itself. Unlike a move, a resize begins at the press without a threshold.
    fDrag = {false, false, edges, globalPos, geometry()};
    // Without a window manager the system cannot resize: follow the mouse ourselves.
    fDrag.Manual = !(windowHandle() && windowHandle()->startSystemResize(edges));
}

void TVistaForm::ContinueDrag(QPoint globalPos)
{
    // Works from the geometry at the press and the whole offset since then, not from the last
    // step, so small errors do not add up during the drag.
    const QRect target = DraggedGeometry(fDrag.StartGeometry, fDrag.Edges,
                                         globalPos - fDrag.StartGlobal, minimumSize());
    // A move leaves the size alone and so causes no resize event, which would lay out and render
    // the window again at each step.
    if (fDrag.Edges)
        setGeometry(target);
    else
        move(target.topLeft());
}
