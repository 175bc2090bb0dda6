// Keyboard templates: placeholders and the conversion between the styles,
// the working copy's names and save order, and the window's duplicate and
// delete handling.

#include "editor/KeyTempltsF.h"

#include "appcore/MyAppSettings.h"
#include "editor/SQLUniMemo.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/krDialogs.h"

#include "tests/support/Screenshots.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Checks the two placeholder styles against each other. Names are recognised in any letter case
// and written in one fixed spelling: <AUTHOR> gives #Author, and #TIME gives <time>.
TEST(KeyTemplates, StylesConvertAndMarkersCount) {
  struct Case {
    const char *NewStyle, *OldStyle;
  };
  for (const Case &c : {Case{"SELECT <caret> FROM <paste>", "SELECT | FROM #"},
                        Case{"-- <AUTHOR>, <Date> <time>", "-- #Author, #Date #Time"}})
    EXPECT_EQ(KeyTemplateToOldStyle(QLatin1String(c.NewStyle)), QLatin1String(c.OldStyle));
  // A lone # means paste, but #author is one placeholder; taking the # by itself first would give
  // "<paste>author".
  EXPECT_EQ(KeyTemplateToNewStyle(QStringLiteral("-- #author #date #TIME | #")),
            QStringLiteral("-- <author> <date> <time> <caret> <paste>"));
  // markers have no old style and do not come back
  const QString marked = QStringLiteral("IF <marker1> THEN <marker2>");
  // Only the marker goes, not the text around it, which leaves two spaces between IF and THEN.
  EXPECT_EQ(KeyTemplateToOldStyle(marked), QStringLiteral("IF  THEN "));
  EXPECT_EQ(KeyTemplateToNewStyle(KeyTemplateToOldStyle(marked)), QStringLiteral("IF  THEN "));
  // A new marker is numbered after those in the text: two present give <marker3>, an empty text
  // gives <marker1>.
  EXPECT_EQ(KeyPlaceholder(kpMarker, false, marked), QStringLiteral("<marker3>"));
  EXPECT_EQ(KeyPlaceholder(kpMarker, false, QString()), QStringLiteral("<marker1>"));
  // Markers do not exist in the old style, so the answer is an empty string.
  EXPECT_EQ(KeyPlaceholder(kpMarker, true, marked), QString());
  EXPECT_EQ(KeyPlaceholder(kpCursor, true, QString()), QStringLiteral("|"));
  // A lone \n or \r becomes \r\n, and the last line gets an ending as well.
  EXPECT_EQ(NormalizeKeyTemplateLines(QStringLiteral("a\nb\rc")),
            QStringLiteral("a\r\nb\r\nc\r\n"));
}

// Works on the rows the window edits, without the window: names are trimmed, upper-cased and kept
// unique, and Save writes the rows back to the templates.
TEST(KeyTemplates, AddedRowsFollowTheLoadedOnesWhenSaved) {
  TKeyTemplates templates;
  templates.Clear();
  for (const char *name : {"SEL", "INS"}) {
    TKeyTemplate *t = templates.Add();
    t->SetName(QLatin1String(name));
    t->SetActive(true);
    t->SetOldStyle(false);
    t->SetValue(QStringLiteral("x\n"));
  }
  TKeyTemplateRows rows;
  rows.Load(&templates);
  // Loading already normalises line ends, so the text differs from the "x\n" stored above.
  EXPECT_EQ(rows.Rows[0].Value, QStringLiteral("x\r\n"));
  bool duplicate = false;
  // " sel " becomes SEL, which exists: the call returns the index of that row, 0, and sets the
  // flag instead of adding.
  EXPECT_EQ(rows.Add(QStringLiteral(" sel "), duplicate), 0);
  EXPECT_TRUE(duplicate);
  // A blank name is refused with -1, which differs from a duplicate, where a valid index comes
  // back.
  EXPECT_EQ(rows.Add(QStringLiteral("  "), duplicate), -1);
  EXPECT_EQ(rows.Add(QStringLiteral("upd"), duplicate), 2);
  // The flag was true after the first call, so it has to be reset and not merely set on a
  // duplicate.
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(rows.Rows[2].Name, QStringLiteral("UPD"));
  EXPECT_FALSE(rows.Rename(1, QStringLiteral("upd"), duplicate));
  EXPECT_TRUE(duplicate);
  // shown in another order, saved in the loaded order with additions last
  std::swap(rows.Rows[0], rows.Rows[2]);
  // The rows now stand as UPD, INS, SEL. Save must go by where each row came from, not by its
  // present position, to give SEL, INS, UPD.
  rows.Save(&templates);
  ASSERT_EQ(templates.Count(), 3);
  EXPECT_EQ(templates.GetItems(0)->Name(), QStringLiteral("SEL"));
  EXPECT_EQ(templates.GetItems(1)->Name(), QStringLiteral("INS"));
  EXPECT_EQ(templates.GetItems(2)->Name(), QStringLiteral("UPD"));
  // The added row never got a text, and normalising an empty one gives a single line end.
  EXPECT_EQ(templates.GetItems(2)->Value(), QStringLiteral("\r\n"));
}

