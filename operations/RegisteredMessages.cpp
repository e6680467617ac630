/*
 * Each id is the value that RegisterMessage returns for the message's name, taken once while this
 * file's statics are initialised.
 */
#include "operations/RegisteredMessages.h"

// In the order of registration.
const MessageId WM_ABORT = RegisterMessage("WM_ABORT");
const MessageId WM_OPENPORT = RegisterMessage("WM_OPENPORT");
const MessageId WM_RECV_DATA = RegisterMessage("WM_RECV_DATA");
const MessageId WM_REOPENPORT = RegisterMessage("WM_REOPENPORT");
const MessageId WM_RTN_TOP = RegisterMessage("WM_RTN_TOP");
const MessageId WM_SAVE_SVNO = RegisterMessage("WM_SAVE_SVNO");
const MessageId WM_SENDING = RegisterMessage("WM_SENDING");
