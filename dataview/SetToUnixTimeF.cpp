/*
 * Asks the user for a date and time, or for the current one. SelectUnixTime builds the dialog on
 * the stack, runs it modally and reads the widgets after OK; ticking cbNow disables the date
 * editor.
 */
#include "dataview/SetToUnixTimeF.h"

#include "foundation/forms/krDialogs.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmSetToUnixTime::TfmSetToUnixTime(QWidget *owner)
    : TfmDialog(owner), FcbNow(new QCheckBox(QStringLiteral("Current date and time"), this)),
      FdeResult(new QDateTimeEdit(QDateTime::currentDateTime(), this)),
      FfrOkCancel(CreateFrame<TOkCancelFrame>(this)) {
  setObjectName(QStringLiteral("fmSetToUnixTime"));
  setWindowTitle(QStringLiteral("Select date"));
  FcbNow->setObjectName(QStringLiteral("cbNow"));
  FdeResult->setObjectName(QStringLiteral("deResult"));
  FdeResult->setCalendarPopup(true);
  FdeResult->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  FfrOkCancel->setObjectName(QStringLiteral("frOkCancel"));
  FfrOkCancel->HideHelp();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FcbNow);
  layout->addWidget(FdeResult);
  layout->addStretch(1);
  layout->addWidget(FfrOkCancel, 0, Qt::AlignRight);
  // toggled also fires when the box is changed by code, so the editor's state follows it.
  connect(FcbNow, &QCheckBox::toggled, this, [this] { cbNowClick(); });
  connect(FfrOkCancel->buOK(), &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FfrOkCancel->buCancel(), &QPushButton::clicked, this, [this] { done(mrCancel); });
  FfrOkCancel->buOK()->setDefault(true);
  FcbNow->setFocus();
  resize(264, 94);
}

void TfmSetToUnixTime::cbNowClick() {
  FdeResult->setEnabled(!FcbNow->isChecked());
}

bool SelectUnixTime(QDateTime &Value, bool &Now) {
  TfmSetToUnixTime dialog(QApplication::activeWindow());
  if (RunModalDialog(&dialog) != mrOk)
    return false;
  // Value is filled even when Now is true, with what the disabled editor shows, so callers look at
  // Now first. After a cancel both arguments keep their values.
  Value = dialog.deResult()->dateTime();
  Now = dialog.cbNow()->isChecked();
  return true;
}
