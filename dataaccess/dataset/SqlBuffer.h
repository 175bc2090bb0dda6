#pragma once

// The rows of an open dataset held in memory: one fixed-size record per row
// (a 16-byte header, then one block per column: a null byte and the value),
// with the column and index descriptions that give the records their
// layout. Rows are sorted and filtered in memory without moving them, and
// are found again by their sequence number (the dataset's bookmark).
//
// Only blobs and wide texts own memory outside the record: a blob part holds
// a pointer to its bytes, a wide text a pointer to a QString owned by the
// record. A wide text read from the server is kept as its UTF-8 bytes in
// blocks the buffer shares among its records and frees as a whole when it
// is cleared: a record refers to them, and a copy of the record too. A blob
// part whose null byte is set never holds bytes.

#include "dataaccess/components/ShortBytes.h"
#include "dataaccess/dataset/SqlFields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum TZProgressStage { psStarting, psRunning, psEnding };
enum TZProgressProc { ppFetching, ppClosing };

class TSqlBuffer;

// The owning dataset as the record buffer sees it. The dataset implements
// it; a buffer without a dataset uses the defaults (MySQL, no connection).
class ISqlBufferDataset {
public:
  virtual ~ISqlBufferDataset() = default;
  virtual TDatabaseType DatabaseType() const { return dtMySql; }
  // The server version of the connection; 0 without one.
  virtual int ServerVersion() const { return 0; }
  // Told after the buffer copied a record, and before it frees what a record owns.
  virtual void CopyRecord(TSqlBuffer *SqlBuffer, PRecordData Source, PRecordData Dest) {
    Q_UNUSED(SqlBuffer);
    Q_UNUSED(Source);
    Q_UNUSED(Dest);
  }
  virtual void FreeRecord(TSqlBuffer *SqlBuffer, PRecordData Value) {
    Q_UNUSED(SqlBuffer);
    Q_UNUSED(Value);
  }
  // The dataset's progress event; the cancel answer is not asked for here.
  virtual bool HasProgress() const { return false; }
  virtual void DoProgress(TZProgressStage Stage, TZProgressProc Proc, int Position, int Max) {
    Q_UNUSED(Stage);
    Q_UNUSED(Proc);
    Q_UNUSED(Position);
    Q_UNUSED(Max);
  }
};

constexpr int RecordHeaderSize = 16;
constexpr int MaxSortFields = 256;
// The exact decimal of an FMT-BCD column: precision, sign and scale, and
// up to 65 digits (the most a MySQL DECIMAL has).
constexpr int FmtBcdDataSize = 35;
constexpr int FmtBcdMaxDigits = 65;

class TSqlBuffer : public TZItemList {
public:
  explicit TSqlBuffer(ISqlBufferDataset *Dataset);
  // A cache buffer: shares the dataset and both description lists of SqlBuffer.
  static TSqlBuffer *CreateCache(TSqlBuffer *SqlBuffer);
  ~TSqlBuffer() override;

  // For a cache buffer: takes the layout of the main buffer once it is known.
  void SetCache(const TSqlBuffer *SqlBuffer);
  // Rebuilds the descriptions for the dataset's fields (in field order) from
  // SqlFields, by alias, and computes the record layout. Records held so far
  // are freed first.
  void BindFields(const TSqlFields *SqlFields, const std::vector<TZFieldInfo> &Fields);
  void BindIndices(const TSqlIndices *SqlIndices);

  PRecordData Add();
  PRecordData Insert(int Index);
  PRecordData Delete(int Index);
  PRecordData GetItem(int Index) const { return static_cast<PRecordData>(Get(Index)); }
  PRecordData operator[](int Index) const { return GetItem(Index); }

  void InitRecord(PRecordData Value);
  void CopyRecord(PRecordData Source, PRecordData Dest, bool Force);
  void FreeRecord(PRecordData Value, bool Clear);
  void ClearBuffer(bool Force);

  int IndexOfIndex(int Index);
  int SafeIndexOfIndex(int Index);

