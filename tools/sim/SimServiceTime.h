#pragma once

// A random service time per request, the same for the same seed: request n
// (from 1) takes a time in [minMs, maxMs] drawn from a hash of the seed and
// n, so it does not depend on what came before it. Off (0 for every
// request) when maxMs is not positive.
class SimServiceTime {
 public:
  SimServiceTime(int minMs, int maxMs, unsigned seed) : minMs_(minMs), maxMs_(maxMs), seed_(seed) {}

  bool On() const { return maxMs_ > 0; }
  // Milliseconds from the controller's turn to request n's reply.
  int Of(int requestNumber) const;

 private:
  int minMs_;
  int maxMs_;
  unsigned seed_;
};
