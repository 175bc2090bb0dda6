#include "importlib/Infeed3.h"

#include "importlib/InfeedLocale.h"
#include "platform/rtl/Streams.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <thread>

namespace {

QString Msg(int ID) {
  return LoadInfeedString(ID);
}

QString Fmt(int ID, const QVariantList &Args) {
  return WideFormatText(Msg(ID), Args);
}

bool InList(const QStringList &List, const QString &Text) {
  for (const QString &line : List)
    if (line.compare(Text, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// "''" in a null, default or constant value stands for the empty text.
QString RuleText(const QString &Value) {
  return Value == QStringLiteral("''") ? QString() : Value;
}

QString LineBreakCodes(const QString &Text) {
  QString s = Text;
  s.replace(QStringLiteral("#10"), QStringLiteral("\n"));
  s.replace(QStringLiteral("#13"), QStringLiteral("\r"));
  return s;
}

bool IsNumericCategory(TInfeedFieldCategory Category) {
  return Category == fcInteger || Category == fcFloat || Category == fcCurrency;
}

// Whether a time's seconds have more than three fraction digits
// ("13:45:06.123456"), more than a date-time value keeps.
bool HasFinerThanMilliseconds(const QString &Text) {
  const QStringView t = QStringView(Text).trimmed();
  const qsizetype point = t.lastIndexOf(u'.');
  const qsizetype colon = t.lastIndexOf(u':');
  if (point < 0 || colon < 0 || colon > point)
    return false;
  qsizetype digits = 0;
  for (qsizetype i = point + 1; i < t.size(); ++i) {
    if (!t[i].isDigit())
      return false;
    ++digits;
  }
  return digits > 3;
}

// Whether a text has the server's own form of a date, a date and time or
// a time ("2024-02-29", "2024-02-29 13:45:06.5", "-838:59:59").
bool IsServerDateTimeForm(const QString &Text) {
  static const QRegularExpression form(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?)?|"
                     "-?\\d+:\\d{2}:\\d{2}(\\.\\d+)?)$"));
  return form.match(Text.trimmed()).hasMatch();
}

// A name in the field list of a locate: the list is cut at ';' and ',' and
// its names are trimmed, so a name with a blank at an end or with one of
// those characters goes in double quotes to stay whole.
QString LocateFieldName(const QString &Name) {
  if (Name.trimmed() == Name && !Name.contains(QLatin1Char(';')) &&
      !Name.contains(QLatin1Char(',')))
    return Name;
  return QLatin1Char('"') + Name + QLatin1Char('"');
}

} // namespace

TInfeed3::TInfeed3(QObject *Owner)
    : QObject(Owner), FImportRow(std::make_unique<TInfeedRow>(this)) {}

TInfeed3::~TInfeed3() {
  CloseErrorLog();
}

void TInfeed3::SetFileName(const QString &Value) {
  if (Value == FFileName)
    return;
  FFileName = Value;
  FileNameChanged();
}

QString TInfeed3::MapLineName(const QString &Line) {
  const qsizetype eq = Line.indexOf(QLatin1Char('='));
  return eq < 0 ? Line : Line.left(eq);
}

QString TInfeed3::MapLineValue(const QString &Line) {
  const qsizetype eq = Line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : Line.mid(eq + 1);
}

qsizetype TInfeed3::MapLineSeparator(const QString &Line,
                                     const std::function<bool(const QString &)> &IsName) {
  const qsizetype first = Line.indexOf(QLatin1Char('='));
  if (first < 0 || !IsName)
    return first;
  for (qsizetype eq = Line.lastIndexOf(QLatin1Char('=')); eq > first;
       eq = Line.lastIndexOf(QLatin1Char('='), eq - 1))
    if (IsName(Line.left(eq)))
      return eq;
  return first;
}

namespace {

std::function<bool(const QString &)> NameIn(const QStringList &Names) {
  return [&Names](const QString &Name) { return Names.contains(Name, Qt::CaseInsensitive); };
}

QString NameBefore(const QString &Line, qsizetype Separator) {
  return Separator < 0 ? Line : Line.left(Separator);
}

QString ValueAfter(const QString &Line, qsizetype Separator) {
  return Separator < 0 ? QString() : Line.mid(Separator + 1);
}

} // namespace

QString TInfeed3::MapLineName(const QString &Line, const QStringList &Names) {
  return NameBefore(Line, MapLineSeparator(Line, NameIn(Names)));
}

QString TInfeed3::MapLineValue(const QString &Line, const QStringList &Names) {
  return ValueAfter(Line, MapLineSeparator(Line, NameIn(Names)));
}

QString TInfeed3::MapName(const QString &Line) const {
  return NameBefore(Line, MapLineSeparator(Line, DestinationNames()));
}

QString TInfeed3::MapValue(const QString &Line) const {
  return ValueAfter(Line, MapLineSeparator(Line, DestinationNames()));
}

std::function<bool(const QString &)> TInfeed3::DestinationNames() const {
  if (FImportDestination == TInfeedDestination::UserDefined)
    return nullptr;
  return [this](const QString &Name) { return DestinationColumnIndex(Name) >= 0; };
}

void TInfeed3::SetMapValue(QStringList &Map, const QString &Name, const QString &Value) {
  for (qsizetype i = 0; i < Map.size(); ++i) {
    if (MapLineName(Map[i]).compare(Name, Qt::CaseInsensitive) == 0) {
      if (Value.isEmpty())
        Map.removeAt(i);
      else
        Map[i] = Name + QLatin1Char('=') + Value;
      return;
    }
  }
  if (!Value.isEmpty())
    Map.append(Name + QLatin1Char('=') + Value);
}

QString TInfeed3::ExceptionMessage(const std::exception &E) {
  if (const auto *wide = dynamic_cast<const WideException *>(&E))
    return wide->WideMessage();
  if (const auto *ex = dynamic_cast<const Exception *>(&E))
    return ex->Message();
  return QString::fromUtf8(E.what());
}

QString TInfeed3::TimeText() const {
  return FormatDateTime(QStringLiteral("hh:nn:ss:zzz"), Now(), FRunPlatform);
}

// ------------------------------------------------------------ destination

TInfeedDataSet *TInfeed3::DestDataSet() const {
  if (FImportDestination == TInfeedDestination::DataSet)
    return FDataSet;
  if (FImportDestination == TInfeedDestination::DBGrid && FDBGrid)
    return FDBGrid->DataSet();
  return nullptr;
}

int TInfeed3::FieldOfColumn(int ColumnIndex) const {
  TInfeedDataSet *ds = DestDataSet();
  if (!ds || ColumnIndex < 0)
    return -1;
  if (FImportDestination == TInfeedDestination::DBGrid) {
    if (ColumnIndex >= FDBGrid->ColumnCount())
      return -1;
    return ds->FindField(FDBGrid->ColumnFieldName(ColumnIndex));
  }
  return ColumnIndex < ds->FieldCount() ? ColumnIndex : -1;
}

int TInfeed3::DestinationColumnCount() const {
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
    return FDataSet ? FDataSet->FieldCount() : 0;
  case TInfeedDestination::DBGrid:
    return FDBGrid ? FDBGrid->ColumnCount() : 0;
  case TInfeedDestination::ListView:
    return FListView ? FListView->ColumnCount() : 0;
  case TInfeedDestination::StringGrid:
    return FStringGrid ? FStringGrid->ColCount() : 0;
  case TInfeedDestination::UserDefined:
    return 0;
  }
  return 0;
}

