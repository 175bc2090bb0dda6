// "Edit parameter value" over the input items of a stored-procedure box:
// the editor by data type, "Undefined" and "Null", and what OK and Cancel
// leave in the item.

#include "sqlwindows/SQLBuilderProcParamF.h"

#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBProc.h"
#include "querybuilder/components/QBWindow.h"
#include "querybuilder/core/QBMySQLParser.h"

#include "foundation/forms/krDialogs.h"
#include "platform/db/DB.h"
#include "tests/support/MemoryDataSet.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A procedure box whose input items are the parameters given.
struct TProcFixture {
  TCustomQueryBuilder B;
  tessaly::test::MemoryDataSet Columns;
  // AddProc receives the addresses of Columns and Params, so they are members that live beside the
  // box and not locals of the constructor.
  TParams Params;
  TQBStoredProc *Proc = nullptr;

  explicit TProcFixture(std::initializer_list<std::pair<const char *, TFieldType>> Inputs) {
    // The parser is in place before the box is added.
    B.SetParser(MakeQBParser<TQBMySelectParser>());
    Columns.AddColumn(QStringLiteral("result"), ftInteger, 0);
    for (const auto &[name, type] : Inputs)
      Params.CreateParam(type, QString::fromLatin1(name), ptInput);
    Proc = B.Tables()->AddProc(QStringLiteral("p"), QString(), &Columns, &Params);
  }
  // Finds an item by its exact caption and gives null if there is none. Tests that use the result
  // directly must name one of the inputs they passed to the fixture.
  TQBListItem *Item(const QString &Name) const {
    for (TQBListItem *i : Proc->Fields())
      if (i->Caption() == Name)
        return i;
    return nullptr;
  }
};

// The text shown, whatever the editor's class: number, date and time editors all derive from
// QAbstractSpinBox, and a line edit is read as it is. A check box gives an empty string, so the
// boolean cases look at the tick instead.
QString EditorText(TfmSQLBuilderProcParam &D) {
  if (auto *e = qobject_cast<QAbstractSpinBox *>(D.EditControl()))
    return e->text().trimmed();
  if (auto *e = qobject_cast<QLineEdit *>(D.EditControl()))
    return e->text();
  return QString();
}

} // namespace

TEST(SQLBuilderProcParam, AnUndefinedItemStaysUndefinedOnOk) {
  TProcFixture f({{"n", ftInteger}});
  TQBListItem *n = f.Item(QStringLiteral("n"));
  ASSERT_TRUE(n);
  // An unchecked item is what the dialog shows as "Undefined".
  ASSERT_FALSE(n->Checked());
  TfmSQLBuilderProcParam d;
  d.AfterConstruction();
  d.LoadParameterItem(n);
  EXPECT_EQ(d.laName()->text(), QStringLiteral("n"));
  EXPECT_TRUE(d.cbUndefined()->isChecked());
  EXPECT_FALSE(d.cbNull()->isChecked());
  EXPECT_TRUE(qobject_cast<QSpinBox *>(d.EditControl()));
  EXPECT_TRUE(d.EditorEmpty());
  // Ends the dialog as OK would, without a click. With "Undefined" still ticked nothing is stored:
  // the item stays unchecked and its value invalid.
  d.done(mrOk);
  EXPECT_FALSE(n->Checked());
  EXPECT_FALSE(n->VarValue().isValid());
}

TEST(SQLBuilderProcParam, TypingClearsBothBoxesAndNullUnchecksUndefined) {
  TProcFixture f({{"n", ftInteger}, {"s", ftString}});
  TfmSQLBuilderProcParam d;
  d.AfterConstruction();
  d.LoadParameterItem(f.Item(QStringLiteral("s")));
  d.show();
  ASSERT_TRUE(d.cbUndefined()->isChecked());
  // Typing alone has to clear "Undefined"; otherwise OK would discard the text.
  QTest::keyClicks(d.EditControl(), QStringLiteral("abc"));
  EXPECT_FALSE(d.cbUndefined()->isChecked());
  EXPECT_FALSE(d.cbNull()->isChecked());
  d.done(mrOk);
  EXPECT_TRUE(f.Item(QStringLiteral("s"))->Checked());
  EXPECT_EQ(f.Item(QStringLiteral("s"))->VarValue().toString(), QStringLiteral("abc"));

  // Null: "Undefined" goes, the editor empties, the item is null.
  TfmSQLBuilderProcParam n;
  n.AfterConstruction();
  n.LoadParameterItem(f.Item(QStringLiteral("n")));
  n.show();
  QTest::keyClicks(n.EditControl(), QStringLiteral("42"));
  EXPECT_EQ(n.ReadEditorValue().toInt(), 42);
  // Ticking "Undefined" empties the editor, so the 42 typed before is gone when "Null" is ticked
  // next.
  n.cbUndefined()->setChecked(true);
  EXPECT_TRUE(n.EditorEmpty());
  n.cbNull()->setChecked(true);
  EXPECT_FALSE(n.cbUndefined()->isChecked());
  n.done(mrOk);
  EXPECT_TRUE(f.Item(QStringLiteral("n"))->Checked());
  // A null item has an invalid value just like an undefined one. Only the check and the null flag
  // tell them apart.
  EXPECT_TRUE(f.Item(QStringLiteral("n"))->IsNull());
  EXPECT_FALSE(f.Item(QStringLiteral("n"))->VarValue().isValid());
}

