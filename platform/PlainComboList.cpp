/*
 * The combo-box operations are kept in a vector of texts plus a selected index. Insertions and
 * deletions shift that index so it stays on the same entry. Sorted adds and exact searches share
 * one case-blind comparison.
 */
#include "platform/PlainComboList.h"

#include <algorithm>
#include <cctype>

namespace {

int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter sorts first: "ab" < "abc".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int PlainComboList::GetCount() const { return static_cast<int>(entries_.size()); }

void PlainComboList::ResetContent() {
  entries_.clear();
  current_ = -1;
}

void PlainComboList::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return;
  entries_.erase(entries_.begin() + index);
  // Deleting the selected entry clears the selection; deleting an entry above it moves the index
  // down by one.
  if (current_ == index) current_ = -1;
  else if (current_ > index) --current_;
}

int PlainComboList::AddString(const std::string& text) {
  if (!sorted_) return InsertString(-1, text);
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [&](const std::string& entry) { return CompareNoCase(entry, text) > 0; });
  return InsertString(static_cast<int>(at - entries_.begin()), text);
}

int PlainComboList::InsertString(int index, const std::string& text) {
  // Any index out of range, -1 included, means the end.
  if (index < 0 || index > GetCount()) index = GetCount();
  entries_.insert(entries_.begin() + index, text);
  // A selection at or after the insertion point moves down with its entry.
  if (current_ >= index) ++current_;
  return index;
}

int PlainComboList::SetCurSel(int index) {
  current_ = index >= 0 && index < GetCount() ? index : -1;
  return current_;
}

int PlainComboList::GetCurSel() const { return current_; }

std::string PlainComboList::GetLBText(int index) const {
  return index >= 0 && index < GetCount() ? entries_[index] : std::string();
}

// With no selection this is empty, since GetLBText(-1) returns an empty string.
std::string PlainComboList::GetWindowText() const { return GetLBText(current_); }

int PlainComboList::FindStringExact(int startAfter, const std::string& text) const {
  const int count = GetCount();
  if (count == 0) return -1;
  const int first = startAfter >= 0 && startAfter < count ? startAfter + 1 : 0;
  for (int k = 0; k < count; ++k) {
    // The search wraps around. With 3 entries and startAfter 1 it checks 2, 0, then 1; startAfter
    // at the last index starts from 0.
    const int index = (first + k) % count;
    if (CompareNoCase(entries_[index], text) == 0) return index;
  }
  return -1;
}
