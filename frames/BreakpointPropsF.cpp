/*
 * Edits one breakpoint in a modal dialog. The constructor copies the breakpoint into the controls,
 * and done calls CanClose on OK to check the two expressions and write the values back. A failed
 * check shows a message and leaves the dialog open. The breakpoint is held by plain pointer, so it
 * has to outlive the dialog.
 */
#include "frames/BreakpointPropsF.h"

#include "appcore/BaseServer.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/FindTextF.h"
#include "platform/rtl/SysUtils.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

QString BreakpointPropsMruKey() {
  return SearchMruKey(QStringLiteral("\\BreakpointProps"));
}

TfmBreakpointProps::TfmBreakpointProps(TBreakpoint *Breakpoint, QWidget *Owner)
    : TfmDialog(Owner), FBreakpoint(Breakpoint), FedAddress(new QLineEdit(this)),
      FedLine(new QLineEdit(this)), FmeCondition(new QComboBox(this)),
      FsePasses(new QSpinBox(this)), FmeEval(new QComboBox(this)),
      FchBreak(new QCheckBox(QStringLiteral("&Break"), this)) {
  setObjectName(QStringLiteral("fmBreakpointProps"));
  AssignHelpContext(5523);
  setWindowTitle(QStringLiteral("Breakpoint Properties"));
  FedAddress->setObjectName(QStringLiteral("edAddress"));
  FedAddress->setReadOnly(true);
  FedLine->setObjectName(QStringLiteral("edLine"));
  FedLine->setReadOnly(true);
  FmeCondition->setObjectName(QStringLiteral("meCondition"));
  FmeEval->setObjectName(QStringLiteral("meEval"));
  for (QComboBox *box : {FmeCondition, FmeEval}) {
    box->setEditable(true);
    // Pressing Enter in a box does not add its text to the drop-down; new entries reach the
    // history only through SaveMruText after a successful OK.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(280);
  }
  FsePasses->setObjectName(QStringLiteral("sePasses"));
  // A spin box clamps what it is given, so the pass count shown and stored lies between 0 and
  // 1000000.
  FsePasses->setRange(0, 1000000);
  FchBreak->setObjectName(QStringLiteral("chBreak"));

  auto *place = new QFormLayout;
  place->addRow(QStringLiteral("&Address"), FedAddress);
  place->addRow(QStringLiteral("&Line"), FedLine);
  auto *conditions = new QGroupBox(QStringLiteral(" Conditions "), this);
  auto *conditionsLayout = new QFormLayout(conditions);
  conditionsLayout->addRow(QStringLiteral("&Condition"), FmeCondition);
  conditionsLayout->addRow(QStringLiteral("&Pass count"), FsePasses);
  auto *actions = new QGroupBox(QStringLiteral(" Actions "), this);
  auto *actionsLayout = new QFormLayout(actions);
  actionsLayout->addRow(QStringLiteral("&Eval expression"), FmeEval);
  actionsLayout->addRow(QString(), FchBreak);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CreateFrame<TOkCancelFrame>(this));
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(place);
  layout->addWidget(conditions);
  layout->addWidget(actions);
  layout->addLayout(buttons);

  const QString key = BreakpointPropsMruKey();
  // The history is loaded before the breakpoint's own texts are set, so the edits end up showing
  // the breakpoint's values and not whatever filling the lists left there.
  LoadMruBox(FmeCondition, key);
  LoadMruBox(FmeEval, key);
  FedAddress->setText(Breakpoint->Name());
  FedLine->setText(QString::number(Breakpoint->Line() + 1));
  FmeCondition->setEditText(Breakpoint->Condition());
  FsePasses->setValue(Breakpoint->Passes);
  FchBreak->setChecked(Breakpoint->Break);
  FmeEval->setEditText(Breakpoint->EvalExpression);
}

bool TfmBreakpointProps::CanClose() {
  TBaseServer *kind = GetServerKind();
  const QString condition = FmeCondition->currentText().trimmed();
  // An empty condition is valid and skips the check, as does a missing server kind. The text is
  // trimmed first, so blanks alone count as empty.
  if (!condition.isEmpty() && kind && !kind->TestBreakpointCondition(condition, Debugger)) {
    ShowErrorMessage(
        Format(GetMessageString(QStringLiteral("sInvalidCondition"),
                                QStringLiteral("Breakpoint condition '%s' is invalid. "
                                               "It should be a boolean SQL expression.")),
               {condition}));
    return false;
  }
  FBreakpoint->SetCondition(condition);
  const QString evaluation = FmeEval->currentText().trimmed();
  if (!evaluation.isEmpty() && kind && !kind->TestBreakpointEvaluation(evaluation, Debugger)) {
    ShowErrorMessage(
        Format(GetMessageString(QStringLiteral("sInvalidEvaluation"),
                                QStringLiteral("Eval expression '%s' is invalid. It "
                                               "should be a SQL assignment operation.")),
               {evaluation}));
    return false;
  }
  FBreakpoint->EvalExpression = evaluation;
  FBreakpoint->Passes = FsePasses->value();
  FBreakpoint->Break = FchBreak->isChecked();
  const QString key = BreakpointPropsMruKey();
  // Both texts go under the one key that fills both boxes, so a condition used here is later
  // offered as an eval expression too.
  SaveMruText(condition, key);
  SaveMruText(evaluation, key);
  return true;
}

// QDialog sends accept and reject through done, which makes this the one gate for closing.
// Returning without the base call keeps the dialog open; any result other than mrOk passes
// unchecked and writes nothing.
void TfmBreakpointProps::done(int Result) {
  if (Result == mrOk && !CanClose())
    return;
  TfmDialog::done(Result);
}

bool EditBreakpointProperties(TBreakpoint *Breakpoint, QWidget *Owner) {
  if (!Breakpoint)
    return false;
  // The unique_ptr destroys the dialog once the modal loop has ended, even with an owner set.
  // Debugger is not assigned on this path, so the server's checks receive null.
  std::unique_ptr<TfmBreakpointProps> dialog(CreateForm<TfmBreakpointProps>(Breakpoint, Owner));
  return RunModalDialog(dialog.get()) == mrOk;
}
