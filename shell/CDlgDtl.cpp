/*
 * Runs the maker setup dialog. Six combo lists wrap the template's controls, and the product field
 * drives the rest: each edit searches the catalogue, which fills the product, series and size
 * lists, and the same index is selected in each before the version list is refilled for the found
 * series' family. Creating a backup reads the chosen version's parameter and step files at its
 * column into a fresh CFileBind, builds its sections and writes it to a file the operator picks.
 * The ENC_CLR tick is stored through CIniRw separately.
 */
#include "shell/CDlgDtl.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/CBackupFileRw.h"
#include "data/CBparamRw.h"
#include "data/CDfnSeries.h"
#include "data/CFileBind.h"
#include "data/CFileCmn.h"
#include "data/CIniRw.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"

namespace {

constexpr int kPromptProduct = 656;
constexpr int kMsgAskCreate = 660;
constexpr int kMsgNoDataFile = 1307;
constexpr int kMsgCompleted = 1401;
constexpr int kMsgSaved = 1800;
constexpr int kMsgNotSaved = 1801;
constexpr int kNoModel = 2001;  // "-"

// Each pair maps a control id to the string-table id whose text SetItemTexts puts on it.
constexpr ControlText kTexts[] = {
    {0, 650},  // the caption
    {1074, 651}, {CDlgDtl::kIdEncClr, 652}, {CDlgDtl::kIdSave, 653}, {1075, 654}, {1076, 655},
    {1077, 657}, {1022, 658},               {CDlgDtl::kIdCreate, 659},
};

constexpr int kParamSet = 0;
constexpr int kStepSet = 1;
constexpr int kValueMode = 1;

// Only the first "%s" is replaced; a text without one comes back unchanged.
std::string Format(int id, const std::string& argument) {
  std::string text = StringTable::Load(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// The values 0 to n of one side of a reader, as the data set takes them;
// entries beyond the reader's table count as 0.
std::vector<uint32_t> ReadValues(CBparamRw& reader, int set, int n) {
  // Sized max(n, 0) + 2, so n = 5 gives 7 entries (indices 0 to 6) and a negative count gives 2.
  std::vector<uint32_t> values(static_cast<size_t>(std::max(n, 0)) + 2, 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const uint32_t* value = reader.GetValues(set, static_cast<int>(i));
    // Reading stops at the first index the reader has no value for; the later entries stay 0.
    if (!value) break;
    values[i] = *value;
  }
  return values;
}

}  // namespace

CDlgDtl::CDlgDtl(QWidget* parent)
    : CDialogCom(kTemplateId, parent),
      columns_(ItemAs<QComboBox>(kIdColumns)),
      controller_(ItemAs<QComboBox>(kIdController)),
      versions_(ItemAs<QComboBox>(kIdVersion)),
      series_(ItemAs<QComboBox>(kIdSeries)),
      sizes_(ItemAs<QComboBox>(kIdSize)),
      product_(ItemAs<QComboBox>(kIdProduct)),
      data_(std::make_unique<CFileBind>()) {
  product_.Box()->setCompleter(nullptr);  // the completion is the dialog's own
  OnClicked(kIdSave, [this] { OnBnClickedSave(); });
  OnClicked(kIdCreate, [this] { OnBnClickedCreate(); });
  // textEdited fires only for the operator's edits, not for setText, so the completion written by
  // UpdateProductCombo does not trigger another update.
  connect(ProductEdit(), &QLineEdit::textEdited, this, [this] { OnCbnEditchangeProduct(); });
  // The connection is kept so that the destructor can cut it.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == product_.Box() || now == ProductEdit()) SelectUntouchedPrompt();
  });
  // Leaving the field runs the same update as typing, so the lists match the final text.
  OnKillFocus(kIdProduct, [this] { OnCbnKillfocusProduct(); });
}

CDlgDtl::~CDlgDtl() {
  // The focus moves while the window's controls go away: not to this dialog any more.
  disconnect(focusWatch_);
}

// The product list starts with only the prompt, which SelectUntouchedPrompt compares against, and
// the version list holds only "-" until a model is found.
bool CDlgDtl::OnInitDialog() {
  SetControlTexts();
  LoadEncClrOption();
  InitProductCombo();
  ClearParamVersionCombo();
  InitControllerCombo();
  return true;
}

