/*
 * Keeps a hidden list of every label of one catalogue kind beside a visible partner list. Init
 * fills the hidden list, SyncToPartner copies the partner's text into it as a selection, and
 * RefillPartner rebuilds the partner from the series and size filter and restores that selection
 * by text.
 */
#include "shell/CComboPrdCtrl.h"

#include "data/CDfnSeries.h"

void CComboPrdCtrl::SelectText(IComboList& list, const std::string& text) {
  const int found = list.FindStringExact(0, text);
  list.SetCurSel(found < 0 ? 0 : found);
}

void CComboPrdCtrl::Init(IComboList* partner, int kind) {
  ResetContent();
  const CatalogKind info = CDfnSeries::GetKindInfo(kind);
  for (uint32_t k = 0; k < info.itemCount; ++k) InsertString(GetCount(), CDfnSeries::GetItemLabel(kind, static_cast<int>(k)));
  SetCurSel(0);
  kind_ = kind;
  partner_ = partner;
}

void CComboPrdCtrl::SyncToPartner() {
  if (partner_) SelectText(*this, partner_->GetWindowText());
}

void CComboPrdCtrl::RefillPartner(const std::string& seriesLabel, const std::string& sizeLabel) {
  if (!partner_) return;
  while (partner_->GetCount() > 0) partner_->DeleteString(0);
  const CatalogItemList list = CDfnSeries::GetItemList(kind_, seriesLabel, sizeLabel);
  for (uint32_t k = 0; k < list.count; ++k)
    partner_->InsertString(partner_->GetCount(), CDfnSeries::GetItemLabel(kind_, static_cast<int>(list.items[k])));
  // The hidden list's text is the remembered choice.
  const int found = partner_->FindStringExact(0, GetWindowText());
  if (found >= 0) {
    partner_->SetCurSel(found);
    return;
  }
  // The choice is gone from the new entries: the partner falls back to entry 0 and the hidden list
  // follows it, so that becomes the remembered choice.
  partner_->SetCurSel(0);
  SelectText(*this, partner_->GetWindowText());
}
