/*
 * Turns typed texts, check states and stored numbers into the values the option pages store or
 * show, without touching a widget, and saves and loads strip styles through callbacks of the
 * caller. The functions keep no state between calls. The two strip style functions share one
 * naming scheme, prefix plus 1-based number: saving writes it and loading sorts by it.
 */
#include "wizards/export/ExportOptionsPageRules.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

QChar CSVDelimiterFromText(const QString &text) {
  if (text.compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0)
    return QChar(9);
  if (text.compare(QLatin1String("SPACE"), Qt::CaseInsensitive) == 0)
    return QChar(32);
  return CSVQuoteFromText(text);
}

QChar CSVQuoteFromText(const QString &text) {
  const int code = Outfeed4Common::TextToCharCode(text);
  // A QChar holds one 16-bit unit, so a code above 0xFFFF gives the null character instead of a
  // truncated one, as does a code of zero or less.
  return code > 0 && code <= 0xFFFF ? QChar(char16_t(code)) : QChar();
}

QChar StatementTermFromText(const QString &text, QChar current) {
  return text.isEmpty() ? current : text.at(0);
}

THTMLMultiFileState HTMLMultiFileStateFor(bool useMultiFile, bool generateIndex, bool onTop,
                                          bool onBottom) {
  THTMLMultiFileState s;
  s.MaxRecords = s.GenerateIndex = s.Navigation = useMultiFile;
  s.Prefix = useMultiFile && generateIndex;
  // Needs the index and at least one link position: with both positions off, the template is
  // enabled but this title is not.
  s.IndexLink = s.Prefix && (onTop || onBottom);
  s.PageLinks = useMultiFile && (onTop || onBottom);
  return s;
}

TPDFFontSampleLook PDFFontSampleLook(const QString &baseFontName) {
  const QString name = baseFontName.toUpper();
  TPDFFontSampleLook look;
  look.Bold = name.contains(QLatin1String("BOLD"));
  look.Italic = name.contains(QLatin1String("OBLIQUE")) || name.contains(QLatin1String("ITALIC"));
  if (name.contains(QLatin1String("COURIER")))
    look.Family = QStringLiteral("Courier New");
  else if (name.contains(QLatin1String("TIMES")))
    look.Family = QStringLiteral("Times New Roman");
  else if (name.contains(QLatin1String("SYMBOL")))
    look.Family = QStringLiteral("Symbol");
  else
    look.Family = QStringLiteral("Arial");
  return look;
}

int PDFUnitDecimals(int units) {
  return units == Outfeed4Common::unInch ? 2 : 0;
}

QString PDFNumberText(double value, int units) {
  return QLocale().toString(value, 'f', PDFUnitDecimals(units));
}

int StyleFontSizeFromText(const QString &text, int defaultSize) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  // toInt takes the whole text or fails: " 12 " gives 12, while "12pt", "0" and "-3" give the
  // default.
  return ok && size > 0 ? size : defaultSize;
}

QString StripStyleCaption(int index) {
  return QStringLiteral("STYLE_%1").arg(index + 1);
}

QString DialogFilterOf(const QString &pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Captions stand at even places, patterns at odd ones: "Text (*.x)|*.x|All (*.*)|*.*" becomes
  // "Text (*.x);;All (*.*)".
  for (int i = 0; i < parts.size(); i += 2)
    filters << parts[i];
  return filters.join(QStringLiteral(";;"));
}

namespace {
bool HasPrefix(const QString &name, const QString &prefix) {
  return name.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}
} // namespace

void SaveStripStyleFile(
    const QString &fileName, const QString &prefix, int count,
    const std::function<void(TQIniFile &ini, const QString &section, int index)> &save) {
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(fileName, 1);
  // An older file of that name keeps no styles of its own.
  for (const QString &name : ini->ReadSections())
    if (HasPrefix(name, prefix))
      ini->EraseSection(name);
  for (int i = 0; i < count; ++i)
    save(*ini, prefix + QString::number(i + 1), i);
  ini->UpdateFile();
}

bool LoadStripStyleFile(const QString &fileName, const QString &prefix,
                        const std::function<void()> &clear,
                        const std::function<void(TQIniFile &ini, const QString &section)> &load) {
  TQIniFile ini(fileName);
  std::vector<std::pair<int, QString>> sections;
  // The number is what follows the prefix; a rest that is no integer counts as 0 and so comes
  // before style 1.
  for (const QString &name : ini.ReadSections())
    if (HasPrefix(name, prefix))
      sections.emplace_back(name.mid(prefix.size()).toInt(), name);
  if (sections.empty())
    return false;
  // Sorting by number puts style 2 before style 10, which text order would not; equal numbers keep
  // the order they were read in.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // Cleared only once a section is found, so a file without styles leaves the caller's current
  // ones in place.
  clear();
  for (const auto &[number, name] : sections)
    load(ini, name);
  return true;
}
