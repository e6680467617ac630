#pragma once

// The candidate under test during an automatic scan: an index into the ID list
// and one into the baud-rate list. The port never changes; the baud rate
// varies fastest, so the order is ID 1 at every rate, then ID 2, and so on.
class CCommScan {
 public:
  void Reset();

  // Moves to the next candidate. Returns 1, and changes nothing, when the
  // last ID at the last baud rate was under test; else 0.
  int Next(int idCount, int baudCount);

  // 1-based number of the candidate under test, for the progress window.
  int Position(int baudCount) const;

  int IdIndex() const { return m_idIndex; }
  int BaudIndex() const { return m_baudIndex; }

 private:
  int m_idIndex = 0;
  int m_baudIndex = 0;
};
