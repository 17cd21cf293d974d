#pragma once

#include <QChar>
#include <QString>

// The fonts shipped with the app: the Arabic UI font (the app font), the
// rounded Material icon font, whose glyphs are found by their names, and the
// two families of the reminder card and the top banner.
class AppFonts
{
public:
    // Registers the fonts and makes the Arabic UI one the application font.
    static bool load();

    static QString uiFamily();   // "Noto Sans Arabic UI"
    static QString iconFamily(); // "Material Icons Round"
    static QString reminderTitleFamily(); // "Cairo", bold
    static QString reminderTextFamily();  // "Readex Pro", regular

    // The icon font's glyph for a glyph name ("download", "bolt"); a name
    // ending in "_rounded" means the same glyph. Null when unknown.
    static QChar iconGlyph(const QString &name);
};
