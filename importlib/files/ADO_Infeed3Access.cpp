#include "importlib/files/ADO_Infeed3Access.h"

#include "importlib/Infeed3Utils.h"
#include "importlib/files/Infeed3FileSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <mdbsql.h>
#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

const QString SAccessOptions = QStringLiteral("ACCESS_OPTIONS");
const QString SSqlSection = QStringLiteral("SQL");
// Long enough for any memo the import takes as one value.
constexpr size_t BindSize = 1 << 20;

std::mutex &KeyLock() {
  static std::mutex lock;
  return lock;
}
QList<quint16> &Key() {
  // Units below 0x100: the stored form keeps one byte per character.
  static QList<quint16> key = {0x5A, 0xC3, 0x91, 0x7E, 0x04, 0xD8, 0x2F, 0xA3, 0x6C, 0x95};
  return key;
}

QString XorWithPasswordKey(const QString &Text) {
  const QList<quint16> key = TADO_Infeed3Access::PasswordKey();
  QString out = Text;
  for (qsizetype i = 0; i < out.size(); ++i)
    out[i] = QChar(char16_t(out[i].unicode() ^ key[i % key.size()]));
  return out;
}

quint32 PasswordChecksum(const QString &Text) {
  quint32 a = 1, b = 0;
  for (const QChar c : Text) {
    a = (a + c.unicode()) % 65521;
    b = (b + a) % 65521;
  }
  return b * 65536 + a;
}

