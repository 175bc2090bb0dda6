/*
 * Supplies the default behaviour that server bindings inherit. Session, transaction and blob
 * operations merely leave a not-implemented status, while row movement, column lookup, row search
 * and quote doubling are working code built on virtual calls. A binding that supplies RecordCount,
 * FieldCount, FieldName and Field gets First, Next, FieldIndex and Locate on top of them. Error
 * text travels from a blob or query to its transaction and from there to the connection. The
 * cursor lives in FRecno, FBof and FEof, which Close resets together with the search prepared by
 * Locate.
 */
#include "dataaccess/components/ZDirSql.h"

#include "dataaccess/components/SqlTokens.h"

#include "foundation/storage/Charsets.h"

#include <algorithm>

// ---- TDirConnect ----------------------------------------------------------------

TDirConnect::TDirConnect() = default;

// The call is qualified because the derived part is already destroyed at this point, so no
// override can run. A binding therefore has to end its real session in its own destructor.
TDirConnect::~TDirConnect() {
  if (FActive)
    TDirConnect::Disconnect();
}

QString TDirConnect::GetError() {
  return QStringLiteral("Not connected");
}

// Disconnect is dispatched virtually, so the binding's own closing code runs before the session
// state is replaced.
void TDirConnect::Connect() {
  if (FActive)
    Disconnect();
  FStatus = csNotImplemented;
}

void TDirConnect::Disconnect() {
  FActive = false;
  FStatus = csNotImplemented;
}

void TDirConnect::CreateDatabase(const QByteArray &) {
  if (FActive)
    Disconnect();
  FStatus = csNotImplemented;
}

void TDirConnect::DropDatabase() {
  if (FActive)
    Disconnect();
  FStatus = csNotImplemented;
}

// ---- TDirTransact ---------------------------------------------------------------

TDirTransact::TDirTransact() = default;

// Ends the transaction before closing, and reaches only the base versions; a binding has to finish
// its open work in its own destructor.
TDirTransact::~TDirTransact() {
  if (FActive) {
    TDirTransact::EndTransaction();
    TDirTransact::Close();
  }
}

// Without a connection there is nobody to ask, so the text is empty even when the status is a
// failure. A status of csNone counts as not ok and asks the connection.
QString TDirTransact::GetError() {
  if (FStatus == csOk || !FConnect)
    return QString();
  return FConnect->Error();
}

int TDirTransact::GetErrorCode() {
  return -1;
}
TDirStatus TDirTransact::GetStatus() {
  return FStatus;
}
void TDirTransact::SetStatus(TDirStatus Value) {
  FStatus = Value;
}

void TDirTransact::Open() {
  if (FActive)
    Close();
  FStatus = csNotImplemented;
}

void TDirTransact::Close() {
  FStatus = csNotImplemented;
}
void TDirTransact::StartTransaction() {
  FStatus = csNotImplemented;
}
void TDirTransact::EndTransaction() {
  FStatus = csNotImplemented;
}
void TDirTransact::Commit() {
  FStatus = csNotImplemented;
}
void TDirTransact::Rollback() {
  FStatus = csNotImplemented;
}
bool TDirTransact::NeedTransOnWorkWithBlob() {
  return false;
}

// ---- TDirQuery ------------------------------------------------------------------

TDirQuery::TDirQuery() = default;

TDirQuery::~TDirQuery() {
  if (FActive)
    TDirQuery::Close();
}

// The number comes from the transaction only while the query has no success to report; after
// qsTuplesOk or qsCommandOk, or with no transaction set, it is -1.
int TDirQuery::GetErrorCode() {
  if ((FStatus == qsNone || FStatus == qsFail || FStatus == qsNotImplemented) && FTransact)
    return FTransact->ErrorCode();
  return -1;
}

bool TDirQuery::GetBof() {
  return FBof;
}
bool TDirQuery::GetEof() {
  return FEof;
}

QString TDirQuery::GetError() {
  if (FStatus == qsTuplesOk || FStatus == qsCommandOk || !FTransact)
    return QString();
  return FTransact->Error();
}

void TDirQuery::SetSql(const QString &Value) {
  FSql = Value;
}

