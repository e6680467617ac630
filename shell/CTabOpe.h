#pragma once

#include "shell/TabPageInfo.h"

class QTabWidget;
class QWidget;

// The main window's tab control: one page per tab, the page of the selected
// tab shown.
class CTabOpe {
 public:
  void Attach(QTabWidget* control) { control_ = control; }
  QTabWidget* Control() const { return control_; }

  // Inserts a tab at the row's index with the caption string as its text and
  // the page as its content, and selects tab 0.
  void AddPage(const TabPageInfo& info, QWidget* page);
  // Hides the page of the remembered tab, shows that of the selected one and
  // remembers it; *result becomes 0 when given.
  void OnSelChange(long* result);
  // Selects a tab as the program does (no selection notice).
  void SelectTab(int index);
  int GetCurSel() const;
  int GetCurrentTab() const { return current_; }

 private:
  QTabWidget* control_ = nullptr;  // control 1000 of the main window, not owned
  int current_ = 0;
};
