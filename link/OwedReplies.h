#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Replies still owed to transmissions that got none, counted by the form of
// the reply: what a master can tell replies of different requests apart by
// (a read's byte count; a write's or an echo's repeated fields). A reply of a
// form that is owed may answer an earlier transmission. Fixed size: when more
// forms are owed than it holds, every form counts as owed.
class OwedReplies {
 public:
  struct Form {
    std::uint32_t function = 0;
    std::uint32_t byteCount = 0;              // of a read reply; 0 otherwise
    std::array<std::uint8_t, 4> fields = {};  // repeated by a write or echo reply; zero for a read
    bool operator==(const Form&) const = default;
  };

  void Add(const Form& form, std::uint32_t count);
  bool Owes(const Form& form) const;
  // A reply of this form has come that answers none of the current
  // request's transmissions.
  void Pay(const Form& form);
  void Clear();

 private:
  struct Entry {
    Form form;
    std::uint32_t count = 0;
  };
  static constexpr std::size_t kForms = 16;

  std::array<Entry, kForms> entries_{};
  std::size_t size_ = 0;
  bool overflow_ = false;  // some owed form is not kept: every form counts as owed
};
