/*
 * Runs the actuator-selection dialog. A condition search fills the model list from the product
 * lists, and a product-number search fills it from a typed pattern. Each search or model change
 * refills the version list and the hidden column list through FillParamVersionCombo, which returns
 * the family kept per mode in familyText_. Next maps the chosen version to a column, reads the
 * referred files at that column into reader_ and opens the write confirmation on the reader's
 * images. A result of 3 from a nested dialog ends this one with 3.
 */
#include "shell/CDlgSelAct.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QValidator>
#include <cstdlib>

#include "data/CDfnSeries.h"
#include "data/CFileCmn.h"
#include "operations/CDlgCnffile.h"
#include "operations/CDlgComm2.h"
#include "platform/IPrompt.h"
#include "platform/StringTable.h"
#include "shell/CPageFunc.h"

namespace {

constexpr int kMsgNoDataFile = 1307;
// The placeholder entry of an empty list; UpdateNextButton treats a version list that starts with
// this text as empty.
constexpr char kNone[] = "-";

constexpr ControlText kTexts[] = {
    {0, 300},  // the caption
    {CDlgSelAct::kIdSearchGroup, 301},     {CDlgSelAct::kIdSeriesLabel, 302},   {CDlgSelAct::kIdControllerLabel, 303},
    {CDlgSelAct::kIdMountingLabel, 304},   {CDlgSelAct::kIdLeadLabel, 305},     {CDlgSelAct::kIdStrokeLabel, 306},
    {CDlgSelAct::kIdSeekCondition, 307},   {CDlgSelAct::kIdSeekProductNo, 308}, {CDlgSelAct::kIdModeCondition, 309},
    {CDlgSelAct::kIdModeProductNo, 310},   {CDlgSelAct::kIdParamGroup, 311},    {CDlgSelAct::kIdVersionLabel, 312},
    {CDlgSelAct::kIdCommSetting, 314},     {CDlgSelAct::kIdContentGroup, 315},  {CDlgSelAct::kIdCautionLabel, 316},
    {CDlgSelAct::kIdCautionText, 317},     {CDlgSelAct::kIdBack, 318},          {CDlgSelAct::kIdNext, 319},
};

// The controls of each search mode; the mode enables its own and disables the other's.
constexpr int kConditionControls[] = {CDlgSelAct::kIdSeries,   CDlgSelAct::kIdSize,         CDlgSelAct::kIdMounting,
                                      CDlgSelAct::kIdLead,     CDlgSelAct::kIdStroke,       CDlgSelAct::kIdCondResults,
                                      CDlgSelAct::kIdSeekCondition};
constexpr int kProductNoControls[] = {CDlgSelAct::kIdProductNo, CDlgSelAct::kIdProductNoResults,
                                      CDlgSelAct::kIdSeekProductNo};

// These visible lists trigger OnCbnSelchangeProduct when their selection changes; the controller
// list is not among them.
constexpr int kProductLists[] = {CDlgSelAct::kIdSeries,   CDlgSelAct::kIdSize, CDlgSelAct::kIdMounting,
                                 CDlgSelAct::kIdLead,     CDlgSelAct::kIdStroke};

// The product-number field turns letters into capitals as they are typed.
class CapitalsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Upper-cases the whole input on each edit and accepts any text, so the field never refuses a
  // character.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

void ResetTo(IComboList& list, const std::string& text) {
  list.ResetContent();
  list.AddString(text);
  list.SetCurSel(0);
}

// Appends every entry of from to to in order, then selects the same index.
void CopyEntries(const PlainComboList& from, IComboList& to) {
  to.ResetContent();
  for (const std::string& entry : from.Entries()) to.InsertString(-1, entry);
  to.SetCurSel(from.GetCurSel());
}

}  // namespace

const CDlgSelAct::TrackedList CDlgSelAct::kTracked[4] = {
    {&CDlgSelAct::trackSize_, kIdTrackSize},
    {&CDlgSelAct::trackLead_, kIdTrackLead},
    {&CDlgSelAct::trackMounting_, kIdTrackMounting},
    {&CDlgSelAct::trackStroke_, kIdTrackStroke},
};

// Each combo control is wrapped once as a member. Each product list's change handler is bound with
// its own id, so a series change can be told apart from the others.
CDlgSelAct::CDlgSelAct(int svNo, CPageFunc* page)
    : DialogBase(kTemplateId, page),
      series_(List(kIdSeries)),
      size_(List(kIdSize)),
      controller_(List(kIdController)),
      mounting_(List(kIdMounting)),
      lead_(List(kIdLead)),
      stroke_(List(kIdStroke)),
      condResults_(List(kIdCondResults)),
      productNoResults_(List(kIdProductNoResults)),
      versions_(List(kIdVersions)),
      content_(List(kIdContent)),
      columns_(List(kIdColumns)),
      foundSeries_(List(kIdFoundSeries)),
      foundSizes_(List(kIdFoundSizes)),
      svNo_(svNo),
      page_(page) {
  picture_.Attach(ItemAs<QLabel>(kIdPicture));
  if (auto* edit = ItemAs<QLineEdit>(kIdProductNo)) edit->setValidator(new CapitalsValidator(edit));
  for (int id : kProductLists) OnSelChange(id, [this, id] { OnCbnSelchangeProduct(id); });
  OnClicked(kIdModeCondition, [this] { OnBnClickedSearchMode(); });
  OnClicked(kIdModeProductNo, [this] { OnBnClickedSearchMode(); });
  OnClicked(kIdSeekCondition, [this] { OnBnClickedSeekCondition(); });
  OnClicked(kIdSeekProductNo, [this] { OnBnClickedSeekProductNo(); });
  OnSelChange(kIdCondResults, [this] { OnCbnSelchangeCondResult(); });
  OnSelChange(kIdProductNoResults, [this] { OnCbnSelchangeProductNoResult(); });
  OnClicked(kIdCommSetting, [this] { OnBnClickedCommSetting(); });
  OnClicked(kIdNext, [this] { OnBnClickedNext(); });
  OnClicked(kIdBack, [this] { EndDialog(kResultBack); });
}

