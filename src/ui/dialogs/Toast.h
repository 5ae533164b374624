#pragma once

// A transient text window without border or buttons: it shows a status text over the active window
// and goes away by itself as soon as another window becomes active.

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class TSkinImage;

class TFormMsgBox : public QWidget
{
public:
    explicit TFormMsgBox(QWidget *remembered);

    QWidget *Back;
    TSkinImage *Image1;
    QLabel *Label2;
    QLabel *Label1;
    QTimer Timer1;
    // The window the toast is centred over, remembered when it was created.
    QPointer<QWidget> RememberedForm;

    // The grey copy of the text, exactly under it.
    void UpdateLabel2();
};

// Shows `text` in the toast, creating it when needed; the caption is the window title (the
// application's title when empty) and is kept while the toast lives.
void ShowToast(const QString &text, const QString &caption, QColor textColor = Qt::white,
               bool stayOnTop = false);
void HideToast();
// The toast on screen, or none.
TFormMsgBox *CurrentToast();
