// The backup dialog and the Help page as the operator sees them, in English
// and Japanese: the backup dialog keeps one size, and every text fits its
// control. With VMQ_SCREENSHOT_DIR set, each is also saved there as a PNG.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <cstdlib>

#include "operations/CDlgBackup.h"
#include "shell/CDlgMain.h"
#include "shell/CPageHelp.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Buttons, group-box titles and read-only fields show their whole text.
void ExpectTextsFit(const DialogBase& dialog) {
  for (int id : dialog.ItemIds()) {
    QWidget* w = dialog.Item(id);
    if (!w->isVisible()) continue;
    const QFontMetrics metrics = w->fontMetrics();
    int needed = 0;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) needed = metrics.horizontalAdvance(button->text()) + 12;
    if (auto* group = qobject_cast<QGroupBox*>(w)) needed = metrics.horizontalAdvance(group->title()) + 16;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) needed = metrics.horizontalAdvance(edit->text()) + 8;
    EXPECT_GE(w->width(), needed) << dialog.TemplateId() << " control " << id;
  }
}

void Save(QWidget& window, const char* name) {
  const char* dir = std::getenv("VMQ_SCREENSHOT_DIR");
  if (!dir) return;
  const char* language = StringTable::GetLanguage() == Language::Japanese ? "ja" : "en";
  window.grab().save(QString("%1/%2-%3.png").arg(dir, name, language));
}

class BackupLook : public InEachLanguage {};

TEST_P(BackupLook, BackupDialogKeepsOneSizeWithEveryTextInFull) {
  CDlgBackup dialog;
  dialog.CreatePopup(nullptr);
  dialog.SetItemText(CDlgBackup::kIdPath, "/home/technician/BackupFile.bkp");
  dialog.show();
  ASSERT_TRUE(WaitUntil([&] { return dialog.isVisible(); }));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_EQ(dialog.size(), QSize(330, 137));  // 220 x 84 dialog units
  ExpectTextsFit(dialog);
  Save(dialog, "backup");
}

TEST_P(BackupLook, HelpPageInTheMainWindowWithEveryTextInFull) {
  CDlgMain main;
  main.InitTabs();
  main.show();
  main.Tab().SelectTab(2);
  main.OnTcnSelchangeTab(nullptr, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return main.PageHelp().isVisible(); }));
  main.PageHelp().SetItemText(CPageHelp::kIdSvNo, CPageHelp::FormatSvText(300));
  ExpectTextsFit(main.PageHelp());
  Save(main, "help");
}

INSTANTIATE_TEST_SUITE_P(Languages, BackupLook, ::testing::Values(Language::English, Language::Japanese),
                         [](const auto& info) { return info.param == Language::English ? "English" : "Japanese"; });

}  // namespace
