/*
 * Stands in for a combo box as an IComboList held entirely in memory, so the list rules can be
 * tested without widgets. items holds the entries, sel holds the selected index or -1, and typed
 * holds the edit text that GetWindowText returns. SetCurSel copies the selected item into typed,
 * while a test can assign typed directly to mimic typing. FindStringExact ignores case and
 * searches from the entry after startAfter, wrapping around.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/IComboList.h"

// An in-memory combo list for the list rules; the edit text can be typed.
class FakeComboList : public IComboList {
 public:
  std::vector<std::string> items;
  int sel = -1;
  std::string typed;  // edit text; follows the selection unless typed

  int GetCount() const override { return static_cast<int>(items.size()); }
  void ResetContent() override {
    items.clear();
    sel = -1;
  }
  void DeleteString(int index) override { items.erase(items.begin() + index); }
  int AddString(const std::string& text) override {
    items.push_back(text);
    return GetCount() - 1;
  }
  int InsertString(int index, const std::string& text) override {
    // A negative index appends, so the returned index is that of the last item.
    if (index < 0) return AddString(text);
    items.insert(items.begin() + index, text);
    return index;
  }
  int SetCurSel(int index) override {
    // An index outside the list clears both the selection and the edit text, and -1 is returned.
    sel = (index >= 0 && index < GetCount()) ? index : -1;
    typed = sel >= 0 ? items[sel] : std::string();
    return sel;
  }
  int GetCurSel() const override { return sel; }
  std::string GetLBText(int index) const override { return items.at(index); }
  std::string GetWindowText() const override { return typed; }
  int FindStringExact(int startAfter, const std::string& text) const override {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
      // With 6 items and startAfter -1, the search starts at (-1+1+6)%6 = 0. With startAfter 4,
      // the order is 5, 0, 1, 2, 3, 4. Adding n keeps the sum non-negative when startAfter is -1.
      const int i = (startAfter + k + n) % n;
      if (Same(items[i], text)) return i;
    }
    return -1;
  }

 private:
  static bool Same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             // Each char is cast to unsigned char because std::tolower is undefined for negative
             // values other than EOF.
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }
};
