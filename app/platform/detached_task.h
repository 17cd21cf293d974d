#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

// Logs the exception in flight for a task nobody awaits; `what` names the work.
void logDetachedTaskFailure(const char *what);

namespace detail {
template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logDetachedTaskFailure(what);
    }
}
} // namespace detail

// Starts work that nobody awaits: it runs to its end on the event loop and
// what it throws is logged under `what` instead of being lost. `what` must be
// a string literal (it outlives the task).
template<typename T>
void startDetached(QCoro::Task<T> task, const char *what)
{
    detail::runDetached(std::move(task), what);
}

// Ends once, when the object it watches emits the awaited signal or goes.
class SignalWaitRelay : public QObject
{
    Q_OBJECT
public:
    bool fired = false;
    void fire(bool bySignal)
    {
        fired = fired || bySignal;
        emit ended();
    }
signals:
    void ended();
};

// Waits for `signal` of `object`, also ending when the object is deleted
// meanwhile (a plain signal wait would then never end). True when the signal
// came; false when the object went or `timeout` passed first.
template<typename Object, typename Signal>
QCoro::Task<bool> waitForSignalOf(Object *object, Signal signal,
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    QPointer<Object> guard(object);
    if (!guard)
        co_return false;
    // On the heap and deleted later: the waiting coroutine resumes inside the
    // relay's own signal and may end there, so the relay must outlive it.
    QPointer<SignalWaitRelay> relay(new SignalWaitRelay);
    QObject::connect(object, signal, relay, [relay = relay.data()] { relay->fire(true); });
    QObject::connect(object, &QObject::destroyed, relay, [relay = relay.data()] { relay->fire(false); });
    if (timeout)
        co_await qCoro(relay.data(), &SignalWaitRelay::ended, *timeout);
    else
        co_await qCoro(relay.data(), &SignalWaitRelay::ended);
    const bool fired = relay && relay->fired;
    if (relay)
        relay->deleteLater();
    co_return fired && guard;
}