QString TInfeed3::DestinationColumnName(int Index) const {
  if (Index < 0 || Index >= DestinationColumnCount())
    return QString();
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
    return FDataSet->FieldName(Index);
  case TInfeedDestination::DBGrid:
    return FDBGrid->ColumnTitle(Index);
  case TInfeedDestination::ListView:
    return FListView->ColumnCaption(Index);
  case TInfeedDestination::StringGrid:
    if (FGridCaptionRow >= 0 && FGridCaptionRow < FStringGrid->RowCount())
      return FStringGrid->Cell(Index, FGridCaptionRow);
    return QString::number(Index);
  case TInfeedDestination::UserDefined:
    break;
  }
  return QString();
}

int TInfeed3::DestinationColumnIndex(const QString &Name) const {
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
    return FDataSet ? FDataSet->FindField(Name) : -1;
  case TInfeedDestination::DBGrid:
    if (FDBGrid)
      for (int i = 0; i < FDBGrid->ColumnCount(); ++i)
        if (FDBGrid->ColumnTitle(i).compare(Name, Qt::CaseInsensitive) == 0)
          return i;
    return -1;
  case TInfeedDestination::ListView:
    if (FListView)
      for (int i = 0; i < FListView->ColumnCount(); ++i)
        if (FListView->ColumnCaption(i).compare(Name, Qt::CaseInsensitive) == 0)
          return i;
    return -1;
  case TInfeedDestination::StringGrid: {
    if (!FStringGrid)
      return -1;
    bool isNumber = false;
    const int number = Name.toInt(&isNumber);
    if (isNumber)
      return number >= 0 && number < FStringGrid->ColCount() ? number : -1;
    if (FGridCaptionRow < 0 || FGridCaptionRow >= FStringGrid->RowCount())
      return -1;
    for (int i = 0; i < FStringGrid->ColCount(); ++i)
      if (FStringGrid->Cell(i, FGridCaptionRow) == Name)
        return i;
    return -1;
  }
  case TInfeedDestination::UserDefined:
    return -1;
  }
  return -1;
}

bool TInfeed3::IsBinaryColumn(int ColumnIndex) const {
  const int field = FieldOfColumn(ColumnIndex);
  return field >= 0 && IsBinaryFieldType(DestDataSet()->FieldType(field));
}

TInfeedFieldType TInfeed3::ColumnFieldType(int ColumnIndex) const {
  const int field = FieldOfColumn(ColumnIndex);
  return field >= 0 ? DestDataSet()->FieldType(field) : ftUnknown;
}

void TInfeed3::AddDestinationRow() {
  if (FIsCSV)
    return;
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
  case TInfeedDestination::DBGrid:
    if (TInfeedDataSet *ds = DestDataSet()) {
      if (FAddType == TInfeedAddType::Append)
        ds->Append();
      else
        ds->Insert();
    }
    break;
  case TInfeedDestination::ListView:
    FCurrListItem = FListView->AddItem(std::max(0, FListView->ColumnCount() - 1));
    break;
  case TInfeedDestination::StringGrid:
    if (FImportMode == TInfeedMode::InsertAll) {
      FAddPos = FCurrStrGrRow;
      if (FAddPos == FStringGrid->RowCount())
        FStringGrid->SetRowCount(FStringGrid->RowCount() + 1);
    } else if (FPrevAction == TInfeedAction::None && FCurrStrGrRow == FGridStartRow &&
               FStringGrid->RowCount() == FGridStartRow + 1) {
      FAddPos = FCurrStrGrRow;
    } else {
      FAddPos = FStringGrid->RowCount();
      FStringGrid->SetRowCount(FStringGrid->RowCount() + 1);
    }
    break;
  case TInfeedDestination::UserDefined:
    break;
  }
  FLastAction = TInfeedAction::Insert;
}

void TInfeed3::EditDestinationRow() {
  if (FIsCSV)
    return;
  if (TInfeedDataSet *ds = DestDataSet())
    ds->Edit();
  FLastAction = TInfeedAction::Update;
}

void TInfeed3::DeleteDestinationRow() {
  if (FIsCSV)
    return;
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
  case TInfeedDestination::DBGrid:
    if (TInfeedDataSet *ds = DestDataSet())
      ds->Delete();
    break;
  case TInfeedDestination::ListView:
    if (FCurrListItem >= 0 && FCurrListItem < FListView->ItemCount()) {
      FListView->DeleteItem(FCurrListItem);
      FCurrListItem = -1;
    }
    break;
  case TInfeedDestination::StringGrid: {
    const int rows = FStringGrid->RowCount();
    if (FFindPos >= 0 && FFindPos < rows) {
      for (int r = FFindPos; r + 1 < rows; ++r)
        for (int c = 0; c < FStringGrid->ColCount(); ++c)
          FStringGrid->SetCell(c, r, FStringGrid->Cell(c, r + 1));
      for (int c = 0; c < FStringGrid->ColCount(); ++c)
        FStringGrid->SetCell(c, rows - 1, QString());
      FStringGrid->SetRowCount(rows - 1);
    }
    break;
  }
  case TInfeedDestination::UserDefined:
    break;
  }
  FLastAction = TInfeedAction::Delete;
}

void TInfeed3::PostDestinationRow() {
  if (FIsCSV)
    return;
  if (FImportDestination == TInfeedDestination::StringGrid) {
    ++FCurrStrGrRow;
    return;
  }
  TInfeedDataSet *ds = DestDataSet();
  if (!ds)
    return;
  const TInfeedDataSetState state = ds->State();
  if (state == TInfeedDataSetState::dsEdit || state == TInfeedDataSetState::dsInsert)
    ds->Post();
  if (FPostBatch && state == TInfeedDataSetState::dsInsert)
    FBatchLines.push_back(FCurrentLineNumber);
}

void TInfeed3::FlushPostBatch() {
  if (!FPostBatch)
    return;
  if (TInfeedDataSet *ds = DestDataSet())
    ds->FlushPostBatch();
  FBatchFirst += int(FBatchLines.size());
  FBatchLines.clear();
}

void TInfeed3::EndPostBatch() {
  if (!FPostBatch)
    return;
  FPostBatch = false;
  if (TInfeedDataSet *ds = DestDataSet())
    ds->EndPostBatch();
  FBatchLines.clear();
}

bool TInfeed3::RowErrorEndsRun(std::exception_ptr Error) {
  return Error && OnRowErrorEndsRun && OnRowErrorEndsRun(this, Error);
}

