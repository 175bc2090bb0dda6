#pragma once

#include "platform/rtl/SysUtils.h"

#include <QString>

// Translation of resource strings for layers that cannot reach the message
// lookup (the metadata framework and below). The application core points the
// hook at the message lookup at start and clears it when the main window
// closes; without a hook every text is its built-in English form.

// Called with the identifier, the built-in text and the result so far (the
// built-in text); may replace the result.
using TTranslateResStringHook = void (*)(const QString &ident, const QString &builtIn,
                                         QString &result);

void SetTranslateResStringHook(TTranslateResStringHook hook);
TTranslateResStringHook GetTranslateResStringHook();

// The built-in text, unless the hook replaces it. Never fails by itself.
QString TranslateResString(const QString &ident, const QString &builtIn);

// TranslateResString of the format, then formatted with the arguments. A
// translated format that does not fit the arguments (a placeholder missing,
// of another kind or moved without its index) gives the built-in format
// formatted; an error of the built-in format reaches the caller.
QString TranslateFmt(const QString &ident, const QString &builtInFormat, const TVarRecList &args);

// The translated format formatted with the arguments, or, when they do not
// fit it, the built-in format formatted with them.
QString FormatTranslated(const QString &translated, const QString &builtInFormat,
                         const TVarRecList &args);

// When the text is at least two characters long and starts with the quote
// character: the quoted part with doubled quotes made single (the rest after
// the closing quote dropped; without one, the rest of the text). Otherwise the
// text unchanged.
QString DequoteIfQuoted(const QString &text, QChar quote);
