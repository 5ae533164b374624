#pragma once

// TProgressForm: the progress window of a search or a copy, with Pause and Stop, which turns
// into a modal summary with a Close button at the end of its phase. It only shows: its model
// (TProgressModel) makes every text and decides when the labels change; the desktop front end
// feeds the model and asks the window to show it.

#include "engine/ProgressModel.h"
#include "ui/skin/VistaForm.h"

#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class TProgressAnimation;

class TProgressForm : public TVistaForm
{
    Q_OBJECT
public:
    // Clears the stop and pause requests. `tickSource` is the clock of the model's throttling
    // and speed (tests fix it).
    explicit TProgressForm(TSpeedControl::TTickSource tickSource = TickCount);

    TProgressModel &Model() { return m_model; }
    // Brings the controls up to the model's view.
    void ShowView();
    // The finished phase's summary: shown modally until the user closes it.
    void ShowSummary();

    // Pause and resume: the button's glyph and caption show what a press does next ("Resume"
    // while paused); meanwhile the animation rests and the speed line says the copy is paused.
    void btPauseClick();
    // A stop request while the phase runs; closes the summary once it is shown.
    void sbStopClick();

protected:
    // The close box acts as Stop: during a phase it asks the operation to stop instead.
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowPauseState();

    TProgressModel m_model;
    // The pause state the button's glyph shows; none before the first showing.
    std::optional<bool> fShownPaused;
    TProgressAnimation *Animate1 = nullptr;
    QLabel *LabelCopied = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QLabel *lbError = nullptr;
    QToolButton *btPause = nullptr;
    QToolButton *sbStop = nullptr;
};
