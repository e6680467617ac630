// Round trips through the simulated controller with the real dialogs: a
// backup written into a second controller, a file made by the maker setup
// written into a controller, and a write by actuator read back over the line.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <ctime>
#include <filesystem>
#include <memory>
#include <span>

#include "data/CBackupFile.h"
#include "data/CBparamRw.h"
#include "link/CCommand.h"
#include "link/CEepromMap.h"
#include "link/CModbus.h"
#include "link/RequestGroupIds.h"
#include "operations/CDlgBackup.h"
#include "shell/CDlgDtl.h"
#include "shell/CDlgReadfile.h"
#include "shell/CDlgSelAct.h"
#include "tests/gui_select/SelectFixture.h"
#include "tests/support/WrittenRegisters.h"

using namespace RequestGroupIds;

namespace {

constexpr int kBaud = 38400;
constexpr int kParamRegisters = 0x180;
constexpr int kStepRegisters = 64 * 16;
constexpr std::uint16_t kDateCode = 0x2605;  // the fixed clock's month, May 2026

struct Areas {
  ParamImage param{};
  StepImage step{};
};

class RoundTripTest : public SelectFixture {
 protected:
  void SetUp() override {
    SelectFixture::SetUp();
    CDlgCnffile::SetClock([] {
      std::tm t{};
      t.tm_year = 2026 - 1900;
      t.tm_mon = 4;
      t.tm_mday = 15;
      t.tm_hour = 12;
      t.tm_isdst = -1;
      return std::mktime(&t);
    });
  }

  void TearDown() override {
    CDlgCnffile::SetClock({});
    SelectFixture::TearDown();
    if (source_) source_->Stop();
  }

  // A second controller, on a pseudo-terminal of its own.
  void StartSource(SimConfig config) {
    std::string error;
    source_ = SimServer::CreatePty(config, &error);
    ASSERT_TRUE(source_) << error;
    source_->Start();
  }

  // The port opened to `sim`, as after a good communication check.
  void ConnectTo(SimServer& sim, int id = 1) {
    port_.Close();
    handle_ = port_.OpenDevice(sim.Path(), kBaud);
    ASSERT_TRUE(IsPortOpen(handle_));
    CDialogCom::SetConnection(&port_, handle_, PortSettings{kPort, kBaud, id});
  }

  // The demonstration data set, as the build installs it, in this program folder.
  void InstallDemonstrationData() {
    namespace fs = std::filesystem;
    fs::copy(std::string(VMQ_SAMPLE_PROGRAM_FOLDER) + "System/Data", folder_.Path() + "System/Data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // The images that the referred data files of the demonstration set give
  // for `key` at `stroke`, version `sv`, in family QAV.
  std::unique_ptr<Areas> ReferredImages(const std::string& key, int stroke, int sv) {
    auto meant = std::make_unique<Areas>();
    const std::string tail = "(VMQ9_SV" + std::to_string(sv) + ")";
    const std::string paths[] = {DataFolder() + "QAV_para" + tail + ".vmp", DataFolder() + "QAV_step" + tail + ".vms"};
    std::uint8_t* images[] = {meant->param.data(), meant->step.data()};
    const int sizes[] = {static_cast<int>(ParamImage::kSize), static_cast<int>(StepImage::kSize)};
    auto reader = std::make_unique<CBparamRw>();
    for (int set = 0; set < 2; ++set) {
      reader->SetModel(key.c_str(), stroke);
      const int column = CBparamRw::FindModelColumn(paths[set], key);
      EXPECT_GE(column, 0) << paths[set];
      EXPECT_EQ(reader->ReadFile(paths[set], column, set, 0), sizes[set]) << paths[set];
      std::memcpy(images[set], reader->GetImage(set, 0), static_cast<std::size_t>(sizes[set]));
    }
    return meant;
  }

  // The backup dialog saves the connected controller to `path`.
  void BackUp(const std::string& path) {
    auto dialog = Show<CDlgBackup>(nullptr);
    prompt_.ExpectFileSave(path);
    Click(*dialog, CDlgBackup::kIdRef);
    prompt_.ExpectMessage(1401);
    Click(*dialog, CDlgBackup::kIdBackup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->GetModbus() && !dialog->GetProgress(); }, 60000));
    prompt_.VerifyNoneLeft();
  }

  // The write from a backup file writes `path` whole into the connected controller.
  void WriteFromFile(const std::string& path, int sv) {
    auto dialog = Show<CDlgReadfile>(sv, nullptr);
    prompt_.ExpectFileOpen(path);
    Click(*dialog, CDlgReadfile::kIdRef);
    WriteInConfirmation(1302);
    Click(*dialog, CDlgReadfile::kIdNext);
    prompt_.VerifyNoneLeft();
    ASSERT_EQ(confirmations_.size(), 1u);
  }

  // ---- reading back over the line ----