// A stored date and time as "yyyy-mm-dd hh:nn:ss", to the nearest second:
// days since 30 December 1899, a day before it negative with its time of
// day as a positive fraction. Empty outside the years 100 to 9999.
QByteArray AccessDateTimeText(double Value) {
  if (!std::isfinite(Value) || Value < -657434.0 || Value >= 2958466.0)
    return QByteArray();
  qint64 day = qint64(std::trunc(Value));
  qint64 seconds = std::llround(std::fabs(Value - double(day)) * 86400.0);
  if (seconds >= 86400) { // rounded up to the next midnight
    seconds -= 86400;
    ++day;
  }
  const QDateTime at(QDate(1899, 12, 30).addDays(day), QTime(0, 0).addSecs(int(seconds)));
  return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

MdbColumn *Column(MdbTableDef *Table, unsigned Index) {
  return static_cast<MdbColumn *>(g_ptr_array_index(Table->columns, Index));
}

// libmdbsql keeps its parser state in globals.
std::mutex &SqlLock() {
  static std::mutex lock;
  return lock;
}

void SetFormats(MdbHandle *Mdb) {
  mdb_set_date_fmt(Mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_shortdate_fmt(Mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_boolean_fmt_numbers(Mdb);
  mdb_set_bind_size(Mdb, BindSize);
}

} // namespace

// --------------------------------------------------------------- TAccessSource

struct TAccessSource::TImpl {
  MdbHandle *Mdb = nullptr;
  MdbSQL *Sql = nullptr;
  MdbTableDef *Table = nullptr;
  std::vector<QByteArray> Buffers;
  std::vector<int> Lengths;
  // A query's fields: the column of its table each one reads, -1 for none.
  std::vector<int> SqlColumns;
  std::unique_lock<std::mutex> SqlGuard;

  // The column of the query's table that an OLE field reads; nullptr for
  // a table, or a field of another type.
  MdbColumn *SqlOleColumn(const std::vector<TField> &Fields, int Field) const {
    const size_t i = size_t(Field);
    if (!Sql || Fields[i].MdbType != MDB_OLE || SqlColumns[i] < 0)
      return nullptr;
    return Column(Sql->cur_table, unsigned(SqlColumns[i]));
  }
};

namespace {
// The date and time of a DATETIME column's value in the row just read,
// from its stored number: the library's own text has no day before
// 30 December 1899 or after the year 2700. False where it holds none.
bool StoredDateTime(MdbHandle *Mdb, const MdbColumn *Col, QByteArray &Text) {
  if (Col->cur_value_len != 8)
    return false;
  Text = AccessDateTimeText(mdb_get_double(Mdb->pg_buf, Col->cur_value_start));
  return true;
}
// The whole value of an OLE column in the row just read; the column is
// bound, so that its buffer holds the value's stored header.
QByteArray OleBytes(MdbHandle *Mdb, MdbColumn *Col) {
  size_t size = 0;
  void *data = mdb_ole_read_full(Mdb, Col, &size);
  const QByteArray bytes(static_cast<const char *>(data), qsizetype(size));
  std::free(data);
  return bytes;
}
} // namespace

void TAccessSource::CheckFile(const QString &FileName) {
  QFile file(FindFileAnyCase(FileName));
  if (!file.open(QIODevice::ReadOnly))
    throw EInfeedError(QStringLiteral("File %1 not found").arg(FileName));
  const QByteArray head = file.read(0x80);
  const qint64 size = file.size();
  const bool known = head.size() == 0x80 && head[0] == '\0' &&
                     (head.mid(4, 16) == QByteArray("Standard Jet DB\0", 16) ||
                      head.mid(4, 16) == QByteArray("Standard ACE DB\0", 16));
  if (!known)
    throw EInfeedError(QStringLiteral("The file %1 is no Access database").arg(FileName));
  const quint32 version = qFromLittleEndian<quint32>(head.constData() + 0x14);
  if (version > MDB_VER_ACCDB_2019)
    throw EInfeedError(QStringLiteral("The Access database %1 has an unknown version (%2)")
                           .arg(FileName)
                           .arg(version));
  // Jet 3 pages are 2 KB, later ones 4 KB; the catalog is on page 2.
  const qint64 page = version == MDB_VER_JET3 ? 2048 : 4096;
  if (size % page != 0 || size < 3 * page)
    throw EInfeedError(
        QStringLiteral("The Access database %1 is damaged: it is no whole number of pages")
            .arg(FileName));
}

QStringList TAccessSource::TableNames(const QString &FileName) {
  CheckFile(FileName);
  const QByteArray path = FindFileAnyCase(FileName).toUtf8();
  MdbHandle *mdb = mdb_open(path.constData(), MDB_NOFLAGS);
  if (!mdb)
    throw EInfeedError(QStringLiteral("The Access database %1 cannot be opened").arg(FileName));
  QStringList names;
  if (!mdb_read_catalog(mdb, MDB_TABLE)) {
    mdb_close(mdb);
    throw EInfeedError(
        QStringLiteral("The tables of %1 cannot be read (an encrypted database is not supported)")
            .arg(FileName));
  }
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
      names << QString::fromUtf8(entry->object_name);
  }
  mdb_close(mdb);
  return names;
}

TAccessSource::TAccessSource(const QString &FileName, TInfeedAccessSourceType Kind,
                             const QString &Source)
    : F(std::make_unique<TImpl>()) {
  CheckFile(FileName);
  QByteArray path = FindFileAnyCase(FileName).toUtf8();
  if (Kind == isSQL) {
    F->SqlGuard = std::unique_lock<std::mutex>(SqlLock());
    F->Sql = mdb_sql_init();
    F->Mdb = mdb_sql_open(F->Sql, path.data());
  } else
    F->Mdb = mdb_open(path.constData(), MDB_NOFLAGS);
  if (!F->Mdb) {
    if (F->Sql)
      mdb_sql_exit(F->Sql);
    throw EInfeedError(QStringLiteral("The Access database %1 cannot be opened").arg(FileName));
  }
  SetFormats(F->Mdb);
  auto fail = [&](const QString &Message) {
    if (F->Sql)
      mdb_sql_exit(F->Sql);
    else {
      if (F->Table)
        mdb_free_tabledef(F->Table);
      mdb_close(F->Mdb);
    }
    F->Sql = nullptr;
    F->Table = nullptr;
    F->Mdb = nullptr;
    throw EInfeedError(Message);
  };
  if (!mdb_read_catalog(F->Mdb, MDB_TABLE))
    fail(QStringLiteral("The tables of %1 cannot be read (an encrypted database is not supported)")
             .arg(FileName));
  if (Kind == isSQL) {
    const QByteArray text = Source.toUtf8();
    mdb_sql_run_query(F->Sql, text.constData());
    if (mdb_sql_has_error(F->Sql) || !F->Sql->cur_table)
      fail(QStringLiteral("The query cannot be run: %1")
               .arg(QString::fromUtf8(mdb_sql_last_error(F->Sql))));
    MdbTableDef *table = F->Sql->cur_table;
    for (unsigned i = 0; i < F->Sql->num_columns; ++i) {
      auto *column = static_cast<MdbSQLColumn *>(g_ptr_array_index(F->Sql->columns, i));
      TField field{QString::fromUtf8(column->name), MDB_TEXT, 0};
      int read = -1;
      for (unsigned c = 0; c < table->num_cols; ++c)
        if (g_ascii_strcasecmp(Column(table, c)->name, column->name) == 0) {
          field.MdbType = Column(table, c)->col_type;
          field.Size = Column(table, c)->col_size;
          read = int(c);
        }
      FFields.push_back(field);
      F->SqlColumns.push_back(read);
    }
    // Running the query bound its values already.
    return;
  }
  // The table is read by its name; no SQL is built from it.
  QByteArray name = Source.toUtf8();
  F->Table = mdb_read_table_by_name(F->Mdb, name.data(), MDB_TABLE);
  if (!F->Table)
    fail(QStringLiteral("Table %1 not found in %2").arg(Source, FileName));
  mdb_read_columns(F->Table);
  mdb_rewind_table(F->Table);
  F->Buffers.resize(F->Table->num_cols);
  F->Lengths.assign(F->Table->num_cols, 0);
  for (unsigned i = 0; i < F->Table->num_cols; ++i) {
    MdbColumn *col = Column(F->Table, i);
    FFields.push_back({QString::fromUtf8(col->name), col->col_type, col->col_size});
    F->Buffers[i] = QByteArray(qsizetype(BindSize), '\0');
    mdb_bind_column(F->Table, int(i) + 1, F->Buffers[i].data(), &F->Lengths[i]);
  }
}

TAccessSource::~TAccessSource() {
  if (F->Sql) {
    mdb_sql_exit(F->Sql);
    return;
  }
  if (F->Table)
    mdb_free_tabledef(F->Table);
  if (F->Mdb)
    mdb_close(F->Mdb);
}

int TAccessSource::FieldIndex(const QString &Name) const {
  for (size_t i = 0; i < FFields.size(); ++i)
    if (FFields[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

bool TAccessSource::Fetch() {
  if (F->Sql)
    return mdb_sql_fetch_row(F->Sql, F->Sql->cur_table) != 0;
  return mdb_fetch_row(F->Table) != 0;
}

bool TAccessSource::IsNull(int Field) const {
  if (F->Sql) {
    // An OLE value's bound text is the start of its stored header, which
    // may begin with a zero byte: its length in the row tells.
    if (const MdbColumn *col = F->SqlOleColumn(FFields, Field))
      return col->cur_value_len == 0;
    return Value(Field).isEmpty();
  }
  return F->Lengths[size_t(Field)] == 0;
}

QByteArray TAccessSource::Value(int Field) const {
  const size_t i = size_t(Field);
  if (F->Sql) {
    if (MdbColumn *col = F->SqlOleColumn(FFields, Field))
      return col->cur_value_len == 0 ? QByteArray() : OleBytes(F->Mdb, col);
    const QByteArray bound(
        static_cast<const char *>(g_ptr_array_index(F->Sql->bound_values, Field)));
    // A date the query holds (no text is NULL) is read from its table's row
    // read last, the query's row.
    QByteArray text;
    if (!bound.isEmpty() && FFields[i].MdbType == MDB_DATETIME && F->SqlColumns[i] >= 0 &&
        StoredDateTime(F->Mdb, Column(F->Sql->cur_table, unsigned(F->SqlColumns[i])), text))
      return text;
    return bound;
  }
  if (F->Lengths[i] == 0)
    return QByteArray();
  QByteArray text;
  if (FFields[i].MdbType == MDB_DATETIME &&
      StoredDateTime(F->Mdb, Column(F->Table, unsigned(i)), text))
    return text;
  if (FFields[i].MdbType == MDB_OLE)
    return OleBytes(F->Mdb, Column(F->Table, unsigned(i)));
  return QByteArray(F->Buffers[i].constData(), std::min<int>(F->Lengths[i], int(BindSize)));
}

// ---------------------------------------------------------- TADO_Infeed3Access

TADO_Infeed3Access::TADO_Infeed3Access(QObject *Owner) : TInfeed3(Owner) {}

TADO_Infeed3Access::~TADO_Infeed3Access() = default;

QList<quint16> TADO_Infeed3Access::PasswordKey() {
  std::lock_guard<std::mutex> guard(KeyLock());
  return Key();
}

void TADO_Infeed3Access::SetPasswordKey(const QList<quint16> &AKey) {
  if (AKey.size() != 10 ||
      std::any_of(AKey.begin(), AKey.end(), [](quint16 u) { return u > 0xFF; }))
    throw EInfeedError(QStringLiteral("The password key has ten units below 256"));
  std::lock_guard<std::mutex> guard(KeyLock());
  Key() = AKey;
}

QString TADO_Infeed3Access::ScrambleStoredPassword(const QString &Password) {
  if (Password.isEmpty())
    return QString();
  const QString x = XorWithPasswordKey(Password);
  const quint32 c = PasswordChecksum(x);
  QString text;
  for (int i = 0; i < 4; ++i)
    text += QChar(char16_t((c >> (8 * i)) & 0xFF));
  text += x;
  // One byte per character; a password with characters above U+00FF gets
  // four digits per character behind a "u", which no byte form starts with.
  const bool wide =
      std::any_of(Password.begin(), Password.end(), [](QChar ch) { return ch.unicode() > 0xFF; });
  QString hex = wide ? QStringLiteral("u") : QString();
  for (const QChar ch : text)
    hex += QStringLiteral("%1").arg(wide ? ch.unicode() : ch.unicode() & 0xFF, wide ? 4 : 2, 16,
                                    QLatin1Char('0'));
  return hex;
}

QString TADO_Infeed3Access::UnscrambleStoredPassword(const QString &Stored) {
  const bool wide = Stored.startsWith(u'u');
  const QString digits = wide ? Stored.mid(1) : Stored;
  const int width = wide ? 4 : 2;
  if (digits.size() % width != 0 || digits.size() <= 4 * width)
    return Stored;
  QString text;
  for (qsizetype i = 0; i < digits.size(); i += width) {
    bool ok = false;
    const uint unit = digits.mid(i, width).toUInt(&ok, 16);
    if (!ok)
      return Stored;
    text += QChar(char16_t(unit));
  }
  quint32 c = 0;
  for (int i = 0; i < 4; ++i)
    c |= quint32(text[i].unicode() & 0xFF) << (8 * i);
  const QString x = text.mid(4);
  if (PasswordChecksum(x) != c)
    return Stored;
  return XorWithPasswordKey(x);
}

TInfeedFieldType TADO_Infeed3Access::FieldTypeOf(int MdbType) {
  using F = TInfeedFieldType;
  switch (MdbType) {
  case MDB_BOOL:
    return F::ftBoolean;
  case MDB_BYTE:
  case MDB_INT:
    return F::ftSmallint;
  case MDB_LONGINT:
    return F::ftInteger;
  case MDB_MONEY:
    return F::ftCurrency;
  case MDB_FLOAT:
  case MDB_DOUBLE:
    return F::ftFloat;
  case MDB_DATETIME:
    return F::ftDateTime;
  case MDB_BINARY:
  case MDB_OLE:
    return F::ftBlob;
  case MDB_TEXT:
    return F::ftWideString;
  case MDB_MEMO:
    return F::ftWideMemo;
  case MDB_REPID:
    return F::ftGuid;
  case MDB_NUMERIC:
    return F::ftBCD;
  default:
    return F::ftUnknown;
  }
}

QString TADO_Infeed3Access::AccessFieldTypeText(TInfeedFieldType Type, int Size) {
  using F = TInfeedFieldType;
  switch (Type) {
  case F::ftString:
  case F::ftWideString:
  case F::ftGuid:
    return QStringLiteral("Text(%1)").arg(Size);
  case F::ftSmallint:
  case F::ftInteger:
  case F::ftWord:
  case F::ftFloat:
  case F::ftBCD:
  case F::ftLargeint:
  case F::ftFMTBcd:
    return QStringLiteral("Number");
  case F::ftBoolean:
    return QStringLiteral("Yes/No");
  case F::ftCurrency:
    return QStringLiteral("Currency");
  case F::ftDate:
  case F::ftTime:
  case F::ftDateTime:
  case F::ftTimeStamp:
    return QStringLiteral("Date/Time");
  case F::ftAutoInc:
    return QStringLiteral("AutoNumber");
  case F::ftBlob:
  case F::ftMemo:
  case F::ftWideMemo:
    return QStringLiteral("Memo");
  default:
    return QStringLiteral("Unknown");
  }
}

void TADO_Infeed3Access::FileNameChanged() {
  FVersion =
      QFileInfo(FileName()).suffix() == QLatin1String("accdb") ? avAccess2007 : avAccess97_2003;
}

bool TADO_Infeed3Access::ValidateSettings() {
  const bool ok = TInfeed3::ValidateSettings();
  if (FTableName.isEmpty())
    throw EInfeedError(QStringLiteral("Table name is not specified"));
  return ok;
}

QString TADO_Infeed3Access::SourceText() const {
  return FSourceType == isSQL ? FSQL.join(QLatin1Char('\n')) : FTableName;
}

void TADO_Infeed3Access::GetTableNames(QStringList &Names) const {
  Names = TAccessSource::TableNames(FileName());
}

void TADO_Infeed3Access::GetFieldNames(QStringList &FieldNames, QStringList &FieldTypesString,
                                       QList<int> &FieldSizes,
                                       QList<TInfeedFieldType> &FieldTypes) const {
  FieldNames.clear();
  FieldTypesString.clear();
  FieldSizes.clear();
  FieldTypes.clear();
  const QString source = SourceText();
  if (source.trimmed().isEmpty())
    return;
  TAccessSource reader(FileName(), FSourceType, source);
  for (const TAccessSource::TField &f : reader.Fields()) {
    const TInfeedFieldType type = FieldTypeOf(f.MdbType);
    // Jet 4 keeps text as UTF-16: the size in characters is half the bytes.
    const int size = f.MdbType == MDB_TEXT ? f.Size / 2 : f.Size;
    FieldNames << f.Name;
    FieldTypesString << AccessFieldTypeText(type, size);
    FieldSizes << size;
    FieldTypes << type;
  }
}

void TADO_Infeed3Access::BeginRead() {
  FSource = std::make_unique<TAccessSource>(FileName(), FSourceType, SourceText());
  FSkipCounter = std::max(0, SkipFirstRows());
  FSources.clear();
  for (const TMappedLine &line : MappedLines(*this))
    // "a=b=c" reads field b.
    FSources.push_back(
        {line.RowIndex, line.MapName, FSource->FieldIndex(line.Source.section(u'=', 0, 0))});
  FHaveRow = FSource->Fetch();
}

QString TADO_Infeed3Access::ValueText(int Field, const QByteArray &Raw) const {
  const int type = FSource->Fields()[size_t(Field)].MdbType;
  const QString text = QString::fromUtf8(Raw);
  switch (type) {
  case MDB_BOOL:
    return Raw == "1" ? QStringLiteral("True") : QStringLiteral("False");
  case MDB_FLOAT:
  case MDB_DOUBLE:
  case MDB_MONEY:
  case MDB_NUMERIC: {
    QString out = text;
    out.replace(u'.', RunSettings().DecimalSeparator);
    return out;
  }
  case MDB_DATETIME: {
    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
      return text;
    // CSV gets one fixed form; other destinations the run's own formats,
    // a midnight as the date alone.
    QString format = IsCSVMode() ? QStringLiteral("yyyy-mm-dd hh:nn:ss")
                                 : FourDigitYearFormat(RunSettings().ShortDateFormat);
    if (!IsCSVMode() && dt.time() != QTime(0, 0))
      format += QLatin1Char(' ') + RunSettings().LongTimeFormat;
    return FormatDateTime(format, QDateTimeToImportDateTime(dt), RunSettings().PlatformSettings());
  }
  default:
    return text;
  }
}

void TADO_Infeed3Access::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  FRowIsEmpty = true;
  for (const TMappedSource &source : FSources) {
    if (source.Field < 0)
      continue;
    const bool ole = FSource->Fields()[size_t(source.Field)].MdbType == MDB_OLE;
    if (FSource->IsNull(source.Field)) {
      const QStringList &nulls = Formats().NullValues();
      row.SetValue(source.MapName, nulls.isEmpty() ? QString() : nulls.first(), ole);
      continue;
    }
    const QByteArray raw = FSource->Value(source.Field);
    // OLE bytes one character a byte, as every binary value of a row
    // carries them: a code page would turn 0x80 to 0x9F into other
    // characters, which do not give the bytes back.
    QString text = ole ? QString::fromLatin1(raw) : ValueText(source.Field, raw);
    if (AutoTrimValue() && !ole)
      text = text.trimmed();
    if (!text.isEmpty())
      FRowIsEmpty = false;
    row.SetValue(source.MapName, text, ole);
  }
  for (int i = 0; i < row.Count(); ++i)
    ApplyFieldFormat(row.Get(i));
}

void TADO_Infeed3Access::AdvanceRecord() {
  FHaveRow = FSource && FSource->Fetch();
  if (FSkipCounter > 0)
    --FSkipCounter;
}

void TADO_Infeed3Access::EndRead() {
  try {
    RequestFinalCommit();
  } catch (...) {
    FSource.reset();
    throw;
  }
  FSource.reset();
}

void TADO_Infeed3Access::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SAccessOptions, QStringLiteral("SkipRows"), SkipFirstRows()));
  const int kind = Ini.ReadInteger(SAccessOptions, QStringLiteral("SourceType"), FSourceType);
  if (kind == isTable || kind == isSQL)
    FSourceType = TInfeedAccessSourceType(kind);
  FTableName = Ini.ReadString(SAccessOptions, QStringLiteral("TableName"), FTableName);
  FPassword = UnscrambleStoredPassword(
      Ini.ReadString(SAccessOptions, QStringLiteral("Password"), QString()));
  TStringList values;
  Ini.ReadSectionValues(SSqlSection, &values);
  FSQL.clear();
  for (int i = 0; i < values.Count(); ++i)
    FSQL << values.ValueFromIndex(i);
}

void TADO_Infeed3Access::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SAccessOptions, QStringLiteral("SkipRows"), SkipFirstRows());
  Ini.WriteInteger(SAccessOptions, QStringLiteral("SourceType"), FSourceType);
  Ini.WriteString(SAccessOptions, QStringLiteral("TableName"), FTableName);
  Ini.WriteString(SAccessOptions, QStringLiteral("Password"), ScrambleStoredPassword(FPassword));
  Ini.EraseSection(SSqlSection);
  for (int i = 0; i < FSQL.size(); ++i)
    Ini.WriteString(SSqlSection, QStringLiteral("Line%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                    FSQL[i]);
}
