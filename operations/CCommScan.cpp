/*
 * Steps the ID and baud indexes like a two-digit counter, with the baud index as the low digit.
 */
#include "operations/CCommScan.h"

void CCommScan::Reset() {
  m_idIndex = 0;
  m_baudIndex = 0;
}

int CCommScan::Next(int idCount, int baudCount) {
  const bool lastBaud = m_baudIndex >= baudCount - 1;
  if (lastBaud && m_idIndex >= idCount - 1) return 1;
  if (lastBaud) {
    ++m_idIndex;
    m_baudIndex = 0;
  } else {
    ++m_baudIndex;
  }
  return 0;
}

// For example, with 6 rates, ID index 1 and baud index 2 give 1*6+2+1 = 9.
int CCommScan::Position(int baudCount) const { return m_idIndex * baudCount + m_baudIndex + 1; }
