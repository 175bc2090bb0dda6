#pragma once

#include "platform/office/CompoundFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The lowest layer of the spreadsheet (BIFF8) writer: the workbook stream in
// its compound file, and one record that writes itself, split into CONTINUE
// records where its data exceed one record. The import library declares
// classes of the same names; the writer's live in this namespace.
namespace Outfeed4Xls {

// The spreadsheet writer's own failures ("String too large!" and the like).
class ExlsFileError : public Exception {
public:
  using Exception::Exception;
};

constexpr quint16 kBiffContinue = 0x003C;
// Data bytes per record; the format would allow 8224, the writer keeps 8220.
constexpr int kBiffChunk = 8220;

// One record under construction: an identifier and a zero-filled data
// buffer that the record owns. A record may be refilled and saved again.
class TbiffRecord {
public:
  TbiffRecord(quint16 id, int dataSize);
  virtual ~TbiffRecord();

  quint16 ID() const { return FID; }
  // The bytes Save writes; a drawing group may exceed 65535.
  virtual int GetDataSize() const { return static_cast<int>(FData.size()); }
  quint8 *Data() { return reinterpret_cast<quint8 *>(FData.data()); }
  const quint8 *Data() const { return reinterpret_cast<const quint8 *>(FData.constData()); }

  // Writes the record to the stream (nothing without a stream). A short
  // write raises Exception "Error writing output file"; what was written
  // before stays in the stream.
  void Save(TStream *stream) const;
  void Clear();

protected:
  quint16 Word(int offset) const;
  void SetWordAt(int offset, quint16 value);
  quint32 DWord(int offset) const;
  void SetDWordAt(int offset, quint32 value);
  quint8 Byte(int offset) const { return Data()[offset]; }
  void SetByte(int offset, quint8 value) { Data()[offset] = value; }
  // UTF-16 code units at the offset, as many as `length` says.
  QString Text(int offset, int length) const;
  void SetText(int offset, int length, const QString &value);

  quint16 FID;
  QByteArray FData;
};

// The drawing group, which embeds whole pictures: its size is 32 bits.
class TbiffMSODrawingGroup : public TbiffRecord {
public:
  TbiffMSODrawingGroup(quint16 id, int dataSize) : TbiffRecord(id, dataSize) {}
};

// Writes all bytes or raises Exception "Error writing output file".
void WriteChecked(TStream *stream, const void *data, qint64 count);

// Stores a 16-bit value at the byte offset of the buffer, low byte first.
void SetWord(void *buffer, int offset, quint16 value);

// The column number of a column name of letters, A = 1, AA = 27, ABC = 731
// (base 26); another character than A-Z counts as 0, an empty name gives 0.
int ColumnNameToNumber(const QString &name);

// Creates the compound file (an existing file is replaced) and its
// "Workbook" stream; records go to `stream`, which lives until the
// returned writer is closed.
std::unique_ptr<TCompoundFileWriter> OpenWorkbookStream(const QString &fileName, TStream *&stream);

} // namespace Outfeed4Xls
