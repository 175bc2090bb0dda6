#pragma once

#include <QString>

// Texts the controls of this library show themselves ("Customize...",
// "Please wait..." and the like) go through this lookup, which the window
// framework points at the program's message texts; without it the built-in
// English text is shown.
using TUiTextHook = QString (*)(const QString &ident, const QString &builtIn);
void SetUiTextHook(TUiTextHook hook);
QString UiText(const QString &ident, const QString &builtIn);

// A caption as a menu item or button shows it: every "&" doubled, so that
// an ampersand of a name is shown rather than taken for the accelerator.
QString EscapeAccelerators(const QString &caption);