TEST(KeyTemplates, TheWindowReportsDuplicatesAndConvertsTheText) {
  TKeyTemplates templates;
  templates.Clear();
  TKeyTemplate *sel = templates.Add();
  sel->SetName(QStringLiteral("SEL"));
  sel->SetOldStyle(false);
  sel->SetValue(QStringLiteral("SELECT <caret> FROM <marker1>"));
  TfmKeyTemplate form;
  form.LoadTemplates(&templates);
  EXPECT_TRUE(form.smmExpansion()->Text().startsWith(QStringLiteral("SELECT <caret>")));
  QStringList messages;
  // A dialog blocks its caller, so the hook queues the answer for the dialog's own event loop.
  // Message texts are collected on the way, and mrYes also agrees to a question about deleting.
  SetDialogRunHook([&](QDialog *Dialog) {
    QTimer::singleShot(0, Dialog, [&, Dialog] {
      if (auto *box = qobject_cast<TMessageForm *>(Dialog))
        messages << box->Model().Message;
      Dialog->done(mrYes);
    });
  });
  // Stands in for the name prompt: it fills in the value and returns true, as if the user had
  // accepted.
  form.OnInputQuery = [](const QString &, const QString &, QString &Value) {
    Value = QStringLiteral("ins");
    return true;
  };
  form.AddTemplate();
  ASSERT_EQ(form.Rows().Rows.size(), 2);
  EXPECT_EQ(form.tlTemplates()->currentItem()->text(1), QStringLiteral("INS"));
  EXPECT_FALSE(form.PlaceholderButton(kpMarker)->isEnabled() && form.chOldStyle()->isChecked());
  form.OnInputQuery = [](const QString &, const QString &, QString &Value) {
    Value = QStringLiteral("sel");
    return true;
  };
  form.AddTemplate();
  // A duplicate moves the focus to the row that already has the name, here from INS back to SEL.
  EXPECT_EQ(form.tlTemplates()->currentItem()->text(1), QStringLiteral("SEL"));
  // Exactly one message: adding "ins" raised none, adding "sel" raised this one.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("Template with the same name already exists!"));
  // the old style of the focused row, markers gone
  form.chOldStyle()->click();
  EXPECT_TRUE(form.smmExpansion()->Text().startsWith(QStringLiteral("SELECT | FROM ")));
  EXPECT_FALSE(form.PlaceholderButton(kpMarker)->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(&form, QStringLiteral("KeyTemplates")));
  // deleting the last row focuses the new last one; the only one leaves
  // the editor empty and disabled
  form.FocusRow(1);
  // Row 1 was the last, so the focus has to move up to row 0.
  form.DeleteTemplate();
  EXPECT_EQ(form.tlTemplates()->currentItem()->text(1), QStringLiteral("SEL"));
  form.DeleteTemplate();
  EXPECT_EQ(form.Rows().Rows.size(), 0);
  EXPECT_FALSE(form.smmExpansion()->isEnabled());
  EXPECT_EQ(form.smmExpansion()->Text(), QString());
  // The hook refers to local variables of this test and must be removed before they go away.
  SetDialogRunHook(nullptr);
}

} // namespace

