#pragma once

#include "platform/IPrompt.h"

class QMessageBox;

// The operator prompts as Qt windows: message boxes titled with the program
// file's name, and Qt's own (non-native) file dialogs and folder picker. The
// save dialog never asks before replacing a file; its callers do.
class QtPrompt : public IPrompt {
 public:
  MbResult MessageBox(const MessageBoxSpec& spec) override;
  bool FileOpen(const FileDialogSpec& spec, std::string* path) override;
  bool FileSave(const FileDialogSpec& spec, std::string* path) override;
  bool BrowseFolder(const std::string& title, std::string* path) override;
};

// Keeps a message box as wide as its title needs in the window manager's bold
// type beside the frame's icon and buttons; Qt sizes a box for its text, and
// a short text ("Completed") would cut the program name in the title bar.
void KeepTitleWhole(QMessageBox& box);
