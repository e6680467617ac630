/*
 * A bitmap is loaded from resources and every pixel of one colour is recoloured; an image that
 * fails to load gives a null pixmap.
 */
#include "platform/MappedBitmap.h"

#include <QImage>

#include "platform/QtResources.h"

QPixmap LoadMappedBitmap(const QString& resource, QColor from, QColor to) {
  InitQtResources();
  QImage image(resource);
  if (image.isNull()) return {};
  // ARGB32 makes every scan line a row of QRgb values, one per pixel.
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb source = from.rgb();
  const QRgb target = to.rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == (source & 0xFFFFFFu)) line[x] = target;
  }
  return QPixmap::fromImage(image);
}
