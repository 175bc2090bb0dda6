#include "dataaccess/dataset/ZMySqlQuery.h"

#include "dataaccess/components/SqlTokens.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <mysql.h>

#include <cstring>

namespace {

constexpr int MySqlTypeBit = 16;
constexpr unsigned BinaryCharsetNr = 63;

// BIT(n) arrives as n bits big-endian; kept as the 64-bit number.
QString BitsText(const TFieldDesc *FieldDesc, QByteArrayView Bits) {
  quint64 value = 0;
  for (char ch : Bits)
    value = (value << 8) | static_cast<unsigned char>(ch);
  return FieldDesc->FieldType == ftLargeint ? QString::number(static_cast<qint64>(value))
                                            : QString::number(value);
}

// Such a number kept as the bits of BitsText.
QString BitsNumberText(const TFieldDesc *FieldDesc, QByteArrayView Text) {
  bool ok = false;
  const quint64 value = QByteArray(Text.data(), Text.size()).toULongLong(&ok);
  if (!ok)
    return BitsText(FieldDesc, Text);
  return FieldDesc->FieldType == ftLargeint ? QString::number(static_cast<qint64>(value))
                                            : QString::number(value);
}

bool IsBinaryColumn(TFieldType t) {
  return t == ftBlob || t == ftBytes || t == ftVarBytes || t == ftGraphic;
}

bool IsDateKind(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime;
}

bool IsEnumType(const QString &TypeName) {
  return TypeName.startsWith(QLatin1String("enum"), Qt::CaseInsensitive);
}

// The members of an enum('a','b') or set(...) type text, as written.
QStringList EnumMembers(const QString &TypeName) {
  QStringList result;
  const int open = TypeName.indexOf(u'(');
  if (open < 0)
    return result;
  QString item;
  bool quoted = false;
  for (int i = open + 1; i < TypeName.size(); ++i) {
    const QChar c = TypeName[i];
    if (quoted) {
      if (c == u'\'') {
        if (i + 1 < TypeName.size() && TypeName[i + 1] == u'\'') {
          item += c;
          ++i;
        } else {
          quoted = false;
          result << item;
          item.clear();
        }
      } else {
        item += c;
      }
    } else if (c == u'\'') {
      quoted = true;
    } else if (c == u')') {
      break;
    }
  }
  return result;
}

// True for the text forms a Boolean column holds or is given.
bool TextIsTrue(const QString &Text) {
  const QString s = Text.trimmed();
  if (s.isEmpty())
    return false;
  const QChar c = s[0].toLower();
  if (c == u't' || c == u'y')
    return true;
  bool ok = false;
  const double d = s.toDouble(&ok);
  return ok && d != 0;
}

// A column default that is a date (10 characters) or a date-time (19 to 26)
// literal: digits, with any delimiter at the separator positions.
bool LooksLikeDateLiteral(const QString &Text, bool DateOnly) {
  const int n = Text.size();
  if (DateOnly ? n != 10 : (n < 19 || n > 26))
    return false;
  static const int dateSeps[] = {5, 8};
  static const int dateTimeSeps[] = {5, 8, 11, 14, 17, 20};
  for (int i = 0; i < n; ++i) {
    const int pos = i + 1;
    bool sep = false;
    if (DateOnly) {
      for (int s : dateSeps)
        sep = sep || s == pos;
    } else {
      for (int s : dateTimeSeps)
        sep = sep || s == pos;
    }
    const QChar c = Text[i];
    if (c.isDigit())
      continue;
    if (sep && IsSqlDelimiter(c))
      continue;
    return false;
  }
  return true;
}

PMYSQL_FIELD ResultField(TDirMySqlQuery *q, int FieldNum) {
  if (!q || !q->Handle() || FieldNum < 0 || FieldNum >= q->FieldCount())
    return nullptr;
  MySqlFieldSeek(q->Handle(), static_cast<unsigned>(FieldNum));
  return MySqlFetchField(q->Handle());
}

} // namespace

bool MySqlBitsComeAsText(int Flags, const QString &Sql) {
  // the statement is read through only where a column needs it
  return (Flags & BINARY_FLAG) && !TSqlParser::IsSetOperation(Sql);
}

