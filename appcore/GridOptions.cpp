/*
 * Implements reset, copying and format histories for the grid and export option groups. A reset
 * builds a fresh object and copies its published properties over, so the base defaults live in
 * constructors and member initialisers. Format setters go through SetFormat, which stores the text
 * and then passes it to AddToHistory. The export options take their date, time and separator
 * defaults from the global FormatSettings, which must hold the wanted locale values before an
 * object is created or reset.
 */
#include "appcore/GridOptions.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

TBaseGridOptions::TBaseGridOptions(QObject *parent)
    : TPersistent(parent), FIntFormats(new TStringList(this)), FFloatFormats(new TStringList(this)),
      FDateTimeFormats(new TStringList(this)), FDateFormats(new TStringList(this)),
      FTimeFormats(new TStringList(this)) {}

void TBaseGridOptions::Init() {
  TBaseGridOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseGridOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseGridOptions *>(Source)) {
    CopyPublishedOptions(this, other);
  }
}

bool TBaseGridOptions::AddToHistory(TStrings *History, const QString &Value) {
  // The blank test trims, but the text is stored untrimmed, so "0 " and "0" become separate
  // entries.
  if (Value.trimmed().isEmpty() || History->IndexOf(Value) >= 0)
    return false;
  History->Add(Value);
  return true;
}

void TBaseGridOptions::SetFormat(QString &Field, TStrings *History, const QString &Value) {
  if (Field == Value)
    return;
  Field = Value;
  AddToHistory(History, Value);
}

void TBaseGridOptions::SetHistory(TStrings *History, TStrings *Value) {
  if (Value && Value != History)
    History->Assign(Value);
}

void TBaseGridOptions::SetFitWidths(bool Value) {
  FFitWidths = Value;
  if (Value)
    FSaveGridView = false;
}

void TBaseGridOptions::SetSaveGridView(bool Value) {
  FSaveGridView = Value;
  if (Value)
    FFitWidths = false;
}

QString TBaseGridOptions::GetLocaleFloatFormat(quint8 Scale) {
  static const QString zeros = QStringLiteral(",0.") + QString(70, QLatin1Char('0'));
  static const QString signs = QStringLiteral(",0.") + QString(70, QLatin1Char('#'));
  // Both texts are cut after the 3 characters of ",0.": Scale 2 gives left(5), ",0.00", while
  // Scale 0 with 2 currency decimals gives left(9), ",0.######". The cap of 70 is the number of
  // digits the source texts hold.
  if (Scale == 0)
    return signs.left(3 + std::min(70, 3 * int(FormatSettings.CurrencyDecimals)));
  return zeros.left(3 + std::min(70, int(Scale)));
}

TMyGridOptions::TMyGridOptions(QObject *parent) : TBaseGridOptions(parent) {
  SetSQLSort(true);
  SetSQLFilter(true);
  SetUseTransactions(false);
}

void TMyGridOptions::Init() {
  TBaseGridOptions::Init();
  SetSQLSort(true);
  SetSQLFilter(true);
  SetUseTransactions(false);
}

// ---------------------------------------------------------------------------

TBaseDataExportOptions::TBaseDataExportOptions(QObject *parent) : TPersistent(parent) {
  const TFormatSettings &fs = FormatSettings;
  FDateFormat = fs.ShortDateFormat;
  FTimeFormat = fs.ShortTimeFormat;
  // With "dd.mm.yyyy" and "hh:mm" this gives "dd.mm.yyyy hh:mm".
  FDateTimeFormat = fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat;
  FDecimalSeparator = fs.DecimalSeparator;
  FThousandSeparator = fs.ThousandSeparator;
  FDateSeparator = fs.DateSeparator;
  FTimeSeparator = fs.TimeSeparator;
}

void TBaseDataExportOptions::Init() {
  TBaseDataExportOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseDataExportOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseDataExportOptions *>(Source))
    CopyPublishedOptions(this, other);
}
