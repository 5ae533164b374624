#pragma once

// The common layout of the message, confirmation and verification dialogs: plain fixed-size
// windows (not skinned) with a title band across the top, the message in the middle and a band
// of buttons at the bottom. The window caption is the application's title.

#include <QDialog>

class QLabel;
class QPushButton;

class TPlainDialog : public QDialog
{
public:
    TPlainDialog(QSize clientSize, int buttonBandHeight);

    QLabel *PanelTitle;
    QLabel *Label1;
    QWidget *ButtonBand;
    QPushButton *btOK;
    QPushButton *btCancel;

    void SetTexts(const QString &title, const QString &text);
    // The message left- and top-aligned instead of centred.
    void AlignTextTopLeft();
    // Places the dialog over `remembered` (the placement rule) and shows it modally.
    int Run(const QWidget *remembered);

protected:
    // Esc cancels only while the Cancel button is there to press.
    void keyPressEvent(QKeyEvent *event) override;
};
