#include "wizards/export/ExportOptionsPageRules.h"

#include "exportlib/core/Outfeed4Common.h"

#include <QLocale>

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
