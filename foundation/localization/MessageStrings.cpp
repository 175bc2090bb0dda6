/*
 * Sends each message lookup through one replaceable hook; the other functions here are
 * GetMessageString under another signature or with formatting added.
 */
#include "foundation/localization/MessageStrings.h"

#include <atomic>

namespace {
std::atomic<TMessageStringHook> messageHook{nullptr};
} // namespace

void SetMessageStringHook(TMessageStringHook hook) {
  messageHook.store(hook);
}

TMessageStringHook GetMessageStringHook() {
  return messageHook.load();
}

QString GetMessageString(const QString &ident, const QString &builtIn) {
  // The hook is loaded once into a local, so that another thread clearing it between the test and
  // the call cannot cause a call through null.
  if (TMessageStringHook hook = messageHook.load())
    return hook(ident, builtIn, sMessageStringsSection);
  return builtIn;
}

QString LocalizeMessage(const QString &ident, const QString &builtIn) {
  return GetMessageString(ident, builtIn);
}

QString GetMessageStringFmt(const QString &ident, const QString &builtInFormat,
                            const TVarRecList &args) {
  const QString text = GetMessageString(ident, builtInFormat);
  try {
    return Format(text, args);
  } catch (const EConvertError &) {
    return GetMessageString(ident, builtInFormat);
  }
}

void MessageStringTranslateHook(const QString &ident, const QString &builtIn, QString &result) {
  result = GetMessageString(ident, builtIn);
}
