#pragma once

#include <QChar>
#include <QString>

// The fonts shipped with the app: the Arabic UI font (the app font) and the
// rounded Material icon font, whose glyphs are found by their names.
class AppFonts
{
public:
    // Registers both fonts and makes the Arabic one the application font.
    static bool load();

    static QString uiFamily();   // "Noto Sans Arabic UI"
    static QString iconFamily(); // "Material Icons Round"

    // The icon font's glyph for a glyph name ("download", "bolt"); a name
    // ending in "_rounded" means the same glyph. Null when unknown.
    static QChar iconGlyph(const QString &name);
};
