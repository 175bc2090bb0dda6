#include "foundation/localization/QLocalizeUtils.h"

#include "platform/rtl/SysUtils.h"

namespace {
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kCode = QLatin1Char('#');

// The platform's "is not a valid integer" failure, with the text that failed.
[[noreturn]] void RaiseInvalidInteger(const QString &digits) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
}
} // namespace

QString EncodeLanguageValue(const QString &text) {
  QString enclosed;
  enclosed.reserve(text.size() + 2);
  enclosed += kQuote;
  for (QChar c : text) {
    if (c == kQuote)
      enclosed += kQuote;
    enclosed += c;
  }
  enclosed += kQuote;

  QString result;
  result.reserve(enclosed.size() + 8);
  bool previousPrintable = true;
  for (QChar c : enclosed) {
    const bool printable = c.unicode() >= 32;
    if (printable) {
      if (!previousPrintable)
        result += kQuote;
      result += c;
    } else {
      if (previousPrintable)
        result += kQuote;
      result += kCode;
      result += QString::number(c.unicode());
    }
    previousPrintable = printable;
  }
  return result;
}

bool IsLanguageLiteral(const QString &value) {
  if (value.size() < 2)
    return false;
  const QChar first = value.front();
  const QChar last = value.back();
  return (first == kQuote || first == kCode) &&
         (last == kQuote || (last >= QLatin1Char('0') && last <= QLatin1Char('9')));
}

QString DecodeLanguageValue(const QString &value) {
  if (IsLanguageLiteral(value)) {
    QString result;
    result.reserve(value.size());
    bool inQuotes = false;
    const qsizetype n = value.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = value.at(i);
      if (c == kQuote) {
        if (inQuotes && i + 1 < n && value.at(i + 1) == kQuote) {
          result += kQuote;
          i += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++i;
      } else if (inQuotes) {
        result += c;
        ++i;
      } else if (c == kCode && i + 1 < n && value.at(i + 1).isDigit() &&
                 value.at(i + 1).unicode() < 128) {
        qsizetype j = i + 1;
        while (j < n && value.at(j) >= QLatin1Char('0') && value.at(j) <= QLatin1Char('9'))
          ++j;
        const QString digits = value.mid(i + 1, j - i - 1);
        bool ok = false;
        const int code = digits.toInt(&ok);
        if (!ok)
          RaiseInvalidInteger(digits);
        result += QChar(static_cast<char16_t>(code & 0xFFFF));
        i = j;
      } else {
        ++i; // anything else outside the quotes is dropped
      }
    }
    return result;
  }
  if (value.size() >= 2 && value.front() == kQuote) {
    QString result;
    qsizetype i = 1;
    while (i < value.size()) {
      const QChar c = value.at(i);
      if (c == kQuote) {
        if (i + 1 < value.size() && value.at(i + 1) == kQuote) {
          result += kQuote;
          i += 2;
          continue;
        }
        break;
      }
      result += c;
      ++i;
    }
    return result;
  }
  return value;
}

QString StringsToCommaText(const QStringList &items) {
  if (items.size() == 1 && items.front().isEmpty())
    return QStringLiteral("\"\"");
  QString result;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QString &s = items.at(i);
    bool needsQuotes = false;
    for (QChar c : s) {
      if (c.unicode() <= 32 || c == kQuote || c == QLatin1Char(',')) {
        needsQuotes = true;
        break;
      }
    }
    if (i > 0)
      result += QLatin1Char(',');
    if (needsQuotes) {
      result += kQuote;
      for (QChar c : s) {
        if (c == kQuote)
          result += kQuote;
        result += c;
      }
      result += kQuote;
    } else {
      result += s;
    }
  }
  return result;
}

QStringList CommaTextToStrings(const QString &text) {
  QStringList result;
  const qsizetype n = text.size();
  qsizetype p = 0;
  auto skipBlanks = [&] {
    while (p < n && text.at(p).unicode() >= 1 && text.at(p).unicode() <= 32)
      ++p;
  };
  skipBlanks();
  while (p < n) {
    QString s;
    if (text.at(p) == kQuote) {
      ++p;
      while (p < n) {
        if (text.at(p) == kQuote) {
          if (p + 1 < n && text.at(p + 1) == kQuote) {
            s += kQuote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text.at(p++);
      }
    } else {
      const qsizetype start = p;
      while (p < n && text.at(p).unicode() > 32 && text.at(p) != QLatin1Char(','))
        ++p;
      s = text.mid(start, p - start);
    }
    result.append(s);
    skipBlanks();
    if (p < n && text.at(p) == QLatin1Char(',')) {
      if (p + 1 == n)
        result.append(QString());
      ++p;
      skipBlanks();
    }
  }
  return result;
}

QStringList CommaTextToNames(const QString &text) {
  QStringList names = CommaTextToStrings(text);
  names.removeAll(QString());
  return names;
}

QString NormalizeCommaList(const QString &text) {
  QStringList elements;
  QString current;
  bool inQuotes = false;
  for (QChar c : text) {
    if (c == kQuote)
      inQuotes = !inQuotes;
    if (c == QLatin1Char(',') && !inQuotes) {
      elements.append(current);
      current.clear();
    } else {
      current += c;
    }
  }
  elements.append(current);

  for (QString &e : elements) {
    if (IsLanguageLiteral(e)) {
      const QString decoded = DecodeLanguageValue(e);
      QString quoted;
      quoted += kQuote;
      for (QChar c : decoded) {
        if (c == kQuote)
          quoted += kQuote;
        quoted += c;
      }
      quoted += kQuote;
      e = quoted;
    }
  }
  return elements.join(QLatin1Char(','));
}

QString NameOfLine(const QString &line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? line : line.left(eq);
}

QString ValueOfLine(const QString &line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1);
}

int IndexOfName(const QStringList &lines, const QString &name) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

QString ValueOfName(const QStringList &lines, const QString &name) {
  const int i = IndexOfName(lines, name);
  return i < 0 ? QString() : ValueOfLine(lines.at(i));
}

void SetValueOfName(QStringList &lines, const QString &name, const QString &value) {
  const int i = IndexOfName(lines, name);
  if (value.isEmpty()) {
    if (i >= 0)
      lines.removeAt(i);
    return;
  }
  const QString line = name + QLatin1Char('=') + value;
  if (i >= 0)
    lines[i] = line;
  else
    lines.append(line);
}
