#include "platform/hotfix_documents.h"

#include "platform/engine_hotfix_state.h"

#include <QJsonArray>

using namespace HotfixJson;

namespace {

HotfixFileOffer offerOf(const QJsonObject &object, const QString &versionKey, const QString &urlKey,
                        const QString &digestKey)
{
    const std::optional<qint64> version = numberField(object, versionKey, 0);
    if (!version)
        throw HotfixError(QStringLiteral("manifest field %1 is not a number").arg(versionKey));
    return {*version, textField(object, urlKey).trimmed(), textField(object, digestKey).trimmed().toLower()};
}

} // namespace

QString HotfixManifest::minAppVersionOf(const QJsonObject &manifest)
{
    return anyAsText(manifest.value(QStringLiteral("min_app_version"))).trimmed();
}

HotfixManifest HotfixManifest::parse(const QJsonObject &manifest)
{
    const QJsonObject downloader =
        manifest.value(QStringLiteral("modules")).toObject().value(QStringLiteral("downloader")).toObject();
    HotfixManifest parsed;
    parsed.rules = offerOf(manifest, "rules_version", "rules_url", "rules_sha256");
    parsed.downloader = offerOf(downloader, "version", "url", "sha256");
    return parsed;
}

QString PackageIndexRelease::latestVersionOf(const QJsonObject &document)
{
    return anyAsText(document.value(QStringLiteral("info")).toObject().value(QStringLiteral("version"))).trimmed();
}

std::optional<HotfixFileOffer> PackageIndexRelease::universalWheelOf(const QJsonObject &document)
{
    for (const QJsonValue &item : document.value(QStringLiteral("urls")).toArray()) {
        const QJsonObject file = item.toObject();
        if (file.value(QStringLiteral("packagetype")).toString() != QLatin1String("bdist_wheel")
            || !file.value(QStringLiteral("filename")).toString().endsWith(QLatin1String("py3-none-any.whl")))
            continue;
        return HotfixFileOffer{0, textField(file, "url").trimmed(),
                               textField(file.value(QStringLiteral("digests")).toObject(), "sha256").trimmed().toLower()};
    }
    return std::nullopt;
}
