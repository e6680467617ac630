/*
 * Provides shared machinery for the dialog benchmarks. Route stands in for the main window: it
 * casts lParam to the dialog and wParam to a SendStatus, forwards each message, and stamps a
 * global timeline. RunDialog installs a BenchPrompt, resets that timeline, and posts start into a
 * nested event loop. The loop ends at the first message box or after 120 s. SimLine links the
 * paced simulator as a port inside a TempFolder, which must already exist when the SimLine is
 * built. Report repeats the rounds at 38400 and 9600 bit/s.
 */
#include "tools/bench/DialogBench.h"

#include <stdlib.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "data/CFileCmn.h"
#include "link/SendStatus.h"
#include "operations/CDialogCom.h"
#include "operations/RegisteredMessages.h"
#include "platform/QtMessageDispatcher.h"
#include "tools/bench/PacedSim.h"

namespace bench {
namespace {

// The same number names the COM link and is passed to Open, so the two must agree.
constexpr int kPort = 3;

// When the UI thread saw each first transmission, each good reply and the
// first request given up.
struct Timeline {
  std::vector<Clock::time_point> sent;
  std::vector<Clock::time_point> replied;
  Clock::time_point givenUp{};
};
Timeline g_timeline;

// The main window's part: the exchange's messages to their dialog.
LResult Route(MessageId message, WParam wParam, LParam lParam) {
  auto* owner = reinterpret_cast<CDialogCom*>(lParam);
  auto* s = reinterpret_cast<SendStatus*>(wParam);
  // Only attempt 0 is stamped, so sent holds one time per request, not per transmission.
  if (message == WM_SENDING && s->attempt == 0) g_timeline.sent.push_back(Clock::now());
  if (message == WM_RECV_DATA) {
    g_timeline.replied.push_back(Clock::now());
    owner->OnRecvData(s);
  } else if (message == WM_SENDING) {
    // The zero time_point means none yet, so only the first give-up is kept.
    if (s->attempt >= 3 && g_timeline.givenUp == Clock::time_point{}) g_timeline.givenUp = Clock::now();
    // Three or more attempts, or any error, go to OnSendError instead.
    if (s->attempt < 3 && s->error == 0)
      owner->OnSending(static_cast<int>(s->requestIndex), static_cast<int>(s->attempt));
    else
      owner->OnSendError(static_cast<int>(s->requestIndex), static_cast<int>(s->attempt), static_cast<int>(s->error));
  } else if (message == WM_ABORT) {
    owner->EndComm();
  }
  return 0;
}

// From the start to the first request, from each reply to the next request
// and from the last reply to the end message.
double ProgramShare(Clock::time_point start, Clock::time_point end) {
  const Timeline& t = g_timeline;
  // Needs a first request, a reply and no more than one request still unanswered; otherwise the
  // share is 0.
  if (t.sent.empty() || t.replied.empty() || t.replied.size() + 1 < t.sent.size()) return 0;
  double share = Seconds(t.sent.front() - start);
  // Request i+1 is paired with reply i: start 0, sent 1 and 3, replied 2 and 4, end 5 gives 1 + 1
  // + 1 = 3 s.
  for (std::size_t i = 0; i + 1 < t.sent.size(); ++i) share += Seconds(t.sent[i + 1] - t.replied[i]);
  share += Seconds(end - t.replied.back());
  return share;
}

}  // namespace

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Spread BestAndMedian(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  // With an even count this takes the upper middle: {1,2,3,4} gives 3.
  return {values.front(), values[values.size() / 2]};
}

MbResult BenchPrompt::MessageBox(const MessageBoxSpec& spec) {
  shown.push_back(spec.textId);
  at = Clock::now();
  // Quitting the loop ends RunDialog; at is overwritten by every box, while shown keeps them all.
  if (loop) loop->quit();
  return MbResult::Ok;
}

bool BenchPrompt::FileSave(const FileDialogSpec&, std::string* chosen) {
  // An empty savePath answers the save dialog as cancelled.
  if (savePath.empty()) return false;
  *chosen = savePath;
  return true;
}

TempFolder::TempFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "vmq-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; when it fails, path stays empty and the empty folder is
  // set.
  if (::mkdtemp(name.data())) path = name + "/";
  CFileCmn::SetExeFolderForTest(path);
}

