// "Connect to New Host" of the registration manager: its defaults, and the
// host it fills on OK only.

#include "frames/DbManNewHostF.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/OkCancelFr.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ButtonRow.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TEST(DbManNewHost, OKFillsTheHostAndCancelLeavesItAlone) {
  TMyHost host;
  // Values that differ from both the form's defaults and what is typed later, so an untouched host
  // can be told from a filled one.
  host.SetName(QStringLiteral("before"));
  host.SetPort(QStringLiteral("1"));
  // Cancel comes first because OK overwrites the host: "before" and "1" could no longer be checked
  // after an OK pass.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    bool defaults = false;
    SetDialogRunHook([&](QDialog *dialog) {
      auto *form = qobject_cast<TfmDbManNewHostF *>(dialog);
      ASSERT_NE(form, nullptr);
      // Kept in a flag and checked after the call, so the test also fails when the hook never runs
      // and the flag stays false.
      defaults = form->edHost()->text() == QStringLiteral("localhost") &&
                 form->sePort()->value() == 3306 &&
                 form->windowTitle() == QStringLiteral("Connect to New Host");
      if (ok) {
        EXPECT_EQ(tessaly::test::ButtonRowPlace(form, form->frmOkCancel()),
                  "at the right, in order, below the rest");
        EXPECT_TRUE(tessaly::test::SaveScreenshots(form, QStringLiteral("DbManNewHost")));
      }
      // The blanks around the name must be gone from the host: "  db.example  " arrives as
      // "db.example".
      form->edHost()->setText(QStringLiteral("  db.example  "));
      form->sePort()->setValue(3307);
      QPushButton *button = ok ? form->frmOkCancel()->buOK() : form->frmOkCancel()->buCancel();
      // Queued, so the click is handled only after this hook has returned.
      QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    });
    EXPECT_EQ(AskDbManagerNewHost(&host), ok);
    SetDialogRunHook(nullptr);
    EXPECT_TRUE(defaults);
    EXPECT_EQ(host.Name(), ok ? QStringLiteral("db.example") : QStringLiteral("before"));
    EXPECT_EQ(host.Port(), ok ? QStringLiteral("3307") : QStringLiteral("1"));
  }
}
