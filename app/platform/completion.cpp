/*
 * Ends a shared wait once and resumes its waiters through the done signal.
 */
#include "platform/completion.h"

#include <QCoroSignal>

std::shared_ptr<Completion> Completion::create()
{
    return std::shared_ptr<Completion>(new Completion, [](Completion *c) { c->deleteLater(); });
}

void Completion::succeed()
{
    if (m_done)
        return;
    m_done = true;
    emit done();
}

void Completion::fail(const QString &failureText)
{
    if (m_done)
        return;
    // The state is set before the signal, so a handler of done already sees the end and its text.
    m_done = true;
    m_failure = failureText;
    emit done();
}

// The shared pointer, taken by value, keeps the object alive while the wait is suspended.
QCoro::Task<bool> Completion::wait(std::shared_ptr<Completion> completion,
                                   std::optional<std::chrono::milliseconds> timeout)
{
    if (completion->isDone())
        co_return true;
    if (timeout) {
        const bool ended = (co_await qCoro(completion.get(), &Completion::done, *timeout)).has_value();
        co_return ended || completion->isDone();
    }
    co_await qCoro(completion.get(), &Completion::done);
    co_return true;
}
