#pragma once

#include <QString>

class TQCustomLanguageSource;

// The reader behind the message lookup's hook: the application's one
// language source (the global data module's LangSource) answers message
// lookups. The data module registers its source when it is created and the
// source unregisters itself when it goes away; with no source registered,
// every lookup gives the built-in text.

void SetHookLanguageSource(TQCustomLanguageSource *source);
TQCustomLanguageSource *GetHookLanguageSource();
// Clears the registration when it is this source.
void UnhookLanguageSource(TQCustomLanguageSource *source);

// Identifier, built-in text, section -> the source's string of that section,
// the built-in text as default. The section is passed with the read instead of
// being set as the source's current section, so that a lookup from a worker
// thread never changes what a window being localized reads.
QString LanguageSourceMessageHook(const QString &ident, const QString &builtIn,
                                  const QString &section);

// The start-up wiring of the three lookup families onto the source: the
// message lookup's hook, the framework's translation hook and the common
// functions' localization hook.
void InstallLanguageSourceHooks(TQCustomLanguageSource *source);
// Shut-down: the framework's hook is cleared (its texts become the built-in
// ones); the message hook stays and answers built-in texts once the source is gone.
void ReleaseTranslateResStringHook();
