#pragma once

#include <string>
#include <vector>

#include "platform/IComboList.h"

// The lists of the communication settings and the rules that fill and read
// them. The combo boxes of the communication screens apply them to themselves.
class CCommLists {
 public:
  // The baud rates offered, in list order.
  static const std::vector<int>& BaudRates();
  static constexpr int kFirstId = 1;
  static constexpr int kLastId = 32;

  // Each fill empties the list, adds its items in order and selects the item
  // equal to the given value, else item 0.
  static void FillBaud(IComboList& list, int baud);
  static void FillIds(IComboList& list, int id, int first, int last);
  // The port names as given (COMn, in number order). An empty list shows the
  // single item "Not Available", selected.
  static void FillPorts(IComboList& list, const std::vector<std::string>& ports, int port);
  // Selects "COM<port>", else item 0; an empty list first gets "Not Available".
  static void SelectPort(IComboList& list, int port);

  // Selects the item whose text equals the edit text (ignoring case), else item 0.
  static void SelectText(IComboList& list);

  // The port number of a port-combo text: 0 for "Not Available" or an empty
  // text, else the number after the first three characters (COM7 gives 7).
  static int PortNumberOf(const std::string& text);

  // Decimal value of a text, as atoi reads it (0 without leading digits).
  static int DecimalOf(const std::string& text);
};
