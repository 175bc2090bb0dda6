/*
 * Checks the message and input dialogs by running them for real and answering them from inside
 * their own event loops. The modal calls block, so a test first creates a DialogAnswer, which
 * installs a run hook, and then makes the call; the action it holds presses buttons or keys, and
 * the call's return value is compared. Button sets, captions and default choices are also checked
 * straight on TMessageFormModel, without running a dialog. The run hook, show handler, string
 * replacements and language hooks are shared state outside the tests, so they are reset when a
 * scope or test ends.
 */
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/ControlPackStrings.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Answers the next dialog that runs: the action gets the dialog once it is shown.
class DialogAnswer {
public:
  // The hook fires before the dialog's event loop is running, so the action is queued with a zero
  // timer and runs once that loop turns. Passing the dialog as the timer's context drops the call
  // if the dialog is destroyed first.
  explicit DialogAnswer(std::function<void(QDialog *)> action) {
    SetDialogRunHook([action](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [dialog, action] {
        // The action runs to its end before the closing timer is queued, so a click or key press
        // sets the result first. A dialog that is still visible then ends with -99, a value that
        // none of the button results here uses, so an unanswered dialog shows up as a failed
        // comparison.
        action(dialog);
        // Anything the action left open is closed, so a test never hangs.
        QTimer::singleShot(0, dialog, [dialog] {
          if (dialog->isVisible())
            dialog->done(-99);
        });
      });
    });
  }
  // Clears the hook without restoring an earlier one. When two answers live in the same scope, the
  // later one is in force, and after it is destroyed no answer is installed.
  ~DialogAnswer() { SetDialogRunHook(nullptr); }
};

std::function<void(QDialog *)> Click(const char *name) {
  // Captures only the pointer, so the name has to outlive the dialog; string literals do.
  return [name](QDialog *d) {
    auto *b = d->findChild<QPushButton *>(QString::fromLatin1(name));
    // ASSERT_NE leaves only this lambda, not the test. The dialog then stays open until
    // DialogAnswer closes it with -99, so the caller's comparison fails as well.
    ASSERT_NE(b, nullptr) << name;
    b->click();
  };
}

// Collects the internal names instead of the captions, so comparisons don't depend on the
// language. The dialog's buttons carry the same names as object names, which is how findChild
// reaches them.
QStringList Names(const TMessageFormModel &m) {
  QStringList names;
  for (const TMessageFormButton &b : m.Buttons)
    names << b.Name;
  return names;
}

class MessageDialogTest : public ::testing::Test {
protected:
  // Clearing both before and after a test keeps replaced strings from leaking in from, or out to,
  // other tests in the same process.
  void SetUp() override { ClearResourceStringReplacements(); }
  void TearDown() override { ClearResourceStringReplacements(); }
};

// The button order comes from the model, not from the order in which the flags are combined: the
// last case starts with YesToAll yet expects OK first. Without a Cancel button the cancel choice
// falls to No, as in mbYesNo, or to OK, as in the last case. Abort, Retry and Ignore have no such
// choice and give mrNone.
TEST_F(MessageDialogTest, ModelTakesKindsInFixedOrderWithDefaultAndCancel) {
  struct Case {
    TMsgDlgButtons buttons;
    QStringList names;
    int defaultResult;
    int cancelResult;
  } cases[] = {
      {mbYesNo, {"Yes", "No"}, mrYes, mrNo},
      {mbOKCancel, {"OK", "Cancel"}, mrOk, mrCancel},
      {mbYesNoCancel, {"Yes", "No", "Cancel"}, mrYes, mrCancel},
      {mbAbortRetryIgnore, {"Abort", "Retry", "Ignore"}, mrRetry, mrNone},
      {TMsgDlgButtons(MsgDlgButton(mbYesToAll) | MsgDlgButton(mbAll) | MsgDlgButton(mbNoToAll) |
                      MsgDlgButton(mbHelp) | MsgDlgButton(mbOK)),
       {"OK", "All", "NoToAll", "YesToAll", "Help"},
       mrOk,
       mrOk},
  };
  for (const Case &c : cases) {
    const TMessageFormModel m =
        TMessageFormModel::Standard(QStringLiteral("m"), mtConfirmation, c.buttons);
    EXPECT_EQ(Names(m), c.names);
    EXPECT_EQ(m.DefaultResult(), c.defaultResult);
    EXPECT_EQ(m.CancelResult(), c.cancelResult);
  }
}

