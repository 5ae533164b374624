/*
 * Draws both clips from a single frame counter. While the timer runs, each tick advances the
 * counter and asks for a repaint; paintEvent turns the counter into a phase from 0 to just under 1
 * and hands it to the painter of the current clip, which works out every position from that phase
 * alone.
 */
#include "ProgressAnimation.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace
{

// 36 frames of 50 ms make one round of a clip last 1.8 seconds.
constexpr int kFrameMs = 50;
const QColor kFolderDark(196, 140, 34);
const QColor kFolderLight(255, 214, 110);
const QColor kOutline(120, 84, 20);
const QColor kPaperLine(160, 178, 198);

// A folder whose front face fills `box`, with its tab on the upper left.
void PaintFolder(QPainter &painter, const QRectF &box)
{
    // The back wall with its raised right part; the front face drawn below covers the lower 72
    // percent of the box and leaves this edge showing above it.
    QPainterPath back;
    back.moveTo(box.left(), box.top() + box.height() * 0.12);
    back.lineTo(box.left() + box.width() * 0.38, box.top() + box.height() * 0.12);
    back.lineTo(box.left() + box.width() * 0.46, box.top());
    back.lineTo(box.right(), box.top());
    back.lineTo(box.right(), box.bottom());
    back.lineTo(box.left(), box.bottom());
    back.closeSubpath();
    painter.setPen(QPen(kOutline, 1.2));
    painter.setBrush(kFolderDark);
    painter.drawPath(back);
    QLinearGradient front(box.topLeft(), box.bottomLeft());
    front.setColorAt(0, kFolderLight);
    front.setColorAt(1, kFolderDark);
    painter.setBrush(front);
    painter.drawRoundedRect(
        QRectF(box.left(), box.top() + box.height() * 0.28, box.width(), box.height() * 0.72), 2,
        2);
}

// A sheet of paper with a few text lines, centred on `centre`, turned by `angle` degrees.
void PaintSheet(QPainter &painter, QPointF centre, double angle)
{
    // Saved and restored because the shift and the turn would otherwise carry over to whatever is
    // painted next.
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    const QRectF sheet(-8, -10, 16, 20);
    painter.setPen(QPen(QColor(74, 106, 140), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(kPaperLine, 1.5));
    // Lines at -6, -2, 2 and 6; the last stops at the middle, like the end of a paragraph.
    for (int line = 0; line < 4; ++line)
        painter.drawLine(QPointF(-5, -6 + line * 4), QPointF(line == 3 ? 0 : 5, -6 + line * 4));
    painter.restore();
}

} // namespace

TProgressAnimation::TProgressAnimation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Animate1"));
    fTimer.setInterval(kFrameMs);
    connect(&fTimer, &QTimer::timeout, this, [this] {
        // Wraps from 35 back to 0, so the clip repeats until Stop.
        fFrame = (fFrame + 1) % FrameCount;
        update();
    });
}

void TProgressAnimation::SetClip(TClip clip)
{
    // The frame counter is kept, so a clip changed while playing goes on at the same phase.
    fClip = clip;
    update();
}

void TProgressAnimation::Play()
{
    fTimer.start();
}

void TProgressAnimation::Stop()
{
    fTimer.stop();
    // The next tick after this frame wraps to 0, so a later Play begins the clip from its start.
    fFrame = FrameCount - 1;
    update();
}

void TProgressAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clips are drawn for 272 × 60 and scaled to the control's size.
    painter.scale(width() / 272.0, height() / 60.0);
    // Frame 0 gives 0 and frame 35 gives 35/36; 1 is never reached, as it would repeat the picture
    // of frame 0 in the search clip.
    const double phase = double(fFrame) / FrameCount;
    if (fClip == clSearch)
        PaintSearch(painter, phase);
    else
        PaintCopy(painter, phase);
}

void TProgressAnimation::PaintSearch(QPainter &painter, double phase)
{
    PaintFolder(painter, QRectF(96, 10, 80, 46));
    for (int sheet = 0; sheet < 3; ++sheet)
        PaintSheet(painter, QPointF(116 + sheet * 20, 30), -8 + sheet * 8);
    // The magnifier sweeps to and fro over the folder.
    const double sweep = std::sin(phase * 2 * M_PI);
    // One round takes the lens from the centre to x 170, back to 102 and to the centre again,
    // while the doubled frequency bobs it between y 22 and 30 twice.
    const QPointF lens(136 + sweep * 34, 26 + std::cos(phase * 4 * M_PI) * 4);
    painter.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(lens + QPointF(9, 9), lens + QPointF(19, 19));
    painter.setPen(QPen(QColor(40, 70, 110), 2.5));
    painter.setBrush(QColor(200, 225, 255, 110));
    painter.drawEllipse(lens, 12, 12);
}

void TProgressAnimation::PaintCopy(QPainter &painter, double phase)
{
    PaintFolder(painter, QRectF(20, 12, 64, 42));
    PaintFolder(painter, QRectF(188, 12, 64, 42));
    // The sheet leaves the left folder, flies in an arc and drops into the right one.
    const double x = 52 + (220 - 52) * phase;
    // The height follows half a sine wave: y is 30 at the left folder, 6 halfway and close to 30
    // again at the right one.
    const double y = 30 - std::sin(phase * M_PI) * 24;
    // The sheet leans 25 degrees to the left at the start, stands upright halfway and leans to the
    // right as it lands.
    PaintSheet(painter, QPointF(x, y), -25 + 50 * phase);
}