// The row was counted as imported at its post. The destination calls this
// while it handles the refusal: an error that ends the run goes on from
// here, and the rows still waiting are not written.
void TInfeed3::BatchRowRefused(int Row, const QString &Message) {
  if (const std::exception_ptr error = std::current_exception(); RowErrorEndsRun(error))
    std::rethrow_exception(error);
  const int k = Row - FBatchFirst;
  const int line = k >= 0 && k < int(FBatchLines.size()) ? FBatchLines[k] : FCurrentLineNumber;
  if (FImportedRecs > 0)
    --FImportedRecs;
  ++FRowErrorCount;
  if (OnPostedRowRefused)
    OnPostedRowRefused(this);
  WriteErrorLine(Fmt(InfeedMsg::ErrorLine, {TimeText(), line, Message}), TInfeedStage::Import);
  if (FErrorLog)
    FErrors.append(FLastError);
  if (OnImportError)
    OnImportError(this);
}

void TInfeed3::CancelPendingChange() {
  if (FIsCSV)
    return;
  TInfeedDataSet *ds = DestDataSet();
  if (!ds)
    return;
  const TInfeedDataSetState state = ds->State();
  if (state == TInfeedDataSetState::dsEdit || state == TInfeedDataSetState::dsInsert)
    ds->Cancel();
}

void TInfeed3::WriteRowValues() {
  if (FIsCSV) {
    WriteCSVLine();
    return;
  }
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
  case TInfeedDestination::DBGrid: {
    TInfeedDataSet *ds = DestDataSet();
    if (!ds)
      return;
    for (int i = 0; i < FImportRow->Count(); ++i) {
      TInfeedCol *col = FImportRow->Get(i);
      const int field = FieldOfColumn(col->ColumnIndex());
      if (field < 0)
        continue;
      if (FireCancelSetFieldValue(field))
        continue;
      FireSetFieldValueAction(ds, col);
      QString errorText;
      QByteArray exact;
      if (col->FHasExactBytes)
        exact = col->Value().toLatin1();
      SetFieldValue(field, col->Value(), errorText, col->IsBinary(),
                    col->FHasExactBytes ? &exact : nullptr);
      if (!errorText.isEmpty())
        ReportValueError(errorText, TInfeedStage::Import);
    }
    break;
  }
  case TInfeedDestination::ListView:
    if (FCurrListItem < 0 || FCurrListItem >= FListView->ItemCount())
      return;
    for (int i = 0; i < FImportRow->Count(); ++i) {
      TInfeedCol *col = FImportRow->Get(i);
      if (col->ColumnIndex() >= 0)
        FListView->SetItemText(FCurrListItem, col->ColumnIndex(), col->Value());
    }
    break;
  case TInfeedDestination::StringGrid: {
    const int row = FLastAction == TInfeedAction::Update ? FFindPos : FAddPos;
    if (row < 0 || row >= FStringGrid->RowCount())
      return;
    for (int i = 0; i < FImportRow->Count(); ++i) {
      TInfeedCol *col = FImportRow->Get(i);
      if (col->ColumnIndex() >= 0 && col->ColumnIndex() < FStringGrid->ColCount())
        FStringGrid->SetCell(col->ColumnIndex(), row, col->Value());
    }
    break;
  }
  case TInfeedDestination::UserDefined:
    break;
  }
}

void TInfeed3::WriteCSVLine() {
  QString line;
  const int count = FImportRow->Count();
  TInfeedDataSet *ds = DestDataSet();
  for (int i = 0; i < count; ++i) {
    TInfeedCol *col = FImportRow->Get(i);
    QString value = col->Value();
    // A decimal comma becomes a point in numeric columns only; texts keep
    // their commas.
    const int field = FieldOfColumn(col->ColumnIndex());
    if (field >= 0 && IsNumericCategory(FieldTypeCategory(ds->FieldType(field))))
      value.replace(QLatin1Char(','), QLatin1Char('.'));
    if (FQuote != '\0')
      value = WideQuotedStr(value, QChar(static_cast<uchar>(FQuote)));
    line += value;
    line += i + 1 < count ? QString(QChar(static_cast<uchar>(FComma))) : QStringLiteral("\r\n");
  }
  QByteArray bytes;
  if (OnWideStringToCharset)
    OnWideStringToCharset(this, line, bytes);
  else
    bytes = TextToAnsi(line);
  if (FStream)
    FStream->WriteBuffer(bytes);
}

