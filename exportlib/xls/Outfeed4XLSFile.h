#pragma once

#include "exportlib/xls/Outfeed4XLSCommon.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The workbook-global records the spreadsheet writer builds as objects
// (typed fields over fixed places of a record's data), the column widths of
// a sheet, and the shared string table.
namespace Outfeed4Xls {

constexpr quint16 kBiffFont = 0x0031;
constexpr quint16 kBiffFormat = 0x041E;
constexpr quint16 kBiffXF = 0x00E0;
constexpr quint16 kBiffStyle = 0x0293;
constexpr quint16 kBiffBoundSheet = 0x0085;
constexpr quint16 kBiffCountry = 0x008C;
constexpr quint16 kBiffSupbook = 0x01AE;
constexpr quint16 kBiffExternSheet = 0x0017;
constexpr quint16 kBiffMsoDrawingGroup = 0x00EB;
constexpr quint16 kBiffColInfo = 0x007D;
constexpr quint16 kBiffSST = 0x00FC;

// FONT: 16 bytes and the name's UTF-16 code units. The setters do not
// check; set NameLen from the very name given to SetName next.
class TbiffFont : public TbiffRecord {
public:
  explicit TbiffFont(int nameLength) : TbiffRecord(kBiffFont, 16 + 2 * nameLength) {}
  quint16 Height() const { return Word(0); }
  void SetHeight(quint16 v) { SetWordAt(0, v); }
  quint16 Option() const { return Word(2); }
  void SetOption(quint16 v) { SetWordAt(2, v); }
  quint16 PaletteIndex() const { return Word(4); }
  void SetPaletteIndex(quint16 v) { SetWordAt(4, v); }
  quint16 Boldness() const { return Word(6); }
  void SetBoldness(quint16 v) { SetWordAt(6, v); }
  quint16 Script() const { return Word(8); }
  void SetScript(quint16 v) { SetWordAt(8, v); }
  quint8 Underline() const { return Byte(10); }
  void SetUnderline(quint8 v) { SetByte(10, v); }
  quint8 Family() const { return Byte(11); }
  void SetFamily(quint8 v) { SetByte(11, v); }
  quint8 Charset() const { return Byte(12); }
  void SetCharset(quint8 v) { SetByte(12, v); }
  quint8 NotUsed() const { return Byte(13); }
  void SetNotUsed(quint8) { SetByte(13, 0); }
  quint8 NameLen() const { return Byte(14); }
  void SetNameLen(quint8 v) { SetByte(14, v); }
  quint8 NameOpt() const { return Byte(15); }
  void SetNameOpt(quint8 v) { SetByte(15, v); }
  QString Name() const { return Text(16, NameLen()); }
  void SetName(const QString &v) { SetText(16, NameLen(), v); }
};

// FORMAT: a format index and its format string.
class TbiffFormat : public TbiffRecord {
public:
  explicit TbiffFormat(int formatLength) : TbiffRecord(kBiffFormat, 5 + 2 * formatLength) {}
  quint16 FormatID() const { return Word(0); }
  void SetFormatID(quint16 v) { SetWordAt(0, v); }
  quint16 FormatLen() const { return Word(2); }
  void SetFormatLen(quint16 v) { SetWordAt(2, v); }
  quint8 FormatOpt() const { return Byte(4); }
  void SetFormatOpt(quint8 v) { SetByte(4, v); }
  QString Format() const { return Text(5, FormatLen()); }
  void SetFormat(const QString &v) { SetText(5, FormatLen(), v); }
};

// XF: the raw words of a cell format; the cell formats compose their bits.
class TbiffXF : public TbiffRecord {
public:
  TbiffXF() : TbiffRecord(kBiffXF, 20) {}
  quint16 FontIndex() const { return Word(0); }
  void SetFontIndex(quint16 v) { SetWordAt(0, v); }
  quint16 FormatIndex() const { return Word(2); }
  void SetFormatIndex(quint16 v) { SetWordAt(2, v); }
  quint16 Data1() const { return Word(4); }
  void SetData1(quint16 v) { SetWordAt(4, v); }
  quint16 Data2() const { return Word(6); }
  void SetData2(quint16 v) { SetWordAt(6, v); }
  quint16 Data3() const { return Word(8); }
  void SetData3(quint16 v) { SetWordAt(8, v); }
  quint16 Data4() const { return Word(10); }
  void SetData4(quint16 v) { SetWordAt(10, v); }
  quint16 Data5() const { return Word(12); }
  void SetData5(quint16 v) { SetWordAt(12, v); }
  quint32 Data6() const { return DWord(14); }
  void SetData6(quint32 v) { SetDWordAt(14, v); }
  quint16 Data7() const { return Word(18); }
  void SetData7(quint16 v) { SetWordAt(18, v); }
};

// STYLE: the writer copies the four bytes of a built-in style into Data().
class TbiffStyle : public TbiffRecord {
public:
  TbiffStyle() : TbiffRecord(kBiffStyle, 4) {}
};

// BOUNDSHEET: where a sheet's BOF lies in the stream, and the sheet's name.
class TbiffBoundSheet : public TbiffRecord {
public:
  explicit TbiffBoundSheet(int nameLength) : TbiffRecord(kBiffBoundSheet, 8 + 2 * nameLength) {}
  quint32 BOFPos() const { return DWord(0); }
  void SetBOFPos(quint32 v) { SetDWordAt(0, v); }
  quint8 Visibility() const { return Byte(4); }
  void SetVisibility(quint8 v) { SetByte(4, v); }
  quint8 SheetType() const { return Byte(5); }
  void SetSheetType(quint8 v) { SetByte(5, v); }
  quint8 NameLen() const { return Byte(6); }
  void SetNameLen(quint8 v) { SetByte(6, v); }
  quint8 NameOpt() const { return Byte(7); }
  void SetNameOpt(quint8 v) { SetByte(7, v); }
  QString Name() const { return Text(8, NameLen()); }
  void SetName(const QString &v) { SetText(8, NameLen(), v); }
};

class TbiffCountry : public TbiffRecord {
public:
  TbiffCountry() : TbiffRecord(kBiffCountry, 4) {}
  quint16 CountryDef() const { return Word(0); }
  void SetCountryDef(quint16 v) { SetWordAt(0, v); }
  quint16 CountryWinIni() const { return Word(2); }
  void SetCountryWinIni(quint16 v) { SetWordAt(2, v); }
};

// The SUPBOOK that refers to the workbook's own sheets (marker 0x0401).
class TbiffSupbookInternal : public TbiffRecord {
public:
  TbiffSupbookInternal() : TbiffRecord(kBiffSupbook, 4) { SetWordAt(2, 0x0401); }
  quint16 SheetCount() const { return Word(0); }
  void SetSheetCount(quint16 v) { SetWordAt(0, v); }
};

// EXTERNSHEET: a count and that many 6-byte references, which the caller
// stores into Data() from offset 2.
class TbiffExternSheet : public TbiffRecord {
public:
  explicit TbiffExternSheet(int refCount) : TbiffRecord(kBiffExternSheet, 2 + 6 * refCount) {}
  quint16 RefCount() const { return Word(0); }
  void SetRefCount(quint16 v) { SetWordAt(0, v); }
};

// One column's layout: width in 1/256 of a zero's width, XF, option bits.
struct TxlsColInfo {
  quint16 Column = 0;
  quint16 Width = 0;
  quint16 XF = 0;
  quint16 Options = 0;
};

// The column widths of a sheet, written as one COLINFO record per column
// (first and last column equal), in column order.
class TxlsColInfoList {
public:
  int Add(const TxlsColInfo &item);
  void Sort();
  // Raises Exception "Error writing output file" on a short write.
  void Save(TStream *stream);

