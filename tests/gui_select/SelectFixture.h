#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/CCode.h"
#include "operations/CDlgCnffile.h"
#include "shell/CPageFunc.h"
#include "tests/gui_comm/CommFixture.h"

// The selection dialogs with a program folder of their own: referred data
// files written into it, the simulated controller when a test needs one, a
// Function page as the opener, and a watcher that takes every write
// confirmation the dialogs open, records what it shows and closes it (Back)
// unless the test scripts something else.
class SelectFixture : public CommFixture {
 protected:
  // The family, controller code and folder of the referred data used here.
  static constexpr const char* kFamily = "QAV";
  static constexpr const char* kCtrlCode = "VMQ9";

  // What a write confirmation showed.
  struct Confirmation {
    std::string product;
    std::string ctrlProduct;
    std::string version;
    std::string content;
  };

  void SetUp() override {
    CommFixture::SetUp();
    dispatcher_.SetHandler([this](MessageId m, WParam w, LParam l) {
      if (m == WM_SAVE_SVNO) page_.SetSvNo(static_cast<int>(l));
      return Route(m, w, l);
    });
    std::filesystem::create_directories(DataFolder());
    QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
    watch_.start(5);
  }

  void TearDown() override {
    watch_.stop();
    CommFixture::TearDown();
  }

  std::string DataFolder() const { return folder_.Path() + "System/Data/" + kCtrlCode + "_" + kFamily + "/"; }
  std::string ParaFile(int sv) const {
    return DataFolder() + kFamily + "_para(" + kCtrlCode + "_SV" + std::to_string(sv) + ").vmp";
  }
  std::string StepFile(int sv) const {
    return DataFolder() + kFamily + "_step(" + kCtrlCode + "_SV" + std::to_string(sv) + ").vms";
  }

  // The value of field `column` in data line `line` of the file with `seed`:
  // different for every file, column and line.
  static std::uint32_t FieldValue(int seed, int column, int line) {
    return (static_cast<std::uint32_t>(seed) * 0x01000193u + static_cast<std::uint32_t>(column) * 0x10001u +
            static_cast<std::uint32_t>(line) * 2654435761u) &
           0x7FFFFFFFu;
  }

  // A scrambled referred data file whose header names `model` in `column`
  // (among 14 models) and whose `lines` data lines of 4 bytes each give every
  // model its own values. lines = 0 makes a file with a header alone.
  static void WriteReferred(const std::string& path, const std::string& model, int column, int lines, int seed) {
    std::string text = "[\x8C\x5E\x8E\xAE]";  // "[型式]" in CP932
    for (int c = 0; c < kColumns; ++c) text += (c ? "," : "") + (c == column ? model : "M" + std::to_string(c));
    text += "\r\n";
    for (int k = 0; k < lines; ++k) {
      text += "[N]item" + std::to_string(k) + ":4=";
      for (int c = 0; c < kColumns; ++c) text += (c ? "," : "") + std::to_string(FieldValue(seed, c, k));
      text += "\r\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_TRUE(CCode().EncodeWrite(file, text.c_str(), static_cast<int>(text.size())));
    std::fclose(file);
  }

  // The image that column `column` of such a file gives: its values, 4 bytes
  // each, most significant first.
  static std::vector<std::uint8_t> ImageOf(int column, int lines, int seed) {
    std::vector<std::uint8_t> image;
    for (int k = 0; k < lines; ++k) {
      const std::uint32_t v = FieldValue(seed, column, k);
      for (int b = 3; b >= 0; --b) image.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    }
    return image;
  }

  // A parameter file (768 bytes) and a step data file (2,048 bytes) of version `sv`.
  static constexpr int kParamLines = 192;
  static constexpr int kStepLines = 512;
  void WriteParamFile(int sv, const std::string& model, int column, int lines = kParamLines) {
    WriteReferred(ParaFile(sv), model, column, lines, sv);
  }
  void WriteStepFile(int sv, const std::string& model, int column, int lines = kStepLines) {
    WriteReferred(StepFile(sv), model, column, lines, sv + 1);
  }

  // ---- driving the dialogs ----

  // A dialog opened as a window of its own (OnInitDialog has run), shown.
  template <class Dialog, class... Args>
  static std::unique_ptr<Dialog> Show(Args... args) {
    auto dialog = std::make_unique<Dialog>(args...);
    dialog->CreatePopup(nullptr);
    dialog->show();
    return dialog;
  }

  // The operator picks the entry with `text` in a drop-down list.
  static void Choose(DialogBase& dialog, int id, const std::string& text) {
    auto* box = dialog.ItemAs<QComboBox>(id);
    ASSERT_NE(box, nullptr) << id;
    const int index = box->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  static std::vector<std::string> Entries(const DialogBase& dialog, int id) {
    std::vector<std::string> entries;
    const auto* box = dialog.ItemAs<QComboBox>(id);
    for (int i = 0; box && i < box->count(); ++i) entries.push_back(box->itemText(i).toStdString());
    return entries;
  }

  // Runs fn on the next modal dialog of type T once it is up (called before
  // the action that opens it).
  template <class T>
  static void WhenModalOf(std::function<void(T&)> fn) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, fn = std::move(fn)] {
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      fn(*dialog);
    });
    timer->start(5);
  }

  // The next confirmation writes, waits for the end of the exchange (which
  // shows `endMessage`) and goes back.
  void WriteInConfirmation(int endMessage) {
    prompt_.ExpectMessage(endMessage);
    onConfirmation_ = [this](CDlgCnffile& confirmation) {
      Click(confirmation, CDlgCnffile::kIdWrite);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !confirmation.GetModbus() && prompt_.Pending() == 0; }, 60000));
      Click(confirmation, CDlgCnffile::kIdBack);
    };
  }

  // What the next write confirmations do once shown (default: Back).
  std::function<void(CDlgCnffile&)> onConfirmation_;
  std::vector<Confirmation> confirmations_;
  CPageFunc page_;

 private:
  static constexpr int kColumns = 14;

  void Watch() {
    auto* confirmation = dynamic_cast<CDlgCnffile*>(QApplication::activeModalWidget());
    if (!confirmation || !confirmation->isVisible() || confirmation == handled_) return;
    handled_ = confirmation;
    watch_.stop();
    confirmations_.push_back({confirmation->GetItemText(CDlgCnffile::kIdActProduct),
                              confirmation->GetItemText(CDlgCnffile::kIdCtrlProduct),
                              confirmation->GetItemText(CDlgCnffile::kIdVersion),
                              confirmation->GetItemText(CDlgCnffile::kIdContent)});
    if (onConfirmation_)
      onConfirmation_(*confirmation);
    else
      Click(*confirmation, CDlgCnffile::kIdBack);
    watch_.start(5);
  }

  QTimer watch_;
  QPointer<CDlgCnffile> handled_;
};
