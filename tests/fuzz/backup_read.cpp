// Reading a backup file: the decoder, the line table and the parsers.
// The first input byte picks the mode: even, the rest is a scrambled file as
// it lies on disk; odd, the rest is plain text that is scrambled first, so
// that the parsers see the fuzzer's lines directly. The second byte picks
// the controller's SV code band and whether the check is skipped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/CBackupFileRw.h"
#include "data/CCode.h"
#include "data/CFileBind.h"
#include "platform/IPrompt.h"

namespace {

// Answers every prompt silently.
class SilentPrompt : public IPrompt {
 public:
  MbResult MessageBox(const MessageBoxSpec&) override { return MbResult::Ok; }
  bool FileOpen(const FileDialogSpec&, std::string*) override { return false; }
  bool FileSave(const FileDialogSpec&, std::string*) override { return false; }
  bool BrowseFolder(const std::string&, std::string*) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentPrompt prompt;
  SetPrompt(&prompt);
  if (size < 2) return 0;
  const bool plain = data[0] & 1;
  const int controllerCodes[] = {100, 250, 300, 0xFFFF};
  const int controller = controllerCodes[data[1] & 3];
  const int force = (data[1] >> 2) & 1;
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);

  std::FILE* file = std::tmpfile();
  if (!file) return 0;
  if (plain) {
    CCode().EncodeWrite(file, body.c_str(), static_cast<int>(body.size()));
  } else {
    std::fwrite(body.data(), 1, body.size(), file);
  }
  std::rewind(file);
  CFileBind bind;
  CBackupFileRw().ReadStream(file, &bind, controller, force);
  std::fclose(file);

  // The results stay within their buffers and can be rendered again.
  bind.GetParamBytes(CFileBind::kParamImageSize - 1);
  bind.GetStepBytes(CFileBind::kStepImageSize - 1);
  bind.BuildParameterSection(bind.GetSvCode());
  bind.BuildStepSection();
  CBackupFileRw::PartText(bind, 0);
  CBackupFileRw::PartText(bind, 1);
  for (int k = 0; k < 4; ++k) CFileBind::GetCsvField(body.c_str(), k);
  return 0;
}
