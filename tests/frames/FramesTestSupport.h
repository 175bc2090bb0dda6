#pragma once

// Shared by the window tests of the frames: answering the modal dialogs the
// controls run, and pictures of controls in the light and the dark skin
// (kept in TESSALY_SHOT_DIR when it is set).

#include "foundation/forms/krDialogs.h"
#include "platform/ui/SkinController.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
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

// Labels, buttons and edits whose text does not fit them.
inline QStringList ClippedTexts(QWidget *root) {
  QStringList clipped;
  for (QWidget *w : root->findChildren<QWidget *>()) {
    if (!w->isVisible())
      continue;
    QString text;
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap())
      text = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
      text = button->text();
    text.remove(QLatin1Char('&'));
    if (text.isEmpty() || text.contains(QLatin1Char('\n')))
      continue;
    const int needed = w->fontMetrics().horizontalAdvance(text);
    const int room =
        qobject_cast<QAbstractButton *>(w) ? w->width() - 6 : w->contentsRect().width();
    if (needed > room + 1)
      clipped << w->objectName() + QStringLiteral(": ") + text;
  }
  return clipped;
}

inline void Shoot(QWidget *widget, const QString &name) {
  const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR");
  if (dir.isEmpty())
    return;
  QDir().mkpath(dir);
  const QString skin =
      TSkinController::Instance()->IsDark() ? QStringLiteral("dark") : QStringLiteral("light");
  widget->grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') + skin +
                      QStringLiteral(".png"));
}
