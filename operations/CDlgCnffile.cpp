#include "operations/CDlgCnffile.h"

#include "link/SendStatus.h"
#include "platform/IComboList.h"
#include "platform/StringTable.h"

CDlgCnffile::CDlgCnffile(QWidget* parent) : CDialogCom(kTemplateId, parent) { rtnTop_ = 1; }

CDlgCnffile::~CDlgCnffile() = default;

void CDlgCnffile::SetData(int contentRow, std::uint8_t* paramImage, std::uint8_t* stepImage,
                          std::uint8_t finalLow0C, const std::string& productNo,
                          const std::string& secondText, const std::string& version) {
  contentRow_ = contentRow;
  paramImage_ = paramImage;
  stepImage_ = stepImage;
  reg0CData_[3] = finalLow0C;
  productNo_ = productNo;
  secondText_ = secondText;
  version_ = version;
}

CFileBind& CDlgCnffile::GetFileBind() { return fileBind_; }

void CDlgCnffile::FillWriteContentCombo(IComboList& combo) {
  for (const WriteContent& row : kWriteContents) combo.InsertString(row.index, GetWriteContentText(row.index));
  combo.SetCurSel(0);
}

std::string CDlgCnffile::GetWriteContentText(int row) {
  if (row < 0 || row >= kWriteContentCount) return {};
  return StringTable::Load(kWriteContents[row].stringId);
}

std::uint16_t CDlgCnffile::DateCodeOf(const std::tm&) { return 0; }

void CDlgCnffile::SetClock(Clock) {}

void CDlgCnffile::OnBnClickedWrite() {}

void CDlgCnffile::OnRecvData(SendStatus*) {}

void CDlgCnffile::OnSending(int index, int attempt) { CDialogCom::OnSending(index, attempt); }

void CDlgCnffile::EndComm() { CDialogCom::EndComm(); }

bool CDlgCnffile::OnInitDialog() { return CDialogCom::OnInitDialog(); }

void CDlgCnffile::OnClose() { CDialogCom::OnClose(); }

void CDlgCnffile::OnDestroy() { CDialogCom::OnDestroy(); }

void CDlgCnffile::ShowData() {}
void CDlgCnffile::SetTexts() {}
void CDlgCnffile::StampDate() {}
void CDlgCnffile::SetAplNo() {}
int CDlgCnffile::SetProgress(int, int) { return 0; }
void CDlgCnffile::StartClosingStep() {}
void CDlgCnffile::OnWriteFinished() {}
void CDlgCnffile::OnBack() {}
const WriteContent& CDlgCnffile::Content() const { return kWriteContents[contentRow_]; }
