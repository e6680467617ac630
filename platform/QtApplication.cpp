#include "platform/QtApplication.h"

#include <QApplication>
#include <clocale>

std::unique_ptr<QApplication> CreateQtApplication(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return app;
}
