/*
 * Stacks a picture label and a read-only text box in one fixed frame and shows one of them at a
 * time. The panel starts hidden, and neither StartPicture nor ShowText shows it: they only switch
 * the parts inside, so the caller shows the panel itself.
 */
#include "PreviewPanel.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>

namespace
{

constexpr int kPanelSize = 240;
constexpr int kBorder = 2;

} // namespace

QImage FitPicture(const QImage &picture, QSize area)
{
    // Proportions are not kept: in a 236 by 236 area a 300 by 100 picture becomes 236 by 236,
    // while a 100 by 50 one stays as it is.
    if (picture.width() >= area.width() || picture.height() >= area.height())
        return picture.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

TPreviewPanel::TPreviewPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelPic"));
    setFixedSize(kPanelSize, kPanelSize);
    setFrameShape(QFrame::Box);
    setLineWidth(kBorder);
    setStyleSheet(QStringLiteral("#PanelPic { border: 2px solid #5f7f9f; background: #ffffff; }"));

    ImagePic = new QLabel(this);
    ImagePic->setObjectName(QStringLiteral("ImagePic"));
    ImagePic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImagePic->installEventFilter(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { border: none; border-radius: 0; }"));
    auto *layout = new QStackedLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    // In this mode the layout does not hide the part that is not current, so StartPicture and
    // ShowText hide and show the two themselves.
    layout->setStackingMode(QStackedLayout::StackAll);
    layout->addWidget(ImagePic);
    layout->addWidget(Memo1);
    hide();
}

QSize TPreviewPanel::PictureArea() const
{
    // The border is taken off on both sides: 240 - 2 * 2 gives 236 pixels each way.
    return size() - QSize(2 * kBorder, 2 * kBorder);
}

void TPreviewPanel::StartPicture()
{
    Memo1->hide();
    ImagePic->clear();
    ImagePic->show();
}

// Only fills the label; StartPicture has to come first to bring it in front of a text shown
// before.
bool TPreviewPanel::LoadPicture(const QString &fileName)
{
    QImageReader reader(fileName);
    // Turns a photo as its orientation data says before its size is compared with the area.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    ImagePic->setPixmap(QPixmap::fromImage(FitPicture(picture, PictureArea())));
    return true;
}

void TPreviewPanel::ShowText(const QString &text)
{
    ImagePic->hide();
    Memo1->setPlainText(text);
    Memo1->show();
}

bool TPreviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the label alone, so a click in the text still places the cursor or
    // selects.
    if (watched == ImagePic && event->type() == QEvent::MouseButtonPress) {
        hide();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
