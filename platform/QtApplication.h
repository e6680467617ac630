#pragma once

#include <memory>

class QApplication;

// Starts the window system of the program. Qt takes every category of the
// user's locale when it starts; the program's numbers (versions in lists and
// files, values in data files) are written and read with a decimal point
// whatever the user's language, so LC_NUMERIC is set back to "C" at once and
// stays so for the whole run.
std::unique_ptr<QApplication> CreateQtApplication(int& argc, char** argv);
