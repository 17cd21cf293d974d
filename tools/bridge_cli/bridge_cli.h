#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// velmo_bridge_cli METHOD [JSON-ARGUMENTS] [--events-ms N]
struct BridgeCliRequest
{
    QString method;
    QVariantMap arguments;
    std::optional<int> eventsMs; // keep listening this long after the reply
    bool help = false;           // --help: print the usage, call nothing

    // The request, or none with `error` set (the usage included) when the
    // command line is unusable or names a method the bridge does not know.
    static std::optional<BridgeCliRequest> parse(const QStringList &arguments, QString *error);
};

// The usage text with the bridge's method names.
QString bridgeCliUsage();

// Brings up the app's folders and preferences, runs the one call, prints the
// reply as one JSON line (and, with eventsMs, every event as a line
// {"event": name, "args": {...}}), stops the engine, and answers the exit
// code: 0 after a reply, 1 when the call failed.
QCoro::Task<int> runBridgeCli(BridgeCliRequest request);

// The JSON line of a reply or event value; byte arrays become Base64 text.
QString bridgeCliJsonLine(const QVariant &value);