  // Raw access. Buffer is a QString* for wide texts, a QVariant* for
  // variants, a TRecordBlob for blobs
  // (the record keeps its own copy of the bytes on a write; a read hands out
  // the record's own part), the value's DataSize bytes otherwise.
  virtual bool GetFieldData(const TFieldDesc *FieldDesc, void *Buffer,
                            const TRecordData *RecordData) const;
  void SetFieldData(const TFieldDesc *FieldDesc, const void *Buffer, PRecordData RecordData);
  void SetFieldDataLen(const TFieldDesc *FieldDesc, const void *Buffer, PRecordData RecordData,
                       int Length);
  bool GetFieldNull(const TFieldDesc *FieldDesc, const TRecordData *RecordData) const;
  void SetFieldNull(const TFieldDesc *FieldDesc, bool Value, PRecordData RecordData);

  // Values as variants: see NaturalDataSize for the stored forms. A value
  // that cannot be stored raises EConvertError and leaves the column as it was.
  QVariant GetFieldValue(const TFieldDesc *FieldDesc, const TRecordData *RecordData) const;
  void SetFieldValue(const TFieldDesc *FieldDesc, const QVariant &Value, PRecordData RecordData);
  // A column's value from the server's text of it (UTF-8), stored without a
  // variant or a QString on the way: numbers, exact decimals, date and time
  // texts in the server's forms and wide texts. False (nothing stored) for
  // other columns and for a text that is not plainly such a value: the
  // general way decides then. Ascii: the caller found Text plain ASCII
  // (a wide text keeps that, for its readers).
  bool StoreServerValue(const TFieldDesc *FieldDesc, QByteArrayView Text, PRecordData RecordData,
                        bool Ascii = false);
  // StoreServerValue for a column of the kind each names, for a reader
  // that told the kinds of its columns once: a number (IsServerNumber),
  // an exact decimal, a date or time kept as text (IsDateTimeText).
  bool StoreServerNumber(const TFieldDesc *FieldDesc, QByteArrayView Text, PRecordData RecordData);
  // StoreServerNumber of an INTEGER column (ftInteger), without asking the
  // kind.
  bool StoreServerInteger(const TFieldDesc *FieldDesc, QByteArrayView Text, PRecordData RecordData);
  bool StoreServerDecimal(const TFieldDesc *FieldDesc, QByteArrayView Text, PRecordData RecordData);
  bool StoreServerDateText(const TFieldDesc *FieldDesc, QByteArrayView Text,
                           PRecordData RecordData);
  static bool IsServerNumber(const TFieldDesc *FieldDesc) {
    switch (FieldDesc->FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return true;
    default:
      return false;
    }
  }
  // Whether wide texts from the server go into the shared blocks (the
  // default) or into QStrings of their records.
  void SetShareServerTexts(bool Value) { FShareServerTexts = Value; }
  // Takes the shared blocks for new texts again: only when no record refers
  // to a text in them any more (a buffer that reuses one record for row
  // after row).
  void ReuseSharedTexts();
  // A not-NULL value as the text of its variant, for numbers, exact
  // decimals, date and time texts and wide texts, written without the
  // variant; false for other columns, whose variant decides.
  bool ValueText(const TFieldDesc *FieldDesc, const TRecordData *RecordData, QString &Text) const;
  // Values as SQL-ready text.
  virtual QString GetField(const TFieldDesc *FieldDesc, const TRecordData *RecordData) const;
  virtual void SetField(const TFieldDesc *FieldDesc, const QString &Value, PRecordData RecordData);

  void SetSort(const QString &Fields, TSortType SortType);
  void SortInverse();
  void SortRestore();
  int CompareRecord(const TRecordData *Item1, const TRecordData *Item2, const int32_t *FieldList,
                    int FieldCount) const;
  void ProcessFieldList(const QString &Fields, int32_t *FieldList, int &FieldCount) const;