  int Count() const { return static_cast<int>(FItems.size()); }
  const TxlsColInfo &Item(int index) const { return FItems.at(index); }

private:
  std::vector<TxlsColInfo> FItems;
  bool FSorted = false;
};

// The shared string table: each distinct text once, in the order of first
// use, with the split of the SST into CONTINUE records planned while the
// texts come, so that Save writes in one pass and splits no string that
// fits a record.
class TsstStrings {
public:
  // Cut a text over 32767 code units instead of failing.
  bool AutoTruncateValue() const { return FAutoTruncateValue; }
  void SetAutoTruncateValue(bool value) { FAutoTruncateValue = value; }

  // The 0-based index of the text, added on its first use. Line breaks are
  // stored as LF. Raises ExlsFileError "String too large!" for a text over
  // 32767 code units without AutoTruncateValue, changing nothing.
  qint32 AddString(const QString &value);

  // Writes the SST and its CONTINUE records; once, after the last text.
  // Raises Exception "Error writing output file" on a short write.
  void Save(TStream *stream);

  qint32 TotalCount() const { return FTotalCount; }
  // How many texts AutoTruncateValue has cut.
  int CutCount() const { return FCutCount; }
  qint32 UniqueCount() const { return FUniqueCount; }
  int Count() const { return static_cast<int>(FPlain.size()); }
  const QString &String(int index) const { return FPlain.at(index); }
  // The planned data sizes of the SST record and of each CONTINUE after it.
  const std::vector<quint32> &ContinueList() const { return FContinueList; }

private:
  std::vector<QString> FPlain;
  QHash<QString, qint32> FIndex;
  int FCutCount = 0;
  std::vector<quint32> FContinueList;
  quint32 FCurrentSize = 8;
  qint32 FTotalCount = 0;
  qint32 FUniqueCount = 0;
  bool FAutoTruncateValue = false;
};

// ---- Office drawing records (notes, pictures, charts)

// One drawing record: an 8-byte header (version and instance, type, length)
// and its data. Save and AssignToByteArray give the same bytes.
class TmsoObject {
public:
  TmsoObject(quint16 version, quint16 instance) : FVersion(version), FInstance(instance) {}
  virtual ~TmsoObject();
  TmsoObject(const TmsoObject &) = delete;
  TmsoObject &operator=(const TmsoObject &) = delete;

