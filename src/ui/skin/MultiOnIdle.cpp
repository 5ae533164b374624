/*
 * Runs registered idle handlers when the event loop is about to wait, then works out which control
 * the mouse has moved onto or off. The dispatcher's signal leads to AppIdle, which calls
 * RunIdleHandlers and then TrackMouse; the application-wide event filter meanwhile notes which
 * control holds the mouse, and TrackMouse reads that note. Both handler lists hold shared records
 * behind recursive locks. A walk goes over a copy of the list, and a removal flags the record
 * first, so a walk in progress skips it.
 */
#include "MultiOnIdle.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMutexLocker>
#include <algorithm>

namespace
{

// The search and the insertion happen under one lock, so two callers cannot both find the key
// missing. The first registration wins: a duplicate leaves the list as it is and returns false.
template <class Record>
bool AddUnique(QRecursiveMutex &lock, std::vector<std::shared_ptr<Record>> &list,
               std::shared_ptr<Record> record)
{
    QMutexLocker locker(&lock);
    const bool duplicate =
        std::any_of(list.begin(), list.end(), [&](const auto &r) { return r->Key == record->Key; });
    if (!duplicate)
        list.push_back(std::move(record));
    return !duplicate;
}

template <class Record>
bool RemoveAll(QRecursiveMutex &lock, std::vector<std::shared_ptr<Record>> &list,
               const TMethodKey &key)
{
    QMutexLocker locker(&lock);
    bool removed = false;
    // Walking backwards keeps the indices still to be visited valid after an erase: with keys A,
    // B, A, erasing index 2 and then index 0 leaves B.
    for (auto i = list.size(); i-- > 0;) {
        if (list[i]->Key == key) {
            // Set before the erase, because a running walk still holds the record in its copy of
            // the list and learns of the removal from this flag alone.
            list[i]->Removed = true;
            list.erase(list.begin() + qsizetype(i));
            removed = true;
        }
    }
    return removed;
}

template <class Record>
void ClearList(QRecursiveMutex &lock, std::vector<std::shared_ptr<Record>> &list)
{
    QMutexLocker locker(&lock);
    for (const auto &record : list)
        record->Removed = true;
    list.clear();
}

// An error inside one handler must not keep the others from running, nor reach the event loop.
template <class Call> void Shielded(Call &&call)
{
    try {
        call();
    } catch (...) {
    }
}

const QString kAlreadyExists = QStringLiteral(" \u5DF2\u7ECF\u5B58\u5728");

} // namespace

THoverChangeEvent::THoverChangeEvent(QWidget *control, TKind kind)
    : QEvent(EventType()), Control(control), Kind(kind)
{
}

QEvent::Type THoverChangeEvent::EventType()
{
    // Registered once and kept: each call of registerEventType hands out a new number, so senders
    // and receivers would otherwise not agree on the type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TMultiOnIdleMan::TMultiOnIdleMan()
{
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this, dispatcher] {
            // Each pass starts with the flag true. If a handler clears it, wakeUp makes the loop
            // turn once more instead of blocking, which brings the next pass.
            bool done = true;
            AppIdle(qApp, done);
            if (!done)
                dispatcher->wakeUp();
        });
    }
    qApp->installEventFilter(this);
}

TMultiOnIdleMan::~TMultiOnIdleMan()
{
    // Set before the lists are emptied, so that Stopping already turns away any pass or walk that
    // starts from here on.
    FDestroying = true;
    ClearList(FOnIdleLock, FOnIdleList);
    ClearList(FOnImageIdleLock, FOnImageIdleList);
}

bool TMultiOnIdleMan::InsertIdle(const TMethodKey &key, TIdleProc idleProc,
                                 const QString &callerName)
{
    auto record = std::make_shared<TOnIdleRecord>();
    *record = {key, std::move(idleProc), callerName};
    const bool added = AddUnique(FOnIdleLock, FOnIdleList, std::move(record));
    // AddUnique has given up its own lock by now, so it does not hold the list while the message
    // box runs its event loop.
    if (!added)
        ShowInsertError("Error(TMultiOnIdleMan.Insert) : " + callerName + kAlreadyExists);
    return added;
}

bool TMultiOnIdleMan::DeleteIdle(const TMethodKey &key)
{
    return RemoveAll(FOnIdleLock, FOnIdleList, key);
}

bool TMultiOnIdleMan::InsertImage(const TMethodKey &key, TImageOnEnterLeave onEnter,
                                  TImageOnEnterLeave onLeave, const QString &callerName)
{
    // The key is built from the enter method alone, so the same enter method with a different
    // leave method still counts as a duplicate.
    auto record = std::make_shared<TOnImageIdleRecord>();
    *record = {key, std::move(onEnter), std::move(onLeave), callerName};
    const bool added = AddUnique(FOnImageIdleLock, FOnImageIdleList, std::move(record));
    if (!added)
        ShowInsertError("Error(OnImageIdleList.Insert) : " + callerName + kAlreadyExists);
    return added;
}

bool TMultiOnIdleMan::DeleteImage(const TMethodKey &key)
{
    return RemoveAll(FOnImageIdleLock, FOnImageIdleList, key);
}

