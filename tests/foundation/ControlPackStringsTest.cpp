/*
 * Checks how the texts of the control library follow the language of the program.
 * LocalizeDevExpressStrings goes through a table of resources and language keys, asks the
 * installed hook for each key and stores the answers as replacements, which ControlPackText, the
 * message dialog and the toolkit's own dialogs then show. The hook and the replacements are
 * global, so the fixture resets them around each test. A change to gLanguage takes effect only
 * with the next LocalizeDevExpressStrings call.
 */
#include "foundation/localization/ControlPackStrings.h"

#include "foundation/forms/krDialogs.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// The language of the test: the keys it knows and the keys it was asked for.
QHash<QString, QString> gLanguage;
// Keys in the order they were asked for, repeats included, so its size is the number of lookups.
QStringList gAsked;

// Stands in for the language file: it notes the key and returns its translation, or the built-in
// text if there is none.
QString TestLanguage(const QString &key, const QString &builtIn) {
  gAsked << key;
  return gLanguage.value(key, builtIn);
}

class ControlPackStringsTest : public ::testing::Test {
protected:
  // Replacements left by an earlier test would hide the controls' own texts, so they are cleared
  // before the hook is installed.
  void SetUp() override {
    gLanguage.clear();
    gAsked.clear();
    ClearResourceStringReplacements();
    SetLocalizedStringHook(&TestLanguage);
  }
  void TearDown() override {
    SetLocalizedStringHook(nullptr);
    ClearResourceStringReplacements();
  }
};

// Lists a resource once for each of its rows, so a resource entered twice appears twice.
QStringList ResourcesOfKey(const char *key) {
  QStringList result;
  for (const TControlPackString &row : ControlPackStringTable())
    if (QString::fromLatin1(row.Key) == QString::fromLatin1(key))
      result << QString::fromLatin1(row.Resource);
  return result;
}

} // namespace

TEST_F(ControlPackStringsTest, TheTableHasItsRowsAndKeys) {
  const QList<TControlPackString> &table = ControlPackStringTable();
  EXPECT_EQ(table.size(), 205);
  QSet<QString> resources;
  QHash<QString, int> keys;
  int differing = 0;
  for (const TControlPackString &row : table) {
    resources.insert(S(row.Resource));
    ++keys[S(row.Key)];
    differing += row.ControlText ? 1 : 0;
  }
  // One less than the rows, because Filter.sFB_Blank has two of them.
  EXPECT_EQ(resources.size(), 204);
  EXPECT_EQ(ResourcesOfKey("sFB_Blank"), QStringList({S("Filter.sFB_Blank"), S("Filter.sFB_Blank")}));
  const struct {
    const char *key;
    int rows;
  } shared[] = {{"sOK", 5},  {"sCancel", 5}, {"sHelp", 3}, {"sYes", 2},
                {"sNo", 2},  {"sAbort", 2},  {"sAll", 2},  {"sAddRemoveButtons", 2}};
  for (const auto &s : shared)
    EXPECT_EQ(keys.value(S(s.key)), s.rows) << s.key;
  // The keys exactly as the language files have them.
  EXPECT_EQ(keys.value(S("sSBarDELETE ")), 1);
  EXPECT_EQ(keys.value(S("sSBarDELETE")), 0);
  EXPECT_EQ(keys.value(S("sSBarTOOLBARS&ars:")), 1);
  // Rows that carry a text of the control itself, different from the built-in one, as with
  // "&Repeat" and "&Retry".
  EXPECT_EQ(differing, 15);
}

TEST_F(ControlPackStringsTest, BuiltInTextsReplaceTheControlsOwnWhereTheLanguageHasNone) {
  // Before the first language change the controls show their own texts.
  EXPECT_EQ(ControlPackText(SMsgDlgRetry), S("&Repeat"));
  EXPECT_EQ(ControlPackText(S("Bars.sCustomize")), S("&Customize..."));
  LocalizeDevExpressStrings();
  EXPECT_EQ(ControlPackText(SMsgDlgRetry), S("&Retry"));
  EXPECT_EQ(ControlPackText(SMsgDlgDetails), S("Details"));
  EXPECT_EQ(ControlPackText(S("Bars.sCustomize")), S("Customize..."));
  EXPECT_EQ(ControlPackText(S("Filter.sCF_NotEqual")), S("does not equal"));
  // An unknown resource gives an empty text and raises nothing.
  EXPECT_EQ(ControlPackText(S("Unknown")), QString());
  // The message dialog reads the same table.
  const TMessageFormModel m = TMessageFormModel::Standard(
      S("m"), mtError, MsgDlgButton(mbRetry) | MsgDlgButton(mbIgnore) | MsgDlgButton(mbDetails),
      S("details"));
  QStringList captions;
  for (const TMessageFormButton &b : m.Buttons)
    captions << b.Caption;
  // The captions come in the dialog's button order, not in the order of the flags above.
  EXPECT_EQ(captions, QStringList({S("&Retry"), S("&Skip"), S("Details")}));
  // A placeholder stays for the control to fill.
  EXPECT_EQ(ControlPackText(S("Bars.sSBarWANTTODELETETOOLBAR")),
            S("Are you sure you want to delete the '%s' toolbar?"));
}

