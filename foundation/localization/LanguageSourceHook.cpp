/*
 * Keeps one process-wide pointer to the language source behind a lock and routes the message
 * lookups to it, giving the built-in text while no source is set.
 */
#include "foundation/localization/LanguageSourceHook.h"

#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/localization/QCustomLanguageSource.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QReadWriteLock>

namespace {
QReadWriteLock &sourceLock() {
  // Recursive, so a lookup made by the same thread while it is already inside LoadStringFrom can
  // take the read lock again.
  static QReadWriteLock lock(QReadWriteLock::Recursive);
  return lock;
}
TQCustomLanguageSource *hookSource = nullptr;
} // namespace

void SetHookLanguageSource(TQCustomLanguageSource *source) {
  QWriteLocker locker(&sourceLock());
  hookSource = source;
}

TQCustomLanguageSource *GetHookLanguageSource() {
  QReadLocker locker(&sourceLock());
  return hookSource;
}

void UnhookLanguageSource(TQCustomLanguageSource *source) {
  QWriteLocker locker(&sourceLock());
  if (hookSource == source)
    hookSource = nullptr;
}

QString LanguageSourceMessageHook(const QString &ident, const QString &builtIn,
                                  const QString &section) {
  // Held throughout LoadStringFrom: UnhookLanguageSource waits for its write lock, so a source
  // that unregisters before it goes away is not lost mid-read.
  QReadLocker locker(&sourceLock());
  if (!hookSource)
    return builtIn;
  return hookSource->LoadStringFrom(section, ident, builtIn);
}

void InstallLanguageSourceHooks(TQCustomLanguageSource *source) {
  SetTranslateResStringHook(&MessageStringTranslateHook);
  SetLocalizedStringHook(&LocalizeMessage);
  SetHookLanguageSource(source);
  SetMessageStringHook(&LanguageSourceMessageHook);
}

void ReleaseTranslateResStringHook() {
  SetTranslateResStringHook(nullptr);
}
