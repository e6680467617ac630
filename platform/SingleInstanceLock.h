#pragma once

#include <string>

// The single-instance lock: an abstract local socket whose name holds the
// user's id and the program's name, bound for as long as the object lives.
// The environment plays no part, so a second start by the same user always
// finds it; the system lets go of it when the process ends, however it ends.
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const std::string& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  bool Acquired() const { return fd_ >= 0; }
  // True only when another holder (any process of this user) has the lock
  // of that name. A lock that cannot be made at all does not stop the program.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // The socket's name, without the leading zero byte of the abstract namespace.
  const std::string& Key() const { return key_; }

 private:
  std::string key_;
  int fd_ = -1;
  bool heldElsewhere_ = false;
};
