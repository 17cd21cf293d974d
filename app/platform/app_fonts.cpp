/*
 * Registers the bundled font files with Qt, sets the application font, and maps icon names to
 * characters of the icon font. The name table is parsed from a text resource on the first lookup
 * and then kept for the process. load() needs the QApplication to exist already.
 */
#include "platform/app_fonts.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QTextStream>

namespace {
const QHash<QString, QChar> &codepoints()
{
    static const QHash<QString, QChar> map = [] {
        QHash<QString, QChar> m;
        QFile file(QStringLiteral(":/assets/fonts/material_icons_codepoints.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return m;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList fields = in.readLine().split(QLatin1Char(' '));
            bool ok = false;
            const uint code = fields.value(1).toUInt(&ok, 16);
            // A line counts only as one name, one space and a hexadecimal code. Codes above 0xFFFF
            // are skipped because a QChar holds a single UTF-16 unit.
            if (fields.size() == 2 && ok && code <= 0xFFFF)
                m.insert(fields[0], QChar(char16_t(code)));
        }
        return m;
    }();
    return map;
}
} // namespace

bool AppFonts::load()
{
    bool ok = true;
    // Registration stands left of `&& ok`, so one font that fails does not keep the later ones
    // from being registered.
    for (const char *file :
         {":/assets/fonts/NotoSansArabicUI-Regular.ttf", ":/assets/fonts/NotoSansArabicUI-Bold.ttf",
          ":/assets/fonts/MaterialIconsRound-Regular.ttf", ":/assets/fonts/Cairo-Bold.ttf",
          ":/assets/fonts/ReadexPro-Regular.ttf"})
        ok = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && ok;
    QFont font(uiFamily());
    font.setPixelSize(14);
    QApplication::setFont(font);
    return ok;
}

QString AppFonts::uiFamily()
{
    return QStringLiteral("Noto Sans Arabic UI");
}

QString AppFonts::reminderTitleFamily()
{
    return QStringLiteral("Cairo");
}

QString AppFonts::reminderTextFamily()
{
    return QStringLiteral("Readex Pro");
}

QString AppFonts::iconFamily()
{
    return QStringLiteral("Material Icons Round");
}

QChar AppFonts::iconGlyph(const QString &name)
{
    QString key = name;
    // "_rounded" is 8 characters long: "download_rounded" is looked up as "download".
    if (key.endsWith(QStringLiteral("_rounded")))
        key.chop(8);
    return codepoints().value(key);
}
