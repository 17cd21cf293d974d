#pragma once

#include <QString>

// Settings of the build. Each value can be overridden at run time by the
// environment variable VELMO_<NAME> (tests point them at 127.0.0.1).
// The backend key is a secret of the build: never log it.
namespace BuildSettings {
QString backendUrl();       // VELMO_BACKEND_URL
QString backendKey();       // VELMO_BACKEND_KEY
QString updateHost();       // VELMO_UPDATE_HOST
QString downloadHost();     // VELMO_DOWNLOAD_HOST: where the built-in package addresses lie
QString hotfixBaseUrl();    // VELMO_HOTFIX_BASE_URL
QString packageIndexUrl();  // VELMO_PACKAGE_INDEX_URL
QString developerSite();    // VELMO_DEVELOPER_SITE
QString fallbackConfigUrl(); // VELMO_FALLBACK_CONFIG_URL: the hosted app_config.json
QString defaultUpdateUrl();  // VELMO_DEFAULT_UPDATE_URL: where an update is to be had
// The base address of IP-information service n (1 to 4), VELMO_IP_SERVICE_<n>;
// the caller appends the service's path.
QString ipService(int n);
}
