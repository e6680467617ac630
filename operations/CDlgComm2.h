#pragma once

#include "operations/CDialogCnfComm.h"

// The communication dialog of the selection screens, closed by OK. A
// refused controller sends the operator back to the top (code 3).
class CDlgComm2 : public CDialogCnfComm {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 137;

  explicit CDlgComm2(QWidget* parent);

 protected:
  // As the other screens, with the picture set before the texts.
  bool OnInitDialog() override;
  // The close box and Escape close only this dialog, with 2.
  void OnClose() override;
};
