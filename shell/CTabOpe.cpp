/*
 * Keeps one page per tab of a QTabWidget: AddPage and SelectTab change the widget under a
 * QSignalBlocker, so they raise no selection notice, and OnSelChange hides the remembered page,
 * shows the selected one and remembers its index.
 */
#include "shell/CTabOpe.h"

#include <QSignalBlocker>
#include <QTabWidget>

#include "platform/StringTable.h"

void CTabOpe::AddPage(const TabPageInfo& info, QWidget* page) {
  const QSignalBlocker quiet(control_);
  control_->insertTab(info.tabIndex, page, QString::fromStdString(StringTable::Load(info.captionId)));
  control_->setCurrentIndex(0);
}

void CTabOpe::OnSelChange(long* result) {
  const int selected = control_->currentIndex();
  if (QWidget* old = control_->widget(current_); old && current_ != selected) old->hide();
  if (QWidget* page = control_->widget(selected)) page->show();
  current_ = selected;
  if (result) *result = 0;
}

void CTabOpe::SelectTab(int index) {
  const QSignalBlocker quiet(control_);
  control_->setCurrentIndex(index);
}

int CTabOpe::GetCurSel() const { return control_->currentIndex(); }
