// TZDataset: saving the rows to a text stream and loading them back, and
// the blob streams of its fields.

#include "dataaccess/dataset/ZQuery.h"

#include "dataaccess/dataset/ZBlobStream.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {
// Written bare on export and matched in any letter case on import. A text value that happens to
// read NULL goes out in quotes, so the two stay apart.
const QString kNull = QStringLiteral("NULL");
} // namespace

// ---------------------------------------------------------------------------
// Text export and import

namespace {
// Line breaks become the two-character forms \n and \r, so a saved row stays on one line and
// LoadFromStream can cut its input at line feeds before it looks at quotes. Quotes and backslashes
// get a backslash in front: it's becomes it\'s.
QString EscapeExport(const QString &s) {
  QString r;
  r.reserve(s.size() + 8);
  for (const QChar c : s) {
    switch (c.unicode()) {
    case '"':
    case '\'':
    case '\\':
      r += u'\\';
      r += c;
      break;
    case 0:
      r += QStringLiteral("\\0");
      break;
    case 10:
      r += QStringLiteral("\\n");
      break;
    case 13:
      r += QStringLiteral("\\r");
      break;
    case 26:
      r += QStringLiteral("\\Z");
      break;
    default:
      r += c;
    }
  }
  return r;
}

QString UnescapeImport(const QString &s) {
  QString inner = s.mid(1, s.endsWith(u'\'') && s.size() > 1 ? s.size() - 2 : s.size() - 1);
  QString r;
  for (int i = 0; i < inner.size(); ++i) {
    QChar c = inner[i];
    if (c == u'\\' && i + 1 < inner.size()) {
      const QChar n = inner[++i];
      r += n == u'0'   ? QChar(0)
           : n == u'Z' ? QChar(26)
           : n == u'n' ? QChar(10)
           : n == u'r' ? QChar(13)
                       : n;
    } else if (c == u'\'' && i + 1 < inner.size() && inner[i + 1] == u'\'') {
      r += c;
      ++i;
    } else {
      r += c;
    }
  }
  return r;
}
} // namespace

void TZDataset::SaveToStream(TStream *Stream) {
  // The loop below walks only the buffer, so rows not fetched by then would be missing from the
  // output.
  FetchRemainingRows(true);
  bool first = true;
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < FSqlBuffer->Count(); ++i) {
    if (!IsRecordVisible(i))
      continue;
    const PRecordData r = FSqlBuffer->GetItem(i);
    QStringList values;
    for (int c = 0; c < fields->Count(); ++c) {
      const PFieldDesc d = fields->GetItem(c);
      if (FSqlBuffer->GetFieldNull(d, r)) {
        values << kNull;
        continue;
      }
      const QVariant v = BufferToPlatform(d, r);
      switch (d->FieldType) {
      case ftSmallint:
      case ftInteger:
      case ftFloat:
      case ftCurrency:
      case ftBCD:
      case ftAutoInc:
      case ftLargeint:
        values << FieldValueText(d, r);
        break;
      default: {
        QString text;
        // Latin-1 turns each byte into exactly one character, so binary values pass through the
        // text form without losing bytes.
        if (v.typeId() == QMetaType::QByteArray)
          text = d->FieldType == ftMemo || d->FieldType == ftFmtMemo
                     ? Utf8ToText(v.toByteArray())
                     : QString::fromLatin1(v.toByteArray());
        else
          text = FieldValueText(d, r);
        values << u'\'' + EscapeExport(text) + u'\'';
      }
      }
    }
    // The break goes before each written row except the first, so the output has no trailing break
    // and hidden rows leave no blank lines.
    const QByteArray line =
        ((first ? QString() : QStringLiteral("\r\n")) + values.join(u',')).toUtf8();
    Stream->WriteBuffer(line.constData(), line.size());
    first = false;
  }
}

void TZDataset::SaveToFile(const QString &FileName) {
  TFileStream f(FileName, fmCreate);
  SaveToStream(&f);
}

