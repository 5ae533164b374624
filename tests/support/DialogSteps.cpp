#include "DialogSteps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

ModalAnswer::Step Press(const char *button)
{
    return [button](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    };
}

ModalAnswer::Step Press(const char *button, TDialogSeen &seen)
{
    return [button, &seen](QWidget *dialog) {
        seen.Title = dialog->findChild<QLabel *>("PanelTitle")->text();
        seen.Text = dialog->findChild<QLabel *>("Label1")->text();
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    };
}

ModalAnswer::Step Enter(const QString &text)
{
    return [text](QWidget *dialog) {
        if (auto *line = dialog->findChild<QLineEdit *>("Edit1"))
            line->setText(text);
        else if (auto *lines = dialog->findChild<QPlainTextEdit *>("Edit1"))
            lines->setPlainText(text);
        QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
    };
}

ModalAnswer::Step TypeShownCode()
{
    return [](QWidget *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>("edCode"),
                         dialog->findChild<QLabel *>("LabelCode")->text());
        QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
    };
}
