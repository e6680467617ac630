/*
 * Builds every dialog from its numbered template. The constructor puts the template's controls on
 * an inner form, maps each control's numeric id to its widget, then fixes the frame, the places of
 * hidden controls and the radio tab stops. DoModal, CreatePage and CreatePopup each run
 * OnInitDialog once through RunInit. While it runs, flags delay an EndDialog or a show until the
 * modal loop can act on it. setVisible fixes the window size at the first show and keeps a modal
 * loop running across HideWindow. Control access and handlers all go through the id map, and loss
 * of focus is caught by an event filter.
 */
#include "platform/DialogBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/DialogTemplates.h"
#include "platform/KeyRouter.h"
#include "platform/QtResources.h"
#include "platform/StringTable.h"
#include "platform/TextCodec.h"

namespace {

// Each template control carries its numeric id in this dynamic property, and LoadTemplate copies
// it into items_.
const char* const kIdProperty = "ctrlId";
// The window's size in dialog units, when the template gives one.
const char* const kTemplateSizeProperty = "templateSize";
// A dialog unit of the templates' 8-point dialog font at 96 dpi, in pixels.
constexpr double kUnitAcross = 1.5;
// A template size of 200 × 120 units becomes 300 × 195 pixels.
constexpr double kUnitDown = 1.625;

// The explicit length converts the whole byte range, including any embedded NUL.
QString ToQt(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Text of a control, by its kind.
QString TextOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  // A widget of any other kind reads as an empty string.
  return {};
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text);
  if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text);
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(text);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->setPlainText(text);
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->setPlainText(text);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // On a combo box that cannot be edited, the text selects the item that equals it without
    // regard to case. If no item matches, findText gives -1 and the selection is cleared.
    if (c->isEditable()) return c->setEditText(text);
    const int index = c->findText(text, Qt::MatchFixedString);
    c->setCurrentIndex(index);
  }
}

// True when the focus only went into the control's own drop-down list: the
// control has not lost it.
bool FocusStaysWith(QObject* control, const QFocusEvent* event) {
  // The focus moved to a popup, such as a combo box's list.
  if (event->reason() == Qt::PopupFocusReason) return true;
  // Walks up from the new focus widget. If the control is one of its ancestors, the focus only
  // moved inside the control, for example into an editable combo's line edit.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (w == control) return true;
  return false;
}

QPointer<DialogBase>& MainWindowRef() {
  // The QPointer becomes null when the window is deleted, so MainWindow() never returns a deleted
  // window.
  static QPointer<DialogBase> window;
  return window;
}

