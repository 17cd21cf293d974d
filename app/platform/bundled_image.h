#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// A PNG compiled into the app, read by the built-in PNG reader alone: an
// image read without that says nothing of its format loads every image
// plugin of the system to ask it first, which start-up pays for.
// widthLimit > 0 scales it down to that width while reading.
QPixmap bundledPng(const QString &resource, int widthLimit = 0);
