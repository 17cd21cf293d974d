#pragma once

#include "platform/platform_call.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The single door through which the app reaches local storage, the download
// engine, the media tools, device information, notifications and the shell.
//
// A caller names a method (compared exactly, case-sensitive) and passes an
// argument map. The reply is a QVariant holding a QString (mostly JSON text),
// a QVariantMap, a QVariantList, a qint64 or a bool, or an invalid QVariant
// for "none" (also the reply to an unknown method). The call fails (the task
// throws a std::exception) when an argument that must be a number is not one
// (PlatformCallError), or when a storage, device, FFmpeg or engine operation
// that the method does directly fails. The engine-backed download and
// Telegram methods never fail: their outcome is always JSON text.
class PlatformBridge : public QObject
{
    Q_OBJECT
public:
    // The registered event receiver. The bridge never awaits it.
    using MethodCallHandler = std::function<QCoro::Task<>(PlatformCall)>;

    static PlatformBridge &instance();

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments = {});
    // The names invoke answers, sorted.
    static QStringList methodNames();

    // invoke with the reply cast to T (QString, bool, qint64, double,
    // QVariantMap or QVariantList): none stays none, a reply of another type
    // throws PlatformCallError.
    template<typename T>
    QCoro::Task<std::optional<T>> invokeAs(QString method, QVariantMap arguments = {});

    // Stores the receiver (a later call replaces it) and, once, subscribes to
    // the engine's progress, which reaches the receiver as "onProgress".
    void setMethodCallHandler(MethodCallHandler handler);

    // Drops the progress subscription and stops the engine process; a later
    // setMethodCallHandler subscribes again.
    QCoro::Task<> disposeDesktopEngine();

    // Sends an event to the receiver registered now, if any, without waiting.
    void sendEvent(QString method, QVariantMap arguments = {});

    // Forgets the receiver and the subscription.
    void resetForTesting();

private:
    PlatformBridge() = default;

    MethodCallHandler m_methodCallHandler;
    QMetaObject::Connection m_progressSubscription;
};

// The cast of invokeAs; exposed for callers that already hold a reply.
template<typename T>
std::optional<T> castPlatformReply(const QVariant &reply, const QString &method);
template<> std::optional<QString> castPlatformReply<QString>(const QVariant &, const QString &);
template<> std::optional<bool> castPlatformReply<bool>(const QVariant &, const QString &);
template<> std::optional<qint64> castPlatformReply<qint64>(const QVariant &, const QString &);
template<> std::optional<double> castPlatformReply<double>(const QVariant &, const QString &);
template<> std::optional<QVariantMap> castPlatformReply<QVariantMap>(const QVariant &, const QString &);
template<> std::optional<QVariantList> castPlatformReply<QVariantList>(const QVariant &, const QString &);

template<typename T>
QCoro::Task<std::optional<T>> PlatformBridge::invokeAs(QString method, QVariantMap arguments)
{
    const QVariant reply = co_await invoke(method, std::move(arguments));
    co_return castPlatformReply<T>(reply, method);
}
