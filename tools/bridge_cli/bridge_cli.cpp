/*
 * Turns a command line into one platform call and prints what comes back as JSON lines.
 * BridgeCliRequest::parse checks the method name against the bridge's own list, so a parsed
 * request for runBridgeCli carries a known method and arguments from a JSON object. The run first
 * awaits the start-up steps, then calls the bridge singleton, and disposes of the engine at the
 * end. Replies and events share one path to the output, through bridgeCliJsonLine and printLine.
 */
#include "bridge_cli.h"

#include "services/app_update_service.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

// The event handler has to return a task, and a coroutine that ends at once supplies a finished
// one.
QCoro::Task<> nothingMore()
{
    co_return;
}

// Flushes after each line so that a reader on a pipe sees an event when it arrives, not when the
// buffer fills.
void printLine(const QString &line, FILE *stream = stdout)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Walks lists and maps recursively because JSON has no byte type: the bytes 01 02, nested at any
// depth, come out as the text AQI=. Other values pass through unchanged.
QVariant withBytesAsBase64(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList())
            list.append(withBytesAsBase64(element));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), withBytesAsBase64(it.value()));
        return map;
    }
    default:
        return value;
    }
}

QCoro::Task<> waitMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

QString bridgeCliUsage()
{
    return QStringLiteral("usage: velmo_bridge_cli METHOD [JSON-ARGUMENTS] [--events-ms N]\n"
                          "Runs one platform call as the app makes it and prints the reply as one JSON line;\n"
                          "with --events-ms, also every event that arrives for N ms after it.\n"
                          "methods: ")
        + PlatformBridge::methodNames().join(QStringLiteral(", "));
}

std::optional<BridgeCliRequest> BridgeCliRequest::parse(const QStringList &arguments, QString *error)
{
    BridgeCliRequest request;
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        request.help = true;
        return request;
    }
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != QLatin1String("--events-ms")) {
            positional.append(arguments[i]);
            continue;
        }
        bool ok = false;
        // A flag at the very end leaves ok false, so a missing number is refused like a malformed
        // one.
        const int ms = i + 1 < arguments.size() ? arguments[i + 1].toInt(&ok) : 0;
        if (!ok || ms < 0) {
            *error = QStringLiteral("--events-ms needs a number of milliseconds");
            return std::nullopt;
        }
        request.eventsMs = ms;
        // Steps over the number so that it is not taken for a positional argument.
        ++i;
    }
    if (positional.isEmpty() || positional.size() > 2) {
        *error = bridgeCliUsage();
        return std::nullopt;
    }
    request.method = positional[0];
    if (!PlatformBridge::methodNames().contains(request.method)) {
        *error = QStringLiteral("unknown method: ") + request.method + QLatin1Char('\n') + bridgeCliUsage();
        return std::nullopt;
    }
    if (positional.size() == 2) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(positional[1].toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            *error = QStringLiteral("the arguments must be a JSON object");
            return std::nullopt;
        }
        request.arguments = document.object().toVariantMap();
    }
    return request;
}

QString bridgeCliJsonLine(const QVariant &value)
{
    return platformJsonText(QJsonValue::fromVariant(withBytesAsBase64(value)));
}

QCoro::Task<int> runBridgeCli(BridgeCliRequest request)
{
    co_await AppPaths::init();
    co_await DesktopStorageService::instance().init();
    co_await AppUpdateService::initInstalledVersion();

    PlatformBridge &bridge = PlatformBridge::instance();
    // Tests whether the option was given, not its value, so 0 installs the handler too. Installing
    // it before the call lets events that arrive during the call be printed, ahead of the reply.
    if (request.eventsMs) {
        bridge.setMethodCallHandler([](PlatformCall call) {
            const QVariantMap line{{QStringLiteral("event"), call.method}, {QStringLiteral("args"), call.arguments}};
            printLine(bridgeCliJsonLine(line));
            return nothingMore();
        });
    }

    int exitCode = 0;
    try {
        const QVariant reply = co_await bridge.invoke(request.method, request.arguments);
        printLine(bridgeCliJsonLine(reply));
    } catch (const std::exception &error) {
        printLine(QStringLiteral("velmo_bridge_cli: the call failed: ") + QString::fromUtf8(error.what()), stderr);
        exitCode = 1;
    }
    // Reached after a failed call too; the event loop keeps running during the wait, so events can
    // still come in.
    if (request.eventsMs)
        co_await waitMs(*request.eventsMs);
    co_await bridge.disposeDesktopEngine();
    co_return exitCode;
}
