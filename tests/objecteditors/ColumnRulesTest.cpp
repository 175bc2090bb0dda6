// The rules of the column editor and the value list that need no server:
// what a type enables, the key boxes that set each other, the default in
// SQL form, ENUM members and value rows read as SQL literals.

#include "objecteditors/EditColumnFm.h"
#include "objecteditors/ValuesEditorF.h"
#include "objecteditors/ValuesFm.h"

#include "foundation/forms/krDialogs.h"

#include "platform/ui/TreeList.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Built on first use and shared by the rule tests, so the server features stay the same and only
// the type and the flags vary between calls.
const TMySQLSupportedFeatures &MariaDb() {
  static const TMySQLSupportedFeatures f(101106);
  return f;
}

} // namespace

TEST(ColumnRules, BlobAndTextTypesTakeNoKeys) {
  // The flags are all true here, so each refusal below comes from the type alone. Further down,
  // turning off just the first flag is enough to take autoincrement from an integer.
  const TColumnTypeRules text = GetColumnTypeRules(myftText, MariaDb(), true, true, true);
  EXPECT_FALSE(text.PrimKeyEnabled);
  EXPECT_FALSE(text.UniqueEnabled);
  EXPECT_FALSE(text.AutoIncEnabled);
  EXPECT_TRUE(text.BinaryEnabled);
  EXPECT_FALSE(text.DefaultEnabled);
  const TColumnTypeRules integer = GetColumnTypeRules(myftInteger, MariaDb(), true, true, true);
  EXPECT_TRUE(integer.PrimKeyEnabled && integer.UniqueEnabled && integer.AutoIncEnabled);
  EXPECT_EQ(integer.DefaultSize, 11);
  EXPECT_FALSE(integer.UseSizeForced);
  EXPECT_TRUE(GetColumnTypeRules(myftVarChar, MariaDb(), true, true, true).UseSizeForced);
  EXPECT_FALSE(GetColumnTypeRules(myftInteger, MariaDb(), false, true, true).AutoIncEnabled);
  EXPECT_EQ(GetColumnTypeRules(myftDouble, MariaDb(), true, true, true).DefaultScale, 3);
}

// A change of type keeps the size the column had where the new type takes a
// size (and fits it); otherwise the new type's default.
TEST(ColumnRules, AChangeOfTypeKeepsTheSizeInUse) {
  // Size is entered under the type From; Kept is compared only where UseSize is true. In the other
  // rows the test asks only that the old size is gone. VARCHAR 300 to CHAR is such a row, as a
  // MySQL CHAR takes at most 255.
  struct Case {
    const char *From;
    int Size;
    const char *To;
    bool UseSize;
    int Kept;
  } cases[] = {{"VARCHAR", 40, "CHAR", true, 40},
               {"CHAR", 12, "VARCHAR", true, 12},
               {"VARCHAR", 300, "CHAR", false, 0},
               {"VARCHAR", 40, "TEXT", false, 0},
               {"VARCHAR", 40, "DATE", false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.From) + " to " + c.To);
    TfrmEditColumn frame;
    frame.cbType()->setCurrentText(QString::fromLatin1(c.From));
    // Setting the text from code closes no popup, so the handler that applies the type's rules is
    // called by hand.
    frame.cbTypePropertiesOnCloseUp();
    // The box is clicked only where the type leaves the choice to the user; either way the size
    // field must be open before a size is entered.
    if (frame.chUseSize()->isEnabled())
      frame.chUseSize()->click();
    ASSERT_TRUE(frame.edSize()->isEnabled());
    frame.edSize()->setValue(c.Size);
    frame.cbType()->setCurrentText(QString::fromLatin1(c.To));
    frame.cbTypePropertiesOnCloseUp();
    EXPECT_EQ(frame.chUseSize()->isChecked(), c.UseSize);
    if (c.UseSize)
      EXPECT_EQ(frame.edSize()->value(), c.Kept);
    else
      EXPECT_NE(frame.edSize()->value(), c.Size);
  }
}

