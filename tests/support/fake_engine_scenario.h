/*
 * Writes a scenario to a temporary folder, names it and the engine script in the environment, and
 * later reads back the record file that lies in the same folder. Child processes inherit the
 * environment when they start, so the object must exist before the engine is launched and must
 * live until the last records are read.
 */
#pragma once

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

// One scenario for the fake engine (tests/fakes/fake_engine.py), put in place
// through VELMO_ENGINE_EXE and FAKE_ENGINE_SCENARIO, and the requests and
// starts it recorded.
class FakeEngineScenario
{
public:
    explicit FakeEngineScenario(const QJsonObject &scenario)
    {
        QJsonObject withRecord = scenario;
        // Replaces a "record" entry the caller may have given, so that records() and the engine
        // use the same file.
        withRecord.insert(QStringLiteral("record"), m_dir.filePath(QStringLiteral("record.jsonl")));
        QFile file(m_dir.filePath(QStringLiteral("scenario.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(withRecord).toJson());
        // Closing flushes the text to disk before an engine can be started on it.
        file.close();
        qputenv("FAKE_ENGINE_SCENARIO", file.fileName().toUtf8());
        qputenv("VELMO_ENGINE_EXE", enginePath().toUtf8());
    }
    explicit FakeEngineScenario(const char *json) : FakeEngineScenario(QJsonDocument::fromJson(json).object()) {}

    static QString enginePath()
    {
        return QDir(TestSupport::sourceDir()).filePath(QStringLiteral("tests/fakes/fake_engine.py"));
    }

    QList<QJsonObject> records(const QString &event) const
    {
        QList<QJsonObject> found;
        QFile file(m_dir.filePath(QStringLiteral("record.jsonl")));
        // A record file that does not exist yet reads as no events, not as an error.
        if (!file.open(QIODevice::ReadOnly))
            return found;
        // The piece after the last newline is empty and parses to an empty object, whose event is
        // "", so it matches no named event.
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("event")).toString() == event)
                found.append(entry);
        }
        return found;
    }

    QList<qint64> startedPids() const
    {
        QList<qint64> pids;
        for (const QJsonObject &start : records(QStringLiteral("start")))
            pids.append(start.value(QStringLiteral("pid")).toInteger());
        return pids;
    }

private:
    QTemporaryDir m_dir;
};
