// Value formats, source access, the exported columns and the export row.

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "platform/rtl/DateUtils.h"

#include <algorithm>

using namespace Outfeed4Common;

namespace {

// Read once, on the first call, and kept for the life of the process. The default masks,
// ResetFormats and ApplyParams all start from this one copy, so they agree with each other even if
// the settings of the system change during a run.
const TOutfeedFormatSettings &StartupSettings() {
  static const TOutfeedFormatSettings settings = TOutfeedFormatSettings::System();
  return settings;
}

// The value of the line "name=value" for a name (ignoring case); false when none.
bool LookupValue(const QStringList &list, const QString &name, QString &value) {
  // The first line with the name wins and lines without "=" are passed over. The value starts
  // after the first "=", so "Price=a=b" gives "a=b". A line "Price=" is found with an empty value,
  // which callers take as a set value and not as a missing one.
  for (const QString &line : list) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
      continue;
    if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
      value = line.mid(eq + 1);
      return true;
    }
  }
  return false;
}

// Looks in the meta-object, so it sees declared properties and not dynamic ones. It lets a reader
// tell a property the holder does not have from one that holds an empty or zero value.
bool Publishes(const QObject *holder, const char *name) {
  return holder && holder->metaObject()->indexOfProperty(name) >= 0;
}

bool IsIntegerField(TOutfeedFieldType t) {
  using F = TOutfeedFieldType;
  return t == F::ftSmallint || t == F::ftInteger || t == F::ftWord || t == F::ftAutoInc ||
         t == F::ftLargeint || t == F::ftShortint || t == F::ftByte || t == F::ftLongWord;
}

bool IsFloatField(TOutfeedFieldType t) {
  using F = TOutfeedFieldType;
  return t == F::ftFloat || t == F::ftCurrency || t == F::ftExtended || t == F::ftSingle;
}

// The characters a number mask gives a number of `digits` integer digits:
// grouping adds a third, each "." and what follows it (but ",") one each.
int NumberMaskWidth(int digits, const QString &format) {
  // With 10 digits and "#,###,##0.00": 10 and 10 / 3 give 13, the point makes 14 and the two zeros
  // after it 16. A mask without a comma or a point leaves the digits as they are.
  int d = digits;
  if (format.contains(u','))
    d += d / 3;
  bool point = false;
  for (QChar c : format) {
    if (c == u'.') {
      point = true;
      ++d;
    } else if (point && c != u',') {
      ++d;
    }
  }
  return d;
}

