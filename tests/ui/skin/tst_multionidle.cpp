// The idle and hover dispatcher: order of the handlers, errors inside them, duplicates, and hover
// changes while a control holds the mouse.

#include "support/ModalAnswer.h"
#include "ui/skin/MultiOnIdle.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace
{

// Writes every call it gets into a shared log, as "<name> <what> <control>".
class Recorder : public QObject
{
public:
    // The log is kept by reference, so two recorders given the same list write into one sequence
    // and a test can compare the order of calls across objects.
    Recorder(const QString &name, QStringList &log) : m_name(name), m_log(log) {}

    void Idle(QObject *, bool &) { m_log << m_name + " idle"; }
    // The entry is written before the throw, so the log shows that the handler was really called
    // and then failed.
    void FailingIdle(QObject *, bool &)
    {
        m_log << m_name + " idle";
        throw std::runtime_error("handler failed");
    }
    void Enter(QWidget *control) { m_log << m_name + " enter " + control->objectName(); }
    void Leave(QWidget *control) { m_log << m_name + " leave " + control->objectName(); }

private:
    QString m_name;
    QStringList &m_log;
};

// A window with three controls side by side, placed where the tests can point at them.
class HoverWindow : public QWidget
{
public:
    HoverWindow()
    {
        setGeometry(100, 100, 300, 100);
        for (const char *name : {"first", "second"}) {
            auto *label = new QLabel(name, this);
            label->setObjectName(name);
        }
        findChild<QLabel *>("first")->setGeometry(10, 10, 80, 40);
        findChild<QLabel *>("second")->setGeometry(110, 10, 80, 40);
        auto *button = new QPushButton("held", this);
        button->setObjectName("held");
        button->setGeometry(210, 10, 80, 40);
    }
    // Only the cursor moves here. The tests run IdlePass afterwards to have the new position
    // noticed. The name must belong to a child of this window, as the pointer found is used
    // unchecked.
    void PointAt(const char *name) const
    {
        QWidget *control = findChild<QWidget *>(name);
        QCursor::setPos(control->mapToGlobal(control->rect().center()));
    }
    // The controls end at y = 50 (top 10, height 40), so (150, 80) lies below them and hits the
    // bare window.
    void PointAtEmptySpace() const { QCursor::setPos(mapToGlobal(QPoint(150, 80))); }

    // The hover changes posted to this window, as "<enter|leave> <control>".
    QStringList Posted;

protected:
    // The type is compared before the cast, since only a hover change may be read as
    // THoverChangeEvent. Other events go on to QWidget, without which the window would not show or
    // lay out normally.
    bool event(QEvent *event) override
    {
        if (event->type() == THoverChangeEvent::EventType()) {
            const auto *change = static_cast<THoverChangeEvent *>(event);
            Posted << QString(change->Kind == THoverChangeEvent::hkEnter ? "enter " : "leave ") +
                          change->Control->objectName();
            return true;
        }
        return QWidget::event(event);
    }
};

// Runs one idle pass at once instead of waiting for the event loop, so a test decides exactly when
// the cursor position is looked at. AppIdle needs a flag to write to; its final value does not
// matter here.
void IdlePass()
{
    bool done = true;
    MultiOnIdle()->AppIdle(qApp, done);
}

} // namespace

// The handlers live in a dispatcher that outlasts the single test, while the recorders are locals.
// A test therefore deletes what it inserted, or its handler would also be called in the passes of
// later tests.
class TestMultiOnIdle : public QObject
{
    Q_OBJECT
private slots:
    void idleHandlersRunNewestFirstAndAnErrorStopsNoOther()
    {
        QStringList log;
        Recorder a("A", log), b("B", log);
        QVERIFY(MultiOnIdle()->Insert(&a, &Recorder::Idle, "A"));
        // B comes second but must run first, and it throws. The one expected list, B before A,
        // thus proves both the newest-first order and that A still gets its turn after the error.
        QVERIFY(MultiOnIdle()->Insert(&b, &Recorder::FailingIdle, "B"));
        IdlePass();
        QCOMPARE(log, QStringList({"B idle", "A idle"}));
        QVERIFY(MultiOnIdle()->Delete(&a, &Recorder::Idle));
        QVERIFY(MultiOnIdle()->Delete(&b, &Recorder::FailingIdle));
    }

    void idlePassRunsWhenTheEventLoopWaits()
    {
        QStringList log;
        Recorder a("A", log);
        MultiOnIdle()->Insert(&a, &Recorder::Idle, "A");
        QEventLoop loop;
        // No IdlePass here: the loop itself has to trigger the handler while it waits. The number
        // of passes in 50 ms is not fixed, so the log is only searched for an entry, not compared
        // as a whole.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        MultiOnIdle()->Delete(&a, &Recorder::Idle);
        QVERIFY(log.contains("A idle"));
    }

    void deletedOrNeverRegisteredHandlersAreNotCalled()
    {
        QStringList log;
        Recorder a("A", log);
        // Deleting something that was never inserted is reported by false, for idle and for hover
        // handlers alike.
        QVERIFY(!MultiOnIdle()->Delete(&a, &Recorder::Idle));
        QVERIFY(!MultiOnIdle()->ImageDelete(&a, &Recorder::Enter));
        MultiOnIdle()->Insert(&a, &Recorder::Idle, "A");
        QVERIFY(MultiOnIdle()->Delete(&a, &Recorder::Idle));
        IdlePass();
        QCOMPARE(log, QStringList());
    }