TempFolder::~TempFolder() {
  CFileCmn::SetExeFolderForTest("");
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

SimLine::SimLine(const TempFolder& folder, int baud, const std::vector<SimFault>& faults)
    : baud_(baud), sim_(StartPacedSim(baud, faults)) {
  if (!sim_) return;
  const std::filesystem::path ports = std::filesystem::path(folder.path) / "System" / "ports";
  std::filesystem::create_directories(ports);
  // The simulator's path is linked as COM3 under the folder that is given to the port next.
  std::filesystem::create_symlink(sim_->Path(), ports / ("COM" + std::to_string(kPort)));
  port_.SetProgramFolder(folder.path);
  const PortHandle handle = port_.Open(kPort, baud);
  if (!IsPortOpen(handle)) {
    std::fprintf(stderr, "cannot open the simulator's line\n");
    return;
  }
  CDialogCom::ResetConnection();
  CDialogCom::SetConnection(&port_, handle, PortSettings{kPort, baud, kSimId});
  ok_ = true;
}

SimLine::~SimLine() {
  port_.Close();
  if (sim_) sim_->Stop();
}

double SimLine::WireSeconds() const {
  long bytes = 0;
  for (const auto& f : sim_->Received()) {
    // The count comes from bytes 4 and 5, high byte first: a 0x03 frame adds a reply of 5 +
    // 2·count bytes, any other frame 8 bytes.
    const int count = f[4] << 8 | f[5];
    bytes += static_cast<long>(f.size()) + (f[1] == 0x03 ? 5 + 2 * count : 8);
  }
  // At 10 bits a byte, 960 bytes at 9600 bit/s is 1 s.
  return static_cast<double>(bytes) * 10.0 / baud_;
}

void RunDialog(BenchPrompt& prompt, int expected, const std::function<void()>& start, Run& run) {
  IPrompt* previous = GetPrompt();
  SetPrompt(&prompt);
  QEventLoop loop;
  prompt.loop = &loop;
  // If the timer ends the loop, no box was shown, so ok comes out false.
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  // Cleared before the start, so only this run's messages are stamped.
  g_timeline = {};
  const Clock::time_point begin = Clock::now();
  // Posting with delay 0 makes start run inside exec, after the clock has begun.
  QTimer::singleShot(0, &loop, start);
  loop.exec();
  run.seconds = Seconds(prompt.at - begin);
  // Exactly one box, the expected one, makes the run ok.
  run.ok = prompt.shown == std::vector<int>{expected};
  run.program = ProgramShare(begin, prompt.at);
  run.givenUp = g_timeline.givenUp;
  g_timeline = {};
  prompt.loop = nullptr;
  SetPrompt(previous);
}

bool Report(const char* title, const char* floorText, int rounds, const std::function<Run(int baud)>& once) {
  std::printf("%s; %d rounds each\n%s\n", title, rounds, floorText);
  bool allOk = true;
  for (int baud : {38400, 9600}) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
      const Run r = once(baud);
      allOk = allOk && r.ok;
      ratios.push_back(r.seconds / r.floor);
      std::printf("  %5d bit/s  %s  %3zu requests  total %7.3f s  floor %7.3f s  ratio %.4f"
                  "  (program %5.3f s, line %5.3f s)\n",
                  baud, r.ok ? "ok  " : "FAIL", r.requests, r.seconds, r.floor, r.seconds / r.floor, r.program,
                  r.seconds - r.floor - r.program);
    }
    const Spread spread = BestAndMedian(ratios);
    std::printf("  %5d bit/s  ratio best %.4f  median %.4f\n", baud, spread.best, spread.median);
  }
  return allOk;
}

struct BenchApp::Impl {
  // Routing is set up here and torn down in reverse order in the destructor.
  Impl(int& argc, char** argv) : app(argc, argv) {
    SetMessageDispatcher(&dispatcher);
    dispatcher.SetHandler(Route);
  }
  ~Impl() {
    dispatcher.SetHandler({});
    SetMessageDispatcher(nullptr);
  }
  QApplication app;
  QtMessageDispatcher dispatcher;
};

BenchApp::BenchApp(int& argc, char** argv) {
  // The offscreen platform is the default unless one is set, and is chosen before QApplication is
  // built.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  impl_ = std::make_unique<Impl>(argc, argv);
}

BenchApp::~BenchApp() = default;

}  // namespace bench