TEST_F(MessageDialogTest, ModelCaptionsResultsAndTitles) {
  // 0x0FFF sets the low twelve bits, one for each button kind, so the index in the lists below is
  // also the position in the model's fixed order. A details text is passed because the Details
  // button depends on it.
  const TMessageFormModel m =
      TMessageFormModel::Standard(QStringLiteral("m"), mtWarning, 0x0FFF, QStringLiteral("d"));
  const QStringList captions{"&Yes",        "&No",          "OK",    "Cancel",
                             "A&bort",      "&Repeat",      "S&kip", "&All",
                             "No &for all", "Yes for a&ll", "&Help", "&Details >>"};
  // The last two entries, Help and Details, have result 0: they carry no answer of their own.
  const QList<int> results{6, 7, 1, 2, 3, 4, 5, 12, 13, 14, 0, 0};
  ASSERT_EQ(m.Buttons.size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(m.Buttons[i].Caption, captions[i]);
    EXPECT_EQ(m.Buttons[i].Result, results[i]);
  }
  EXPECT_TRUE(m.HasDetails);
  EXPECT_EQ(MsgDlgTitle(mtWarning), QStringLiteral("Warning"));
  EXPECT_EQ(MsgDlgTitle(mtError), QStringLiteral("Error"));
  EXPECT_EQ(MsgDlgTitle(mtInformation), QStringLiteral("Information"));
  EXPECT_EQ(MsgDlgTitle(mtConfirmation), QStringLiteral("Question"));
  EXPECT_FALSE(TMessageFormModel::Standard(QString(), mtCustom, mbOKButton).HasIcon);
  // Details need both the kind and a text.
  EXPECT_FALSE(TMessageFormModel::Standard(QString(), mtError, mbOKButton | MsgDlgButton(mbDetails))
                   .HasDetails);
}

// Custom results are 101 plus the position, so Commit gives 101 and Rollback 102. This keeps them
// apart from the standard results, which go up to 14 here. CancelIndex is -1 because no custom
// button counts as the cancel choice.
TEST_F(MessageDialogTest, CustomButtonsCountFrom101WithSecondAsDefault) {
  const TMessageFormModel m =
      TMessageFormModel::CustomButtons(QStringLiteral("Commit?"), mtConfirmation,
                                       {QStringLiteral("Commit"), QStringLiteral("Rollback")});
  ASSERT_EQ(m.Buttons.size(), 2);
  EXPECT_EQ(m.Buttons[0].Result, 101);
  EXPECT_EQ(m.Buttons[1].Result, 102);
  EXPECT_EQ(m.DefaultResult(), 102);
  EXPECT_EQ(m.CancelIndex, -1);

  for (const char *name : {"Button1", "Button2"}) {
    DialogAnswer answer(Click(name));
    const int expected = QLatin1String(name) == QLatin1String("Button1") ? 101 : 102;
    EXPECT_EQ(MessageDlgCustomButtons(QStringLiteral("Commit?"), mtConfirmation,
                                      {QStringLiteral("Commit"), QStringLiteral("Rollback")}),
              expected);
  }
  {
    // Closing the window gives mrCancel even though no button carries that result, so callers must
    // be ready for a value outside the 101 range.
    DialogAnswer answer([](QDialog *d) { d->close(); });
    EXPECT_EQ(MessageDlgCustomButtons(QStringLiteral("x"), mtConfirmation, {QStringLiteral("A")}),
              mrCancel);
  }
}