  // Bytes a value of the type takes in a record, for a field of Size
  // characters or bytes; the layout never gives a column less.
  static int NaturalDataSize(TFieldType FieldType, int Size);
  // The start of a column's block (its null byte) in a record.
  static uint8_t *FieldBlock(const TFieldDesc *FieldDesc, const TRecordData *RecordData) {
    return const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(RecordData)) + RecordHeaderSize +
           FieldDesc->Offset;
  }
  static bool IsBlobType(TFieldType FieldType) {
    return FieldType == ftBlob || FieldType == ftMemo || FieldType == ftGraphic ||
           FieldType == ftFmtMemo;
  }
  // A date, time or date-time column with a block above 8 bytes holds the
  // server's literal text (zero dates, long hours and microseconds kept).
  static bool IsDateTimeText(const TFieldDesc *FieldDesc) {
    return (FieldDesc->FieldType == ftDate || FieldDesc->FieldType == ftTime ||
            FieldDesc->FieldType == ftDateTime) &&
           FieldDesc->DataSize > 8;
  }
  static bool IsWideType(TFieldType FieldType) {
    return FieldType == ftWideString || FieldType == ftWideMemo;
  }
  // The record's own wide text of a column, or nullptr (also for a text in
  // the shared blocks).
  static QString *WideText(const TFieldDesc *FieldDesc, const TRecordData *RecordData);
  // A wide column's text, wherever it is kept; empty when there is none.
  static QString WideValue(const TFieldDesc *FieldDesc, const TRecordData *RecordData);
  // The text of a not-NULL wide column from its value block (after the null
  // byte), as GetFieldValue gives it: an empty, not a null, text for none.
  static QString WideValueAt(const uint8_t *Value);
  // A variant column's value at its block (after the null byte): the
  // variant the record owns, or else the server's text the record keeps in
  // place (a date or time read from the server), or else an invalid variant.
  static QVariant VariantValueAt(const uint8_t *Value);
  // The room a variant column keeps after its variant's pointer for such a
  // text: a date-time with six fraction digits, and its end.
  static constexpr int VariantTextRoom = 27;
  // The same text appended to Text: a shared text known to be plain
  // ASCII (a fetch's usual one) inline, as a grid asks for every row.
  static void AppendWideValueAt(QString &Text, const uint8_t *Value);
  static void AppendOtherWideValueAt(QString &Text, const uint8_t *Value);
  // The slot of a wide text holds a QString* the record owns, or the
  // address of a shared UTF-8 text with its lowest bit set, and the next
  // bit set too where the text is known to be plain ASCII (shared texts
  // are 4-byte aligned). A shared text is its size (4 bytes) followed by
  // its bytes.
  static constexpr uintptr_t SharedTextBit = 1;
  static constexpr uintptr_t SharedAsciiBit = 2;
  // The same text where it is kept, without a copy: its UTF-8 bytes in the
  // shared blocks (true; empty for none), or the record's own text (false).
  static bool WideBytesAt(const uint8_t *Value, QByteArrayView &Utf8, const QString *&Text);
  // Whatever gives a value of a record memory of its own (a text, a
  // variant, blob bytes), in any buffer and on any thread, counts it here: a
  // buffer whose records were all made while the count stood still owns
  // nothing in them, and its close leaves out the walk over every record
  // that gives such memory back.
  static void CountRecordMemory() { FRecordMemory.fetch_add(1, std::memory_order_relaxed); }
  static uint64_t RecordMemoryCount() { return FRecordMemory.load(std::memory_order_relaxed); }
  // Makes the column's text the record's own (a copy of a shared text, or
  // an empty one) and gives it for changing in place.
  static QString *OwnWideText(const TFieldDesc *FieldDesc, PRecordData RecordData);
  static PRecordBlob RecordBlob(const TFieldDesc *FieldDesc, const TRecordData *RecordData) {
    return reinterpret_cast<PRecordBlob>(FieldBlock(FieldDesc, RecordData) + 1);
  }
  // Replaces a blob's bytes (the null byte is cleared).
  void SetBlobData(const TFieldDesc *FieldDesc, PRecordData RecordData, const char *Data, int Size);

  bool IsCache() const { return FIsCache; }
  int BlobCount() const { return FBlobCount; }
  int RecBufSize() const { return FRecBufSize; }
  int RecordSize() const { return FRecBufSize - RecordHeaderSize; }
  TSqlFields *SqlFields() const { return FSqlFields; }
  TSqlIndices *SqlIndices() const { return FSqlIndices; }
  ISqlBufferDataset *Dataset() const { return FDataset; }
  int SortFieldCount() const { return FSortFieldCount; }
  int32_t SortFields(int Index) const { return FSortFields[Index]; }
  void SetSortFields(int Index, int32_t Value) { FSortFields[Index] = Value; }
  TSortType SortType() const { return FSortType; }
  bool IsSortInverse() const { return FIsSortInverse; }
  int FilterFieldCount() const { return FFilterFieldCount; }
  void SetFilterFieldCount(int Value) { FFilterFieldCount = Value; }
  int32_t FilterFields(int Index) const { return FFilterFields[Index]; }
  void SetFilterFields(int Index, int32_t Value) { FFilterFields[Index] = Value; }
  TZUpdateRecordTypes FilterTypes() const { return FFilterTypes; }
  void SetFilterTypes(TZUpdateRecordTypes Value) { FFilterTypes = Value; }
  // Filters the record a fetch has just added (an unmodified one, the last
  // listed) as FilterItem does; where the filter takes every such record,
  // without asking it (a fetch adds one for every row read).
  void FilterAdded() {
    if (!(FFilterTypes & (1u << ztUnmodified)) || FFilterFieldCount > 0)
      FilterItem(Count() - 1);
  }
  // One record holding the key values to filter on.
  PRecordData FilterBuffer() const { return FFilterBuffer; }

