#pragma once

#include "platform/QtComboList.h"

// The baud-rate combo of the communication screens: the six rates offered.
class CComboBaud : public QtComboList {
 public:
  using QtComboList::QtComboList;

  // Fills the rates and selects baud, else the first rate. Returns 0.
  int Fill(int baud);
};
