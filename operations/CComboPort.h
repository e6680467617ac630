#pragma once

#include "platform/QtComboList.h"

// The COM-port combo of the communication screens: the ports of the port map
// (System/ports/COMn beside the program), in number order.
class CComboPort : public QtComboList {
 public:
  using QtComboList::QtComboList;

  // Fills the list from the port map (useRegistry set, the only use) and
  // selects COM<port>, else the first port. Returns 0.
  int Fill(int useRegistry, int port);
  // Empties the list and adds the mapped ports; serial devices found without
  // a link get one first. 1 when the program folder is unknown (list empty).
  int FillFromRegistry();
  // Selects COM<port>, else item 0; an empty list shows "Not Available".
  void SelectPort(int port);
};
