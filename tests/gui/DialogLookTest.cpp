// Every window of the program as the operator sees it, in English and
// Japanese: a window whose template gives its size keeps that size, growing
// only where a text would not fit, and the buttons of one row share one height.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "operations/CDlgBackup.h"
#include "operations/CDlgCnffile.h"
#include "operations/CDlgComm.h"
#include "operations/CDlgComm2.h"
#include "operations/CDlgPrgress.h"
#include "shell/CDlgAgree.h"
#include "shell/CDlgDtl.h"
#include "shell/CDlgMain.h"
#include "shell/CDlgPwd.h"
#include "shell/CDlgReadfile.h"
#include "shell/CDlgSelAct.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// A dialog unit of the templates' 8-point dialog font at 96 dpi, in pixels.
constexpr double kUnitAcross = 1.5;
constexpr double kUnitDown = 1.625;
constexpr double kToleranceUnits = 3.0;

struct Window {
  const char* name;
  QSize units;  // the template's size in dialog units; empty when it gives none
  std::function<std::unique_ptr<DialogBase>()> make;
};

// The buttons whose vertical extents overlap stand in one row.
void ExpectButtonRowsShareOneHeight(QWidget* window, const std::string& what) {
  std::vector<std::pair<QRect, QString>> buttons;
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    if (!b->isVisibleTo(window) || b->window() != window) continue;
    buttons.push_back({QRect(b->mapTo(window, QPoint(0, 0)), b->size()), b->text()});
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const QRect& a = buttons[i].first;
      const QRect& b = buttons[j].first;
      if (a.bottom() < b.top() || b.bottom() < a.top()) continue;
      EXPECT_EQ(a.height(), b.height()) << what << ": \"" << buttons[i].second.toStdString() << "\" and \""
                                        << buttons[j].second.toStdString() << "\"";
    }
  }
}

class DialogLook : public InEachLanguage {};

TEST_P(DialogLook, EachWindowKeepsItsTemplatesSizeAndEachButtonRowOneHeight) {
  const Window windows[] = {
      {"terms", {}, [] { return std::make_unique<CDlgAgree>(); }},
      {"password", {187, 57}, [] { return std::make_unique<CDlgPwd>(); }},
      {"maker setup", {211, 155}, [] { return std::make_unique<CDlgDtl>(); }},
      {"backup", {220, 84}, [] { return std::make_unique<CDlgBackup>(); }},
      {"confirmation", {}, [] { return std::make_unique<CDlgCnffile>(); }},
      {"write from file", {}, [] { return std::make_unique<CDlgReadfile>(300, nullptr); }},
      {"actuator selection", {}, [] { return std::make_unique<CDlgSelAct>(300, nullptr); }},
      {"start-up communication", {}, [] { return std::make_unique<CDlgComm>(1, nullptr); }},
      {"communication", {}, [] { return std::make_unique<CDlgComm2>(nullptr); }},
      {"progress", {}, [] { return std::make_unique<CDlgPrgress>(); }},
  };
  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    std::unique_ptr<DialogBase> dialog = window.make();
    dialog->CreatePopup(nullptr);
    dialog->show();
    ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
    if (!window.units.isEmpty()) {
      EXPECT_NEAR(dialog->width() / kUnitAcross, window.units.width(), kToleranceUnits) << window.name;
      EXPECT_NEAR(dialog->height() / kUnitDown, window.units.height(), kToleranceUnits) << window.name;
    }
    ExpectButtonRowsShareOneHeight(dialog.get(), window.name);
  }

  CDlgMain main;
  main.InitTabs();
  main.show();
  for (int tab = 0; tab < 3; ++tab) {
    main.Tab().SelectTab(tab);
    main.OnTcnSelchangeTab(nullptr, nullptr);
    Pump(10);
    ExpectButtonRowsShareOneHeight(&main, "main window, tab " + std::to_string(tab));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogLook, ::testing::Values(Language::English, Language::Japanese),
                         [](const auto& info) { return info.param == Language::English ? "English" : "Japanese"; });

}  // namespace