  // The parameter area and the 64 step records read from the connected
  // controller as a master reads them: group 6 whole, then group 8 at each
  // step's offset. The item values of each reply are put back into bytes by
  // the register map's item sizes.
  std::unique_ptr<Areas> ReadOverTheLine() {
    auto read = std::make_unique<Areas>();
    std::vector<std::uint8_t> bytes;
    if (!ReadGroup(kGroupParamRead, 0, CEepromMap::ParamTable(), &bytes)) return nullptr;
    EXPECT_EQ(bytes.size(), ParamImage::kSize);
    std::memcpy(read->param.data(), bytes.data(), std::min(bytes.size(), ParamImage::kSize));
    for (int step = 0; step < 64; ++step) {
      bytes.clear();
      if (!ReadGroup(kGroupStepRead, step * 16, CEepromMap::StepTable(), &bytes)) return nullptr;
      EXPECT_EQ(bytes.size(), StepImage::kRecordSize) << "step " << step + 1;
      std::memcpy(read->step.Record(step + 1), bytes.data(), std::min(bytes.size(), StepImage::kRecordSize));
    }
    return read;
  }

  // Runs read group `group` from register offset `offset` to its end and
  // appends the bytes of every reply; false when a request was given up.
  bool ReadGroup(int group, int offset, std::span<const RegisterItem> items, std::vector<std::uint8_t>* bytes) {
    const std::uint32_t requests = CCommand().GetRequestCount(static_cast<std::uint32_t>(group));
    std::unique_ptr<CModbus> modbus;
    std::size_t item = 0;
    bool done = false;
    bool failed = false;
    dispatcher_.SetHandler([&](MessageId m, WParam w, LParam l) -> LResult {
      if (reinterpret_cast<void*>(l) != &modbus) return Route(m, w, l);
      const auto& s = *reinterpret_cast<const SendStatus*>(w);
      if (m == CModbus::SendingMessage()) failed = failed || s.error || s.attempt >= CModbus::kGiveUpAttempt;
      if (m != CModbus::RecvDataMessage()) return 0;
      for (std::uint32_t i = 0; i < s.valueCount && item < items.size(); ++i, ++item) {
        for (int b = static_cast<int>(items[item].size) - 1; b >= 0; --b)
          bytes->push_back(static_cast<std::uint8_t>(s.values[i] >> (8 * b)));
      }
      if (s.requestIndex + 1 < requests)
        modbus->SendNext();
      else
        done = true;
      return 0;
    });
    modbus = std::make_unique<CModbus>(&modbus, &port_, handle_, 1, static_cast<std::uint32_t>(group));
    modbus->StartWithOffset(offset);
    const bool ended = QTest::qWaitFor([&] { return done || failed; }, 30000);
    modbus.reset();
    dispatcher_.SetHandler([this](MessageId m, WParam w, LParam l) { return Route(m, w, l); });
    EXPECT_TRUE(ended && !failed) << "group " << group << " at offset " << offset;
    return ended && !failed;
  }

  std::string Path(const std::string& name) const { return folder_.Path() + name; }
  SimController& Landed() { return sim_->Controller(); }

