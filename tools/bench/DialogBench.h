#pragma once

// What the dialog benchmarks share: a program folder of their own, the
// paced simulator on a linked port, a prompt that answers every box, the
// main window's routing of the exchange's messages with a timeline of them,
// the wire time of the recorded frames, and the report of the rounds.
#include <QEventLoop>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/CComport.h"
#include "platform/IPrompt.h"
#include "tools/sim/SimFault.h"
#include "tools/sim/SimServer.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);

// The best (least) and the median of some figures.
struct Spread {
  double best = 0;
  double median = 0;
};
Spread BestAndMedian(std::vector<double> values);

// Answers every box with OK, gives savePath to the save dialog, and notes
// when the end message came.
class BenchPrompt : public IPrompt {
 public:
  MbResult MessageBox(const MessageBoxSpec& spec) override;
  bool FileOpen(const FileDialogSpec&, std::string*) override { return false; }
  bool FileSave(const FileDialogSpec&, std::string* chosen) override;
  bool BrowseFolder(const std::string&, std::string*) override { return false; }

  std::string savePath;
  std::vector<int> shown;
  Clock::time_point at{};
  QEventLoop* loop = nullptr;
};

// A program folder of its own, removed afterwards.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path;
};

// The paced simulator linked as the port, the port open and the connection
// set for the communicating dialogs. ok is false when any of it failed.
// The faults number the requests from the first one sent on the line.
class SimLine {
 public:
  SimLine(const TempFolder& folder, int baud, const std::vector<SimFault>& faults = {});
  ~SimLine();
  SimLine(const SimLine&) = delete;
  SimLine& operator=(const SimLine&) = delete;
  bool ok() const { return ok_; }
  // Every frame the simulator received, and their wire time with the replies (10 bits a byte).
  std::vector<std::vector<std::uint8_t>> Received() const { return sim_->Received(); }
  int RequestCount() const { return sim_->RequestCount(); }
  SimController& Controller() { return sim_->Controller(); }
  double WireSeconds() const;

 private:
  int baud_;
  std::unique_ptr<SimServer> sim_;
  CComport port_;
  bool ok_ = false;
};

struct Run {
  bool ok = false;
  double seconds = 0;
  double floor = 0;
  std::size_t requests = 0;
  double program = 0;  // the program's own share: before the first request, between replies and requests, at the end
  Clock::time_point givenUp{};  // when the UI thread saw a request given up; zero when none was
};

// Runs the dialog's work once: start() presses the button; the run ends at
// the first message box (or after two minutes). Fills seconds and program;
// expected is the only box that may show.
void RunDialog(BenchPrompt& prompt, int expected, const std::function<void()>& start, Run& run);

// Prints each round and the best and median ratio of total to floor per rate.
// Returns false when any round failed.
bool Report(const char* title, const char* floorText, int rounds, const std::function<Run(int baud)>& once);

// Sets the dispatcher and the routing up for main, and takes them down again.
class BenchApp {
 public:
  BenchApp(int& argc, char** argv);
  ~BenchApp();
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