// Values are matched to fields by position, so the column order must be that of SqlFields, as
// SaveToStream writes it. A row whose key is already in the dataset is edited; any other is
// appended.
void TZDataset::LoadFromStream(TStream *Stream) {
  DisableControls();
  const TBookmark mark = GetBookmark();
  // Runs on success and on failure alike, which keeps DisableControls and EnableControls paired.
  // The old position is restored only while its bookmark is still valid.
  auto finish = [&] {
    if (!mark.isEmpty() && BookmarkValid(mark))
      GotoBookmark(mark);
    EnableControls();
  };
  try {
    QByteArray all;
    char buf[65536];
    for (;;) {
      const qint64 n = Stream->Read(buf, sizeof buf);
      if (n <= 0)
        break;
      all.append(buf, static_cast<int>(n));
    }
    TSqlFields *fields = FSqlBuffer->SqlFields();
    TTempRecord scratch(FCacheBuffer.get());
    // Cutting the raw bytes is sound because UTF-8 never uses the line feed byte inside a longer
    // character. Carriage returns are dropped, so both kinds of line ending load.
    for (QByteArray raw : all.split('\n')) {
      raw.replace('\r', QByteArray());
      const QString line = QString::fromUtf8(raw);
      if (line.trimmed().isEmpty())
        continue;
      // Split on , or ; outside quotes and brackets.
      QStringList parts;
      QString cur;
      int depth = 0;
      bool quoted = false;
      for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
          cur += c;
          // The character after a backslash is taken along unseen, so \' does not end the quoted
          // part. The backslash itself stays in the value for UnescapeImport to resolve.
          if (c == u'\\' && i + 1 < line.size())
            cur += line[++i];
          else if (c == u'\'')
            quoted = false;
          continue;
        }
        if (c == u'\'')
          quoted = true;
        else if (c == u'(')
          ++depth;
        else if (c == u')')
          --depth;
        // A separator counts only at bracket depth 0: 1,'a,b',f(2,3) gives the three parts 1,
        // 'a,b' and f(2,3).
        if ((c == u',' || c == u';') && depth == 0) {
          parts << cur;
          cur.clear();
          continue;
        }
        cur += c;
      }
      parts << cur;
      // One scratch record serves all lines, so the previous line's values must go before it is
      // filled again.
      FCacheBuffer->FreeRecord(scratch.Get(), true);
      for (int k = 0; k < fields->Count() && k < parts.size(); ++k) {
        const QString v = parts[k].trimmed();
        // Tested before the quotes come off: an empty place or a bare NULL stores nothing, while
        // '' is stored as an empty string and 'NULL' as text.
        if (v.isEmpty() || v.compare(kNull, Qt::CaseInsensitive) == 0)
          continue;
        StoreServerText(fields->GetItem(k), v.startsWith(u'\'') ? UnescapeImport(v) : v,
                        scratch.Get());
      }
      QString keyFields;
      QVariant keyValues;
      FormKeyValuesOf(scratch.Get(), true, keyValues, keyFields);
      int pos = -1;
      if (!keyFields.isEmpty())
        pos = LocateRecordIndex(keyFields, keyValues, 0);
      if (pos >= 0) {
        // The located index counts from 0 and record numbers from 1, so index 4 is record 5.
        SetRecNo(pos + 1);
        Edit();
      } else {
        Append();
      }
      for (int k = 0; k < fields->Count(); ++k) {
        const PFieldDesc d = fields->GetItem(k);
        // Fields that are NULL in the scratch record are passed over and leave the edit buffer as
        // it is.
        if (d->FieldObj && d->FieldNo >= 0 && !FSqlBuffer->GetFieldNull(d, scratch.Get()))
          FActiveBuffer.Values[d->FieldNo] = BufferToPlatform(d, scratch.Get());
      }
      // The values went straight into the buffer and not through the field objects, so the
      // modified flag is set by hand before Post.
      SetModified(true);
      Post();
    }
  } catch (...) {
    // Rows posted before the failure are not taken back here.
    finish();
    throw;
  }
  finish();
}

void TZDataset::LoadFromFile(const QString &FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(&f);
}

// ---------------------------------------------------------------------------
// Blob streams

namespace {

// What a blob stream of the dataset works on: the current record in browse
// state, or a record of its own holding the field's value while a record is
// edited (written back into the edited record when the stream closes).
class TDatasetBlobLink : public IZBlobStreamDataset {
public:
  TDatasetBlobLink(TZDataset *Dataset, TField *Field, PRecordData Record, bool Editing,
                   std::function<void(PRecordData)> WriteBack)
      : FDataset(Dataset), FField(Field), FRecord(Record), FEditing(Editing),
        FWriteBack(std::move(WriteBack)) {}

