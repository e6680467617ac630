/*
 * Message boxes are routed to the installed prompt service, which is held in an atomic pointer.
 */
#include "platform/IPrompt.h"

#include <atomic>
#include <cstdio>

#include "platform/StringTable.h"

namespace {
std::atomic<IPrompt*> g_prompt{nullptr};
}

IPrompt* GetPrompt() { return g_prompt.load(); }

void SetPrompt(IPrompt* prompt) { g_prompt.store(prompt); }

MbResult ShowMessage(int textId, MbIcon icon, MbButtons buttons, MbResult defaultButton) {
  // The text is loaded from the string table and passed on with its id, so both entry points end
  // in ShowMessageText.
  return ShowMessageText(StringTable::Load(textId), textId, icon, buttons, defaultButton);
}

MbResult ShowMessageText(const std::string& text, int textId, MbIcon icon, MbButtons buttons,
                         MbResult defaultButton) {
  IPrompt* prompt = GetPrompt();
  if (!prompt) {
    // No window layer: the message still reaches the operator.
    std::fprintf(stderr, "%s\n", text.c_str());
    // Without a prompt an Ok box answers Ok; every other button set, Yes/No included, answers
    // Cancel.
    return buttons == MbButtons::Ok ? MbResult::Ok : MbResult::Cancel;
  }
  return prompt->MessageBox(MessageBoxSpec{text, textId, icon, buttons, defaultButton});
}
