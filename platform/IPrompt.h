#pragma once

#include <string>

// The operator prompts: message boxes, file choices and the folder picker.
// The program installs the window layer's implementation; tests install a
// scripted one that fails on any prompt it did not expect.

enum class MbIcon { None, Information, Warning, Error, Question };
enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
// The answers keep the classic numeric values that callers compare with.
enum class MbResult { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

struct MessageBoxSpec {
  std::string text;                  // already loaded and formatted
  int textId = 0;                    // the main string id of the text, 0 when none
  MbIcon icon = MbIcon::None;
  MbButtons buttons = MbButtons::Ok;
  MbResult defaultButton = MbResult::Ok;
};

struct FileDialogSpec {
  std::string title;                 // empty: the dialog's own title
  std::string folder;                // initial folder, empty for the current one
  std::string fileName;              // initial file name
  std::string defaultExtension;      // without the dot, e.g. "bkp"
  std::string filter;                // e.g. "Backup file (*.bkp)"
};

class IPrompt {
 public:
  virtual ~IPrompt() = default;

  virtual MbResult MessageBox(const MessageBoxSpec& spec) = 0;
  // False when the operator cancels. The save dialog does not ask before
  // replacing a file; its callers ask themselves.
  virtual bool FileOpen(const FileDialogSpec& spec, std::string* path) = 0;
  virtual bool FileSave(const FileDialogSpec& spec, std::string* path) = 0;
  virtual bool BrowseFolder(const std::string& title, std::string* path) = 0;
};

// The process-wide prompt service. Not owned; the installer keeps it alive.
IPrompt* GetPrompt();
void SetPrompt(IPrompt* prompt);

// Shows string `textId` with the given icon, buttons and default button.
MbResult ShowMessage(int textId, MbIcon icon = MbIcon::None, MbButtons buttons = MbButtons::Ok,
                     MbResult defaultButton = MbResult::Ok);
// Shows a text formatted by the caller; textId names its main string for the scripts.
MbResult ShowMessageText(const std::string& text, int textId, MbIcon icon = MbIcon::None,
                         MbButtons buttons = MbButtons::Ok, MbResult defaultButton = MbResult::Ok);