protected:
  TSqlBuffer(TSqlBuffer *Main, bool);

  // Hooks of a server-specific buffer.
  virtual void PrepareFieldDesc(PFieldDesc FieldDesc) { Q_UNUSED(FieldDesc); }
  virtual bool StoreSpecialValue(const TFieldDesc *FieldDesc, const QVariant &Value,
                                 PRecordData RecordData);
  virtual bool LoadSpecialValue(const TFieldDesc *FieldDesc, const TRecordData *RecordData,
                                QVariant &Value) const;
  // Compares two stored values of a column (both not NULL).
  virtual int CompareFieldData(const TFieldDesc *FieldDesc, const uint8_t *Value1,
                               const uint8_t *Value2) const;

private:
  // A column whose value block owns memory outside the record (a wide text,
  // a variant, a blob), listed once with the layout: making and freeing a
  // record visits only these.
  struct TOwnedColumn {
    PFieldDesc Desc;
    int Value; // the value's offset in the record, after the null byte
    enum : uint8_t { ocWide, ocVariant, ocBlob } Kind;
  };
  const std::vector<TOwnedColumn> &OwnedColumns() const { return FMain->FOwned; }
  static void ReleaseOwned(uint8_t *Bytes, const std::vector<TOwnedColumn> &Owned);
  // InitRecord of a record there is.
  void InitRecordAt(PRecordData Value);
  void BuildLayout();
  void FreeFilterBuffer();
  void StoreValue(const TFieldDesc *FieldDesc, const QVariant &Value, PRecordData RecordData);
  // The ways of StoreServerValue and StoreServerDecimal that a fetch of
  // plain values seldom takes, apart, so that the common ways save and
  // restore no registers for them: any column and slot, a decimal packed.
  [[gnu::noinline]] bool StoreServerValueOtherwise(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                                   PRecordData RecordData, bool Ascii);
  [[gnu::noinline]] static bool StorePackedDecimal(const TFieldDesc *FieldDesc, QByteArrayView Text,
                                                   uint8_t *Block);
  // Bytes of the shared text blocks (4-byte aligned), kept until the buffer is cleared.
  char *AllocSharedText(size_t Size);
  // The same where the current block has no room for Size (rounded up).
  char *AllocSharedTextBlock(size_t Size);

  static inline std::atomic<uint64_t> FRecordMemory{0};

  bool FIsCache = false;
  // RecordMemoryCount when the list was last empty.
  uint64_t FMemoryCountWhenEmpty = RecordMemoryCount();
  int FBlobCount = 0;
  int FRecBufSize = 0;
  int FLastIndex = 0;
  TSqlFields *FSqlFields = nullptr;
  TSqlIndices *FSqlIndices = nullptr;
  ISqlBufferDataset *FDataset = nullptr;
  int32_t FSortFields[MaxSortFields] = {};
  int FSortFieldCount = 0;
  TSortType FSortType = stAscending;
  bool FIsSortInverse = false;
  int32_t FFilterFields[MaxSortFields] = {};
  int FFilterFieldCount = 0;
  TZUpdateRecordTypes FFilterTypes = (1u << ztModified) | (1u << ztInserted) | (1u << ztUnmodified);
  PRecordData FFilterBuffer = nullptr;
  int FPrevDiff = 0;
  std::vector<int> FPositions; // listed position by sequence number, rebuilt when stale
  TSqlBuffer *FMain = this; // the buffer whose layout a cache buffer shares
  std::vector<TOwnedColumn> FOwned;
  std::vector<int> FNullBytes; // every column's null byte in a record
  bool FShareServerTexts = true;
  std::vector<std::unique_ptr<char[]>> FTextBlocks; // the shared texts
  char *FTextBlock = nullptr;                       // the block new texts go into
  char *FTextFree = nullptr;                        // its unused end
  size_t FTextLeft = 0;
};

