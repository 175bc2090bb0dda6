#pragma once

// The dialog of the frame's set-to-Unix-time action: a date and time, or
// the server's current one.

#include "shell/DialogF.h"

#include <QDateTime>

class QCheckBox;
class QDateTimeEdit;
class TOkCancelFrame;

class TfmSetToUnixTime : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSetToUnixTime(QWidget *owner = nullptr);

  QCheckBox *cbNow() const { return FcbNow; }
  QDateTimeEdit *deResult() const { return FdeResult; }
  TOkCancelFrame *frOkCancel() const { return FfrOkCancel; }
  void cbNowClick();

private:
  QCheckBox *FcbNow;
  QDateTimeEdit *FdeResult;
  TOkCancelFrame *FfrOkCancel;
};

// Runs the dialog; true on OK with the chosen date and time and whether the
// current one was asked for.
bool SelectUnixTime(QDateTime &Value, bool &Now);
