#pragma once

#include <QJsonValue>
#include <QString>

// Stored JSON values read "as text": a text as it is, a number in decimal,
// a boolean as true/false; anything else is the empty text.
QString jsonValueAsText(const QJsonValue &value);