  quint16 Version() const { return FVersion; }
  quint16 Instance() const { return FInstance; }
  void SetInstance(quint16 value) { FInstance = value; }
  // The whole record, header included.
  virtual quint32 Size() const = 0;
  quint32 DataSize() const { return Size() - 8; }
  // Writes the record into `buffer` (grown when short) from `position`,
  // which moves past the bytes written.
  virtual void AssignToByteArray(QByteArray &buffer, qint64 &position) = 0;
  // Raises Exception "Error writing output file" on a short write.
  void Save(TStream *stream);

protected:
  void PutHeader(QByteArray &buffer, qint64 &position, quint16 type, quint32 length) const;

  quint16 FVersion;
  quint16 FInstance;
};

// A record of records; AddSize covers content that later MSODRAWING records
// carry, so the header announces it while Size leaves it out.
class TmsoContainer : public TmsoObject {
public:
  TmsoContainer(quint16 fbt, quint16 version, quint16 instance)
      : TmsoObject(version, instance), FFBT(fbt) {}
  quint16 FBT() const { return FFBT; }
  quint32 AddSize() const { return FAddSize; }
  void SetAddSize(quint32 value) { FAddSize = value; }
  // Takes the child; the result is the child, for filling it in.
  template <class T> T *Add(std::unique_ptr<T> child) {
    T *raw = child.get();
    FChildren.push_back(std::move(child));
    return raw;
  }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TmsoObject *Child(int index) const { return FChildren.at(index).get(); }
  quint32 Size() const override;
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

private:
  quint16 FFBT;
  quint32 FAddSize = 0;
  std::vector<std::unique_ptr<TmsoObject>> FChildren;
};

// Shape ids come in clusters of 1024; each drawing takes whole clusters,
// the first from 1024 on, and its group shape takes the first id.
constexpr quint32 kShapeIdCluster = 1024;

// The drawing group atom: the drawings of the workbook in order, each by
// the number of its shapes (without its group shape).
class TmsoDgg : public TmsoObject {
public:
  TmsoDgg(quint16 version, quint16 instance, std::vector<quint32> shapesPerDrawing)
      : TmsoObject(version, instance), FShapes(std::move(shapesPerDrawing)) {}
  quint32 Size() const override;
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;
  // The group shape's id of drawing `index` (0-based) of such a list.
  static quint32 FirstShapeId(const std::vector<quint32> &shapesPerDrawing, size_t index);

private:
  std::vector<quint32> FShapes;
};

// A drawing's atom: its shape count (with the group shape) and last id;
// the instance is the drawing id.
class TmsoDg : public TmsoObject {
public:
  TmsoDg(quint16 version, quint16 instance, quint32 count, quint32 lastId)
      : TmsoObject(version, instance), FCount(count), FLastId(lastId) {}
  quint32 Size() const override { return 16; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

private:
  quint32 FCount;
  quint32 FLastId;
};

class TmsoSpgr : public TmsoObject {
public:
  using TmsoObject::TmsoObject;
  quint32 Size() const override { return 24; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;
};

// A shape: its id and flags; the instance is the shape type.
class TmsoSp : public TmsoObject {
public:
  TmsoSp(quint16 version, quint16 instance, quint32 id, quint32 flags)
      : TmsoObject(version, instance), FID(id), FFlags(flags) {}
  quint32 Size() const override { return 16; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

private:
  quint32 FID;
  quint32 FFlags;
};

// One property: an identifier with the picture (0x4000) and complex
// (0x8000) bits, and a value or, for a complex one, its text's byte length.
struct TmsoOPTData {
  TmsoOPTData(quint16 options, quint32 value) : Options(options), Value(value) {}
  // A complex property: the text and a terminating NUL.
  TmsoOPTData(quint16 options, const QString &text)
      : Options(options), Value(2 * quint32(text.size()) + 2), StrValue(text) {}
  bool Complex() const { return Options & 0x8000; }
  quint16 Options;
  quint32 Value;
  QString StrValue;
};

// A property table; its instance is the number of properties.
class TmsoOPT : public TmsoObject {
public:
  using TmsoObject::TmsoObject;
  int Add(const TmsoOPTData &value) {
    FValues.push_back(value);
    return static_cast<int>(FValues.size()) - 1;
  }
  const std::vector<TmsoOPTData> &Values() const { return FValues; }
  quint32 Size() const override;
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

private:
  std::vector<TmsoOPTData> FValues;
};

// Corners of a shape in cells and the offsets within them (1/1024 of the
// column width, 1/256 of the row height).
struct TMSO_Anchor {
  quint16 Options = 0, Col1 = 0, Col1Offset = 0, Row1 = 0, Row1Offset = 0, Col2 = 0, Col2Offset = 0,
          Row2 = 0, Row2Offset = 0;
};

class TmsoClientAnchor : public TmsoObject {
public:
  // Options: 0 move and size with the cells, 2 move only, 3 neither.
  TmsoClientAnchor(quint16 version, quint16 instance, quint16 options, const TMSO_Anchor &anchor)
      : TmsoObject(version, instance), FAnchor(anchor) {
    FAnchor.Options = options;
  }
  quint32 Size() const override { return 26; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

private:
  TMSO_Anchor FAnchor;
};

class TmsoClientData : public TmsoObject {
public:
  using TmsoObject::TmsoObject;
  quint32 Size() const override { return 8; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;
};

class TmsoClientTextBox : public TmsoObject {
public:
  using TmsoObject::TmsoObject;
  quint32 Size() const override { return 8; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;
};

// Picture types of the picture store.
enum : quint32 { kBlipWmf = 2, kBlipEmf = 3, kBlipJpeg = 5, kBlipPng = 6, kBlipDib = 7 };

// A picture from a file: the file's bytes (a bitmap without its 14-byte
// file header) behind a 17-byte prefix.
class TmsoBLIPData : public TmsoObject {
public:
  TmsoBLIPData(quint16 version, quint16 instance, const QString &fileName, quint32 pictureType);
  // The picture's bytes as stored; 0 when the file cannot be read.
  quint32 PictureSize() const { return FPictureSize; }
  quint32 Size() const override { return FPictureSize + 25; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

protected:
  QString FFileName;
  quint32 FPictureType;
  quint32 FPictureSize = 0;
};

// The picture store's entry for a picture; the picture itself is the
// BLIP record that follows it in the store.
class TmsoBSEData : public TmsoBLIPData {
public:
  TmsoBSEData(quint16 version, quint16 instance, const QString &fileName, quint32 pictureType,
              quint32 refCount)
      : TmsoBLIPData(version, instance, fileName, pictureType), FRefCount(refCount) {}
  quint32 Size() const override { return 44; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;

private:
  quint32 FRefCount;
};

class TmsoSplitMenuColors : public TmsoObject {
public:
  using TmsoObject::TmsoObject;
  quint32 Size() const override { return 24; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override;
};

// One sheet's drawing: the fixed Dg and group containers, and the shapes,
// each written as an MSODRAWING record of its own so that the OBJ and TXO
// records of a shape can go between them. Record 0 also carries the
// containers, whose lengths cover every shape written after them.
class TxlsMSODrawing {
public:
  // Drawing `drawingId` whose group shape has the id `groupShapeId` and
  // whose shapes take the ids after it.
  explicit TxlsMSODrawing(quint16 drawingId = 1, quint32 groupShapeId = kShapeIdCluster,
                          quint32 shapeCount = 1);
  ~TxlsMSODrawing();

  TmsoContainer *DgContainer() const { return FDgContainer.get(); }
  TmsoContainer *SpgrContainer() const { return FSpgrContainer; }
  template <class T> T *Add(std::unique_ptr<T> shape) {
    T *raw = shape.get();
    FData.push_back(std::move(shape));
    return raw;
  }
  int Count() const { return static_cast<int>(FData.size()); }

  quint32 GetSize(int index);
  // Raises Exception "Error writing output file" on a short write.
  void Save(TStream *stream, int index);

private:
  std::unique_ptr<TmsoContainer> FDgContainer;
  TmsoContainer *FSpgrContainer = nullptr;
  std::vector<std::unique_ptr<TmsoObject>> FData;
};

constexpr quint16 kBiffMsoDrawing = 0x00EC;

} // namespace Outfeed4Xls
