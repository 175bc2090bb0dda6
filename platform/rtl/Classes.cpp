/*
 * Implements string lists, encodings for text files, components and owning collections on top of
 * QObject. Loading a file picks a TEncoding, decodes the bytes and splits them into lines, and
 * saving joins and encodes them again. TStrings builds its operations on a few primitives such as
 * Get, Insert and Delete, and TStringList supplies these over an array of string and object pairs.
 * Lists and collections share the idea of an update counter: changes between BeginUpdate and
 * EndUpdate are reported once, when the outermost pair closes, so the calls must balance.
 * Collection items and their collection point at each other, and both links are changed together
 * in InsertItem and RemoveItem.
 */
#include "platform/rtl/Classes.h"

#include "platform/rtl/SaveFiles.h"

#include <QFile>
#include <QMetaObject>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

// ---------------------------------------------------------------------------
// TPersistent

TPersistent::TPersistent(QObject *parent) : QObject(parent) {}

TPersistent::~TPersistent() = default;

QString TPersistent::ClassName() const {
  return QString::fromLatin1(metaObject()->className());
}

// The fallback for a class that does not know the Source: the source gets its turn through
// AssignTo. If that is not overridden either, the call ends in EConvertError. A null Source is
// reported as "nil".
void TPersistent::Assign(TPersistent *Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent *Dest) {
  // Raised on the destination, so that the message names the source's class first and the
  // destination's second.
  Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent *Source) {
  const QString sourceName = Source ? Source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

// ---------------------------------------------------------------------------
// TEncoding

QByteArray TEncoding::GetPreamble() const {
  switch (FKind) {
  case ekUTF8:
    return QByteArray("\xEF\xBB\xBF", 3);
  case ekUnicode:
    return QByteArray("\xFF\xFE", 2);
  case ekBigEndianUnicode:
    return QByteArray("\xFE\xFF", 2);
  default:
    return QByteArray();
  }
}

QByteArray TEncoding::GetBytes(const QString &s) const {
  // ANSI text takes the default branch and is written as UTF-8 too. GetString can read it back
  // because it tries UTF-8 first for that kind.
  switch (FKind) {
  case ekUnicode: {
    QStringEncoder enc(QStringConverter::Utf16LE);
    return enc.encode(s);
  }
  case ekBigEndianUnicode: {
    QStringEncoder enc(QStringConverter::Utf16BE);
    return enc.encode(s);
  }
  default:
    return s.toUtf8();
  }
}

QString TEncoding::GetString(const QByteArray &bytes) const {
  switch (FKind) {
  case ekUnicode: {
    QStringDecoder dec(QStringConverter::Utf16LE);
    return dec.decode(bytes);
  }
  case ekBigEndianUnicode: {
    QStringDecoder dec(QStringConverter::Utf16BE);
    return dec.decode(bytes);
  }
  case ekUTF8:
    return QString::fromUtf8(bytes);
  case ekANSI: {
    QStringDecoder dec(QStringConverter::Utf8);
    // Storing the result in a QString runs the decoder, so hasError() tells something only after
    // this line.
    const QString s = dec.decode(bytes);
    if (!dec.hasError())
      return s;
    // One invalid sequence makes the whole text Latin-1. The bytes C3 A9 read as one accented
    // letter in UTF-8, while E9 followed by a plain letter is invalid there and falls back to this
    // line.
    return QString::fromLatin1(bytes);
  }
  }
  return QString();
}

// Answers how many bytes of mark to skip and always sets encoding; without a mark that is 0 and
// ANSI.
int TEncoding::GetBufferEncoding(const QByteArray &data, TEncoding &encoding) {
  if (data.startsWith("\xEF\xBB\xBF")) {
    encoding = UTF8();
    return 3;
  }
  if (data.startsWith("\xFF\xFE")) {
    encoding = Unicode();
    return 2;
  }
  if (data.startsWith("\xFE\xFF")) {
    encoding = BigEndianUnicode();
    return 2;
  }
  encoding = ANSI();
  return 0;
}

QString DecodeTextWithBOM(const QByteArray &data, TEncoding *detected) {
  TEncoding enc = TEncoding::ANSI();
  const int skip = TEncoding::GetBufferEncoding(data, enc);
  // The caller may pass null when it does not need the encoding.
  if (detected)
    *detected = enc;
  return enc.GetString(data.mid(skip));
}

// ---------------------------------------------------------------------------
// TStrings

TStrings::TStrings(QObject *parent) : TPersistent(parent) {}

TStrings::~TStrings() = default;

void TStrings::Error(const QString &Msg, int Data) const {
  // Always throws, so code after a call to Error is not reached. Data is used only when the
  // message has a %d.
  throw EStringListError(Msg.contains(QLatin1String("%d")) ? Format(Msg, {Data}) : Msg);
}

void TStrings::Put(int Index, const QString &S) {
  // Read before the line is deleted, or the object attached to it would be lost.
  QObject *obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

QObject *TStrings::GetObject(int) const {
  // This base keeps no objects: reading gives null and PutObject drops what it gets. A list that
  // stores objects has to replace both.
  return nullptr;
}

void TStrings::PutObject(int, QObject *) {}

void TStrings::InsertObject(int Index, const QString &S, QObject *AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::Add(const QString &S) {
  // The count before the insertion is the index of the new last line.
  const int result = Count();
  Insert(result, S);
  return result;
}

int TStrings::AddObject(const QString &S, QObject *AObject) {
  const int result = Add(S);
  PutObject(result, AObject);
  return result;
}

void TStrings::AddStrings(const TStrings *Strings) {
  BeginUpdate();
  try {
    for (int i = 0; i < Strings->Count(); ++i)
      AddObject(Strings->Get(i), Strings->GetObject(i));
  } catch (...) {
    // The update is closed on failure as well; otherwise the counter would stay raised and the
    // list would report no more changes.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::AddStrings(const QStringList &Strings) {
  BeginUpdate();
  try {
    for (const QString &s : Strings)
      Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  const QString s = Get(Index1);
  QObject *o = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s);
  PutObject(Index2, o);
  EndUpdate();
}

// NewIndex is the place in the finished list, since the line is taken out first. Moving 0 to 2 in
// A, B, C leaves B, C and then gives B, C, A.
void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  BeginUpdate();
  const QString s = Get(CurIndex);
  QObject *o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
  EndUpdate();
}

int TStrings::CompareStrings(const QString &S1, const QString &S2) const {
  return S1.compare(S2, Qt::CaseInsensitive);
}

int TStrings::IndexOf(const QString &S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0)
      return i;
  return -1;
}

// Splits at the first separator, so with "=" the line "a=b=c" has the name "a" and the value
// "b=c". A line without a separator has no name.
QString TStrings::ExtractName(const QString &S) const {
  const int p = S.indexOf(FNameValueSeparator);
  return p >= 0 ? S.left(p) : QString();
}

int TStrings::IndexOfName(const QString &Name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString s = Get(i);
    const int p = s.indexOf(FNameValueSeparator);
    // Lines without a separator are passed over, so an empty Name matches only a line that starts
    // with the separator.
    if (p >= 0 && CompareStrings(s.left(p), Name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const QObject *AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject)
      return i;
  return -1;
}

QString TStrings::Names(int Index) const {
  return ExtractName(Get(Index));
}

// A missing name and an empty value give the same empty answer; IndexOfName tells them apart.
QString TStrings::Values(const QString &Name) const {
  const int i = IndexOfName(Name);
  return i >= 0 ? ValueFromIndex(i) : QString();
}

// An empty Value removes the line instead of storing a name with nothing after it. A new name gets
// a blank line first, which Put then fills.
void TStrings::SetValues(const QString &Name, const QString &Value) {
  int i = IndexOfName(Name);
  if (!Value.isEmpty()) {
    if (i < 0)
      i = Add(QString());
    Put(i, Name + FNameValueSeparator + Value);
  } else if (i >= 0) {
    Delete(i);
  }
}

QString TStrings::ValueFromIndex(int Index) const {
  // Lets a caller pass on the -1 of a failed search; other bad indices are left to Get.
  if (Index < 0)
    return QString();
  const QString s = Get(Index);
  const int p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int Index, const QString &Value) {
  if (!Value.isEmpty()) {
    if (Index < 0)
      Index = Add(QString());
    // A line just added is blank and has no name, so with "=" and the value "x" it becomes "=x".
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

QString TStrings::Text() const {
  QString out;
  for (int i = 0; i < Count(); ++i) {
    out += Get(i);
    // The last line gets a break too. SetText adds no line for it, so a list whose lines contain
    // no breaks comes back unchanged.
    out += FLineBreak;
  }
  return out;
}

// CR, LF and CR LF each end one line, whatever FLineBreak says. "a\r\n\nb" gives "a", an empty
// line and "b"; an empty text gives an empty list.
void TStrings::SetText(const QString &Value) {
  BeginUpdate();
  try {
    Clear();
    int i = 0;
    const int n = Value.size();
    while (i < n) {
      const int start = i;
      while (i < n && Value.at(i) != QLatin1Char('\r') && Value.at(i) != QLatin1Char('\n'))
        ++i;
      Add(Value.mid(start, i - start));
      if (i < n && Value.at(i) == QLatin1Char('\r'))
        ++i;
      if (i < n && Value.at(i) == QLatin1Char('\n'))
        ++i;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

QString TStrings::DelimitedText() const {
  const int count = Count();
  // One empty line is written as a pair of quotes, because an empty text would read back as a list
  // without lines.
  if (count == 1 && Get(0).isEmpty())
    return QString(FQuoteChar) + FQuoteChar;
  QString out;
  for (int i = 0; i < count; ++i) {
    const QString s = Get(i);
    bool quote = false;
    for (QChar c : s) {
      // A NUL is quoted like a blank: the readers of settings files take
      // both off the ends of a value.
      if (c == FQuoteChar || c == FDelimiter || (!FStrictDelimiter && c.unicode() <= ' ')) {
        quote = true;
        break;
      }
    }
    if (i > 0)
      out += FDelimiter;
    // With a comma, double quotes and no strict mode, the lines "a" and "b c" become a,"b c". In
    // strict mode the blank needs no quotes.
    out += quote ? AnsiQuotedStr(s, FQuoteChar) : s;
  }
  return out;
}

void TStrings::SetDelimitedText(const QString &Value) {
  // Blanks are the characters from 1 to 32, so tabs and line breaks count, and NUL does not.
  auto isSpace = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
  BeginUpdate();
  try {
    Clear();
    const int n = Value.size();
    int p = 0;
    // In strict mode only the delimiter separates and blanks belong to the items: "a, b" gives "a"
    // and " b".
    if (FStrictDelimiter) {
      while (p < n) {
        QString s;
        if (Value.at(p) == FQuoteChar) {
          // The loop relies on this call to move p past the quoted part.
          s = AnsiExtractQuotedStr(Value, p, FQuoteChar);
        } else {
          const int start = p;
          while (p < n && Value.at(p) != FDelimiter)
            ++p;
          s = Value.mid(start, p - start);
        }
        Add(s);
        if (p < n && Value.at(p) == FDelimiter) {
          // A delimiter at the very end stands for one more, empty item: "a," gives "a" and "".
          if (p + 1 >= n)
            Add(QString());
          ++p;
        }
      }
    } else {
      // Outside strict mode blanks separate items as well, so "a b,c" gives three. Leading blanks
      // are skipped here so that they do not make an empty first item.
      while (p < n && isSpace(Value.at(p)))
        ++p;
      while (p < n) {
        QString s;
        if (Value.at(p) == FQuoteChar) {
          s = AnsiExtractQuotedStr(Value, p, FQuoteChar);
        } else {
          // A NUL is no blank: it stays in the item (DelimitedText quotes
          // it, but a text may hold it bare), and the scan always moves on.
          const int start = p;
          while (p < n && (Value.at(p) > QLatin1Char(' ') || Value.at(p).isNull()) &&
                 Value.at(p) != FDelimiter)
            ++p;
          s = Value.mid(start, p - start);
        }
        Add(s);
        while (p < n && isSpace(Value.at(p)))
          ++p;
        if (p < n && Value.at(p) == FDelimiter) {
          if (p + 1 >= n)
            Add(QString());
          // Passes one delimiter and the blanks after it. A second delimiter is left for the next
          // round, which adds an empty item: "a,,b" gives "a", "" and "b".
          do {
            ++p;
          } while (p < n && isSpace(Value.at(p)));
        }
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// DelimitedText takes its settings from the fields, so they are switched to comma, double quote
// and not strict for the call and then put back. That is why a const method needs the const_cast.
QString TStrings::CommaText() const {
  TStrings *self = const_cast<TStrings *>(this);
  const QChar d = FDelimiter, q = FQuoteChar;
  const bool strict = FStrictDelimiter;
  self->FDelimiter = QLatin1Char(',');
  self->FQuoteChar = QLatin1Char('"');
  self->FStrictDelimiter = false;
  const QString result = DelimitedText();
  self->FDelimiter = d;
  self->FQuoteChar = q;
  self->FStrictDelimiter = strict;
  return result;
}

void TStrings::SetCommaText(const QString &Value) {
  const QChar d = FDelimiter, q = FQuoteChar;
  const bool strict = FStrictDelimiter;
  FDelimiter = QLatin1Char(',');
  FQuoteChar = QLatin1Char('"');
  FStrictDelimiter = false;
  try {
    SetDelimitedText(Value);
  } catch (...) {
    // Adding an item can throw, for instance on a sorted list that refuses duplicates, and the
    // list must not keep the comma settings then.
    FDelimiter = d;
    FQuoteChar = q;
    FStrictDelimiter = strict;
    throw;
  }
  FDelimiter = d;
  FQuoteChar = q;
  FStrictDelimiter = strict;
}

QStringList TStrings::ToStringList() const {
  QStringList out;
  out.reserve(Count());
  for (int i = 0; i < Count(); ++i)
    out << Get(i);
  return out;
}

// Replaces the lines only; unlike Assign it leaves the separators and quote character as they are.
void TStrings::SetStrings(const QStringList &lines) {
  BeginUpdate();
  try {
    Clear();
    for (const QString &s : lines)
      Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  // Signalled before the counter goes up, because TStringList::Changing stays silent once it is
  // above zero. Nested calls only count.
  if (FUpdateCount == 0)
    SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // Lowered first, so that the closing Changed sees zero and reports. Going from 2 to 1 reports
  // nothing.
  --FUpdateCount;
  if (FUpdateCount == 0)
    SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// Takes over the separators, the quote character and the line break as well as lines and objects,
// but not the encoding or the byte order mark setting. The objects are copied as pointers.
void TStrings::Assign(TPersistent *Source) {
  if (auto *src = qobject_cast<TStrings *>(Source)) {
    BeginUpdate();
    try {
      Clear();
      FNameValueSeparator = src->FNameValueSeparator;
      FQuoteChar = src->FQuoteChar;
      FDelimiter = src->FDelimiter;
      FLineBreak = src->FLineBreak;
      FStrictDelimiter = src->FStrictDelimiter;
      AddStrings(src);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// Compares exactly, with case, even though searching may ignore it; attached objects do not count.
bool TStrings::Equals(const TStrings *Strings) const {
  if (Count() != Strings->Count())
    return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Strings->Get(i))
      return false;
  return true;
}

void TStrings::LoadFromFile(const QString &FileName) {
  LoadFromFile(FileName, TEncoding::ANSI());
}

void TStrings::LoadFromFile(const QString &FileName, TEncoding Encoding) {
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
  const QByteArray data = f.readAll();
  // readAll() gives no sign of failure in its result, so a broken read has to be found here before
  // the lines are replaced.
  if (f.error() != QFileDevice::NoError)
    throw EReadError(
        QStringLiteral("Error reading file \"%1\". %2").arg(FileName, f.errorString()));
  TEncoding enc = Encoding;
  TEncoding bom = TEncoding::ANSI();
  const int skip = TEncoding::GetBufferEncoding(data, bom);
  // A mark in the file wins over the encoding the caller asked for.
  if (skip > 0)
    enc = bom;
  // Kept for the SaveToFile without an encoding, so that a UTF-16 file, for example, is written as
  // UTF-16 again.
  FEncoding = enc;
  SetText(enc.GetString(data.mid(skip)));
}

void TStrings::SaveToFile(const QString &FileName) const {
  SaveToFile(FileName, FEncoding.value_or(TEncoding::ANSI()));
}

void TStrings::SaveToFile(const QString &FileName, TEncoding Encoding) const {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old file in place.
  QSaveFile f(FileName);
  if (!f.open(QIODevice::WriteOnly))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, f.errorString()));
  QByteArray data;
  if (FWriteBOM)
    data = Encoding.GetPreamble();
  data += Encoding.GetBytes(Text());
  if (f.write(data) != data.size() || !CommitSaveFile(f))
    throw EWriteError(
        QStringLiteral("Error writing file \"%1\". %2").arg(FileName, f.errorString()));
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::TStringList(QObject *parent) : TStrings(parent) {}

TStringList::TStringList(const QStringList &lines, QObject *parent) : TStrings(parent) {
  // Fills the array directly: no change events are raised and the lines keep the order given.
  for (const QString &s : lines)
    FList.append({s, nullptr});
}

TStringList::~TStringList() {
  // The handlers go first, so that none is called for a list that is being taken down.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (auto &item : FList)
      delete item.FObject;
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange)
    OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging)
    OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

QString TStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  return FList.at(Index).FString;
}

void TStringList::Put(int Index, const QString &S) {
  // A new string could break the order that Find depends on, so a sorted list refuses it. The
  // attached object is kept in any case.
  if (FSorted)
    Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  Changing();
  FList[Index].FString = S;
  Changed();
}

QObject *TStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  return FList.at(Index).FObject;
}

void TStringList::PutObject(int Index, QObject *AObject) {
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  Changing();
  FList[Index].FObject = AObject;
  Changed();
}

int TStringList::Add(const QString &S) {
  return AddObject(S, nullptr);
}

// An unsorted list appends and never looks for duplicates. In a sorted one Find gives the place,
// and FDuplicates decides about an equal string.
int TStringList::AddObject(const QString &S, QObject *AObject) {
  int result;
  if (!FSorted) {
    result = Count();
  } else if (Find(S, result)) {
    switch (FDuplicates) {
    case dupIgnore:
      // Answers the index of the line already there; AObject is not stored.
      return result;
    case dupError:
      // Error throws, so this case does not run on into dupAccept.
      Error(QStringLiteral("String list does not allow duplicates"), 0);
    case dupAccept:
      break;
    }
  }
  InsertItem(result, S, AObject);
  return result;
}

void TStringList::Insert(int Index, const QString &S) {
  InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const QString &S, QObject *AObject) {
  // On a sorted list the position follows from the string. AddObject therefore calls InsertItem
  // directly, past this check.
  if (FSorted)
    Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  // Index may equal Count(), which appends.
  if (Index < 0 || Index > Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  InsertItem(Index, S, AObject);
}

// Checks neither the index nor the order; both callers have settled them.
void TStringList::InsertItem(int Index, const QString &S, QObject *AObject) {
  Changing();
  FList.insert(Index, {S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index);
  Changing();
  QObject *obj = FList.at(Index).FObject;
  // The entry leaves the list before its object is freed, so the list holds no pointer to an
  // object that is being destroyed.
  FList.removeAt(Index);
  if (FOwnsObjects)
    delete obj;
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (FList.isEmpty())
    return;
  Changing();
  if (FOwnsObjects)
    for (auto &item : FList)
      delete item.FObject;
  FList.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index1);
  if (Index2 < 0 || Index2 >= Count())
    Error(QStringLiteral("List index out of bounds (%d)"), Index2);
  Changing();
  // Whole entries are swapped, so objects stay with their strings, and there is one pair of
  // events.
  FList.swapItemsAt(Index1, Index2);
  Changed();
}

int TStringList::CompareStrings(const QString &S1, const QString &S2) const {
  return S1.compare(S2, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Binary search, valid only while the list is in the order of CompareStrings. Index is set in both
// cases: to the match, or to where S belongs. Looking for "d" in a, c, e answers false and 2.
bool TStringList::Find(const QString &S, int &Index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(FList.at(mid).FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough, and lo = mid ends the loop on it. With
        // them the search goes on to the left: "b" in a, b, b gives 1, the first of the equals.
        if (FDuplicates != dupAccept)
          lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

int TStringList::IndexOf(const QString &S) const {
  if (!FSorted)
    return TStrings::IndexOf(S);
  int i;
  return Find(S, i) ? i : -1;
}

void TStringList::CustomSort(const TStringListSortCompare &Compare) {
  if (Count() <= 1)
    return;
  Changing();
  // Sort a permutation so that the comparison sees the list's current indices.
  QList<int> order(Count());
  for (int i = 0; i < Count(); ++i)
    order[i] = i;
  // Entries that compare equal keep their order. Compare gets indices into the list, so FList must
  // stay unchanged until the sort is done.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return Compare(this, a, b) < 0; });
  QList<TStringItem> sorted;
  sorted.reserve(Count());
  for (int i : order)
    sorted.append(FList.at(i));
  FList = sorted;
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList *list, int a, int b) {
    return list->CompareStrings(list->FList.at(a).FString, list->FList.at(b).FString);
  });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value)
    return;
  // Sorts before the flag is set, since Find and the sorted Add need the order from then on.
  // Switching off keeps the current order.
  if (Value)
    Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value)
    return;
  FCaseSensitive = Value;
  // The order depends on case, and a binary search over the old order could miss strings that are
  // there.
  if (FSorted)
    Sort();
}

// ---------------------------------------------------------------------------
// TComponent

TComponent::TComponent(QObject *AOwner) : TPersistent(AOwner) {}

TComponent::~TComponent() {
  // The connected lambdas use fields of this class, which are gone when QObject deletes the
  // children later, so the connections are cut here.
  FComponentState |= csDestroying;
  for (const auto &c : FFreeNotifies)
    QObject::disconnect(c);
}

void TComponent::SetName(const QString &NewName) {
  setObjectName(NewName);
}

int TComponent::ComponentCount() const {
  int n = 0;
  for (QObject *c : children())
    if (qobject_cast<TComponent *>(c))
      ++n;
  return n;
}

// Counts direct children of type TComponent just as ComponentCount does, so the valid indices run
// from 0 to ComponentCount() - 1.
TComponent *TComponent::Components(int Index) const {
  int n = 0;
  for (QObject *c : children())
    if (auto *comp = qobject_cast<TComponent *>(c)) {
      if (n == Index)
        return comp;
      ++n;
    }
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Unlike Components this finds any direct QObject child, ignoring case. An empty name would match
// every unnamed child, so it finds nothing.
QObject *TComponent::FindComponent(const QString &AName) const {
  if (AName.isEmpty())
    return nullptr;
  for (QObject *c : children())
    if (c->objectName().compare(AName, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

void TComponent::Loaded() {
  FComponentState &= ~csLoading;
}

void TComponent::FreeNotification(QObject *AComponent) {
  // Asking twice for the same object keeps one connection and so gives one notification.
  if (!AComponent || FFreeNotifyTargets.contains(AComponent))
    return;
  // The two lists run in parallel: the same index holds an object and its connection, so entries
  // are added and removed in pairs.
  FFreeNotifyTargets.append(AComponent);
  FFreeNotifies.append(connect(AComponent, &QObject::destroyed, this, [this](QObject *obj) {
    // When destroyed is emitted, only the QObject part of obj is left. Its pointer may be
    // compared, but not used as its former class.
    const int i = FFreeNotifyTargets.indexOf(obj);
    if (i >= 0) {
      FFreeNotifyTargets.removeAt(i);
      FFreeNotifies.removeAt(i);
    }
    // Comes after the entries are removed, so Notification finds the lists already without the
    // object.
    if (!(FComponentState & csDestroying))
      Notification(obj, opRemove);
  }));
}

void TComponent::RemoveFreeNotification(QObject *AComponent) {
  const int i = FFreeNotifyTargets.indexOf(AComponent);
  if (i < 0)
    return;
  QObject::disconnect(FFreeNotifies.at(i));
  FFreeNotifyTargets.removeAt(i);
  FFreeNotifies.removeAt(i);
}

void TComponent::Notification(QObject *, TOperation) {}

QObject *FindOwnedComponent(const QObject *Owner, const QString &AName) {
  if (!Owner || AName.isEmpty())
    return nullptr;
  // Direct children go first, so a near match wins over one deeper down; only then are all
  // descendants searched.
  for (QObject *c : Owner->children())
    if (c->objectName().compare(AName, Qt::CaseInsensitive) == 0)
      return c;
  const auto all = Owner->findChildren<QObject *>(QString(), Qt::FindChildrenRecursively);
  for (QObject *c : all)
    if (c->objectName().compare(AName, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection *Collection) : TPersistent(nullptr) {
  // The item joins while only its base part is built, so whoever is notified here must not yet use
  // it as its derived class.
  SetCollection(Collection);
}

TCollectionItem::~TCollectionItem() {
  // An item takes itself out, which is why Delete and Clear on the collection just delete it.
  if (FCollection)
    FCollection->RemoveItem(this);
}

// Leaves the old collection before it enters the new one, where InsertItem gives it a new ID. Null
// only takes it out.
void TCollectionItem::SetCollection(TCollection *Value) {
  if (FCollection == Value)
    return;
  if (FCollection)
    FCollection->RemoveItem(this);
  if (Value)
    Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  return FCollection ? int(FCollection->FItems.indexOf(const_cast<TCollectionItem *>(this))) : -1;
}

void TCollectionItem::SetIndex(int Value) {
  const int cur = Index();
  if (cur >= 0 && cur != Value) {
    FCollection->MoveItem(cur, Value);
    // A move shifts the other items too, so the whole collection is reported as changed.
    Changed(true);
  }
}

QString TCollectionItem::GetDisplayName() const {
  return ClassName();
}

void TCollectionItem::SetDisplayName(const QString &) {
  Changed(false);
}

void TCollectionItem::Changed(bool AllItems) {
  // Null stands for all items. While an update is open nothing is sent; EndUpdate reports the
  // whole collection.
  if (FCollection && FCollection->FUpdateCount == 0)
    FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TCollectionItemClass ItemClass, QObject *parent)
    : TPersistent(parent), FItemClass(std::move(ItemClass)) {}

TCollection::~TCollection() {
  OnUpdate = nullptr;
  FUpdateCount = 1; // no notifications while dying
  while (!FItems.isEmpty()) {
    TCollectionItem *item = FItems.takeLast();
    // Cutting the link first keeps the item's destructor from calling RemoveItem on a collection
    // that is being destroyed.
    item->FCollection = nullptr;
    delete item;
  }
}

void TCollection::InsertItem(TCollectionItem *Item) {
  FItems.append(Item);
  Item->FCollection = this;
  // IDs count upwards and are not given back when an item leaves, so unlike the index an ID stays
  // the same when items move.
  Item->FID = FNextID++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem *Item) {
  // Sent while the item is still in the list, so its Index() is still valid for the receiver.
  Notify(Item, cnExtracting);
  FItems.removeOne(Item);
  Item->FCollection = nullptr;
  Changed();
}

TCollectionItem *TCollection::Add() {
  if (!FItemClass)
    throw EInvalidOperation(QStringLiteral("Collection has no item class"));
  TCollectionItem *item = FItemClass(this);
  // An item whose constructor was given the collection is already in it; one made without it is
  // added here.
  if (item->Collection() != this)
    item->SetCollection(this);
  return item;
}

TCollectionItem *TCollection::Insert(int Index) {
  TCollectionItem *item = Add();
  // Add has put the item last, so an Index equal to the old count leaves it there.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem *item = Items(Index);
  // The destructor then sends cnExtracting as well, so a deletion gives two notices and an item
  // that merely leaves gives one.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.isEmpty())
    return;
  BeginUpdate();
  try {
    while (!FItems.isEmpty())
      delete FItems.last();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem *TCollection::Items(int Index) const {
  if (Index < 0 || Index >= FItems.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FItems.at(Index);
}

TCollectionItem *TCollection::FindItemID(int ID) const {
  for (TCollectionItem *item : FItems)
    if (item->FID == ID)
      return item;
  return nullptr;
}

void TCollection::BeginUpdate() {
  ++FUpdateCount;
}

void TCollection::EndUpdate() {
  --FUpdateCount;
  // Closing the outermost update always reports, even if nothing was changed in between.
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::Update(TCollectionItem *Item) {
  if (OnUpdate)
    OnUpdate(Item);
}

void TCollection::Notify(TCollectionItem *, TCollectionNotification) {}

// NewIndex is the final place and must already exist, so the count itself is refused. Nothing is
// reported here; SetIndex does that.
void TCollection::MoveItem(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= FItems.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(CurIndex));
  if (NewIndex < 0 || NewIndex >= FItems.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(NewIndex));
  FItems.move(CurIndex, NewIndex);
}

void TCollection::Assign(TPersistent *Source) {
  if (auto *src = qobject_cast<TCollection *>(Source)) {
    BeginUpdate();
    try {
      Clear();
      for (TCollectionItem *item : src->FItems)
        Add()->Assign(item);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TCollectionEnumerator, TOwnedCollection

TCollectionEnumerator::TCollectionEnumerator(TCollection *Collection) : FCollection(Collection) {}

TCollectionEnumerator::~TCollectionEnumerator() = default;

TCollectionItem *TCollectionEnumerator::GetCurrent() const {
  return FCollection->Items(FIndex);
}

bool TCollectionEnumerator::MoveNext() {
  // Count() is read at each step. At the end FIndex stays on the last item, so GetCurrent keeps
  // answering it.
  if (FIndex >= FCollection->Count() - 1)
    return false;
  ++FIndex;
  return true;
}

TOwnedCollection::TOwnedCollection(QObject *AOwner, TCollectionItemClass ItemClass)
    : TCollection(std::move(ItemClass), nullptr), FOwner(AOwner) {}