// The characters every value of a dataset field takes as text, for the
// fields whose display width need not count them (the scale of an exact
// decimal, the fraction digits of a time, a text without a length); 0 for
// the others.
int ValueTextWidth(const IOutfeedField *field, const QString &format,
                   const TOutfeedFormats *formats) {
  using F = TOutfeedFieldType;
  const F type = field->DataType();
  switch (type) {
  case F::ftBCD:
  case F::ftFMTBcd: {
    const int precision = field->Precision();
    if (precision <= 0)
      return 0;
    // A scale outside 0 to the precision is brought into that range, so the count of integer
    // digits below cannot go negative.
    const int scale = qBound(0, field->Size(), precision);
    // The exact text: a sign, the digits and the point; or the mask's text
    // of the integer digits and a sign.
    const int exact = precision + 1 + (scale > 0 ? 1 : 0);
    // For precision 10, scale 2 and "#,###,##0.00" the exact text takes 12. The mask is measured
    // on 9 places (8 integer digits and the sign), which become 12 with grouping and 15 with the
    // fraction, so the width is 15. With an empty mask the exact text decides.
    return qMax(exact, NumberMaskWidth(precision - scale + 1, format));
  }
  case F::ftDate:
  case F::ftTime:
  case F::ftDateTime:
  case F::ftTimeStamp: {
    // A value no date holds goes as the server wrote it, at its longest
    // "0000-00-00", "-838:59:59.000000" or "0000-00-00 00:00:00.000000"; any
    // other by the format, measured on a day and month of the longest names.
    int width = type == F::ftDate ? 10 : type == F::ftTime ? 17 : 26;
    if (!format.isEmpty()) {
      // The separators and names must be those the values are written with, or the measured text
      // could differ in length from the real one.
      const TOutfeedFormatSettings fs =
          formats ? formats->ApplyParams() : TOutfeedFormatSettings::System();
      const QString longest =
          OutfeedFormatDateTime(format, EncodeDateTime(2000, 9, 27, 23, 59, 59, 999), fs);
      width = qMax(width, int(longest.size()));
    }
    return width;
  }
  case F::ftMemo:
  case F::ftFmtMemo:
  case F::ftWideMemo:
  case F::ftOraClob:
    // A long text has no length to go by, so it asks for the full 100, which is also the limit
    // SetUpColumn puts on the widths it takes from a dataset.
    return 100;
  default:
    return 0;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// TOutfeedFormats

QString TOutfeedFormats::DefaultIntegerFormat() {
  return QStringLiteral("#,###,##0");
}
QString TOutfeedFormats::DefaultFloatFormat() {
  return QStringLiteral("#,###,##0.00");
}
QString TOutfeedFormats::DefaultDateFormat() {
  return StartupSettings().ShortDateFormat;
}
QString TOutfeedFormats::DefaultTimeFormat() {
  return StartupSettings().ShortTimeFormat;
}
QString TOutfeedFormats::DefaultDateTimeFormat() {
  return StartupSettings().ShortDateFormat + u' ' + StartupSettings().LongTimeFormat;
}
QString TOutfeedFormats::DefaultCurrencyFormat() {
  // Built on the first call and then reused. With "$" as the symbol, case 1 gives #,###,##0.00"$",
  // case 2 "$" #,###,##0.00, case 3 #,###,##0.00 "$", and any other value puts the symbol directly
  // before the number.
  static const QString format = [] {
    const TOutfeedFormatSettings &s = StartupSettings();
    // The symbol goes in quotes: its characters are no mask characters.
    const QString symbol = u'"' + s.CurrencyString + u'"';
    const QString number = DefaultFloatFormat();
    switch (s.CurrencyFormat) {
    case 1:
      return number + symbol;
    case 2:
      return symbol + u' ' + number;
    case 3:
      return number + u' ' + symbol;
    default:
      return symbol + number;
    }
  }();
  return format;
}

TOutfeedFormats::TOutfeedFormats(QObject *parent) : QObject(parent) {
  ResetFormats();
  StoreSeparators();
}

// Sets the separators, masks and the texts for true, false and null. The flags for the original
// format and for exact integers and floats are not touched, so a reset leaves them as they were.
void TOutfeedFormats::ResetFormats() {
  const TOutfeedFormatSettings &s = StartupSettings();
  FDecimalSeparator = s.DecimalSeparator;
  FThousandSeparator = s.ThousandSeparator;
  FDateSeparator = s.DateSeparator;
  FTimeSeparator = s.TimeSeparator;
  FIntegerFormat = DefaultIntegerFormat();
  FFloatFormat = DefaultFloatFormat();
  FDateFormat = DefaultDateFormat();
  FTimeFormat = DefaultTimeFormat();
  FDateTimeFormat = DefaultDateTimeFormat();
  FCurrencyFormat = DefaultCurrencyFormat();
  FBooleanTrue = QStringLiteral("true");
  FBooleanFalse = QStringLiteral("false");
  FNULLString.clear();
}

// Keeps a second set of separators apart from the ones the setters change. RestoreSeparators
// builds its result from this set, whatever has been assigned since.
void TOutfeedFormats::StoreSeparators() {
  const TOutfeedFormatSettings &s = StartupSettings();
  FSavedDecimalSeparator = s.DecimalSeparator;
  FSavedThousandSeparator = s.ThousandSeparator;
  FSavedDateSeparator = s.DateSeparator;
  FSavedTimeSeparator = s.TimeSeparator;
}

// Works on a copy of the startup settings and changes nothing shared: the separators of this
// object are in force only where the returned value is passed on. Month names, the currency sign
// and the rest stay those of the startup settings.
TOutfeedFormatSettings TOutfeedFormats::ApplyParams() const {
  TOutfeedFormatSettings s = StartupSettings();
  s.DecimalSeparator = FDecimalSeparator;
  s.ThousandSeparator = FThousandSeparator;
  s.DateSeparator = FDateSeparator;
  s.TimeSeparator = FTimeSeparator;
  return s;
}

TOutfeedFormatSettings TOutfeedFormats::RestoreSeparators() const {
  TOutfeedFormatSettings s = StartupSettings();
  s.DecimalSeparator = FSavedDecimalSeparator;
  s.ThousandSeparator = FSavedThousandSeparator;
  s.DateSeparator = FSavedDateSeparator;
  s.TimeSeparator = FSavedTimeSeparator;
  return s;
}

// Goes through the setters, so their replacement of empty values holds for the copy too. The three
// flags have no such rule here and are copied directly. The separators kept by StoreSeparators are
// not taken from the source.
void TOutfeedFormats::Assign(const TOutfeedFormats &source) {
  if (&source == this)
    return;
  SetIntegerFormat(source.FIntegerFormat);
  SetFloatFormat(source.FFloatFormat);
  SetDateFormat(source.FDateFormat);
  SetTimeFormat(source.FTimeFormat);
  SetDateTimeFormat(source.FDateTimeFormat);
  SetCurrencyFormat(source.FCurrencyFormat);
  SetBooleanTrue(source.FBooleanTrue);
  SetBooleanFalse(source.FBooleanFalse);
  SetNULLString(source.FNULLString);
  SetDecimalSeparator(source.FDecimalSeparator);
  SetThousandSeparator(source.FThousandSeparator);
  SetDateSeparator(source.FDateSeparator);
  SetTimeSeparator(source.FTimeSeparator);
  FKeepOriginalFormat = source.FKeepOriginalFormat;
  FExactIntegers = source.FExactIntegers;
  FExactFloats = source.FExactFloats;
}

// A null character stands for "not set" and is replaced by the separator of the system, so that a
// null character does not become the stored separator.
void TOutfeedFormats::SetDecimalSeparator(QChar value) {
  FDecimalSeparator = value.isNull() ? TOutfeedFormatSettings::System().DecimalSeparator : value;
}
void TOutfeedFormats::SetThousandSeparator(QChar value) {
  FThousandSeparator = value.isNull() ? TOutfeedFormatSettings::System().ThousandSeparator : value;
}
// An empty mask means the default one, here and in the setters for the other masks. An empty
// format can therefore not be stored this way; a column gets one through UserFormats instead.
void TOutfeedFormats::SetIntegerFormat(const QString &value) {
  FIntegerFormat = value.isEmpty() ? DefaultIntegerFormat() : value;
}
void TOutfeedFormats::SetFloatFormat(const QString &value) {
  FFloatFormat = value.isEmpty() ? DefaultFloatFormat() : value;
}
void TOutfeedFormats::SetDateFormat(const QString &value) {
  FDateFormat = value.isEmpty() ? DefaultDateFormat() : value;
}
void TOutfeedFormats::SetTimeFormat(const QString &value) {
  FTimeFormat = value.isEmpty() ? DefaultTimeFormat() : value;
}
void TOutfeedFormats::SetDateTimeFormat(const QString &value) {
  FDateTimeFormat = value.isEmpty() ? DefaultDateTimeFormat() : value;
}
void TOutfeedFormats::SetCurrencyFormat(const QString &value) {
  FCurrencyFormat = value.isEmpty() ? DefaultCurrencyFormat() : value;
}
void TOutfeedFormats::SetBooleanTrue(const QString &value) {
  FBooleanTrue = value.isEmpty() ? QStringLiteral("true") : value;
}
void TOutfeedFormats::SetBooleanFalse(const QString &value) {
  FBooleanFalse = value.isEmpty() ? QStringLiteral("false") : value;
}
// Unlike the other text setters this one has no default to fall back on: an empty text is a valid
// way to write a null. Spaces around it are dropped, so a text of spaces alone is stored as empty.
void TOutfeedFormats::SetNULLString(const QString &value) {
  FNULLString = value.trimmed();
}

// Bigint shares the integer mask and numeric the float mask. Strings, booleans and unknown types
// get an empty text, meaning that no mask applies.
QString TOutfeedFormats::FormatForType(TOutfeedColType type) const {
  switch (type) {
  case ectInteger:
  case ectBigint:
    return FIntegerFormat;
  case ectFloat:
  case ectNumeric:
    return FFloatFormat;
  case ectCurrency:
    return FCurrencyFormat;
  case ectDate:
    return FDateFormat;
  case ectTime:
    return FTimeFormat;
  case ectDateTime:
    return FDateTimeFormat;
  default:
    return QString();
  }
}

// ---------------------------------------------------------------------------
// TOutfeedSourceRef

QString TOutfeedSourceRef::Name() const {
  switch (Kind) {
  case esDataSet:
    return QStringLiteral("DataSet");
  case esListView:
    return QStringLiteral("ListView");
  case esDBGrid:
    return QStringLiteral("DBGrid");
  case esStringGrid:
    return QStringLiteral("StringGrid");
  case esCustom:
    return QStringLiteral("CustomSource");
  }
  return QString();
}

// Only a dataset or a custom source can be exported from, and its pointer must be set. The other
// kinds have a name above but are refused here.
bool TOutfeedSourceRef::Check() const {
  switch (Kind) {
  case esDataSet:
    return DataSet != nullptr;
  case esCustom:
    return CustomSource != nullptr;
  default:
    return false;
  }
}

// Being open has a meaning for datasets only; other kinds count as active, even with no source
// set, so Check has to be asked separately.
bool TOutfeedSourceRef::Active() const {
  if (Kind == esDataSet)
    return DataSet && DataSet->Active();
  return true;
}

// Other kinds than a dataset answer false because nothing is known before reading. A loop over
// them must still ask Eof before the first record.
bool TOutfeedSourceRef::Empty() const {
  if (Kind == esDataSet)
    return !DataSet || DataSet->IsEmpty();
  return false;
}

void TOutfeedSourceRef::DisableControls() const {
  if (Kind == esDataSet && DataSet)
    DataSet->DisableControls();
}

void TOutfeedSourceRef::EnableControls() const {
  if (Kind == esDataSet && DataSet)
    DataSet->EnableControls();
}

void TOutfeedSourceRef::First() const {
  if (Kind == esDataSet && DataSet)
    DataSet->First();
  else if (Kind == esCustom && CustomSource)
    CustomSource->First();
}

void TOutfeedSourceRef::Next(int &recordCounter) const {
  if (Kind == esDataSet && DataSet)
    DataSet->Next();
  else if (Kind == esCustom && CustomSource)
    CustomSource->Next();
  // Counted even when no source moved, so a loop bounded by the counter still comes to its end.
  ++recordCounter;
}

// The skip and the limit are not looked at here: a caller compares its limit itself, as
// AutoCalcColWidth does. The counter matters only in being 0 or not, so a caller that skips
// records and then starts again from 0 gets the count of records checked at its first exported
// row.
bool TOutfeedSourceRef::Eof(int, int, int recordCounter) const {
  if (Kind == esDataSet) {
    // An error of the data (a lost connection) propagates: taking it for the
    // end would give a truncated file reported as a success.
    if (!DataSet || DataSet->Eof())
      return true;
    // A source without records ends before its first row. Its records are
    // counted there only: a count may go through all of them (a filtered
    // grid asks its filter about each), and once at every row the run
    // would take a time that grows with the square of the rows.
    return recordCounter == 0 ? DataSet->RecordCount() == 0 : !DataSet->Active();
  }
  // A custom source with no handler for the next record counts as ended, so a loop over it does
  // not start.
  if (Kind == esCustom)
    return !CustomSource || CustomSource->Eof() || !CustomSource->OnGetNextRecord;
  return true;
}

// A custom source has no bookmark of its own, so its record number is packed as four raw bytes.
// GotoBookmark reads the same layout back, and the bytes have no meaning outside the running
// process.
QByteArray TOutfeedSourceRef::GetBookmark() const {
  if (Kind == esDataSet && DataSet)
    return DataSet->GetBookmark();
  if (Kind == esCustom && CustomSource) {
    const qint32 recNo = CustomSource->RecNo();
    return QByteArray(reinterpret_cast<const char *>(&recNo), sizeof recNo);
  }
  return QByteArray();
}

void TOutfeedSourceRef::GotoBookmark(const QByteArray &bookmark) const {
  if (Kind == esDataSet && DataSet) {
    // An empty bookmark leaves the dataset where it is. For a custom source the size check does
    // the same work: anything but the four bytes made by GetBookmark is ignored.
    if (!bookmark.isEmpty())
      DataSet->GotoBookmark(bookmark);
  } else if (Kind == esCustom && CustomSource && bookmark.size() == sizeof(qint32)) {
    qint32 recNo;
    // Copied instead of read through a cast pointer, since the bytes of the array need not be
    // aligned for an integer.
    memcpy(&recNo, bookmark.constData(), sizeof recNo);
    CustomSource->SetRecNo(recNo);
    // The end flag is cleared with the move, or Eof would go on stopping a loop at the restored
    // record.
    CustomSource->SetEof(false);
  }
}

// Only datasets are told. The bookmark of a custom source is plain bytes owned by the array and
// goes away with it.
void TOutfeedSourceRef::FreeBookmark(const QByteArray &bookmark) const {
  if (Kind == esDataSet && DataSet && !bookmark.isEmpty())
    DataSet->FreeBookmark(bookmark);
}

// Puts the source back after a pass in up to three steps, each tried when the one before failed or
// left the source at its end: the bookmark, the first record, then closing and opening the
// dataset. Being at the end is the right result if the source stood there before, hence wasAtEnd.
// Exceptions are swallowed, so restoring the position does not hide the outcome of the pass
// itself.
void TOutfeedSourceRef::Rewind(const QByteArray &bookmark, bool wasAtEnd) const {
  try {
    GotoBookmark(bookmark);
    // The counter of 0 makes Eof compare the record count too, so a dataset that reports no
    // records counts as not restored and the next step is tried.
    if (wasAtEnd || !Eof(0, 0, 0))
      return;
  } catch (...) {
  }
  try {
    First();
    if (wasAtEnd || !Eof(0, 0, 0))
      return;
    if (Kind == esDataSet) {
      Close();
      Open();
    }
  } catch (...) {
  }
}

void TOutfeedSourceRef::Open() const {
  if (Kind == esDataSet && DataSet)
    DataSet->Open();
}

void TOutfeedSourceRef::Close() const {
  if (Kind == esDataSet && DataSet)
    DataSet->Close();
}

// ---------------------------------------------------------------------------
// TOutfeedColumn

QString TOutfeedColumn::DefaultFormat() const {
  // Depends on FAllowFormat, which SetUpColumn sets near its end. Before that, or without the list
  // or its formats, the answer is empty.
  if (!FAllowFormat || !FColumns || !FColumns->Settings().Formats)
    return QString();
  return FColumns->Settings().Formats->FormatForType(FColType);
}

bool TOutfeedColumn::IsDefaultFormat() const {
  // The type must allow a format at all: a string column has an empty format and an empty default,
  // yet is not reported as having the default one.
  return FAllowFormat && FFormat == DefaultFormat();
}

void TOutfeedColumn::Assign(const TOutfeedColumn &source) {
  // The copy overwrites the link to the owning list as well. It is put back because this column
  // stays in its own list and DefaultFormat reads the settings through that link.
  TOutfeedColumns *columns = FColumns;
  *this = source;
  FColumns = columns;
}

// ---------------------------------------------------------------------------
// TOutfeedColumns

TOutfeedColumns::TOutfeedColumns(QObject *holder, TNormalFunc normalFunc)
    : FHolder(holder), FNormalFunc(std::move(normalFunc)) {}

TOutfeedColumn *TOutfeedColumns::Add() {
  // The list owns the column through a pointer, so the returned address stays good while the
  // vector grows. Fill relies on this when it keeps the addresses of new columns and sets them up
  // later.
  FItems.push_back(std::make_unique<TOutfeedColumn>(this));
  return FItems.back().get();
}

// Takes a snapshot of the holder's properties by name, so any QObject can be a holder and needs to
// declare just the ones it supports. It starts from empty settings: what the holder does not
// declare falls back to its default and nothing stays from an earlier call.
void TOutfeedColumns::ReadHolderSettings() {
  FSettings = TOutfeedColumnsSettings();
  QObject *h = FHolder;
  if (!h)
    return;
  auto list = [h](const char *name) {
    return Publishes(h, name) ? h->property(name).toStringList() : QStringList();
  };
  auto flag = [h](const char *name) { return Publishes(h, name) && h->property(name).toBool(); };
  // The caller names the value for an undeclared property, since zero is not neutral everywhere:
  // CaptionRow is -1 then, while the record counts are 0.
  auto number = [h](const char *name, int missing) {
    return Publishes(h, name) ? h->property(name).toInt() : missing;
  };
  FSettings.ExportedFields = list("ExportedFields");
  if (Publishes(h, "ExportSource"))
    FSettings.Source.Kind = h->property("ExportSource").value<TOutfeedSource>();
  if (Publishes(h, "DataSet"))
    FSettings.Source.DataSet = h->property("DataSet").value<IOutfeedDataSet *>();
  if (Publishes(h, "CustomSource"))
    FSettings.Source.CustomSource = h->property("CustomSource").value<TyrtCustomSource4 *>();
  FSettings.OnlyVisibleFields = flag("OnlyVisibleFields");
  if (Publishes(h, "Formats"))
    FSettings.Formats = h->property("Formats").value<TOutfeedFormats *>();
  FSettings.AutoCalcStrType = flag("AutoCalcStrType");
  FSettings.UserFormats = list("UserFormats");
  FSettings.ColumnsWidth = list("ColumnsWidth");
  FSettings.Captions = list("Captions");
  // Kept apart from the list itself because SetUpColumn treats the two cases differently: a
  // declared but empty list aligns by type, an undeclared one aligns everything left.
  FSettings.HasColumnsAlign = Publishes(h, "ColumnsAlign");
  FSettings.ColumnsAlign = list("ColumnsAlign");
  FSettings.SkipRecCount = number("SkipRecCount", 0);
  FSettings.ExportRecCount = number("ExportRecCount", 0);
  FSettings.ColumnsLength = list("ColumnsLength");
  FSettings.CaptionRow = number("CaptionRow", -1);
  FSettings.AutoCalcColWidth = flag("AutoCalcColWidth");
  if (auto *exporter = qobject_cast<TOutfeed4 *>(h);
      exporter && h->metaObject()->indexOfClassInfo("OnFetchedRecord") >= 0) {
    // The handler is looked up at each call, so one that is set or removed after the settings were
    // read is respected. The exporter is held by a plain pointer and must outlive these settings.
    FSettings.OnFetchedRecord = [exporter](int recNo) {
      if (exporter->OnFetchedRecord)
        exporter->OnFetchedRecord(exporter, recNo);
    };
  }
}

// Turns candidate i into the column's number in the source, or -1 to leave it out. The candidate
// is an index into ExportedFields when that list has lines, else the source's own index. The blob
// rule applies only to the second case: a blob field listed by name is taken even when
// includeBlobs is false.
int TOutfeedColumns::FindSourceColumn(int i, bool includeBlobs) const {
  const TOutfeedSourceRef &src = FSettings.Source;
  if (FSettings.ExportedFields.isEmpty()) {
    if (src.Kind == esDataSet) {
      IOutfeedField *field = src.DataSet ? src.DataSet->Field(i) : nullptr;
      if (!field)
        return -1;
      if (!includeBlobs && IsBlobFieldType(field->DataType()))
        return -1;
      if (FSettings.OnlyVisibleFields && !field->Visible())
        return -1;
      return i;
    }
    return i;
  }
  const QString line = FSettings.ExportedFields.at(i);
  if (src.Kind == esDataSet) {
    if (!src.DataSet)
      return -1;
    // A line may be "field=name"; only the part before "=" is looked for in the dataset, and
    // SetUpColumn uses the rest.
    const qsizetype eq = line.indexOf(u'=');
    const QString fieldName = eq >= 0 ? line.left(eq) : line;
    IOutfeedField *field = src.DataSet->FindField(fieldName);
    // The field is used below without another check, so this call must not return.
    if (!field)
      DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    if (FSettings.OnlyVisibleFields && !field->Visible())
      return -1;
    // The column stores a number and not the field, so the field just found by name is matched by
    // address to get its index.
    for (int k = 0; k < src.DataSet->FieldCount(); ++k)
      if (src.DataSet->Field(k) == field)
        return k;
    return -1;
  }
  if (src.Kind == esCustom)
    return src.CustomSource ? src.CustomSource->Columns()->IndexOf(line) : -1;
  return -1;
}

// The order of the steps matters. The name comes first because captions, widths, formats and
// alignment are looked up by it; the type comes before the format, and the format before the final
// width, which is measured with it. The candidate is the line in ExportedFields and not the
// column's place: if the second of three lines is skipped, the third becomes column 1 with
// candidate 2.
void TOutfeedColumns::SetUpColumn(TOutfeedColumn *column, int candidate) {
  const TOutfeedSourceRef &src = FSettings.Source;
  IOutfeedField *field =
      src.Kind == esDataSet && src.DataSet ? src.DataSet->Field(column->FNumber) : nullptr;
  TyrtCustomColumn *custom = src.Kind == esCustom && src.CustomSource
                                 ? src.CustomSource->Columns()->Items(column->FNumber)
                                 : nullptr;
  // name
  if (field) {
    column->FName = field->FieldName();
    if (!FSettings.ExportedFields.isEmpty()) {
      const QString line = FSettings.ExportedFields.at(candidate);
      const qsizetype eq = line.indexOf(u'=');
      // "ID=Number" exports the field ID as Number, and the lists of captions, widths and formats
      // must then say Number. "ID=" keeps the field's own name.
      if (eq >= 0 && !line.mid(eq + 1).isEmpty())
        column->FName = line.mid(eq + 1);
    }
  } else if (custom) {
    column->FName = custom->ColumnName();
  }
  // type
  if (field) {
    column->FColType = FieldTypeToColType(field);
    column->FFieldType = field->DataType();
    // A decimal marked as currency has become ectCurrency by now and does not get a precision and
    // size here.
    if (column->FColType == ectNumeric && (field->DataType() == TOutfeedFieldType::ftBCD ||
                                           field->DataType() == TOutfeedFieldType::ftFMTBcd)) {
      column->FNumPrecision = field->Precision();
      column->FNumSize = field->Size();
    }
    if (column->FColType == ectTime || column->FColType == ectDateTime)
      column->FFractionDigits = qBound(0, field->FractionDigits(), 9);
  } else if (custom) {
    column->FColType = custom->ColumnType();
  }
  // caption
  QString value;
  if (LookupValue(FSettings.Captions, column->FName, value))
    column->FCaption = value;
  else if (field)
    column->FCaption = field->DisplayLabel();
  else if (custom)
    column->FCaption = custom->Caption();
  // width
  if (LookupValue(FSettings.ColumnsWidth, column->FName, value)) {
    // A text that is no number gives 0 and still counts as fixed, so neither the widening below
    // nor AutoCalcColWidth changes it.
    column->FWidth = value.trimmed().toInt();
    column->FHasFixedWidth = true;
  } else if (FSettings.AutoCalcColWidth) {
    // Starts from nothing, as the method AutoCalcColWidth only ever raises a width to fit the
    // captions and texts it meets.
    column->FWidth = 0;
  } else if (field) {
    int width = field->DisplayWidth();
    if (FSettings.Formats) {
      // The width follows from the bytes of the type and the mask: a four-byte integer with
      // "#,###,##0" has 10 digits and 3 separators, so 13, whatever the dataset proposes.
      if (IsIntegerField(field->DataType()))
        width = NumericDisplayWidth(field->DataSize(), FSettings.Formats->IntegerFormat());
      else if (IsFloatField(field->DataType()))
        width = NumericDisplayWidth(field->DataSize(), FSettings.Formats->FloatFormat());
    }
    column->FWidth = qMin(width, 100);
  } else if (custom) {
    column->FWidth = custom->Width();
  }
  // format
  if (FSettings.Formats)
    column->FFormat = FSettings.Formats->FormatForType(column->FColType);
  // A year is not an amount: "2006", never "2,006".
  if (field && field->PlainDigits() && column->FColType == ectInteger && !column->FFormat.isEmpty())
    column->FFormat = QStringLiteral("0");
  // Comes last so that the user's format wins over the default and over the plain "0" of a year. A
  // line "name=" clears the format.
  if (LookupValue(FSettings.UserFormats, column->FName, value))
    column->FFormat = value;
  // A width of the dataset that would cut the values the column shows is
  // widened to hold them (at most 100 as above).
  if (field && !column->FHasFixedWidth && !FSettings.AutoCalcColWidth)
    column->FWidth =
        qMax(column->FWidth, qMin(ValueTextWidth(field, column->FFormat, FSettings.Formats), 100));
  // alignment
  if (FSettings.HasColumnsAlign) {
    if (LookupValue(FSettings.ColumnsAlign, column->FName, value)) {
      // Only the first letter counts, in either case: "center" and " C" both centre. An empty
      // value, or a letter other than C and R, aligns left.
      const QChar first = value.trimmed().isEmpty() ? QChar() : value.trimmed()[0].toUpper();
      column->FColAlign = first == u'C' ? ecaCenter : first == u'R' ? ecaRight : ecaLeft;
    } else {
      switch (column->FColType) {
      case ectInteger:
      case ectBigint:
      case ectFloat:
      case ectCurrency:
      case ectNumeric:
        column->FColAlign = ecaRight;
        break;
      case ectBoolean:
        column->FColAlign = ecaCenter;
        break;
      default:
        column->FColAlign = ecaLeft;
      }
    }
  } else {
    column->FColAlign = ecaLeft;
  }
  // SQL type
  column->FSQLType = field ? FieldSQLType(field) : ColumnSQLType(column);
  column->FIsString = column->FColType == ectString;
  // length
  if (column->FIsString) {
    // The length of a dataset string is taken as the field gives it, while that of a custom column
    // is held to at most 255.
    if (field)
      column->FLength = field->Size();
    else if (custom)
      column->FLength = qMin(custom->Size(), 255);
  }
  switch (column->FColType) {
  case ectInteger:
  case ectBigint:
  case ectFloat:
  case ectCurrency:
  case ectDate:
  case ectTime:
  case ectDateTime:
  case ectNumeric:
    column->FAllowFormat = true;
    break;
  default:
    column->FAllowFormat = false;
  }
  column->FIsNumeric = column->FColType == ectInteger || column->FColType == ectBigint ||
                       column->FColType == ectFloat || column->FColType == ectCurrency ||
                       column->FColType == ectNumeric;
  column->FIsBlob = field && IsBlobFieldType(field->DataType());
  if (field) {
    using F = TOutfeedFieldType;
    const F t = field->DataType();
    column->FIsMemo =
        t == F::ftMemo || t == F::ftFmtMemo || t == F::ftWideMemo || t == F::ftOraClob;
    column->FIsVisible = field->Visible();
  } else {
    column->FIsMemo = false;
    column->FIsVisible = true;
  }
}

// Reads the settings anew and appends a column for each candidate that FindSourceColumn accepts.
// Columns already in the list are not removed, so a caller that wants a fresh list must empty it
// first.
void TOutfeedColumns::Fill(bool includeBlobs) {
  ReadHolderSettings();
  const TOutfeedSourceRef &src = FSettings.Source;
  int candidates = FSettings.ExportedFields.size();
  // Without a list of fields the source's own columns are the candidates. A missing source, or a
  // kind other than dataset and custom, gives none.
  if (candidates == 0) {
    if (src.Kind == esDataSet)
      candidates = src.DataSet ? src.DataSet->FieldCount() : 0;
    else if (src.Kind == esCustom)
      candidates = src.CustomSource ? src.CustomSource->ColCount() : 0;
  }
  // The candidate is kept beside its column because skipped ones make the two counts drift apart,
  // and SetUpColumn needs the original line.
  std::vector<std::pair<TOutfeedColumn *, int>> added;
  for (int i = 0; i < candidates; ++i) {
    const int number = FindSourceColumn(i, includeBlobs);
    if (number < 0)
      continue;
    TOutfeedColumn *column = Add();
    column->FNumber = number;
    added.emplace_back(column, i);
  }
  for (auto &[column, candidate] : added)
    SetUpColumn(column, candidate);
}

// Raises the widths that are not fixed to the longest text met, by walking the records an export
// would write. The limit of 100 from SetUpColumn does not apply here. Widths set from captions
// remain when the source is empty.
void TOutfeedColumns::AutoCalcColWidth(bool allowCaptions, const TOutfeedFormatSettings *settings) {
  if (allowCaptions)
    for (auto &column : FItems)
      if (!column->FHasFixedWidth)
        column->FWidth = qMax(column->FWidth, static_cast<int>(column->FCaption.size()));

  const TOutfeedSourceRef &src = FSettings.Source;
  // The caller's settings go first, then the separators of the holder's formats, then the
  // defaults, so that texts are measured as they will be written.
  const TOutfeedFormatSettings runSettings =
      settings ? *settings
               : (FSettings.Formats ? FSettings.Formats->ApplyParams()
                                    : TOutfeedFormats().ApplyParams());
  const TOutfeedSourcePass pass(src);

  src.First();
  if (src.Empty())
    return;
  FRecordCounter = 0;
  for (int k = 0; k < FSettings.SkipRecCount; ++k)
    src.Next(FRecordCounter);
  // Counted anew after the skip, so the limit covers exported records alone: a skip of 10 and a
  // limit of 5 measure records 11 to 15. A limit of 0 means no limit.
  FRecordCounter = 0;
  const int limit = FSettings.ExportRecCount;
  while (!src.Eof(FSettings.SkipRecCount, limit, FRecordCounter) &&
         (limit == 0 || FRecordCounter < limit)) {
    for (int i = 0; i < Count(); ++i) {
      TOutfeedColumn *column = Items(i);
      if (column->FHasFixedWidth)
        continue;
      QString text;
      QVariant data;
      GetColumnValue(src, FSettings.Formats, this, i, FSettings.SkipRecCount, FRecordCounter,
                     runSettings, text, data);
      // The width must fit the text as it is after this change, which may be longer or shorter
      // than the value's own.
      if (FNormalFunc)
        text = FNormalFunc(text);
      column->FWidth = qMax(column->FWidth, static_cast<int>(text.size()));
    }
    // The counter goes up before the handler is called, so the handler gets 1 for the first
    // record.
    src.Next(FRecordCounter);
    if (FSettings.OnFetchedRecord)
      FSettings.OnFetchedRecord(FRecordCounter);
  }
}

// Asks about the dataset's current record. For other sources, and for a field that is gone, the
// answer is false and does not mean that a value exists.
bool TOutfeedColumns::GetColumnIsNull(int index) const {
  const TOutfeedSourceRef &src = FSettings.Source;
  if (src.Kind != esDataSet || !src.DataSet)
    return false;
  IOutfeedField *field = src.DataSet->Field(Items(index)->Number());
  return field && field->IsNull();
}

// A source that is not a dataset gives an empty string, a missing field an invalid variant, so a
// caller can tell the two apart.
QVariant TOutfeedColumns::GetColumnData(int index) const {
  const TOutfeedSourceRef &src = FSettings.Source;
  if (src.Kind != esDataSet || !src.DataSet)
    return QString();
  IOutfeedField *field = src.DataSet->Field(Items(index)->Number());
  return field ? field->Value() : QVariant();
}

int TOutfeedColumns::IndexOfName(const QString &name) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->FName.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void TOutfeedColumns::EmptyTags() {
  for (auto &column : FItems)
    column->FTag = 0;
}

bool TOutfeedColumns::ContainsBLOB() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto &c) { return c->FIsBlob; });
}