bool TInfeed3::ListItemMatches(int Item, const QStringList &Names, bool CaseSensitive) const {
  for (const QString &name : Names) {
    TInfeedCol *col = FImportRow->ColByName(name);
    if (!col)
      return false;
    const QString have = FListView->ItemText(Item, col->ColumnIndex());
    if (have.compare(col->Value(), CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
      return false;
  }
  return true;
}

bool TInfeed3::GridRowMatches(int Row, const QStringList &Names, bool CaseSensitive) const {
  for (const QString &name : Names) {
    TInfeedCol *col = FImportRow->ColByName(name);
    if (!col || col->ColumnIndex() < 0)
      return false;
    const QString have = FStringGrid->Cell(col->ColumnIndex(), Row);
    if (have.compare(col->Value(), CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
      return false;
  }
  return true;
}

// A key's text as the value of its destination field: a date, a number
// or a time is found by what it stands for in the run's formats, not by
// its letters. A text that does not convert is searched as it stands.
QVariant TInfeed3::KeyValue(TInfeedDataSet *DataSet, int Field, const QString &Text) {
  if (Field < 0)
    return Text;
  const TInfeedFieldType type = DataSet->FieldType(Field);
  const TInfeedFieldCategory kind = FieldTypeCategory(type);
  if (kind == fcString || kind == fcBytes || kind == fcUnknown || StrIsNull(Text))
    return Text;
  // A date-time value would cut the microseconds of a DATETIME(6) key.
  if (kind == fcDateTime && HasFinerThanMilliseconds(Text))
    return Text.trimmed();
  try {
    QVariant v;
    TextToVariant(Text, type, v);
    return v.isNull() ? QVariant(Text) : v;
  } catch (const std::exception &e) {
    // the server's own text of a date or time (a time beyond a day) may
    // still be found as it stands
    if (kind != fcDateTime || !IsServerDateTimeForm(Text))
      FKeyValueError = ExceptionMessage(e);
    return Text;
  }
}

void TInfeed3::ReportKeyNotConverted() {
  if (!FKeyValueError.isEmpty())
    ReportRowError(FKeyValueError);
}

bool TInfeed3::LocateByKeys() {
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
  case TInfeedDestination::DBGrid: {
    FKeyValueError.clear();
    TInfeedDataSet *ds = DestDataSet();
    if (!ds || FKeyColumns.isEmpty())
      return false;
    QStringList names;
    QVariantList values;
    for (const QString &key : FKeyColumns) {
      TInfeedCol *col = FImportRow->ColByName(key);
      if (!col) {
        names.append(QString());
        continue;
      }
      const int field = FImportDestination == TInfeedDestination::DBGrid
                            ? FieldOfColumn(col->ColumnIndex())
                            : ds->FindField(key);
      if (field >= 0 && IsNumericCategory(FieldTypeCategory(ds->FieldType(field))))
        col->SetValue(StripNumericSpaces(col->Value()));
      names.append(FImportDestination == TInfeedDestination::DBGrid
                       ? FDBGrid->ColumnFieldName(col->ColumnIndex())
                       : LocateFieldName(key));
      values.append(KeyValue(ds, field, col->Value()));
    }
    QString keyFields = names.join(QLatin1Char(';'));
    QVariant keyValues = values.size() == 1 ? values.first() : QVariant(values);
    if (OnDestinationLocate)
      OnDestinationLocate(this, FKeyColumns, FImportRow.get(), keyFields, keyValues);
    if (FImportDestination == TInfeedDestination::DBGrid)
      return ds->Locate(keyFields, keyValues, true);
    try {
      return ds->Locate(keyFields, keyValues, true);
    } catch (const std::exception &) {
      return false;
    }
  }
  case TInfeedDestination::ListView:
    for (int item = 0; item < FListView->ItemCount(); ++item)
      if (ListItemMatches(item, FKeyColumns, false)) {
        FCurrListItem = item;
        return true;
      }
    return false;
  case TInfeedDestination::StringGrid:
    FFindPos = -1;
    for (int row = 0; row < FStringGrid->RowCount(); ++row) {
      if (row == FGridCaptionRow)
        continue;
      if (GridRowMatches(row, FKeyColumns, false)) {
        FFindPos = row;
        return true;
      }
    }
    return false;
  case TInfeedDestination::UserDefined:
    return false;
  }
  return false;
}

bool TInfeed3::IsDuplicate() {
  if (FAllowDuplicates || FIsCSV || FMappedColumns.isEmpty())
    return false;
  switch (FImportDestination) {
  case TInfeedDestination::DataSet:
  case TInfeedDestination::DBGrid: {
    TInfeedDataSet *ds = DestDataSet();
    if (!ds)
      return false;
    QStringList names;
    QVariantList values;
    for (const QString &name : FMappedColumns) {
      TInfeedCol *col = FImportRow->ColByName(name);
      if (!col)
        continue;
      names.append(FImportDestination == TInfeedDestination::DBGrid
                       ? FDBGrid->ColumnFieldName(col->ColumnIndex())
                       : col->Name());
      values.append(col->Value());
    }
    if (names.isEmpty())
      return false;
    const QString fields = names.join(QLatin1Char(';'));
    const QVariant keyValues = values.size() == 1 ? values.first() : QVariant(values);
    if (FImportDestination == TInfeedDestination::DBGrid)
      return ds->Locate(fields, keyValues, false);
    try {
      return ds->Locate(fields, keyValues, false);
    } catch (const std::exception &) {
      return false;
    }
  }
  case TInfeedDestination::ListView:
    for (int item = 0; item < FListView->ItemCount(); ++item)
      if (ListItemMatches(item, FMappedColumns, true))
        return true;
    return false;
  case TInfeedDestination::StringGrid:
    for (int row = 0; row < FStringGrid->RowCount(); ++row)
      if (row != FGridCaptionRow && GridRowMatches(row, FMappedColumns, true))
        return true;
    return false;
  case TInfeedDestination::UserDefined:
    return false;
  }
  return false;
}

// ------------------------------------------------------------------- run

bool TInfeed3::ValidateSettings() {
  if (!FIsCSV) {
    switch (FImportDestination) {
    case TInfeedDestination::DataSet:
      if (!FDataSet)
        throw EInfeedError(Msg(InfeedMsg::DataSetNotDefined));
      break;
    case TInfeedDestination::DBGrid:
      if (!FDBGrid)
        throw EInfeedError(Msg(InfeedMsg::DBGridNotDefined));
      // A grid without a dataset has nowhere to write.
      if (!FDBGrid->DataSet())
        throw EInfeedError(Msg(InfeedMsg::DataSetNotDefined));
      break;
    case TInfeedDestination::ListView:
      if (!FListView)
        throw EInfeedError(Msg(InfeedMsg::ListViewNotDefined));
      break;
    case TInfeedDestination::StringGrid:
      if (!FStringGrid)
        throw EInfeedError(Msg(InfeedMsg::StringGridNotDefined));
      break;
    case TInfeedDestination::UserDefined:
      break;
    }
  }
  if (FFileName.isEmpty())
    throw EInfeedError(Msg(InfeedMsg::FileNameNotSpecified));
  if (!QFileInfo(FFileName).isFile())
    throw EInfeedError(Fmt(InfeedMsg::FileDoesNotExist, {FFileName}));
  if (FMap.isEmpty())
    throw EInfeedError(Msg(InfeedMsg::MapIsEmpty));
  if (!FIsCSV && FImportDestination != TInfeedDestination::UserDefined) {
    for (const QString &line : FMap) {
      const QString name = MapName(line);
      if (DestinationColumnIndex(name) == -1)
        throw EInfeedError(Fmt(InfeedMsg::MapColumnNotFound, {name}));
    }
  }
  if (FImportMode != TInfeedMode::InsertAll && !FIsCSV) {
    if (FKeyColumns.isEmpty())
      throw EInfeedError(Msg(InfeedMsg::KeyColumnsNotDefined));
    for (const QString &key : FKeyColumns)
      if (DestinationColumnIndex(key) == -1)
        throw EInfeedError(Fmt(InfeedMsg::KeyColumnNotFound, {key}));
  }
  if (FImportDestination == TInfeedDestination::StringGrid && FGridStartRow >= 0 &&
      FGridStartRow < FGridCaptionRow)
    throw EInfeedError(Msg(InfeedMsg::GridCaptionRowGreater));
  return true;
}

bool TInfeed3::Execute() {
  const bool result = ValidateSettings();
  RunBeforeImport();
  std::exception_ptr pending;
  try {
    FireBeforeImport();
    RunImportLoop();
  } catch (...) {
    pending = std::current_exception();
  }
  Finish(pending, false);
  return result;
}

void TInfeed3::ImportToCSV(TStream *Stream, char Comma, char Quote) {
  struct CSVModeGuard {
    TInfeed3 &Owner;
    explicit CSVModeGuard(TInfeed3 &O) : Owner(O) { Owner.FIsCSV = true; }
    ~CSVModeGuard() {
      Owner.FIsCSV = false;
      Owner.FStream = nullptr;
    }
  } guard(*this);
  ValidateSettings();
  if (!Stream)
    throw Exception(QStringLiteral("Stream must be assigned!"));
  FStream = Stream;
  FComma = Comma;
  FQuote = Quote;
  RunBeforeImport();
  std::exception_ptr pending;
  try {
    FireBeforeImport();
    RunImportLoop();
  } catch (...) {
    pending = std::current_exception();
  }
  Finish(pending, true);
}

void TInfeed3::Finish(std::exception_ptr Pending, bool SkipAfterOnError) {
  bool afterRaised = false;
  FFailing = bool(Pending);
  try {
    FireAfterImport();
  } catch (...) {
    afterRaised = true;
    if (!Pending)
      Pending = std::current_exception();
  }
  FFailing = false;
  if (!(SkipAfterOnError && afterRaised)) {
    try {
      RunAfterImport();
    } catch (...) {
      if (!Pending)
        Pending = std::current_exception();
    }
  }
  if (Pending)
    std::rethrow_exception(Pending);
}

void TInfeed3::RunBeforeImport() {
  FBeforeImport = true;
  try {
    BeforeImportRun();
  } catch (...) {
    FBeforeImport = false;
    throw;
  }
  FBeforeImport = false;
}

void TInfeed3::RunAfterImport() {
  FAfterImport = true;
  try {
    AfterImportRun();
  } catch (...) {
    FAfterImport = false;
    throw;
  }
  FAfterImport = false;
}

void TInfeed3::BeforeImportRun() {
  if (OnGetTotalRecCount)
    OnGetTotalRecCount(this);
  if (FImportRecCount > 0 && FImportRecCount < FTotalRecCount)
    FTotalRecCount = FImportRecCount;
  FLastAction = TInfeedAction::None;
  FPrevAction = TInfeedAction::None;
  FImportedRecs = 0;
  FProcessedRecs = 0;
  FRowErrorCount = 0;
  FValueErrorCount = 0;
  FErrors.clear();
  FLastError.clear();
  FCanceled.store(false);
  FRunSettings = FFormats.Settings();
  FRunPlatform = FRunSettings.PlatformSettings();
  if (FScriptEngine)
    FScriptEngine->SetThousandSeparator(FRunSettings.ThousandSeparator);
  FPostBatch = false;
  FBatchLines.clear();
  FBatchFirst = 0;
  if (!FIsCSV) {
    if (TInfeedDataSet *ds = DestDataSet()) {
      ds->DisableControls();
      FPostBatch = ds->BeginPostBatch(
          [this](int Row, const QString &Message) { BatchRowRefused(Row, Message); });
    } else if (FImportDestination == TInfeedDestination::ListView && FListView) {
      FListView->BeginUpdate();
    }
  }
  FCurrentLineNumber = 1;
  FCurrListItem = -1;
  FFindPos = -1;
  FAddPos = -1;
  FCurrStrGrRow = FGridStartRow;
  if (FImportDestination == TInfeedDestination::StringGrid && FStringGrid) {
    if (FGridStartRow == -1)
      FCurrStrGrRow = FStringGrid->RowCount();
    else if (FGridStartRow >= FStringGrid->RowCount())
      FStringGrid->SetRowCount(FGridStartRow + 1);
  }
  try {
    BuildImportRow();
    if (FErrorLog && !FErrorLogFileName.isEmpty())
      OpenErrorLog();
  } catch (...) {
    // The run ends here, without its finishing step: give the destination
    // its views back.
    if (!FIsCSV) {
      if (TInfeedDataSet *ds = DestDataSet()) {
        EndPostBatch();
        ds->EnableControls();
      } else if (FImportDestination == TInfeedDestination::ListView && FListView)
        FListView->EndUpdate();
    }
    throw;
  }
}

void TInfeed3::BuildImportRow() {
  FImportRow->Clear();
  FMappedColumns.clear();
  FImportGenerators.Clear();
  for (qsizetype i = 0; i < FMap.size(); ++i) {
    const QString name = MapName(FMap[i]);
    const int index = DestinationColumnIndex(name);
    if (index == -1 && FImportDestination != TInfeedDestination::UserDefined)
      throw EInfeedError(Fmt(InfeedMsg::MapColumnNotFound, {name}));
    TInfeedCol *col = FImportRow->Add(name);
    col->FColumnIndex = index;
    FImportRow->MapNameIdxHash().Add(name, static_cast<std::intptr_t>(i));
    if (!FKeyColumns.contains(name))
      FMappedColumns.append(name);
  }
  for (int i = 0; i < FFieldFormats.Count(); ++i) {
    TInfeedFieldFormat *format = FFieldFormats.Items(i);
    TInfeedCol *col = FImportRow->ColByName(format->FieldName());
    if (!col && (format->GeneratorStep() != 0 || !format->ConstantValue().isEmpty())) {
      const int index = DestinationColumnIndex(format->FieldName());
      if (index != -1) {
        col = FImportRow->Add(format->FieldName());
        col->FColumnIndex = index;
      }
    }
    if (col && format->GeneratorStep() != 0)
      FImportGenerators.Add(format->FieldName(), format->GeneratorStep(), format->GeneratorValue());
  }
}

void TInfeed3::OpenErrorLog() {
  QString path = FErrorLogFileName;
  if (!path.contains(QLatin1Char('/')))
    path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath()))
    throw EInfeedError(
        QStringLiteral("Cannot create the folder of the error log %1").arg(info.absolutePath()));
  auto file = std::make_unique<QFile>(path);
  const QString startedTail = Msg(InfeedMsg::ImportStarted).mid(2);
  bool rewrite = FRewriteErrorLogFile;
  if (rewrite && file->exists() && file->size() > 0) {
    // Only a file that is an error log of ours is emptied; any other file
    // of that name is kept and the log is appended to it.
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly)) {
      const QString first = QString::fromUtf8(probe.readLine(4096)).trimmed();
      if (!first.endsWith(startedTail.trimmed()))
        rewrite = false;
    } else
      rewrite = false;
  }
  const QIODevice::OpenMode mode = rewrite ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                           : (QIODevice::WriteOnly | QIODevice::Append);
  if (!file->open(mode))
    throw EInfeedError(
        QStringLiteral("Cannot open the error log %1: %2").arg(path, file->errorString()));
  FErrorLogFS = std::move(file);
  FErrorLogPath = path;
  const QString now =
      FormatDateTime(FRunSettings.ShortDateFormat + QLatin1Char(' ') + FRunSettings.ShortTimeFormat,
                     Now(), FRunPlatform);
  WriteLogText(Fmt(InfeedMsg::ImportStarted, {now}) + QStringLiteral("\r\n\r\n"));
}

