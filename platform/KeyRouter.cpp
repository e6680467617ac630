/*
 * A single event filter on the application gives a dialog a chance to handle key presses first.
 * Returning true from eventFilter consumes the press before any widget sees it.
 */
#include "platform/KeyRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/DialogBase.h"

void KeyRouter::Install() {
  QCoreApplication* app = QCoreApplication::instance();
  // The router is parented to the application, so a direct child of that type means Install has
  // already run.
  if (!app || app->findChild<KeyRouter*>(QString(), Qt::FindDirectChildrenOnly)) return;
  app->installEventFilter(new KeyRouter(app));
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<DialogBase*>(w)) {
      if (dialog->PreTranslateKey(key) == DialogBase::KeyAction::Swallow) return true;
    }
    // The walk stops at the first top-level widget, so an owning window's dialog is never asked.
    if (w->isWindow()) break;  // a key never leaves its own window
  }
  return false;
}