bool TOutfeedColumns::ContainsMEMO() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto &c) { return c->FIsMemo; });
}

// ---------------------------------------------------------------------------
// TOutfeedRow

TOutfeedCol *TOutfeedRow::Add(const QString &name, int columnIndex) {
  // The row owns the cell; the returned pointer is good until the cell is deleted or the row
  // cleared. The name is not entered for IndexOfName, which needs its own AddIndex.
  auto col = std::make_unique<TOutfeedCol>(this);
  col->SetName(name.trimmed());
  col->SetColumnIndex(columnIndex);
  FItems.push_back(std::move(col));
  return FItems.back().get();
}

void TOutfeedRow::Clear() {
  FItems.clear();
}

// Destroys the cell, so pointers to it end here. The index must be from 0 to Count() - 1.
void TOutfeedRow::Delete(int index) {
  FItems.erase(FItems.begin() + index);
}

// Takes ownership: the cell must come from new, belong to no other row and not be deleted by the
// caller. An index equal to Count() appends.
void TOutfeedRow::Insert(int index, TOutfeedCol *col) {
  FItems.insert(FItems.begin() + index, std::unique_ptr<TOutfeedCol>(col));
}

int TOutfeedRow::IndexOf(const TOutfeedCol *col) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == col)
      return i;
  return -1;
}

