#pragma once

#include "services/download_pipeline_services.h"
#include "services/download_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

// The bridge, the self-heal, the statistics and the clock of the download
// road, scripted: each bridge call takes the next reply (JSON text as the
// bridge answers it; "throw" fails the call) and may first run a step.
struct ScriptedPipeline
{
    struct Call
    {
        QString method;
        QVariantMap arguments;
    };
    struct Report
    {
        QString speedLabel;
        QString link;
        double sizeMb;
    };

    QList<QString> replies;
    QList<Call> calls;
    QList<bool> healAnswers; // one per self-heal; false once they run out
    int healCount = 0;
    QList<Report> reports;
    qint64 nowMs = 0;
    qint64 callMs = 0; // how long each bridge call takes
    qint64 healMs = 0;
    std::function<void(const Call &)> beforeReply;

    void install()
    {
        DownloadService::instance().setInvokerForTesting(
            [this](QString method, QVariantMap arguments) { return answer(std::move(method), std::move(arguments)); });
        DownloadPipelineServices &services = DownloadPipelineServices::current();
        services.attemptSelfHeal = [this] { return heal(); };
        services.recordDownloadEvent = [this](QString label, QString link, double size) {
            reports.append({label, link, size});
        };
        services.monotonicMs = [this] { return nowMs; };
    }

    static void uninstall()
    {
        DownloadService::instance().setInvokerForTesting({});
        DownloadPipelineServices::reset();
    }

    int count(const QString &method) const
    {
        int n = 0;
        for (const Call &call : calls)
            n += call.method == method;
        return n;
    }

    static QString json(const QJsonObject &object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

private:
    QCoro::Task<QVariant> answer(QString method, QVariantMap arguments)
    {
        calls.append({method, arguments});
        nowMs += callMs;
        if (beforeReply)
            beforeReply(calls.last());
        const QString reply = replies.isEmpty() ? QString() : replies.takeFirst();
        if (reply == QLatin1String("throw"))
            throw std::runtime_error("the bridge failed");
        co_return reply;
    }

    QCoro::Task<bool> heal()
    {
        ++healCount;
        nowMs += healMs;
        co_return healAnswers.isEmpty() ? false : healAnswers.takeFirst();
    }
};
