#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/IPrompt.h"

// A scripted operator for tests.
//
// Construct one in a test: it installs itself as the process-wide prompt
// service (SetPrompt) and puts the previous one back when it is destroyed.
// Queue the prompts the code under test is expected to show, in the order it
// shows them, each with the operator's answer:
//
//   ScriptedPrompt prompt;
//   prompt.ExpectMessage(605, MbResult::Yes)       // message box by string id
//         .ExpectFileSave("/tmp/x/BackupFile.bkp") // save dialog, answered with a path
//         .ExpectFileOpenCancel();                  // open dialog, cancelled
//   ... run the code ...
//   EXPECT_EQ(prompt.Shown().size(), 3u);           // optional checks of what was shown
//
// Every prompt is recorded in Shown() with the text, icon, buttons, default
// button and file-dialog settings it was shown with.
// A prompt that does not match the next expectation (another kind, or a
// message box with another string id) fails the test with ADD_FAILURE and is
// answered as if the operator had cancelled (Cancel, or false for a file or
// folder dialog); the expectation stays queued. Expectations still queued when
// the object is destroyed (or when VerifyNoneLeft() is called) fail the test.
// The prompts may be shown from any thread.
class ScriptedPrompt : public IPrompt {
 public:
  enum class Kind { Message, FileOpen, FileSave, Folder };

  // One prompt as it was shown.
  struct Shown {
    Kind kind = Kind::Message;
    MessageBoxSpec message;    // Kind::Message
    FileDialogSpec file;       // Kind::FileOpen and Kind::FileSave
    std::string folderTitle;   // Kind::Folder
  };

  ScriptedPrompt();
  ~ScriptedPrompt() override;
  ScriptedPrompt(const ScriptedPrompt&) = delete;
  ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

  // A message box showing string `textId`, answered with `answer`.
  ScriptedPrompt& ExpectMessage(int textId, MbResult answer = MbResult::Ok);
  // The file-open dialog, answered with `path` (chosen) or cancelled.
  ScriptedPrompt& ExpectFileOpen(const std::string& path);
  ScriptedPrompt& ExpectFileOpenCancel();
  // The file-save dialog, answered with `path` (chosen) or cancelled.
  ScriptedPrompt& ExpectFileSave(const std::string& path);
  ScriptedPrompt& ExpectFileSaveCancel();
  // The folder picker, answered with `path` (chosen) or cancelled.
  ScriptedPrompt& ExpectFolder(const std::string& path);
  ScriptedPrompt& ExpectFolderCancel();

  // Every prompt shown so far, in order (a copy, safe to keep).
  std::vector<Shown> ShownPrompts() const;
  // The string ids of the message boxes shown so far, in order.
  std::vector<int> ShownMessageIds() const;
  // Number of expectations not yet met.
  size_t Pending() const;
  // Fails the test for every expectation not yet met and forgets them.
  void VerifyNoneLeft();

  MbResult MessageBox(const MessageBoxSpec& spec) override;
  bool FileOpen(const FileDialogSpec& spec, std::string* path) override;
  bool FileSave(const FileDialogSpec& spec, std::string* path) override;
  bool BrowseFolder(const std::string& title, std::string* path) override;

 private:
  struct Expected {
    Kind kind = Kind::Message;
    int textId = 0;
    MbResult answer = MbResult::Ok;
    bool chosen = false;
    std::string path;
  };

  ScriptedPrompt& Add(Expected expected);
  // Takes the next expectation when it matches; false (after a failure) when not.
  bool Take(Kind kind, int textId, const std::string& what, Expected* out);
  static std::string Describe(const Expected& expected);
  bool AnswerFile(Kind kind, const FileDialogSpec& spec, std::string* path);

  mutable std::mutex m_mutex;
  std::deque<Expected> m_expected;
  std::vector<Shown> m_shown;
  IPrompt* m_previous = nullptr;
};