void CDlgDtl::OnDestroy() { DialogBase::OnDestroy(); }

// The dialog starts no exchange; a receive only ends communication.
void CDlgDtl::OnRecvData(SendStatus*) { CDialogCom::EndComm(); }

void CDlgDtl::SetControlTexts() {
  SetItemTexts(kTexts);
}

void CDlgDtl::LoadEncClrOption() {
  // The hidden column list is emptied here too, matching the empty version list.
  columns_.ResetContent();
  SetCheck(kIdEncClr, CIniRw::GetEncClr());
}

void CDlgDtl::InitProductCombo() {
  product_.ResetContent();
  product_.AddString(StringTable::Load(kPromptProduct));
  product_.SetCurSel(0);
}

void CDlgDtl::ClearParamVersionCombo() {
  versions_.ResetContent();
  versions_.AddString(StringTable::Load(kNoModel));
  versions_.SetCurSel(0);
}

void CDlgDtl::InitControllerCombo() {
  controller_.ResetContent();
  controller_.AddString(CDfnSeries::GetCtrlPattern(0));
  controller_.SetCurSel(0);
}

// ---- the option ----

void CDlgDtl::OnBnClickedSave() {
  // A true result means the option was stored.
  if (CIniRw::SetEncClr(GetCheck(kIdEncClr))) {
    ShowMessage(kMsgSaved, MbIcon::Information);
    return;
  }
  // Not stored: the tick goes back to what the file says.
  SetCheck(kIdEncClr, CIniRw::GetEncClr());
  ShowMessage(kMsgNotSaved, MbIcon::Warning);
}

// ---- the product field ----

QLineEdit* CDlgDtl::ProductEdit() const { return product_.Box()->lineEdit(); }

void CDlgDtl::OnCbnEditchangeProduct() {
  // A nested call while the lists are being rebuilt returns at once.
  if (updating_) return;
  updating_ = true;
  const std::string text = product_.GetWindowText();
  UpdateProductCombo(text);
  // Set after the update, from the text read before it, so typed_ holds what was typed and not the
  // completion.
  typed_ = text;
  updating_ = false;
}

void CDlgDtl::OnCbnKillfocusProduct() { OnCbnEditchangeProduct(); }

void CDlgDtl::UpdateProductCombo(const std::string& typed) {
  QLineEdit* edit = ProductEdit();
  // Taken before the search, because rebuilding the list replaces the field's text.
  const int caret = edit->cursorPosition();
  // The "*" makes the pattern match every model that begins with the text: "AB" becomes "AB*".
  const int index = CDfnSeries::FindModels(product_, series_, sizes_, typed + "*");
  // The field shows the "-" text when the search found no model.
  if (product_.GetWindowText() == StringTable::Load(kNoModel)) {
    // No model begins with it: the field keeps exactly what was typed, the
    // caret where the typing goes on.
    product_.InsertString(0, typed);
    product_.SetCurSel(index);
    product_.DeleteString(1);
    edit->deselect();
    edit->setCursorPosition(caret);
  } else {
    // The model's full text, its completed tail selected.
    product_.SetCurSel(index);
    // Positions are counted in QString units, as QLineEdit uses them, not in UTF-8 bytes. Typed
    // "AB" completed to a 6-character text selects 4 characters from 2. The min() gives an empty
    // selection when the typed text is longer than the field.
    const int length = static_cast<int>(edit->text().size());
    const int start = std::min(static_cast<int>(QString::fromStdString(typed).size()), length);
    edit->setSelection(start, length - start);
  }
  // The series and size lists run parallel to the product list, so the same index picks the found
  // model's codes.
  series_.SetCurSel(index);
  sizes_.SetCurSel(index);
  FillParamVersionCombo();
}

void CDlgDtl::FillParamVersionCombo() {
  // The family is derived from the selected model's series code.
  const std::string family = CDfnSeries::GetFamilyOfSeries(series_.GetWindowText());
  CDfnSeries::ListParamFiles(family, CDfnSeries::StripStroke(product_), columns_, versions_,
                             controller_.GetWindowText(), svFilter_);
}

void CDlgDtl::SelectUntouchedPrompt() {
  // Acts only while nothing has been typed and the field still shows the prompt.
  if (!typed_.empty() || product_.GetWindowText() != StringTable::Load(kPromptProduct)) return;
  // After the click that brought the focus has placed its caret.
  QMetaObject::invokeMethod(
      ProductEdit(), [edit = QPointer<QLineEdit>(ProductEdit())] { if (edit) edit->selectAll(); },
      Qt::QueuedConnection);
}

