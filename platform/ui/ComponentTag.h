#pragma once

#include <QObject>
#include <QVariant>

// The integer every component carries for its owner's use (page order of
// tree dialogs, the window behind a window-bar button, ...), kept as the
// dynamic property "Tag" of any widget or action.
inline int GetTag(const QObject *object) {
  return object ? object->property("Tag").toInt() : 0;
}

inline void SetTag(QObject *object, int tag) {
  if (object)
    object->setProperty("Tag", tag);
}
