#pragma once

#include <QString>

namespace SizeText {

// Megabytes in a size or speed text: "1.5 GB" and "500 KB" by their unit
// (binary multiples, a trailing "/s" allowed); a text without a known unit
// keeps only its digits and dots, and fallback when those are no number.
double megabytesFromText(const QString &text, double fallback);

} // namespace SizeText
