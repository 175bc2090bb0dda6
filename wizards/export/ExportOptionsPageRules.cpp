#include "wizards/export/ExportOptionsPageRules.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/formats/Outfeed4Xlsx.h"

#include <QLocale>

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
  return ok && size > 0 ? size : defaultSize;
}

QString StripStyleCaption(int index) {
  return QStringLiteral("STYLE_%1").arg(index + 1);
}

namespace {
const QString kXlsxStripSection = QStringLiteral("XLSX_STRIP_STYLE_");
}

void SaveXlsxStripStyles(const QString &fileName, const TXlsxStyleList &styles) {
  std::unique_ptr<TQIniFile> ini = TQIniFile::CreateWritingVersion(fileName, 1);
  // An older file of that name keeps no styles of its own.
  for (const QString &name : ini->ReadSections())
    if (name.left(kXlsxStripSection.size()).compare(kXlsxStripSection, Qt::CaseInsensitive) == 0)
      ini->EraseSection(name);
  for (int i = 0; i < styles.Count(); ++i)
    styles.GetItem(i).Options.SaveToIni(*ini, kXlsxStripSection + QString::number(i + 1));
  ini->UpdateFile();
}

bool LoadXlsxStripStyles(const QString &fileName, TXlsxStyleList &styles) {
  TQIniFile ini(fileName);
  // The sections in the order of their numbers.
  std::vector<std::pair<int, QString>> sections;
  for (const QString &name : ini.ReadSections())
    if (name.left(kXlsxStripSection.size()).compare(kXlsxStripSection, Qt::CaseInsensitive) == 0)
      sections.emplace_back(name.mid(kXlsxStripSection.size()).toInt(), name);
  if (sections.empty())
    return false;
  std::stable_sort(sections.begin(), sections.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  TXlsxStyleList loaded;
  for (const auto &[number, name] : sections)
    loaded.Add().Options.LoadFromIni(ini, name);
  styles.Clear();
  styles.AddList(loaded);
  return true;
}
