/*
 * Gives the application its light look in three layers: the Fusion style, a palette and a style
 * sheet. ApplyAppStyle sets them on the application in that order and takes the palette from
 * AppPalette, which builds a new one on each call and changes no application state.
 */
#include "AppStyle.h"

#include "ui/widgets/UiResources.h"

#include <QApplication>
#include <QStyleFactory>

namespace
{

// The style sheet cannot refer to these constants and repeats two of them as text: #3d6fa8 is
// kHighlight (61, 111, 168) and #8a96a3 is kDisabledText (138, 150, 163). Change both places
// together, or focus frames and disabled buttons drift away from the palette.
const QColor kWindow(232, 237, 242);
const QColor kText(29, 39, 51);
const QColor kButton(221, 229, 238);
const QColor kHighlight(61, 111, 168);
const QColor kDisabledText(138, 150, 163);

// Only what the palette cannot say: rounded, softly shaded buttons and edit boxes whose frame
// shows the focus.
const char kStyleSheet[] = R"(
QPushButton {
    border: 1px solid #8fa3b8;
    border-radius: 4px;
    padding: 4px 14px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:1 #dbe4ed);
}
QPushButton:hover {
    border-color: #5f87b3;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4edf6);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #cfdbe7, stop:1 #e6edf4);
}
QPushButton:default, QPushButton:focus {
    border-color: #3d6fa8;
}
QPushButton:disabled {
    color: #8a96a3;
    border-color: #b8c4d0;
    background: #e6ebf0;
}
QLineEdit, QPlainTextEdit, QTextEdit {
    border: 1px solid #9fb0c2;
    border-radius: 3px;
    padding: 2px 4px;
    background: #ffffff;
    selection-background-color: #3d6fa8;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {
    border-color: #3d6fa8;
}
)";

} // namespace

QPalette AppPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(242, 245, 248));
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Button, kButton);
    palette.setColor(QPalette::ButtonText, kText);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(238, 242, 246));
    palette.setColor(QPalette::Mid, QColor(176, 190, 204));
    palette.setColor(QPalette::Dark, QColor(120, 138, 158));
    palette.setColor(QPalette::Shadow, QColor(62, 76, 92));
    palette.setColor(QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(42, 93, 176));
    palette.setColor(QPalette::ToolTipBase, QColor(253, 253, 240));
    palette.setColor(QPalette::ToolTipText, kText);
    palette.setColor(QPalette::PlaceholderText, kDisabledText);
    // setColor without a colour group sets a role for all groups, the disabled one included. This
    // loop must therefore come after the calls above, which would otherwise overwrite the grey
    // with kText.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, kDisabledText);
    return palette;
}

void ApplyAppStyle(QApplication &app)
{
    InitUiResources();
    // The application takes ownership of the created style, so nothing deletes it here.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(AppPalette());
    app.setStyleSheet(QString::fromLatin1(kStyleSheet));
}
