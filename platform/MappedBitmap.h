#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Loads a bitmap resource with one colour replaced by another, e.g. a
// picture's pure red background by the face colour of the dialog it sits in.
QPixmap LoadMappedBitmap(const QString& resource, QColor from, QColor to);
