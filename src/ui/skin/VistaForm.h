#pragma once

// TVistaForm: the base of the program's skinned windows. A borderless window with its own title
// bar drawn from a background picture, three caption buttons, an optional icon area below the
// title for tool buttons, and a framed main area for the window's content. It gives back what a
// borderless window loses: moving by the title and background, resizing at the edges, maximising
// to the work area, minimising and closing.
//
// A derived window sets a few properties in its constructor and fills the main area:
//
//     class TFormExample : public TVistaForm {
//     public:
//         TFormExample() {
//             SetCaption("Example");
//             SetHasIconArea(false);
//             resize(480, 320);
//             auto *layout = new QVBoxLayout(ClientMainPanel());
//             layout->addWidget(new QLabel("Hello"));
//         }
//     protected:
//         void FormShow() override { /* runs after the base has laid out and styled */ }
//     };
//
// The base's creation runs before the derived constructor, its show step before FormShow(). Its
// destroy step (leaving the hover dispatcher and the style manager) runs in its destructor, after
// the derived window's: neither calls into a window while it is being destroyed, so the derived
// destructor may rely on the base being whole.

#include "CaptionButtons.h"
#include "SkinBackground.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QEventLoop;

// A picture control: paints its image at its top-left corner.
class TSkinImage : public QWidget
{
public:
    explicit TSkinImage(QWidget *parent) : QWidget(parent) {}
    const QImage &Image() const { return fImage; }
    void SetImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage fImage;
};

// A caption button: its picture is repainted by the window for each state.
class TCaptionButton : public QAbstractButton
{
    Q_OBJECT
public:
    TCaptionButton(TCaptionGlyph glyph, QWidget *parent);
    TCaptionGlyph Glyph() const { return fGlyph; }
    void SetGlyph(TCaptionGlyph glyph) { fGlyph = glyph; }
    TButtonState State() const { return fState; }
    const QImage &Face() const { return fFace; }
    void SetFace(TButtonState state, const QImage &face);
    QSize sizeHint() const override { return fFace.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TCaptionGlyph fGlyph;
    TButtonState fState = TButtonState::Normal;
    QImage fFace;
};

// The title text; with a shadow it is drawn twice, one pixel right and down in grey first.
class TTitleLabel : public QLabel
{
public:
    explicit TTitleLabel(QWidget *parent) : QLabel(parent) {}
    void SetShadowed(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool fShadowed = false;
};

class TVistaForm : public QWidget
{
    Q_OBJECT
public:
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    enum TModalResult { mrNone, mrOk, mrCancel };

    explicit TVistaForm(QWidget *parent = nullptr);
    ~TVistaForm() override;

    // --- the parts a derived window fills ---
    // The main area: give it a layout and the window's controls.
    QFrame *ClientMainPanel() const { return VistaForm_PanelMainArea; }
    // The band between title and main area (hidden without icon area): tool buttons go here;
    // presses on its empty parts move the window like the background.
    QWidget *IconAreaPanel() const { return VistaForm_PanelIconArea; }
    TSkinImage *BackGroundImage() const { return VistaForm_ImageBackGround; }
    TTitleLabel *TitleLabel() const { return VistaForm_LabelHeadTitle; }
    TSkinImage *SmallLogo() const { return VistaForm_SmallLogo; }
    TCaptionButton *MinButton() const { return VistaForm_ImageMin; }
    TCaptionButton *MaxButton() const { return VistaForm_ImageMax; }
    TCaptionButton *CloseButton() const { return VistaForm_ImageClose; }

    // --- properties ---
    // The title shown in the skin's title bar (the system window title is separate).
    QString Caption() const;
    void SetCaption(const QString &caption);
    // Which caption buttons show: minimise, maximise, and close (the system menu).
    void SetBorderIcons(TBorderIcons icons);
    int TransparentPercent() const { return fTransparentPercent; }
    // 0 (opaque) to 100; other values are ignored.
    void SetTransparentPercent(int percent);
    void SetCanFormResize(bool value);
    // The side margin of the layout; the main area lies 2 pixels further in.
    int WinBorderWidth() const { return fWinBorderWidth - 2; }
    void SetAllCornerRound(bool value);
    bool SharedStyle() const { return fSharedStyle; }
    QColor MainAreaColor() const;
    // Also becomes the window's own main-area colour, to which RestoreBackColor returns.
    void SetMainAreaColor(QColor color);
    bool UseSharedColor() const { return fUseSharedColor; }
    void SetHasIconArea(bool value);
    void SetIconAreaHeight(int value);
    int ClientTop() const { return fClientTop; }
    int ClientLeft() const { return fClientLeft; }

