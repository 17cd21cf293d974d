#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One replaceable file that the manifest offers.
struct HotfixFileOffer
{
    qint64 version = 0;
    QString url;     // trimmed
    QString sha256;  // trimmed, lower case

    bool hasAddressAndDigest() const { return !url.isEmpty() && sha256.size() == 64; }
    // Worth a download over the installed version.
    bool isUsableOver(qint64 installedVersion) const { return installedVersion < version && hasAddressAndDigest(); }
};

// hotfix_manifest.json: the extractor rules and the downloader module.
struct HotfixManifest
{
    HotfixFileOffer rules;
    HotfixFileOffer downloader;

    // min_app_version as text, trimmed; empty when missing.
    static QString minAppVersionOf(const QJsonObject &manifest);
    // Throws HotfixError when a version holds another JSON type than a number.
    static HotfixManifest parse(const QJsonObject &manifest);
};

// The universal wheel of the newest release in the package index's JSON.
struct PackageIndexRelease
{
    // info.version, trimmed; empty when missing.
    static QString latestVersionOf(const QJsonObject &document);
    // The first "bdist_wheel" whose file name ends with "py3-none-any.whl".
    static std::optional<HotfixFileOffer> universalWheelOf(const QJsonObject &document);
};
