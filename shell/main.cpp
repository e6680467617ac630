#include "operations/RegisteredMessages.h"
#include "shell/CMainApp.h"

namespace {
// The registered messages come first (static initialisation), then the one
// application object.
const MessageId kRegisteredFirst = WM_ABORT;
CMainApp theApp;
}  // namespace

int main(int argc, char** argv) {
  (void)kRegisteredFirst;
  return theApp.Run(argc, argv);
}
