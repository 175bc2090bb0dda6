// The input-parameters frame over dataset parameters: which parameters get
// rows, the label column, editors by type, the Null boxes and reading the
// values back; the date-time input frame.

#include "frames/DateTimeEditFm.h"
#include "frames/InputParamsFm.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A frame with the type texts of its parameters.
class TypedParamsFrame : public TInputParamsFrame {
protected:
  QString GetParamTypeAsString(int Index) override {
    return Index == 0 ? QStringLiteral("INT") : QString();
  }
};

TEST(InputParamsFrame, OnlyInputParametersGetRowsUnderTheWidestName) {
  TParams params;
  params.CreateParam(ftInteger, QStringLiteral("a"), ptInput);
  params.CreateParam(ftString, QStringLiteral("out_value"), ptOutput);
  params.CreateParam(ftString, QStringLiteral("a_much_longer_parameter_name"), ptInputOutput);
  params.CreateParam(ftInteger, QStringLiteral("result"), ptResult);
  params.CreateParam(ftString, QStringLiteral("b"), ptUnknown);
  auto *frame = CreateFrame<TypedParamsFrame>();
  frame->SetInputVarList(&params);
  frame->ShowParamsType = true;
  frame->CreateParamsControls();
  QStringList names;
  for (QLabel *label : frame->Labels())
    names << label->text();
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("a\n (INT)"),
                         QStringLiteral("a_much_longer_parameter_name"), QStringLiteral("b")}));
  const int widest = QFontMetrics(frame->paClient()->font())
                         .horizontalAdvance(QStringLiteral("a_much_longer_parameter_name"));
  EXPECT_EQ(frame->GetLabelColumnWidth(), widest + 10);
  for (QLabel *label : frame->Labels())
    EXPECT_GE(label->minimumWidth(), widest + 10);
  // built again, the rows are not doubled
  frame->CreateParamsControls();
  EXPECT_EQ(frame->Editors().size(), 3);
  delete frame;
}

TEST(InputParamsFrame, NullBoxesAndEditorsHoldAndGiveTheValues) {
  TParams params;
  params.CreateParam(ftInteger, QStringLiteral("n"), ptInput)->SetValue(42);
  params.CreateParam(ftString, QStringLiteral("s"), ptInput);
  params.CreateParam(ftBoolean, QStringLiteral("b"), ptInput)->SetValue(true);
  params.CreateParam(ftFloat, QStringLiteral("f"), ptInput)->SetValue(QStringLiteral("oops"));
  params.CreateParam(ftDateTime, QStringLiteral("d"), ptInput);
  auto *frame = CreateFrame<TInputParamsFrame>();
  frame->SetInputVarList(&params);
  int changes = 0;
  frame->OnChange = [&](QObject *) { ++changes; };
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  frame->CreateParamsControls();
  const auto &editors = frame->Editors();
  const auto &nulls = frame->NullBoxes();
  ASSERT_EQ(editors.size(), 5);
  EXPECT_EQ(qobject_cast<QLineEdit *>(editors[0])->text(), QStringLiteral("42"));
  EXPECT_FALSE(nulls[0]->isChecked());
  // a parameter without a value starts as NULL, its editor waiting for the
  // box to be cleared
  EXPECT_TRUE(nulls[1]->isChecked()) << "no value";
  EXPECT_FALSE(editors[1]->isEnabled());
  EXPECT_EQ(frame->focusProxy(), editors[0]);
  EXPECT_TRUE(qobject_cast<QCheckBox *>(editors[2])->isChecked());
  EXPECT_EQ(qobject_cast<QLineEdit *>(editors[3])->text(), QString()) << "no number";
  // the empty date shows now and holds it already
  EXPECT_FALSE(nulls[4]->isChecked());
  EXPECT_EQ(editors[4]->objectName(), QStringLiteral("dte4"));
  const QDateTime shown = params[4]->Value().toDateTime();
  EXPECT_GE(shown, before);
  EXPECT_FALSE(qobject_cast<TDateTimeFrame *>(editors[4])->IsEmpty());
  // cleared, the box lets the editor take the typing
  nulls[1]->setChecked(false);
  EXPECT_TRUE(editors[1]->isEnabled());
  QTest::keyClicks(editors[1], QStringLiteral("typed"));
  qobject_cast<QLineEdit *>(editors[0])->setText(QString());
  nulls[0]->setChecked(true);
  EXPECT_FALSE(editors[0]->isEnabled());
  // a change in an editor clears its Null box and leaves it enabled
  nulls[2]->setChecked(true);
  editors[2]->setEnabled(true);
  qobject_cast<QCheckBox *>(editors[2])->setChecked(false);
  EXPECT_FALSE(nulls[2]->isChecked());
  EXPECT_TRUE(editors[2]->isEnabled());
  EXPECT_GT(changes, 0);
  frame->FillParams();
  EXPECT_TRUE(params[0]->IsNull());
  EXPECT_EQ(params[1]->Value(), QVariant(QStringLiteral("typed")));
  EXPECT_EQ(params[2]->Value(), QVariant(false));
  EXPECT_EQ(params[3]->Value(), QVariant(0.0)) << "an empty number reads 0";
  EXPECT_LE(std::abs(params[4]->Value().toDateTime().secsTo(shown)), 1)
      << params[4]->Value().toDateTime().toString().toStdString() << " shown "
      << shown.toString().toStdString();
  // built again, NULL given before starts ticked and the editor waits for the
  // box to be cleared
  frame->CreateParamsControls();
  EXPECT_TRUE(frame->NullBoxes()[0]->isChecked()) << "NULL given the last time";
  EXPECT_FALSE(frame->Editors()[0]->isEnabled());
  EXPECT_FALSE(frame->NullBoxes()[1]->isChecked());
  EXPECT_EQ(qobject_cast<QLineEdit *>(frame->Editors()[1])->text(), QStringLiteral("typed"));
  delete frame;
}

TEST(DateTimeFrame, KindsShowTheirEditsAndEmptyMeansNoText) {
  struct Case {
    TValueKind Kind;
    bool Date, Time;
  };
  for (const Case &c :
       {Case{vkDate, true, false}, Case{vkTime, false, true}, Case{vkDateTime, true, true}}) {
    TDateTimeFrame frame(nullptr, c.Kind);
    EXPECT_EQ(!frame.DateEdit()->isHidden(), c.Date);
    EXPECT_EQ(!frame.TimeEdit()->isHidden(), c.Time);
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_EQ(frame.DateTime(), 0);
  }
  TDateTimeFrame frame;
  int changes = 0;
  frame.OnChange = [&](QObject *) { ++changes; };
  frame.SetTime(0.75);
  EXPECT_FALSE(frame.IsEmpty()) << "one edit with text";
  EXPECT_EQ(frame.TimeEdit()->text(), QStringLiteral("18:00:00"));
  frame.SetDateTime(45000.5); // 2023-03-15 12:00
  EXPECT_DOUBLE_EQ(frame.Date(), 45000);
  EXPECT_DOUBLE_EQ(frame.DateTime(), 45000.5);
  EXPECT_EQ(frame.DateEdit()->text(), QStringLiteral("2023-03-15"));
  EXPECT_GT(changes, 0);
  frame.SetEnabled(false);
  EXPECT_FALSE(frame.DateEdit()->isEnabled());
  frame.Clear();
  EXPECT_TRUE(frame.IsEmpty());
  EXPECT_DOUBLE_EQ(frame.DateTime(), 0);
}

} // namespace
