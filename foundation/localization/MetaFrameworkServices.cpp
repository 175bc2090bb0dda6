#include "foundation/localization/MetaFrameworkServices.h"

#include <atomic>

namespace {
// Written on the main thread during start-up and shut-down, read from any
// thread that asks for a text.
std::atomic<TTranslateResStringHook> translateHook{nullptr};
} // namespace

void SetTranslateResStringHook(TTranslateResStringHook hook) {
  translateHook.store(hook);
}

TTranslateResStringHook GetTranslateResStringHook() {
  return translateHook.load();
}

QString TranslateResString(const QString &ident, const QString &builtIn) {
  QString result = builtIn;
  if (TTranslateResStringHook hook = translateHook.load())
    hook(ident, builtIn, result);
  return result;
}

QString FormatTranslated(const QString &translated, const QString &builtInFormat,
                         const TVarRecList &args) {
  if (translated == builtInFormat)
    return Format(builtInFormat, args);
  try {
    return Format(translated, args);
  } catch (const EConvertError &) {
    // A translator's slip must not fail the operation that wanted the text,
    // nor lose the values it was to show.
    return Format(builtInFormat, args);
  }
}

QString TranslateFmt(const QString &ident, const QString &builtInFormat, const TVarRecList &args) {
  return FormatTranslated(TranslateResString(ident, builtInFormat), builtInFormat, args);
}

QString DequoteIfQuoted(const QString &text, QChar quote) {
  if (text.size() < 2 || text.at(0) != quote)
    return text;
  QString result;
  result.reserve(text.size());
  qsizetype i = 1;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c == quote) {
      if (i + 1 < text.size() && text.at(i + 1) == quote) {
        result += quote;
        i += 2;
        continue;
      }
      break; // closing quote: the rest is dropped
    }
    result += c;
    ++i;
  }
  return result;
}
