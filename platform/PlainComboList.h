#pragma once

#include <string>
#include <vector>

#include "platform/IComboList.h"

// A combo-box list kept in memory: the hidden lists that run beside visible
// boxes, and the boxes of the tests. A sorted list places every added text in
// text order (ignoring case), as a sorted combo box does.
class PlainComboList : public IComboList {
 public:
  explicit PlainComboList(bool sorted = false) : sorted_(sorted) {}

  int GetCount() const override;
  void ResetContent() override;
  void DeleteString(int index) override;
  int AddString(const std::string& text) override;
  int InsertString(int index, const std::string& text) override;
  int SetCurSel(int index) override;
  int GetCurSel() const override;
  std::string GetLBText(int index) const override;
  std::string GetWindowText() const override;
  int FindStringExact(int startAfter, const std::string& text) const override;

  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  bool sorted_;
  std::vector<std::string> entries_;
  int current_ = -1;
};