void CDlgDtl::RestoreTypedText() {
  QLineEdit* edit = ProductEdit();
  // Drops the selected completion, so the text matches typed_ again.
  edit->setText(QString::fromStdString(typed_));
  edit->deselect();
  edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

DialogBase::KeyAction CDlgDtl::PreTranslateKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace:
      RestoreTypedText();
      return KeyAction::Pass;  // then the key deletes the last typed character
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Runs the update on the field's current text; the key is swallowed so it goes no further.
      OnCbnEditchangeProduct();
      return KeyAction::Swallow;
    case Qt::Key_Escape:
      return KeyAction::Swallow;
    default:
      return KeyAction::Pass;
  }
}

// ---- creating a backup file ----

void CDlgDtl::OnBnClickedCreate() {
  const std::string product = product_.GetWindowText();
  const std::string seriesCode = series_.GetWindowText();
  // Each creation starts from an empty data set: no value of an earlier one
  // may stay in rows that this model's files do not reach.
  data_ = std::make_unique<CFileBind>();
  // An empty field brings up the prompt text as a warning, and nothing is read.
  if (product.empty()) {
    ShowMessage(kPromptProduct, MbIcon::Warning);
    return;
  }
  // Any answer but Yes ends the creation.
  if (ShowMessageText(Format(kMsgAskCreate, product), kMsgAskCreate, MbIcon::Information, MbButtons::YesNo,
                      MbResult::Yes) != MbResult::Yes)
    return;
  // The column comes from the hidden column list at the version's index; non-numeric text gives
  // column 0.
  const int column = std::atoi(columns_.GetLBText(versions_.GetCurSel()).c_str());
  // A nonzero result means message 1307 has already been shown.
  if (LoadReferredData(column, CDfnSeries::GetFamilyOfSeries(seriesCode), product_) != 0) return;
  SaveBackupFile(product + ".bkp");
}

int CDlgDtl::LoadReferredData(int column, const std::string& family, const IComboList& product) {
  const std::string svCode = CDfnSeries::SvTextToCode(versions_);
  const std::string pattern = controller_.GetWindowText();
  const std::string paramPath = CFileCmn::GetParaFilePath(family, pattern, svCode);
  const std::string stepPath = CFileCmn::GetStepFilePath(family, pattern, svCode);
  // An empty path for either file skips both reads and fails.
  bool failed = paramPath.empty() || stepPath.empty();
  if (!failed) {
    CBparamRw reader;
    reader.SetModel(CDfnSeries::StripStroke(product).c_str(), CDfnSeries::GetStroke(product));
    // The step file is read also when the parameter file gave nothing.
    const int params = reader.ReadFile(paramPath, column, kParamSet, kValueMode);
    const std::vector<uint32_t> paramValues = ReadValues(reader, kParamSet, params);
    data_->SetValues(paramValues.data(), params, kParamSet, static_cast<int>(paramValues.size()));
    const int steps = reader.ReadFile(stepPath, column, kStepSet, kValueMode);
    const std::vector<uint32_t> stepValues = ReadValues(reader, kStepSet, steps);
    data_->SetValues(stepValues.data(), steps, kStepSet, static_cast<int>(stepValues.size()));
    // Both counts must be positive. A zero or negative count from either file fails the creation
    // even though its values have already been passed to data_.
    failed = params <= 0 || steps <= 0;
  }
  if (!failed) return 0;
  ShowMessage(kMsgNoDataFile, MbIcon::Warning);
  return 1;
}

void CDlgDtl::SaveBackupFile(const std::string& defaultName) {
  CBackupFileRw file;
  // An empty path ends without building, writing or a message.
  const std::string path = file.SelectSaveFile(defaultName);
  if (path.empty()) return;
  // The SV code text goes through atoi, so a non-numeric code gives 0.
  data_->BuildParameterSection(std::atoi(CDfnSeries::SvTextToCode(versions_).c_str()));
  data_->BuildStepSection();
  // Written whole or not at all; a failure shows its own message.
  if (!file.SaveFile(path, *data_)) return;
  ShowMessage(kMsgCompleted, MbIcon::Information);
}