  TSqlBuffer *SqlBuffer() const override { return FDataset->SqlBuffer(); }
  TSqlBuffer *CacheBuffer() const override { return FDataset->CacheBuffer(); }
  PRecordData ActiveRecord() const override { return FRecord; }
  bool IsEditing() const override { return FEditing; }
  // The link serves a single field, so one flag is enough and the argument is ignored.
  bool FieldModified(const TField *) const override { return FModified; }
  void SetFieldModified(TField *) override { FModified = true; }
  // In browse state there is no write-back function and the call does nothing.
  void FieldChanged(TField *) override {
    if (FWriteBack)
      FWriteBack(FRecord);
  }
  TDirTransact *DirTransact() const override {
    return FDataset->Transaction() ? FDataset->Transaction()->Handle() : nullptr;
  }
  // The dataset is the error's sender.
  void HandleException(const Exception &) override {
    // current_exception returns the error only while it is being handled, so this has to be called
    // from within a catch block.
    HandleApplicationException(FDataset, std::current_exception());
  }

private:
  TZDataset *FDataset;
  TField *FField;
  // Not owned: either the dataset's current record or the one kept alive by TBlobLinkHolder.
  PRecordData FRecord;
  bool FEditing;
  bool FModified = false;
  std::function<void(PRecordData)> FWriteBack;
};

// Owns the stream's link (and the record of an edited value); the link is
// made before the stream and outlives it.
struct TBlobLinkHolder {
  std::unique_ptr<TDatasetBlobLink> Link;
  std::shared_ptr<void> Record;
};

// The holder must stay the first base. Bases are built in order and destroyed in reverse, so the
// link and record exist before the stream part starts and are still there while it closes and
// writes back.
class TDatasetMemoStream : private TBlobLinkHolder, public TZMemoStream {
public:
  TDatasetMemoStream(TBlobLinkHolder Holder, TField *Field, TBlobStreamMode Mode)
      : TBlobLinkHolder(std::move(Holder)), TZMemoStream(Field, Link.get(), Mode) {}
};

class TDatasetBlobStream : private TBlobLinkHolder, public TZBlobStream {
public:
  TDatasetBlobStream(TBlobLinkHolder Holder, TField *Field, TBlobStreamMode Mode, TDirBlob *Blob)
      : TBlobLinkHolder(std::move(Holder)), TZBlobStream(Field, Link.get(), Mode, Blob) {}
};

} // namespace

// Gives nullptr for a field without a descriptor. The edit state decides which record the stream
// works on, and that record's blob type then decides between a memo and a blob stream.
std::unique_ptr<TStream> TZDataset::CreateBlobStream(TField *Field, TBlobStreamMode Mode) {
  const TFieldDesc *d = FieldDescOf(Field);
  if (!d)
    return nullptr;
  const bool editing = State() == dsEdit || State() == dsInsert;
  PRecordData record = nullptr;
  TBlobLinkHolder holder;
  std::function<void(PRecordData)> writeBack;
  if (editing && HasActiveRecord()) {
    // The edited value lives in the platform's record: the stream gets a
    // record of its own and gives the value back when it closes.
    auto *bytes = new uint8_t[FSqlBuffer->RecBufSize()]();
    record = reinterpret_cast<PRecordData>(bytes);
    FCacheBuffer->InitRecord(record);
    // The blob type is carried over from the current record because the choice between external
    // and internal further down reads it from this new record.
    if (const PRecordData current = CurrentRecord())
      TSqlBuffer::RecordBlob(d, record)->BlobType =
          TSqlBuffer::IsBlobType(d->FieldType) ? TSqlBuffer::RecordBlob(d, current)->BlobType
                                               : btInternal;
    PlatformToBuffer(d, FActiveBuffer.Values.value(d->FieldNo), record);
    TSqlBuffer *cache = FCacheBuffer.get();
    // FreeRecord has to run before the bytes are deleted, since it works on the record inside
    // them. The deleter holds a plain pointer to the cache buffer, so the stream must be destroyed
    // before the dataset is.
    holder.Record = std::shared_ptr<void>(bytes, [cache, record](void *p) {
      cache->FreeRecord(record, false);
      delete[] static_cast<uint8_t *>(p);
    });
    writeBack = [this, d, Field](PRecordData Record) {
      if (d->FieldNo >= 0 && d->FieldNo < FActiveBuffer.Values.size())
        FActiveBuffer.Values[d->FieldNo] = BufferToPlatform(d, Record);
      SetModified(true);
      DataEvent(deFieldChange, reinterpret_cast<qintptr>(Field));
    };
  } else {
    record = CurrentRecord();
  }
  // Without a current record the caller gets an empty stream to read, not a null pointer.
  if (!record)
    return std::make_unique<TMemoryStream>();
  holder.Link = std::make_unique<TDatasetBlobLink>(this, Field, record, editing, writeBack);
  // Wide memos take the memo stream whatever their blob type says.
  const bool external = d->FieldType != ftWideMemo && TSqlBuffer::IsBlobType(d->FieldType) &&
                        TSqlBuffer::RecordBlob(d, record)->BlobType != btInternal;
  if (external) {
    // During a redraw the server is not asked for the blob.
    if (SkipBlobs && Mode == bmRead)
      return std::make_unique<TStringStream>(QStringLiteral("stub"));
    TDirBlob *blob = FQuery->CreateBlobObject();
    if (!blob)
      return nullptr;
    blob->SetHandle(TSqlBuffer::RecordBlob(d, record)->Handle);
    return std::make_unique<TDatasetBlobStream>(std::move(holder), Field, Mode, blob);
  }
  return std::make_unique<TDatasetMemoStream>(std::move(holder), Field, Mode);
}
