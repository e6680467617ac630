#include "link/OwedReplies.h"

void OwedReplies::Add(const Form& form, std::uint32_t count) {
  if (count == 0) return;
  for (std::size_t i = 0; i < size_; ++i) {
    if (entries_[i].form == form) {
      entries_[i].count += count;
      return;
    }
  }
  if (size_ == kForms) {
    overflow_ = true;
    return;
  }
  entries_[size_++] = Entry{form, count};
}

bool OwedReplies::Owes(const Form& form) const {
  if (overflow_) return true;
  for (std::size_t i = 0; i < size_; ++i) {
    if (entries_[i].form == form) return true;
  }
  return false;
}

void OwedReplies::Pay(const Form& form) {
  for (std::size_t i = 0; i < size_; ++i) {
    if (entries_[i].form != form) continue;
    if (--entries_[i].count == 0) entries_[i] = entries_[--size_];
    return;
  }
}

void OwedReplies::Clear() {
  size_ = 0;
  overflow_ = false;
}
