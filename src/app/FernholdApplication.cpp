#include "FernholdApplication.h"

#include <QWidget>
#include <cstdio>

namespace
{

// The object to name for an error in `receiver`'s events: a control is part of its window, so
// the window is what failed (a button's click handler belongs to the window that holds it).
QObject *FailedObject(QObject *receiver)
{
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        return widget->window();
    return receiver;
}

// An exception that is no std::exception still gets a line of its own.
class UnknownError : public std::exception
{
public:
    const char *what() const noexcept override { return "Unknown error."; }
};

} // namespace

TFernholdApplication::TFernholdApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TFernholdApplication *TFernholdApplication::Instance()
{
    return qobject_cast<TFernholdApplication *>(QCoreApplication::instance());
}

bool TFernholdApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(receiver, error);
    } catch (...) {
        HandleException(receiver, UnknownError());
    }
    return true;
}

void TFernholdApplication::HandleException(QObject *receiver, const std::exception &error)
{
    QObject *sender = FailedObject(receiver);
    if (m_handler) {
        m_handler(sender, error);
        return;
    }
    std::fprintf(stderr, "Runtime Error (%s) : %s\n",
                 sender ? sender->metaObject()->className() : "", error.what());
}
