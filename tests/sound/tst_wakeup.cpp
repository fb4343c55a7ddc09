// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device thread's wake-up in both its forms, Linux's eventfd and the condition variable that
// Windows uses: a wake is never lost, whichever comes first, the wake or the wait; wakes are taken
// together; a wait ends once its time is up; and the eventfd stays readable, for the sound server's
// main loop, for as long as a wake waits to be taken.

#include "ConditionWakeup.h"
#include "EventFdWakeup.h"

#include <QElapsedTimer>
#include <QTest>

#include <poll.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<Wakeup> wakeupOfKind(const QString &kind)
{
    if (kind == QLatin1String("eventfd"))
        return std::make_unique<EventFdWakeup>();
    return std::make_unique<ConditionWakeup>();
}

bool readable(const EventFdWakeup &wakeup)
{
    pollfd watched{wakeup.descriptor(), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN);
}

} // namespace

class tst_Wakeup : public QObject
{
    Q_OBJECT

private slots:
    void wakesAreTakenTogether_data() { kinds(); }
    void wakesAreTakenTogether();
    void waitEndsWhenItsTimeIsUp_data() { kinds(); }
    void waitEndsWhenItsTimeIsUp();
    void wakeFromAnotherThreadEndsAWaitForEver_data() { kinds(); }
    void wakeFromAnotherThreadEndsAWaitForEver();
    void descriptorIsReadableWhileAWakeWaits();

private:
    static void kinds();
};

void tst_Wakeup::kinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("eventfd") << QStringLiteral("eventfd");
    QTest::newRow("condition variable") << QStringLiteral("condition");
}

void tst_Wakeup::wakesAreTakenTogether()
{
    QFETCH(QString, kind);
    const std::unique_ptr<Wakeup> wakeup = wakeupOfKind(kind);

    QVERIFY(!wakeup->wait(0ms));
    // Woken before it waits: the wake is kept for the wait.
    wakeup->wake();
    wakeup->wake();
    wakeup->wake();
    QVERIFY(wakeup->wait(0ms));
    QVERIFY(!wakeup->wait(0ms));

    // Drained: every wake so far is taken without a wait.
    wakeup->wake();
    wakeup->drain();
    QVERIFY(!wakeup->wait(0ms));
    wakeup->wake();
    QVERIFY(wakeup->wait(0ms));
}

void tst_Wakeup::waitEndsWhenItsTimeIsUp()
{
    QFETCH(QString, kind);
    const std::unique_ptr<Wakeup> wakeup = wakeupOfKind(kind);

    // The SDL output's thread waits like this between its looks at the device: a wait that ended at
    // once would keep a processor busy.
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!wakeup->wait(50ms));
    QVERIFY2(waited.elapsed() >= 50, qPrintable(QStringLiteral("ended after %1 ms").arg(waited.elapsed())));
}

void tst_Wakeup::wakeFromAnotherThreadEndsAWaitForEver()
{
    QFETCH(QString, kind);
    const std::unique_ptr<Wakeup> wakeup = wakeupOfKind(kind);

    // As the player wakes the device's thread; a wake lost here would leave the thread, and the test,
    // waiting for ever.
    for (int round = 0; round < 100; ++round) {
        bool woken = false;
        std::thread waiting([&] { woken = wakeup->wait(); });
        wakeup->wake();
        waiting.join();
        QVERIFY(woken);
    }
}

void tst_Wakeup::descriptorIsReadableWhileAWakeWaits()
{
    EventFdWakeup wakeup;
    QVERIFY(!readable(wakeup));
    wakeup.wake();
    QVERIFY(readable(wakeup));
    wakeup.drain();
    QVERIFY(!readable(wakeup));
    wakeup.wake();
    QVERIFY(wakeup.wait(0ms));
    QVERIFY(!readable(wakeup));
}

QTEST_GUILESS_MAIN(tst_Wakeup)
#include "tst_wakeup.moc"