    // --- operations ---
    // Lays out title, logo, caption buttons, icon area and main area.
    void PositionInit();
    // Region, background, frame and window colour for the current size.
    void SetVistaStyle();
    // The caption buttons in their normal state.
    void ShowMenuButtons();
    void ForceUpdateAll();
    // ForceUpdateAll when the window is visible or `forceUpdate` is set.
    void UpdateAll(bool forceUpdate);
    void DrawTitleShadow();
    const QImage &GetVistaBackPicture() const { return fBackBitmapInner; }
    const QImage &GetUsingBackPicture() const;
    void SetVistaBackPicture(const QImage &picture);
    // Changes nothing when the file is missing or not a picture.
    void LoadVistaBackPictureFile(const QString &imageFile);
    void RestoreBackColor();
    // This window's picture and main-area colour become the shared style.
    void SetAsSharedStyle();
    void SetUseSharedStyle(bool value, bool refreshNow);

    // Shows the window modally and returns how it was closed: the result set by
    // SetModalResult, or mrCancel when it was closed any other way.
    TModalResult ShowModal();
    // Closes a modal window with `result` (the close can still be refused in closeEvent).
    void SetModalResult(TModalResult result);

signals:
    // After each layout, with the icon area's rectangle.
    void FormRealign(const QRect &iconArea);

protected:
    // The derived window's show step, after the base's.
    virtual void FormShow() {}

    void showEvent(QShowEvent *event) final;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TVistaStyleMan;

    void VistaForm_ImageMinClick();
    void VistaForm_ImageMaxClick();
    void VistaForm_ImageCloseClick();
    void VistaForm_ImageMinMouseDown(TCaptionButton *button);
    void VistaForm_ImageMinMouseUp(TCaptionButton *button);
    void VistaForm_LabelHeadTitleDblClick();
    void ImageMouseEnter(QWidget *control);
    void ImageMouseLeave(QWidget *control);

    bool IsGrabSurface(QObject *object) const;
    bool GrabSurfaceEvent(QWidget *surface, QEvent *event);
    void BeginDrag(Qt::Edges edges, QPoint globalPos);
    void ContinueDrag(QPoint globalPos);
    Qt::Edges ResizeEdgesAt(QPoint windowPos) const;
    QList<TCaptionButton *> VisibleCaptionButtons() const;
    TCaptionColors CaptionColors() const;
    void PaintCaptionButton(TCaptionButton *button, TButtonState state);
    void PaintMainArea(QColor color);
    void FitToWorkArea();
    bool ShownMaximised() const;
    void RestyleIfShown();

    TSkinImage *VistaForm_ImageBackGround;
    TTitleLabel *VistaForm_LabelHeadTitle;
    TCaptionButton *VistaForm_ImageMin;
    TCaptionButton *VistaForm_ImageMax;
    TCaptionButton *VistaForm_ImageClose;
    TSkinImage *VistaForm_SmallLogo;
    QWidget *VistaForm_PanelIconArea;
    QFrame *VistaForm_PanelMainArea;

    TBorderIcons fBorderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    int fTransparentPercent = 0;
    bool fCanFormResize = true;
    int fWinBorder = 5;
    int fWinBorderWidth = 8;
    bool fAllCornerRound = false;
    QColor fButtonHotColor = kButtonHotColor;
    QColor fCloseButtonHotColor = kCloseButtonHotColor;
    QColor fCloseButtonColor = kCloseButtonColor;
    bool fSharedStyle = false;
    bool fUseSharedColor = true;
    int fTitleHeight = 40;
    int fTitleGradientLevel = 30;
    double fTitleGamma = 1.0;
    bool fHasIconArea = true;
    int fIconAreaHeight = 52;
    int fClientTop = 0;
    int fClientLeft = 0;
    bool fIsShadowTitle = false;
    bool fPanelTitleClicked = false;
    bool fDestroying = false;
    QImage fBackBitmapInner;
    QColor FBackColorInner;

    // A press on the background or title waits for the mouse to move before the move starts,
    // so that a double click still reaches the window.
    struct TDrag {
        bool Armed = false;  // a move press waiting for the first movement
        bool Manual = false; // the window follows the mouse itself (no system move)
        Qt::Edges Edges;     // empty for a move
        QPoint StartGlobal;
        QRect StartGeometry;
    } fDrag;
    // The geometry before the maximise command, given back when the window returns to normal:
    // not every window manager restores a borderless window's size by itself.
    QRect fNormalGeometry;

    TModalResult fModalResult = mrNone;
    QPointer<QEventLoop> fModalLoop;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TVistaForm::TBorderIcons)