// A group of auto-exclusive radio buttons is one tab stop: the checked
// button, or every button while none is checked.
void UpdateRadioTabStops(QWidget* parent) {
  QList<QRadioButton*> group;
  // Only buttons that are siblings under one parent are treated as a group, which is how Qt
  // applies auto-exclusivity. Buttons in a QButtonGroup are left as they are.
  for (QRadioButton* r : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (r->autoExclusive() && !r->group()) group.push_back(r);
  const bool anyChecked = std::any_of(group.begin(), group.end(), [](QRadioButton* r) { return r->isChecked(); });
  // ClickFocus keeps a button clickable but takes it out of the Tab chain. With three buttons and
  // the second checked, only the second takes Tab. With none checked, all three do.
  for (QRadioButton* r : group) r->setFocusPolicy(!anyChecked || r->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

// Push buttons side by side in one row take the height of the tallest: a
// text in another script can ask for a taller button than its neighbour's.
void EqualiseButtonRows(QWidget* form) {
  for (QBoxLayout* row : form->findChildren<QBoxLayout*>()) {
    // Only horizontal rows are handled; vertical layouts are skipped.
    if (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft) continue;
    std::vector<QPushButton*> buttons;
    int height = 0;
    for (int i = 0; i < row->count(); ++i) {
      // Spacers and nested layouts have no widget, so the cast gives null and the item is skipped.
      auto* button = qobject_cast<QPushButton*>(row->itemAt(i)->widget());
      if (!button) continue;
      buttons.push_back(button);
      height = std::max({height, button->sizeHint().height(), button->minimumHeight()});
    }
    // A button alone in its row keeps its own height.
    if (buttons.size() < 2) continue;
    for (QPushButton* button : buttons) button->setMinimumHeight(height);
  }
}

}  // namespace

QSize DialogBase::DialogUnitsToPixels(QSize units) {
  return QSize(qRound(units.width() * kUnitAcross), qRound(units.height() * kUnitDown));
}

DialogBase* DialogBase::MainWindow() { return MainWindowRef().data(); }

void DialogBase::SetMainWindow(DialogBase* window) {
  MainWindowRef() = window;
  // The frame is set only when the window is a top-level window. An embedded widget keeps its
  // flags.
  if (window && window->isWindow()) SetDialogFrame(window, true);
}

void DialogBase::SetDialogFrame(QWidget* window, bool minimise) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (minimise) flags |= Qt::WindowMinimizeButtonHint;
  // setWindowFlags on a window hides it, so the flags are set only when they differ.
  if (window->windowFlags() != flags) window->setWindowFlags(flags);
}

DialogBase::DialogBase(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {
  KeyRouter::Install();
  LoadTemplate();
}

DialogBase::~DialogBase() = default;

void DialogBase::LoadTemplate() {
  InitQtResources();
  auto* form = new QWidget(this);
  form_ = form;
  // qFatal ends the program, so every template id used must exist.
  if (!SetupDialogTemplate(templateId_, form)) qFatal("dialog template %d is missing", templateId_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(form);
  QDialog::setWindowTitle(form->windowTitle());
  if (!form->windowIcon().isNull()) setWindowIcon(form->windowIcon());
  // The search is recursive, so controls inside group boxes are mapped too. If two controls share
  // an id, the last one found wins.
  for (QWidget* w : form->findChildren<QWidget*>()) {
    const QVariant id = w->property(kIdProperty);
    if (id.isValid()) items_[id.toInt()] = w;
  }
  // Only a dialog built as its own window gets the dialog frame here. CreatePage later turns it
  // into a child widget.
  if (isWindow()) SetDialogFrame(this, false);
  KeepPlacesOfHiddenControls();
  MakeRadioGroupsOneTabStop();
}

void DialogBase::KeepPlacesOfHiddenControls() {
  // Controls that the template hides stay out of the layout; every other
  // control keeps its place when the program hides it.
  for (const auto& [id, w] : items_) {
    // A control that the template hides takes no room, so it stays out of the layout.
    if (w->isHidden()) continue;
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
}

void DialogBase::MakeRadioGroupsOneTabStop() {
  for (QRadioButton* r : form_->findChildren<QRadioButton*>()) {
    QWidget* parent = r->parentWidget();
    UpdateRadioTabStops(parent);
    // The parent is captured by value, so each toggle rechecks the button's whole sibling group.
    connect(r, &QAbstractButton::toggled, this, [parent] { UpdateRadioTabStops(parent); });
  }
}

void DialogBase::RunInit() {
  // OnInitDialog runs once per life of the window. DoModal clears initDone_ so that a new modal
  // run initialises again.
  if (initDone_) return;
  initDone_ = true;
  // While inInit_ is set, EndDialog only records its code, because no loop is running yet for
  // done() to end.
  inInit_ = true;
  OnInitDialog();
  inInit_ = false;
}

int DialogBase::DoModal() {
  // Resetting these lets the same object run modally again after an earlier run was destroyed.
  destroyed_ = false;
  endedInInit_ = false;
  initDone_ = false;
  // A show asked for while initialising waits for the modal run, which
  // shows the window once: a window mapped, withdrawn and mapped again at
  // once can be lost by the window manager.
  inModalInit_ = true;
  RunInit();
  inModalInit_ = false;
  // If EndDialog was called during initialisation, its code is returned without entering exec().
  // Otherwise exec() returns the code given to done().
  int code = endCode_;
  if (!endedInInit_) code = exec();
  // OnDestroy runs after the loop has ended. A later DestroyWindow does nothing because of
  // destroyed_.
  DestroyWindow();
  return code;
}

void DialogBase::CreatePage(QWidget* parent) {
  // Qt::Widget makes the dialog a child widget inside parent rather than a window. It stays hidden
  // until the owner shows it.
  setParent(parent, Qt::Widget);
  hide();
  RunInit();
}

void DialogBase::CreatePopup(QWidget* owner) {
  // setParent with Qt::Dialog replaces the flags, so the frame is set again afterwards.
  setParent(owner, Qt::Dialog);
  SetDialogFrame(this, false);
  hide();
  RunInit();
}

void DialogBase::EndDialog(int code) {
  endCode_ = code;
  if (inInit_) {
    endedInInit_ = true;
    return;
  }
  // done() ends the modal loop with code. On a window that is not modal, it only hides the window.
  done(code);
}

void DialogBase::DestroyWindow() {
  if (destroyed_) return;
  destroyed_ = true;
  OnDestroy();
  hide();
}

void DialogBase::PostClose() {
  // The QPointer skips the call if the dialog is deleted before the queue reaches it. CanClose is
  // checked when the call runs, not when it is queued.
  QPointer<DialogBase> self(this);
  QMetaObject::invokeMethod(
      this, [self] { if (self && self->CanClose()) self->OnClose(); }, Qt::QueuedConnection);
}

void DialogBase::HideWindow() {
  // setVisible reads this flag, so the hide skips QDialog's ending of the loop.
  keepRunWhenHidden_ = true;
  hide();
  keepRunWhenHidden_ = false;
}

void DialogBase::setVisible(bool visible) {
  // QDialog ends a running modal loop when it is hidden; a hidden main
  // window must keep its loop.
  if (!visible && keepRunWhenHidden_) {
    QWidget::setVisible(false);
    return;
  }
  // A show asked for during modal initialisation is dropped; exec() shows the window afterwards.
  if (visible && inModalInit_) return;
  // Only windows get a fixed size. A page follows its parent's layout.
  if (visible && isWindow()) FixSize();
  QDialog::setVisible(visible);
}

void DialogBase::FixSize() {
  // When the window first shows: the template's size where it gives one,
  // else the size the contents ask for; the operator cannot change it.
  if (sizeFixed_) return;
  sizeFixed_ = true;
  EqualiseButtonRows(form_);
  // Without the property, the value is an invalid QSize and adjustSize is used instead.
  const QSize units = form_->property(kTemplateSizeProperty).toSize();
  if (units.isValid())
    resize(DialogUnitsToPixels(units).expandedTo(minimumSizeHint()));  // larger only where the contents need it
  else
    adjustSize();
  // Minimum and maximum are both set to this size, so the window cannot be resized.
  setFixedSize(size());
}

bool DialogBase::CanClose() const {
  // The search is recursive, so pages of pages are asked too. Child windows such as popups are
  // skipped and never block the close.
  for (const DialogBase* page : findChildren<DialogBase*>())
    if (!page->isWindow() && !page->CanClose()) return false;
  return true;
}

void DialogBase::closeEvent(QCloseEvent* event) {
  // The event is ignored so that Qt never closes the widget itself. OnClose alone decides what a
  // close does.
  event->ignore();
  if (CanClose()) OnClose();
}

DialogBase::KeyAction DialogBase::PreTranslateKey(int) { return KeyAction::Pass; }

DialogBase::KeyAction DialogBase::SwallowEnterCloseOnEscape(int qtKey) {
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return KeyAction::Swallow;
  if (qtKey != Qt::Key_Escape) return KeyAction::Pass;
  // The close is queued, so it runs after the key event has been fully handled.
  PostClose();
  return KeyAction::Swallow;
}

QWidget* DialogBase::Item(int id) const {
  auto it = items_.find(id);
  // An unknown id gives null. Each accessor below then does nothing, or returns false, 0 or an
  // empty string.
  return it == items_.end() ? nullptr : it->second;
}

std::vector<int> DialogBase::ItemIds() const {
  std::vector<int> ids;
  // The ids come out in ascending order, because items_ is an ordered map.
  for (const auto& [id, w] : items_) ids.push_back(id);
  return ids;
}

void DialogBase::SetItemText(int id, const std::string& utf8) {
  if (QWidget* w = Item(id)) SetTextOf(w, ToQt(utf8));
}

std::string DialogBase::GetItemText(int id) const {
  const QWidget* w = Item(id);
  return w ? TextOf(w).toStdString() : std::string();
}

void DialogBase::SetItemTextMb(int id, std::string_view cp932) { SetItemText(id, Cp932ToUtf8(cp932)); }

std::string DialogBase::GetItemTextMb(int id) const { return Utf8ToCp932(GetItemText(id)); }

void DialogBase::EnableItem(int id, bool enable) {
  if (QWidget* w = Item(id)) w->setEnabled(enable);
}

bool DialogBase::IsItemEnabled(int id) const {
  const QWidget* w = Item(id);
  return w && w->isEnabled();
}

void DialogBase::ShowItem(int id, bool show) {
  if (QWidget* w = Item(id)) w->setVisible(show);
}

bool DialogBase::IsItemShown(int id) const {
  const QWidget* w = Item(id);
  // isHidden reads the control's own flag. isVisible would be false for every control while the
  // window is hidden.
  return w && !w->isHidden();
}

int DialogBase::GetCheck(int id) const {
  auto* b = ItemAs<QAbstractButton>(id);
  // Only button controls can read as checked; any other kind, or an unknown id, reads as 0.
  return b && b->isChecked() ? 1 : 0;
}

void DialogBase::SetCheck(int id, int checked) {
  // Any value other than zero checks the button.
  if (auto* b = ItemAs<QAbstractButton>(id)) b->setChecked(checked != 0);
}

void DialogBase::EnableDialog(bool enable) { form_->setEnabled(enable); }

bool DialogBase::IsDialogEnabled() const { return form_->isEnabled(); }

void DialogBase::SetWindowText(const std::string& utf8) { QDialog::setWindowTitle(ToQt(utf8)); }

void DialogBase::SetItemTexts(std::span<const ControlText> texts) {
  for (const ControlText& t : texts) {
    // Control id 0 stands for the window caption.
    if (t.control == 0)
      SetWindowText(StringTable::Load(t.string));
    else
      SetItemText(t.control, StringTable::Load(t.string));
  }
}

std::string DialogBase::GetWindowText() const { return windowTitle().toStdString(); }

void DialogBase::OnClicked(int id, std::function<void()> handler) {
  if (auto* b = ItemAs<QAbstractButton>(id)) {
    // If the id is not a button, the handler is dropped without notice.
    connect(b, &QAbstractButton::clicked, this, [h = std::move(handler)] { h(); });
  }
}

void DialogBase::OnSelChange(int id, std::function<void()> handler) {
  if (auto* c = ItemAs<QComboBox>(id)) {
    // The handler is given no index, so it must read the combo box itself.
    connect(c, &QComboBox::activated, this, [h = std::move(handler)](int) { h(); });
  }
}

void DialogBase::OnKillFocus(int id, std::function<void()> handler) {
  QWidget* w = Item(id);
  if (!w) return;
  // Registering the same control again replaces its earlier handler.
  killFocus_[w] = std::move(handler);
  w->installEventFilter(this);
}

bool DialogBase::eventFilter(QObject* watched, QEvent* event) {
  // Focus that moves into the control's own popup or child does not count as a loss.
  if (event->type() == QEvent::FocusOut && !FocusStaysWith(watched, static_cast<QFocusEvent*>(event))) {
    auto it = killFocus_.find(watched);
    if (it != killFocus_.end()) it->second();
  }
  // The event is always passed on, so the control still receives its FocusOut.
  return QDialog::eventFilter(watched, event);
}
