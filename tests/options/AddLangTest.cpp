/*
 * These tests drive the options dialogs for program languages and shortcuts without a user. Every
 * test shares one queue of steps. A test queues its steps first and then calls the function or
 * clicks the button that opens a dialog; the hook set in SetUp hands that dialog the oldest step,
 * which fills it in and closes it. Because the dialogs are modal, the opening call returns only
 * after its step has run, so the results can be checked on the next line. Steps have to be queued
 * in the order in which the dialogs will open.
 */
#include "options/AddLangF.h"
#include "options/MyOptionsF.h"

#include "tests/options/OptionsTestSupport.h"

#include "foundation/core/AppSettingsClasses.h"
#include "shell/OkCancelFr.h"
#include "tests/support/Screenshots.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

namespace {

class LanguageDialogs : public OptionsTest {
protected:
  // The base SetUp runs first, since the hook and the language file are added on top of what it
  // prepares.
  void SetUp() override {
    OptionsTest::SetUp();
    // Each dialog runs the next step; without one it is cancelled.
    SetDialogRunHook([this](QDialog *dialog) {
      // The hook only queues the step: a timer of zero delay fires when the event loop next turns,
      // which is after the hook has returned. With the dialog as its context object, the call is
      // dropped if the dialog is destroyed before that.
      QTimer::singleShot(0, dialog, [this, dialog] {
        if (Steps.isEmpty()) {
          dialog->reject();
          return;
        }
        // The step leaves the queue before it runs, so a dialog opened while it is still running
        // gets the following step and not the same one again.
        Steps.takeFirst()(dialog);
        // A step that leaves its dialog open would keep the modal loop running and hang the test,
        // so the dialog is cancelled for it.
        if (dialog->isVisible())
          dialog->reject();
      });
    });
    FileName = Dir.filePath(QStringLiteral("Deutsch.lng"));
    // The file object is local: its destructor flushes and closes the file at the end of SetUp,
    // before a dialog reads the name from it.
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General Settings]\r\nLanguageName=Deutsch\r\nTranslator=T. Test\r\n");
  }
  // The event goes straight to the target and is handled before sendEvent returns, so the key
  // field can be checked on the next line and needs no focus.
  static void Press(QWidget *target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
  }

  // Steps still to run, oldest first. An empty queue after the last dialog shows that each queued
  // step found its dialog.
  QList<std::function<void(QDialog *)>> Steps;
  // Removed from disk with the fixture, together with the language file in it.
  QTemporaryDir Dir;
  QString FileName;
};

} // namespace

TEST_F(LanguageDialogs, TheNameComesFromTheFileUnlessOneWasTyped) {
  TAppLanguage language;
  // The entry arrives filled in, yet the dialog must open with an empty name: adding does not
  // start from the old values.
  language.SetName(QStringLiteral("Old"));
  language.SetFileName(QStringLiteral("/old.lng"));
  Steps << [this](QDialog *dialog) {
    auto *form = static_cast<TfmAddLang *>(dialog);
    EXPECT_EQ(S(form->windowTitle()), "Add Language");
    EXPECT_TRUE(form->edLangName()->text().isEmpty());
    EXPECT_EQ(S(form->InitialDir()), S(Dir.path()));
    EXPECT_FALSE(form->buOK()->isEnabled());
    form->edLangFile()->setText(FileName);
    // Setting the text by code moves no focus, so the handler for leaving the file field is called
    // directly.
    form->edLangFileExit();
    EXPECT_EQ(S(form->edLangName()->text()), "Deutsch");
    EXPECT_TRUE(form->buOK()->isEnabled());
    // A name of blanks keeps OK disabled.
    form->edLangName()->setText(QStringLiteral("   "));
    EXPECT_FALSE(form->buOK()->isEnabled());
    // A typed name is kept.
    form->edLangName()->setText(QStringLiteral("Mine"));
    form->edLangFileExit();
    EXPECT_EQ(S(form->edLangName()->text()), "Mine");
    EXPECT_TRUE(tessaly::test::SaveScreenshots(form, QStringLiteral("AddLanguage")));
    form->done(mrOk);
  };
  // Both fields are written back on OK: the typed name "Mine" and the chosen file, in place of
  // "Old" and "/old.lng".
  ASSERT_TRUE(AddLanguage(&language, Dir.path()));
  EXPECT_EQ(S(language.Name()), "Mine");
  EXPECT_EQ(S(language.FileName()), S(FileName));

  // Cancelling the edit dialog leaves the entry as it was.
  Steps << [](QDialog *dialog) {
    EXPECT_EQ(S(dialog->windowTitle()), "Edit 'Mine' Language");
    auto *form = static_cast<TfmAddLang *>(dialog);
    EXPECT_EQ(S(form->edLangName()->text()), "Mine");
    form->edLangName()->setText(QStringLiteral("Other"));
    // The name is changed before the cancel, so the check after EditLanguage shows that the edit
    // was thrown away and not merely absent.
    form->reject();
  };
  EXPECT_FALSE(EditLanguage(&language, Dir.path()));
  EXPECT_EQ(S(language.Name()), "Mine");
  EXPECT_FALSE(AddLanguage(nullptr, Dir.path()));
}

