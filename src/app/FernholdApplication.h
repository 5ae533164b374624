#pragma once

// The desktop program's application object. Every event passes through notify(), which makes it
// the one place where an error that escaped a handler can be caught: the error goes to the
// installed handler (the main window's status line) and the program goes on with the next
// event, the failed operation abandoned.

#include <QApplication>
#include <exception>
#include <functional>

class TFernholdApplication : public QApplication
{
    Q_OBJECT
public:
    // `sender` is the object whose event handling failed.
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;

    TFernholdApplication(int &argc, char **argv);

    // The running application object, or nullptr when the application is a plain QApplication.
    static TFernholdApplication *Instance();

    // Replaces the handler; an empty one writes the error to the standard error stream.
    void SetExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void HandleException(QObject *receiver, const std::exception &error);

    ExceptionHandler m_handler;
};
