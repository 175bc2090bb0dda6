/*
 * Resolves source file names without regard to letter case, pairs an importer's map lines with
 * their places in its import row, and turns bytes of a named character set into text through
 * iconv. The file check rests on the same lookup that finds the file. A decoder owns one iconv
 * converter from construction to destruction and reuses it for every text.
 */
#include "importlib/files/Infeed3FileSupport.h"

#include "importlib/Infeed3.h"

#include <QDir>
#include <QFileInfo>

#include <iconv.h>

#include <cerrno>

QString FindFileAnyCase(const QString &Path) {
  const QFileInfo info(Path);
  if (info.isFile())
    return Path;
  // Only the last part of the path is matched in any case; the folder is taken as spelled.
  const QDir dir = info.dir();
  const QString name = info.fileName();
  if (name.isEmpty() || !dir.exists())
    return QString();
  // Sorted, so that two names differing only in case resolve the same way
  // every time.
  for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (entry.compare(name, Qt::CaseInsensitive) == 0)
      return dir.filePath(entry);
  return QString();
}

void CheckSourceFile(const QString &FileName) {
  if (FileName.isEmpty())
    throw EInfeedError(QStringLiteral("File name is not defined"));
  if (FindFileAnyCase(FileName).isEmpty())
    throw EInfeedError(QStringLiteral("File %1 not found").arg(FileName));
}

std::vector<TMappedLine> MappedLines(const TInfeed3 &Importer) {
  std::vector<TMappedLine> lines;
  const TInfeedRow &row = *Importer.ImportRow();
  const QStringList &map = Importer.Map();
  for (int i = 0; i < row.Count() && i < map.size(); ++i) {
    // The hash gives one index per name, so of two map lines with the same destination only the
    // line at that index passes.
    const QString name = Importer.MapName(map[i]);
    std::intptr_t index = -1;
    if (row.MapNameIdxHash().TryGetValue(name, index) && index == i)
      lines.push_back({i, name, Importer.MapValue(map[i])});
  }
  return lines;
}

TIconvDecoder::TIconvDecoder(const char *Name) {
  iconv_t cd = iconv_open("UTF-16LE", Name);
  if (cd == iconv_t(-1))
    throw EConversionError(
        QStringLiteral("No converter for the character set %1").arg(QLatin1String(Name)));
  FIconv = cd;
}

TIconvDecoder::~TIconvDecoder() {
  iconv_close(iconv_t(FIconv));
}

bool TIconvDecoder::Known(const char *Name) {
  iconv_t cd = iconv_open("UTF-16LE", Name);
  if (cd == iconv_t(-1))
    return false;
  iconv_close(cd);
  return true;
}

QString TIconvDecoder::Decode(const QByteArray &Bytes) const {
  if (Bytes.isEmpty())
    return QString();
  iconv_t cd = iconv_t(FIconv);
  // Resets the shift state that an earlier text may have left in the shared converter.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Two UTF-16 units per byte cover every set (a 4-byte UTF-8 sequence
  // gives two units).
  QString out(Bytes.size() * 2 + 2, Qt::Uninitialized);
  char *in = const_cast<char *>(Bytes.constData());
  size_t inLeft = size_t(Bytes.size());
  char *dest = reinterpret_cast<char *>(out.data());
  size_t destLeft = size_t(out.size()) * 2;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dest, &destLeft) != size_t(-1) || errno == E2BIG || destLeft < 2)
      break;
    // A byte the set does not define, or a sequence cut at the end.
    *dest++ = '?';
    *dest++ = '\0';
    destLeft -= 2;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // destLeft counts unused bytes, two to a UTF-16 unit.
  out.truncate(out.size() - qsizetype(destLeft / 2));
  return out;
}
