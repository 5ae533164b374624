/*
 * Checks the 32-bit millisecond counter and the difference between two of its readings, which must
 * hold when the counter passes its top and starts again at 0.
 */
#include "core/runloop/Ticks.h"

#include <QTest>
#include <QThread>

class TestTicks : public QObject
{
    Q_OBJECT

private slots:
    void tickDiff_data();
    void tickDiff();
    void tickCountCountsMilliseconds();
};

void TestTicks::tickDiff_data()
{
    QTest::addColumn<quint32>("now");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("plain") << quint32(10) << quint32(3) << quint32(7);
    QTest::newRow("same tick") << quint32(5) << quint32(5) << quint32(0);
    // Unsigned subtraction wraps: from 0xFFFFFFFB it takes 5 ticks to reach 0 and 5 more to reach
    // 5, which makes 10.
    QTest::newRow("across the wrap") << quint32(5) << quint32(0xFFFFFFFB) << quint32(10);
    QTest::newRow("start at the top") << quint32(0) << quint32(0xFFFFFFFF) << quint32(1);
}

void TestTicks::tickDiff()
{
    QFETCH(quint32, now);
    QFETCH(quint32, start);
    QFETCH(quint32, expected);
    QCOMPARE(TickDiff(now, start), expected);
}

void TestTicks::tickCountCountsMilliseconds()
{
    const quint32 start = TickCount();
    QThread::msleep(30);
    const quint32 elapsed = TickDiff(TickCount(), start);
    // The wide upper bound allows for a busy machine yet catches a wrong unit or a wrapped
    // difference.
    QVERIFY2(elapsed >= 30 && elapsed < 30000, qPrintable(QString::number(elapsed)));
}

QTEST_APPLESS_MAIN(TestTicks)
#include "tst_ticks.moc"
