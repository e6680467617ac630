// vmq-bench-backup: the whole backup through the backup dialog against the
// simulated controller, paced at the wire speed of the rate, from Backup to
// the end message. The floor is the wire time of its 91 requests and their
// replies (10 bits a byte), from the frames the simulator received. Runs
// headless; the program's own event loop carries the exchange. Each run also
// splits the excess over the floor into the program's share (reply to next
// request, and the file written at the end) and the line's (simulator,
// terminal, retransmissions). Other work on the machine shows as outliers on
// the line: read the best and the median.
#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/CFileCmn.h"
#include "link/CComport.h"
#include "link/SendStatus.h"
#include "operations/CDlgBackup.h"
#include "operations/RegisteredMessages.h"
#include "platform/IPrompt.h"
#include "platform/QtMessageDispatcher.h"
#include "tools/sim/SimServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 3;
constexpr int kId = 1;
constexpr int kRounds = 5;
constexpr std::size_t kRequests = 91;  // 2 + 25 + 64 reads
constexpr int kCompleted = 1401;

// Gives the backup file's path to the save dialog, answers every box with OK
// and notes when the end message came.
class BenchPrompt : public IPrompt {
 public:
  MbResult MessageBox(const MessageBoxSpec& spec) override {
    shown.push_back(spec.textId);
    at = Clock::now();
    if (loop) loop->quit();
    return MbResult::Ok;
  }
  bool FileOpen(const FileDialogSpec&, std::string*) override { return false; }
  bool FileSave(const FileDialogSpec&, std::string* chosen) override {
    *chosen = path;
    return true;
  }
  bool BrowseFolder(const std::string&, std::string*) override { return false; }

  std::string path;
  std::vector<int> shown;
  Clock::time_point at{};
  QEventLoop* loop = nullptr;
};

// A program folder of its own, removed afterwards.
struct TempFolder {
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "vmq-bench-XXXXXX").string();
    if (::mkdtemp(name.data())) path = name + "/";
    CFileCmn::SetExeFolderForTest(path);
  }
  ~TempFolder() {
    CFileCmn::SetExeFolderForTest("");
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// When the UI thread saw each first transmission and each good reply.
struct Timeline {
  std::vector<Clock::time_point> sent;
  std::vector<Clock::time_point> replied;
};
Timeline g_timeline;

// The main window's part: the exchange's messages to their dialog.
LResult Route(MessageId message, WParam wParam, LParam lParam) {
  auto* owner = reinterpret_cast<CDialogCom*>(lParam);
  const auto* s = reinterpret_cast<SendStatus*>(wParam);
  if (message == WM_SENDING && s->attempt == 0) g_timeline.sent.push_back(Clock::now());
  if (message == WM_RECV_DATA) {
    g_timeline.replied.push_back(Clock::now());
    owner->OnRecvData(reinterpret_cast<SendStatus*>(wParam));
  } else if (message == WM_SENDING) {
    if (s->attempt < 3 && s->error == 0)
      owner->OnSending(static_cast<int>(s->requestIndex), static_cast<int>(s->attempt));
    else
      owner->OnSendError(static_cast<int>(s->requestIndex), static_cast<int>(s->attempt), static_cast<int>(s->error));
  } else if (message == WM_ABORT) {
    owner->EndComm();
  }
  return 0;
}

// Bytes on the wire of the recorded read requests and their replies.
long WireBytes(const std::vector<std::vector<std::uint8_t>>& frames) {
  long bytes = 0;
  for (const auto& f : frames) {
    const int count = f[4] << 8 | f[5];
    bytes += static_cast<long>(f.size()) + (f[1] == 0x03 ? 5 + 2 * count : 8);
  }
  return bytes;
}

struct Run {
  bool ok = false;
  double seconds = 0;
  double floor = 0;
  std::size_t requests = 0;
  double dialog = 0;  // time the program took from Backup to the first request, between replies and requests, and at the end
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double DialogShare(Clock::time_point start, Clock::time_point end) {
  const Timeline& t = g_timeline;
  if (t.sent.empty() || t.replied.size() + 1 < t.sent.size()) return 0;
  double share = Seconds(t.sent.front() - start);
  for (std::size_t i = 0; i + 1 < t.sent.size(); ++i) share += Seconds(t.sent[i + 1] - t.replied[i]);
  share += Seconds(end - t.replied.back());
  return share;
}

Run BackupOnce(int baud) {
  Run run;
  TempFolder folder;
  SimConfig config;
  config.id = kId;
  config.baud = baud;
  config.pace = true;
  std::string error;
  std::unique_ptr<SimServer> sim = SimServer::CreatePty(config, &error);
  if (!sim) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return run;
  }
  sim->Start();
  const std::filesystem::path ports = std::filesystem::path(folder.path) / "System" / "ports";
  std::filesystem::create_directories(ports);
  std::filesystem::create_symlink(sim->Path(), ports / ("COM" + std::to_string(kPort)));

  CComport port;
  port.SetProgramFolder(folder.path);
  const PortHandle handle = port.Open(kPort, baud);
  if (!IsPortOpen(handle)) {
    std::fprintf(stderr, "cannot open the simulator's line\n");
    return run;
  }
  CDialogCom::ResetConnection();
  CDialogCom::SetConnection(&port, handle, PortSettings{kPort, baud, kId});

  BenchPrompt prompt;
  prompt.path = folder.path + CDlgBackup::kDefaultFileName;
  IPrompt* previous = GetPrompt();
  SetPrompt(&prompt);
  {
    CDlgBackup dialog;
    dialog.CreatePopup(nullptr);
    dialog.show();
    dialog.OnBnClickedRef();
    QEventLoop loop;
    prompt.loop = &loop;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    g_timeline = {};
    const Clock::time_point start = Clock::now();
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnBnClickedBackup(); });
    loop.exec();
    run.seconds = Seconds(prompt.at - start);
    run.ok = prompt.shown == std::vector<int>{kCompleted} && std::filesystem::exists(prompt.path);
    run.dialog = DialogShare(start, prompt.at);
    g_timeline = {};
  }
  SetPrompt(previous);
  const auto frames = sim->Received();
  run.requests = frames.size();
  run.floor = static_cast<double>(WireBytes(frames)) * 10.0 / baud;
  run.ok = run.ok && run.requests >= kRequests;  // more: a reply came late and its request went again
  port.Close();
  sim->Stop();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QtMessageDispatcher dispatcher;
  SetMessageDispatcher(&dispatcher);
  dispatcher.SetHandler(Route);

  std::printf("Whole backup through the backup dialog, simulator paced at the rate; %d rounds each\n", kRounds);
  std::printf("floor = wire time of the %zu requests and their replies (10 bits a byte)\n", kRequests);
  bool allOk = true;
  for (int baud : {38400, 9600}) {
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
      const Run r = BackupOnce(baud);
      allOk = allOk && r.ok;
      ratios.push_back(r.seconds / r.floor);
      std::printf("  %5d bit/s  %s  %3zu requests  total %7.3f s  floor %7.3f s  ratio %.4f"
                  "  (program %5.3f s, line %5.3f s)\n",
                  baud, r.ok ? "ok  " : "FAIL", r.requests, r.seconds, r.floor, r.seconds / r.floor, r.dialog,
                  r.seconds - r.floor - r.dialog);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %5d bit/s  ratio best %.4f  median %.4f\n", baud, ratios.front(), ratios[ratios.size() / 2]);
  }
  dispatcher.SetHandler({});
  SetMessageDispatcher(nullptr);
  return allOk ? 0 : 1;
}
