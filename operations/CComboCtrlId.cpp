/*
 * Applies the shared ID-list rules to this combo; always returns 0.
 */
#include "operations/CComboCtrlId.h"

#include "operations/CCommLists.h"

int CComboCtrlId::Fill(int id, int first, int last) {
  CCommLists::FillIds(*this, id, first, last);
  return 0;
}