void TMultiOnIdleMan::ShowInsertError(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Insert Error"), text, QMessageBox::Ok);
    box.exec();
}

bool TMultiOnIdleMan::Stopping() const
{
    return FDestroying || QCoreApplication::closingDown();
}

void TMultiOnIdleMan::AppIdle(QObject *sender, bool &done)
{
    // A handler that pumps events would otherwise start a pass inside the pass.
    if (Stopping() || fInIdlePass)
        return;
    // While this is set, a nested call returns with `done` untouched; it is true from the
    // constructor's lambda, so the nested loop goes on to wait rather than spin.
    fInIdlePass = true;
    RunIdleHandlers(sender, done);
    TrackMouse();
    fInIdlePass = false;
}

void TMultiOnIdleMan::RunIdleHandlers(QObject *sender, bool &done)
{
    if (Stopping())
        return;
    QMutexLocker locker(&FOnIdleLock);
    // The copy keeps the iterators valid when a handler inserts or deletes. A handler added now
    // first runs in the next pass, and one deleted now is skipped through its flag.
    const auto records = FOnIdleList;
    for (auto i = records.rbegin(); i != records.rend() && !Stopping(); ++i) {
        if (!(*i)->Removed)
            Shielded([&] { (*i)->IdleProc(sender, done); });
    }
}

// Calls the hover handlers in order of registration, oldest first, unlike the idle handlers. A
// handler is told of controls in any window and has to pick out its own.
void TMultiOnIdleMan::RunImageHandlers(QWidget *control, bool enter)
{
    if (Stopping())
        return;
    QMutexLocker locker(&FOnImageIdleLock);
    const auto records = FOnImageIdleList;
    for (const auto &record : records) {
        if (record->Removed)
            continue;
        Shielded([&] { (enter ? record->OnEnter : record->OnLeave)(control); });
    }
}

bool TMultiOnIdleMan::eventFilter(QObject *watched, QEvent *event)
{
    // A press travels up the parent chain when a control ignores it; the first receiver is the
    // control that holds the mouse.
    // A move without buttons also ends it: after a window-manager move loop the release may
    // never reach the program.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && !fPressedControl)
        fPressedControl = qobject_cast<QWidget *>(watched);
    else if ((type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) &&
             static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
        fPressedControl = nullptr;
    // The base class returns false, so the filter only watches and the event still reaches its
    // receiver.
    return QObject::eventFilter(watched, event);
}

QWidget *TMultiOnIdleMan::CaptureControl() const
{
    // An explicit grab outranks the remembered press, since Qt then sends the mouse events to the
    // grabber.
    if (QWidget *grabber = QWidget::mouseGrabber())
        return grabber;
    return fPressedControl;
}

bool TMultiOnIdleMan::Trackable(QWidget *capture) const
{
    // While control A holds the mouse, moving to B still reports the leave of A, but B is not
    // entered; coming back to A reports its enter again.
    return FMouseControl && (!capture || capture == FMouseControl);
}

QWidget *TMultiOnIdleMan::HoverWindowOf(QWidget *control)
{
    // A top-level window is no hover target itself, nor is a control whose window is hidden; both
    // give null and so no report.
    if (!control || control->isWindow())
        return nullptr;
    QWidget *window = control->window();
    return window->isVisible() ? window : nullptr;
}

void TMultiOnIdleMan::TrackMouse()
{
    if (Stopping())
        return;
    QWidget *pointed = QApplication::widgetAt(QCursor::pos());
    QWidget *capture = CaptureControl();
    // Also ends the pass when both are null, that is when the mouse was and still is over no
    // widget of the program.
    if (pointed == FMouseControl)
        return;
    if (Trackable(capture)) {
        if (QWidget *window = HoverWindowOf(FMouseControl)) {
            QWidget *left = FMouseControl;
            RunImageHandlers(left, false);
            // Posted rather than sent, so the window handles it once control is back in the event
            // loop; Qt owns and deletes the event.
            QCoreApplication::postEvent(window,
                                        new THoverChangeEvent(left, THoverChangeEvent::hkLeave));
        }
    }
    FMouseForm = nullptr;
    FMouseControlName.clear();
    FMouseControl = pointed;
    bool entered = false;
    if (Trackable(capture)) {
        if (QWidget *window = HoverWindowOf(FMouseControl)) {
            QWidget *control = FMouseControl;
            FMouseForm = window;
            FMouseControlName = control->objectName();
            RunImageHandlers(control, true);
            QCoreApplication::postEvent(window,
                                        new THoverChangeEvent(control, THoverChangeEvent::hkEnter));
            entered = true;
        }
    }
    // A control that could not be entered now is tried again on the next pass.
    if (!entered)
        FMouseControl = nullptr;
}

TMultiOnIdleMan *MultiOnIdle()
{
    static QPointer<TMultiOnIdleMan> instance;
    // The QPointer turns null when the application deletes its child, so late callers get null
    // instead of a dangling pointer, and this test keeps a second instance from being made during
    // shutdown.
    if (!instance && qApp && !QCoreApplication::closingDown()) {
        instance = new TMultiOnIdleMan;
        instance->setParent(qApp);
    }
    return instance;
}
