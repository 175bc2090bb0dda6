/*
 * Exercises the path from a small text file to stored column values, and the rules a field format
 * applies on the way. Tests of a single rule go through the Run helper, which imports a file into
 * a fresh TMemoryDataSet and returns one column as text. The script and boolean tests set up the
 * importer themselves, because they need an engine, handlers or other column types. Each import
 * keeps one order: Prepare first, then formats and handlers, and Execute last. Row columns, format
 * collections and format defaults are also tested directly, without an import.
 */
#include "tests/importlib/ImportFixture.h"

namespace {

// A tiny value-script language for the tests: "upper:<text>" gives the text
// in upper case, "fail:<message>" fails with the message.
class TTestScriptEngine : public TInfeed3ScriptEngine {
public:
  int Runs = 0;
  QString LastScript;

protected:
  // The stored error is cleared first, so ReadLastError describes the latest run alone. Any text
  // without the "fail:" prefix is handled as "upper:": mid(6) drops those six characters, so
  // "upper:'abc'" leaves 'abc' in apostrophes, and Dequote and toUpper turn that into ABC.
  void RunScript(const QString &Text, QVariant &Result) override {
    ++Runs;
    LastScript = Text;
    FError = TScriptErrorMsg();
    if (Text.startsWith(QStringLiteral("fail:"))) {
      // FError is filled before the throw, so the description can still be read once the exception
      // has left this method. For "fail: broken 'x'" it is "broken 'x'".
      FError.ErrorDescription = Text.mid(5).trimmed();
      throw Exception(FError.ErrorDescription);
    }
    Result = Dequote(Text.mid(6).trimmed(), QLatin1Char('\'')).toUpper();
  }
  TScriptErrorMsg ReadLastError() override { return FError; }
  // RunScript takes these apostrophes off again with Dequote, so the two methods must use the same
  // quote character.
  QString QuoteScriptString(const QString &Text) override {
    return QLatin1Char('\'') + Text + QLatin1Char('\'');
  }

private:
  TScriptErrorMsg FError;
};

} // namespace

class Infeed3Values : public ImportFixture {
protected:
  // Imports the lines of the file into one text column "v" (plus "g" for
  // rules that add a column) with one field format, and gives the values.
  QStringList Run(const QByteArray &Lines, const std::function<void(TInfeedFieldFormat &)> &Rule,
                  const QString &Field = QStringLiteral("v")) {
    // Only v is mapped to a file column, so g can get its value from a rule alone.
    TMemoryDataSet table({{"v", F::ftWideString}, {"g", F::ftWideString}});
    TInfeed3ASCII importer;
    Prepare(importer, table, Write("v.csv", Lines), {"v=1"});
    TInfeedFieldFormat *format = importer.FieldFormats().Add();
    format->SetFieldName(Field);
    // The rule runs once the format has its field name and before Execute, so its settings hold
    // from the first row.
    Rule(*format);
    importer.Execute();
    // A null comes back as an empty string here, so an expected "" does not tell a null from an
    // empty text.
    QStringList values;
    for (size_t i = 0; i < table.Rows.size(); ++i)
      values.append(table.Value(static_cast<int>(i), Field).toString());
    return values;
  }
};

TEST_F(Infeed3Values, NullValueReplacesNullAndEmptyTextsOnly) {
  // The match covers the whole text and ignores case: "NULL" is replaced and "null x" is kept. The
  // row "abc" stays as it is although a replacement for it exists, which shows that replacements
  // are not applied when a null value is set.
  EXPECT_EQ(Run("Null\nNULL\n\"\"\nabc\nnull x\n",
                [](TInfeedFieldFormat &f) {
                  f.SetNullValue(QStringLiteral("N/A"));
                  TInfeedReplacement *r = f.Replacements().Add();
                  r->SetTextToFind(QStringLiteral("abc"));
                  r->SetReplaceWith(QStringLiteral("zzz"));
                }),
            (QStringList{"N/A", "N/A", "N/A", "abc", "null x"}));
  // Two apostrophes stand for the empty text, on every row.
  EXPECT_EQ(Run("Null\nx\nnull\n", [](TInfeedFieldFormat &f) { f.SetNullValue("''"); }),
            (QStringList{"", "x", ""}));
}

