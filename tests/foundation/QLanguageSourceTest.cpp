#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/QCustomLocalizer.h"
#include "foundation/localization/QLocalizeUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {
QByteArray ReadAll(const QString &fileName) {
  QFile f(fileName);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

void WriteAll(const QString &fileName, const QByteArray &bytes) {
  QFile f(fileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

struct DecodeCase {
  const char *value;
  const char *expected;
};

class LanguageValueDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LanguageValueDecoding, ReadsTheValueSyntax) {
  EXPECT_EQ(DecodeLanguageValue(QString::fromUtf8(GetParam().value)),
            QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageValueDecoding,
    ::testing::Values(DecodeCase{"\"first\"#13#10\"second\"", "first\r\nsecond"},
                      DecodeCase{"#65#66", "AB"}, DecodeCase{"\"say \"\"hi\"\"\"", "say \"hi\""},
                      DecodeCase{"plain text", "plain text"}, DecodeCase{"\"open", "open"},
                      DecodeCase{"\"quoted\" rest", "quoted"}, DecodeCase{"\"\"", ""},
                      DecodeCase{"#65x#66", "AB"}, DecodeCase{"#65601", "A"},
                      DecodeCase{"\"", "\""}, DecodeCase{"x\"y\"", "x\"y\""}));

TEST(LanguageValueDecoding, BadCodeNumberRaisesConversionError) {
  EXPECT_THROW(DecodeLanguageValue(QStringLiteral("#99999999999")), EConvertError);
}

TEST(LanguageValueEncoding, WritesControlCharactersAsCodesAndRoundTrips) {
  EXPECT_EQ(EncodeLanguageValue(QStringLiteral("a\r\nb")), QStringLiteral("\"a\"#13#10\"b\""));
  EXPECT_EQ(EncodeLanguageValue(QString()), QStringLiteral("\"\""));
  EXPECT_EQ(EncodeLanguageValue(QStringLiteral("end\r\n")), QStringLiteral("\"end\"#13#10\"\""));
  EXPECT_EQ(EncodeLanguageValue(QStringLiteral("\tx")), QStringLiteral("\"\"#9\"x\""));
  EXPECT_EQ(EncodeLanguageValue(QStringLiteral("q\"q")), QStringLiteral("\"q\"\"q\""));
  for (const QString &text :
       {QStringLiteral("\tx"), QStringLiteral("a\r\nb\r\n"), QStringLiteral("\"quoted\""),
        QStringLiteral("Größe #1"), QString(QChar(1)) + QStringLiteral("x")})
    EXPECT_EQ(DecodeLanguageValue(EncodeLanguageValue(text)), text);
}

TEST(CommaListNormalization, DecodesLiteralElementsAndQuotesThem) {
  EXPECT_EQ(NormalizeCommaList(QStringLiteral("one,\"a\"#13#10\"b\",two")),
            QStringLiteral("one,\"a\r\nb\",two"));
  EXPECT_EQ(NormalizeCommaList(QStringLiteral("\"x,y\",z")), QStringLiteral("\"x,y\",z"));
  EXPECT_EQ(CommaTextToStrings(NormalizeCommaList(QStringLiteral("\"say \"\"hi\"\"\",b"))),
            (QStringList{QStringLiteral("say \"hi\""), QStringLiteral("b")}));
}

TEST(CommaText, RoundTripsItemsWithBlanksCommasAndQuotes) {
  const QStringList items{QStringLiteral("plain"), QStringLiteral("with blank"),
                          QStringLiteral("a,b"), QStringLiteral("q\"q"), QString()};
  EXPECT_EQ(StringsToCommaText(items), QStringLiteral("plain,\"with blank\",\"a,b\",\"q\"\"q\","));
  EXPECT_EQ(CommaTextToStrings(StringsToCommaText(items)), items);
}

class LanguageFileTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(LanguageFileTest, ReadsUtf8Utf16AndAnsiFilesAndWritesUtf16WithBom) {
  const QString text =
      QStringLiteral("; comment\r\nignored=before sections\r\n[General Settings]\r\n"
                     "LanguageName=Deutsch\r\n[message strings]\r\n"
                     "  sQuit = \"Beenden\"#13#10\"jetzt\"  \r\nsSize=Größe\r\n");
  QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
  struct {
    const char *name;
    QByteArray bytes;
  } files[] = {
      {"utf8.lng", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {"utf16le.lng", QByteArray("\xFF\xFE") + QByteArray(le(text))},
      {"utf16be.lng", QByteArray("\xFE\xFF") + QByteArray(be(text))},
      {"ansi.lng", text.toLatin1()},
  };
  for (auto &f : files) {
    SCOPED_TRACE(f.name);
    WriteAll(Path(f.name), f.bytes);
    TQLanguageFile file(Path(f.name));
    EXPECT_EQ(file.ReadString(QStringLiteral("Message Strings"), QStringLiteral("SQUIT"), {}),
              QStringLiteral("Beenden\r\njetzt"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Message Strings"), QStringLiteral("sSize"), {}),
              QStringLiteral("Größe"));
    EXPECT_FALSE(file.SectionExists(QStringLiteral("ignored")));

    file.SetUseUnicodeLngFile(true);
    file.WriteString(QStringLiteral("Message Strings"), QStringLiteral("sNew"),
                     QStringLiteral("zwei\r\nZeilen"));
    const QByteArray written = ReadAll(Path(f.name));
    ASSERT_TRUE(written.startsWith("\xFF\xFE"));
    TQLanguageFile again(Path(f.name));
    EXPECT_EQ(again.ReadString(QStringLiteral("message strings"), QStringLiteral("sNew"), {}),
              QStringLiteral("zwei\r\nZeilen"));
    EXPECT_EQ(again.ReadString(QStringLiteral("Message Strings"), QStringLiteral("sQuit"), {}),
              QStringLiteral("Beenden\r\njetzt"));
    EXPECT_EQ(
        again.ReadString(QStringLiteral("General Settings"), QStringLiteral("LanguageName"), {}),
        QStringLiteral("Deutsch"));
  }
}

TEST_F(LanguageFileTest, WritesSectionsInOrderWithEncodedValues) {
  TQLanguageFile file(Path("new.lng"));
  file.SetUseUnicodeLngFile(true);
  file.WriteString(QStringLiteral("A"), QStringLiteral("k1"), QStringLiteral("v1"));
  file.WriteString(QStringLiteral("B"), QStringLiteral("k2"), QStringLiteral("x\ty"));
  file.WriteString(QStringLiteral("a"), QStringLiteral("k3"), QString());
  EXPECT_EQ(file.Text(),
            QStringLiteral("[A]\r\nk1=\"v1\"\r\nk3=\"\"\r\n\r\n[B]\r\nk2=\"x\"#9\"y\"\r\n\r\n"));
  QStringDecoder decoder(QStringDecoder::Utf16LE);
  const QByteArray bytes = ReadAll(Path("new.lng"));
  EXPECT_EQ(QString(decoder(bytes.sliced(2))), file.Text());
}

TEST_F(LanguageFileTest, SectionValuesLeaveOutEmptyTranslations) {
  WriteAll(Path("v.lng"),
           "[Form]\r\nbtOK.Caption=\"Gut\"\r\nbtNo.Caption=\"\"\r\nlb.Caption=Text\r\n");
  TQLanguageFile file(Path("v.lng"));
  QStringList values;
  file.ReadSectionValues(QStringLiteral("form"), values);
  EXPECT_EQ(values,
            (QStringList{QStringLiteral("btOK.Caption=Gut"), QStringLiteral("lb.Caption=Text")}));
  EXPECT_EQ(
      file.ReadString(QStringLiteral("Form"), QStringLiteral("btNo.Caption"), QStringLiteral("x")),
      QString());
  // The default is decoded as well.
  EXPECT_EQ(
      file.ReadString(QStringLiteral("Form"), QStringLiteral("missing"), QStringLiteral("\"q\"")),
      QStringLiteral("q"));
}

TEST_F(LanguageFileTest, AnsiFileIsRewrittenAsUtf16OnFirstWrite) {
  WriteAll(Path("a.lng"), "[S]\r\nk=\xE4\r\n");
  TQLanguageSource source;
  source.SetLanguages({QStringLiteral("Test=") + Path("a.lng")});
  source.SetActiveLanguage(0);
  source.SetFormSection(QStringLiteral("S"));
  EXPECT_EQ(source.LoadString(QStringLiteral("k"), {}), QStringLiteral("ä"));
  source.SaveString(QStringLiteral("k2"), QStringLiteral("v"));
  const QByteArray bytes = ReadAll(Path("a.lng"));
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  TQLanguageFile file(Path("a.lng"));
  EXPECT_EQ(file.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("ä"));
}

TEST_F(LanguageFileTest, WithoutUnicodeFlagFilesAreWrittenInTheAnsiCodePage) {
  TQLanguageSource source;
  source.SetUseUnicodeLngFile(false);
  source.AddLanguage(QStringLiteral("Test"), Path("ansi-out.lng"));
  source.SetActiveLanguage(0);
  source.SetFormSection(QStringLiteral("S"));
  source.SaveString(QStringLiteral("k"), QStringLiteral("Grüße"));
  const QByteArray bytes = ReadAll(Path("ansi-out.lng"));
  EXPECT_EQ(bytes, QByteArray("[S]\r\nk=\"Gr\xFC\xDF"
                              "e\"\r\n\r\n"));
  TQLanguageFile file(Path("ansi-out.lng"));
  EXPECT_EQ(file.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("Grüße"));
}

TEST_F(LanguageFileTest, UnwritableFileRaisesCreateErrorAndKeepsValueInMemory) {
  TQLanguageFile file(dir.filePath(QStringLiteral("missing/sub/x.lng")));
  EXPECT_THROW(file.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")),
               EFCreateError);
  EXPECT_EQ(file.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("v"));
}

// --- the engine ------------------------------------------------------------

class CountingLocalizer : public TQCustomLocalizer {
public:
  using TQCustomLocalizer::TQCustomLocalizer;
  void Localize() override { ++localized; }
  void DeleteExcluded(QObject *) override {}
  int localized = 0;
};

class EngineTest : public LanguageFileTest {
protected:
  void SetUp() override {
    WriteAll(Path("one.lng"), "[General Settings]\r\nLanguageName=One\r\nBiDiMode=7\r\n"
                              "FontCharSet=greek_charset\r\n[S]\r\nk=one\r\n");
    WriteAll(Path("two.lng"), "[General Settings]\r\nLanguageName=Two\r\nBiDiMode=1\r\n"
                              "FontCharSet=NOSUCH\r\n[S]\r\nk=two\r\n");
    // Filled in code, as the application does: the first activation stays silent.
    source.AddLanguage(QStringLiteral("One"), Path("one.lng"));
    source.AddLanguage(QStringLiteral("Two"), Path("two.lng"));
    source.OnLanguageChanging = [this](QObject *, int index, bool &) { changing.append(index); };
    source.OnLanguageChanged = [this](QObject *) { ++changed; };
  }
  TQLanguageSource source;
  QList<int> changing;
  int changed = 0;
};

TEST_F(EngineTest, RejectsIndexesOutsideTheList) {
  for (int bad : {2, -2}) {
    try {
      source.SetActiveLanguage(bad);
      FAIL() << "no error for " << bad;
    } catch (const EQLocalError &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds (%1)").arg(bad));
    }
  }
  EXPECT_EQ(source.ActiveLanguage(), -1);
  EXPECT_THROW(source.GetLanguageName(2), EQLocalError);
  EXPECT_EQ(source.GetLanguageName(-1), QStringLiteral("Original"));
  EXPECT_EQ(source.GetLanguageValue(-1), QString());
}

TEST_F(EngineTest, FirstActivationInCodeIsSilentLaterOnesAreAnnounced) {
  CountingLocalizer localizer(nullptr);
  localizer.SetSource(&source);
  source.SetActiveLanguage(0);
  EXPECT_TRUE(changing.isEmpty());
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(localizer.localized, 1);
  source.SetFormSection(QStringLiteral("S"));
  EXPECT_EQ(source.LoadString(QStringLiteral("k"), {}), QStringLiteral("one"));

  source.SetActiveLanguage(1);
  EXPECT_EQ(changing, QList<int>{1});
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(localizer.localized, 2);
  EXPECT_EQ(source.LoadString(QStringLiteral("k"), {}), QStringLiteral("two"));

  source.SetActiveLanguage(1); // already active: nothing happens
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(localizer.localized, 2);
}

TEST_F(EngineTest, UpdateBracketReplaysOnlyTheLastChange) {
  CountingLocalizer localizer(nullptr);
  localizer.SetSource(&source);
  source.SetActiveLanguage(-1); // marks the source as loaded
  source.BeginUpdate();
  source.SetActiveLanguage(0);
  source.SetActiveLanguage(1);
  EXPECT_EQ(localizer.localized, 0);
  EXPECT_TRUE(changing.isEmpty());
  source.EndUpdate();
  EXPECT_EQ(changing, QList<int>{1});
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(localizer.localized, 1);
  EXPECT_EQ(source.ActiveLanguage(), 1);
  source.SetFormSection(QStringLiteral("S"));
  EXPECT_EQ(source.LoadString(QStringLiteral("k"), {}), QStringLiteral("two"));
}

TEST_F(EngineTest, AssigningLanguagesDeactivates) {
  source.SetActiveLanguage(0);
  ASSERT_NE(source.LangFile(), nullptr);
  source.SetLanguages({QStringLiteral("Only=") + Path("two.lng")});
  EXPECT_EQ(source.ActiveLanguage(), -1);
  EXPECT_EQ(source.LangFile(), nullptr);
}

TEST_F(EngineTest, RefusedChangeKeepsTheOldLanguageOpen) {
  source.SetActiveLanguage(0);
  source.OnLanguageChanging = [](QObject *, int, bool &allow) { allow = false; };
  source.SetActiveLanguage(1);
  EXPECT_EQ(source.ActiveLanguage(), 0);
  source.SetFormSection(QStringLiteral("S"));
  EXPECT_EQ(source.LoadString(QStringLiteral("k"), {}), QStringLiteral("one"));
}

TEST_F(EngineTest, SettingsComeFromGeneralSettings) {
  TQLanguageSettings *settings = source.ActiveSettings();
  EXPECT_EQ(settings->LanguageName(), QStringLiteral("Default"));
  EXPECT_EQ(settings->FontCharSet(), 1);
  source.SetActiveLanguage(0);
  source.SetFormSection(QStringLiteral("S"));
  EXPECT_EQ(settings->LanguageName(), QStringLiteral("One"));
  EXPECT_EQ(settings->BiDiMode(), bdLeftToRight); // 7 is no reading order
  EXPECT_EQ(settings->FontCharSet(), 161);
  EXPECT_EQ(source.FormSection(), QStringLiteral("S"));
  source.SetActiveLanguage(1);
  EXPECT_EQ(settings->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(settings->FontCharSet(), 1);

  settings->SetFontCharSet(204);
  settings->SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_EQ(source.FormSection(), QStringLiteral("S"));
  TQLanguageFile file(Path("two.lng"));
  EXPECT_EQ(file.ReadString(QStringLiteral("General Settings"), QStringLiteral("FontCharSet"), {}),
            QStringLiteral("RUSSIAN_CHARSET"));
  EXPECT_EQ(file.ReadString(QStringLiteral("General Settings"), QStringLiteral("BiDiMode"), {}),
            QStringLiteral("2"));
}

TEST_F(EngineTest, WritesToTheBaseSourceAreRefused) {
  TQCustomLanguageSource base;
  try {
    base.SaveString(QStringLiteral("k"), QStringLiteral("v"));
    FAIL();
  } catch (const EQLocalError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot write to source file (ReadOnly = True)!"));
  }
  EXPECT_THROW(base.Clear(), EQLocalError);
  EXPECT_THROW(base.ClearAll(), EQLocalError);
  EXPECT_THROW(TQLanguageSettings(nullptr), EQLocalError);
}

TEST_F(EngineTest, StreamedLanguageIsAppliedWhenLoadingEnds) {
  CountingLocalizer localizer(nullptr);
  localizer.SetSource(&source);
  source.BeginLoading();
  source.SetActiveLanguage(1);
  EXPECT_EQ(source.ActiveLanguage(), -1);
  source.Loaded();
  EXPECT_EQ(source.ActiveLanguage(), 1);
  EXPECT_EQ(localizer.localized, 1);
  // A source loaded from a stored form announces its changes from then on.
  source.SetActiveLanguage(0);
  EXPECT_EQ(changed, 1);
}

TEST_F(EngineTest, LanguageNamesAndFilesCanBeRenamed) {
  source.SetLanguageName(0, QStringLiteral("Eins"));
  EXPECT_EQ(source.GetLanguageName(0), QStringLiteral("Eins"));
  EXPECT_EQ(source.GetLanguageValue(0), Path("one.lng"));
  source.SetLanguageValue(1, Path("one.lng"));
  EXPECT_EQ(source.GetLanguageFile(1), Path("one.lng"));
  source.SetLanguageName(-1, QStringLiteral("Default"));
  EXPECT_EQ(source.OriginalName(), QStringLiteral("Default"));
  source.SetLanguageValue(-1, QStringLiteral("ignored"));
  EXPECT_EQ(source.GetLanguageValue(-1), QString());
  source.OnGetFileName = [](QObject *, QString &name) { name += QStringLiteral(".x"); };
  EXPECT_EQ(source.GetLanguageFile(0), Path("one.lng") + QStringLiteral(".x"));
  EXPECT_EQ(source.GetLanguageFile(-1), QString());
  EXPECT_THROW(source.SetLanguageName(5, QStringLiteral("x")), EQLocalError);

  TQLanguageSource copy;
  source.SetActiveLanguage(1);
  source.SetSortSections(true);
  copy.Assign(source);
  EXPECT_EQ(copy.Languages(), source.Languages());
  EXPECT_EQ(copy.ActiveLanguage(), 1);
  EXPECT_TRUE(copy.SortSections());
  EXPECT_EQ(copy.LangFile(), nullptr); // the index only, nothing opened
}

TEST_F(EngineTest, LocalizerReportsActiveLanguageAndClearsBeforeSave) {
  CountingLocalizer localizer(nullptr);
  EXPECT_EQ(localizer.LanguageName(), QString());
  localizer.SetSource(&source);
  source.SetActiveLanguage(1);
  EXPECT_EQ(localizer.LanguageName(), QStringLiteral("Two"));
  EXPECT_EQ(localizer.FileName(), Path("two.lng"));
  localizer.SetClearBeforeSave(true);
  source.SetFormSection(QStringLiteral("S"));
  localizer.Save();
  TQLanguageFile file(Path("two.lng"));
  EXPECT_FALSE(file.SectionExists(QStringLiteral("S")));
  EXPECT_TRUE(file.SectionExists(QStringLiteral("General Settings")));
}

TEST_F(EngineTest, MissingLanguageFileBehavesAsEmpty) {
  source.SetLanguages({QStringLiteral("Gone=") + Path("gone.lng")});
  source.SetActiveLanguage(0);
  source.SetFormSection(QStringLiteral("S"));
  EXPECT_EQ(source.LoadString(QStringLiteral("k"), QStringLiteral("built-in")),
            QStringLiteral("built-in"));
}
} // namespace