// TEXT clears and disables the primary key box, yet going back to INTEGER brings both ticks back.
// The frame therefore has to remember the user's choice apart from what the boxes show.
TEST(ColumnRules, TheEditorGivesTheKeyBoxesBackForAnInteger) {
  TfrmEditColumn frame;
  frame.cbType()->setCurrentText("INTEGER");
  frame.cbTypePropertiesOnCloseUp();
  frame.chPrimKey()->setChecked(true);
  frame.chUnique()->setChecked(true);
  frame.cbType()->setCurrentText("TEXT");
  frame.cbTypePropertiesOnCloseUp();
  EXPECT_FALSE(frame.chPrimKey()->isEnabled());
  EXPECT_FALSE(frame.chPrimKey()->isChecked());
  EXPECT_FALSE(frame.chUnique()->isEnabled());
  frame.cbType()->setCurrentText("INTEGER");
  frame.cbTypePropertiesOnCloseUp();
  EXPECT_TRUE(frame.chPrimKey()->isEnabled());
  EXPECT_TRUE(frame.chPrimKey()->isChecked());
  EXPECT_TRUE(frame.chUnique()->isChecked());
}

// Autoincrement has to record which marks it set itself. From an empty state it sets both and
// takes both back; where the user had set them first, it has nothing to undo.
TEST(ColumnRules, AutoincrementUndoesOnlyWhatItSet) {
  TColumnKeyLinks links;
  links.ClickAutoInc(true);
  EXPECT_TRUE(links.PrimKey && links.NotNull);
  links.ClickAutoInc(false);
  EXPECT_FALSE(links.PrimKey || links.NotNull);
  // set by the user first: unchecking Autoincrement leaves them
  TColumnKeyLinks user;
  // Not Null is set before the primary key is clicked, so the key finds it already there too. That
  // is why unclicking the key at the end leaves it on.
  user.NotNull = true;
  user.ClickPrimKey(true);
  user.ClickAutoInc(true);
  user.ClickAutoInc(false);
  EXPECT_TRUE(user.PrimKey && user.NotNull);
  user.ClickPrimKey(false);
  EXPECT_TRUE(user.NotNull);
}

TEST(ColumnRules, DefaultsAreReadInSqlFormInAnyLocale) {
  // Holds the current default locale for the restore at the end; without it, later tests in the
  // process would run with German formats. EXPECT carries on after a failure, so a failing row
  // still reaches the restore.
  const QLocale keep;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Case {
    TMyFieldType type;
    QString in, out;
  };
  // German writes 1,5 and 31.01.2024, and neither may be accepted. Unreadable numbers become
  // empty, while unreadable dates and times become the zero value, as 25:61 gives 00:00:00. Empty
  // stays empty for DATE and DATETIME but turns into the zero value for TIMESTAMP. Text passes
  // unchanged.
  const QList<Case> cases = {{myftInteger, "0", "0"},
                             {myftInteger, "12", "12"},
                             {myftInteger, "abc", ""},
                             {myftDecimal, "1.5", "1.5"},
                             {myftDecimal, "1,5", ""},
                             {myftBit, "b'101'", "b'101'"},
                             {myftDate, "2024-01-31", "2024-01-31"},
                             {myftDate, "31.01.2024", "0000-00-00"},
                             {myftDate, "", ""},
                             {myftDateTime, "", ""},
                             {myftDateTime, "2024-01-31 10:00:00", "2024-01-31 10:00:00"},
                             {myftTimestamp, "", "0000-00-00 00:00:00"},
                             {myftTime, "25:61", "00:00:00"},
                             {myftTime, "10:00:00.5", "10:00:00.5"},
                             {myftVarChar, "any, text", "any, text"}};
  for (const Case &c : cases)
    EXPECT_EQ(CheckDefaultForType(c.in, c.type), c.out)
        << TMyField::GetFieldTypeAsString(c.type).toStdString() << " " << c.in.toStdString();
  QLocale::setDefault(keep);
}