TEST_F(Infeed3Values, DefaultAndConstantValues) {
  // The default stands in for both the quoted empty text and the null word, while "x" passes
  // through.
  EXPECT_EQ(Run("\"\"\nNull\nx\n", [](TInfeedFieldFormat &f) { f.SetDefaultValue("dflt"); }),
            (QStringList{"dflt", "dflt", "x"}));
  // The constant wins over the text that the file has for a mapped column.
  EXPECT_EQ(Run("a\nb\n", [](TInfeedFieldFormat &f) { f.SetConstantValue("k"); }),
            (QStringList{"k", "k"}));
  // A constant fills a column the map does not name.
  EXPECT_EQ(Run(
                "a\nb\n", [](TInfeedFieldFormat &f) { f.SetConstantValue("''"); }, "g"),
            (QStringList{"", ""}));
}

TEST_F(Infeed3Values, GeneratorCountsByItsStepAndNothingElseApplies) {
  // The first row gets the start value itself and each later row adds the step: 10, 15, 20. The
  // constant and the quotes are set only to show that a generator overrides them.
  EXPECT_EQ(Run(
                "a\nb\nc\n",
                [](TInfeedFieldFormat &f) {
                  f.SetGeneratorValue(10);
                  f.SetGeneratorStep(5);
                  f.SetConstantValue(QStringLiteral("k"));
                  f.SetQuoteAction(qaAdd);
                  f.SetLeftQuote(QStringLiteral("<"));
                },
                "g"),
            (QStringList{"10", "15", "20"}));
  EXPECT_EQ(Run("a\nb\n",
                [](TInfeedFieldFormat &f) {
                  // The cast must come before the shift, since shifting a plain 32-bit int by 40
                  // is undefined. The start value does not fit in 32 bits, so the test also fails
                  // if the counter is narrowed, and the step of -1 checks counting down.
                  f.SetGeneratorValue((qint64(1) << 40));
                  f.SetGeneratorStep(-1);
                }),
            (QStringList{"1099511627776", "1099511627775"}));
}

TEST_F(Infeed3Values, QuotesCaseAndReplacementsInOrder) {
  // Each side is removed on its own, so "[x" and "x]" lose their single bracket and need no
  // matching partner.
  EXPECT_EQ(Run("[x]\n[x\nx]\n",
                [](TInfeedFieldFormat &f) {
                  f.SetQuoteAction(qaRemove);
                  f.SetLeftQuote("[");
                  f.SetRightQuote("]");
                }),
            (QStringList{"x", "x", "x"}));
  EXPECT_EQ(Run("x\n",
                [](TInfeedFieldFormat &f) {
                  f.SetQuoteAction(qaAdd);
                  f.SetLeftQuote("<<");
                  f.SetRightQuote(">");
                }),
            (QStringList{"<<x>"}));
  // The first letter of each word is raised and the double space survives, so the text is not
  // split and joined again with single spaces.
  EXPECT_EQ(
      Run("hello  big world\n", [](TInfeedFieldFormat &f) { f.SetCharCase(iccUpperFirstWord); }),
      (QStringList{"Hello  Big World"}));
  // Here only the first letter of the whole text is raised and the rest is lowered, so "wORLD"
  // becomes "world".
  EXPECT_EQ(Run("hELLO wORLD\n", [](TInfeedFieldFormat &f) { f.SetCharCase(iccUpperFirst); }),
            (QStringList{"Hello world"}));
  EXPECT_EQ(Run("MiXed\n", [](TInfeedFieldFormat &f) { f.SetCharCase(iccLower); }),
            (QStringList{"mixed"}));
  // Replacements run before quotes and letter case.
  EXPECT_EQ(Run("\"one\r\ntwo\r\nThree\"\n",
                [](TInfeedFieldFormat &f) {
                  TInfeedReplacement *r = f.Replacements().Add();
                  // The text to find names control characters by their codes: #13#10 matches the
                  // CR LF pairs inside the quoted value, giving "one two Three".
                  r->SetTextToFind(QStringLiteral("#13#10"));
                  r->SetReplaceWith(QStringLiteral(" "));
                  TInfeedReplacement *s = f.Replacements().Add();
                  s->SetTextToFind(QStringLiteral("THREE"));
                  s->SetReplaceWith(QStringLiteral("3"));
                  // Without this flag "THREE" would not match "Three", and the result would end in
                  // THREE instead of 3.
                  s->SetIgnoreCase(true);
                  // This entry has no text to find and must be skipped, so "never" may not show up
                  // in the result.
                  TInfeedReplacement *e = f.Replacements().Add();
                  e->SetReplaceWith(QStringLiteral("never"));
                  f.SetCharCase(iccUpper);
                }),
            (QStringList{"ONE TWO 3"}));
}

