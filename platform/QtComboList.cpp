/*
 * Maps the index-based list calls onto a QComboBox, clamping or rejecting out-of-range indexes
 * instead of passing them on to Qt.
 */
#include "platform/QtComboList.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

int QtComboList::GetCount() const { return box_->count(); }

void QtComboList::ResetContent() {
  box_->clear();
  // An editable box keeps its edit text after clear(), so that text is emptied too.
  if (box_->isEditable()) box_->clearEditText();
}

void QtComboList::DeleteString(int index) {
  if (index >= 0 && index < box_->count()) box_->removeItem(index);
}

int QtComboList::AddString(const std::string& text) {
  const QString item = Q(text);
  int index = box_->count();
  // Inserts after the last item that compares less or equal, ignoring case, so equal texts keep
  // the order they were added in: with "a" and "c" present, "B" goes to index 1.
  if (box_->property("sorted").toBool()) {
    index = 0;
    while (index < box_->count() && QString::compare(box_->itemText(index), item, Qt::CaseInsensitive) <= 0) ++index;
  }
  box_->insertItem(index, item);
  return index;
}

int QtComboList::InsertString(int index, const std::string& text) {
  // An out-of-range index appends.
  if (index < 0 || index > box_->count()) index = box_->count();
  box_->insertItem(index, Q(text));
  return index;
}

int QtComboList::SetCurSel(int index) {
  if (index < 0 || index >= box_->count()) {
    // Out of range clears the selection and reports -1.
    box_->setCurrentIndex(-1);
    return -1;
  }
  box_->setCurrentIndex(index);
  if (box_->isEditable()) box_->setEditText(box_->itemText(index));
  return index;
}

int QtComboList::GetCurSel() const { return box_->currentIndex(); }

std::string QtComboList::GetLBText(int index) const {
  return index >= 0 && index < box_->count() ? box_->itemText(index).toStdString() : std::string();
}

std::string QtComboList::GetWindowText() const { return box_->currentText().toStdString(); }

int QtComboList::FindStringExact(int startAfter, const std::string& text) const {
  const int count = box_->count();
  const QString wanted = Q(text);
  for (int step = 1; step <= count; ++step) {
    // Visits every item once, starting just after startAfter and wrapping past the end; a negative
    // startAfter starts at 0. With 4 items and startAfter 2, the order is 3, 0, 1, 2. An empty
    // list skips the loop, so the modulo never divides by zero.
    const int index = ((startAfter < 0 ? -1 : startAfter) + step) % count;
    if (QString::compare(box_->itemText(index), wanted, Qt::CaseInsensitive) == 0) return index;
  }
  return -1;
}
