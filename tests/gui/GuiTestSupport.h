#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/CFileCmn.h"
#include "link/CComport.h"
#include "operations/CDialogCom.h"
#include "platform/QtMessageDispatcher.h"
#include "platform/StringTable.h"
#include "tools/sim/SimServer.h"

// Processes events until pred holds or ms have passed; returns pred().
inline bool WaitUntil(const std::function<bool()>& pred, int ms = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!pred() && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return pred();
}

// Processes events for ms milliseconds.
inline void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs fn on the next modal dialog that is not `previous` once it is up;
// polls from the event loop, so call it before starting the modal run.
inline void OnNextModal(std::function<void(QWidget*)> fn, QWidget* previous = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fn = std::move(fn), previous] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == previous || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    fn(modal);
  });
  timer->start();
}

// A temporary program folder (System/, the settings file, the port map)
// that the code under test takes as the folder of the program file.
class TempProgramFolder {
 public:
  TempProgramFolder() {
    char pattern[] = "/tmp/vmq-gui-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::create_directories(path_ / "System" / "ports");
    CFileCmn::SetExeFolderForTest(path_.string() + "/");
  }
  ~TempProgramFolder() {
    CFileCmn::SetExeFolderForTest("");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The simulated controller on a pseudo-terminal, with the connection
// statics pointing at it as after a good communication check.
class SimulatedLine {
 public:
  explicit SimulatedLine(SimConfig config = {}) {
    std::string error;
    sim_ = SimServer::CreatePty(config, &error);
    if (!sim_) return;
    sim_->Start();
    handle_ = port_.OpenDevice(sim_->Path(), config.baud);
    CDialogCom::SetConnection(&port_, handle_, PortSettings{3, config.baud, config.id});
  }
  ~SimulatedLine() {
    CDialogCom::ResetConnection();
    port_.Close();
    if (sim_) sim_->Stop();
  }
  bool Ok() const { return sim_ && handle_; }
  SimServer& Sim() { return *sim_; }
  CComport& Port() { return port_; }

 private:
  std::unique_ptr<SimServer> sim_;
  CComport port_;
  PortHandle handle_ = nullptr;
};

// A test run in each language: the string table in the parameter's language,
// no connection, and a program folder of its own.
class InEachLanguage : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    StringTable::SetLanguage(GetParam());
    CDialogCom::ResetConnection();
  }
  void TearDown() override { StringTable::SetLanguage(Language::English); }
  TempProgramFolder folder_;
};
