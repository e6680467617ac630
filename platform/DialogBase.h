#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One text of a dialog from the string table: the control id (0 for the
// caption) and the string id.
struct ControlText {
  int control;
  int string;
};

class QAbstractButton;
class QComboBox;

// The dialog base of every window of the program: a QDialog built from a
// dialog template (resources/dialogs/<id>.ui), whose controls are reached by
// their numeric ids. It runs as a modal dialog (DoModal), as a modeless
// child page (CreatePage) or as a modeless window of its own (CreatePopup).
//
// Result codes of a modal run: 0, 1 (IDOK), 2 (IDCANCEL) and 3, set by
// EndDialog. The close box, Escape passed on to the dialog and reject() end
// with 2; accept() ends with 1.
//
// Desktop manners of every dialog window: its size is fixed when it is
// first shown (the template's size in dialog units where the template gives
// one in its "templateSize" property, larger only where the contents need
// more room), push buttons side by side in one row share one height, its
// title bar carries the close box only (the main window adds minimise), a
// hidden control keeps its place, and Tab into a group of radio buttons
// lands on the checked one.
class DialogBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  // What a key filter decides about one key press.
  enum class KeyAction { Pass, Swallow };

  // Loads the template; the controls exist from here on.
  explicit DialogBase(int templateId, QWidget* parent = nullptr);
  ~DialogBase() override;

  int TemplateId() const { return templateId_; }

  // The program's main window (the target of "post WM_CLOSE to the main
  // window"); null when none is registered.
  static DialogBase* MainWindow();
  // Registers the main window; it alone may be minimised.
  static void SetMainWindow(DialogBase* window);
  // The title bar of a dialog window: title and close box, plus minimise
  // when asked; never maximise. Also for the program's message boxes.
  static void SetDialogFrame(QWidget* window, bool minimise);
  // Dialog units of the templates' 8-point dialog font at 96 dpi in pixels:
  // 1.5 across and 1.625 down.
  static QSize DialogUnitsToPixels(QSize units);

  // Runs OnInitDialog and the modal loop; returns the code given to EndDialog.
  // A dialog that ends itself inside OnInitDialog returns without showing.
  int DoModal();
  // Makes this dialog a child page of parent (hidden until shown) and runs OnInitDialog.
  void CreatePage(QWidget* parent);
  // Makes this dialog a modeless window owned by owner (hidden until shown)
  // and runs OnInitDialog.
  void CreatePopup(QWidget* owner);
  // Ends a modal run with code (or hides a modeless window).
  void EndDialog(int code);
  // Ends the window's life: OnDestroy, then hidden. The object stays.
  void DestroyWindow();
  // Queues the close request (the close box's path) to this dialog.
  void PostClose();
  // Hides the window without ending its modal run (show() brings it back).
  void HideWindow();
  void setVisible(bool visible) override;

  // ---- controls by id ----
  QWidget* Item(int id) const;
  template <class T>
  T* ItemAs(int id) const {
    return qobject_cast<T*>(Item(id));
  }
  void SetItemText(int id, const std::string& utf8);
  std::string GetItemText(int id) const;
  // The same for texts in the data files' Japanese code page (CP932).
  void SetItemTextMb(int id, std::string_view cp932);
  std::string GetItemTextMb(int id) const;
  void EnableItem(int id, bool enable);
  bool IsItemEnabled(int id) const;
  // Shows or hides a control; the state holds even while the window is hidden.
  void ShowItem(int id, bool show);
  bool IsItemShown(int id) const;
  int GetCheck(int id) const;
  void SetCheck(int id, int checked);
  void SetWindowText(const std::string& utf8);
  // Sets every text of the table from the string table.
  void SetItemTexts(std::span<const ControlText> texts);
  std::string GetWindowText() const;
  // Enables or disables the dialog's own controls; windows it owns (its
  // progress window) stay usable.
  void EnableDialog(bool enable);
  bool IsDialogEnabled() const;
  // Every control id of the template.
  std::vector<int> ItemIds() const;

  // ---- handlers by control id ----
  void OnClicked(int id, std::function<void()> handler);
  // A selection change made by the operator (not by the program).
  void OnSelChange(int id, std::function<void()> handler);
  // The control lost the keyboard focus.
  void OnKillFocus(int id, std::function<void()> handler);

  // The key filter of this dialog, asked before any control sees a key press
  // inside the dialog (from the innermost dialog outward, within one window).
  virtual KeyAction PreTranslateKey(int qtKey);

 protected:
  // Called once before the dialog is first shown; the controls exist.
  virtual bool OnInitDialog() { return true; }
  // The close box, Alt+F4 and PostClose, when CanClose allows: by default the cancel code 2.
  virtual void OnClose() { EndDialog(kIdCancel); }
  // False while the dialog may not be closed: close requests do nothing
  // then. By default a window may close when each of its pages may.
  virtual bool CanClose() const;
  // The window goes away: at the end of a modal run, or DestroyWindow.
  virtual void OnDestroy() {}
  // The key rule of the communicating dialogs and the main window: Enter
  // does nothing; Escape closes the dialog (PostClose) and goes no further.
  KeyAction SwallowEnterCloseOnEscape(int qtKey);

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  void accept() override { EndDialog(kIdOk); }
  void reject() override { EndDialog(kIdCancel); }

 private:
  void LoadTemplate();
  void KeepPlacesOfHiddenControls();
  void MakeRadioGroupsOneTabStop();
  void RunInit();
  void FixSize();

  int templateId_;
  QWidget* form_ = nullptr;  // the template's controls
  std::map<int, QWidget*> items_;
  std::map<QObject*, std::function<void()>> killFocus_;
  bool initDone_ = false;
  bool inInit_ = false;
  bool inModalInit_ = false;  // a show now waits for the modal run
  bool sizeFixed_ = false;
  bool endedInInit_ = false;
  int endCode_ = kIdCancel;
  bool destroyed_ = false;
  bool keepRunWhenHidden_ = false;
};
