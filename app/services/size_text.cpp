#include "services/size_text.h"

#include <QRegularExpression>

#include <optional>

namespace {

std::optional<double> unitFactor(const QString &unit)
{
    const QString u = unit.toUpper();
    if (u == QStringLiteral("B") || u == QStringLiteral("BYTES"))
        return 1.0 / (1024 * 1024);
    if (u == QStringLiteral("KB") || u == QStringLiteral("KIB"))
        return 1.0 / 1024;
    if (u == QStringLiteral("MB") || u == QStringLiteral("MIB"))
        return 1.0;
    if (u == QStringLiteral("GB") || u == QStringLiteral("GIB"))
        return 1024.0;
    if (u == QStringLiteral("TB") || u == QStringLiteral("TIB"))
        return 1024.0 * 1024;
    return std::nullopt;
}

} // namespace

namespace SizeText {

double megabytesFromText(const QString &text, double fallback)
{
    static const QRegularExpression withUnit(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?|\\.\\d+)\\s*([A-Za-z]+)(?:/s)?\\s*$"));
    const QRegularExpressionMatch match = withUnit.match(text);
    if (match.hasMatch()) {
        if (const std::optional<double> factor = unitFactor(match.captured(2)))
            return match.captured(1).toDouble() * *factor;
    }
    QString reduced;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            reduced.append(c);
    }
    bool ok = false;
    const double number = reduced.toDouble(&ok);
    return ok ? number : fallback;
}

} // namespace SizeText