TEST(ColumnRules, EnumMembersAreSqlLiterals) {
  EXPECT_EQ(ParseEnumMembers("'x,y','it''s',plain"), QStringList({"x,y", "it's", "plain"}));
  // After C++ escaping the SQL text holds two backslashes. They read as one by default, and stay
  // two under emNoBackslashEscapes, where a backslash is an ordinary character.
  EXPECT_EQ(ParseEnumMembers("'a\\\\b'"), QStringList({"a\\b"}));
  EXPECT_EQ(ParseEnumMembers("'a\\\\b'", emNoBackslashEscapes), QStringList({"a\\\\b"}));
  EXPECT_EQ(EnumMembersToValues({"x,y", "it's"}), "'x,y','it''s'");
  // A quote is written doubled rather than with a backslash, so the result reads the same in
  // either escape mode.
  EXPECT_EQ(EnumMembersToValues({"it's"}, emNoBackslashEscapes), "'it''s'");
}

TEST(ValueList, RowsKeepQuotedCommasTogether) {
  // With false a row keeps its quotes as written; with true they are stripped and doubled quotes
  // undone, and RowsToValues adds them again. Both directions must be given the same flag for a
  // round trip.
  EXPECT_EQ(ValuesToRows("'a','b'", false), QStringList({"'a'", "'b'"}));
  EXPECT_EQ(RowsToValues(ValuesToRows("'a','b'", false), false), "'a','b'");
  EXPECT_EQ(ValuesToRows("'a','b'", true), QStringList({"a", "b"}));
  EXPECT_EQ(RowsToValues({"a", "b"}, true), "'a','b'");
  EXPECT_EQ(ValuesToRows("'x,y',z", false), QStringList({"'x,y'", "z"}));
  EXPECT_EQ(ValuesToRows("'it''s',b", true), QStringList({"it's", "b"}));
  EXPECT_EQ(RowsToValues({"it's"}, true), "'it''s'");
  // Empty text means no rows, not one empty row.
  EXPECT_EQ(ValuesToRows("", false), QStringList());
  EXPECT_EQ(RowsToValues({}, true), "");
}

TEST(ValueList, TheFrameAddsNeitherDuplicatesNorEmptyValues) {
  TValuesFrame frame;
  frame.SetValues("1,2");
  frame.FillListView();
  ASSERT_EQ(frame.tlValues()->Count(), 2);
  frame.SetCurrentValue("");
  EXPECT_FALSE(frame.aAdd()->isEnabled());
  frame.SetCurrentValue("2");
  EXPECT_FALSE(frame.aAdd()->isEnabled());
  frame.SetCurrentValue("3");
  ASSERT_TRUE(frame.aAdd()->isEnabled());
  frame.aAddExecute();
  EXPECT_EQ(frame.Values(), "1,2,3");
  EXPECT_EQ(frame.CurrentValue(), "");
  // Item 2 is the "3" just added. The focus must follow the moved row, since Down is called
  // without focusing again and has to bring the same row back.
  frame.tlValues()->SetFocusedNode(frame.tlValues()->Items(2));
  frame.aUpExecute();
  EXPECT_EQ(frame.Values(), "1,3,2");
  frame.aDownExecute();
  EXPECT_EQ(frame.Values(), "1,2,3");
}

TEST(ValueList, CancelGivesTheTextBack) {
  SetDialogRunHook([](QDialog *dialog) {
    auto *editor = qobject_cast<TfmValuesEditor *>(dialog);
    ASSERT_TRUE(editor);
    editor->fmValues()->SetCurrentValue("new");
    editor->fmValues()->aAddExecute();
    // The close is queued, so it runs from the event loop after the hook has returned, not in the
    // middle of it.
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  QString result;
  ShowValuesEditor("'a','b'", QString(), "Value", result, 12, false, vtString, "Values List",
                   "Values");
  // result was empty before the call, so a cancelled editor still writes it, with the text it was
  // given and without the value added meanwhile.
  EXPECT_EQ(result, "'a','b'");
  SetDialogRunHook([](QDialog *dialog) {
    auto *editor = qobject_cast<TfmValuesEditor *>(dialog);
    // Typed with its quotes, the value stays one row despite its comma, so three values come back
    // and not four.
    editor->fmValues()->SetCurrentValue("'c,d'");
    editor->fmValues()->aAddExecute();
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  ShowValuesEditor("'a','b'", QString(), "Value", result, 12, false, vtString, "Values List",
                   "Values");
  EXPECT_EQ(result, "'a','b','c,d'");
  // The hook stays set until replaced and would otherwise answer dialogs opened by later tests.
  SetDialogRunHook({});
}