void TInfeed3::WriteLogText(const QString &Text) {
  if (!FErrorLogFS)
    return;
  FErrorLogFS->write(Text.toUtf8());
  FErrorLogFS->flush();
}

void TInfeed3::CloseErrorLog() {
  if (FErrorLogFS) {
    FErrorLogFS->close();
    FErrorLogFS.reset();
  }
}

void TInfeed3::AfterImportRun() {
  for (int i = FImportRow->Count() - 1; i >= 0; --i)
    FImportRow->Delete(i);
  FImportRow->Clear();
  while (FImportGenerators.Count() > 0)
    FImportGenerators.Delete(FImportGenerators.Count() - 1);
  if (!FIsCSV) {
    if (TInfeedDataSet *ds = DestDataSet()) {
      // The rows posted last are written even when the run was cancelled
      // or failed.
      const auto enable = qScopeGuard([ds] { ds->EnableControls(); });
      EndPostBatch();
    } else if (FImportDestination == TInfeedDestination::ListView && FListView) {
      FListView->EndUpdate();
    }
  }
  if (FErrorLogFS) {
    const QString now = FormatDateTime(FRunSettings.ShortDateFormat + QLatin1Char(' ') +
                                           FRunSettings.ShortTimeFormat,
                                       Now(), FRunPlatform);
    // Values that became NULL count as errors too, so the log never says
    // "No error found" after one.
    const int errors = std::max(ErrorRecs(), FRowErrorCount) + FValueErrorCount;
    QString text;
    if (errors > 0)
      text += QStringLiteral("\r\n");
    text += Fmt(InfeedMsg::ImportFinished, {now}) + QStringLiteral("\r\n");
    text += errors == 0 ? Msg(InfeedMsg::NoErrorFound) : Fmt(InfeedMsg::ErrorsFound, {errors});
    text += QStringLiteral("\r\n\r\n");
    WriteLogText(text);
    CloseErrorLog();
    if (FShowErrorLog && OnShowErrorLog)
      OnShowErrorLog(this, FErrorLogPath);
  }
}