// The base makes no use of the parameters; the call lands in the binding's Execute, which works on
// FSql.
qint64 TDirQuery::ExecuteParams(const TVarRecArray &, int) {
  return Execute();
}

qint64 TDirQuery::Execute() {
  if (FActive)
    Close();
  FStatus = qsNotImplemented;
  FAffectedRows = 0;
  return 0;
}

void TDirQuery::Open() {
  if (FActive)
    Close();
  FAffectedRows = 0;
  FStatus = qsNotImplemented;
}

// Leaves the cursor in the state of an empty result, with both ends true and row 0. FSql is kept,
// so the same statement can be opened again. An override that does not call this has to reset
// these members itself.
void TDirQuery::Close() {
  FLocFields.clear();
  FLocValues.clear();
  FLocIndexes.clear();
  FActive = false;
  FAffectedRows = 0;
  FBof = FEof = true;
  FRecno = 0;
  FStatus = qsNotImplemented;
}

TDirBlob *TDirQuery::CreateBlobObject() {
  return nullptr;
}

void TDirQuery::ShowDatabases(const QString &) {
  if (FActive)
    Close();
  FStatus = qsNotImplemented;
}

void TDirQuery::ShowTables(const QString &) {
  if (FActive)
    Close();
  FStatus = qsNotImplemented;
}

void TDirQuery::ShowColumns(const TZTableInfo *, const QString &) {
  if (FActive)
    Close();
  FStatus = qsNotImplemented;
}

void TDirQuery::ShowIndexes(const TZTableInfo *) {
  if (FActive)
    Close();
  FStatus = qsNotImplemented;
}

// Both flags are true together only when there is no row; otherwise the cursor stands on row 0
// with both false.
void TDirQuery::First() {
  const qint64 n = RecordCount();
  FRecno = 0;
  FBof = FEof = n < 1;
}

void TDirQuery::Last() {
  const qint64 n = RecordCount();
  FRecno = n > 0 ? static_cast<int>(n - 1) : 0;
  FBof = FEof = n < 1;
}

// Next leaves FRecno on the last row when it reaches the end, so with 3 rows a Prev after Eof goes
// from row 2 to row 1. On row 0 the position stays and only FBof is raised.
void TDirQuery::Prev() {
  const qint64 n = RecordCount();
  FEof = false;
  if (FRecno <= 0) {
    FBof = true;
  } else {
    --FRecno;
    FBof = false;
  }
  if (n <= 0)
    FBof = FEof = true;
}

void TDirQuery::Next() {
  const qint64 n = RecordCount();
  FBof = false;
  // With 3 rows, Next moves from 0 to 1 to 2; one more call keeps FRecno at 2 and raises FEof, so
  // FRecno never runs past the data.
  if (FRecno < n - 1) {
    ++FRecno;
    FEof = false;
  } else {
    FEof = true;
  }
  if (n < 1)
    FBof = FEof = true;
}

// Num is zero-based and clamped to the rows present: with 5 rows, 9 goes to row 4 and -1 to row 0.
// After clamping, FEof can be true only for an empty result.
void TDirQuery::Go(int Num) {
  const qint64 n = RecordCount();
  qint64 r = std::min<qint64>(Num, n - 1);
  FRecno = static_cast<int>(std::max<qint64>(r, 0));
  FBof = false;
  FEof = n <= FRecno;
}

int TDirQuery::FieldCount() {
  return 0;
}
qint64 TDirQuery::RecordCount() {
  return 0;
}
QString TDirQuery::FieldName(int) {
  return QString();
}

// Makes repeated column names distinct by counting earlier columns of the same name, ignoring
// case. Three columns called id become id, id_1 and id_2; two unnamed columns become field_1 and
// field_2.
QString TDirQuery::FieldAlias(int FieldNum) {
  QString name = FieldName(FieldNum);
  int j = 0;
  if (name.isEmpty()) {
    name = QStringLiteral("field");
    j = 1;
  }
  const QString lower = name.toLower();
  for (int i = 0; i < FieldNum; ++i) {
    const QString other = FieldName(i);
    if (other.toLower() == lower || other.isEmpty())
      ++j;
  }
  return j > 0 ? name + u'_' + QString::number(j) : name;
}

