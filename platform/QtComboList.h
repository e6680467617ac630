#pragma once

#include "platform/IComboList.h"

class QComboBox;

// The list operations over a real combo box. A combo box whose "sorted"
// property is true keeps added texts in text order, ignoring case.
class QtComboList : public IComboList {
 public:
  explicit QtComboList(QComboBox* box) : box_(box) {}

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

  QComboBox* Box() const { return box_; }

 private:
  QComboBox* box_;  // not owned; a control of its dialog
};
