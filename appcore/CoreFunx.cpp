#include "appcore/CoreFunx.h"

#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int HexDigit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return -1;
}

// Creates the missing levels of the folder with owner-only access.
bool MakeFolder(const QString &folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir())
    return true;
  if (!MakeFolder(QFileInfo(folder).absolutePath()))
    return false;
  return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || QFileInfo(folder).isDir();
}

} // namespace

QString EscapeRegKeyName(const QString &Text) {
  if (Text.size() <= 1 && Text != QLatin1String("\\"))
    return Text;
  QString result = Text;
  result.replace(QLatin1Char('#'), QLatin1String("##"));
  result.replace(QLatin1Char('\\'), QLatin1String("#5C"));
  return result;
}

QString UnescapeRegKeyName(const QString &Text) {
  if (Text.size() <= 2)
    return Text;
  QString result;
  result.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c == QLatin1Char('#') && i + 1 < Text.size()) {
      if (Text[i + 1] == QLatin1Char('#')) {
        result += c;
        ++i;
        continue;
      }
      if (i + 2 < Text.size()) {
        const int hi = HexDigit(Text[i + 1]);
        const int lo = HexDigit(Text[i + 2]);
        if (hi >= 0 && lo >= 0) {
          result += QChar(hi * 16 + lo);
          i += 2;
          continue;
        }
      }
    }
    result += c;
  }
  return result;
}

QString MakeUniqueAlias(const QString &Alias, const TManagerDatabases *Databases) {
  auto used = [Databases](const QString &alias) {
    return Databases && Databases->FindByAlias(alias, true) != nullptr;
  };
  if (!used(Alias))
    return Alias;
  for (int n = 1;; ++n) {
    const QString candidate = Alias + QStringLiteral("(%1)").arg(n);
    if (!used(candidate))
      return candidate;
  }
}

bool AppendTextToFile(const QString &FileName, const QString &Text, bool AddBOM, bool Reraise,
                      int MaxSizeKB) {
  if (FileName.trimmed().isEmpty())
    return false;
  try {
    const QFileInfo info(FileName);
    if (!MakeFolder(info.absolutePath()))
      throw EInOutError(
          QStringLiteral("Cannot create the folder \"%1\".").arg(info.absolutePath()));
    // Created here with owner-only access: logs hold statements and names.
    const int fd =
        ::open(QFile::encodeName(FileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
      throw EInOutError(QStringLiteral("Cannot open the file \"%1\".").arg(FileName));
    QFile file;
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      throw EInOutError(QStringLiteral("Cannot open the file \"%1\".").arg(FileName));
    }
    bool utf16 = false;
    if (file.size() >= 2) {
      const QByteArray head = file.read(2);
      utf16 = head == QByteArray("\xFF\xFE", 2);
    }
    if (MaxSizeKB > 0 && (file.size() + Text.size()) / 1024 >= MaxSizeKB)
      file.resize(0);
    QByteArray data;
    if (file.size() == 0 && AddBOM) {
      utf16 = true;
      data = QByteArray("\xFF\xFE", 2);
    }
    if (utf16) {
      QStringEncoder encoder(QStringConverter::Utf16LE);
      data += QByteArray(encoder.encode(Text));
    } else
      data += Text.toUtf8();
    if (!file.seek(file.size()) || file.write(data) != data.size() || !file.flush())
      throw EInOutError(QStringLiteral("Cannot write the file \"%1\".").arg(FileName));
    return true;
  } catch (const std::exception &) {
    if (Reraise)
      throw;
    return false;
  }
}
