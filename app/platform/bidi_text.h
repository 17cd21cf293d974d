#pragma once

#include <QString>

// A left-to-right value (a size or speed with its unit, a version, a path, a
// link, a phone number) inside or beside right-to-left text, wrapped in a
// bidi isolate so it reads in its own order: "176.9 KB" never shows as
// "KB 176.9", nor "https://" as "//:https". An empty value stays empty.
QString isolatedLeftToRight(const QString &value);