TEST_F(LanguageDialogs, ThePageAddsReplacesAndEditsRows) {
  auto dialog = std::make_unique<TfmMyOptions>();
  dialog->AfterConstruction();
  dialog->LoadOptions();
  auto *list = Child<QTreeWidget>(dialog.get(), "tlAvailLangs");
  auto *combo = Child<QComboBox>(dialog.get(), "cbActiveLanguage");
  auto *add = Child<QPushButton>(dialog.get(), "buAdd");
  auto *edit = Child<QPushButton>(dialog.get(), "buEdit");
  // Queues the answer for the next language dialog. The strings are captured by value because the
  // step runs after this lambda has returned.
  auto pick = [this](const QString &name, const QString &file) {
    Steps << [name, file](QDialog *d) {
      auto *form = static_cast<TfmAddLang *>(d);
      form->edLangName()->setText(name);
      form->edLangFile()->setText(file);
      form->done(mrOk);
    };
  };
  pick(QStringLiteral("Deutsch"), FileName);
  add->click();
  // Row 0 is the built-in language and row 1 the new one. The combo box keeps the same order, so
  // both counts are 2.
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(combo->count(), 2);
  // The same name again takes the new file in its row.
  pick(QStringLiteral("Deutsch"), QStringLiteral("/other/Deutsch.lng"));
  add->click();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(S(list->topLevelItem(1)->text(1)), "/other/Deutsch.lng");

  // The built-in row cannot be edited; another row can, also by double click.
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_FALSE(edit->isEnabled());
  list->setCurrentItem(list->topLevelItem(1));
  ASSERT_TRUE(edit->isEnabled());
  pick(QStringLiteral("German"), FileName);
  // Emitting the signal stands in for the mouse. The edit dialog has opened and closed by the time
  // the emit returns.
  Q_EMIT list->itemDoubleClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(S(list->topLevelItem(1)->text(0)), "German");
  EXPECT_EQ(S(combo->itemText(1)), "German");
  EXPECT_TRUE(Steps.isEmpty());
}

