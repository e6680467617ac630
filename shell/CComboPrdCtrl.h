#pragma once

#include "platform/IComboList.h"
#include "platform/PlainComboList.h"

// A hidden list of every label of one catalogue kind, linked to a visible
// partner list. It remembers the operator's choice by its text, and refills
// the partner with the entries that the current series and size allow,
// keeping the choice while the new entries still hold it.
class CComboPrdCtrl : public PlainComboList {
 public:
  CComboPrdCtrl() = default;

  // Fills this list with the label of every item of the kind, in table order,
  // selects entry 0 and remembers the kind and the partner (none: nullptr).
  void Init(IComboList* partner, int kind);
  // Selects the entry equal to the partner's current text (entry 0 when none).
  void SyncToPartner();
  // Refills the partner with the labels the series and size allow and selects
  // the remembered choice there, or falls back to the partner's first entry.
  void RefillPartner(const std::string& seriesLabel, const std::string& sizeLabel);

  int Kind() const { return kind_; }
  IComboList* Partner() const { return partner_; }

 private:
  // Selects the entry equal to the text (searched from entry 1, then entry 0); 0 when none.
  static void SelectText(IComboList& list, const std::string& text);

  int kind_ = 0;
  IComboList* partner_ = nullptr;
};
