#pragma once

#include <string>

// The single-instance lock: an abstract local socket whose name holds the
// user's id, the login session (see LoginSession) and the program's name,
// bound for as long as the object lives. One copy runs per user and session:
// a second start on the same display finds the lock whatever else its
// environment holds, a start on another display takes a lock of its own. The
// system lets go of it when the process ends, however it ends.
class SingleInstanceLock {
 public:
  // The lock of this process's login session.
  explicit SingleInstanceLock(const std::string& name);
  SingleInstanceLock(const std::string& name, const std::string& session);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // The socket's name for a program name and a session, without the leading
  // zero byte of the abstract namespace.
  static std::string KeyFor(const std::string& name, const std::string& session);

  bool Acquired() const { return fd_ >= 0; }
  // True only when another holder (any process of this user) has the lock
  // of that name. A lock that cannot be made at all does not stop the program.
  bool HeldElsewhere() const { return heldElsewhere_; }
  const std::string& Key() const { return key_; }

 private:
  std::string key_;
  int fd_ = -1;
  bool heldElsewhere_ = false;
};
