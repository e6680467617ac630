/*
 * Runs a full automatic check against a controller that answers at an ID the scan never tries, so
 * every candidate fails. The tries must come in scan order with the rate varying fastest. Try k
 * uses ID k/6+1 and rate k%6; for example, try 7 is ID 2 at 19200.
 */
#include <QAbstractButton>

#include "operations/CDlgComm.h"
#include "tests/gui_comm/CommFixture.h"

namespace {

using C = CDialogCnfComm;

class ScanTest : public CommFixture {};

TEST_F(ScanTest, ScanWithoutControllerTriesAll192CandidatesThenShowsTheMessageOnce) {
  StartController(40, 38400);  // an ID the scan never tries
  WriteSettings({"COM_PORT=3", "COM_SELECT=1", "COM_BITRATE=38400", "COM_CONNECTION_ID=1"});
  const std::string before = TempProgramFolder::ReadText(SettingsPath());
  prompt_.ExpectMessage(1109);
  CDlgComm dialog(0, nullptr);
  dialog.CreatePopup(nullptr);
  QTest::mouseClick(dialog.ItemAs<QAbstractButton>(C::kIdCheck), Qt::LeftButton);
  ASSERT_TRUE(WaitForCheckEnd(dialog, 240000));

  const int rates[] = {9600, 19200, 38400, 57600, 115200, 230400};
  ASSERT_EQ(tried_.size(), 192u);
  for (size_t k = 0; k < tried_.size(); ++k) {
    EXPECT_EQ(tried_[k].id, static_cast<int>(k / 6) + 1) << k;
    EXPECT_EQ(tried_[k].baudRate, rates[k % 6]) << k;
  }
  // The test expects three frames read for each try, 576 in all.
  EXPECT_EQ(FramesRead(192u * 3u).size(), 192u * 3u);
  EXPECT_EQ(prompt_.ShownPrompts().size(), 1u);
  EXPECT_EQ(CDialogCom::GetControllerClass(), CDialogCom::kClassNoSvNo);
  // A failed scan leaves the settings file unchanged.
  EXPECT_EQ(TempProgramFolder::ReadText(SettingsPath()), before);
}

}  // namespace