CDlgSelAct::~CDlgSelAct() = default;

QtComboList CDlgSelAct::List(int id) const { return QtComboList(ItemAs<QComboBox>(id)); }

// The condition mode is checked before OnBnClickedSearchMode runs, so the condition controls start
// enabled. Next is disabled afterwards because that call may have enabled it.
bool CDlgSelAct::OnInitDialog() {
  SetCheck(kIdModeCondition, 1);
  picture_.SetImage();
  SetControlTexts();
  InitProductCombos();
  ClearParamVersionCombo();
  InitControllerCombo();
  ClearResultCombos();
  CDlgCnffile::FillWriteContentCombo(content_);
  OnBnClickedSearchMode();
  EnableItem(kIdNext, false);
  // Both family texts are cleared after the search-mode call has set the one for mode 0. Next
  // therefore reads an empty family until a search or a selection refills it.
  familyText_[0].clear();
  familyText_[1].clear();
  return true;
}

void CDlgSelAct::SetControlTexts() {
  SetItemTexts(kTexts);
}

void CDlgSelAct::InitProductCombos() {
  seriesList_.Init(nullptr, 0);
  CopyEntries(seriesList_, series_);
  trackStroke_.Init(&stroke_, 4);
  trackLead_.Init(&lead_, 3);
  trackMounting_.Init(&mounting_, 2);
  trackSize_.Init(&size_, 1);
  for (const TrackedList& t : kTracked) {
    QtComboList hidden = List(t.hiddenId);
    CopyEntries(this->*t.list, hidden);
  }
  RefreshProductLevels();
}

void CDlgSelAct::RefreshProductLevels() {
  for (const TrackedList& t : kTracked) {
    RefreshProductLevel(this->*t.list);
    List(t.hiddenId).SetCurSel((this->*t.list).GetCurSel());
  }
}

void CDlgSelAct::ClearParamVersionCombo() { ResetTo(versions_, kNone); }

void CDlgSelAct::InitControllerCombo() { ResetTo(controller_, CDfnSeries::GetCtrlPattern(0)); }

void CDlgSelAct::ClearResultCombos() {
  ResetTo(condResults_, kNone);
  ResetTo(productNoResults_, kNone);
}

void CDlgSelAct::RefreshProductLevel(CComboPrdCtrl& tracking) {
  const std::string seriesText = series_.GetWindowText();
  const std::string sizeText = size_.GetWindowText();
  tracking.SyncToPartner();
  tracking.RefillPartner(seriesText, sizeText);
}

void CDlgSelAct::OnCbnSelchangeProduct(int id) {
  RefreshProductLevels();
  // Any product change refreshes all four tracking lists. Only a series change also disables Next,
  // and a later condition search enables it again.
  if (id == kIdSeries) EnableItem(kIdNext, false);
}

IComboList& CDlgSelAct::ModelList(int mode) { return mode == 1 ? productNoResults_ : condResults_; }

void CDlgSelAct::OnBnClickedSearchMode() {
  const int mode = GetCheck(kIdModeCondition) ? 0 : 1;
  SetSearchMode(mode);
  if (mode == 0)
    familyText_[0] = FillParamVersionCombo(series_, condResults_, columns_);
  else
    familyText_[1] = FillParamVersionCombo(foundSeries_, productNoResults_, columns_);
  UpdateNextButton();
}

void CDlgSelAct::SetSearchMode(int mode) {
  searchMode_ = mode;
  for (int id : kConditionControls) EnableItem(id, mode == 0);
  for (int id : kProductNoControls) EnableItem(id, mode != 0);
}

void CDlgSelAct::UpdateNextButton() {
  // Next is enabled only when the version list's first entry is something other than the
  // placeholder. For example, a list reset to the placeholder alone leaves Next disabled.
  const bool hasVersion = versions_.GetCount() > 0 && versions_.GetLBText(0) != kNone;
  EnableItem(kIdNext, hasVersion);
}

