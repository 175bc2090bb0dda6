#pragma once

// Typing into an editor of a parameter dialog as the user types there.

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaly::test {

// The editor's line edit: the editor itself, or the one its spin or date
// box holds; focused, with its text selected, so that typing replaces it.
inline QLineEdit *FocusedParamText(QWidget *editor) {
  auto *line = qobject_cast<QLineEdit *>(editor);
  if (!line)
    line = editor->findChild<QLineEdit *>();
  if (line) {
    line->setFocus();
    line->selectAll();
  }
  return line;
}

} // namespace tessaly::test
