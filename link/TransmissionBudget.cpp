#include "link/TransmissionBudget.h"

void TransmissionBudget::Reset() { *this = TransmissionBudget{}; }

std::uint32_t TransmissionBudget::Next() {
  if (open_ && !good_) ++unanswered_;
  open_ = false;
  good_ = false;
  const bool spent = unanswered_ >= kMaxUnanswered || transmissions_ >= kMaxTransmissions;
  return spent && unanswered_ < kMaxUnanswered ? kMaxUnanswered : unanswered_;
}

void TransmissionBudget::Transmitted() {
  ++transmissions_;
  open_ = true;
  good_ = false;
}

void TransmissionBudget::GoodFrame() { good_ = open_; }

void TransmissionBudget::FrameRefused() { good_ = false; }
