/*
 * Checks how program texts are looked up by ident in language files, with the built-in text as the
 * fallback. The fixture writes a small language file, adds it and the German one to a
 * TQLanguageSource and installs the hooks through which the free lookup functions reach that
 * source. Until SetActiveLanguage picks an added language, lookups give the built-in text. The
 * hooks are shared by the whole program, so they must be taken down after each test. Messages come
 * from their own section, whatever form section the source is set to, even when several threads
 * ask at once.
 */
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// The path is joined from literals at compile time and points into the source tree, so changes to
// that file's texts can fail the test that reads it.
const QString kGerman = QStringLiteral(TESSALY_SOURCE_DIR "/resources/languages/Deutsch.lng");

// Index 0 is the small test file and index 1 the German one, in the order SetUp adds them. Tests
// pass these numbers to SetActiveLanguage.
class MessageLookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    QFile f(dir.filePath(QStringLiteral("test.lng")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // sGreeting stands in two sections with different texts, so a lookup in the wrong section
    // shows up as "Form text".
    f.write("[message strings]\r\n"
            "sGreeting=\"Hallo\"\r\n"
            "sEmpty=\"\"\r\n"
            "sCount=\"%d Zeilen\"\r\n"
            "sName=\"Name %d\"\r\n"
            "sMoved=\"bei %d: '%s'\"\r\n"
            "sIndexed=\"bei %1:d: '%0:s'\"\r\n"
            "[fmForm]\r\n"
            "sGreeting=\"Form text\"\r\n");
    // Closed first so that the text is on disk before the source is given the file name.
    f.close();
    source = new TQLanguageSource();
    source->AddLanguage(QStringLiteral("Test"), f.fileName());
    source->AddLanguage(QStringLiteral("Deutsch"), kGerman);
    InstallLanguageSourceHooks(source);
  }
  // Runs even if SetUp stopped early or a test already deleted the source; deleting a null pointer
  // does nothing. Clearing the hooks keeps later tests from calling into a source that is gone.
  void TearDown() override {
    delete source; // unhooks itself
    ReleaseTranslateResStringHook();
    SetLocalizedStringHook(nullptr);
    SetMessageStringHook(nullptr);
  }
  QTemporaryDir dir;
  TQLanguageSource *source = nullptr;
};

TEST(MessageLookup, WithoutHookGivesBuiltInText) {
  // This test does not use the fixture, so it clears the hook itself rather than count on what ran
  // before.
  SetMessageStringHook(nullptr);
  EXPECT_EQ(GetMessageString(QStringLiteral("sOK"), QStringLiteral("OK")), QStringLiteral("OK"));
  EXPECT_EQ(GetMessageStringFmt(QStringLiteral("sN"), QStringLiteral("%d rows"), {3}),
            QStringLiteral("3 rows"));
  EXPECT_EQ(GetLocalizedString(QStringLiteral("sOK"), QStringLiteral("OK")), QStringLiteral("OK"));
}

