#pragma once

// The query builder's message box, yes/no question and input box. They are
// the program's message and input forms with the builder's own button
// captions and default/Escape choices. Every form calls the global
// show-dialog hook before it is shown; the host program may set it.

#include "foundation/forms/krDialogs.h"

#include <functional>

using TQBShowDialogEvent = std::function<void(QDialog *Dialog)>;
TQBShowDialogEvent &QBShowDialogHook();

// What the builder's message box shows: its buttons in the order Yes, No,
// OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help; the
// default is OK, else Yes, else Retry; Escape answers Cancel, else No, else
// OK, else nothing.
TMessageFormModel QBMessageModel(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
// A yes/no question: True for Yes.
bool ConfirmDlg(const QString &Msg);
bool QBConfirmation(const QString &Text);
// One line of text; True when confirmed (Value then holds the input).
bool InputTextDlg(const QString &Caption, const QString &Prompt, QString &S,
                  QChar PasswordChar = QChar());
bool QBInputQuery(const QString &Caption, const QString &Prompt, QString &Value);