// Resolves a name in three steps: the sorted list, a plain scan of the columns, then the numbered
// form made by FieldAlias. The answer is a zero-based column index, or -1 for an unknown name.
int TDirQuery::FieldIndex(const QString &Name) {
  if (FieldCount() == 0)
    return -1;
  auto less = [](const std::pair<QString, int> &a, const QString &b) {
    return QString::compare(a.first, b, Qt::CaseInsensitive) < 0;
  };
  // The binary search needs the case-insensitive order that GetFieldNames produces. Among equal
  // names the lowest column index wins, as in the scan below.
  auto it = std::lower_bound(FFieldNames.begin(), FFieldNames.end(), Name, less);
  if (it != FFieldNames.end() && QString::compare(it->first, Name, Qt::CaseInsensitive) == 0) {
    int best = it->second;
    for (auto j = it;
         j != FFieldNames.end() && QString::compare(j->first, Name, Qt::CaseInsensitive) == 0; ++j)
      best = std::min(best, j->second);
    return best;
  }
  const int count = FieldCount();
  for (int i = 0; i < count; ++i)
    if (QString::compare(FieldName(i), Name, Qt::CaseInsensitive) == 0)
      return i;
  // Splits at the last underscore and counts matches from 0: id_1 gives base id and k 1, so the
  // second id column is returned. A real column named id_1 has already been found above and takes
  // precedence.
  const int p = Name.lastIndexOf(u'_');
  if (p > 0) {
    const QString base = Name.left(p);
    bool ok = false;
    const int k = Name.mid(p + 1, 10).toInt(&ok);
    if (ok && k >= 1) {
      int seen = 0;
      for (int i = 0; i < count; ++i) {
        if (QString::compare(FieldName(i), base, Qt::CaseInsensitive) == 0) {
          if (seen == k)
            return i;
          ++seen;
        }
      }
    }
  }
  return -1;
}

int TDirQuery::FieldSize(int) {
  return 0;
}
int TDirQuery::FieldMaxSize(int) {
  return 0;
}
int TDirQuery::FieldPrecision(int) {
  return 0;
}
int TDirQuery::FieldDecimals(int) {
  return 0;
}
int TDirQuery::FieldType(int) {
  return 0;
}
TFieldType TDirQuery::FieldDataType(int) {
  return ftUnknown;
}
bool TDirQuery::FieldIsNull(int) {
  return true;
}
bool TDirQuery::FieldReadOnly(int) {
  return false;
}
QString TDirQuery::Field(int) {
  return QString();
}
QByteArray TDirQuery::FieldBytes(int) {
  return QByteArray();
}
QByteArray TDirQuery::FieldPlain(int FieldNum) {
  return UnicodeToAnsi(Field(FieldNum));
}
const char *TDirQuery::FieldBuffer(int) {
  return nullptr;
}

// Doubles single quotes, so O'Brien becomes O''Brien. The enclosing quotes are not added here.
QString TDirQuery::StringToSql(const QString &Value) {
  if (!Value.contains(u'\''))
    return Value;
  QString result = Value;
  result.replace(u'\'', QLatin1String("''"));
  return result;
}

