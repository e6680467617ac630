#pragma once

// A give-up that leaves read replies owed behind a sync's or an echo test's
// reply, then the port opened again, as the communication check does, and
// the echo test and the same group run at once.
// - A sync's: the group's first read loses its first reply, so the second
//   read waits for a sync; the sync's first reply is late, so it goes out
//   again, and its second reply is later still: the second read goes out
//   behind it and is given up, its replies owed.
// - An echo test's: the echo test runs first; its first reply is late, so it
//   goes out again, and its second reply is later still: the group's first
//   read goes out behind it and is given up, its replies owed.
// After the reopen, the reply ahead comes while the echo test waits, at a
// time swept over the echo test's three transmissions, and the owed read
// replies follow it. An echo test given up is run again on the port opened
// once more, as a technician would press Check again. Per case: runs where
// the first run was given up with the reply ahead still to come, echo tests
// done at the first try, groups done, groups with a wrong reply, groups
// given up. Paced at 38400 bit/s, the reply time-out 100 ms.
namespace bench {

// A sync's or an echo test's reply ahead; groups 11 and 6, with the owed
// read replies at once or 30 ms apart; the reply ahead at each of eight
// times.
void ReopenPart();

}  // namespace bench
