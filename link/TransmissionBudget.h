#pragma once

#include <cstdint>

// How many times the current request may still go out. A request is given
// up after three transmissions that got no usable reply: none in time, a bad
// CRC, a frame that does not decode. A transmission that got a good frame
// does not use up that budget, also when the frame is only held until
// another transmission confirms it. At most six transmissions in all, so
// that frames that never confirm each other cannot keep a request going.
class TransmissionBudget {
 public:
  static constexpr std::uint32_t kMaxUnanswered = 3;
  static constexpr std::uint32_t kMaxTransmissions = 2 * kMaxUnanswered;

  // A new request: nothing sent, nothing used up.
  void Reset();
  // Closes the account of the last transmission. The attempt number of the
  // next one: the transmissions that got no usable reply so far, below
  // kMaxUnanswered when it may go out; kMaxUnanswered or more when the
  // request is given up.
  std::uint32_t Next();
  void Transmitted();
  // The last transmission got a good frame; or, after all, no usable one.
  void GoodFrame();
  void FrameRefused();

 private:
  std::uint32_t transmissions_ = 0;
  std::uint32_t unanswered_ = 0;
  bool open_ = false;  // the last transmission's account is open
  bool good_ = false;  // ... and it got a good frame
};