// Reads the names through FieldCount and FieldName, so it has to run once those describe the new
// result. Columns Name, ID, name give the pairs ID 1, Name 0, name 2.
void TDirQuery::GetFieldNames() {
  FFieldNames.clear();
  const int count = FieldCount();
  FFieldNames.reserve(count);
  for (int i = 0; i < count; ++i)
    FFieldNames.emplace_back(FieldName(i), i);
  std::stable_sort(FFieldNames.begin(), FFieldNames.end(), [](const auto &a, const auto &b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
}

// Starts at the current row and stops on the first match, leaving the cursor there. Values are
// compared as exact text, case included. With no columns to compare, each row would match, which
// is why both callers reject an empty FLocIndexes first.
bool TDirQuery::ScanLocate() {
  while (!Eof()) {
    bool all = true;
    for (size_t i = 0; i < FLocIndexes.size() && all; ++i)
      all = Field(FLocIndexes[i]) == FLocValues[static_cast<int>(i)];
    if (all)
      return true;
    Next();
  }
  return false;
}

bool TDirQuery::Locate(const QString &Params) {
  SplitParams(Params, &FLocFields, &FLocValues);
  FLocIndexes.assign(FLocFields.size(), -1);
  if (FLocValues.isEmpty())
    return false;
  // Runs backwards so that removing an entry does not shift those still to be visited. The three
  // lists must shrink together, since ScanLocate pairs them by position.
  for (int i = FLocFields.size() - 1; i >= 0; --i) {
    const QString &name = FLocFields[i];
    int index;
    // A name starting with a digit is taken as a zero-based column number: 2 means the third
    // column, while 2x fails to convert and is dropped.
    if (!name.isEmpty() && name[0].isDigit()) {
      bool ok = false;
      index = name.toInt(&ok);
      if (!ok)
        index = -1;
    } else {
      index = FieldIndex(name);
    }
    if (index < 0 || index >= FieldCount()) {
      FLocFields.removeAt(i);
      FLocValues.removeAt(i);
      FLocIndexes.erase(FLocIndexes.begin() + i);
    } else {
      FLocIndexes[i] = index;
    }
  }
  // A search over columns none of which exists finds nothing.
  if (FLocIndexes.empty())
    return false;
  First();
  return ScanLocate();
}

// Steps off the current match before scanning, or the same row would be found again. On the last
// row Next raises FEof and the scan ends with false.
bool TDirQuery::FindNext() {
  if (FLocIndexes.empty())
    return false;
  Next();
  return ScanLocate();
}

// An unknown name reaches Field as index -1, which the base Field answers with an empty string.
QString TDirQuery::FieldByName(const QString &Name) {
  return Field(FieldIndex(Name));
}

// ---- TDirBlob -------------------------------------------------------------------

TDirBlob::TDirBlob(TDirConnect *AConnect, TDirTransact *ATransact, const TBlobHandle &AHandle)
    : FHandle(AHandle), FConnect(AConnect), FaTransact(ATransact) {}

TDirBlob::~TDirBlob() {
  if (FActive)
    TDirBlob::Close();
}

QString TDirBlob::GetError() {
  if (FStatus == bsOk || !FaTransact)
    return QString();
  return FaTransact->Error();
}

int TDirBlob::GetPosition() {
  return 0;
}
void TDirBlob::Open(int) {
  FStatus = bsNotImplemented;
}

void TDirBlob::Close() {
  FActive = false;
  FStatus = bsNotImplemented;
}

void TDirBlob::CreateBlob() {
  FStatus = bsNotImplemented;
}

void TDirBlob::DropBlob() {
  FActive = false;
  FStatus = bsNotImplemented;
}

int TDirBlob::Read(char16_t *, int) {
  return 0;
}
int TDirBlob::Write(const char16_t *, int) {
  return 0;
}
void TDirBlob::Seek(int, int) {
  FStatus = bsNotImplemented;
}
void TDirBlob::ImportFile(const QString &) {
  FStatus = bsNotImplemented;
}
void TDirBlob::ExportFile(const QString &) {
  FStatus = bsNotImplemented;
}

// Reads until Read returns 0 or less: 1200 units arrive as 512, 512 and 176. Lengths count UTF-16
// units, not bytes. If Open does not leave bsOk, the result is empty.
QString TDirBlob::Value() {
  QString result;
  Open(0);
  if (FStatus == bsOk) {
    char16_t buffer[512];
    for (;;) {
      const int n = Read(buffer, 512);
      if (n <= 0)
        break;
      result.append(reinterpret_cast<const QChar *>(buffer), n);
    }
  }
  return result;
}

// Replaces the whole content: the old object is dropped before a new one is created, and the text
// goes out in one Write. The length counts UTF-16 units, so a character outside the basic plane
// counts as two.
void TDirBlob::SetValue(const QString &Value) {
  DropBlob();
  CreateBlob();
  Write(reinterpret_cast<const char16_t *>(Value.utf16()), Value.size());
}
