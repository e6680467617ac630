#pragma once

#include <string>

// The list operations of a combo box, as the selection logic uses them.
// The window layer implements it over a real combo box; PlainComboList keeps
// the list in memory for hidden lists and tests. Indexes start at 0; -1 means
// "none" (no selection, not found, or the end for InsertString).
class IComboList {
 public:
  virtual ~IComboList() = default;

  virtual int GetCount() const = 0;
  virtual void ResetContent() = 0;
  virtual void DeleteString(int index) = 0;
  // Adds at the end, or in text order for a sorted list. Returns the index.
  virtual int AddString(const std::string& text) = 0;
  // Inserts before index (-1: at the end). Returns the index.
  virtual int InsertString(int index, const std::string& text) = 0;
  virtual int SetCurSel(int index) = 0;  // returns the index, -1 when out of range
  virtual int GetCurSel() const = 0;
  virtual std::string GetLBText(int index) const = 0;
  // The text of the edit field (the selected entry for a drop-down list).
  virtual std::string GetWindowText() const = 0;
  // Whole-text match ignoring case, starting after `startAfter` (-1: from the
  // top) and wrapping around. Returns the index or -1.
  virtual int FindStringExact(int startAfter, const std::string& text) const = 0;
};