TEST(KeyTemplates, TheWindowOpensInTheListAndTabWalksItFromTopToBottom) {
  TMyAppSettings settings;
  settings.SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly"));
  // ShowKeyTemplates receives no templates here; the window reaches them through the application
  // settings, so these must be set first.
  SetAppSettings(&settings);
  settings.KeyTemplates()->Clear();
  TKeyTemplate *sel = settings.KeyTemplates()->Add();
  sel->SetName(QStringLiteral("SEL"));
  // The new style keeps the marker button enabled; in the old style it is disabled and Tab would
  // skip it.
  sel->SetOldStyle(false);
  sel->SetValue(QStringLiteral("SELECT <caret> FROM <marker1>"));
  QString opened;
  QStringList walk;
  SetDialogRunHook([&](QDialog *Dialog) {
    QTimer::singleShot(0, Dialog, [&, Dialog] {
      // a control without a name goes by its text
      auto name = [](QWidget *w) {
        if (!w)
          return QStringLiteral("<none>");
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && w->objectName().isEmpty())
          return button->text();
        return w->objectName();
      };
      // Taken before any setFocus call, so it shows where the window itself put the focus.
      opened = name(Dialog->focusWidget());
      // Tab from the list, whatever took the focus, to the expansion (which
      // keeps Tab for its text); then from the row below the expansion on
      for (const auto &[start, presses] : {std::pair{"tlTemplates", 9}, {"chOldStyle", 10}}) {
        Dialog->findChild<QWidget *>(QLatin1String(start))->setFocus();
        // One more name than presses is recorded, 10 and then 11, as the starting widget counts
        // too.
        for (int i = 0; i <= presses; ++i) {
          QWidget *w = Dialog->focusWidget();
          walk << name(w);
          if (w && i < presses)
            QTest::keyClick(w, Qt::Key_Tab);
        }
      }
      Dialog->done(mrCancel);
    });
  });
  EXPECT_FALSE(ShowKeyTemplates(nullptr));
  SetDialogRunHook(nullptr);
  // The settings object is local, so the global pointer must not outlive it.
  SetAppSettings(nullptr);
  EXPECT_EQ(opened.toStdString(), "tlTemplates");
  EXPECT_EQ(walk.join(", ").toStdString(),
            "tlTemplates, buAddTemplate, buEditTemplate, buDelTemplate, buResetDefault, As is, "
            "Uppercase, Lowercase, First upper, smmExpansion, "
            "chOldStyle, A&uthor, &Time, &Date, &Cursor, &Clipboard, &Marker, buOK, buCancel, "
            "buHelp, tlTemplates");
}

// Deleting a template with the window's Delete button leaves the texts of
// the others as they were.
TEST(KeyTemplates, DeletingATemplateKeepsTheTextsOfTheOthers) {
  // Deletes the first, middle and last row in turn; for row 1 the templates A=a and C=c must
  // remain, which catches a text that slips to a neighbouring row.
  const struct {
    int row;
    const char *kept;
  } cases[] = {{0, "B=b C=c"}, {1, "A=a C=c"}, {2, "A=a B=b"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    TMyAppSettings settings;
    settings.SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly"));
    SetAppSettings(&settings);
    settings.KeyTemplates()->Clear();
    for (const char *name : {"A", "B", "C"}) {
      TKeyTemplate *t = settings.KeyTemplates()->Add();
      t->SetName(QLatin1String(name));
      t->SetOldStyle(false);
      t->SetValue(QString::fromLatin1(name).toLower());
    }
    SetDialogRunHook([&](QDialog *Dialog) {
      QTimer::singleShot(0, Dialog, [&, Dialog] {
        // The hook runs for the confirmation too, which opens while click() below is still
        // waiting; answering it lets that call return.
        if (qobject_cast<TMessageForm *>(Dialog)) {
          Dialog->done(mrYes);
          return;
        }
        // Whatever is not a message box is taken for the template window, the only other dialog
        // this test opens.
        auto *form = static_cast<TfmKeyTemplate *>(Dialog);
        form->tlTemplates()->setCurrentItem(form->tlTemplates()->topLevelItem(c.row));
        form->findChild<QPushButton *>(QStringLiteral("buDelTemplate"))->click();
        // OK saves the rows to the settings and makes ShowKeyTemplates return true.
        Dialog->done(mrOk);
      });
    });
    EXPECT_TRUE(ShowKeyTemplates(nullptr));
    SetDialogRunHook(nullptr);
    SetAppSettings(nullptr);
    QStringList kept;
    for (int i = 0; i < settings.KeyTemplates()->Count(); ++i)
      kept << settings.KeyTemplates()->GetItems(i)->Name() + QLatin1Char('=') +
                  settings.KeyTemplates()->GetItems(i)->Value().trimmed();
    // Values are compared trimmed because normalising adds a line end: "b" is kept as "b\r\n".
    EXPECT_EQ(kept.join(' ').toStdString(), c.kept);
  }
}
