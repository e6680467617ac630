/*
 * Creates the QApplication, resets LC_NUMERIC, and installs Qt's own Japanese translation when the
 * string table's language asks for it.
 */
#include "platform/QtApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

std::unique_ptr<QApplication> CreateQtApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  // Must follow the QApplication constructor, which takes the user's locale and would otherwise
  // leave a decimal comma in effect.
  std::setlocale(LC_NUMERIC, "C");
  if (auto translation = LoadWindowSystemTranslation(StringTable::GetLanguage())) {
    QApplication::installTranslator(translation.get());
    // Ownership passes to the application object, so the installed translator lives as long as the
    // application.
    translation.release()->setParent(app.get());
  }
  return app;
}

std::unique_ptr<QTranslator> LoadWindowSystemTranslation(Language language) {
  if (language != Language::Japanese) return nullptr;
  auto translation = std::make_unique<QTranslator>();
  if (!translation->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return translation;
}
