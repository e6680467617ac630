#pragma once

#include <QObject>

// Gives every dialog's key filter the first look at a key press, before the
// focused control or the dialog acts on it. It walks from the widget that
// receives the key to its window, asking each DialogBase on the way, the
// innermost first; the first that swallows the key keeps it.
class KeyRouter : public QObject {
  Q_OBJECT

 public:
  // Installs the one router on the application; safe to call again.
  static void Install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyRouter(QObject* parent) : QObject(parent) {}
};
