/*
 * Starts the program. Run creates the Qt application, then sets its name, icon and resources. It
 * installs the prompt and message-dispatch services only around InitInstance and removes them
 * before those stack objects go away.
 */
#include "shell/CMainApp.h"

#include <QApplication>
#include <QIcon>

#include "platform/ProgramName.h"
#include "platform/QtApplication.h"
#include "platform/QtMessageDispatcher.h"
#include "platform/QtPrompt.h"
#include "platform/QtResources.h"
#include "platform/SingleInstanceLock.h"
#include "shell/CDlgMain.h"

CMainApp::CMainApp() = default;

CMainApp::~CMainApp() = default;

int CMainApp::Run(int argc, char** argv) {
  const std::unique_ptr<QApplication> app = CreateQtApplication(argc, argv);  // numbers stay in "C"
  QApplication::setApplicationName(QString::fromStdString(ProgramName()));
  QApplication::setQuitOnLastWindowClosed(false);  // the main dialog's end ends the program
  InitQtResources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/128.png")));
  QtPrompt prompt;
  QtMessageDispatcher dispatcher;
  SetPrompt(&prompt);
  SetMessageDispatcher(&dispatcher);
  InitInstance();
  SetMessageDispatcher(nullptr);
  SetPrompt(nullptr);
  return 0;
}

bool CMainApp::InitInstance() {
  lock_ = std::make_unique<SingleInstanceLock>(ProgramName());
  // The lock is taken before the main window is made, so a second copy never opens a window.
  if (lock_->HeldElsewhere()) return false;  // a second copy ends silently
  CDlgMain main;
  main.DoModal();
  return false;
}