TEST_F(MessageDialogTest, EachButtonEndsTheDialogWithItsResult) {
  struct Case {
    TMsgDlgButtons buttons;
    const char *button;
    int result;
  } cases[] = {{mbYesNo, "Yes", mrYes},
               {mbYesNo, "No", mrNo},
               {mbYesNoCancel, "Cancel", mrCancel},
               {mbOKCancel, "OK", mrOk},
               {mbAbortRetryIgnore, "Abort", mrAbort},
               {mbAbortRetryIgnore, "Retry", mrRetry},
               {mbAbortRetryIgnore, "Ignore", mrIgnore},
               {TMsgDlgButtons(MsgDlgButton(mbAll)), "All", mrAll},
               {TMsgDlgButtons(MsgDlgButton(mbNoToAll)), "NoToAll", mrNoToAll},
               {TMsgDlgButtons(MsgDlgButton(mbYesToAll)), "YesToAll", mrYesToAll}};
  for (const Case &c : cases) {
    // Created anew in each pass, since the button to press differs; its destructor clears the hook
    // before the next pass.
    DialogAnswer answer(Click(c.button));
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Question"), mtConfirmation, c.buttons, 0), c.result)
        << c.button;
  }
  // Has to come after the loop, because the answers in there clear the hook when they are
  // destroyed. Closing a Yes/No dialog reports mrCancel, not mrNo, although No is the model's
  // cancel choice.
  DialogAnswer closeBox([](QDialog *d) { d->close(); });
  EXPECT_EQ(MessageDlgEx(QStringLiteral("Question"), mtConfirmation, mbYesNo, 0), mrCancel);
}

