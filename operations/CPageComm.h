#pragma once

#include "operations/CDialogCnfComm.h"

// The Comms Setting page of the main window. Escape on the page ends the
// program; a refused controller sends the operator back to the top.
class CPageComm : public CDialogCnfComm {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 133;

  explicit CPageComm(QWidget* parent);
};
