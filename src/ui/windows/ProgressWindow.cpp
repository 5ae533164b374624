/*
 * Shows a run's progress from the view m_model keeps: labels, two bars, an animation and the Pause
 * and Stop buttons. ShowView copies that view into the widgets and ends in ShowPauseState, which
 * adds what depends on PauseFlag. The buttons and the close box don't halt anything themselves:
 * they set the shared PauseFlag and StopFlag, which the running work has to read. From step 5 on,
 * Stop and the close box really close the window, and ShowSummary reopens it as a modal dialog.
 */
#include "ProgressWindow.h"

#include "core/runloop/RunFlags.h"
#include "engine/ProgressTexts.h"
#include "ui/skin/SkinColors.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/IconPictures.h"
#include "ui/widgets/ProgressAnimation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace
{

constexpr QSize kProgressDesignSize(500, 383);
const QColor kRed(255, 0, 0);
// Room kept on each side of the labels and bars, besides the skin's border.
constexpr int kSideRoom = 23;

// Works on a copy of the label's own palette, so its other colours stay as they are.
void SetTextColor(QLabel *label, QColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Changes the text only when it differs: the copy loop asks after every chunk.
void SetText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// The range must come first, because QProgressBar ignores a value outside its range: going from
// 100 of 100 to 250 of 400, setValue(250) would be lost while the maximum is still 100.
void SetBar(QProgressBar *bar, int value, int maximum)
{
    if (bar->maximum() != maximum)
        bar->setRange(0, maximum);
    if (bar->value() != value)
        bar->setValue(value);
}

} // namespace

TProgressForm::TProgressForm(TSpeedControl::TTickSource tickSource) : m_model(std::move(tickSource))
{
    setObjectName(QStringLiteral("ProgressForm"));
    SetHasIconArea(false);
    SetBorderIcons(biSystemMenu);
    SetCanFormResize(false);
    resize(kProgressDesignSize);
    setFixedSize(kProgressDesignSize);
    setFont(TahomaFont(13, true));

    QWidget *area = ClientMainPanel();
    // The side room counts twice, once per side: with a skin border of 4 the width is 500 - 2 * (4
    // + 23) = 446.
    const int width = kProgressDesignSize.width() - 2 * (WinBorderWidth() + kSideRoom);
    const auto makeLabel = [area](const char *name, QRect geometry, Qt::Alignment alignment) {
        auto *label = new QLabel(area);
        label->setObjectName(QString::fromLatin1(name));
        // Plain text keeps characters such as < and & literal; by default QLabel guesses and may
        // render the text as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment | Qt::AlignVCenter);
        label->setGeometry(geometry);
        return label;
    };
    const auto makeBar = [area](const char *name, QRect geometry) {
        auto *bar = new QProgressBar(area);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setTextVisible(false);
        bar->setGeometry(geometry);
        return bar;
    };

    Animate1 = new TProgressAnimation(area);
    Animate1->setGeometry(86, 12, 272, 60);
    // Lies over the same area as Animate1; the view decides which of the two is visible.
    LabelCopied = makeLabel("LabelCopied", QRect(20, 32, width, 18), Qt::AlignHCenter);
    LabelCopied->setFont(TahomaFont(15, true));
    SetTextColor(LabelCopied, kSkinNavy);
    LabelCopied->hide();
    Label1 = makeLabel("Label1", QRect(20, 80, width, 27), Qt::AlignRight);
    ProgressBar1 = makeBar("ProgressBar1", QRect(20, 111, width, 16));
    Label2 = makeLabel("Label2", QRect(20, 150, width, 20), Qt::AlignRight);
    ProgressBar2 = makeBar("ProgressBar2", QRect(20, 172, width, 34));
    lbError = makeLabel("lbError", QRect(24, 212, width - 4, 16), Qt::AlignLeft);
    lbError->setFont(TahomaFont(15));

    btPause = MakeToolButton(area, QStringLiteral("btPause"), QStringLiteral("Pause"),
                             QStringLiteral("pause"), 22, Qt::ToolButtonTextBesideIcon);
    btPause->setGeometry(263, 242, 90, 34);
    sbStop = MakeToolButton(area, QStringLiteral("sbStop"), QStringLiteral("Stop"),
                            QStringLiteral("stop"), 22, Qt::ToolButtonTextBesideIcon);
    sbStop->setGeometry(359, 242, 90, 34);
    connect(btPause, &QToolButton::clicked, this, &TProgressForm::btPauseClick);
    connect(sbStop, &QToolButton::clicked, this, &TProgressForm::sbStopClick);

    // Must stay last, since ShowView uses every widget made above.
    ShowView();
}

void TProgressForm::ShowView()
{
    const TProgressView &view = m_model.View();
    SetCaption(view.Title);
    setWindowTitle(view.Title);
    SetText(Label2, view.Label2);
    SetText(LabelCopied, view.LabelCopied);
    SetTextColor(LabelCopied, view.LabelCopiedRed ? kRed : kSkinNavy);
    LabelCopied->setVisible(view.LabelCopiedVisible);
    SetText(lbError, view.ErrorText);
    SetTextColor(lbError, view.ErrorRed ? kRed : kSkinNavy);
    lbError->setVisible(view.ErrorVisible);
    SetBar(ProgressBar1, view.Bar1, view.Bar1Max);
    SetBar(ProgressBar2, view.Bar2, view.Bar2Max);
    Animate1->SetClip(view.Clip == TProgressClip::Search ? TProgressAnimation::clSearch
                                                         : TProgressAnimation::clCopy);
    Animate1->setVisible(view.AnimationVisible);
    btPause->setVisible(view.PauseVisible);
    // The caption follows Finished while sbStopClick and closeEvent go by Step() >= 5, so the two
    // conditions have to change together.
    sbStop->setText(view.Finished ? QStringLiteral("Close") : QStringLiteral("Stop"));
    // Label1 and the animation's start and stop are handled only there, so a refresh without this
    // call would leave them stale.
    ShowPauseState();
}

void TProgressForm::ShowSummary()
{
    // A window only turns modal while hidden. Shown again, it does not always get the focus
    // back (the offscreen platform never gives it); a new native window gets it like any new
    // dialog.
    hide();
    // Frees only the native window; the child widgets and the pointers to them stay valid, so
    // ShowView can fill them before the window appears again.
    destroy();
    ShowView();
    ShowModal();
}

void TProgressForm::ShowPauseState()
{
    const bool paused = PauseFlag != RunFlagOff;
    // fShownPaused remembers what the button shows, so icon and caption are replaced only when the
    // state flips, not on each refresh.
    if (fShownPaused != paused) {
        btPause->setIcon(IconOf(paused ? QStringLiteral("resume") : QStringLiteral("pause")));
        btPause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        fShownPaused = paused;
    }
    // The speed and the time left of the moment the pause began would read as if the copy went
    // on.
    const TProgressView &view = m_model.View();
    SetText(Label1, paused && view.ShowsSpeed ? PausedSpeedText() : view.Label1);
    const bool running = m_model.View().AnimationRunning && !paused;
    if (running && !Animate1->Active())
        Animate1->Play();
    else if (!running && Animate1->Active())
        Animate1->Stop();
}

void TProgressForm::btPauseClick()
{
    // Any value other than RunFlagOff counts as paused, here as in ShowPauseState, so a click then
    // resumes.
    PauseFlag = PauseFlag == RunFlagOff ? RunFlagOn : RunFlagOff;
    ShowPauseState();
}

void TProgressForm::sbStopClick()
{
    // Before step 5 the click only requests the stop and the window stays open.
    if (m_model.Step() >= 5)
        SetModalResult(mrOk);
    else
        StopFlag = RunFlagOn;
}

void TProgressForm::closeEvent(QCloseEvent *event)
{
    if (m_model.Step() >= 5) {
        TVistaForm::closeEvent(event);
        return;
    }
    // Refusing the close keeps the window up while the run winds down; the request is the same as
    // a click on Stop.
    event->ignore();
    StopFlag = RunFlagOn;
}