std::string CDlgSelAct::FillParamVersionCombo(const IComboList& series, const IComboList& models,
                                              IComboList& columns) {
  // The version list and the hidden column list are refilled from this family, the model text
  // without its stroke, the controller text and svNo_.
  const std::string family = CDfnSeries::GetFamilyOfSeries(series.GetWindowText());
  const std::string model = CDfnSeries::StripStroke(models);
  CDfnSeries::ListParamFiles(family, model, columns, versions_, controller_.GetWindowText(), svNo_);
  return family;
}

void CDlgSelAct::OnBnClickedSeekCondition() {
  const int row = CDfnSeries::FindCombination(series_.GetWindowText(), size_.GetWindowText());
  CDfnSeries::FillModelCombo(condResults_, row, mounting_.GetCurSel(), lead_.GetCurSel(), stroke_.GetCurSel());
  familyText_[0] = FillParamVersionCombo(series_, condResults_, columns_);
  // After a condition search, Next is enabled whatever the version list holds; the product-number
  // search checks the version list instead.
  EnableItem(kIdNext, true);
}

void CDlgSelAct::OnBnClickedSeekProductNo() {
  const std::string pattern = GetItemText(kIdProductNo);
  const int found = CDfnSeries::FindModels(productNoResults_, foundSeries_, foundSizes_, pattern);
  // FindModels fills the result list and the hidden found-series and found-size lists. The hidden
  // series list is set to the returned index, so FillParamVersionCombo reads the series of that
  // model.
  foundSeries_.SetCurSel(found);
  familyText_[1] = FillParamVersionCombo(foundSeries_, productNoResults_, columns_);
  UpdateNextButton();
}

void CDlgSelAct::OnCbnSelchangeCondResult() {
  familyText_[0] = FillParamVersionCombo(series_, condResults_, columns_);
}

void CDlgSelAct::OnCbnSelchangeProductNoResult() {
  // The hidden series list is kept at the same index as the result list, so that index gives the
  // chosen model's series.
  foundSeries_.SetCurSel(productNoResults_.GetCurSel());
  familyText_[1] = FillParamVersionCombo(foundSeries_, productNoResults_, columns_);
}

void CDlgSelAct::OnBnClickedCommSetting() {
  CDlgComm2 comm(nullptr);
  if (comm.DoModal() == kResultToTop) EndDialog(kResultToTop);
  // svNo_ is re-read from the page after the nested dialog, even when this dialog is ending; with
  // no page it keeps its old value.
  if (page_) svNo_ = page_->GetSvNo();
}

void CDlgSelAct::OnBnClickedNext() {
  const int mode = searchMode_ == 1 ? 1 : 0;
  const IComboList& models = ModelList(mode);
  const std::string family = familyText_[mode];
  const int row = content_.GetCurSel();
  // The hidden column list follows the version's index. Its text, parsed as base 10, gives the
  // file column; text with no leading digits gives 0.
  columns_.SetCurSel(versions_.GetCurSel());
  const int column = static_cast<int>(std::strtol(columns_.GetWindowText().c_str(), nullptr, 10));
  // A nonzero result means the warning has been shown, and no confirmation is opened.
  if (CheckDataFiles(row, column, family, models) != 0) return;

  CDlgCnffile confirmation(this);
  // The confirmation gets image 0 from the parameter file, image 1 from the step file and a fixed
  // protect value of 1.
  confirmation.SetData(row, reader_.GetImage(0, 0), reader_.GetImage(1, 0), 1, models.GetWindowText(),
                       kSecondProductText, versions_.GetWindowText());
  if (confirmation.DoModal() == kResultToTop) EndDialog(kResultToTop);
}

int CDlgSelAct::CheckDataFiles(int row, int column, const std::string& family, const IComboList& models) {
  const std::string svCode = CDfnSeries::SvTextToCode(versions_);
  bool ok = svCode != "0";
  std::string paraPath;
  std::string stepPath;
  if (ok) {
    const std::string pattern = controller_.GetWindowText();
    paraPath = CFileCmn::GetParaFilePath(family, pattern, svCode);
    stepPath = CFileCmn::GetStepFilePath(family, pattern, svCode);
    // What the content needs before anything is read.
    const bool known = row >= 0 && row < kWriteContentCount;
    // A row outside the write-content table fails. A row that writes parameters or steps fails
    // when the matching file path is empty.
    ok = known && (!kWriteContents[row].writeParams || !paraPath.empty()) &&
         (!kWriteContents[row].writeSteps || !stepPath.empty());
  }
  if (ok) {
    reader_.SetModel(CDfnSeries::StripStroke(models).c_str(), CDfnSeries::GetStroke(models));
    // The parameter file is always read into image 0. The step file is read into image 1 only when
    // its path is non-empty. A count of zero or less from either read fails.
    ok = reader_.ReadFile(paraPath, column, 0, 0) > 0;
    if (ok && !stepPath.empty()) ok = reader_.ReadFile(stepPath, column, 1, 0) > 0;
  }
  if (ok) return 0;
  ShowMessage(kMsgNoDataFile, MbIcon::Warning);
  return 1;
}

DialogBase::KeyAction CDlgSelAct::PreTranslateKey(int qtKey) {
  const bool enterOrEscape = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape;
  return enterOrEscape ? KeyAction::Swallow : KeyAction::Pass;
}
