// The small dialogs and frames: the breakpoint properties with the server
// kind's checks and the shared recent list, the byte calculator frame, the
// border colour frame.

#include "frames/BreakpointPropsF.h"
#include "frames/ByteCalculatorFm.h"
#include "frames/ExportBorderColorFm.h"
#include "frames/controls/cxComboPopupEdit.h"

#include "appcore/MyServer.h"
#include "editor/SQLUniMemo.h"
#include "foundation/localization/VantixCommonFunx.h"

#include "tests/frames/FramesTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/SettingsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A server kind whose debugger takes conditions with ">" and assignments
// with ":=" only.
class CheckingServer : public TMyServer {
public:
  // Looks at the text alone: "total" is refused, "total > 10" passes.
  bool TestBreakpointCondition(const QString &Source, QObject *) override {
    return Source.contains(u'>');
  }
  // In the same way "x = 1" is refused and "x := 1" passes.
  bool TestBreakpointEvaluation(const QString &Source, QObject *) override {
    return Source.contains(QStringLiteral(":="));
  }
};

// The texts of the labels of a dialog (the message boxes').
QString LabelsOf(QDialog *Dialog) {
  QStringList texts;
  for (QLabel *label : Dialog->findChildren<QLabel *>())
    texts << label->text();
  return texts.join(u'\n');
}

TEST(BreakpointProps, AnInvalidConditionKeepsTheDialogOpen) {
  TRegistryFileScope registry;
  EnsureTestAppConsts();
  // Nothing hands this object to the breakpoints or the dialog, yet its two checks decide what the
  // dialog accepts, so it has to live as long as the dialog runs.
  CheckingServer kind;
  TBreakpoints breakpoints;
  TBreakpoint *breakpoint = breakpoints.Add(4, bpsEnabled);
  breakpoint->SetLine(4);
  breakpoint->SetName(QStringLiteral("p_total"));
  breakpoint->Passes = 3;
  QStringList messages;
  int step = 0;
  // Called for the properties dialog and for each message box it raises. The zero timer puts the
  // work off until the dialog's event loop runs. Dialog is captured by value because the parameter
  // is gone by then, while the other locals outlive the blocking call below.
  SetDialogRunHook([&](QDialog *Dialog) {
    QTimer::singleShot(0, Dialog, [&, Dialog] {
      auto *form = qobject_cast<TfmBreakpointProps *>(Dialog);
      if (!form) { // a message box
        messages << LabelsOf(Dialog);
        // This runs in a loop nested inside form->done(): closing the box lets done() return to
        // the step that called it.
        Dialog->reject();
        return;
      }
      if (step++ == 0) {
        EXPECT_EQ(form->edAddress()->text(), QStringLiteral("p_total"));
        // Lines are stored from zero and shown from one, so 4 appears as 5.
        EXPECT_EQ(form->edLine()->text(), QStringLiteral("5"));
        EXPECT_EQ(form->sePasses()->value(), 3);
        EXPECT_TRUE(tessaly::test::SaveScreenshots(form, QStringLiteral("BreakpointProps")));
      }
      // The message quotes 'total', so the spaces around it are trimmed before the check.
      form->meCondition()->setEditText(QStringLiteral("  total  "));
      form->meEval()->setEditText(QStringLiteral("x := 1"));
      form->done(mrOk);
      EXPECT_TRUE(form->isVisible()) << "the invalid condition keeps it open";
      form->meCondition()->setEditText(QStringLiteral(" total > 10 "));
      form->meEval()->setEditText(QStringLiteral("x = 1"));
      form->done(mrOk);
      EXPECT_TRUE(form->isVisible()) << "the invalid expression keeps it open";
      // The condition is checked and stored before the expression is looked at, so a refused
      // expression does not undo it.
      EXPECT_EQ(breakpoint->Condition(), QStringLiteral("total > 10")) << "stored already";
      form->meEval()->setEditText(QStringLiteral("x := 1"));
      form->sePasses()->setValue(8);
      form->chBreak()->setChecked(false);
      // Both texts are valid now, so this third attempt closes the dialog.
      form->done(mrOk);
    });
  });
  // Blocks until the dialog closes, so the steps above have all run when it returns.
  EXPECT_TRUE(EditBreakpointProperties(breakpoint));
  SetDialogRunHook(nullptr);
  // One message for each of the two refused attempts. Stopping here on another count keeps the
  // indexes below in range.
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].contains(QStringLiteral(
      "Breakpoint condition 'total' is invalid. It should be a boolean SQL expression.")))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[1].contains(QStringLiteral(
      "Eval expression 'x = 1' is invalid. It should be a SQL assignment operation.")));
  EXPECT_EQ(breakpoint->EvalExpression, QStringLiteral("x := 1"));
  EXPECT_EQ(breakpoint->Passes, 8);
  EXPECT_FALSE(breakpoint->Break);
  // both texts went on the one list, the expression last (on top)
  TStringList recent;
  LoadMruList(&recent, BreakpointPropsMruKey());
  ASSERT_GE(recent.Count(), 2);
  EXPECT_EQ(recent.Get(0), QStringLiteral("x := 1"));
  EXPECT_EQ(recent.Get(1), QStringLiteral("total > 10"));
  // The hook is gone by now, so a null breakpoint has to be turned away before a dialog opens.
  EXPECT_FALSE(EditBreakpointProperties(nullptr));
}