// A record of a buffer's layout outside the buffer, freed on leaving.
class TTempRecord {
public:
  explicit TTempRecord(TSqlBuffer *Buffer) : FBuffer(Buffer) {
    FRecord = reinterpret_cast<PRecordData>(new uint8_t[Buffer->RecBufSize()]());
    Buffer->InitRecord(FRecord);
  }
  ~TTempRecord() {
    FBuffer->FreeRecord(FRecord, false);
    delete[] reinterpret_cast<uint8_t *>(FRecord);
  }
  TTempRecord(const TTempRecord &) = delete;
  TTempRecord &operator=(const TTempRecord &) = delete;
  PRecordData Get() const { return FRecord; }

private:
  TSqlBuffer *FBuffer;
  PRecordData FRecord;
};

// Exact decimals in the 34-byte packed form of FMT-BCD columns. The text
// uses "." and an optional leading "-"; its scale is kept ("12.50" reads
// back as "12.50") unless the digits would not fit otherwise. A text that is
// no decimal or has more than 65 digits raises EConvertError.
void DecimalTextToBcd(const QString &Text, uint8_t *Bcd);
// True when Text is the server's own form of a value of the date kind Type
// (ftDate, ftTime or ftDateTime), as a field of that kind keeps it: the zero
// date, hours beyond a day, a time below zero and six fraction digits
// included.
bool IsServerDateTimeText(QStringView Text, TFieldType Type);
// The same for the server's text of a decimal; false for one that is no
// decimal or has too many digits.
bool DecimalBytesToBcd(QByteArrayView Text, uint8_t *Bcd);
// The characters of the decimal text of an integer, as QString::number
// writes it (a minus, the digits), written backwards from End (20 places
// are enough); where they start is returned. Put together on the stack
// and inline: a grid and an export ask for the text of every value.
// The characters of 00 to 99, two by two.
struct TDigitPairs {
  char16_t Chars[200];
  constexpr TDigitPairs() : Chars() {
    for (int i = 0; i < 100; ++i) {
      Chars[2 * i] = char16_t(u'0' + i / 10);
      Chars[2 * i + 1] = char16_t(u'0' + i % 10);
    }
  }
};
inline constexpr TDigitPairs DigitPairs;
inline char16_t *IntegerChars(qint64 Value, char16_t *End) {
  char16_t *out = End;
  // The magnitude of the lowest value does not fit its own type.
  quint64 magnitude = Value < 0 ? quint64(0) - quint64(Value) : quint64(Value);
  // Two digits at a time, the last one or two after them; in 32 bits once
  // the rest fits them (most values do from the start), where a division
  // by 100 is a shorter multiplication.
  while (magnitude > 0xFFFFFFFFu) {
    const quint64 rest = magnitude % 100;
    magnitude /= 100;
    out -= 2;
    std::memcpy(out, DigitPairs.Chars + 2 * rest, 2 * sizeof(char16_t));
  }
  uint32_t small = uint32_t(magnitude);
  while (small >= 100) {
    const uint32_t rest = small % 100;
    small /= 100;
    out -= 2;
    std::memcpy(out, DigitPairs.Chars + 2 * rest, 2 * sizeof(char16_t));
  }
  if (small >= 10) {
    out -= 2;
    std::memcpy(out, DigitPairs.Chars + 2 * small, 2 * sizeof(char16_t));
  } else {
    *--out = char16_t(u'0' + small);
  }
  if (Value < 0)
    *--out = u'-';
  return out;
}
inline QString IntegerText(qint64 Value) {
  char16_t chars[20];
  const char16_t *first = IntegerChars(Value, chars + 20);
  return QString(reinterpret_cast<const QChar *>(first), chars + 20 - first);
}
// Room for Count more characters at the end of Text; where they go. An
// empty text without the room is made of that size alone. A text of its
// own with the room after its characters grows in place, without the call
// into QString (its block always has room for the ending zero after its
// capacity, as QString's own appends take it): a reader that writes the
// texts of a grid's cells into one buffer asks for every value.
char16_t *AppendRoomGrowing(QString &Text, qsizetype Count);
inline char16_t *AppendRoom(QString &Text, qsizetype Count) {
  QString::DataPointer &d = Text.data_ptr();
  if (d.needsDetach() || d.freeSpaceAtEnd() < Count) [[unlikely]]
    return AppendRoomGrowing(Text, Count);
  char16_t *out = d.data() + d.size;
  d.size += Count;
  out[Count] = u'\0';
  return out;
}
// Count bytes written at Out as the characters of their codes (Latin-1).
// Always inline where it is called so: the time of every date-time a grid
// shows is written by it, and a call costs as much as widening its eight
// characters. (WidenBytes below leaves the choice to the compiler, which
// suits the texts of strings and numbers better.)
Q_ALWAYS_INLINE void WidenBytesInline(char16_t *Out, const char *Bytes, qsizetype Count) {
  const auto *in = reinterpret_cast<const unsigned char *>(Bytes);
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= Count; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + i), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + i + 8), _mm_unpackhi_epi8(b, zero));
  }
  if (i + 8 <= Count) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + i), _mm_unpacklo_epi8(b, zero));
    i += 8;
  }
  // The rest as the last eight bytes (or the first four and the last
  // four), written again over the characters where they overlap, so that
  // the last few characters of a value take no loop of one each.
  if (i == Count)
    return;
  if (Count >= 8) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + Count - 8));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + Count - 8), _mm_unpacklo_epi8(b, zero));
    return;
  }
  if (Count >= 4) {
    int32_t head, tail;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&tail, in + Count - 4, sizeof tail);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(Out),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(head), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(Out + Count - 4),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(tail), zero));
    return;
  }
