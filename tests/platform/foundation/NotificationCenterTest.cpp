/*
 * Checks which observers a posted notification reaches, in what order and on which thread.
 * Observers register a name, an object and a callback and get a token for removal; posting calls
 * the matching callbacks before it returns. Callbacks may change the list of observers during
 * delivery, and other threads may do so at the same time.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>

#include <atomic>

#include "foundation/NotificationCenter.h"

using foundation::Notification;
using foundation::NotificationCenter;

namespace {

TEST(NotificationCenter, DeliversToObserversMatchingNameAndObject)
{
    NotificationCenter center;
    // These integers serve as identities: matching goes by their address, not their value.
    int engineA = 0, engineB = 0;
    QStringList calls;
    const auto record = [&](const char* who) { return [&calls, who](const Notification& n) { calls << QStringLiteral("%1:%2").arg(QLatin1String(who), n.name); }; };
    // A null object on registration matches any object, and an empty name matches any name. A post
    // with a null object reaches just the observers that accept any object. Matches are called in
    // registration order.
    center.addObserver(QStringLiteral("IFBorderArrayChanged"), nullptr, record("anyObject"));
    center.addObserver(QStringLiteral("IFBorderArrayChanged"), &engineA, record("engineA"));
    center.addObserver(QString(), &engineB, record("anyName"));
    center.addObserver(QStringLiteral("IFTextObjectArrayChanged"), nullptr, record("otherName"));

    struct Case {
        const char* name;
        const void* object;
        QStringList expected;
    } cases[] = {
        {"IFBorderArrayChanged", &engineA, {"anyObject:IFBorderArrayChanged", "engineA:IFBorderArrayChanged"}},
        {"IFBorderArrayChanged", &engineB, {"anyObject:IFBorderArrayChanged", "anyName:IFBorderArrayChanged"}},
        {"IFBorderArrayChanged", nullptr, {"anyObject:IFBorderArrayChanged"}},
        {"IFWatermarkArrayChanged", &engineB, {"anyName:IFWatermarkArrayChanged"}},
        {"IFWatermarkArrayChanged", &engineA, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        center.postNotification(QLatin1String(c.name), c.object);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST(NotificationCenter, PassesObjectAndUserInfo)
{
    NotificationCenter center;
    int canvas = 0;
    Notification received;
    center.addObserver(QStringLiteral("IFObjectSelectionDidChangeNotification"), nullptr, [&](const Notification& n) { received = n; });
    center.postNotification(QStringLiteral("IFObjectSelectionDidChangeNotification"), &canvas, {{QStringLiteral("tool"), 3}});
    EXPECT_EQ(received.object, &canvas);
    EXPECT_EQ(received.userInfo.value(QStringLiteral("tool")), QVariant(3));
}

// A removal takes effect at once, even for an observer whose turn is still to come, while an
// addition waits for the next post. The first post thus yields first and third, the second third
// and added.
TEST(NotificationCenter, RemovalDuringDeliveryStopsFurtherCalls)
{
    NotificationCenter center;
    const QString name = QStringLiteral("Changed");
    QStringList calls;
    // Declared ahead of the callbacks, which capture them by reference and read the tokens at
    // delivery time, after both have been assigned.
    quint64 second = 0;
    quint64 first = 0;
    first = center.addObserver(name, nullptr, [&](const Notification&) {
        calls << QStringLiteral("first");
        // The callback goes on using its captures after removing itself, so the center must keep
        // it alive until it returns.
        center.removeObserver(first);   // itself
        center.removeObserver(second);  // one not yet called in this delivery
        center.addObserver(name, nullptr, [&](const Notification&) { calls << QStringLiteral("added"); });
    });
    second = center.addObserver(name, nullptr, [&](const Notification&) { calls << QStringLiteral("second"); });
    center.addObserver(name, nullptr, [&](const Notification&) { calls << QStringLiteral("third"); });

    center.postNotification(name);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    calls.clear();
    center.postNotification(name);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("third"), QStringLiteral("added")}));
    // Token 0 and a token already removed are ignored.
    center.removeObserver(0);
    center.removeObserver(first);  // already gone
}

TEST(NotificationCenter, DeliversOnThePostingThreadAndRegistersFromAnyThread)
{
    NotificationCenter center;
    std::atomic<int> deliveries{0};
    QThread* deliveredOn = nullptr;
    center.addObserver(QStringLiteral("Ping"), nullptr, [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        ++deliveries;
    });
    // The worker adds and removes observers while the main thread posts the same name, so both
    // touch the list at once. Ping is posted by the worker and must therefore be delivered there.
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 200; ++i) {
            const quint64 token = center.addObserver(QStringLiteral("Other"), nullptr, [](const Notification&) {});
            center.removeObserver(token);
        }
        center.postNotification(QStringLiteral("Ping"));
    });
    worker->start();
    for (int i = 0; i < 200; ++i)
        center.postNotification(QStringLiteral("Other"));
    // Waiting makes the plain deliveredOn pointer readable here without a race, and a QThread must
    // have finished before it is deleted.
    worker->wait();
    EXPECT_EQ(deliveries.load(), 1);
    EXPECT_EQ(deliveredOn, worker);
    delete worker;
}

}  // namespace
