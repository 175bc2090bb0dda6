/*
 * An atomic function pointer holds the text lookup; each call loads it once, so the null check and
 * the call use one hook.
 */
#include "platform/ui/UiStrings.h"

#include <atomic>

namespace {
std::atomic<TUiTextHook> gHook{nullptr};
}

void SetUiTextHook(TUiTextHook hook) {
  gHook.store(hook);
}

QString UiText(const QString &ident, const QString &builtIn) {
  const TUiTextHook hook = gHook.load();
  return hook ? hook(ident, builtIn) : builtIn;
}

QString EscapeAccelerators(const QString &caption) {
  return QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
