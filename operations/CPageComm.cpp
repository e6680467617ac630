/*
 * Builds the Comms Setting page from its template and sets rtnTop_ to 1.
 */
#include "operations/CPageComm.h"

CPageComm::CPageComm(QWidget* parent) : CDialogCnfComm(0, kTemplateId, parent) { rtnTop_ = 1; }
