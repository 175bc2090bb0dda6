/*
 * Stores column and index descriptions as objects built by placement new inside the raw slots of
 * TZItemList, so each list has to destroy its own items before the base class clears the slots.
 * Column descriptions come in through TSqlFields::Add, which AddDesc and AddField build on; index
 * descriptions come in through AddIndex, which merges repeated calls for one index. A new column
 * description starts with Used false, and alias numbering counts used ones alone. The lookups scan
 * the list from one end and return a pointer into it, or null. Such a pointer is dead once Clear
 * has run.
 */
#include "dataaccess/dataset/SqlFields.h"

#include "dataaccess/components/SqlTokens.h"

#include <new>

namespace {

bool sameInsensitive(const QString &a, const QString &b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// True for Base itself and for Base_<digits>, the form MakeUniqueAlias gives.
bool isAliasOf(const QString &Alias, const QString &Base) {
  // Base must already be in lower case, as MakeUniqueAlias passes it. For "id" the aliases "ID"
  // and "id_12" match; "id_" is too short and "id_x" has a non-digit after the underscore.
  const QString a = Alias.toLower();
  if (a == Base)
    return true;
  if (a.size() <= Base.size() + 1 || !a.startsWith(Base) || a[Base.size()] != u'_')
    return false;
  for (int i = Base.size() + 1; i < a.size(); ++i)
    if (!a[i].isDigit())
      return false;
  return true;
}

// Splits an index's column list at "," and ";", keeping quoted names whole.
QStringList splitColumnList(const QString &Text) {
  QStringList parts;
  QString current;
  QChar quote;
  for (const QChar c : Text) {
    if (!quote.isNull()) {
      current += c;
      if (c == quote)
        quote = QChar();
    } else if (IsSqlQuote(c)) {
      quote = c;
      current += c;
    } else if (c == u',' || c == u';') {
      parts << current;
      current.clear();
    } else {
      current += c;
    }
  }
  // The last part is added even when empty, so an empty text gives one empty part; AddIndex skips
  // such parts.
  parts << current;
  return parts;
}

} // namespace

// ---- TSqlFields -------------------------------------------------------------

TSqlFields::TSqlFields() : TZItemList(int(sizeof(TFieldDesc)), int(alignof(TFieldDesc))) {}

// The base class was told only the size and alignment of an item, so the strings inside the
// descriptions have to be released here, before its destructor runs.
TSqlFields::~TSqlFields() {
  TSqlFields::Clear();
}

void TSqlFields::Clear() {
  // Placement new has no matching delete, hence the explicit destructor call on each filled slot.
  // The object starts FHeader bytes into its slot. This has to come before TZItemList::Clear,
  // which resets the list.
  for (int i = 0; i < FFillCount; ++i)
    reinterpret_cast<PFieldDesc>(FillSlot(i) + FHeader)->~TFieldDesc();
  TZItemList::Clear();
}

QString TSqlFields::MakeUniqueAlias(const QString &Alias) const {
  QString candidate = Alias;
  int total = 0;
  if (candidate.isEmpty()) {
    candidate = QStringLiteral("field");
    total = 1;
  }
  // The number of used aliases in the same family becomes the suffix. With "id" and "id_1" in use,
  // "ID" counts two and becomes "ID_2": the comparison ignores case, but the caller's spelling is
  // kept. An empty alias starts at one, which gives "field_1" in an empty list.
  const QString base = candidate.toLower();
  for (int i = 0; i < FCount; ++i) {
    const PFieldDesc desc = GetItem(i);
    if (desc->Used && isAliasOf(desc->Alias, base))
      ++total;
  }
  if (total > 0)
    candidate += u'_' + QString::number(total);
  return candidate;
}

PFieldDesc TSqlFields::Add(const QString &Table, const QString &Field, const QString &Alias,
                           const QString &TypeName, TFieldType FieldType, int Length, int Decimals,
                           TAutoType AutoType, bool IsNull, bool ReadOnly, const QString &Default,
                           TBlobType BlobType, int ExtraInfo, int Prec) {
  // Worked out before the new slot is taken, so that MakeUniqueAlias does not walk over an item
  // that is not constructed yet.
  const QString alias = MakeUniqueAlias(Alias);
  auto *desc = new (TZItemList::Add()) TFieldDesc;
  desc->Table = Table;
  desc->Field = Field;
  desc->Alias = alias;
  desc->TypeName = TypeName;
  desc->FieldType = FieldType;
  desc->Length = Length;
  desc->Decimals = Decimals;
  desc->Precision = Prec;
  desc->AutoType = AutoType;
  desc->IsNull = IsNull;
  desc->ReadOnly = ReadOnly;
  if (AutoType == atNone)
    desc->Default = Default;
  desc->BlobType = BlobType;
  desc->ExtraInfo = ExtraInfo;
  return desc;
}

// Goes through Add, so the alias may gain a suffix and the default is dropped for an automatic
// column. The fields Add has no parameter for are copied afterwards. Used, FieldObj, FieldNo,
// DataSize, Offset and BlobNo are not taken over; they keep their initial values in the copy.
PFieldDesc TSqlFields::AddDesc(const TFieldDesc *FieldDesc) {
  PFieldDesc desc =
      Add(FieldDesc->Table, FieldDesc->Field, FieldDesc->Alias, FieldDesc->TypeName,
          FieldDesc->FieldType, FieldDesc->Length, FieldDesc->Decimals, FieldDesc->AutoType,
          FieldDesc->IsNull, FieldDesc->ReadOnly, FieldDesc->Default, FieldDesc->BlobType,
          FieldDesc->ExtraInfo, FieldDesc->Precision);
  desc->Index = FieldDesc->Index;
  desc->TableAlias = FieldDesc->TableAlias;
  desc->TypeSchema = FieldDesc->TypeSchema;
  desc->TypeType = FieldDesc->TypeType;
  desc->SourceTypeName = FieldDesc->SourceTypeName;
  desc->SourceTypeSchema = FieldDesc->SourceTypeSchema;
  desc->Collation = FieldDesc->Collation;
  desc->BinaryText = FieldDesc->BinaryText;
  return desc;
}

// Describes a field that has no server column behind it: table and type name stay empty, and the
// field name serves as the alias too. FieldObj is what FindByField later looks for.
PFieldDesc TSqlFields::AddField(const TZFieldInfo &Field) {
  PFieldDesc desc =
      Add(QString(), Field.FieldName, Field.FieldName, QString(), Field.DataType, Field.Size, 0,
          atNone, !Field.Required, Field.ReadOnly, QString(), btInternal);
  desc->FieldObj = Field.Field;
  return desc;
}

PFieldDesc TSqlFields::FindByName(const QString &Table, const QString &Field,
                                  bool ACaseSensitive) const {
  // The scan runs from the end. Without case, an exactly spelled column wins at once, and
  // otherwise the match nearest the start of the list is left in result. An empty Table matches
  // the columns of all tables.
  PFieldDesc result = nullptr;
  for (int i = FCount - 1; i >= 0; --i) {
    const PFieldDesc desc = GetItem(i);
    if (!Table.isEmpty() && !SameTextCase(desc->Table, Table, ACaseSensitive))
      continue;
    if (!SameTextCase(desc->Field, Field, ACaseSensitive))
      continue;
    if (ACaseSensitive || desc->Field == Field)
      return desc;
    result = desc;
  }
  return result;
}

PFieldDesc TSqlFields::FindByAlias(const QString &Alias, bool ACaseSensitive) const {
  // Without case the name is compared as it stands: its capitals may be
  // longer than it ("ß" is "SS") and then match nothing.
  const QString wanted = ACaseSensitive ? Alias.toUpper() : Alias;
  PFieldDesc result = nullptr;
  for (int i = 0; i < FCount; ++i) {
    const PFieldDesc desc = GetItem(i);
    if (SameTextCase(desc->Alias, wanted, ACaseSensitive)) {
      // An unused match is kept only as a fallback: a used description ends the search, and
      // without one the last match is returned.
      result = desc;
      if (desc->Used)
        break;
    }
  }
  return result;
}

PFieldDesc TSqlFields::FindByField(const TField *Field) const {
  // Descriptions without a field object hold null in FieldObj, so a null argument would otherwise
  // match the first of them.
  if (!Field)
    return nullptr;
  for (int i = 0; i < FCount; ++i)
    if (GetItem(i)->FieldObj == Field)
      return GetItem(i);
  return nullptr;
}

// ---- TSqlIndices ------------------------------------------------------------

TSqlIndices::TSqlIndices() : TZItemList(int(sizeof(TIndexDesc)), int(alignof(TIndexDesc))) {}

TSqlIndices::~TSqlIndices() {
  TSqlIndices::Clear();
}

void TSqlIndices::Clear() {
  for (int i = 0; i < FFillCount; ++i)
    reinterpret_cast<PIndexDesc>(FillSlot(i) + FHeader)->~TIndexDesc();
  TZItemList::Clear();
}

PIndexDesc TSqlIndices::AddIndex(const QString &Name, const QString &Table, const QString &Fields,
                                 TKeyType KeyType, TSortType SortType) {
  // Indices of different tables may share a name (PRIMARY of each).
  PIndexDesc desc = nullptr;
  // An index already known under this name and table is extended, not replaced: its key and sort
  // type are overwritten, and the new columns go behind those it has. Calls with "a" and then "b"
  // for one PRIMARY give the columns a, b.
  for (int i = 0; i < FCount && !desc; ++i)
    if (sameInsensitive(GetItem(i)->Name, Name) && sameInsensitive(GetItem(i)->Table, Table))
      desc = GetItem(i);
  if (!desc)
    desc = new (TZItemList::Add()) TIndexDesc;
  desc->Name = Name;
  desc->Table = Table;
  desc->KeyType = KeyType;
  desc->SortType = SortType;
  for (QString part : splitColumnList(Fields)) {
    part = part.trimmed();
    DeleteQuotes(part);
    if (part.isEmpty())
      continue;
    // Fields is a fixed array; columns beyond MaxIndexFields are dropped.
    if (desc->FieldCount >= MaxIndexFields)
      break;
    desc->Fields[desc->FieldCount++] = part;
  }
  return desc;
}

PIndexDesc TSqlIndices::FindByName(const QString &Name) const {
  for (int i = 0; i < FCount; ++i)
    if (sameInsensitive(GetItem(i)->Name, Name))
      return GetItem(i);
  return nullptr;
}

PIndexDesc TSqlIndices::FindByField(const QString &Table, const QString &Field) const {
  PIndexDesc result = nullptr;
  for (int i = 0; i < FCount; ++i) {
    const PIndexDesc desc = GetItem(i);
    if (!sameInsensitive(desc->Table, Table))
      continue;
    for (int j = 0; j < desc->FieldCount; ++j) {
      if (!sameInsensitive(desc->Fields[j], Field))
        continue;
      // TKeyType is ordered by strength, so the greater value is the better index for the column.
      // Among equals the first stays, and a primary key ends the search because nothing ranks
      // above it.
      if (!result || desc->KeyType > result->KeyType)
        result = desc;
      if (result->KeyType == ktPrimary)
        return result;
    }
  }
  return result;
}