// Destroys the cell and does not hand it back, so the caller's pointer is dead after a result of 0
// or more. On -1 the cell was not in this row and is left alone.
int TOutfeedRow::Remove(TOutfeedCol *col) {
  const int i = IndexOf(col);
  if (i >= 0)
    Delete(i);
  return i;
}

TOutfeedCol *TOutfeedRow::ColByName(const QString &name) const {
  for (const auto &col : FItems)
    if (col->Name().compare(name, Qt::CaseInsensitive) == 0)
      return col.get();
  return nullptr;
}

// Searches the names entered by AddIndex and not the names of the cells. Both sides are trimmed
// and in lower case, so " Total" finds "total"; of equal names the first entered wins.
int TOutfeedRow::IndexOfName(const QString &name) const {
  const QString key = name.trimmed().toLower();
  for (const auto &[n, index] : FIndex)
    if (n == key)
      return index;
  return -1;
}

void TOutfeedRow::AddIndex(const QString &name, int columnIndex) {
  FIndex.emplace_back(name.trimmed().toLower(), columnIndex);
}

void TOutfeedRow::SetValue(const QString &name, const QString &value, const QVariant &data) {
  // An unknown name gives -1, which SetValueAt ignores, so setting a value that has no cell does
  // nothing.
  SetValueAt(IndexOfName(name), value, data);
}

