/*
 * Shows the builder's message boxes, yes/no questions and input boxes on top of the shared form
 * classes. QBMessageModel turns a set of button flags into an ordered button list with default and
 * Escape choices, and MessageDlg puts that model into a form. ConfirmDlg and InputTextDlg reduce
 * the modal result to a bool, and both kinds of form go through Run, so the hook sees each dialog
 * before it opens.
 */
#include "querybuilder/components/QBDialogs.h"

#include <QApplication>

// The reference is to a function-local static, so assigning to it installs the hook for all later
// dialogs; an empty function means no hook.
TQBShowDialogEvent &QBShowDialogHook() {
  static TQBShowDialogEvent hook;
  return hook;
}

namespace {

QString Caption(TMsgDlgBtn b) {
  switch (b) {
  case mbYes:
    return QStringLiteral("&Yes");
  case mbNo:
    return QStringLiteral("&No");
  case mbOK:
    return QStringLiteral("OK");
  case mbCancel:
    return QStringLiteral("Cancel");
  case mbAbort:
    return QStringLiteral("A&bort");
  case mbRetry:
    return QStringLiteral("&Repeat");
  case mbIgnore:
    return QStringLiteral("S&kip");
  case mbAll:
    return QStringLiteral("&All");
  case mbNoToAll:
    return QStringLiteral("No &for all");
  case mbYesToAll:
    return QStringLiteral("Yes for a&ll");
  case mbHelp:
    return QStringLiteral("&Help");
  default:
    return QString();
  }
}

int Run(QDialog *dialog) {
  if (const TQBShowDialogEvent &hook = QBShowDialogHook())
    hook(dialog);
  return RunModalDialog(dialog);
}

} // namespace

TMessageFormModel QBMessageModel(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  TMessageFormModel m =
      TMessageFormModel::Standard(Msg, DlgType, Buttons & ~MsgDlgButton(mbDetails));
  m.Buttons.clear();
  // The numeric order of the enumerators is the button order: a Yes/No set puts Yes at index 0 and
  // No at index 1.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (Buttons & MsgDlgButton(TMsgDlgBtn(b))) {
      TMessageFormButton button;
      button.Kind = TMsgDlgBtn(b);
      button.Name = MsgDlgButtonName(button.Kind);
      button.Caption = Caption(button.Kind);
      button.Result = b == mbHelp ? mrNone : MsgDlgButtonResult(button.Kind);
      m.Buttons << button;
    }
  auto index = [&](TMsgDlgBtn kind) {
    for (int i = 0; i < m.Buttons.size(); ++i)
      if (m.Buttons[i].Kind == kind)
        return i;
    return -1;
  };
  auto first = [&](std::initializer_list<TMsgDlgBtn> kinds) {
    for (TMsgDlgBtn k : kinds)
      if (index(k) >= 0)
        return index(k);
    return -1;
  };
  // For Yes and No the default is index 0 and Escape takes index 1; a lone OK serves as both.
  m.DefaultIndex = first({mbOK, mbYes, mbRetry});
  m.CancelIndex = first({mbCancel, mbNo, mbOK});
  if (DlgType == mtCustom)
    m.Title = QApplication::applicationDisplayName();
  return m;
}

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  TMessageForm form(QBMessageModel(Msg, DlgType, Buttons), QApplication::activeWindow());
  form.HelpContext = HelpCtx;
  return Run(&form);
}

bool ConfirmDlg(const QString &Msg) {
  QApplication::beep();
  return MessageDlg(Msg, mtConfirmation, mbYesNo) == mrYes;
}

bool QBConfirmation(const QString &Text) {
  return ConfirmDlg(Text);
}

bool InputTextDlg(const QString &Caption, const QString &Prompt, QString &S, QChar PasswordChar) {
  TInputQueryForm form(Caption, Prompt, TInputQueryForm::ikText, PasswordChar, S, 0,
                       QApplication::activeWindow());
  // S changes only after OK, so a cancelled dialog leaves the caller's text as it was.
  if (Run(&form) != mrOk)
    return false;
  S = form.Text();
  return true;
}

bool QBInputQuery(const QString &Caption, const QString &Prompt, QString &Value) {
  return InputTextDlg(Caption, Prompt, Value);
}
