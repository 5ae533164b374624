#pragma once

// The small animation at the top of the progress window: a magnifier sweeping over a folder's
// files while searching, a sheet flying from one folder to another while copying. Painted, so it
// needs no picture files and stays sharp at any scale.

#include <QTimer>
#include <QWidget>

class TProgressAnimation : public QWidget
{
public:
    enum TClip { clSearch, clCopy };
    static constexpr int FrameCount = 36;

    explicit TProgressAnimation(QWidget *parent);

    TClip Clip() const { return fClip; }
    void SetClip(TClip clip);
    bool Active() const { return fTimer.isActive(); }
    // Runs the clip from where it stands; Stop holds it on its last frame.
    void Play();
    void Stop();

    QSize sizeHint() const override { return QSize(272, 60); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintSearch(QPainter &painter, double phase);
    void PaintCopy(QPainter &painter, double phase);

    TClip fClip = clCopy;
    int fFrame = FrameCount - 1;
    QTimer fTimer;
};
