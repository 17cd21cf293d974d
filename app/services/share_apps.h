#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One offered share target, identified by its package.
struct ShareApp
{
    QString name;    // Arabic display name
    QString package; // the target's package identifier
    QString asset;   // its SVG logo among the assets, or empty
    QString icon;    // a glyph for it
    QColor color;    // its brand colour
};

// The fixed table of offered share targets, in display order.
const QList<ShareApp> &availableShareApps();
