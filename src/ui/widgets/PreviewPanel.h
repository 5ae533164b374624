#pragma once

// The small panel over the history list that previews a file: a picture, fitted to the panel,
// or the beginning of a text file. A click on the picture hides the panel.

#include <QFrame>
#include <QImage>

class QLabel;
class QPlainTextEdit;

// A picture as large as the area or larger in either direction is stretched to fill it; a
// smaller one keeps its natural size.
QImage FitPicture(const QImage &picture, QSize area);

class TPreviewPanel : public QFrame
{
public:
    explicit TPreviewPanel(QWidget *parent);

    QLabel *ImagePic;
    QPlainTextEdit *Memo1;

    // Shows the picture part with no picture, ready for loading.
    void StartPicture();
    // False, with the panel left as it is, when the file cannot be read as a picture.
    bool LoadPicture(const QString &fileName);
    void ShowText(const QString &text);

    // The area a picture fills: the panel inside its border.
    QSize PictureArea() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
