/*
 * Applies the shared baud-list rules to this combo; always returns 0.
 */
#include "operations/CComboBaud.h"

#include "operations/CCommLists.h"

int CComboBaud::Fill(int baud) {
  CCommLists::FillBaud(*this, baud);
  return 0;
}
