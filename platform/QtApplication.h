#pragma once

#include <memory>

#include "platform/StringTable.h"

class QApplication;
class QTranslator;

// Starts the window system of the program. Qt takes every category of the
// user's locale when it starts; the program's numbers (versions in lists and
// files, values in data files) are written and read with a decimal point
// whatever the user's language, so LC_NUMERIC is set back to "C" at once and
// stays so for the whole run. The window system's own texts (the buttons of
// message boxes, the file and folder dialogs) follow the string table's
// language.
std::unique_ptr<QApplication> CreateQtApplication(int& argc, char** argv);

// Qt's own translation for the language, or null for English and when the
// translation is not installed (Debian package qt6-translations-l10n).
std::unique_ptr<QTranslator> LoadWindowSystemTranslation(Language language);