    void theSameMethodOfTwoObjectsIsNoDuplicate()
    {
        QStringList log;
        Recorder a("A", log), b("B", log);
        // Both calls pass the same two member functions, so the object has to count when
        // duplicates are looked for. The later delete names only the Enter method, which is enough
        // to find the pair.
        QVERIFY(ImageHoverInsert(&a, &Recorder::Enter, &Recorder::Leave, "A"));
        QVERIFY(ImageHoverInsert(&b, &Recorder::Enter, &Recorder::Leave, "B"));
        QVERIFY(ImageHoverDelete(&a, &Recorder::Enter));
        QVERIFY(ImageHoverDelete(&b, &Recorder::Enter));
    }

    void aDuplicateIsRefusedWithAMessage_data()
    {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<QString>("message");
        // The text joins the name of the refusing list with the caller name given as the last
        // argument of the insert, so the two rows differ only in their prefix.
        QTest::newRow("idle")
            << false << QString("Error(TMultiOnIdleMan.Insert) : Caller \u5DF2\u7ECF\u5B58\u5728");
        QTest::newRow("hover")
            << true << QString("Error(OnImageIdleList.Insert) : Caller \u5DF2\u7ECF\u5B58\u5728");
    }
    void aDuplicateIsRefusedWithAMessage()
    {
        QFETCH(bool, hover);
        QFETCH(QString, message);
        QStringList log;
        Recorder a("A", log);
        // Called twice with identical arguments: the first call registers, the second is the
        // duplicate. The row decides which of the two lists is tested.
        const auto insert = [&] {
            return hover ? ImageHoverInsert(&a, &Recorder::Enter, &Recorder::Leave, "Caller")
                         : MultiOnIdle()->Insert(&a, &Recorder::Idle, "Caller");
        };
        QVERIFY(insert());
        QString shownText, shownTitle;
        // The answer has to be prepared before the second insert, because that call shows the
        // message box and would otherwise wait for a click. Text and title are copied out while
        // the box still exists.
        ModalAnswer answer({[&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            shownText = box->text();
            shownTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }});
        QVERIFY(!insert());
        QVERIFY(answer.Done());
        QCOMPARE(shownText, message);
        QCOMPARE(shownTitle, QString("Insert Error"));
        // The refused insert added nothing, so one delete takes out the first registration.
        if (hover)
            ImageHoverDelete(&a, &Recorder::Enter);
        else
            MultiOnIdle()->Delete(&a, &Recorder::Idle);
    }

    // Hover handlers run in the order of insertion, A before B, unlike the idle handlers.
    void movingToAnotherControlReportsEveryLeaveThenEveryEnter()
    {
        HoverWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList log;
        Recorder a("A", log), b("B", log);
        ImageHoverInsert(&a, &Recorder::Enter, &Recorder::Leave, "A");
        ImageHoverInsert(&b, &Recorder::Enter, &Recorder::Leave, "B");

        window.PointAt("first");
        IdlePass();
        window.PointAt("second");
        IdlePass();
        // A second pass with the cursor at rest must report nothing new.
        IdlePass();
        window.PointAtEmptySpace();
        IdlePass();

        QCOMPARE(log, QStringList({"A enter first", "B enter first", "A leave first",
                                   "B leave first", "A enter second", "B enter second",
                                   "A leave second", "B leave second"}));
        // The events wait in the queue until they are sent here. The window gets one event for a
        // change, however many handlers there are: four events against eight log entries.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.Posted,
                 QStringList({"enter first", "leave first", "enter second", "leave second"}));
        ImageHoverDelete(&a, &Recorder::Enter);
        ImageHoverDelete(&b, &Recorder::Enter);
    }

    void noControlIsEnteredWhileAnotherHoldsTheMouse()
    {
        HoverWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList log;
        Recorder a("A", log);
        ImageHoverInsert(&a, &Recorder::Enter, &Recorder::Leave, "A");
        auto *held = window.findChild<QPushButton *>("held");

        window.PointAt("held");
        IdlePass();
        // A pressed button grabs the mouse until the release. Meanwhile its own leave is still
        // reported, but no enter for the labels the cursor passes.
        QTest::mousePress(held, Qt::LeftButton);
        window.PointAt("first");
        IdlePass();
        window.PointAt("second");
        IdlePass();
        // This copy marks where the release falls in the log, so that mid() below yields only what
        // came after it. "first" is never entered, as the cursor had already left it by then.
        const QStringList whileHeld = log;
        QTest::mouseRelease(held, Qt::LeftButton);
        IdlePass();

        QCOMPARE(whileHeld, QStringList({"A enter held", "A leave held"}));
        QCOMPARE(log.mid(whileHeld.size()), QStringList({"A enter second"}));
        ImageHoverDelete(&a, &Recorder::Enter);
    }

    void theWindowItselfIsNotAControl()
    {
        HoverWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList log;
        Recorder a("A", log);
        ImageHoverInsert(&a, &Recorder::Enter, &Recorder::Leave, "A");
        window.PointAtEmptySpace();
        IdlePass();
        ImageHoverDelete(&a, &Recorder::Enter);
        QCOMPARE(log, QStringList());
        QCOMPARE(MultiOnIdle()->MouseControl(), nullptr);
    }
};

QTEST_MAIN(TestMultiOnIdle)
#include "tst_multionidle.moc"
