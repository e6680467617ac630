// The window system for every GUI test: one QApplication and the Qt
// dispatcher of registered messages, English texts unless a test says else.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/QtMessageDispatcher.h"
#include "platform/StringTable.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    dispatcher_ = std::make_unique<QtMessageDispatcher>();
    SetMessageDispatcher(dispatcher_.get());
    StringTable::SetLanguage(Language::English);
  }
  void TearDown() override {
    SetMessageDispatcher(nullptr);
    dispatcher_.reset();
    app_.reset();
  }

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QtMessageDispatcher> dispatcher_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