void TInfeed3::YieldSlice() {
  // Other threads get the processor between rows; a system call per row
  // would cost more than the row itself, so every 64th row yields.
  if ((++FYieldCounter & 63) == 0)
    std::this_thread::yield();
}

void TInfeed3::RunImportLoop() {
  if (FIsCSV && OnSetCharsetType)
    OnSetCharsetType(this, FTempFileCharset);
  BeginRead();
  std::exception_ptr pending;
  try {
    while (HasMoreRecords()) {
      FLastAction = TInfeedAction::None;
      FCustomImportError = false;
      if (ShouldSkipRecord()) {
        ++FCurrentLineNumber;
        AdvanceRecord();
        YieldSlice();
        continue;
      }
      LoadCurrentRecord();
      if (FImportDestination == TInfeedDestination::UserDefined && !FIsCSV) {
        HandleUserDefinedRow();
        AdvanceRecord();
        YieldSlice();
        continue;
      }
      if (RowCompleteAllowed())
        HandleRowComplete();
      TInfeedRowResult result;
      if (FImportEmptyRows || !FRowIsEmpty)
        result = StoreCurrentRecord();
      else {
        result = rrPassed;
        RecordImported();
        ++FCurrentLineNumber;
      }
      if (result == rrStop)
        break;
      AdvanceRecord();
      if (result != rrPassed)
        YieldSlice();
    }
    FlushPostBatch();
  } catch (...) {
    pending = std::current_exception();
  }
  // A run that broke off (a file that cannot be read to its end, a failed
  // statement) asks for no last commit: what it did not commit yet is rolled
  // back, so a run that commits when done leaves the table as it was.
  FReadFailed = bool(pending);
  try {
    EndRead();
  } catch (...) {
    if (!pending)
      pending = std::current_exception();
  }
  FReadFailed = false;
  if (pending)
    std::rethrow_exception(pending);
}

TInfeedRowResult TInfeed3::StoreRowByCommonPattern(bool StopAtImportRecCount) {
  // A stopped run ends here: the row is not counted, and no block is
  // committed on its behalf (the count still stands at the last block's
  // end, so the check below would commit again, with whatever the row's
  // own handlers wrote before the stop was seen).
  if (Canceled() && !CanContinue())
    return rrStop;
  TInfeedRowResult result = rrImported;
  try {
    ImportCurrentRow();
  } catch (const std::exception &e) {
    try {
      CancelPendingChange();
    } catch (...) {
    }
    if (RowErrorEndsRun(std::current_exception()))
      throw;
    HandleImportError(e, TInfeedStage::Import);
    result = rrPassed;
  }
  // Every row tried counts, imported or refused: a refusal met at once (a
  // single statement) and one met when a batch is written later count
  // alike.
  const int processed = ++FProcessedRecs;
  if (!FIsCSV && FCommitRecCount > 0 && !FCommitAfterDone && processed > 0 &&
      processed % FCommitRecCount == 0)
    FireNeedCommit();
  else if (FBatchLines.size() >= 10000)
    FlushPostBatch();
  if (StopAtImportRecCount && FImportRecCount > 0 && processed > 0 &&
      processed % FImportRecCount == 0)
    result = rrStop;
  return result;
}

void TInfeed3::RequestFinalCommit() {
  if (Canceled() || FIsCSV || FReadFailed)
    return;
  const int processed = FProcessedRecs;
  if (FCommitAfterDone)
    FireNeedCommit();
  else if (FCommitRecCount > 0 && processed % FCommitRecCount > 0)
    FireNeedCommit();
}

void TInfeed3::ImportCurrentRow() {
  if (FIsCSV) {
    WriteRowValues();
  } else {
    if (FireBeforePost()) {
      switch (FImportMode) {
      case TInfeedMode::InsertAll:
        AddDestinationRow();
        break;
      case TInfeedMode::InsertNew:
        if (!LocateByKeys() && !IsDuplicate())
          AddDestinationRow();
        break;
      case TInfeedMode::Update:
        if (LocateByKeys())
          EditDestinationRow();
        else
          ReportKeyNotConverted();
        break;
      case TInfeedMode::UpdateOrInsert:
        if (LocateByKeys())
          EditDestinationRow();
        else if (!IsDuplicate())
          AddDestinationRow();
        break;
      case TInfeedMode::Delete:
        if (LocateByKeys())
          DeleteDestinationRow();
        else
          ReportKeyNotConverted();
        break;
      case TInfeedMode::DeleteOrInsert:
        if (LocateByKeys())
          DeleteDestinationRow();
        else if (!IsDuplicate())
          AddDestinationRow();
        break;
      }
    }
    if (!FCustomImportMode &&
        (FLastAction == TInfeedAction::Insert || FLastAction == TInfeedAction::Update)) {
      WriteRowValues();
      PostDestinationRow();
    }
  }
  if (!FCustomImportError)
    FireAfterPost();
  if (!FCustomImportError) {
    RecordImported();
    ++FCurrentLineNumber;
  }
  FPrevAction = FLastAction;
}

bool TInfeed3::CanContinue() {
  bool cont = !Canceled();
  if (OnImportCancel)
    OnImportCancel(this, cont);
  FCanceled.store(!cont);
  return cont;
}

// ---------------------------------------------------------------- errors

void TInfeed3::HandleImportError(const std::exception &E, TInfeedStage Stage) {
  FCustomImportError = true;
  ++FRowErrorCount;
  const QString line =
      Fmt(InfeedMsg::ErrorLine, {TimeText(), FCurrentLineNumber, ExceptionMessage(E)});
  TInfeedStage stage = Stage;
  if (FBeforeImport)
    stage = TInfeedStage::Before;
  else if (FAfterImport)
    stage = TInfeedStage::After;
  WriteErrorLine(line, stage);
  if (FErrorLog)
    FErrors.append(FLastError);
  ++FCurrentLineNumber;
  if (OnImportError)
    OnImportError(this);
}

void TInfeed3::ReportRowError(const QString &Message, int Line) {
  if (Line < 0) {
    HandleImportError(WideException(Message), TInfeedStage::Import);
    return;
  }
  ++FRowErrorCount;
  WriteErrorLine(Fmt(InfeedMsg::ErrorLine, {TimeText(), Line, Message}), TInfeedStage::Import);
  if (FErrorLog)
    FErrors.append(FLastError);
  if (OnImportError)
    OnImportError(this);
}

void TInfeed3::WriteErrorLine(const QString &Text, TInfeedStage Stage) {
  FLastError = Text;
  if (FErrorLog && FErrorLogFS)
    WriteLogText(Text + QStringLiteral("\r\n"));
  if (OnError)
    OnError(this, Stage);
}

void TInfeed3::ReportValueError(const QString &Text, TInfeedStage Stage) {
  ++FValueErrorCount;
  WriteErrorLine(Fmt(InfeedMsg::ErrorLine, {TimeText(), FCurrentLineNumber, Text}), Stage);
  if (OnImportErrorAdv)
    OnImportErrorAdv(this);
}