TEST_F(Infeed3Values, FunctionsAndCharacterSets) {
  EXPECT_EQ(Run("a\n", [](TInfeedFieldFormat &f) { f.SetFunctions(ifShortFileName); }),
            (QStringList{"v.csv"}));
  EXPECT_EQ(Run("a\n", [](TInfeedFieldFormat &f) { f.SetFunctions(ifLongFileName); }),
            (QStringList{FDir.filePath("v.csv")}));
  const QStringList dates = Run("a\n", [](TInfeedFieldFormat &f) { f.SetFunctions(ifDate); });
  ASSERT_EQ(dates.size(), 1);
  EXPECT_EQ(dates[0], QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
      << "the run's short date format yyyy/mm/dd with '-'";
  // OEM and ANSI: the bytes of one code page read in the other.
  EXPECT_EQ(Run("\xc3\xa9\n", [](TInfeedFieldFormat &f) { f.SetCharSet(icsOem); }),
            (QStringList{QString::fromUtf8("\u201a")}));
  // The input is the control character U+0082. Windows-1252 gives its byte 0x82 to U+201A instead,
  // so the character has no counterpart and a question mark is expected.
  EXPECT_EQ(Run("\xc2\x82\n", [](TInfeedFieldFormat &f) { f.SetCharSet(icsAnsi); }),
            (QStringList{QString::fromUtf8("?")}));
}

TEST_F(Infeed3Values, ValueScriptsRunThroughTheEngine) {
  // The engine is declared before both importers that point to it, so it is destroyed after them.
  TTestScriptEngine engine;
  TMemoryDataSet table({{"v", F::ftWideString}});
  TInfeed3ASCII importer;
  Prepare(importer, table, Write("s.csv", "abc\nfail\n"), {"v=1"});
  importer.SetScriptEngine(&engine);
  TInfeedFieldFormat *f = importer.FieldFormats().Add();
  f->SetFieldName(QStringLiteral("v"));
  // The value replaces %v% already quoted, so the first row runs "upper:'abc'" and yields ABC.
  f->SetScript({QStringLiteral("upper:%v%")});
  TInfeedReplacement *r = f->Replacements().Add();
  // The capital B occurs only in the script's result, not in "abc", so A-C proves that
  // replacements work on what the script returned.
  r->SetTextToFind(QStringLiteral("B"));
  r->SetReplaceWith(QStringLiteral("-"));
  f->SetNullValue(QStringLiteral("ignored after a script"));
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Value(0, "v"), QVariant(QStringLiteral("A-C")));
  // The second row holds the word "fail" as data. It sits inside the quotes after "upper:", so it
  // does not trigger the failing branch of the engine.
  EXPECT_EQ(engine.LastScript.trimmed(), QStringLiteral("upper:'fail'"));

  // A failing script writes a line at the script stage; a handler may fail
  // the row.
  TMemoryDataSet table2({{"v", F::ftWideString}});
  TInfeed3ASCII second;
  Prepare(second, table2, Write("f.csv", "x\ny\n"), {"v=1"});
  second.SetScriptEngine(&engine);
  TInfeedFieldFormat *g = second.FieldFormats().Add();
  g->SetFieldName(QStringLiteral("v"));
  g->SetScript({QStringLiteral("fail: broken %v%")});
  std::vector<TInfeedStage> stages;
  second.OnError = [&](TInfeed3 *, TInfeedStage Stage) { stages.push_back(Stage); };
  int asked = 0;
  second.OnScriptExecuteError = [&](TInfeed3 *, const TScriptErrorMsg &Error, const QString &Col,
                                    bool &RaiseError, QString &Message) {
    EXPECT_EQ(Col, QStringLiteral("v"));
    // The counter is raised before the comparison, so the first failure gives false and the run
    // goes on, while the second gives true and Execute throws. That leaves one stored row, from
    // "x".
    RaiseError = ++asked == 2;
    Message = QStringLiteral("refused: ") + Error.ErrorDescription;
  };
  EXPECT_THROW(second.Execute(), Exception) << "a failing rule in the record ends the run";
  EXPECT_EQ(asked, 2);
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages[0], TInfeedStage::Script);
  EXPECT_EQ(table2.Rows.size(), 1u);
}

