#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// A wait shared by several callers: it ends once, successfully or with a
// failure text, and every waiter (also one that comes later) sees that end.
// A Task can be awaited only once; this can be awaited by any number.
class Completion : public QObject
{
    Q_OBJECT
public:
    // Deleted through deleteLater, so dropping the last owner inside a
    // handler of `done` is safe.
    static std::shared_ptr<Completion> create();

    bool isDone() const { return m_done; }
    bool succeeded() const { return m_done && !m_failure; }
    QString failure() const { return m_failure.value_or(QString()); }

    // Both do nothing once the completion has ended.
    void succeed();
    void fail(const QString &failureText);

    // True once the completion has ended; false when the time-out came first.
    static QCoro::Task<bool> wait(std::shared_ptr<Completion> completion,
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);

signals:
    void done();

private:
    Completion() = default;

    bool m_done = false;
    std::optional<QString> m_failure;
};
