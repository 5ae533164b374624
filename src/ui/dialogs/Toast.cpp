/*
 * Keeps at most one current toast window, held in gToast, and lets it take itself down. ShowToast
 * makes the window when there is none, otherwise gives the living one new text and colour, then
 * places, shows and activates it. The window's timer checks twice a second whether it is still the
 * active one; once it is not, HideToast hides it and schedules its deletion. The window has no
 * parent, so nothing else in Qt's ownership tree frees it.
 */
#include "Toast.h"

#include "Placement.h"
#include "ui/skin/VistaForm.h"
#include "ui/widgets/ControlFactory.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace
{

constexpr QSize kToastSize(280, 181);
constexpr int kToastTextMargin = 12;

QPointer<TFormMsgBox> gToast;

// A deep blue-grey card with a light rim, on which white text reads well.
QImage ToastPicture()
{
    QImage image(kToastSize, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, kToastSize.height());
    fill.setColorAt(0, QColor(84, 112, 143));
    fill.setColorAt(1, QColor(46, 68, 94));
    p.fillRect(image.rect(), fill);
    p.setPen(QColor(30, 44, 60));
    // A one-pixel pen makes drawRect reach one pixel past the given size: the 280 by 181 rectangle
    // is cut to 279 by 180 so that the rim lands on column 279 and row 180, the last ones.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(150, 176, 204));
    p.drawRect(image.rect().adjusted(1, 1, -2, -2));
    return image;
}

} // namespace

TFormMsgBox::TFormMsgBox(QWidget *remembered)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), Back(new QWidget(this)),
      Image1(new TSkinImage(Back)), Label2(new QLabel(Back)), Label1(new QLabel(Back)),
      RememberedForm(remembered)
{
    setFixedSize(kToastSize);
    Back->setGeometry(rect());
    Image1->setGeometry(rect());
    Image1->SetImage(ToastPicture());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel *label : {Label1, Label2}) {
        label->setFont(TahomaFont(15, true));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(rect().adjusted(kToastTextMargin, kToastTextMargin, -kToastTextMargin, -kToastTextMargin));
    }
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        if (QApplication::activeWindow() != this) {
            Timer1.stop();
            HideToast();
        }
    });
    Timer1.start();
}

void TFormMsgBox::UpdateLabel2()
{
    Label2->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128);"));
    Label2->setText(Label1->text());
    Label2->setGeometry(Label1->geometry());
    // Label1 is raised last, so its text covers the grey copy.
    Label2->raise();
    Label1->raise();
}

void ShowToast(const QString &text, const QString &caption, QColor textColor, bool stayOnTop)
{
    if (!gToast) {
        gToast = new TFormMsgBox(ActiveForm());
        gToast->setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName()
                                                 : caption);
    }
    PlaceDialog(gToast, gToast->RememberedForm);
    QPalette palette = gToast->Label1->palette();
    palette.setColor(QPalette::WindowText, textColor);
    gToast->Label1->setPalette(palette);
    gToast->Label1->setText(text);
    // Set before show(), since Qt hides a visible window when its flags change.
    if (stayOnTop)
        gToast->setWindowFlag(Qt::WindowStaysOnTopHint);
    gToast->show();
    gToast->raise();
    gToast->activateWindow();
    // Copies Label1's text, so it has to come after setText.
    gToast->UpdateLabel2();
    gToast->repaint();
}

void HideToast()
{
    if (!gToast)
        return;
    gToast->hide();
    // Deleted later: the toast's own timer may be what asked.
    gToast->deleteLater();
    // Cleared at once, so that a ShowToast before the deferred deletion makes a new window instead
    // of reusing the dying one.
    gToast = nullptr;
}

TFormMsgBox *CurrentToast()
{
    return gToast;
}
