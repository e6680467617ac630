/*
 * Stands in for the process-wide prompt service while a test runs: construction installs it, and
 * destruction fails the test for any unmet expectation before restoring the previous service. The
 * Expect* calls queue Expected entries. Each MessageBox, FileOpen, FileSave or BrowseFolder call
 * first records what was shown, then lets Take compare it with the front of the queue only. A
 * mismatch reports a gtest failure, answers as if cancelled and leaves the queue as it was, so the
 * expected prompt still waits. m_mutex guards both the queue and the record; failures are reported
 * outside it in VerifyNoneLeft.
 */
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {
const char* KindName(ScriptedPrompt::Kind kind) {
  switch (kind) {
    case ScriptedPrompt::Kind::Message: return "message box";
    case ScriptedPrompt::Kind::FileOpen: return "file-open dialog";
    case ScriptedPrompt::Kind::FileSave: return "file-save dialog";
    case ScriptedPrompt::Kind::Folder: return "folder picker";
  }
  // Reached only for a value outside the four enumerators.
  return "prompt";
}
}  // namespace

// The current service is captured before this one replaces it, so nested instances restore in
// reverse order of construction.
ScriptedPrompt::ScriptedPrompt() : m_previous(GetPrompt()) { SetPrompt(this); }

ScriptedPrompt::~ScriptedPrompt() {
  // VerifyNoneLeft empties the queue, so after an explicit earlier call there is nothing left to
  // report here.
  VerifyNoneLeft();
  SetPrompt(m_previous);
}

ScriptedPrompt& ScriptedPrompt::ExpectMessage(int textId, MbResult answer) {
  return Add({Kind::Message, textId, answer, false, {}});
}
ScriptedPrompt& ScriptedPrompt::ExpectFileOpen(const std::string& path) {
  // A chosen path sets chosen; the cancel variants leave it false, and file and folder answers
  // read chosen, never answer.
  return Add({Kind::FileOpen, 0, MbResult::Ok, true, path});
}
ScriptedPrompt& ScriptedPrompt::ExpectFileOpenCancel() {
  return Add({Kind::FileOpen, 0, MbResult::Cancel, false, {}});
}
ScriptedPrompt& ScriptedPrompt::ExpectFileSave(const std::string& path) {
  return Add({Kind::FileSave, 0, MbResult::Ok, true, path});
}
ScriptedPrompt& ScriptedPrompt::ExpectFileSaveCancel() {
  return Add({Kind::FileSave, 0, MbResult::Cancel, false, {}});
}
ScriptedPrompt& ScriptedPrompt::ExpectFolder(const std::string& path) {
  return Add({Kind::Folder, 0, MbResult::Ok, true, path});
}
ScriptedPrompt& ScriptedPrompt::ExpectFolderCancel() {
  return Add({Kind::Folder, 0, MbResult::Cancel, false, {}});
}

ScriptedPrompt& ScriptedPrompt::Add(Expected expected) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_expected.push_back(std::move(expected));
  return *this;
}

std::vector<ScriptedPrompt::Shown> ScriptedPrompt::ShownPrompts() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_shown;
}

std::vector<int> ScriptedPrompt::ShownMessageIds() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<int> ids;
  for (const Shown& shown : m_shown) {
    if (shown.kind == Kind::Message) ids.push_back(shown.message.textId);
  }
  return ids;
}

size_t ScriptedPrompt::Pending() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_expected.size();
}

void ScriptedPrompt::VerifyNoneLeft() {
  std::deque<Expected> left;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping empties the queue under the lock, so each leftover is reported once and without
    // holding the mutex.
    left.swap(m_expected);
  }
  for (const Expected& expected : left) {
    ADD_FAILURE() << "Expected prompt was never shown: " << Describe(expected);
  }
}

std::string ScriptedPrompt::Describe(const Expected& expected) {
  std::string text = KindName(expected.kind);
  // For example, ExpectMessage(605) is described as "message box with string 605".
  if (expected.kind == Kind::Message) text += " with string " + std::to_string(expected.textId);
  return text;
}

bool ScriptedPrompt::Take(Kind kind, int textId, const std::string& what, Expected* out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only the front entry is compared; the string id matters only for message boxes, so file and
  // folder dialogs pass 0.
  const bool matches = !m_expected.empty() && m_expected.front().kind == kind &&
                       (kind != Kind::Message || m_expected.front().textId == textId);
  if (matches) {
    *out = m_expected.front();
    m_expected.pop_front();
    return true;
  }
  // The unmatched expectation is not popped, so it stays next in line.
  const std::string next =
      m_expected.empty() ? std::string("nothing") : Describe(m_expected.front());
  ADD_FAILURE() << "Unexpected " << what << " (the script expected " << next << ")";
  return false;
}

MbResult ScriptedPrompt::MessageBox(const MessageBoxSpec& spec) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recording comes before matching, so unexpected prompts also appear in ShownPrompts and
    // ShownMessageIds.
    m_shown.push_back({Kind::Message, spec, {}, {}});
  }
  Expected expected;
  const std::string what = "message box " + std::to_string(spec.textId) + ": \"" + spec.text + "\"";
  // A mismatch yields Cancel whatever buttons the box had.
  if (!Take(Kind::Message, spec.textId, what, &expected)) return MbResult::Cancel;
  return expected.answer;
}

bool ScriptedPrompt::AnswerFile(Kind kind, const FileDialogSpec& spec, std::string* path) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back({kind, {}, spec, {}});
  }
  Expected expected;
  const std::string what = std::string(KindName(kind)) + " for \"" + spec.fileName + "\"";
  // A matched cancel entry is consumed but returns false, leaving *path untouched.
  if (!Take(kind, 0, what, &expected) || !expected.chosen) return false;
  // A null path is allowed: the answer is then only the return value.
  if (path) *path = expected.path;
  return true;
}

bool ScriptedPrompt::FileOpen(const FileDialogSpec& spec, std::string* path) {
  return AnswerFile(Kind::FileOpen, spec, path);
}

bool ScriptedPrompt::FileSave(const FileDialogSpec& spec, std::string* path) {
  return AnswerFile(Kind::FileSave, spec, path);
}

bool ScriptedPrompt::BrowseFolder(const std::string& title, std::string* path) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back({Kind::Folder, {}, {}, title});
  }
  Expected expected;
  if (!Take(Kind::Folder, 0, "folder picker \"" + title + "\"", &expected) || !expected.chosen) {
    return false;
  }
  if (path) *path = expected.path;
  return true;
}
