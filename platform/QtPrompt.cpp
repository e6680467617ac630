/*
 * Shows the program's prompts with Qt widgets. Message boxes translate icon, button set and
 * default button through kIcons, kButtonSets and kButtons, run modally over the active window, and
 * map the pressed button back. File dialogs are built by MakeFileDialog, then run and deleted by
 * RunFileDialog. The folder picker uses Qt's static dialog call. Each of these dialogs uses Qt's
 * own widgets, not the platform's native dialog.
 */
#include "platform/QtPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

#include "platform/DialogBase.h"
#include "platform/ProgramName.h"

namespace {

struct IconRow {
  MbIcon icon;
  QMessageBox::Icon qt;
};
constexpr IconRow kIcons[] = {
    {MbIcon::None, QMessageBox::NoIcon},         {MbIcon::Information, QMessageBox::Information},
    {MbIcon::Warning, QMessageBox::Warning},     {MbIcon::Error, QMessageBox::Critical},
    {MbIcon::Question, QMessageBox::Question},
};

struct ButtonRow {
  MbResult result;
  QMessageBox::StandardButton qt;
};
// Read in both directions: ToQt for the default button and FromQt for the result.
constexpr ButtonRow kButtons[] = {
    {MbResult::Ok, QMessageBox::Ok},       {MbResult::Cancel, QMessageBox::Cancel},
    {MbResult::Retry, QMessageBox::Retry}, {MbResult::Yes, QMessageBox::Yes},
    {MbResult::No, QMessageBox::No},
};

struct ButtonSet {
  MbButtons buttons;
  QMessageBox::StandardButtons qt;
};
const ButtonSet kButtonSets[] = {
    {MbButtons::Ok, QMessageBox::Ok},
    {MbButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel},
    {MbButtons::YesNo, QMessageBox::Yes | QMessageBox::No},
    {MbButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    {MbButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel},
};

QMessageBox::StandardButton ToQt(MbResult result) {
  for (const auto& row : kButtons)
    if (row.result == result) return row.qt;
  // An MbResult not in the table gives NoButton.
  return QMessageBox::NoButton;
}

MbResult FromQt(int button, MbButtons buttons) {
  for (const auto& row : kButtons)
    if (row.qt == button) return row.result;
  // Closed without a button: the box's cancel answer.
  return buttons == MbButtons::YesNo ? MbResult::No : buttons == MbButtons::Ok ? MbResult::Ok : MbResult::Cancel;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parent is whichever window is active, which may be null; the dialog is then top-level.
QWidget* ActiveParent() { return QApplication::activeWindow(); }

QFileDialog* MakeFileDialog(const FileDialogSpec& spec, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(ActiveParent(), Q(spec.title), Q(spec.folder), Q(spec.filter));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(mode);
  // Open accepts only an existing file; save accepts any name.
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt appends the suffix when the chosen name has none.
  if (!spec.defaultExtension.empty()) dialog->setDefaultSuffix(Q(spec.defaultExtension));
  if (!spec.fileName.empty()) dialog->selectFile(Q(spec.fileName));
  return dialog;
}

bool RunFileDialog(QFileDialog* dialog, std::string* path) {
  // An accepted dialog with no selection counts as a cancel.
  const bool ok = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
  if (ok && path) *path = dialog->selectedFiles().first().toStdString();
  // The dialog was allocated by MakeFileDialog and is freed here in every case, after its
  // selection has been copied.
  delete dialog;
  return ok;
}

}  // namespace

// The title needs its text in bold plus the frame's icon and three buttons,
// each about a line high and wide, with the gaps between them.
void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // Six line heights stand for the icon, the three buttons and the gaps: a bold title 200 px wide
  // with a 20 px line height asks for 320 px.
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
  // A zero-height, fixed-width spacer spanning every column in a new bottom row sets the box's
  // minimum width.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

MbResult QtPrompt::MessageBox(const MessageBoxSpec& spec) {
  QMessageBox box(ActiveParent());
  DialogBase::SetDialogFrame(&box, false);
  box.setWindowTitle(Q(ProgramName()));
  box.setText(Q(spec.text));
  for (const auto& row : kIcons)
    if (row.icon == spec.icon) box.setIcon(row.qt);
  for (const auto& set : kButtonSets)
    if (set.buttons == spec.buttons) box.setStandardButtons(set.qt);
  box.setDefaultButton(ToQt(spec.defaultButton));
  KeepTitleWhole(box);
  return FromQt(box.exec(), spec.buttons);
}

bool QtPrompt::FileOpen(const FileDialogSpec& spec, std::string* path) {
  return RunFileDialog(MakeFileDialog(spec, QFileDialog::AcceptOpen), path);
}

bool QtPrompt::FileSave(const FileDialogSpec& spec, std::string* path) {
  return RunFileDialog(MakeFileDialog(spec, QFileDialog::AcceptSave), path);
}

bool QtPrompt::BrowseFolder(const std::string& title, std::string* path) {
  // An empty string means the picker was cancelled.
  const QString folder = QFileDialog::getExistingDirectory(ActiveParent(), Q(title), QString(),
                                                           QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (folder.isEmpty()) return false;
  if (path) *path = folder.toStdString();
  return true;
}
