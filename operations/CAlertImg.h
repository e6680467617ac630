#pragma once

#include <QPixmap>

class QLabel;

// The static picture control that shows the alert picture (bitmap 129, a
// warning triangle) with its pure red background in the dialog's face colour.
class CAlertImg {
 public:
  // Binds the picture control of a template (control 1011).
  void Attach(QLabel* control) { control_ = control; }
  // Builds the picture and shows it in the control.
  void SetImage();
  const QPixmap& Picture() const { return picture_; }

 private:
  QLabel* control_ = nullptr;  // a control of the dialog, not owned
  QPixmap picture_;
};