TEST(SQLBuilderProcParam, EditorsByDataTypeShowTheStoredValue) {
  TProcFixture f({{"c", ftCurrency}, {"i", ftInteger}, {"f", ftFloat}, {"b", ftBoolean},
                  {"d", ftDate}, {"t", ftTime}, {"x", ftDateTime}});
  // Values that do not fit their type are included: text in an integer shows 0, while text in a
  // date shows an empty editor. "i" and "d" occur twice, so the loop sets the item's whole state
  // anew for each row.
  const struct {
    const char *Name;
    QVariant Value;
    const char *Shown;
  } cases[] = {
      {"c", 12.3456, "12.3456"},
      {"i", QStringLiteral("no number"), "0"},
      {"i", 17, "17"},
      {"f", 2.5, "2.5"},
      {"d", QDate(2024, 2, 29), "2024-02-29"},
      {"d", QStringLiteral("not a date"), ""},
      {"t", QTime(13, 5, 7), "13:05:07"},
      {"x", QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)), "2023-01-02 03:04:05"},
  };
  for (const auto &c : cases) {
    TQBListItem *item = f.Item(QString::fromLatin1(c.Name));
    // Checked and not null makes the item defined. Otherwise the dialog would open on "Undefined"
    // or "Null" and not on the stored value.
    item->UpdateCheck(true);
    item->SetIsNull(false);
    item->SetVarValue(c.Value);
    TfmSQLBuilderProcParam d;
    d.AfterConstruction();
    d.LoadParameterItem(item);
    EXPECT_FALSE(d.cbUndefined()->isChecked()) << c.Name;
    EXPECT_EQ(EditorText(d).toStdString(), c.Shown) << c.Name;
  }
  // A check box is ticked by the value 1.
  TQBListItem *b = f.Item(QStringLiteral("b"));
  b->UpdateCheck(true);
  b->SetIsNull(false);
  // The number 1 and true tick the box; the string "1" does not.
  for (const auto &[value, ticked] :
       {std::pair{QVariant(1), true}, std::pair{QVariant(0), false},
        std::pair{QVariant(true), true}, std::pair{QVariant(QStringLiteral("1")), false}}) {
    b->SetVarValue(value);
    TfmSQLBuilderProcParam d;
    d.AfterConstruction();
    d.LoadParameterItem(b);
    auto *box = qobject_cast<QCheckBox *>(d.EditControl());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->isChecked(), ticked) << value.toString().toStdString();
  }
  // Cancel leaves the item as it was.
  TQBListItem *c = f.Item(QStringLiteral("c"));
  c->SetVarValue(12.3456);
  TfmSQLBuilderProcParam d;
  d.AfterConstruction();
  d.LoadParameterItem(c);
  // "Null" is ticked and then cancelled. The item keeps its value because ticking alone writes
  // nothing to it; that is left to OK.
  d.cbNull()->setChecked(true);
  d.done(mrCancel);
  EXPECT_FALSE(c->IsNull());
  EXPECT_DOUBLE_EQ(c->VarValue().toDouble(), 12.3456);
}

TEST(SQLBuilderProcParam, TheDialogAsItLooks) {
  TProcFixture f({{"amount", ftCurrency}});
  TfmSQLBuilderProcParam d;
  d.AfterConstruction();
  d.LoadParameterItem(f.Item(QStringLiteral("amount")));
  d.show();
  // Lets the pending layout and paint events run before texts and width are measured.
  QCoreApplication::processEvents();
  EXPECT_EQ(ClippedTexts(&d), QStringList());
  // An upper bound on the width, so that a single short parameter cannot stretch the dialog.
  EXPECT_LT(d.width(), 600);
  Shoot(&d, QStringLiteral("query-builder-proc-param"));
}
