#pragma once

#include "platform/rtl/SysUtils.h"

#include <QString>

// The message-text lookup: every text the program shows outside a window's
// own captions is asked for by an identifier ("sQuit") and its built-in
// English text. A process-wide hook, which the application core points at the
// active language, may answer with a translation; without it, or without an
// entry, the built-in text is the answer.

// The section of the language file that holds the message texts.
inline const QString sMessageStringsSection = QStringLiteral("Message Strings");

// Identifier, built-in text, section name -> text.
using TMessageStringHook = QString (*)(const QString &ident, const QString &builtIn,
                                       const QString &section);

void SetMessageStringHook(TMessageStringHook hook);
TMessageStringHook GetMessageStringHook();

// The hook's answer for (identifier, built-in text, "Message Strings"), or the
// built-in text when no hook is installed.
QString GetMessageString(const QString &ident, const QString &builtIn);

// The same lookup under a second name; the application core installs it as
// the common functions' localization hook.
QString LocalizeMessage(const QString &ident, const QString &builtIn);

// GetMessageString, then formatted with the arguments. When formatting fails
// with a conversion error (a specifier that does not fit its argument, too few
// arguments) the looked-up text comes back unformatted, so that a
// translator's slip never fails the operation that wanted to show the text.
QString GetMessageStringFmt(const QString &ident, const QString &builtInFormat,
                            const TVarRecList &args);

// Adapter for the framework's translation slot (SetTranslateResStringHook):
// replaces the result with GetMessageString.
void MessageStringTranslateHook(const QString &ident, const QString &builtIn, QString &result);