TEST_F(LanguageDialogs, TheShortcutDialogTakesKeysWithTheirModifiers) {
  TShortCut shortCut = TextToShortCut(QStringLiteral("F5"));
  Steps << [](QDialog *dialog) {
    auto *form = static_cast<TfmShortCutEdit *>(dialog);
    EXPECT_EQ(S(form->edKey()->text()), "F5");
    // A modifier or lock key alone is no shortcut, so the field must keep F5 until a real key
    // arrives.
    Press(form->edKey(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(S(form->edKey()->text()), "F5");
    Press(form->edKey(), Qt::Key_CapsLock, Qt::NoModifier);
    EXPECT_EQ(S(form->edKey()->text()), "F5");
    Press(form->edKey(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(S(form->edKey()->text()), "Ctrl+K");
    // The text puts Shift before Ctrl whatever the order of the flags, and TextToShortCut reads
    // the same spelling back below.
    Press(form->edKey(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(S(form->edKey()->text()), "Shift+Ctrl+F5");
    EXPECT_TRUE(tessaly::test::SaveScreenshots(form, QStringLiteral("EditShortcut")));
    form->done(mrOk);
  };
  ASSERT_TRUE(EditShortCut(shortCut));
  EXPECT_EQ(shortCut, TextToShortCut(QStringLiteral("Shift+Ctrl+F5")));
  Steps << [](QDialog *dialog) {
    Press(static_cast<TfmShortCutEdit *>(dialog)->edKey(), Qt::Key_K, Qt::ControlModifier);
    dialog->reject();
  };
  // The pressed key reached the field, but cancelling must leave the caller's variable at the
  // value of the last OK.
  EXPECT_FALSE(EditShortCut(shortCut));
  EXPECT_EQ(shortCut, TextToShortCut(QStringLiteral("Shift+Ctrl+F5")));

  // The global shortcuts page edits the focused entry through the dialog.
  auto options = std::make_unique<TfmMyOptions>();
  options->AfterConstruction();
  options->LoadOptions();
  auto *tree = Child<QTreeWidget>(options.get(), "tlGlobalShortcuts");
  ASSERT_GT(tree->topLevelItemCount(), 0);
  // The top level holds the groups; the shortcuts are their children, with the name in column 0
  // and the key in column 1.
  QTreeWidgetItem *entry = tree->topLevelItem(0)->child(0);
  ASSERT_NE(entry, nullptr);
  tree->setCurrentItem(entry);
  Steps << [](QDialog *dialog) {
    Press(static_cast<TfmShortCutEdit *>(dialog)->edKey(), Qt::Key_J, Qt::AltModifier);
    dialog->done(mrOk);
  };
  Child<QPushButton>(options.get(), "buEditShortcut")->click();
  EXPECT_EQ(S(entry->text(1)), "Alt+J");
  EXPECT_TRUE(options->ShortCutChanged());
}

TEST_F(LanguageDialogs, AShortcutThatAnotherCommandHasIsGivenOnlyAfterAWarning) {
  auto options = std::make_unique<TfmMyOptions>();
  options->AfterConstruction();
  options->LoadOptions();
  auto *tree = Child<QTreeWidget>(options.get(), "tlGlobalShortcuts");
  // Looks up a shortcut by group and name, because a name alone need not be unique. Returns null
  // when there is none, which the caller asserts on.
  auto find = [tree](const QString &group, const QString &name) -> QTreeWidgetItem * {
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
      if (tree->topLevelItem(g)->text(0) == group)
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
          if (tree->topLevelItem(g)->child(i)->text(0) == name)
            return tree->topLevelItem(g)->child(i);
    return nullptr;
  };
  QTreeWidgetItem *sqlEditor = find(QStringLiteral("Tools"), QStringLiteral("SQL Editor"));
  ASSERT_NE(sqlEditor, nullptr);
  // The case answered with No below compares against this key, so the test stops here if the
  // default is another one.
  ASSERT_EQ(S(sqlEditor->text(1)), "F12");
  tree->setCurrentItem(sqlEditor);
  QStringList asked;
  auto pressKey = [](int key, Qt::KeyboardModifiers modifiers) {
    return [key, modifiers](QDialog *dialog) {
      Press(static_cast<TfmShortCutEdit *>(dialog)->edKey(), key, modifiers);
      dialog->done(mrOk);
    };
  };
  // Makes a step that records the text of a warning and closes it with the given result. The list
  // is captured by reference and has to live until the step has run.
  auto answer = [&asked](int result) {
    return [&asked, result](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      // For a dialog of another class the window title is recorded, so a failure tells which one
      // came up.
      asked << (form ? form->MessageLabel()->text() : dialog->windowTitle());
      dialog->done(result);
    };
  };
  auto *change = Child<QPushButton>(options.get(), "buEditShortcut");

  // F11 is the explorer's: No keeps the old key.
  Steps << pressKey(Qt::Key_F11, Qt::NoModifier) << answer(mrNo);
  // One click uses two steps: the shortcut dialog takes F11, then the warning is answered.
  change->click();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(S(asked[0]), "F11 is already the shortcut of 'View/DB Explorer'. In a window where "
                         "both commands act, the key starts neither of them. Assign it anyway?");
  EXPECT_EQ(S(sqlEditor->text(1)), "F12");

  // Ctrl+N is the key of two commands, both named; Yes gives it.
  Steps << pressKey(Qt::Key_N, Qt::ControlModifier) << answer(mrYes);
  change->click();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].contains(QStringLiteral("'DB Explorer/New Object', 'SQL Editor/Create New "
                                               "Query'")))
      << S(asked[1]);
  EXPECT_EQ(S(sqlEditor->text(1)), "Ctrl+N");

  // A key nobody has, and the entry's own key, are given without a word.
  Steps << pressKey(Qt::Key_J, Qt::AltModifier);
  change->click();
  Steps << pressKey(Qt::Key_J, Qt::AltModifier);
  change->click();
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(S(sqlEditor->text(1)), "Alt+J");
  EXPECT_TRUE(Steps.isEmpty());

  // The edits reach the stored shortcuts with Apply, so those are read only after this click.
  Child<QPushButton>(options.get(), "buApply")->click();
  const TGlobalShortCut *stored = Stored()->Preferences()->GlobalShortCuts()->GetShortCuts(16);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(S(ShortCutToText(stored->ShortCut())), "Alt+J");
}

// Deleting the language chosen in "Choose program language" chooses the
// built-in one, not the language that moved into its place.
TEST_F(LanguageDialogs, DeletingTheChosenLanguageChoosesTheBuiltInOne) {
  // In the first case "Erste" is chosen and deleted; "Zweite" moves up to row 1, yet "Default"
  // must be shown. In the last case "Zweite" is chosen in row 2 and row 1 goes: it moves to row 1
  // and must stay chosen.
  const struct {
    int chosen;  // row of the chosen language
    int deleted; // row deleted
    const char *shown;
  } cases[] = {{1, 1, "Default"}, {2, 2, "Default"}, {2, 1, "Zweite"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.deleted);
    // The settings live through the whole loop, so the languages of the case before are cleared.
    Settings->Localization()->Languages()->Clear();
    for (const char *name : {"Erste", "Zweite"}) {
      auto *language = static_cast<TAppLanguage *>(Settings->Localization()->Languages()->Add());
      language->SetName(QLatin1String(name));
      language->SetFileName(FileName);
    }
    // Languages count from 0 in the settings, but row 0 of the list is the built-in one: row 2 is
    // language 1.
    Settings->Localization()->SetActiveLanguage(c.chosen - 1);
    auto dialog = std::make_unique<TfmMyOptions>();
    dialog->AfterConstruction();
    dialog->LoadOptions();
    auto *list = Child<QTreeWidget>(dialog.get(), "tlAvailLangs");
    auto *combo = Child<QComboBox>(dialog.get(), "cbActiveLanguage");
    ASSERT_EQ(combo->currentIndex(), c.chosen);
    list->setCurrentItem(list->topLevelItem(c.deleted));
    Child<QPushButton>(dialog.get(), "buDelete")->click();
    EXPECT_EQ(S(combo->currentText()), c.shown);
    // The built-in row and two languages make three rows, less the deleted one.
    EXPECT_EQ(list->topLevelItemCount(), 2);
  }
}