TEST(ByteCalculatorFrame, SplitsTheValueAndPutsTheResultBack) {
  QWidget window;
  auto *frame = CreateFrame<TByteCalculatorFrame>(&window);
  window.resize(360, 40);
  window.show();
  EXPECT_EQ(frame->laName()->text(), QStringLiteral("-=Unknown caption=-"));
  // Setting the callback asks for the caption at once; until then the label shows its placeholder.
  frame->SetOnGetLabelCaption(
      [](TByteCalculatorFrame *, QString &Caption) { Caption = QStringLiteral("Max rows"); });
  EXPECT_EQ(frame->laName()->text(), QStringLiteral("Max rows"));
  // 1073741825 is 1024 * 1024 * 1024 + 1, so it splits into one gigabyte and one byte with zeros
  // between.
  frame->SetByteValue(1073741825);
  frame->cpeBytes()->PopupButton()->click();
  ASSERT_TRUE(frame->cpeBytes()->PopupControlMode());
  EXPECT_EQ(frame->seGigabytes()->value(), 1);
  EXPECT_EQ(frame->seMegabytes()->value(), 0);
  EXPECT_EQ(frame->seKilobytes()->value(), 0);
  EXPECT_EQ(frame->seBytes()->value(), 1);
  frame->seGigabytes()->setValue(2);
  // 2 * 1073741824 + 1 = 2147483649. The result follows the spin boxes at once, before OK, and
  // needs more than 32 bits.
  EXPECT_EQ(frame->laBValue()->text(), QStringLiteral("Result: 2147483649 bytes"));
  frame->buOK()->click();
  EXPECT_FALSE(frame->cpeBytes()->PopupControlMode());
  EXPECT_EQ(frame->cpeBytes()->Combo()->currentText(), QStringLiteral("2147483649"));
  // The edit keeps the full number as text, but reading it as a value gives -1 above 2147483647.
  EXPECT_EQ(frame->ByteValue(), -1) << "2^31 or more is no 32-bit value";
  frame->SetByteValue(-1);
  // -1 stands for DEFAULT in both directions.
  EXPECT_EQ(frame->cpeBytes()->Combo()->currentText(), QStringLiteral("DEFAULT"));
  EXPECT_EQ(frame->ByteValue(), -1);
  // the edit takes digits only
  QLineEdit *edit = frame->cpeBytes()->Combo()->lineEdit();
  // Focus events arrive only in an active window, so the test waits for that before it moves the
  // focus.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // If the combo already had the focus, setFocus would cause no focus-in event and DEFAULT would
  // stay.
  frame->cpeBytes()->Combo()->clearFocus();
  frame->cpeBytes()->Combo()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit->text(), QString()) << "entering it clears DEFAULT";
  QTest::keyClicks(frame->cpeBytes()->Combo(), QStringLiteral("1a2"));
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  EXPECT_EQ(frame->ByteValue(), 12);
}

TEST(ExportBorderColorFrame, TheColourFollowsTheBorderChoice) {
  TExportBorderColorFrame frame;
  int changes = 0;
  frame.OnChange = [&](QObject *) { ++changes; };
  EXPECT_EQ(frame.BorderColor(), QColor(Qt::black));
  EXPECT_TRUE(frame.chUseBorder()->isChecked());
  QColor offered;
  // Answers in place of a colour dialog: it notes the colour offered and returns red as the
  // choice.
  frame.OnChooseColor = [&](const QColor &Current) {
    offered = Current;
    return QColor(Qt::red);
  };
  // An alpha of 40 makes the colour see-through, so the test can tell that the chooser gets it
  // without the alpha.
  frame.SetBorderColor(QColor(0, 0, 255, 40));
  frame.buBorderColor()->click();
  EXPECT_EQ(offered, QColor(0, 0, 255)) << "offered opaque";
  EXPECT_EQ(frame.BorderColor(), QColor(Qt::red));
  frame.chUseBorder()->setChecked(false);
  EXPECT_FALSE(frame.buBorderColor()->isEnabled());
  EXPECT_FALSE(frame.shBorderColor()->isEnabled());
  // Three things were altered above, the set blue, the chosen red and the cleared box, but only
  // two are reported.
  EXPECT_EQ(changes, 2);
  frame.SetEnabled(false);
  EXPECT_FALSE(frame.chUseBorder()->isEnabled());
  // Enabling the frame must look at the check box again and not simply switch every control on.
  frame.SetEnabled(true);
  EXPECT_TRUE(frame.chUseBorder()->isEnabled());
  EXPECT_FALSE(frame.buBorderColor()->isEnabled()) << "no border, no colour";
}

} // namespace
