// The two dialogs of the maker setup as the operator sees them, in English
// and Japanese: a fixed size of the template's proportions, and every text
// in full. With VMQ_SCREENSHOT_DIR set, each is also saved there as a PNG.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstdlib>

#include "shell/CDlgDtl.h"
#include "shell/CDlgPwd.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

struct Look {
  const char* name;
  double templateRatio;  // width / height in dialog units
  std::function<std::unique_ptr<DialogBase>()> make;
};

// Every control's text fits the room the layout gave it.
void ExpectTextsFit(const DialogBase& dialog) {
  for (int id : dialog.ItemIds()) {
    QWidget* w = dialog.Item(id);
    if (!w->isVisible()) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
      EXPECT_GE(w->width(), w->sizeHint().width()) << dialog.TemplateId() << " control " << id;
    }
  }
}

void Save(const QPixmap& picture, const char* name) {
  const char* dir = std::getenv("VMQ_SCREENSHOT_DIR");
  if (!dir) return;
  const char* language = StringTable::GetLanguage() == Language::Japanese ? "ja" : "en";
  picture.save(QString("%1/%2-%3.png").arg(dir, name, language));
}

class MakerLook : public ::testing::TestWithParam<Language> {
 protected:
  void TearDown() override { StringTable::SetLanguage(Language::English); }
  TempProgramFolder folder_;
};

TEST_P(MakerLook, FixedSizeOfTheTemplatesProportionsWithEveryTextInFull) {
  StringTable::SetLanguage(GetParam());
  const Look looks[] = {
      {"password", 187.0 / 57.0, [] { return std::make_unique<CDlgPwd>(); }},
      {"maker-setup", 211.0 / 155.0, [] { return std::make_unique<CDlgDtl>(); }},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    std::unique_ptr<DialogBase> dialog = look.make();
    dialog->CreatePopup(nullptr);
    dialog->show();
    Pump(20);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << look.name;
    const double ratio = double(dialog->width()) / dialog->height();
    EXPECT_NEAR(ratio, look.templateRatio, look.templateRatio * 0.25) << look.name;
    ExpectTextsFit(*dialog);
    const QPixmap picture = dialog->grab();
    EXPECT_FALSE(picture.isNull());
    Save(picture, look.name);
    if (auto* makerSetup = qobject_cast<CDlgDtl*>(dialog.get())) {
      // A completion under way: the tail after the typed text is highlighted.
      makerSetup->ItemAs<QComboBox>(CDlgDtl::kIdProduct)->lineEdit()->selectAll();
      makerSetup->Item(CDlgDtl::kIdProduct)->setFocus();
      QTest::keyClicks(makerSetup->Item(CDlgDtl::kIdProduct), "QAVT16R");
      ExpectTextsFit(*dialog);
      Save(dialog->grab(), "maker-setup-typed");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, MakerLook, ::testing::Values(Language::English, Language::Japanese),
                         [](const auto& info) { return info.param == Language::Japanese ? "Japanese" : "English"; });

}  // namespace
