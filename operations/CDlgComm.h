#pragma once

#include "operations/CDialogCnfComm.h"

// The communication dialog the main window runs at start-up and after a
// return to the top: End ends the program, Next goes on to the main window.
class CDlgComm : public CDialogCnfComm {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 139;

  // enableNext: 0 at start-up (Next waits for a check), 1 after a return to the top.
  CDlgComm(int enableNext, QWidget* parent);
  // End: ends the dialog with 0 and closes the main window.
  void OnBnClickedEnd();
};