// ---------------------------------------------------------------- events

void TInfeed3::HandleUserDefinedRow() {
  if (OnUserDefinedImport)
    OnUserDefinedImport(this, FImportRow.get());
}

void TInfeed3::HandleRowComplete() {
  if (OnImportRowComplete)
    OnImportRowComplete(this, FImportRow.get());
}

void TInfeed3::FireBeforeImport() {
  if (OnBeforeImport)
    OnBeforeImport(this);
}

void TInfeed3::FireAfterImport() {
  if (OnAfterImport)
    OnAfterImport(this);
}

bool TInfeed3::FireBeforePost() {
  bool accept = true;
  if (OnBeforePost)
    OnBeforePost(this, FImportRow.get(), accept);
  return accept;
}

void TInfeed3::FireAfterPost() {
  if (OnAfterPost)
    OnAfterPost(this, FImportRow.get());
}

void TInfeed3::FireNeedCommit() {
  // What is committed is what the destination wrote.
  FlushPostBatch();
  if (OnNeedCommit)
    OnNeedCommit(this);
}

void TInfeed3::FireSetFieldValueAction(TInfeedDataSet *DataSet, TInfeedCol *Col) {
  if (OnSetFieldValueAction)
    OnSetFieldValueAction(this, DataSet, Col);
}

bool TInfeed3::FireCancelSetFieldValue(int FieldIndex) {
  bool cancel = false;
  if (OnCancelSetFieldValue)
    OnCancelSetFieldValue(this, FieldIndex, cancel);
  return cancel;
}

void TInfeed3::RecordImported() {
  ++FImportedRecs;
  if (OnImportRecord)
    OnImportRecord(this);
}

// ----------------------------------------------------------- value rules

