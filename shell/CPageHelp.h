#pragma once

#include "operations/CDialogCom.h"

// The Help tab's page (template 134), a communicating dialog of its own.
class CPageHelp : public CDialogCom {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 134;

  explicit CPageHelp(QWidget* parent = nullptr) : CDialogCom(kTemplateId, parent) {}
};
