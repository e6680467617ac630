#pragma once

#include "platform/IMessageDispatcher.h"

// The seven registered messages between the parts of the program and the
// main window, registered by name before the application object starts.
// Sent to the main window (GetMessageDispatcher()->Send), except WM_RTN_TOP,
// which is posted.
extern const MessageId WM_ABORT;       // 0, the exchange owner
extern const MessageId WM_OPENPORT;    // PortSettings*, the requesting CDialogCnfComm
extern const MessageId WM_RECV_DATA;   // SendStatus*, the exchange owner
extern const MessageId WM_REOPENPORT;  // PortSettings*, the requesting CDialogCnfComm
extern const MessageId WM_RTN_TOP;     // the dialog, 0 (posted)
extern const MessageId WM_SAVE_SVNO;   // the dialog, the SV number (0xFFFF: none read)
extern const MessageId WM_SENDING;     // SendStatus*, the exchange owner