  std::unique_ptr<SimServer> source_;
};

// The backup keeps the parameter area byte for byte except the 2-byte items
// that it stores as a signed byte (their low byte); the source holds there
// what a signed byte gives, so that it holds only what the format keeps and
// the two controllers compare whole. Both run SV 2.50 (APL 10099 and 10123,
// both fully usable) so that their APL numbers differ.
TEST_F(RoundTripTest, ABackupWrittenIntoASecondControllerGivesTheSameAreas) {
  SimConfig config;
  config.sv = 250;
  config.apl = 10099;
  config.reg0cHigh = 0x33;
  StartSource(config);
  auto pattern = std::make_unique<Areas>();
  for (int r = 0; r < kParamRegisters; ++r) {
    const auto value = static_cast<std::uint16_t>(r * 0x0301 + 0x1B);
    pattern->param.bytes[2 * r] = static_cast<std::uint8_t>(value >> 8);
    pattern->param.bytes[2 * r + 1] = static_cast<std::uint8_t>(value);
  }
  for (int row = 0; row < CBackupFile::kLayoutRowsInUse; ++row) {
    const BackupLayoutRow& item = CBackupFile::GetLayoutRow(row);
    if (item.type == kBackupSignedByte && item.size == 2)
      pattern->param.bytes[2 * item.reg] = pattern->param.bytes[2 * item.reg + 1] & 0x80 ? 0xFF : 0x00;
  }
  for (std::size_t i = 0; i < StepImage::kSize; ++i) pattern->step.bytes[i] = static_cast<std::uint8_t>(i * 29 + 7);
  source_->Controller().LoadParamArea(pattern->param);
  source_->Controller().LoadStepArea(pattern->step);
  source_->Controller().SetRegister(0x00EE, 10099);  // the class check reads it
  ConnectTo(*source_);
  const std::string file = Path("source.bkp");
  ASSERT_NO_FATAL_FAILURE(BackUp(file));

  StartController(1, kBaud, 250, 10123);
  ConnectTo(*sim_);
  ASSERT_NO_FATAL_FAILURE(WriteFromFile(file, 250));

  const ParamImage source = source_->Controller().ParamArea();
  const ParamImage landed = Landed().ParamArea();
  EXPECT_EQ(DifferingRegisters(landed.data(), source.data(), kParamRegisters, 0, kRegistersTheWriteSets),
            std::vector<int>{});
  EXPECT_EQ(DifferingRegisters(Landed().StepArea().data(), source_->Controller().StepArea().data(), kStepRegisters,
                               0x0400),
            std::vector<int>{});
  // 0x000C: the second controller's own high byte, the file's low byte.
  EXPECT_EQ(Landed().Register(0x000C), 0x5A00 | (source_->Controller().Register(0x000C) & 0xFF));
  EXPECT_EQ(Landed().Register(0x00EE), 10123);
  EXPECT_EQ(Landed().Register(0x00EF), kDateCode);
}

// The maker setup makes a backup file from the demonstration data of a model;
// the write from a backup file accepts it and writes the referred images.
TEST_F(RoundTripTest, AFileCreatedByTheMakerSetupWritesTheReferredImages) {
  InstallDemonstrationData();
  const std::string file = Path("QAVT16RA-100.bkp");
  {
    auto maker = Show<CDlgDtl>();
    auto* product = maker->ItemAs<QComboBox>(CDlgDtl::kIdProduct);
    product->lineEdit()->selectAll();
    QTest::keyClicks(product, "QAVT16RA-100");
    Choose(*maker, CDlgDtl::kIdVersion, "4.00");
    prompt_.ExpectMessage(660, MbResult::Yes).ExpectFileSave(file).ExpectMessage(1401);
    Click(*maker, CDlgDtl::kIdCreate);
    prompt_.VerifyNoneLeft();
  }
  StartController(1, kBaud, 300, 20099);
  ConnectTo(*sim_);
  ASSERT_NO_FATAL_FAILURE(WriteFromFile(file, 300));
  EXPECT_EQ(confirmations_[0].product, "QAVT16RA-100");
  EXPECT_EQ(confirmations_[0].version, "4.00");

  const auto meant = ReferredImages("QAVT16RA", 100, 400);
  EXPECT_EQ(DifferingRegisters(Landed().ParamArea().data(), meant->param.data(), kParamRegisters, 0,
                               kRegistersTheWriteSets),
            std::vector<int>{});
  EXPECT_EQ(DifferingRegisters(Landed().StepArea().data(), meant->step.data(), kStepRegisters, 0x0400),
            std::vector<int>{});
  EXPECT_EQ(Landed().Register(0x000C), 0x5A01);  // a created file always sets "Para protect"
  EXPECT_EQ(Landed().Register(0x00EE), 20099);
  EXPECT_EQ(Landed().Register(0x00EF), kDateCode);
}

// A write by actuator, then the controller's registers read back over the
// line against the demonstration data's column.
TEST_F(RoundTripTest, AWriteByActuatorReadsBackOverTheLineAsTheReferredImages) {
  InstallDemonstrationData();
  StartController(1, kBaud, 300, 20099);
  ConnectTo(*sim_);
  auto selection = Show<CDlgSelAct>(300, &page_);
  selection->ItemAs<QAbstractButton>(CDlgSelAct::kIdModeProductNo)->click();
  QTest::keyClicks(selection->Item(CDlgSelAct::kIdProductNo), "QAVM16T-300");
  Click(*selection, CDlgSelAct::kIdSeekProductNo);
  ASSERT_EQ(selection->GetItemText(CDlgSelAct::kIdProductNoResults), "QAVM16T-300");
  Choose(*selection, CDlgSelAct::kIdVersions, "4.10");
  ASSERT_EQ(selection->GetItemText(CDlgSelAct::kIdContent), CDlgCnffile::GetWriteContentText(0));
  WriteInConfirmation(1302);
  Click(*selection, CDlgSelAct::kIdNext);
  prompt_.VerifyNoneLeft();
  ASSERT_EQ(confirmations_.size(), 1u);
  selection.reset();

  const auto read = ReadOverTheLine();
  ASSERT_TRUE(read);
  const auto meant = ReferredImages("QAVM16T", 300, 410);
  EXPECT_EQ(DifferingRegisters(read->param.data(), meant->param.data(), kParamRegisters, 0, kRegistersTheWriteSets),
            std::vector<int>{});
  EXPECT_EQ(DifferingRegisters(read->step.data(), meant->step.data(), kStepRegisters, 0x0400), std::vector<int>{});
  const auto reg = [&](int r) { return read->param.bytes[2 * r] << 8 | read->param.bytes[2 * r + 1]; };
  EXPECT_EQ(reg(0x000C), 0x5A01);
  EXPECT_EQ(reg(0x00EE), 20099);
  EXPECT_EQ(reg(0x00EF), kDateCode);
  // What came over the line is what the controller holds.
  EXPECT_EQ(read->param.bytes, Landed().ParamArea().bytes);
  EXPECT_EQ(read->step.bytes, Landed().StepArea().bytes);
}

}  // namespace
