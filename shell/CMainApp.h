#pragma once

#include <memory>

class SingleInstanceLock;

// The application object: refuses to run a second copy (a lock named after
// the program file), then runs the main window modally; the program ends
// when it closes.
class CMainApp {
 public:
  CMainApp();
  ~CMainApp();

  // Creates the window system and the platform services, then InitInstance.
  // Returns the process's exit code.
  int Run(int argc, char** argv);
  // False always: the program ends when it returns.
  bool InitInstance();

 private:
  std::unique_ptr<SingleInstanceLock> lock_;  // held until the process ends
};
