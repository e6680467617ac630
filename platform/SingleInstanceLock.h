#pragma once

#include <string>

// The single-instance lock: a lock file named after the program, held with
// flock in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the
// user's own under the temporary folder) for as long as the object lives.
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const std::string& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  bool Acquired() const { return fd_ >= 0; }
  // True only when another holder (any process) has the lock of that name.
  // A lock file that cannot be created at all does not stop the program.
  bool HeldElsewhere() const { return heldElsewhere_; }
  const std::string& Path() const { return path_; }

  static std::string RuntimeFolder();

 private:
  std::string path_;
  int fd_ = -1;
  bool heldElsewhere_ = false;
};
