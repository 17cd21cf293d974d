#pragma once

#include <QString>

#include <optional>

// The version of the installed app, read from its build manifest, and the
// comparison of version texts. Kept in the platform layer, which needs both
// (device information, the hotfix rules) and must not reach the services.
class InstalledVersion
{
public:
    InstalledVersion() = delete;

    static inline const QString kDefaultVersion = QStringLiteral("2.0.0");
    static constexpr int kDefaultBuildNumber = 2;

    static inline QString packageVersion = kDefaultVersion;
    static inline int buildNumber = kDefaultBuildNumber;

    // Reads the manifest once per process (test mode: the working folder's
    // manifest.yaml, else the embedded copy); true when it has just been read.
    static bool readOnce();

    // True when version text a is lower than b (the manifest's form X.Y.Z+N).
    static bool isVersionLower(const QString &a, const QString &b);

    // The version and build number in a manifest's text; none when it holds no
    // usable version line.
    struct ParsedVersion
    {
        QString version;
        int buildNumber;
    };
    static std::optional<ParsedVersion> parseManifest(const QString &text);

    static void resetForTesting();
};
