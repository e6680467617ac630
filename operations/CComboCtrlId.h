#pragma once

#include "platform/QtComboList.h"

// The controller-ID combo of the communication screens.
class CComboCtrlId : public QtComboList {
 public:
  using QtComboList::QtComboList;

  // Fills the IDs first to last and selects id, else the first. Returns 0.
  int Fill(int id, int first, int last);
};