TEST_F(Infeed3Values, RowColumnsAndTheirTables) {
  TInfeed3ASCII owner;
  TInfeedRow row(&owner);
  // The column trims its own name to "a", but lookups still go by the untrimmed key. The map entry
  // added next ties that key to position 0, and SetValue depends on it.
  TInfeedCol *a = row.Add(QStringLiteral(" a "));
  row.MapNameIdxHash().Add(QStringLiteral(" a "), std::intptr_t(0));
  TInfeedCol *b = row.Add(QStringLiteral("b"));
  EXPECT_EQ(a->Name(), QStringLiteral("a"));
  EXPECT_EQ(row.ColByName(QStringLiteral(" a ")), a);
  EXPECT_EQ(row.ColByName(QStringLiteral("B")), nullptr);
  EXPECT_THROW(row.Add(QStringLiteral("b")), EListError);
  // Two columns exist, so index 2 is the first one past the end.
  EXPECT_THROW(row.Get(2), EListError);
  row.SetValue(QStringLiteral(" a "), QStringLiteral("x"), true);
  row.SetValue(QStringLiteral("b"), QStringLiteral("y"), false); // not mapped: no change
  EXPECT_EQ(a->Value(), QStringLiteral("x"));
  EXPECT_TRUE(a->IsBinary());
  EXPECT_EQ(b->Value(), QString());
  owner.SetDecodeBase64Blobs(true);
  // SGk= is Base64 for "Hi". The same call with decoding off would keep the text as given, as the
  // "x" above shows.
  row.SetValue(QStringLiteral(" a "), QStringLiteral("SGk="), true);
  EXPECT_EQ(a->Value(), QStringLiteral("Hi"));
  // ClearValues empties the values but keeps the columns: one is still counted after the other is
  // deleted, and only Clear removes them all.
  row.ClearValues();
  EXPECT_TRUE(a->Value().isEmpty());
  row.Delete(1);
  EXPECT_EQ(row.ColByName(QStringLiteral("b")), nullptr);
  EXPECT_EQ(row.Count(), 1);
  row.Clear();
  EXPECT_EQ(row.Count(), 0);

  TInfeedFieldFormats formats;
  formats.Add()->SetFieldName(QStringLiteral("Price"));
  // Format names are looked up without regard to case, unlike the row's columns above, and a
  // missing name gives -1.
  EXPECT_EQ(formats.IndexByName(QStringLiteral("PRICE")), 0);
  EXPECT_EQ(formats.IndexByName(QStringLiteral("x")), -1);
  EXPECT_TRUE(formats.Items(0)->IsDefaultValues());
  // A single replacement is enough to make a format count as changed from its defaults.
  formats.Items(0)->Replacements().Add()->SetTextToFind(QStringLiteral("a"));
  EXPECT_FALSE(formats.Items(0)->IsDefaultValues());
  // The search compares the text to find, the replacement and the case flag, and "A" does not
  // match the stored "a".
  EXPECT_TRUE(formats.Items(0)->Replacements().ItemExists("a", "", false));
  EXPECT_FALSE(formats.Items(0)->Replacements().ItemExists("A", "", false));
  TInfeedFieldFormats copy;
  copy.Assign(formats);
  EXPECT_EQ(copy.Items(0)->Replacements().Count(), 1);
  // The display name joins the text to find and its replacement with " - ", so an empty
  // replacement leaves the trailing space.
  EXPECT_EQ(copy.Items(0)->Replacements().Items(0)->DisplayName(), QStringLiteral("a - "));

  TInfeedFormats f;
  EXPECT_EQ(f.BooleanTrue(), QStringList{QStringLiteral("True")});
  EXPECT_EQ(f.BooleanFalse(), QStringList{QStringLiteral("False")});
  EXPECT_EQ(f.NullValues(), QStringList{QStringLiteral("Null")});
  EXPECT_EQ(f.DecimalSeparator(), FormatSettings.DecimalSeparator);
}

TEST_F(Infeed3Values, BooleanAndUnknownTypes) {
  TMemoryDataSet table({{"b", F::ftBoolean}, {"x", F::ftVariant}});
  TInfeed3ASCII importer;
  Prepare(importer, table, Write("b.csv", "TRUE,1\nfalse,\nmaybe,\n"), {"b=1", "x=2"});
  QStringList errors;
  importer.OnImportErrorAdv = [&](TInfeed3 *Sender) { errors.append(Sender->LastError()); };
  importer.Execute();
  ASSERT_EQ(table.Rows.size(), 3u);
  EXPECT_EQ(table.Value(0, "b"), QVariant(true));
  EXPECT_EQ(table.Value(1, "b"), QVariant(false));
  EXPECT_TRUE(table.Value(2, "b").isNull());
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral("Line 1: Unknown field type")))
      << errors[0].toStdString();
  EXPECT_TRUE(
      errors[1].endsWith(QStringLiteral("Line 3: The value \"maybe\" is not a boolean value")))
      << errors[1].toStdString();
}
