#pragma once

#include <QString>

// A left-to-right value (a size or speed with its unit, a version, a path, a
// link, a phone number) inside or beside right-to-left text, wrapped in a
// bidi isolate so it reads in its own order: "176.9 KB" never shows as
// "KB 176.9", nor "https://" as "//:https". An empty value stays empty.
QString isolatedLeftToRight(const QString &value);

// The same for every left-to-right run found inside a text: links, dates,
// sizes and speeds with their units, versions, and absolute paths without blanks
// (a path with blanks is isolated by whoever puts it into the text). Runs
// already isolated stay as they are.
QString isolateLeftToRightRuns(const QString &text);
