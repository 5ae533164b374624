#pragma once

// TMultiOnIdleMan shares the application's idle moment (the main event loop about to wait) among
// any number of idle handlers, and tells registered hover handlers when the mouse moves onto a
// control and off it again. Handlers are methods identified by (object, method): one window may
// register the same method as another window, never the same one twice.

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

// The identity of a registered method: its object and the bytes of its member pointer.
struct TMethodKey {
    const void *Object = nullptr;
    std::type_index MethodType = typeid(void);
    QByteArray Code;
    bool operator==(const TMethodKey &) const = default;
};

template <class T, class Method> TMethodKey MakeMethodKey(const T *object, Method method)
{
    return {object, typeid(Method),
            QByteArray(reinterpret_cast<const char *>(&method), sizeof method)};
}

// An idle handler gets the sender and a "done" flag that starts true; a handler that sets it false
// asks for another idle pass as soon as the loop is idle again.
using TIdleProc = std::function<void(QObject *sender, bool &done)>;
using TImageOnEnterLeave = std::function<void(QWidget *control)>;

// Posted to the window of a control that the mouse has entered or left, after the hover handlers
// ran; a window that registered no handler can still react to it in its event().
class THoverChangeEvent : public QEvent
{
public:
    enum TKind { hkEnter = 1, hkLeave = 2 };
    THoverChangeEvent(QWidget *control, TKind kind);
    static QEvent::Type EventType();

    QPointer<QWidget> Control;
    TKind Kind;
};

class TMultiOnIdleMan : public QObject
{
    Q_OBJECT
public:
    TMultiOnIdleMan();
    ~TMultiOnIdleMan() override;

    template <class T>
    bool Insert(T *object, void (T::*idleProc)(QObject *, bool &), const QString &callerName)
    {
        return InsertIdle(MakeMethodKey(object, idleProc), Bind(object, idleProc), callerName);
    }
    template <class T> bool Delete(T *object, void (T::*idleProc)(QObject *, bool &))
    {
        return DeleteIdle(MakeMethodKey(object, idleProc));
    }
    template <class T>
    bool ImageInsert(T *object, void (T::*onEnter)(QWidget *), void (T::*onLeave)(QWidget *),
                     const QString &callerName)
    {
        return InsertImage(MakeMethodKey(object, onEnter), Bind(object, onEnter),
                           Bind(object, onLeave), callerName);
    }
    template <class T> bool ImageDelete(T *object, void (T::*onEnter)(QWidget *))
    {
        return DeleteImage(MakeMethodKey(object, onEnter));
    }

    // One idle pass: every idle handler, newest first, then the hover tracking. The main event
    // loop runs it each time it is about to wait for events.
    void AppIdle(QObject *sender, bool &done);

    // The control whose enter was reported last (none after a leave).
    QWidget *MouseControl() const { return FMouseControl; }

protected:
    // Remembers which control took the mouse press: that control holds the mouse until every
    // button is released, and no hover change is reported meanwhile.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TOnIdleRecord {
        TMethodKey Key;
        TIdleProc IdleProc;
        QString Caller;
        bool Removed = false;
    };
    struct TOnImageIdleRecord {
        TMethodKey Key;
        TImageOnEnterLeave OnEnter;
        TImageOnEnterLeave OnLeave;
        QString Caller;
        bool Removed = false;
    };

    // A handler of a QObject is skipped once its object is gone, so a forgotten Delete cannot
    // call into freed memory.
    template <class T, class... Args> static auto Bind(T *object, void (T::*method)(Args...))
    {
        if constexpr (std::is_base_of_v<QObject, T>) {
            return [guard = QPointer<T>(object), method](Args... args) {
                if (guard)
                    (guard.data()->*method)(args...);
            };
        } else {
            return [object, method](Args... args) { (object->*method)(args...); };
        }
    }

    bool InsertIdle(const TMethodKey &key, TIdleProc idleProc, const QString &callerName);
    bool DeleteIdle(const TMethodKey &key);
    bool InsertImage(const TMethodKey &key, TImageOnEnterLeave onEnter, TImageOnEnterLeave onLeave,
                     const QString &callerName);
    bool DeleteImage(const TMethodKey &key);
    void RunIdleHandlers(QObject *sender, bool &done);
    void RunImageHandlers(QWidget *control, bool enter);
    void TrackMouse();
    bool Stopping() const;
    QWidget *CaptureControl() const;
    bool Trackable(QWidget *capture) const;
    static QWidget *HoverWindowOf(QWidget *control);
    static void ShowInsertError(const QString &text);

    QPointer<QWidget> FMouseControl;
    QPointer<QWidget> FMouseForm;
    QString FMouseControlName;
    QPointer<QWidget> fPressedControl;
    bool FDestroying = false;
    bool fInIdlePass = false;
    // Handlers may register or remove handlers while they run, hence recursive locks and
    // shared records that a walk in progress can see as removed.
    QRecursiveMutex FOnIdleLock;
    std::vector<std::shared_ptr<TOnIdleRecord>> FOnIdleList;
    QRecursiveMutex FOnImageIdleLock;
    std::vector<std::shared_ptr<TOnImageIdleRecord>> FOnImageIdleList;
};

// The application-wide dispatcher, created on first use once the application object exists;
// none before that and after the application has gone.
TMultiOnIdleMan *MultiOnIdle();

template <class T>
bool ImageHoverInsert(T *object, void (T::*onEnter)(QWidget *), void (T::*onLeave)(QWidget *),
                      const QString &callerName)
{
    TMultiOnIdleMan *man = MultiOnIdle();
    return man && man->ImageInsert(object, onEnter, onLeave, callerName);
}

template <class T> bool ImageHoverDelete(T *object, void (T::*onEnter)(QWidget *))
{
    TMultiOnIdleMan *man = MultiOnIdle();
    return man && man->ImageDelete(object, onEnter);
}