void TOutfeedRow::SetValueAt(int columnIndex, const QString &value, const QVariant &data) {
  if (columnIndex < 0 || columnIndex >= Count())
    return;
  FItems[columnIndex]->SetValue(value);
  FItems[columnIndex]->SetData(data);
}

// Hands the caller's variables to SwapValue instead of assigning copies, so their content must not
// be relied on afterwards. An index out of range leaves them untouched.
void TOutfeedRow::TakeValueAt(int columnIndex, QString &value, QVariant &data) {
  if (columnIndex < 0 || columnIndex >= Count())
    return;
  FItems[columnIndex]->SwapValue(value, data);
}

// Empties the texts and keeps the cells, so the row can be filled again for the next record
// without building it anew. The data set beside each text is not reset here.
void TOutfeedRow::ClearValues() {
  for (auto &col : FItems)
    col->SetValue(QString());
}

// ---------------------------------------------------------------------------
// Free functions

TOutfeedColType FieldTypeToColType(const IOutfeedField *field) {
  if (!field)
    return ectUnknown;
  using F = TOutfeedFieldType;
  switch (field->DataType()) {
  case F::ftString:
  case F::ftMemo:
  case F::ftFmtMemo:
  case F::ftFixedChar:
  case F::ftWideString:
  case F::ftOraClob:
  case F::ftGuid:
  case F::ftFixedWideChar:
  case F::ftWideMemo:
    return ectString;
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftAutoInc:
  case F::ftShortint:
  case F::ftByte:
    return ectInteger;
  case F::ftBoolean:
    return ectBoolean;
  case F::ftFloat:
  case F::ftExtended:
  case F::ftSingle:
    return ectFloat;
  case F::ftCurrency:
    return ectCurrency;
  case F::ftBCD:
  case F::ftFMTBcd:
    // Exact decimals are the one case the type alone does not decide: the field's currency flag
    // chooses between the currency and the float mask.
    return field->Currency() ? ectCurrency : ectNumeric;
  case F::ftDate:
    return ectDate;
  case F::ftTime:
    return ectTime;
  case F::ftDateTime:
  case F::ftTimeStamp:
    return ectDateTime;
  case F::ftLargeint:
  case F::ftLongWord:
    return ectBigint;
  default:
    return ectUnknown;
  }
}

