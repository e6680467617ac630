/*
 * Keeps one request's account: each transmission is charged as unanswered unless a good frame
 * arrived before Next closes it.
 */
#include "link/TransmissionBudget.h"

#include <algorithm>

void TransmissionBudget::Reset() { *this = TransmissionBudget{}; }

std::uint32_t TransmissionBudget::Next() {
  if (open_ && !good_) ++unanswered_;
  open_ = false;
  good_ = false;
  // After six transmissions the result is at least 3, so the request is given up.
  if (transmissions_ >= kMaxTransmissions) return std::max(unanswered_, kMaxUnanswered);
  return unanswered_;
}

void TransmissionBudget::Transmitted() {
  ++transmissions_;
  open_ = true;
  good_ = false;
}

void TransmissionBudget::GoodFrame() { good_ = open_; }

void TransmissionBudget::FrameRefused() { good_ = false; }
