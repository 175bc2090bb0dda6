// The query parameter dialog: nothing to ask for an empty list, the values
// typed on OK, none on Cancel.

#include "sqlwindows/InputParamsF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/InputParamsFm.h"
#include "platform/db/DB.h"

#include "tests/frames/FramesTestSupport.h"
#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(QueryParamsDialog, AsksOnlyForAListAndFillsItOnOK) {
  TParams empty;
  {
    TDialogAnswer script([](QDialog *) {});
    EXPECT_TRUE(ShowQueryParamsDialog(empty));
    EXPECT_EQ(script.Runs, 0);
  }
  TParams params;
  params.CreateParam(ftString, QStringLiteral("customer_name"), ptInput);
  params.CreateParam(ftInteger, QStringLiteral("id"), ptInput)->SetValue(7);
  for (const int answer : {int(mrCancel), int(mrOk)}) {
    TDialogAnswer script([answer](QDialog *dialog) {
      auto *form = static_cast<TfmInputParams *>(dialog);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Input Parameters "));
      TInputParamsFrame *frame = form->frmParams();
      EXPECT_EQ(frame->Editors().size(), 2);
      // the new parameter takes typing at once
      EXPECT_FALSE(frame->NullBoxes()[0]->isChecked());
      EXPECT_TRUE(frame->Editors()[0]->isEnabled());
      QTest::keyClicks(frame->Editors()[0], QStringLiteral("Smith"));
      EXPECT_TRUE(tessaly::test::SaveScreenshots(form, QStringLiteral("QueryParamsDialog")));
      form->done(answer);
    });
    EXPECT_EQ(ShowQueryParamsDialog(params), answer == mrOk);
    EXPECT_EQ(script.Runs, 1);
    EXPECT_EQ(params[0]->AsString(), answer == mrOk ? QStringLiteral("Smith") : QString());
    EXPECT_EQ(params[1]->Value().toInt(), 7);
  }
}

} // namespace
