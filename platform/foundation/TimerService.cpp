/*
 * Runs each one-shot callback from its own QTimer, kept in a mutex-guarded table under its token.
 * Firing and cancelling race to remove the table entry, and whichever succeeds disposes of the
 * timer. The callback itself runs outside the lock, so it may schedule or cancel in turn.
 */
#include "foundation/TimerService.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <limits>

namespace foundation {

namespace {

class QtTimerService : public TimerService {
public:
    Token schedule(double delaySeconds, std::function<void()> callback) override
    {
        const Token token = m_nextToken++;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, token, timer, callback = std::move(callback)] {
            // Whoever takes the timer out of the table deletes it: here, or cancel().
            {
                QMutexLocker lock(&m_mutex);
                if (!m_timers.remove(token))
                    return;
            }
            // The timer is still emitting its timeout here, so its deletion is left to the event
            // loop.
            timer->deleteLater();
            callback();
        });
        {
            QMutexLocker lock(&m_mutex);
            m_timers.insert(token, timer);
        }
        // NaN and infinities count as 0. Long delays stop at the largest int: 1e10 seconds becomes
        // 2147483647 ms, about 24.8 days, instead of overflowing the cast.
        const double milliseconds = std::isfinite(delaySeconds) ? std::max(0.0, delaySeconds * 1000.0) : 0.0;
        timer->start(int(std::min(milliseconds, double(std::numeric_limits<int>::max()))));
        return token;
    }

    void cancel(Token token) override
    {
        QTimer* timer = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            timer = m_timers.take(token);
        }
        if (!timer)
            return;
        // From another thread the timer may still time out before its deletion, but its token is
        // gone from the table, so the callback stays unrun.
        if (timer->thread() == QThread::currentThread())
            delete timer;
        else
            timer->deleteLater();  // a timer can only be stopped on its own thread
    }

private:
    QMutex m_mutex;
    QHash<Token, QTimer*> m_timers;
    std::atomic<Token> m_nextToken{1};
};

std::atomic<TimerService*> installedService{nullptr};

}  // namespace

TimerService::~TimerService() = default;

TimerService& TimerService::system()
{
    static QtTimerService service;
    return service;
}

TimerService& TimerService::shared()
{
    TimerService* service = installedService.load();
    return service ? *service : system();
}

void TimerService::setShared(TimerService* service)
{
    installedService.store(service);
}

}  // namespace foundation