void CopyMySqlConnectSettings(const TDirMySqlConnect &Source, TDirMySqlConnect &Dest) {
  Dest.SetHostName(Source.HostName());
  Dest.SetPort(Source.Port());
  Dest.SetDatabase(Source.Database());
  Dest.SetLogin(Source.Login());
  Dest.SetPasswd(Source.Passwd());
  Dest.SetClientCharset(Source.ClientCharset());
  Dest.SetClientFlag(Source.ClientFlag());
  Dest.SetUseSSL(Source.UseSSL());
  Dest.SetSSLKey(Source.SSLKey());
  Dest.SetSSLCert(Source.SSLCert());
  Dest.SetSSLCA(Source.SSLCA());
  Dest.SetNamedPipe(Source.NamedPipe());
  Dest.SetReconnect(Source.Reconnect());
  Dest.SetConnectTimeout(Source.ConnectTimeout());
  Dest.SetSecureAuth(Source.SecureAuth());
  Dest.SetAllowLocalInfile(Source.AllowLocalInfile());
  Dest.SetHttpProxy(Source.HttpProxy());
  Dest.SetHttpProxyEnable(Source.HttpProxyEnable());
  Dest.SetHttpTransactions(Source.HttpTransactions());
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Record buffer

namespace {

// A stored date or time as a value that orders like the server orders it:
// times by their signed length, dates and date-times by their text (the
// server's text of them sorts like the values, zero dates first).
struct TOrderKey {
  bool IsTime = false;
  qint64 Nanoseconds = 0;
  QString Text;
};

TOrderKey OrderKeyOf(const QVariant &Value, bool TimeColumn) {
  TOrderKey key;
  TSqlDateTime v;
  if (VarIsSqlTimeInterval(Value)) {
    key.IsTime = true;
    key.Nanoseconds = SqlTimeToNanoSeconds(VarToSqlTimeInterval(Value));
    return key;
  }
  if (VarIsSqlDateTime(Value)) {
    key.Text = SqlDateTimeToSqlText(VarToSqlDateTime(Value), 9);
    return key;
  }
  key.Text = Value.toString().trimmed();
  if (TimeColumn && TryStrToSqlTime(key.Text, v, MySqlFormatSettings())) {
    key.IsTime = true;
    key.Nanoseconds = SqlTimeToNanoSeconds(v);
  }
  return key;
}

int CompareKeys(const TOrderKey &A, const TOrderKey &B) {
  if (A.IsTime && B.IsTime)
    return A.Nanoseconds < B.Nanoseconds ? -1 : (A.Nanoseconds > B.Nanoseconds ? 1 : 0);
  const int c = A.Text.compare(B.Text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString BlockText(const uint8_t *Value, int Size) {
  const char *p = reinterpret_cast<const char *>(Value);
  return QString::fromLatin1(p, int(qstrnlen(p, size_t(Size))));
}

} // namespace

int TMySqlBuffer::CompareFieldData(const TFieldDesc *FieldDesc, const uint8_t *Value1,
                                   const uint8_t *Value2) const {
  if (FieldDesc->FieldType == ftVariant) {
    const bool time = FieldDesc->ExtraInfo & fiTime ||
                      dynamic_cast<const TSqlTimeIntervalField *>(FieldDesc->FieldObj) ||
                      dynamic_cast<const TSqlTimeField *>(FieldDesc->FieldObj);
    return CompareKeys(OrderKeyOf(VariantValueAt(Value1), time),
                       OrderKeyOf(VariantValueAt(Value2), time));
  }
  if (IsDateTimeText(FieldDesc)) {
    const bool time = FieldDesc->FieldType == ftTime;
    return CompareKeys(OrderKeyOf(BlockText(Value1, FieldDesc->DataSize), time),
                       OrderKeyOf(BlockText(Value2, FieldDesc->DataSize), time));
  }
  return TSqlBuffer::CompareFieldData(FieldDesc, Value1, Value2);
}

// ---------------------------------------------------------------------------

TZCustomMySqlDataset::TZCustomMySqlDataset(QObject *AOwner) : TZDataset(AOwner) {
  FQuery = std::make_unique<TDirMySqlQuery>();
  // Rows are copied into the record buffer in order: the copies the query
  // holds are given back behind them.
  MySqlQuery()->SetReleasePassedRows(true);
  MySqlQuery()->SetPageTaker(&FRecordPages);
  FDatabaseType = dtMySql;
  FUseConnect = std::make_unique<TDirMySqlConnect>();
  FUseTransact = std::make_unique<TDirMySqlTransact>(FUseConnect.get());
  UseSqlBuffer(std::make_unique<TMySqlBuffer>(this));
  SetParamCheck(true);
}

TZCustomMySqlDataset::~TZCustomMySqlDataset() {
  Close();
  // The query may still point at the private session: it goes first.
  FQuery.reset();
  FUseTransact.reset();
  FUseConnect.reset();
}

bool TZCustomMySqlDataset::TRecordPages::TakeHugePage(char *Page) {
  return HasHugePageRoom() && FDataset->SqlBuffer()->TakeHugePage(Page);
}

bool TZCustomMySqlDataset::TRecordPages::HasHugePageRoom() {
  // Without a cache the one record is used again: its block's other
  // pages would only be held.
  const TSqlBuffer *buffer = FDataset->SqlBuffer();
  return buffer && FDataset->KeepsFetchedRows() && buffer->HasHugePageRoom();
}

bool TZCustomMySqlDataset::TRecordPages::HasHugePageRoomLater() {
  const TSqlBuffer *buffer = FDataset->SqlBuffer();
  return buffer && FDataset->KeepsFetchedRows() && buffer->HasHugePageRoomLater();
}

int TZCustomMySqlDataset::ErrorCode() const {
  TDirMySqlQuery *q = MySqlQuery();
  return q ? q->ErrorCode() : -1;
}

int TZCustomMySqlDataset::ServerVersion() const {
  if (!Transaction())
    return 0;
  auto *t = dynamic_cast<TDirMySqlTransact *>(Transaction()->Handle());
  return t ? t->ServerVersion() : 0;
}

TFieldType TZCustomMySqlDataset::GetOriginalFieldType(const TFieldDesc *FieldDesc) const {
  if (!dynamic_cast<const TMySqlBuffer *>(SqlBuffer()))
    throw Exception(QStringLiteral("Wrong sql buffer class"));
  if (!FieldDesc || !FieldDesc->FieldObj)
    return ftUnknown;
  if (FieldDesc->ExtraInfo & fiDate)
    return ftDate;
  if (FieldDesc->ExtraInfo & fiDateTime)
    return ftDateTime;
  if (FieldDesc->ExtraInfo & fiTime)
    return ftTime;
  return FieldDesc->FieldObj->DataType();
}

TFieldType TZCustomMySqlDataset::GetOriginalFieldType(const TField *Field) {
  return GetOriginalFieldType(FieldDescOf(Field));
}

void TZCustomMySqlDataset::FillExcludedParamNames(QStringList &List) {
  TZDataset::FillExcludedParamNames(List);
  // Words after a colon in MySQL code that are no parameters: ":=" and the
  // label of a block.
  List << QStringLiteral("=") << QStringLiteral("BEGIN") << QStringLiteral("LOOP")
       << QStringLiteral("REPEAT") << QStringLiteral("WHILE");
}

bool TZCustomMySqlDataset::IsQuotedIdentSupported() {
  return Transaction() && ServerVersion() > 32305;
}

QString TZCustomMySqlDataset::ProcessIdent(const QString &Value) {
  if (!Transaction())
    return Value;
  if (Value.startsWith(u'`'))
    return Value;
  return QuoteSqlIdent(Value, dtMySql);
}

bool TZCustomMySqlDataset::GetFieldRealName(int FieldNum, QString &Database, QString &OrgTableName,
                                            QString &OrgFieldName) {
  Database.clear();
  OrgTableName.clear();
  OrgFieldName.clear();
  TDirMySqlQuery *q = MySqlQuery();
  const int version = ServerVersion();
  if (version != 0 && version <= 40100)
    return false;
  const PMYSQL_FIELD f = ResultField(q, FieldNum);
  if (!f || !f->org_table || f->org_table_length == 0)
    return false;
  Database = q->ToUnicode(QByteArray(f->db, static_cast<int>(f->db_length)));
  OrgTableName = q->ToUnicode(QByteArray(f->org_table, static_cast<int>(f->org_table_length)));
  OrgFieldName = q->ToUnicode(QByteArray(f->org_name, static_cast<int>(f->org_name_length)));
  return !OrgFieldName.isEmpty();
}

// ---------------------------------------------------------------------------
// Opening and closing

void TZCustomMySqlDataset::PrepareQueryConnection() {
  if (FCloned) {
    // The adopted result is bound to its session already.
    if (!Database())
      DatabaseError(QStringLiteral("Database component not defined"));
    if (!Transaction())
      DatabaseError(QStringLiteral("Transaction component not defined"));
    return;
  }
  TZDataset::PrepareQueryConnection();
  TDirMySqlQuery *q = MySqlQuery();
  if (!q)
    return;
  if (HasExtraOption(moStoreResult)) {
    q->SetStoreResult(true);
    // An opening that makes every record at once takes the rows from the
    // client library itself (see FetchWaitingRows); otherwise records are
    // made as they are asked for, from the query's store.
    q->SetDeferStoredRows(HasOption(doQueryAllRecords) && !HasExtraOption(moDontCacheRecords));
    return;
  }
  auto *shared = dynamic_cast<TDirMySqlConnect *>(Database()->Handle());
  if (!shared)
    DatabaseError(QStringLiteral("Server connection error"));
  // Use mode: rows stream over a session of the dataset's own, which goes
  // by the same road as the shared one (socket, TLS, tunnel, flags).
  q->Close();
  FUseTransact->Close();
  FUseConnect->Disconnect();
  CopyMySqlConnectSettings(*shared, *FUseConnect);
  FUseConnect->Connect();
  if (!FUseConnect->Active()) {
    const QString error = FUseConnect->Error();
    throw EZDatabaseError(error.isEmpty() ? QStringLiteral("Server connection error")
                                          : QStringLiteral("Server connection error: ") + error,
                          FUseConnect->ErrorCode());
  }
  FUseTransact->SetTransactSafe(Transaction()->Handle()->TransactSafe());
  FUseTransact->Open();
  if (!FUseTransact->Active()) {
    const QString error = FUseTransact->Error();
    FUseConnect->Disconnect();
    throw EZDatabaseError(error.isEmpty() ? QStringLiteral("Server connection error")
                                          : QStringLiteral("Server connection error: ") + error,
                          FUseTransact->GetErrorCode());
  }
  q->SetConnect(FUseConnect.get());
  q->SetTransact(FUseTransact.get());
  q->SetStoreResult(false);
  if (OnUseSessionOpened)
    OnUseSessionOpened(FUseTransact->Handle());
}

void TZCustomMySqlDataset::InternalOpen() {
  FRowPending = false;
  FRowsHandedOut = 0;
  FFirstAgain = false;
  SqlBuffer()->SetShareServerTexts(true);
  try {
    TZDataset::InternalOpen();
  } catch (...) {
    if (!FCloned) {
      FUseTransact->Close();
      FUseConnect->Disconnect();
    }
    throw;
  }
  SetupFields();
}

// Fields learn what the column is: fraction digits of times and date-times.
void TZCustomMySqlDataset::SetupFields() {
  const bool fractions = ServerVersion() == 0 || ServerVersion() >= 50604;
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    const TFieldDesc *d = FieldDescOf(f);
    if (!d)
      continue;
    const int decimals = fractions && d->FieldType != ftDate ? std::clamp(d->Decimals, 0, 6) : 0;
    if (auto *s = dynamic_cast<TSqlDateTimeField *>(f)) {
      if (s->Size() == 0)
        s->SetSize(decimals);
    } else if (auto *m = dynamic_cast<TZMySqlDateTimeField *>(f)) {
      m->SetDecimals(decimals);
    }
  }
}

void TZCustomMySqlDataset::KillRunningQuery() {
  TDirMySqlQuery *q = MySqlQuery();
  if (!q || q->StoreResult() || !q->Active() || q->Eof())
    return;
  auto *streaming = dynamic_cast<TDirMySqlTransact *>(q->Transact());
  const unsigned long id = streaming ? streaming->ThreadID() : 0;
  if (id == 0 || !Database() || !Transaction())
    return;
  auto *shared = dynamic_cast<TDirMySqlTransact *>(Transaction()->Handle());
  if (!shared || shared == streaming)
    return;
  // The rest of the stream would be read to its end by freeing the result;
  // the server stops sending instead. Errors do not matter here.
  TDirMySqlQuery kill(dynamic_cast<TDirMySqlConnect *>(Database()->Handle()), shared);
  kill.SetSql((shared->ServerVersion() < 50001 ? QStringLiteral("KILL %1")
                                               : QStringLiteral("KILL QUERY %1"))
                  .arg(id));
  kill.Execute();
}

void TZCustomMySqlDataset::EndStream() {
  TDirMySqlQuery *q = MySqlQuery();
  if (FCloned || !q || q->StoreResult() || !q->Active() || q->Eof())
    return;
  KillRunningQuery();
  q->Close();
  if (FUseTransact) {
    FUseTransact->Close();
    FUseConnect->Disconnect();
  }
}

void TZCustomMySqlDataset::InternalClose() {
  KillRunningQuery();
  TZDataset::InternalClose();
  FRowPending = false;
  FRowsHandedOut = 0;
  FFirstAgain = false;
  FRoutesReady = false;
  FColumnRoutes.clear();
  if (!FCloned && FUseTransact) {
    FUseTransact->Close();
    FUseConnect->Disconnect();
  }
}

// ---------------------------------------------------------------------------
// Columns

void TZCustomMySqlDataset::AdjustFieldDefType(const TFieldDesc *Desc, TFieldType &DataType,
                                              int &Size) {
  if (IsDateKind(DataType)) {
    const int textSize = DataType == ftDate ? 10 : DataType == ftTime ? 17 : 26;
    if (HasExtraOption(moDateTimeAsString)) {
      DataType = ftWideString;
      Size = textSize;
    } else if (HasExtraOption(moGridDateTime)) {
      if (DataType == ftDate || (ServerVersion() != 0 && ServerVersion() < 50604))
        Size = 0;
    } else {
      Size = textSize;
    }
    return;
  }
  TZDataset::AdjustFieldDefType(Desc, DataType, Size);
  if ((DataType == ftBCD || DataType == ftFMTBcd) && Size > 64)
    Size = 64;
}

std::unique_ptr<TField> TZCustomMySqlDataset::CreateFieldOfType(TFieldType DataType) {
  const bool grid = HasExtraOption(moGridDateTime);
  switch (DataType) {
  case ftInteger:
    return std::make_unique<TZMySqlIntegerField>();
  case ftDate:
    if (grid)
      return std::make_unique<TSqlDateField>();
    return std::make_unique<TZMySqlDateField>();
  case ftTime:
    if (grid)
      return std::make_unique<TSqlTimeIntervalField>();
    return std::make_unique<TZMySqlTimeField>();
  case ftDateTime:
    if (grid)
      return std::make_unique<TSqlDateTimeField>();
    return std::make_unique<TZMySqlDateTimeField>();
  default:
    return TZDataset::CreateFieldOfType(DataType);
  }
}

bool TZCustomMySqlDataset::IsDefaultApplicable(const TFieldDesc *FieldDesc) {
  if (FieldDesc->Default.isEmpty() || FieldDesc->Default == NoDefaultMarker())
    return false;
  const TFieldType type = GetOriginalFieldType(FieldDesc) == ftUnknown
                              ? FieldDesc->FieldType
                              : GetOriginalFieldType(FieldDesc);
  if (type != ftDate && type != ftDateTime)
    return true;
  const QString text = FieldDesc->Default;
  if (!LooksLikeDateLiteral(text, type == ftDate))
    return false;
  if (type == ftDateTime && QStringLiteral("0000-00-00 00:00:00.000000").startsWith(text))
    return false;
  return true;
}

// A result column as the server's column flags show it: NOT NULL, binary
// strings read as bytes, ENUM truth values as Booleans with AlternativeView,
// and a computed decimal that may be wider than a decimal holds as its text.
void TZCustomMySqlDataset::AdjustResultColumn(int Column, TFieldDesc *FieldDesc,
                                              TFieldType &DataType, int &Size) {
  const PMYSQL_FIELD f = ResultField(MySqlQuery(), Column);
  if (!f)
    return;
  // The server declares no decimal result wider than the 65 digits a
  // decimal holds, but it computes with more (up to 81 digits) and sends
  // all of them: de / 7 of a DECIMAL(65,30) comes with 68. A computed
  // column whose declared precision is at that limit is kept as the
  // server's text, every digit of it; a table's column holds no more than
  // it declares and stays a decimal. A column of no table is computed, and
  // so is one the server flags binary: a view's or a derived table's column
  // defined by an expression names that view or derived table as its
  // table, but only a stored column comes without the flag.
  if (DataType == ftFMTBcd && f->type == MYSQL_TYPE_NEWDECIMAL &&
      (FieldDesc->Table.isEmpty() || (f->flags & BINARY_FLAG)) &&
      FQuery->FieldPrecision(Column) >= FmtBcdMaxDigits) {
    constexpr int ServerDecimalTextMax = 81 + 2; // digits, a minus and a point
    DataType = ftWideString;
    Size = std::max(FQuery->FieldMaxSize(Column), ServerDecimalTextMax);
    FieldDesc->Length = Size;
  }
  FieldDesc->IsNull = !(f->flags & NOT_NULL_FLAG);
  FieldDesc->BinaryText = f->flags & BINARY_FLAG;
  const int original = FQuery->FieldType(Column);
  if (f->charsetnr == BinaryCharsetNr &&
      (original == MYSQL_TYPE_STRING || original == MYSQL_TYPE_VAR_STRING ||
       original == MYSQL_TYPE_VARCHAR) &&
      !(f->flags & (ENUM_FLAG | SET_FLAG)))
    DataType = original == MYSQL_TYPE_STRING ? ftBytes : ftVarBytes;
  // A text of a binary collation (JSON, utf8mb4_bin) carries the binary
  // flag too: only the binary character set makes a BLOB.
  if (DataType == ftBlob && f->charsetnr != BinaryCharsetNr &&
      (original == MYSQL_TYPE_TINY_BLOB || original == MYSQL_TYPE_MEDIUM_BLOB ||
       original == MYSQL_TYPE_LONG_BLOB || original == MYSQL_TYPE_BLOB))
    DataType = ftWideMemo;
  if (FAlternativeView && IsEnumType(FieldDesc->TypeName)) {
    int size, precision, decimals, extra;
    if (MySqlTypeToFieldType(FieldDesc->TypeName, true, size, precision, decimals, extra) ==
        ftBoolean)
      DataType = ftBoolean;
  }
}

void TZCustomMySqlDataset::RefreshFieldFromQuery(const TFieldDesc *FieldDesc, PRecordData Record,
                                                 bool *Changed, int Column, TDirQuery *Query) {
  if (Query->FieldType(Column) != MySqlTypeBit || FieldDesc->FieldType == ftBoolean ||
      Query->FieldIsNull(Column)) {
    auto *q = dynamic_cast<TDirMySqlQuery *>(Query);
    const TFieldType type = FieldDesc->FieldType;
    // What the first fetch stores from the bytes (see StoreRow) needs no
    // text on the way; wide texts keep their own copy in the record.
    if (!Changed && q && !Query->FieldIsNull(Column) && type != ftBoolean &&
        !IsBinaryColumn(type) && !TSqlBuffer::IsWideType(type) &&
        SqlBuffer()->StoreServerValue(FieldDesc, q->FieldView(Column), Record))
      return;
    TZDataset::RefreshFieldFromQuery(FieldDesc, Record, Changed, Column, Query);
    return;
  }
  const QString before = Changed ? FieldValueText(FieldDesc, Record) : QString();
  const QByteArray bits = Query->FieldBytes(Column);
  auto *q = dynamic_cast<TDirMySqlQuery *>(Query);
  StoreServerText(FieldDesc,
                  q && MySqlBitsComeAsText(q->FieldFlags(Column), q->Sql())
                      ? BitsNumberText(FieldDesc, QByteArrayView(bits))
                      : BitsText(FieldDesc, QByteArrayView(bits)),
                  Record);
  if (Changed && FieldValueText(FieldDesc, Record) != before)
    *Changed = true;
}

// The columns of a table of the statement: type text, defaults (a
// default the server computes, or one that is no literal for the column,
// is left to the server), auto-increment and generated columns.
void TZCustomMySqlDataset::AddTableFields(const TZTableInfo *Table, TSqlFields *SqlFields) {
  if (!Transaction())
    return;
  TDirQuery *q = Transaction()->QueryHandle();
  q->Close();
  q->SetSql(QStringLiteral("SHOW FULL COLUMNS FROM ") + QuotedTableName(Table));
  q->Open();
  if (q->Active()) {
    const int cField = q->FieldIndex(QStringLiteral("Field"));
    const int cType = q->FieldIndex(QStringLiteral("Type"));
    const int cNull = q->FieldIndex(QStringLiteral("Null"));
    const int cDefault = q->FieldIndex(QStringLiteral("Default"));
    int cExtra = q->FieldIndex(QStringLiteral("Extra"));
    if (cExtra < 0)
      cExtra = q->FieldCount() - 1;
    while (!q->Eof()) {
      const QString field = q->Field(cField);
      const QString typeName = q->Field(cType);
      const QString extra = q->Field(cExtra).toLower();
      int size = 0, precision = 0, decimals = 0, info = 0;
      const TFieldType type =
          MySqlTypeToFieldType(typeName, FAlternativeView, size, precision, decimals, info);
      TAutoType autoType = extra.contains(QLatin1String("auto_increment")) ? atAutoInc : atNone;
      const bool generated =
          !extra.contains(QLatin1String("default_generated")) &&
          (extra.contains(QLatin1String("stored")) || extra.contains(QLatin1String("virtual")) ||
           extra.contains(QLatin1String("persistent")));
      QString def = NoDefaultMarker();
      if (!q->FieldIsNull(cDefault)) {
        def = q->Field(cDefault);
        // A default of a byte string comes as text of the result's character
        // set: bytes that are no text there arrive as "?" and only the server
        // still has them.
        static const QRegularExpression bytes(
            QStringLiteral("^(var)?binary\\b|^(tiny|medium|long)?blob\\b"),
            QRegularExpression::CaseInsensitiveOption);
        bool computed = bytes.match(typeName).hasMatch() || def.contains(u'(') ||
                        def.startsWith(QLatin1String("current_timestamp"), Qt::CaseInsensitive) ||
                        extra.contains(QLatin1String("default_generated"));
        if (!computed && def.size() >= 2 && def.startsWith(u'\'') && def.endsWith(u'\'')) {
          QString inner = def.mid(1, def.size() - 2);
          def = MySqlUnescapeText(inner);
        } else if (!computed && typeName.startsWith(QLatin1String("bit"), Qt::CaseInsensitive)) {
          // The server writes a BIT default as b'101'; the cell holds its number.
          static const QRegularExpression bits(QStringLiteral("^[bB]'([01]{1,64})'$"));
          if (const QRegularExpressionMatch m = bits.match(def); m.hasMatch()) {
            const quint64 value = m.captured(1).toULongLong(nullptr, 2);
            // As a value read from the server is held (see BitsText).
            def = type == ftLargeint ? QString::number(static_cast<qint64>(value))
                                     : QString::number(value);
          }
        }
        if (!computed) {
          TFieldDesc probe;
          probe.FieldType = type;
          probe.ExtraInfo = info;
          probe.Default = def;
          computed = !IsDefaultApplicable(&probe);
        }
        // The server fills it: never put into a new record here.
        if (computed && autoType == atNone)
          autoType = atComputed;
      }
      SqlFields->Add(Table->Name(), field, field, typeName, type, size, decimals, autoType,
                     q->Field(cNull).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0,
                     generated, def, btInternal, info, precision);
      q->Next();
    }
  }
  q->Close();
}

// The keys of a table of the statement; only the index named PRIMARY is the
// primary key ("PRICE_IDX" is not).
void TZCustomMySqlDataset::AddTableIndices(const TZTableInfo *Table, TSqlFields *,
                                           TSqlIndices *SqlIndices) {
  if (!Transaction())
    return;
  TDirQuery *q = Transaction()->QueryHandle();
  q->Close();
  q->SetSql(QStringLiteral("SHOW KEYS FROM ") + QuotedTableName(Table));
  q->Open();
  if (q->Active()) {
    const int cNonUnique = q->FieldIndex(QStringLiteral("Non_unique"));
    const int cKey = q->FieldIndex(QStringLiteral("Key_name"));
    const int cColumn = q->FieldIndex(QStringLiteral("Column_name"));
    const int cCollation = q->FieldIndex(QStringLiteral("Collation"));
    while (!q->Eof()) {
      const QString key = q->Field(cKey);
      const TKeyType keyType = q->Field(cNonUnique) != u"0" ? ktIndex
                               : key == u"PRIMARY"          ? ktPrimary
                                                            : ktUnique;
      SqlIndices->AddIndex(key, Table->Name(), q->Field(cColumn), keyType,
                           cCollation >= 0 && q->Field(cCollation) == u"D" ? stDescending
                                                                           : stAscending);
      q->Next();
    }
  }
  q->Close();
}

// ---------------------------------------------------------------------------
// Rows

void TZCustomMySqlDataset::OpenQuery() {
  FColumnRoutes.clear();
  FRoutesReady = false;
  TZDataset::OpenQuery();
  // A query opened again (a refresh, a detail's requery) reads its rows as
  // they are asked for.
  if (TDirMySqlQuery *q = MySqlQuery())
    q->SetDeferStoredRows(false);
}

void TZCustomMySqlDataset::MakeColumnRoutes() {
  // How each column is stored depends on the result only: decided once.
  TDirMySqlQuery *q = MySqlQuery();
  TSqlFields *fields = SqlBuffer()->SqlFields();
  auto *db = dynamic_cast<TZMySqlDatabase *>(Database());
  const bool linuxBreaks = db && db->LinuxLineBreak();
  FColumnRoutes.clear();
  for (int c = 0; c < fields->Count(); ++c) {
    const PFieldDesc d = fields->GetItem(c);
    const int i = d->FieldNo;
    if (i < 0 || i >= q->FieldCount())
      continue;
    const bool wide = TSqlBuffer::IsWideType(d->FieldType);
    const bool bits = q->FieldType(i) == MySqlTypeBit && d->FieldType != ftBoolean;
    const TColumnRoute route = bits && MySqlBitsComeAsText(q->FieldFlags(i), q->Sql()) ? crBitsText
                               : bits                                                  ? crBits
                               : IsBinaryColumn(d->FieldType)                          ? crBytes
                               : wide && linuxBreaks                                   ? crLinuxText
                               : wide                                                  ? crText
                               : d->FieldType == ftInteger                             ? crInteger
                               : TSqlBuffer::IsServerNumber(d)                         ? crNumber
                               : d->FieldType == ftFMTBcd                              ? crDecimal
                               : TSqlBuffer::IsDateTimeText(d)                         ? crDateText
                                                                                       : crValue;
    FColumnRoutes.push_back({d, i, route});
  }
  FRoutesInOrder = int(FColumnRoutes.size()) == q->FieldCount();
  for (size_t c = 0; FRoutesInOrder && c < FColumnRoutes.size(); ++c)
    FRoutesInOrder = FColumnRoutes[c].Column == int(c);
  FRoutesReady = true;
}

void TZCustomMySqlDataset::FetchWaitingRows() {
  TDirMySqlQuery *q = MySqlQuery();
  if (!q || !q->RowsDeferred())
    return;
  PrepareColumnRoutes();
  TSqlBuffer *buffer = SqlBuffer();
  const bool read = q->ReadStoredRows([&] {
    StoreRow(buffer->Add());
    buffer->FilterAdded();
  });
  if (!read) {
    const QString error = q->Error();
    throw EZDatabaseError(error.isEmpty() ? QStringLiteral("The rows could not be read") : error,
                          q->ErrorCode());
  }
}

void TZCustomMySqlDataset::FetchNextRecord() {
  TDirMySqlQuery *q = MySqlQuery();
  if (q && q->RowsDeferred()) {
    FetchWaitingRows();
    return;
  }
  // (GetEof of the query's own class: inline.)
  if (!q || q->GetEof() || !q->Active())
    return;
  PrepareColumnRoutes();
  TSqlBuffer *buffer = SqlBuffer();
  PRecordData record;
  if (HasExtraOption(moDontCacheRecords) && buffer->Count() > 0) {
    // Only the current row is kept: its record is used again. The active
    // record keeps its values unless this row takes its place.
    record = buffer->GetItem(0);
    if (FActiveBuffer.Record == record && !FReplacingActive)
      FillRecordValues(FActiveBuffer);
    buffer->FreeRecord(record, true);
    buffer->InitRecord(record);
    // Its texts are written over the last row's, unless an old copy of a
    // changed row still refers to them.
    const bool alone = CacheBuffer()->Count() == 0;
    if (alone)
      buffer->ReuseSharedTexts();
    buffer->SetShareServerTexts(alone);
  } else {
    // A stored result tells its count: the records and their lists are
    // made room for once, not grown row by row.
    if (buffer->FillCount() == 0 && q->StoreResult())
      buffer->Reserve(int(std::min<qint64>(q->RecordCount(), TZItemList::MaxListSize)));
    record = buffer->Add();
  }
  FRowPending = true;
  StoreRow(record);
  // The buffer and the query are asked for again rather than kept across
  // the row's stores, which then have the registers for their own.
  SqlBuffer()->FilterAdded();
  MySqlQuery()->Next();
}

// A column's value (not NULL) into Record. The query and the column's
// number are asked again only on the rare ways, so that the common ones
// keep nothing across their calls.
Q_ALWAYS_INLINE void TZCustomMySqlDataset::StoreColumn(const TColumnStore &c, QByteArrayView bytes,
                                                       PRecordData Record, TSqlBuffer *buffer) {
  const PFieldDesc d = c.Desc;
  switch (c.Route) {
  case crBits:
    StoreServerText(d, BitsText(d, bytes), Record);
    break;
  case crBitsText:
    StoreServerText(d, BitsNumberText(d, bytes), Record);
    break;
  case crBytes:
    PlatformToBuffer(d, MySqlQuery()->FieldBytes(c.Column), Record);
    break;
  case crLinuxText:
    StoreServerText(d, ConvertLinuxLineBreaks(MySqlQuery()->Field(c.Column)), Record);
    break;
  case crText: {
    bool ascii;
    const QByteArrayView utf8 = MySqlQuery()->Utf8Of(c.Column, bytes, FScratchText, ascii);
    buffer->StoreServerValue(d, utf8, Record, ascii);
    break;
  }
  case crInteger:
    if (!buffer->StoreServerInteger(d, bytes, Record))
      StoreColumnText(c, Record);
    break;
  case crNumber:
    if (!buffer->StoreServerNumber(d, bytes, Record))
      StoreColumnText(c, Record);
    break;
  case crDecimal:
    if (!buffer->StoreServerDecimal(d, bytes, Record))
      StoreColumnText(c, Record);
    break;
  case crDateText:
    if (!buffer->StoreServerDateText(d, bytes, Record))
      StoreColumnText(c, Record);
    break;
  default:
    // Numbers and dates in the server's forms are plain ASCII: anything
    // else takes the general way.
    if (!buffer->StoreServerValue(d, bytes, Record))
      StoreColumnText(c, Record);
  }
}

// A value the column's own way did not take: stored as the query's text.
Q_NEVER_INLINE void TZCustomMySqlDataset::StoreColumnText(const TColumnStore &c,
                                                          PRecordData Record) {
  StoreServerText(c.Desc, MySqlQuery()->Field(c.Column), Record);
}

// Inlined into the two fetches: asked for every row.
Q_ALWAYS_INLINE void TZCustomMySqlDataset::StoreRow(PRecordData Record) {
  TDirMySqlQuery *q = MySqlQuery();
  TSqlBuffer *buffer = SqlBuffer();
  // A row of the query's own store is read as it is kept there, the
  // values one after the other, where every column is stored in its order.
  const uint32_t *length;
  const char *p;
  if (FRoutesInOrder && q->CurrentStoredRow(length, p)) {
    for (const TColumnStore &c : FColumnRoutes) {
      const uint32_t n = *length++;
      if (n == TDirMySqlQuery::StoredNullLength)
        continue;
      const QByteArrayView bytes(p, qsizetype(n));
      p += n + 1;
      StoreColumn(c, bytes, Record, buffer);
    }
    return;
  }
  // The row's values are where they are until the next move: asked once,
  // not for every column.
  const char *const *values;
  const unsigned long *lengths;
  if (!q->CurrentRow(values, lengths))
    return;
  for (const TColumnStore &c : FColumnRoutes) {
    const int i = c.Column;
    const char *value = values[i];
    if (!value)
      continue;
    StoreColumn(c,
                QByteArrayView(value, lengths ? qsizetype(lengths[i]) : qsizetype(qstrlen(value))),
                Record, buffer);
  }
}

namespace {
// Past the routes of the general dataset.
constexpr int DateTimeRoute = 1000;
} // namespace

int TZCustomMySqlDataset::FieldValueRoute(const TField *Field) {
  if (Field && Field->DataSet() == this && dynamic_cast<const TZMySqlDateTimeField *>(Field))
    return DateTimeRoute;
  return TZDataset::FieldValueRoute(Field);
}

bool TZCustomMySqlDataset::ReadFieldValue(const TField *Field, int Route,
                                          TFieldValueView &Value) {
  if (Route != DateTimeRoute)
    return TZDataset::ReadFieldValue(Field, Route, Value);
  // The route names the field's class, whose reader keeps its column.
  const auto *field = static_cast<const TZMySqlDateTimeField *>(Field);
  const TFieldDesc *d = nullptr;
  const TRecordData *record = FieldRecord(Field, d, field->Reader().DescCache());
  if (!record)
    return false;
  const uint8_t *block = TSqlBuffer::FieldBlock(d, record);
  if (block[0]) {
    Value.Kind = TFieldValueView::fvNull;
    return true;
  }
  // The server's text as the record keeps it (see StoredText).
  if (!TSqlBuffer::IsDateTimeText(d))
    return false;
  const char *text = reinterpret_cast<const char *>(block + 1);
  // The text's size without looking for its end where the zero byte stands
  // right after a date's "yyyy-mm-dd" or a date-time's "yyyy-mm-dd
  // hh:nn:ss": the kept text is then that long, or shorter and no value of
  // the field's kind, which the same places read as too (each of them must
  // hold a digit or a separator).
  const TFieldType type = Field->DataType();
  const qsizetype plain = type == ftDate ? 10 : type == ftDateTime ? 19 : 0;
  const qsizetype size =
      plain && d->DataSize > plain && text[plain] == 0 ? plain : KeptTextSize(text, d->DataSize);
  if (!field->ValueOfServerText(QByteArrayView(text, size), Value.Date, Value.Time))
    return false;
  switch (type) {
  case ftDate:
    Value.Kind = TFieldValueView::fvDate;
    break;
  case ftTime:
    Value.Kind = TFieldValueView::fvTime;
    break;
  default:
    Value.Kind = TFieldValueView::fvDateTime;
  }
  return true;
}

TGetResult TZCustomMySqlDataset::GetRecord(TRecordBuffer &Buffer, TGetMode GetMode, bool DoCheck) {
  // Asked for every row a walk reads: the cached records' way takes no
  // part of the other's work.
  if (!HasExtraOption(moDontCacheRecords)) [[likely]] {
    // A step onto the row after the last one fetched (with no progress to
    // tell, no rows waiting at opening) fetches it here as the general way
    // would, without its calls; a row the buffer's filter or the dataset's
    // passes over is left to it.
    TSqlBuffer *buffer = SqlBuffer();
    const int pos = CurRec() + 1;
    const TDirMySqlQuery *q = MySqlQuery();
    if (GetMode == gmNext && pos == buffer->Count() && !OnProgress && q && !q->RowsDeferred()) {
      FetchNextRecord();
      if (buffer->Count() == pos + 1 && ListedRecordVisible(pos)) {
        SetCurRec(pos);
        PointBufferAt(buffer->GetItem(pos), Buffer);
        return grOK;
      }
      return TZDataset::GetRecord(Buffer, gmNext, DoCheck);
    }
    return TZDataset::GetRecord(Buffer, GetMode, DoCheck);
  }
  return GetUncachedRecord(Buffer, GetMode);
}

Q_NEVER_INLINE TGetResult TZCustomMySqlDataset::GetUncachedRecord(TRecordBuffer &Buffer,
                                                                  TGetMode GetMode) {
  TSqlBuffer *buffer = SqlBuffer();
  TDirQuery *q = FQuery.get();
  if (GetMode == gmNext && FFirstAgain && buffer->Count() > 0) {
    // The rows cannot be read again, but the first one is still there.
    FFirstAgain = false;
  } else if (GetMode == gmNext || (GetMode == gmCurrent && buffer->Count() == 0)) {
    FFirstAgain = false;
    for (;;) {
      if (!FRowPending) {
        if (q->Eof() || !q->Active())
          return GetMode == gmNext ? grEOF : grError;
        // The next row becomes the active one, unless a filter passes over it.
        FReplacingActive = !LocalFilterActive();
        try {
          FetchRow();
        } catch (...) {
          FReplacingActive = false;
          throw;
        }
        FReplacingActive = false;
        if (!FRowPending)
          return GetMode == gmNext ? grEOF : grError;
      }
      FRowPending = false;
      if (IsRecordVisible(0))
        break;
    }
    if (GetMode == gmNext)
      ++FRowsHandedOut;
  } else if (buffer->Count() == 0) {
    // Current and prior record are the one record there is.
    return GetMode == gmPrior ? grBOF : grError;
  }
  SetCurRec(0);
  PointBufferAt(buffer->GetItem(0), Buffer);
  return grOK;
}

void TZCustomMySqlDataset::InternalFirst() {
  TZDataset::InternalFirst();
  FFirstAgain = HasExtraOption(moDontCacheRecords) && FRowsHandedOut == 1;
}

int TZCustomMySqlDataset::RecordCount() {
  if (HasExtraOption(moDontCacheRecords) && !(Filtered() && !HasOption(doSqlFilter)))
    return static_cast<int>(FQuery->RecordCount());
  return TZDataset::RecordCount();
}

QString TZCustomMySqlDataset::BooleanText(const TFieldDesc *FieldDesc, bool Value) const {
  const QStringList members = EnumMembers(FieldDesc->TypeName);
  for (const QString &m : members) {
    const QChar c = m.isEmpty() ? QChar() : m[0].toLower();
    const bool isTrue = c == u'y' || c == u't';
    if (isTrue == Value)
      return m;
  }
  return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QVariant TZCustomMySqlDataset::FieldValueToStored(const TField *Field,
                                                  const QVariant &Value) const {
  if (!Value.isValid() || VarIsNull(Value))
    return QVariant();
  const TFieldDesc *d = FieldDescOf(Field);
  if (d && d->FieldType == ftBoolean && Value.typeId() != QMetaType::Bool)
    return TextIsTrue(Value.toString());
  if (d && d->FieldType == ftLargeint && OriginalTypeOf(d) == MySqlTypeBit) {
    // All 64 bits of a BIT column: an unsigned number beyond the signed
    // range is the same bits as the negative 64-bit value.
    bool ok = false;
    const quint64 bits = Value.toString().trimmed().toULongLong(&ok);
    if (ok)
      return QVariant::fromValue<qlonglong>(static_cast<qint64>(bits));
  }
  if (d && dynamic_cast<const TSqlDateTimeField *>(Field) &&
      (VarIsSqlDateTime(Value) || VarIsSqlTimeInterval(Value))) {
    const TSqlDateTime v =
        VarIsSqlDateTime(Value) ? VarToSqlDateTime(Value) : VarToSqlTimeInterval(Value);
    const int digits = std::clamp(d->Decimals, 0, 6);
    switch (GetOriginalFieldType(d)) {
    case ftDate:
      return SqlDateToSqlText(v);
    case ftTime:
      return SqlTimeToSqlText(SqlDateTimeTimePart(v), digits);
    default:
      return SqlDateTimeToSqlText(v, digits);
    }
  }
  return TZDataset::FieldValueToStored(Field, Value);
}

namespace {

// The next code point of Text at I, moving I past it; 0x20 beyond its end:
// the collations pad the shorter text with blanks.
char32_t NextCodePoint(const QString &Text, qsizetype &I) {
  if (I >= Text.size())
    return U' ';
  const char16_t c = Text[I++].unicode();
  if (QChar::isHighSurrogate(c) && I < Text.size() && QChar::isLowSurrogate(Text[I].unicode()))
    return QChar::surrogateToUcs4(c, Text[I++].unicode());
  return c;
}

// A character's weight in the server's default collation of utf8mb4
// (utf8mb4_general_ci), close to its other case-insensitive ones: its base
// letter in upper case, accents dropped.
char32_t CaseInsensitiveWeight(char32_t c) {
  if (c < 0x80)
    return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c;
  if (c == 0xDF) // sharp s weighs as s
    return U'S';
  // A letter with marks decomposes into its base letter first.
  for (int depth = 0; depth < 4 && QChar::decompositionTag(c) == QChar::Canonical; ++depth) {
    const QString parts = QChar::decomposition(c);
    if (parts.isEmpty())
      break;
    qsizetype at = 0;
    c = NextCodePoint(parts, at);
  }
  return QChar::toUpper(c);
}

int CompareCaseInsensitive(const QString &A, const QString &B) {
  qsizetype i = 0, k = 0;
  while (i < A.size() || k < B.size()) {
    const char32_t a = CaseInsensitiveWeight(NextCodePoint(A, i));
    const char32_t b = CaseInsensitiveWeight(NextCodePoint(B, k));
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}

bool IsTextType(TFieldType Type) {
  switch (Type) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
  case ftFixedWideChar:
  case ftMemo:
  case ftWideMemo:
    return true;
  default:
    return false;
  }
}

} // namespace

bool TZCustomMySqlDataset::CompareFieldValues(const TField *Field, const QVariant &A,
                                              const QVariant &B, int &Result) const {
  const TFieldDesc *d = FieldDescOf(Field);
  // Dates and times the server writes as text order by their value (see
  // TMySqlBuffer), not here.
  if (!d || d->BinaryText || !IsTextType(d->FieldType) ||
      (d->ExtraInfo & (fiDate | fiTime | fiDateTime)) || A.typeId() != QMetaType::QString ||
      B.typeId() != QMetaType::QString)
    return false;
  Result = CompareCaseInsensitive(A.toString(), B.toString());
  return true;
}

bool TZCustomMySqlDataset::CompareForOrder(const TField *Field, const QVariant &A,
                                           const QVariant &B, int &Result) const {
  const TFieldDesc *d = FieldDescOf(Field);
  if (!d || d->FieldType == ftBoolean)
    return false;
  const bool isEnum = IsEnumType(d->TypeName);
  if (!isEnum && !d->TypeName.startsWith(QLatin1String("set"), Qt::CaseInsensitive))
    return false;
  const QStringList members = EnumMembers(d->TypeName);
  auto place = [&](const QString &member) {
    const qsizetype i = members.indexOf(member);
    if (i >= 0)
      return i;
    for (qsizetype k = 0; k < members.size(); ++k)
      if (members[k].compare(member, Qt::CaseInsensitive) == 0)
        return k;
    return qsizetype(-1);
  };
  // The server's number of the value: an ENUM's place from 1 (0 for the
  // empty error value), a SET's member bits.
  auto number = [&](const QVariant &v, quint64 &n) {
    const QString text = v.toString();
    n = 0;
    if (text.isEmpty())
      return true;
    if (isEnum) {
      const qsizetype i = place(text);
      n = quint64(i + 1);
      return i >= 0;
    }
    for (const QString &member : text.split(u',')) {
      const qsizetype i = place(member);
      if (i < 0 || i >= 64)
        return false;
      n |= quint64(1) << i;
    }
    return true;
  };
  quint64 a = 0, b = 0;
  if (!number(A, a) || !number(B, b))
    return false;
  Result = a < b ? -1 : (a > b ? 1 : 0);
  return true;
}

QString TZCustomMySqlDataset::FieldValueToSql(const QString &Value, const TFieldDesc *FieldDesc) {
  const TFieldDesc &Desc = *FieldDesc;
  if (Desc.FieldType == ftBoolean) {
    // An ENUM shown as a Boolean writes the column's own members.
    if (IsEnumType(Desc.TypeName))
      return u'\'' + StringToSql(BooleanText(FieldDesc, TextIsTrue(Value))) + u'\'';
    return TextIsTrue(Value) ? QStringLiteral("1") : QStringLiteral("0");
  }
  if (OriginalTypeOf(FieldDesc) == MySqlTypeBit) {
    // The bits as an unsigned number, whatever sign the 64-bit field shows.
    bool ok = false;
    const qint64 s = Value.trimmed().toLongLong(&ok);
    if (ok)
      return QString::number(static_cast<quint64>(s));
    const quint64 u = Value.trimmed().toULongLong(&ok);
    if (ok)
      return QString::number(u);
    return u'\'' + StringToSql(Value) + u'\'';
  }
  if ((Desc.FieldType == ftDate || Desc.FieldType == ftDateTime) && Value == u"1899-12-29")
    return QStringLiteral("'0000-00-00'");
  if ((Desc.FieldType == ftBytes || Desc.FieldType == ftString) &&
      Desc.TypeName.startsWith(QLatin1String("binary"), Qt::CaseInsensitive) &&
      Value.startsWith(QLatin1String("0x"))) {
    // BINARY(n) holds its value padded with zero bytes: so does the literal,
    // or a WHERE over it would miss the row.
    QString hex = Value.mid(2);
    if (Desc.Length > 0 && hex.size() < Desc.Length * 2)
      hex += QString(Desc.Length * 2 - hex.size(), u'0');
    return QStringLiteral("0x") + hex;
  }
  QString result = TZDataset::FieldValueToSql(Value, FieldDesc);
  auto *db = dynamic_cast<TZMySqlDatabase *>(Database());
  if (db && db->LinuxLineBreak() &&
      (Desc.FieldType == ftWideString || Desc.FieldType == ftWideMemo))
    result.replace(QLatin1String("\\r\\n"), QLatin1String("\\n"));
  return result;
}

// ---------------------------------------------------------------------------

TZMySqlQuery::TZMySqlQuery(QObject *AOwner) : TZCustomMySqlDataset(AOwner) {}

TZMySqlQuery::~TZMySqlQuery() {
  Close();
}

QString TZMySqlQuery::FormWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) {
  switch (FieldDesc->FieldType) {
  case ftFloat: {
    const QString name = ProcessIdent(FieldDesc->Field);
    const QString literal = FieldValueToSql(FieldValueText(FieldDesc, Record), FieldDesc);
    // A float without a scale (decimals 31 from the server) compares by its
    // text, which is what the server sent us.
    if (FieldDesc->Decimals < 1 || FieldDesc->Decimals >= 31)
      return QStringLiteral("CAST(%1 AS CHAR)=CAST(%2 AS CHAR)").arg(name, literal);
    return QStringLiteral("ROUND(%1,%2)=%3").arg(name).arg(FieldDesc->Decimals).arg(literal);
  }
  case ftDate:
  case ftTime:
  case ftDateTime:
    return ProcessIdent(FieldDesc->Field) + QStringLiteral(" = '") +
           StringToSql(FieldValueText(FieldDesc, Record)) + u'\'';
  default:
    return TZDataset::FormWherePart(FieldDesc, Record);
  }
}

QString TZMySqlQuery::FormRowWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) {
  const QString part = FormWherePart(FieldDesc, Record);
  if (FieldDesc->FieldType != ftWideString && FieldDesc->FieldType != ftWideMemo)
    return part;
  // A text compares by the column's collation, where 'a' is 'A' and 'b' is
  // 'b ': the row's twins in it are told apart by the text's characters,
  // whatever the column's character set; a long text by their digest, which
  // keeps the statement short.
  QString text = FieldValueText(FieldDesc, Record);
  auto *db = dynamic_cast<TZMySqlDatabase *>(Database());
  if (db && db->LinuxLineBreak())
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const QByteArray bytes = text.toUtf8();
  const QString converted =
      QStringLiteral("CONVERT(%1 USING utf8mb4)").arg(ProcessIdent(FieldDesc->Field));
  if (bytes.size() <= 64)
    return part + QStringLiteral(" AND CAST(%1 AS BINARY) = X'%2'")
                      .arg(converted, QString::fromLatin1(bytes.toHex().toUpper()));
  return part + QStringLiteral(" AND SHA2(%1, 256) = '%2'")
                    .arg(converted,
                         QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

TZMySqlQuery *TZMySqlQuery::NextResult() {
  TDirMySqlQuery *q = MySqlQuery();
  TDirMySqlQuery *next = q ? q->NextResult() : nullptr;
  if (!next) {
    if (q && !q->DelayedError().isEmpty())
      throw EZDatabaseError(q->DelayedError());
    return nullptr;
  }
  auto *result = new TZMySqlQuery(parent());
  result->SetDatabase(Database());
  result->SetTransaction(Transaction());
  result->SetSql(Sql());
  next->SetReleasePassedRows(true);
  next->SetPageTaker(&result->FRecordPages);
  result->FQuery.reset(next);
  result->FUseTransact.reset();
  result->FUseConnect.reset();
  result->FCloned = true;
  return result;
}
