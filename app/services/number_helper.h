#pragma once

#include <QString>

#include <concepts>

// Short display texts for sizes and counts: at most two decimals without
// trailing zeros, the whole part grouped in thousands with commas.
class NumberHelper
{
public:
    static QString format(double number);

    template<std::integral T>
    static QString format(T number)
    {
        if constexpr (std::is_signed_v<T>)
            return formatWhole(QString::number(static_cast<qint64>(number)));
        else
            return formatWhole(QString::number(static_cast<quint64>(number)));
    }

    static QString formatMb(double megabytes);

private:
    // Groups an optionally signed whole number's decimal digits.
    static QString formatWhole(const QString &digits);
};