#endif
  for (; i < Count; ++i)
    Out[i] = char16_t(in[i]);
}
inline void WidenBytes(char16_t *Out, const char *Bytes, qsizetype Count) {
  WidenBytesInline(Out, Bytes, Count);
}
// Count ASCII bytes appended to Text, each its character: the texts of
// numbers and plain strings a grid shows for every row. No bytes leave
// Text as it is (a null text stays null, as QString's append leaves it).
inline void AppendAscii(QString &Text, const char *Bytes, qsizetype Count) {
  if (Count == 0)
    return;
  WidenBytes(AppendRoom(Text, Count), Bytes, Count);
}
inline void TSqlBuffer::AppendWideValueAt(QString &Text, const uint8_t *Value) {
  uintptr_t slot;
  std::memcpy(&slot, Value, sizeof slot);
  if ((slot & (SharedTextBit | SharedAsciiBit)) == (SharedTextBit | SharedAsciiBit)) {
    const char *p = reinterpret_cast<const char *>(slot & ~(SharedTextBit | SharedAsciiBit));
    uint32_t size;
    std::memcpy(&size, p, sizeof size);
    AppendAscii(Text, p + sizeof size, qsizetype(size));
    return;
  }
  AppendOtherWideValueAt(Text, Value);
}
// The size of a text kept in Room bytes of a record, ended by a zero byte
// where it is shorter (a date's server text): looked for eight bytes at a
// time, as a grid reads it for every date shown.
inline qsizetype KeptTextSize(const char *Text, qsizetype Room) {
  qsizetype n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= Room; n += 8) {
      uint64_t word;
      std::memcpy(&word, Text + n, sizeof word);
      // The lowest bit set is that of the first zero byte.
      if (const uint64_t zero =
              (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL)
        return n + qsizetype(std::countr_zero(zero) / 8);
    }
  }
  while (n < Room && Text[n])
    ++n;
  return n;
}
// The number of decimal digits of Value (1 for 0).
inline int DecimalDigitCount(quint64 Value) {
  static constexpr std::array<quint64, 20> Powers = [] {
    std::array<quint64, 20> powers{};
    quint64 power = 1;
    for (quint64 &p : powers) {
      p = power;
      power *= 10; // wraps once, after the last one
    }
    return powers;
  }();
  // The low bit changes no count but that of 0. 1233 / 4096 is just under
  // log10(2): the guess from the bit count is the count or one below it.
  Value |= 1;
  const int guess = ((64 - std::countl_zero(Value)) * 1233) >> 12;
  return guess + (Value >= Powers[size_t(guess)] ? 1 : 0);
}
// The same text appended to Text. Its length is counted first and the
// characters are written in place: digits put together on the stack and
// copied after would be read back before the processor has them there.
Q_ALWAYS_INLINE void AppendIntegerText(QString &Text, qint64 Value) {
  const quint64 magnitude = Value < 0 ? quint64(0) - quint64(Value) : quint64(Value);
  const qsizetype n = DecimalDigitCount(magnitude) + (Value < 0 ? 1 : 0);
  IntegerChars(Value, AppendRoom(Text, n) + n);
}
// The text of a record's decimal value: the packed form, or the server's
// text where the record keeps that (see StoreDecimalText).
QString BcdToDecimalText(const uint8_t *Bcd);
// A decimal kept as the server's text (see StoreDecimalText) has a tag
// byte first: this bit (which the precision of the packed form never has)
// and the text's length, at most DecimalTextMax.
constexpr uint8_t DecimalTextTag = 0x80;
constexpr int DecimalTextMax = FmtBcdDataSize - 1;
// AppendDecimalText of the packed form.
void AppendPackedDecimalText(QString &Text, const uint8_t *Bcd);
// The same text appended to Text: a kept text as its characters, inline
// (a grid asks for every row).
inline void AppendDecimalText(QString &Text, const uint8_t *Bcd) {
  if (Bcd[0] & DecimalTextTag) { // as StoredDecimalText reads it
    AppendAscii(Text, reinterpret_cast<const char *>(Bcd + 1),
                std::min<int>(Bcd[0] & ~DecimalTextTag, DecimalTextMax));
    return;
  }
  AppendPackedDecimalText(Text, Bcd);
}
// Keeps a decimal's text in a record's value of DataSize bytes in place of
// its packed form, where the text is the one the packed form would read
// back as and fits; false (nothing written) otherwise. Every reader of the
// value above takes either form.
bool StoreDecimalText(QByteArrayView Text, uint8_t *Value, int DataSize);
// The text of a value kept so; false for the packed form.
bool StoredDecimalText(const uint8_t *Value, QByteArrayView &Text);
// Negative, zero or positive as A is below, equal to or above B.
int CompareDecimalText(const QString &A, const QString &B);