// The field must not be null; SetUpColumn uses ColumnSQLType when there is none.
QString FieldSQLType(const IOutfeedField *field) {
  using F = TOutfeedFieldType;
  switch (field->DataType()) {
  case F::ftString:
  case F::ftWideString:
    return QStringLiteral("CHAR(%1)").arg(field->Size());
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftBoolean:
  case F::ftLargeint:
    return QStringLiteral("INTEGER");
  case F::ftFloat:
  case F::ftCurrency:
  case F::ftBCD:
  case F::ftFMTBcd:
    return QStringLiteral("DOUBLE PRECISION");
  case F::ftDate:
  case F::ftTime:
  case F::ftDateTime:
    return QStringLiteral("DATE");
  case F::ftBlob:
  case F::ftMemo:
  case F::ftGraphic:
  case F::ftFmtMemo:
  case F::ftOraBlob:
    return QStringLiteral("BLOB");
  case F::ftOraClob:
    return QStringLiteral("CLOB");
  default:
    return QStringLiteral("UNKNOWN");
  }
}

// Describes a column from its own type, for sources without fields. Booleans and both integer
// types reach the default branch, while an unknown type gives an empty text. Precision 10 and size
// 2 give NUMERIC(10,2).
QString ColumnSQLType(const TOutfeedColumn *column) {
  switch (column->ColType()) {
  case ectFloat:
  case ectCurrency:
    return QStringLiteral("DOUBLE PRECISION");
  case ectDate:
  case ectTime:
  case ectDateTime:
    return QStringLiteral("DATE");
  case ectString:
    return QStringLiteral("CHAR(%1)").arg(column->Width());
  case ectNumeric:
    return QStringLiteral("NUMERIC(%1,%2)").arg(column->NumPrecision()).arg(column->NumSize());
  case ectUnknown:
    return QString();
  default:
    return QStringLiteral("INTEGER");
  }
}