TEST_F(MessageDialogTest, EnterTakesDefaultAndEscapeTheCancelChoice) {
  {
    // The key goes to the dialog itself, not to a button, so it is the default button that
    // decides. With false as the second argument Return picks No, with true it picks Yes.
    DialogAnswer answer([](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); });
    EXPECT_FALSE(ConfirmYesNoDefault(QStringLiteral("Delete?"), false));
  }
  {
    DialogAnswer answer([](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); });
    EXPECT_TRUE(ConfirmYesNoDefault(QStringLiteral("Delete?"), true));
  }
  {
    DialogAnswer answer([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Save?")), mrCancel);
  }
  {
    DialogAnswer answer([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Sure?"))); // no is the cancel choice
  }
  {
    // Without a cancel choice Escape does nothing; the helper closes the dialog afterwards.
    DialogAnswer answer([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(MessageDlgEx(QStringLiteral("Failed"), mtError, mbAbortRetryIgnore, 0), -99);
  }
  {
    DialogAnswer answer([](QDialog *d) {
      // The cast relies on the confirm helpers running a TMessageForm. Default and focus are
      // compared separately, because a focused button could otherwise take Return in place of the
      // default one.
      auto *form = static_cast<TMessageForm *>(d);
      EXPECT_EQ(form->DefaultButton()->objectName(), QStringLiteral("Cancel"));
      EXPECT_EQ(form->focusWidget(), form->DefaultButton());
      EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("OK"))->isDefault());
      QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_FALSE(ConfirmOkCancelDefault(QStringLiteral("Go?"), false, true));
  }
}

TEST_F(MessageDialogTest, CheckBoxStateComesBackWhateverButtonIsPressed) {
  for (bool initial : {false, true}) {
    bool checked = initial;
    // Flipping the state makes an updated value distinguishable from an untouched one: starting
    // from true, checked has to come back as false. No is pressed to show that a negative answer
    // hands the state back too.
    DialogAnswer answer([initial](QDialog *d) {
      auto *box = d->findChild<QCheckBox *>(QStringLiteral("chBox"));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->isChecked(), initial);
      EXPECT_EQ(box->text(), QStringLiteral("Don't ask again"));
      EXPECT_LT(box->geometry().bottom(),
                d->findChild<QPushButton *>(QStringLiteral("No"))->geometry().top());
      box->setChecked(!initial);
      d->findChild<QPushButton *>(QStringLiteral("No"))->click();
    });
    EXPECT_EQ(MessageDlgCheck(QStringLiteral("Quit?"), mtConfirmation, mbYesNo, QString(),
                              QStringLiteral("Don't ask again"), checked),
              mrNo);
    EXPECT_EQ(checked, !initial);
  }
  bool checked = false;
  // The custom variant returns the button's number and the check state independently, here 101
  // together with true.
  DialogAnswer answer([](QDialog *d) {
    d->findChild<QCheckBox *>(QStringLiteral("chBox"))->setChecked(true);
    d->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
  });
  EXPECT_EQ(MessageDlgCustomButtonsCheck(QStringLiteral("Commit?"), mtConfirmation,
                                         {QStringLiteral("Commit"), QStringLiteral("Rollback")},
                                         checked, QStringLiteral("Remember")),
            101);
  EXPECT_TRUE(checked);
}

TEST_F(MessageDialogTest, DetailsShowAndHide) {
  {
    DialogAnswer answer([](QDialog *d) {
      auto *form = static_cast<TMessageForm *>(d);
      // With an empty details text neither the button nor the memo is created, so code using
      // Memo() must expect null.
      EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("Details")), nullptr);
      EXPECT_EQ(form->Memo(), nullptr);
      form->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    ShowErrorMessage(QStringLiteral("Failed"), QString());
  }
  DialogAnswer answer([](QDialog *d) {
    auto *form = static_cast<TMessageForm *>(d);
    auto *details = form->findChild<QPushButton *>(QStringLiteral("Details"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->text(), QStringLiteral("&Details >>"));
    ASSERT_NE(form->Memo(), nullptr);
    EXPECT_EQ(form->Memo()->toPlainText(), QStringLiteral("ERROR 1146 (42S02): no table"));
    EXPECT_TRUE(form->Memo()->isReadOnly());
    const int closedHeight = form->height();
    // The memo lies below the visible area until the button opens it.
    EXPECT_GE(form->Memo()->y(), closedHeight);
    EXPECT_FALSE(form->Detailed());
    details->click();
    EXPECT_TRUE(form->Detailed());
    EXPECT_EQ(details->text(), QStringLiteral("&Details <<"));
    // Opening only makes the form taller by the memo's height. If the closed form were 150 high
    // and the memo 100, it would be 250 when open and 150 again after the second click.
    EXPECT_EQ(form->height(), closedHeight + form->MemoHeight());
    EXPECT_LE(form->Memo()->geometry().bottom(), form->height());
    details->click();
    EXPECT_EQ(details->text(), QStringLiteral("&Details >>"));
    EXPECT_EQ(form->height(), closedHeight);
    form->findChild<QPushButton *>(QStringLiteral("OK"))->click();
  });
  ShowErrorMessage(QStringLiteral("Failed"), QStringLiteral("ERROR 1146 (42S02): no table"));

  // Takes over the hook while the earlier answer is still in scope, so it must come after the call
  // that the earlier one serves. The last argument of ShowErrorMessage opens the details at once,
  // without a click.
  DialogAnswer expanded([](QDialog *d) {
    EXPECT_TRUE(static_cast<TMessageForm *>(d)->Detailed());
    d->findChild<QPushButton *>(QStringLiteral("OK"))->click();
  });
  ShowErrorMessage(QStringLiteral("Failed"), QStringLiteral("details"), true);
}

TEST_F(MessageDialogTest, LongLineWrapsAtHalfTheScreen) {
  // Neither form is run, so wrapping has to be settled during construction, from the text alone.
  TMessageForm shortForm(
      TMessageFormModel::Standard(QStringLiteral("short"), mtInformation, mbOKButton));
  EXPECT_FALSE(shortForm.Wrap());
  TMessageForm longForm(TMessageFormModel::Standard(
      QString(400, QLatin1Char('w')) + QStringLiteral(" end"), mtInformation, mbOKButton));
  EXPECT_TRUE(longForm.Wrap());
  EXPECT_TRUE(longForm.MessageLabel()->wordWrap());
}

TEST_F(MessageDialogTest, ShowHandlerRunsForEveryDialog) {
  QStringList shown;
  // The handler holds a reference to the local list, so it is removed before the test ends; a
  // later dialog would otherwise write to a destroyed list.
  SetDialogShowHandler([&shown](QWidget *w) { shown << w->windowTitle(); });
  DialogAnswer answer(Click("OK"));
  ShowWarningMessage(QStringLiteral("careful"));
  SetDialogShowHandler(nullptr);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Warning")});
}

TEST_F(MessageDialogTest, LanguageChangeRetranslatesTitlesAndButtons) {
  TQLanguageSource source;
  // The path is joined by the compiler, so the directory macro must expand to a string literal. As
  // the first language added, this one gets index 0, while -1 selects the built-in language.
  source.AddLanguage(QStringLiteral("Deutsch"),
                     QStringLiteral(TESSALY_SOURCE_DIR "/resources/languages/Deutsch.lng"));
  // The hooks receive the address of a local object, so they must be taken out again before the
  // test returns. The checks in between use EXPECT, which carries on after a failure and so still
  // reaches that cleanup.
  InstallLanguageSourceHooks(&source);
  source.OnLanguageChanged = [](QObject *) { LocalizeDevExpressStrings(); };
  source.SetActiveLanguage(-1);
  source.SetActiveLanguage(0);
  // Built after the switch, so that title and captions are looked up in the active language.
  // Details is at index 3 because it follows Yes, No and Cancel in the fixed order.
  TMessageFormModel m =
      TMessageFormModel::Standard(QStringLiteral("m"), mtConfirmation,
                                  mbYesNoCancel | MsgDlgButton(mbDetails), QStringLiteral("d"));
  EXPECT_EQ(m.Title, QStringLiteral("Frage"));
  EXPECT_EQ(m.Buttons[0].Caption, QStringLiteral("&Ja"));
  EXPECT_EQ(m.Buttons[2].Caption, QStringLiteral("Abbrechen"));
  EXPECT_EQ(m.Buttons[3].Caption, QStringLiteral("Details"));
  {
    DialogAnswer answer([](QDialog *d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Fehler"));
      d->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    ShowErrorMessage(QStringLiteral("x"));
  }
  source.SetActiveLanguage(-1);
  // The model is built again to pick up the language change. The hooks are still installed, so the
  // caption is Yes without the ampersand that the plain caption test expects.
  m = TMessageFormModel::Standard(QStringLiteral("m"), mtConfirmation, mbYesNo);
  // Back to the built-in language: the lookup answers the identifiers' built-in texts.
  EXPECT_EQ(m.Title, QStringLiteral("Question"));
  EXPECT_EQ(m.Buttons[0].Caption, QStringLiteral("Yes"));
  SetMessageStringHook(nullptr);
  SetLocalizedStringHook(nullptr);
  ReleaseTranslateResStringHook();
}

TEST_F(MessageDialogTest, InputQueryGivesEditedTextOnlyOnOk) {
  QString value = QStringLiteral("old");
  {
    DialogAnswer answer([](QDialog *d) {
      auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->maxLength(), 255);
      // The old text arrives fully selected, so typing would replace it.
      EXPECT_EQ(edit->selectedText(), QStringLiteral("old"));
      edit->setText(QStringLiteral("new name"));
      d->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    EXPECT_TRUE(InputQueryStr(QStringLiteral("Rename"), QStringLiteral("Name:"), value));
    EXPECT_EQ(value, QStringLiteral("new name"));
  }
  {
    DialogAnswer answer([](QDialog *d) {
      d->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("ignored"));
      d->findChild<QPushButton *>(QStringLiteral("Cancel"))->click();
    });
    // After Cancel the typed text is dropped and the default passed in is returned.
    EXPECT_EQ(
        InputBoxStr(QStringLiteral("Rename"), QStringLiteral("Name:"), QStringLiteral("dflt")),
        QStringLiteral("dflt"));
  }
  {
    DialogAnswer answer([](QDialog *d) {
      auto *edit = d->findChild<QLineEdit *>(QStringLiteral("Edit"));
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      // Passing a mask character switches the field to password mode. The displayed text differs
      // from what was typed, yet the caller receives the real input.
      QTest::keyClicks(edit, QStringLiteral("secret"));
      EXPECT_NE(edit->displayText(), QStringLiteral("secret"));
      d->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    QString password;
    EXPECT_TRUE(InputQueryStr(QStringLiteral("Login"), QStringLiteral("Password:"), password,
                              QLatin1Char('*')));
    EXPECT_EQ(password, QStringLiteral("secret"));
  }
  int number = 5;
  DialogAnswer answer([](QDialog *d) {
    // The number query also names its editor Edit, but it is a QSpinBox, so the lookup has to ask
    // for that type.
    auto *spin = d->findChild<QSpinBox *>(QStringLiteral("Edit"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 5);
    spin->setValue(42);
    d->findChild<QPushButton *>(QStringLiteral("OK"))->click();
  });
  EXPECT_TRUE(InputQueryInt(QStringLiteral("Limit"), QStringLiteral("Rows:"), number));
  EXPECT_EQ(number, 42);
}
} // namespace
