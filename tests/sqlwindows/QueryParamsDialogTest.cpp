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
#include <QPushButton>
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
      // the parameter without a value starts as NULL
      EXPECT_TRUE(frame->NullBoxes()[0]->isChecked());
      EXPECT_FALSE(frame->Editors()[0]->isEnabled());
      frame->NullBoxes()[0]->setChecked(false);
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

// The rows fill the dialog down to its buttons: no empty band lies between
// the last row and OK, Cancel and Help, and no row is cut.
TEST(QueryParamsDialog, TheButtonsStandRightBelowTheLastRow) {
  for (const int count : {1, 2, 5}) {
    SCOPED_TRACE(count);
    TParams params;
    for (int i = 0; i < count; ++i)
      params.CreateParam(ftString, QStringLiteral("p%1").arg(i), ptInput);
    TDialogAnswer script([count](QDialog *dialog) {
      auto *form = static_cast<TfmInputParams *>(dialog);
      TInputParamsFrame *frame = form->frmParams();
      ASSERT_EQ(frame->Editors().size(), count);
      QWidget *last = frame->Editors().back();
      const int lastBottom = last->mapTo(form, QPoint(0, last->height())).y();
      auto *ok = form->findChild<QPushButton *>(QStringLiteral("buOK"));
      ASSERT_NE(ok, nullptr);
      const int buttonsTop = ok->mapTo(form, QPoint(0, 0)).y();
      EXPECT_GT(buttonsTop, lastBottom);
      EXPECT_LE(buttonsTop - lastBottom, 30);
      EXPECT_TRUE(tessaly::test::SaveScreenshots(
          form, QStringLiteral("QueryParamsDialogRows%1").arg(count)));
      form->done(mrCancel);
    });
    ShowQueryParamsDialog(params);
    EXPECT_EQ(script.Runs, 1);
  }
}

} // namespace
