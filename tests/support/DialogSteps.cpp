#include "DialogSteps.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

ModalAnswer::Step PressButton(const QString &button, TDialogSeen *seen)
{
    return [button, seen](QWidget *dialog) {
        if (seen) {
            if (const auto *title = dialog->findChild<QLabel *>("PanelTitle"))
                seen->Title = title->text();
            if (const auto *text = dialog->findChild<QLabel *>("Label1"))
                seen->Text = text->text();
        }
        if (auto *pressed = dialog->findChild<QPushButton *>(button))
            QTest::mouseClick(pressed, Qt::LeftButton);
    };
}
