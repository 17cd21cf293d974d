/*
 * Reads each setting at call time through setting(), which prefers an environment variable over
 * the value built in from build_settings_values.h. Nothing is cached, so a changed variable shows
 * at the next call.
 */
#include "platform/build_settings.h"

#include "build_settings_values.h"

#include <QtGlobal>

namespace {
// A variable that is set but empty still wins, so a built-in value can be blanked at run time.
// Both sources are trimmed, which drops a stray newline or blank around an address.
QString setting(const char *envName, const char *builtIn)
{
    if (qEnvironmentVariableIsSet(envName))
        return qEnvironmentVariable(envName).trimmed();
    return QString::fromUtf8(builtIn).trimmed();
}
}

namespace BuildSettings {
QString backendUrl() { return setting("VELMO_BACKEND_URL", VELMO_BUILD_BACKEND_URL); }
QString backendKey() { return setting("VELMO_BACKEND_KEY", VELMO_BUILD_BACKEND_KEY); }
QString updateHost() { return setting("VELMO_UPDATE_HOST", VELMO_BUILD_UPDATE_HOST); }
QString downloadHost() { return setting("VELMO_DOWNLOAD_HOST", VELMO_BUILD_DOWNLOAD_HOST); }
QString hotfixBaseUrl() { return setting("VELMO_HOTFIX_BASE_URL", VELMO_BUILD_HOTFIX_BASE_URL); }
QString packageIndexUrl() { return setting("VELMO_PACKAGE_INDEX_URL", VELMO_BUILD_PACKAGE_INDEX_URL); }
QString developerSite() { return setting("VELMO_DEVELOPER_SITE", VELMO_BUILD_DEVELOPER_SITE); }
QString fallbackConfigUrl() { return setting("VELMO_FALLBACK_CONFIG_URL", VELMO_BUILD_FALLBACK_CONFIG_URL); }
QString defaultUpdateUrl() { return setting("VELMO_DEFAULT_UPDATE_URL", VELMO_BUILD_DEFAULT_UPDATE_URL); }

// A number outside 1 to 4 gives an empty string, not an error.
QString ipService(int n)
{
    switch (n) {
    case 1: return setting("VELMO_IP_SERVICE_1", VELMO_BUILD_IP_SERVICE_1);
    case 2: return setting("VELMO_IP_SERVICE_2", VELMO_BUILD_IP_SERVICE_2);
    case 3: return setting("VELMO_IP_SERVICE_3", VELMO_BUILD_IP_SERVICE_3);
    case 4: return setting("VELMO_IP_SERVICE_4", VELMO_BUILD_IP_SERVICE_4);
    default: return {};
    }
}
}