TEST_F(MessageLookupTest, BuiltInLanguageGivesBuiltInTexts) {
  EXPECT_EQ(GetMessageString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hello"));
}

TEST_F(MessageLookupTest, ActiveLanguageAnswersAllThreeFamilies) {
  source->SetActiveLanguage(0);
  // The ident is in capitals while the file has sGreeting: idents match without regard to case.
  EXPECT_EQ(GetMessageString(QStringLiteral("SGREETING"), QStringLiteral("Hello")),
            QStringLiteral("Hallo"));
  EXPECT_EQ(LocalizeMessage(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hallo"));
  EXPECT_EQ(GetLocalizedString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hallo"));
  EXPECT_EQ(TranslateResString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hallo"));
  // Missing key: the built-in text; an empty translation is a translation.
  EXPECT_EQ(GetMessageString(QStringLiteral("sMissing"), QStringLiteral("Missing")),
            QStringLiteral("Missing"));
  EXPECT_EQ(GetMessageString(QStringLiteral("sEmpty"), QStringLiteral("Not empty")), QString());
  // A built-in text in the value syntax is decoded while a language is active.
  EXPECT_EQ(GetMessageString(QStringLiteral("sMissing"), QStringLiteral("\"quoted\"")),
            QStringLiteral("quoted"));
}

TEST_F(MessageLookupTest, ATranslationThatDoesNotFitItsValues) {
  source->SetActiveLanguage(0);
  EXPECT_EQ(GetMessageStringFmt(QStringLiteral("sCount"), QStringLiteral("%d rows"), {12}),
            QStringLiteral("12 Zeilen"));
  // A string does not fit %d. This family then gives the translation with its placeholder
  // unfilled, instead of raising or going back to the built-in text.
  EXPECT_EQ(GetMessageStringFmt(QStringLiteral("sCount"), QStringLiteral("%d rows"),
                                {QStringLiteral("twelve")}),
            QStringLiteral("%d Zeilen"));
  EXPECT_EQ(GetMessageStringFmt(QStringLiteral("sCount"), QStringLiteral("%d rows"), {}),
            QStringLiteral("%d Zeilen"));
  // The other families show the built-in text with the values where the
  // translation does not fit them, and let an error of the built-in text
  // through.
  using TFmt = QString (*)(const QString &, const QString &, const TVarRecList &);
  // The translation is tried first, then the built-in text. With "many", "%d Zeilen" fails and "%s
  // rows" gives "many rows"; with no values both fail and the error comes out. sMoved swaps the
  // placeholders without indexes, so its values do not fit, while %1:d and %0:s in sIndexed pick
  // theirs by position and give "bei 4: 't'".
  const struct {
    const char *Ident, *BuiltIn;
    TVarRecList Args;
    const char *Expected; // null: the error reaches the caller
  } cases[] = {
      {"sCount", "%d rows", {12}, "12 Zeilen"},
      {"sCount", "%s rows", {QStringLiteral("many")}, "many rows"},
      {"sCount", "%s rows", {}, nullptr},
      {"sCount", "%d rows", {QStringLiteral("x")}, nullptr},
      {"sMoved", "'%s' at %d", {QStringLiteral("t"), 4}, "'t' at 4"},
      {"sIndexed", "'%s' at %d", {QStringLiteral("t"), 4}, "bei 4: 't'"},
      {"sMissing", "%s of %d", {QStringLiteral("a"), 2}, "a of 2"},
  };
  for (TFmt format : {TFmt(&GetLocalizedStringFmt), TFmt(&TranslateFmt)})
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Ident) + " " + c.BuiltIn);
      const QString ident = QString::fromLatin1(c.Ident);
      const QString builtIn = QString::fromLatin1(c.BuiltIn);
      if (c.Expected)
        EXPECT_EQ(format(ident, builtIn, c.Args), QString::fromUtf8(c.Expected));
      else
        EXPECT_THROW(format(ident, builtIn, c.Args), EConvertError);
    }
}

TEST_F(MessageLookupTest, LookupLeavesTheCurrentSectionAlone) {
  source->SetActiveLanguage(0);
  source->SetFormSection(QStringLiteral("fmForm"));
  // The form section has this ident too, but a message lookup neither reads that section nor
  // changes which one is current. LoadString does follow the current section.
  EXPECT_EQ(GetMessageString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hallo"));
  EXPECT_EQ(source->FormSection(), QStringLiteral("fmForm"));
  EXPECT_EQ(source->LoadString(QStringLiteral("sGreeting"), {}), QStringLiteral("Form text"));
}

TEST_F(MessageLookupTest, ShippedGermanLanguageAnswers) {
  source->SetActiveLanguage(1);
  EXPECT_EQ(source->ActiveSettings()->LanguageName(), QStringLiteral("Deutsch"));
  EXPECT_EQ(GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel")),
            QStringLiteral("Abbrechen"));
  // The built-in text is empty, so this answer can only come from the file. The line break inside
  // it is decoded to \r\n.
  EXPECT_EQ(GetMessageString(QStringLiteral("sUncommitedTransaction"), QString()),
            QStringLiteral("Die Transaktion ist noch offen.\r\nFestschreiben oder zurücknehmen?"));
}

TEST_F(MessageLookupTest, AfterShutdownTranslateResStringGivesBuiltInTexts) {
  source->SetActiveLanguage(0);
  // Releases only the resource string family; the message lookup below still translates.
  ReleaseTranslateResStringHook();
  EXPECT_EQ(TranslateResString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hello"));
  EXPECT_EQ(GetMessageString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hallo"));
  delete source;
  // Keeps TearDown from deleting the source a second time.
  source = nullptr;
  // The message hook stays installed and answers built-in texts without a source.
  EXPECT_EQ(GetMessageString(QStringLiteral("sGreeting"), QStringLiteral("Hello")),
            QStringLiteral("Hello"));
}

// Four threads look up a message while the main thread changes section and language. Both "Hallo"
// and "Hello" are right, depending on the language at that moment; "Form text" would mean a worker
// read the section the main thread had set.
TEST_F(MessageLookupTest, WorkerLookupsNeverGetAnotherSectionsText) {
  source->SetActiveLanguage(0);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      while (!stop.load()) {
        const QString text = GetMessageString(QStringLiteral("sGreeting"), QStringLiteral("Hello"));
        if (text != QLatin1String("Hallo") && text != QLatin1String("Hello"))
          ++wrong;
      }
    });
  // Meanwhile the main thread localizes a window: switches sections and reads,
  // and switches languages back and forth.
  for (int i = 0; i < 2000; ++i) {
    source->SetFormSection(QStringLiteral("fmForm"));
    // The default equals the translation in fmForm, so the answer is the same whichever language
    // is active. EXPECT rather than ASSERT matters here: returning early would destroy threads
    // that are not joined, which ends the program.
    EXPECT_EQ(source->LoadString(QStringLiteral("sGreeting"), QStringLiteral("Form text")),
              QStringLiteral("Form text"));
    source->SetFormSection(QStringLiteral("Other"));
    // Switches every 200 rounds: -1 at 0, 400 and so on, language 0 at 200, 600 and so on.
    if (i % 200 == 0)
      source->SetActiveLanguage(i % 400 == 0 ? -1 : 0);
  }
  // The workers use stop, wrong and source by reference, so they must be joined before these go
  // away. After the joins the count is final.
  stop = true;
  for (std::thread &w : workers)
    w.join();
  EXPECT_EQ(wrong.load(), 0);
}
} // namespace
