/*
 * Shows lines of text in one shared read-only window that fills up while the caller's work goes
 * on. OpenTextBox creates or reuses the window and clears it, AddTextLine appends, and
 * TextBoxClosed tells the caller whether closing was asked for. FinishTextBox then runs the same
 * window modally for reading, while CloseTextBox deletes it. FIsClose ties these together: false
 * while lines come in, true once the window may really close.
 */
#include "TextViewer.h"

#include "Placement.h"
#include "ui/widgets/ControlFactory.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace
{

// Becomes null by itself when the window is deleted, which the null checks below rely on.
QPointer<TFormTextBox> gTextBox;

} // namespace

TFormTextBox::TFormTextBox(const QWidget *remembered)
    : Memo1(new QPlainTextEdit), RememberedForm(remembered)
{
    setObjectName(QStringLiteral("FormTextBox"));
    setWindowTitle(QStringLiteral("FormCheckNew"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetCaption(QStringLiteral("New Files"));
    SetHasIconArea(false);
    SmallLogo()->hide();
    resize(640, 480);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(TahomaFont(13));
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(palette);
    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Memo1);
}

void TFormTextBox::closeEvent(QCloseEvent *event)
{
    // The first close while lines come in is refused and only noted for TextBoxClosed; a second
    // one goes through.
    if (FIsClose)
        event->accept();
    else
        event->ignore();
    FIsClose = true;
}

void OpenTextBox(TWindowPlaces &places)
{
    if (!gTextBox) {
        TFormTextBox *box = new TFormTextBox(ActiveForm());
        gTextBox = box;
        PlaceAndKeepWindow(box, places, [box] { PlaceDialog(box, box->RememberedForm); });
    }
    gTextBox->FIsClose = false;
    gTextBox->Memo1->clear();
    gTextBox->show();
}

void AddTextLine(const QString &line)
{
    // Text is set in by one space; an empty line stays empty.
    if (gTextBox)
        gTextBox->Memo1->appendPlainText(line.isEmpty() ? line : u' ' + line);
}

bool TextBoxClosed()
{
    return !gTextBox || gTextBox->FIsClose;
}

void FinishTextBox()
{
    if (!gTextBox)
        return;
    // Modality takes effect only when a window is shown, so the visible one is hidden first.
    gTextBox->hide();
    // Without this the first attempt to close the modal window would be refused.
    gTextBox->FIsClose = true;
    gTextBox->ShowModal();
}

void CloseTextBox()
{
    if (!gTextBox)
        return;
    gTextBox->hide();
    delete gTextBox;
}

TFormTextBox *CurrentTextBox()
{
    return gTextBox;
}
