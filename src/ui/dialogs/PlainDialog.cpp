/*
 * Builds a fixed-size dialog of three stacked parts, placed by coordinates rather than by a
 * layout, and runs it modally. The constructor sizes the buttons but leaves their position in the
 * band to the derived dialog. The caller sets the texts, may hide Cancel, and then calls Run;
 * whether Cancel is hidden decides both the window flags and what Esc does.
 */
#include "PlainDialog.h"

#include "Placement.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/DialogFlags.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace
{

constexpr int kTitleBandHeight = 38;
constexpr int kDialogTextMargin = 10;
constexpr QSize kDialogButtonSize(96, 32);

// The bands are set off from the message by their shade and a hairline, like the title and status
// areas of the skinned windows.
const char kBandStyle[] = R"(
#PanelTitle {
    color: #1c4f9c;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfeff, stop:1 #e6edf5);
    border-bottom: 1px solid #c3d0dd;
    padding-left: 14px;
}
#ButtonBand {
    background: #e1e8ef;
    border-top: 1px solid #c3d0dd;
}
)";

} // namespace

// The flags given here are provisional: Run sets them again when it is known whether Cancel stays.
TPlainDialog::TPlainDialog(QSize clientSize, int buttonBandHeight)
    : QDialog(nullptr, DialogWindowFlags(false)), PanelTitle(new QLabel(this)),
      Label1(new QLabel(this)), ButtonBand(new QWidget(this)),
      btOK(new QPushButton(QStringLiteral("OK"), ButtonBand)),
      btCancel(new QPushButton(QStringLiteral("Cancel"), ButtonBand))
{
    setFixedSize(clientSize);
    setFont(TahomaFont(13));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setStyleSheet(QString::fromLatin1(kBandStyle));

    PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
    PanelTitle->setFont(TahomaFont(15, true));
    PanelTitle->setTextFormat(Qt::PlainText);
    PanelTitle->setGeometry(0, 0, clientSize.width(), kTitleBandHeight);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    // The message fills what the bands leave, less the margins. With a size of 394 x 275 and a 51
    // pixel button band it starts at (10, 48) and is 374 wide and 275 - 38 - 51 - 20 = 166 high.
    Label1->setGeometry(kDialogTextMargin, kTitleBandHeight + kDialogTextMargin,
                        clientSize.width() - 2 * kDialogTextMargin,
                        clientSize.height() - kTitleBandHeight - buttonBandHeight -
                            2 * kDialogTextMargin);

    ButtonBand->setObjectName(QStringLiteral("ButtonBand"));
    ButtonBand->setAttribute(Qt::WA_StyledBackground);
    ButtonBand->setGeometry(0, clientSize.height() - buttonBandHeight, clientSize.width(),
                            buttonBandHeight);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    for (QPushButton *button : {btOK, btCancel})
        button->resize(kDialogButtonSize);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPlainDialog::SetTexts(const QString &title, const QString &text)
{
    PanelTitle->setText(title);
    Label1->setText(text);
}

void TPlainDialog::AlignTextTopLeft()
{
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int TPlainDialog::Run(const QWidget *remembered)
{
    // Before the dialog is shown isVisible would be false for both buttons; isHidden tells whether
    // Cancel was hidden on purpose. The flags come before the placing because they affect the
    // frame it measures.
    SetDialogWindowFlags(this, !btCancel->isHidden());
    PlaceDialog(this, remembered);
    return exec();
}

void TPlainDialog::keyPressEvent(QKeyEvent *event)
{
    // Returning here keeps QDialog from turning Esc into a reject.
    if (event->key() == Qt::Key_Escape && btCancel->isHidden()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
