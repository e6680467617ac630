#pragma once

class QWidget;

// Builds the controls of dialog template templateId on form. False when the
// program has no such template. The table is generated from the templates.
bool SetupDialogTemplate(int templateId, QWidget* form);
