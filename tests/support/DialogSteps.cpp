/*
 * Builds closures that act on a modal dialog handed to them later, finding its widgets by object
 * name and driving them with simulated input. The factories only capture their arguments; nothing
 * is looked up until a step runs, so a `seen` passed in must outlive the step. Title and text are
 * noted before the click that may close the dialog.
 */
#include "DialogSteps.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

QString TitleOf(const QWidget *window)
{
    // A window holding both labels is named by the first in this list.
    for (const char *title : {"VistaForm_LabelHeadTitle", "PanelTitle"}) {
        if (const auto *band = window->findChild<QLabel *>(title))
            return band->text();
    }
    return window->windowTitle();
}

ModalAnswer::Step PressButton(const QString &button, TDialogSeen *seen)
{
    return [button, seen](QWidget *dialog) {
        if (seen) {
            // The program's own dialogs, or a message box with more than two answers.
            const auto *box = qobject_cast<const QMessageBox *>(dialog);
            if (const auto *title = dialog->findChild<QLabel *>("PanelTitle"))
                seen->Title = title->text();
            else if (box)
                seen->Title = box->windowTitle();
            // With neither this label nor a message box, the field keeps its earlier value.
            if (const auto *text = dialog->findChild<QLabel *>("Label1"))
                seen->Text = text->text();
            else if (box)
                seen->Text = box->text();
        }
        if (auto *pressed = dialog->findChild<QPushButton *>(button))
            QTest::mouseClick(pressed, Qt::LeftButton);
    };
}

ModalAnswer::Step Enter(const QString &text)
{
    return [text](QWidget *dialog) {
        // Both kinds of entry share one object name, so the widget type in the lookup tells them
        // apart.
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
        // Sent key by key, so the field handles it as typing, which setText would bypass.
        QTest::keyClicks(dialog->findChild<QLineEdit *>("edCode"),
                         dialog->findChild<QLabel *>("LabelCode")->text());
        QTest::mouseClick(dialog->findChild<QPushButton *>("btOK"), Qt::LeftButton);
    };
}

ModalAnswer::Step ChooseFolder(const QString &folder, TDialogSeen *seen)
{
    return [folder, seen](QWidget *modal) {
        auto *picker = qobject_cast<QFileDialog *>(modal);
        // Returns from this lambda only, not from the test function that made the step.
        QVERIFY(picker);
        if (seen) {
            seen->Title = picker->windowTitle();
            seen->Text = picker->directory().absolutePath();
        }
        picker->setDirectory(folder);
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(picker, "accept");
    };
}