TEST_F(ControlPackStringsTest, OneTranslationChangesEveryTextOfItsKey) {
  gLanguage.insert(S("sOK"), S("Gut"));
  gLanguage.insert(S("sSBarDELETE "), S("L\u00f6schen"));
  gLanguage.insert(S("sSBarTOOLBARS&ars:"), S("Symbolleisten:"));
  LocalizeDevExpressStrings();
  const QStringList ok = ResourcesOfKey("sOK");
  ASSERT_EQ(ok.size(), 5);
  for (const QString &resource : ok)
    EXPECT_EQ(ControlPackText(resource), S("Gut")) << resource.toStdString();
  EXPECT_EQ(MsgDlgButtonCaption(mbOK), S("Gut"));
  EXPECT_EQ(ControlPackText(S("Bars.sSBarDELETE")), QString::fromUtf8("L\u00f6schen"));
  EXPECT_EQ(ControlPackText(S("Bars.sSBarTOOLBARS")), S("Symbolleisten:"));
  EXPECT_EQ(ControlPackText(S("FilterDialog.sCF_OKBtn")), S("OK")); // a key of its own
  EXPECT_TRUE(gAsked.contains(S("sSBarDELETE ")));
  EXPECT_FALSE(gAsked.contains(S("sSBarDELETE")));
  // One lookup for each of the 205 rows, so a shared key such as sOK is asked for again at each of
  // its rows.
  EXPECT_EQ(gAsked.size(), 205);

  // A second language overwrites the first; a key it lacks falls back.
  gLanguage.clear();
  LocalizeDevExpressStrings();
  EXPECT_EQ(MsgDlgButtonCaption(mbOK), S("OK"));
}

// The toolkit's own message boxes, button boxes and file dialogs take the
// language's button texts, those of the program's message dialog; where it
// has none, or back to the built-in language, they keep their own (with
// their accelerators).
TEST_F(ControlPackStringsTest, TheToolkitsOwnDialogsTakeTheLanguagesButtonTexts) {
  // Collects the captions of the buttons that would show with the dialog. They are sorted because
  // the order of buttons in a box depends on the platform style.
  const auto texts = [](QWidget *dialog) {
    QStringList result;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
      if (button->isVisibleTo(dialog))
        result << button->text();
    result.sort();
    return result;
  };
  // Builds new dialogs on each call, so they pick up the texts in force at that moment, and joins
  // the captions into one string to compare.
  const auto dialogs = [&texts] {
    QStringList seen;
    QMessageBox box(QMessageBox::Question, S("t"), S("m"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll |
                        QMessageBox::NoToAll | QMessageBox::Cancel);
    seen << texts(&box).join(S("|"));
    QDialog dialog;
    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Close | QDialogButtonBox::Retry, &dialog);
    seen << texts(buttons).join(S("|"));
    QFileDialog files;
    // A native file dialog would have no button box widget to find, so Qt's own is requested.
    files.setOption(QFileDialog::DontUseNativeDialog);
    seen << files.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->text();
    return seen.join(S(" / ")).toStdString();
  };
  gLanguage.insert(S("sCancel"), S("Abbrechen"));
  gLanguage.insert(S("sYes"), S("&Ja"));
  gLanguage.insert(S("sNo"), S("&Nein"));
  gLanguage.insert(S("sYesForAll"), S("Ja f\u00fcr &alle"));
  gLanguage.insert(S("sRetry"), S("&Wiederholen"));
  LocalizeDevExpressStrings();
  // "No to All", "Close" and "OK" have no entry in this language and keep the toolkit's texts
  // beside the translated ones.
  EXPECT_EQ(dialogs(), "&Ja|&Nein|Abbrechen|Ja f\u00fcr &alle|N&o to All / "
                       "&Wiederholen|Close|OK / Abbrechen");
  // With the language emptied, the next run must take the translations back out, accelerators such
  // as "&Yes" included.
  gLanguage.clear();
  LocalizeDevExpressStrings();
  EXPECT_EQ(dialogs(), "&No|&Yes|Cancel|N&o to All|Yes to &All / Close|OK|Retry / Cancel");
}