QString ColTypeName(TOutfeedColType colType) {
  switch (colType) {
  case ectInteger:
  case ectBigint:
    return QStringLiteral("Integer");
  case ectFloat:
    return QStringLiteral("Float");
  case ectCurrency:
    return QStringLiteral("Currency");
  case ectDate:
    return QStringLiteral("Date");
  case ectTime:
    return QStringLiteral("Time");
  case ectDateTime:
    return QStringLiteral("DateTime");
  case ectString:
    return QStringLiteral("String");
  case ectBoolean:
    return QStringLiteral("Boolean");
  case ectNumeric:
    return QStringLiteral("Numeric");
  default:
    return QStringLiteral("Unknown");
  }
}

// Takes the size of the type in bytes and lets the mask add its separators and fraction. Eight
// bytes have 20 digits, which "#,###,##0.00" widens to 20 + 6 + 3 = 29.
int NumericDisplayWidth(int size, const QString &format) {
  // decimal digits of 2^(8*size)
  int d;
  switch (size) {
  case 1:
    d = 3;
    break;
  case 2:
    d = 5;
    break;
  case 4:
    d = 10;
    break;
  case 8:
    d = 20;
    break;
  default:
    // The factor is the decimal logarithm of 2, rounded up to whole digits: 3 bytes give 24 *
    // 0.30103 = 7.2, so 8 digits, enough for 16777216.
    d = static_cast<int>(std::ceil(8.0 * size * 0.30102999566398120));
  }
  return NumberMaskWidth(d, format);
}