bool TInfeed3::StrIsNull(const QString &Str) const {
  const QString s = Str.trimmed();
  for (const QString &line : FFormats.NullValues()) {
    if (Dequote(line, QLatin1Char('\'')).compare(s, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void TInfeed3::ApplyFieldFormat(TInfeedCol *Col) {
  if (!Col)
    return;
  // The rules of the column as the map names it, so that a name that
  // begins with a blank finds its own.
  int formatIndex = FFieldFormats.IndexByName(Col->Key());
  if (formatIndex < 0)
    formatIndex = FFieldFormats.IndexByName(Col->Name());
  if (formatIndex < 0)
    return;
  const TInfeedFieldFormat &f = *FFieldFormats.Items(formatIndex);
  QString value = Col->Value();

  auto applyReplacements = [&] {
    for (int i = 0; i < f.Replacements().Count(); ++i) {
      const TInfeedReplacement &r = *f.Replacements().Items(i);
      const QString find = LineBreakCodes(r.TextToFind());
      const QString with = LineBreakCodes(r.ReplaceWith());
      value =
          WideReplaceText(value, find, with, rfReplaceAll | (r.IgnoreCase() ? rfIgnoreCase : 0));
    }
  };

  const QString script = f.ScriptText();
  if (!script.trimmed().isEmpty() && FScriptEngine) {
    TInfeed3ScriptEngine &engine = *FScriptEngine;
    engine.SetScript(script);
    const bool toDataSet = FImportDestination == TInfeedDestination::DataSet && FDataSet &&
                           Col->ColumnIndex() >= 0 && Col->ColumnIndex() < FDataSet->FieldCount();
    engine.SetInputType(toDataSet ? FDataSet->FieldType(Col->ColumnIndex())
                                  : TInfeedFieldType::ftUnknown);
    engine.SetInputValue(value);
    engine.SetInputValueFlag(QLatin1Char('%') + Col->Name() + QLatin1Char('%'));
    if (OnBeforeScriptExecute)
      OnBeforeScriptExecute(this, Col->ColumnIndex(), value);
    if (engine.Execute()) {
      value = engine.ResultValue().toString();
    } else {
      WriteErrorLine(WideFormatText(QStringLiteral("%s - %s"),
                                    {TimeText(), engine.LastError().ErrorDescription}),
                     TInfeedStage::Script);
      if (OnScriptExecuteError) {
        bool raiseError = false;
        QString message;
        OnScriptExecuteError(this, engine.LastError(), Col->Name(), raiseError, message);
        if (raiseError)
          throw Exception(message);
      }
    }
    applyReplacements();
    Col->SetValue(value);
    return;
  }

  if (FImportGenerators.GenByName(Col->Name())) {
    Col->SetValue(QString::number(FImportGenerators.GetNewValue(Col->Name())));
    return;
  }

  bool replacementsAllowed = true;
  if (!f.NullValue().isEmpty()) {
    if (StrIsNull(value) || value.isEmpty())
      value = RuleText(f.NullValue());
    replacementsAllowed = false;
  }
  if (!f.DefaultValue().isEmpty()) {
    if (StrIsNull(value))
      value.clear();
    if (value.isEmpty())
      value = RuleText(f.DefaultValue());
    replacementsAllowed = false;
  }
  if (!f.ConstantValue().isEmpty()) {
    value = RuleText(f.ConstantValue());
    replacementsAllowed = false;
  }
  // Now() reads the zone file of the system; only the date functions need it.
  const TDateTime now =
      f.Functions() == ifDate || f.Functions() == ifTime || f.Functions() == ifDateTime ? Now() : 0;
  switch (f.Functions()) {
  case ifDate:
    value = FormatDateTime(FRunSettings.ShortDateFormat, now, FRunPlatform);
    break;
  case ifTime:
    value = FormatDateTime(FRunSettings.LongTimeFormat, now, FRunPlatform);
    break;
  case ifDateTime:
    value = FormatDateTime(FRunSettings.ShortDateFormat + QLatin1Char(' ') +
                               FRunSettings.LongTimeFormat,
                           now, FRunPlatform);
    break;
  case ifLongFileName:
    value = FFileName;
    break;
  case ifShortFileName:
    value = QFileInfo(FFileName).fileName();
    break;
  case ifNone:
    break;
  }
  if (replacementsAllowed)
    applyReplacements();
  if (f.QuoteAction() == qaAdd)
    value = AddQuotes(value, f.LeftQuote(), f.RightQuote());
  else if (f.QuoteAction() == qaRemove)
    value = RemoveQuotes(value, f.LeftQuote(), f.RightQuote());
  switch (f.CharCase()) {
  case iccUpper:
    value = value.toUpper();
    break;
  case iccLower:
    value = value.toLower();
    break;
  case iccUpperFirst:
    value = UpperFirst(value);
    break;
  case iccUpperFirstWord:
    value = UpperFirstWord(value);
    break;
  case iccNone:
    break;
  }
  if (!value.isEmpty()) {
    if (f.CharSet() == icsAnsi)
      value = EncodingToUnicode(TextToAnsi(value), SystemOemEncoding());
    else if (f.CharSet() == icsOem)
      value = AnsiToText(UnicodeToEncoding(value, SystemOemEncoding()));
  }
  Col->SetValue(value);
}

bool TInfeed3::TextToBoolean(const QString &Text) const {
  if (InList(FFormats.BooleanTrue(), Text))
    return true;
  if (InList(FFormats.BooleanFalse(), Text))
    return false;
  throw Exception(Fmt(InfeedMsg::NotBoolean, {Text}));
}

void TInfeed3::TextToVariant(const QString &Text, TInfeedFieldType FieldType, QVariant &Value) {
  const QString trimmed = Text.trimmed();
  const TInfeedFieldCategory kind = FieldTypeCategory(FieldType);
  if (StrIsNull(trimmed) || (kind != fcString && trimmed.isEmpty())) {
    Value = QVariant();
    return;
  }
  switch (kind) {
  case fcString:
    TextToFieldValue(Text, FieldType, Value);
    break;
  case fcInteger:
    TextToIntegerValue(Text, FieldType, Value);
    break;
  case fcBoolean:
    Value = TextToBoolean(Text);
    break;
  case fcFloat:
    TextToFloatValue(Text, FieldType, Value);
    break;
  case fcCurrency: {
    double d = 0;
    const QString s = RemoveThousandSeparators(Text, FRunSettings).trimmed();
    if (!TryStrToFloat(s, d, FRunPlatform))
      throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    Value = d;
    break;
  }
  case fcDateTime:
    TextToDateTimeValue(Text, Value);
    break;
  case fcBytes:
    TextToBinaryValue(Text, Value);
    break;
  case fcUnknown:
    throw Exception(Msg(InfeedMsg::UnknownFieldType));
  }
}

void TInfeed3::TextToFloatValue(const QString &Text, TInfeedFieldType FieldType, QVariant &Value) {
  if (Text.isEmpty()) {
    Value = QVariant();
    return;
  }
  QString s = RemoveSpaces(RemoveThousandSeparators(Text, FRunSettings));
  const QChar dec = FRunSettings.DecimalSeparator;
  if (!dec.isNull() && dec != QLatin1Char('.')) {
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
      s[dot] = dec;
  }
  if (FieldType == TInfeedFieldType::ftFMTBcd && s.size() >= 16) {
    // Kept as text so that no digit is lost; the decimal mark is a point.
    if (!dec.isNull() && dec != QLatin1Char('.'))
      s.replace(dec, QLatin1Char('.'));
    Value = s;
    return;
  }
  double d = 0;
  if (!TryStrToFloat(s, d, FRunPlatform))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
  Value = d;
}

void TInfeed3::TextToIntegerValue(const QString &Text, TInfeedFieldType FieldType,
                                  QVariant &Value) {
  if (Text.isEmpty()) {
    Value = QVariant();
    return;
  }
  QString s = RemoveThousandSeparators(Text, FRunSettings);
  const QChar dec = FRunSettings.DecimalSeparator;
  if (!dec.isNull() && dec != QLatin1Char('.')) {
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
      s[dot] = dec;
  }
  bool ok = false;
  const QString t = s.trimmed();
  if (FieldType == TInfeedFieldType::ftLargeint) {
    const qlonglong v = t.toLongLong(&ok);
    if (ok)
      Value = static_cast<qint64>(v);
  } else {
    const int v = t.toInt(&ok);
    if (ok)
      Value = static_cast<qint64>(v);
  }
  if (ok)
    return;
  if (InList(FFormats.BooleanTrue(), Text))
    Value = qint64(1);
  else if (InList(FFormats.BooleanFalse(), Text))
    Value = qint64(0);
  else
    throw Exception(WideFormatText(QStringLiteral("\"%s\" is not valid %s value."),
                                   {Text, QStringLiteral("integer")}));
}

void TInfeed3::TextToDateTimeValue(const QString &Text, QVariant &Value) {
  if (Text.isEmpty()) {
    Value = QVariant();
    return;
  }
  TDateTime dt = 0;
  if (!TryParseImportDateTime(Text, dt, FRunPlatform))
    throw Exception(Fmt(InfeedMsg::WrongDateFormat, {Text}));
  Value = ImportDateTimeToQDateTime(dt);
}

QString TInfeed3::FinerDateTimeServerText(const QString &Text, TInfeedFieldType FieldType) {
  if (FieldTypeCategory(FieldType) != fcDateTime || FieldType == ftDate ||
      !HasFinerThanMilliseconds(Text))
    return QString();
  const QString t = Text.trimmed();
  const qsizetype point = t.lastIndexOf(u'.');
  QVariant v;
  try {
    TextToDateTimeValue(t.left(point), v);
  } catch (const std::exception &) {
    return QString();
  }
  const QDateTime dt = v.toDateTime();
  if (!dt.isValid())
    return QString();
  const QString digits = t.mid(point + 1).left(6);
  const QString whole = dt.toString(FieldType == ftTime ? QStringLiteral("HH:mm:ss")
                                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return whole + u'.' + digits;
}

void TInfeed3::TextToFieldValue(const QString &Text, TInfeedFieldType, QVariant &Value) {
  Value = Text;
}

void TInfeed3::TextToBinaryValue(const QString &Text, QVariant &Value) {
  QByteArray bytes;
  bytes.reserve(Text.size());
  for (const QChar c : Text)
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
  Value = bytes;
}

void TInfeed3::SetFieldValue(int FieldIndex, const QString &Text, QString &ErrorText, bool,
                             const QByteArray *ExactBytes) {
  ErrorText.clear();
  TInfeedDataSet *ds = DestDataSet();
  if (!ds)
    return;
  try {
    const TInfeedFieldType type = ds->FieldType(FieldIndex);
    if (IsBinaryFieldType(type)) {
      ds->SetFieldValue(FieldIndex, ExactBytes ? *ExactBytes : TextToAnsi(Text));
    } else {
      // A date-time value holds milliseconds: a text with finer fraction
      // digits (a DATETIME(6) as the server and the export write it) goes
      // to the destination as it stands where it takes the server's form.
      const bool dateTime = FieldTypeCategory(type) == fcDateTime;
      bool kept =
          dateTime && HasFinerThanMilliseconds(Text) && ds->SetFieldServerText(FieldIndex, Text);
      // Such a text in the import's formats goes in the server's form.
      if (!kept && dateTime)
        if (const QString server = FinerDateTimeServerText(Text, type); !server.isEmpty())
          kept = ds->SetFieldServerText(FieldIndex, server);
      QVariant v;
      if (!kept) {
        try {
          TextToVariant(Text, type, v);
        } catch (const std::exception &) {
          // A value in the server's own form that no date-time holds
          // (838:59:59 in a TIME column) is the destination's to keep.
          kept = dateTime && ds->SetFieldServerText(FieldIndex, Text);
          if (!kept)
            throw;
        }
      }
      if (!kept)
        ds->SetFieldValue(FieldIndex, v);
    }
    if (OnImportCheckField)
      OnImportCheckField(this, FieldIndex, Text);
  } catch (const std::exception &e) {
    try {
      ds->SetFieldValue(FieldIndex, QVariant());
    } catch (...) {
    }
    ErrorText = ExceptionMessage(e);
    if (ErrorText.isEmpty())
      ErrorText = QStringLiteral("Value \"%1\" could not be assigned").arg(Text);
  }
}
