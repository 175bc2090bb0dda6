#pragma once

// Shared by the window tests of the frames: answering the modal dialogs the
// controls run, and pictures of controls in the light and the dark skin
// (kept in TESSALY_SHOT_DIR when it is set).

#include "foundation/forms/krDialogs.h"
#include "tests/support/WindowShots.h"

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers every modal dialog run through the dialog hook with the action,
// once the dialog runs; whatever the action leaves open is rejected.
class TDialogAnswer {
public:
  explicit TDialogAnswer(std::function<void(QDialog *)> action) {
    SetDialogRunHook([this, action](QDialog *dialog) {
      ++Runs;
      QTimer::singleShot(0, dialog, [dialog, action] {
        action(dialog);
        QTimer::singleShot(0, dialog, [dialog] {
          if (dialog->isVisible())
            dialog->reject();
        });
      });
    });
  }
  ~TDialogAnswer() { SetDialogRunHook(nullptr); }
  TDialogAnswer(const TDialogAnswer &) = delete;
  TDialogAnswer &operator=(const TDialogAnswer &) = delete;
  int Runs = 0;
};
