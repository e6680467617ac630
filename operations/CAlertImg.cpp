/*
 * Loads the alert bitmap with its pure red mapped to the control's window colour, and shows it.
 */
#include "operations/CAlertImg.h"

#include <QLabel>

#include "platform/MappedBitmap.h"

void CAlertImg::SetImage() {
  if (!control_) return;
  const QColor face = control_->palette().color(QPalette::Window);
  picture_ = LoadMappedBitmap(QStringLiteral(":/bitmaps/129.bmp"), QColor(255, 0, 0), face);
  control_->setPixmap(picture_);
}
