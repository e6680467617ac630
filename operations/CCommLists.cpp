/*
 * Fills and reads the combos of the communication screens through IComboList, so one set of rules
 * serves every list. Each fill empties the list, adds its items, then selects by exact text,
 * falling back to item 0. Port texts are turned back into numbers by skipping a three-character
 * prefix.
 */
#include "operations/CCommLists.h"

#include <climits>
#include <cstdlib>

#include "platform/StringTable.h"

namespace {
constexpr int kNotAvailableId = 123;

// A negative result means no match, so item 0 is selected.
void SelectOrFirst(IComboList& list, const std::string& text) {
  const int found = list.FindStringExact(0, text);
  list.SetCurSel(found >= 0 ? found : 0);
}
}  // namespace

const std::vector<int>& CCommLists::BaudRates() {
  static const std::vector<int> rates = {9600, 19200, 38400, 57600, 115200, 230400};
  return rates;
}

void CCommLists::FillBaud(IComboList& list, int baud) {
  list.ResetContent();
  for (int rate : BaudRates()) list.AddString(std::to_string(rate));
  SelectOrFirst(list, std::to_string(baud));
}

void CCommLists::FillIds(IComboList& list, int id, int first, int last) {
  list.ResetContent();
  for (int n = first; n <= last; ++n) list.AddString(std::to_string(n));
  SelectOrFirst(list, std::to_string(id));
}

void CCommLists::FillPorts(IComboList& list, const std::vector<std::string>& ports, int port) {
  list.ResetContent();
  for (const std::string& name : ports) list.AddString(name);
  SelectPort(list, port);
}

void CCommLists::SelectPort(IComboList& list, int port) {
  // The added item keeps the combo from showing blank, and PortNumberOf later reads it as 0.
  if (list.GetCount() == 0) {
    list.AddString(StringTable::Load(kNotAvailableId));
    list.SetCurSel(0);
    return;
  }
  SelectOrFirst(list, "COM" + std::to_string(port));
}

void CCommLists::SelectText(IComboList& list) { SelectOrFirst(list, list.GetWindowText()); }

int CCommLists::PortNumberOf(const std::string& text) {
  if (text.empty() || text == StringTable::Load(kNotAvailableId)) return 0;
  // A text of three characters or fewer names no number.
  if (text.size() <= 3) return 0;
  // For example, COM12 gives "12" and so 12.
  return DecimalOf(text.substr(3));
}

int CCommLists::DecimalOf(const std::string& text) {
  // Read as atoi does, but a number out of range is clamped instead of overflowing.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // strtol already saturates at the long limits; these clamp further where long is wider than int.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
