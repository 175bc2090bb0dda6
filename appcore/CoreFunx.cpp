#include "appcore/CoreFunx.h"

#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace {

bool NameTaken(const QString &path) {
  // A dangling link still takes its name.
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

} // namespace

QString MakeUniqueAlias(const QString &alias, const TManagerDatabases *databases) {
  if (!databases || !databases->FindByAlias(alias, true))
    return alias;
  for (int n = 1;; ++n) {
    const QString candidate = alias + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    if (!databases->FindByAlias(candidate, true))
      return candidate;
  }
}

QString EscapeRegKeyName(const QString &text) {
  if (text.size() <= 1)
    return text;
  QString result = text;
  result.replace(QLatin1Char('#'), QStringLiteral("##"));
  result.replace(QLatin1Char('\\'), QStringLiteral("#5C"));
  return result;
}

QString UnescapeRegKeyName(const QString &text) {
  if (text.size() <= 2)
    return text;
  const auto isHex = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('#') && i + 2 < text.size() && isHex(text.at(i + 1)) &&
        isHex(text.at(i + 2))) {
      result += QChar(QStringView(text).mid(i + 1, 2).toUShort(nullptr, 16));
      i += 2;
      continue;
    }
    if (c == QLatin1Char('#') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('#'))
      ++i;
    result += c;
  }
  return result;
}

void AppendTextToFile(const QString &fileName, const QString &text, bool addBOM, bool reraise,
                      int maxSizeKB) {
  if (fileName.trimmed().isEmpty())
    return;
  try {
    QFile file(fileName);
    bool opened = false;
    if (!NameTaken(fileName)) {
      QDir().mkpath(QFileInfo(fileName).absolutePath());
      // The SQL and metadata logs hold statements and data: owner only.
      opened = file.open(QIODevice::ReadWrite | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!opened && !file.open(QIODevice::ReadWrite))
      throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    qint64 size = file.size();
    const bool wasUnicode = size >= 2 && file.read(2) == QByteArray("\xFF\xFE", 2);
    bool unicode = wasUnicode;
    if (maxSizeKB > 0 && (size + text.size()) / 1024 >= maxSizeKB) {
      if (!file.resize(0))
        throw EWriteError(file.errorString());
      size = 0;
    }
    QByteArray data;
    // An emptied UTF-16 file keeps its mark, or the next append would take
    // it for an 8-bit one.
    if (size == 0 && (addBOM || wasUnicode)) {
      data = QByteArray("\xFF\xFE", 2);
      unicode = true;
    }
    if (unicode) {
      for (QChar c : text) {
        data += char(c.unicode() & 0xFF);
        data += char(c.unicode() >> 8);
      }
    } else {
      data += text.toUtf8();
    }
    if (!file.seek(size) || file.write(data) != data.size())
      throw EWriteError(QStringLiteral("Cannot write to file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
  } catch (...) {
    if (reraise)
      throw;
  }
}
