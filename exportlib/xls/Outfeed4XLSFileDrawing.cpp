// The Office drawing records of the spreadsheet writer.

#include "exportlib/xls/Outfeed4XLSFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Outfeed4Xls {

namespace {

// Only grows the buffer. The bytes gained by resize are not initialised, so whoever reserves them
// has to write each one.
void Reserve(QByteArray &buffer, qint64 end) {
  if (buffer.size() < end)
    buffer.resize(end);
}

void Put16(QByteArray &b, qint64 &at, quint16 v) {
  Reserve(b, at + 2);
  // The pointer is taken after Reserve, because growing can move the bytes.
  qToLittleEndian(v, b.data() + at);
  at += 2;
}

void Put32(QByteArray &b, qint64 &at, quint32 v) {
  Reserve(b, at + 4);
  qToLittleEndian(v, b.data() + at);
  at += 4;
}

void PutZeros(QByteArray &b, qint64 &at, qint64 count) {
  Reserve(b, at + count);
  std::memset(b.data() + at, 0, count);
  at += count;
}

// The instance written for each listed picture type; another type keeps the one given to the
// constructor.
quint16 BlipInstance(quint32 type, quint16 given) {
  switch (type) {
  case kBlipWmf:
    return 0x216;
  case kBlipEmf:
    return 0x3D4;
  case kBlipJpeg:
    return 0x46A;
  case kBlipPng:
    return 0x6E0;
  case kBlipDib:
    return 0x7A8;
  default:
    return given;
  }
}

// A bitmap file's 14-byte file header is not part of the stored picture.
qint64 PictureOffset(quint32 type) {
  return type == kBlipDib ? 14 : 0;
}

} // namespace

TmsoObject::~TmsoObject() = default;

void TmsoObject::PutHeader(QByteArray &buffer, qint64 &position, quint16 type,
                           quint32 length) const {
  // The version sits in the low four bits and the instance in the twelve above: version 2 with
  // instance 1 gives 0x0012.
  Put16(buffer, position, quint16(FVersion + 16 * FInstance));
  Put16(buffer, position, type);
  Put32(buffer, position, length);
}

void TmsoObject::Save(TStream *stream) {
  QByteArray bytes;
  qint64 position = 0;
  AssignToByteArray(bytes, position);
  WriteChecked(stream, bytes.constData(), position);
}

quint32 TmsoContainer::Size() const {
  quint32 size = 8;
  for (const auto &child : FChildren)
    size += child->Size();
  return size;
}

void TmsoContainer::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  Reserve(buffer, position + Size());
  PutHeader(buffer, position, FFBT, DataSize() + FAddSize);
  for (const auto &child : FChildren)
    child->AssignToByteArray(buffer, position);
}

namespace {

// Counts the group shape too and rounds up: 1023 shapes fill one cluster, 1024 need two, and a
// drawing without shapes still takes one.
quint32 ClustersFor(quint32 shapes) {
  return (shapes + 1 + kShapeIdCluster - 1) / kShapeIdCluster;
}

} // namespace

quint32 TmsoDgg::Size() const {
  quint32 clusters = 0;
  for (quint32 n : FShapes)
    clusters += ClustersFor(n);
  return 8 + 16 + 8 * clusters;
}

// Starts at cluster 1 and skips the clusters of the drawings before `index`. For the list {1500,
// 3} drawing 0 starts at 1024 and takes two clusters, so drawing 1 starts at 3 * 1024 = 3072.
// TxlsMSODrawing has to be given the same ids, or its shapes disagree with this atom.
quint32 TmsoDgg::FirstShapeId(const std::vector<quint32> &shapes, size_t index) {
  quint32 cluster = 1;
  for (size_t i = 0; i < index && i < shapes.size(); ++i)
    cluster += ClustersFor(shapes[i]);
  return cluster * kShapeIdCluster;
}

void TmsoDgg::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  quint32 clusters = 0, saved = 0;
  for (quint32 n : FShapes) {
    clusters += ClustersFor(n);
    saved += n + 1;
  }
  const quint32 last = FShapes.empty() ? kShapeIdCluster
                                       : FirstShapeId(FShapes, FShapes.size() - 1) + FShapes.back();
  PutHeader(buffer, position, 0xF006, DataSize());
  // For {1500, 3} the last id is 3072 + 3 = 3075, and the four values are 3076, 4, 1505 and 2.
  for (quint32 v : {last + 1, clusters + 1, saved, quint32(FShapes.size())})
    Put32(buffer, position, v);
  // Each cluster: its drawing and how many of its ids are taken.
  for (size_t d = 0; d < FShapes.size(); ++d)
    for (quint32 left = FShapes[d] + 1; left > 0;) {
      // {1500, 3} gives the entries (1, 1024), (1, 477) and (2, 4): three, matching the clusters
      // that Size has counted into the header's length.
      const quint32 used = std::min(left, kShapeIdCluster);
      Put32(buffer, position, quint32(d + 1));
      Put32(buffer, position, used);
      left -= used;
    }
}

void TmsoDg::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF008, DataSize());
  Put32(buffer, position, FCount);
  Put32(buffer, position, FLastId);
}

void TmsoSpgr::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF009, DataSize());
  PutZeros(buffer, position, 16);
}

void TmsoSp::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF00A, DataSize());
  Put32(buffer, position, FID);
  Put32(buffer, position, FFlags);
}

// A property takes 6 bytes in the table, and a complex one adds Value bytes behind it. The text
// constructor sets Value to 2 * length + 2, so 8 for three code units, which is what
// AssignToByteArray writes for the text and its NUL.
quint32 TmsoOPT::Size() const {
  quint32 size = 8;
  for (const TmsoOPTData &v : FValues)
    size += 6 + (v.Complex() ? v.Value : 0);
  return size;
}

void TmsoOPT::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  // Has to precede PutHeader, which writes FInstance; a value set earlier is replaced.
  FInstance = static_cast<quint16>(FValues.size());
  Reserve(buffer, position + Size());
  PutHeader(buffer, position, 0xF00B, DataSize());
  for (const TmsoOPTData &v : FValues) {
    Put16(buffer, position, v.Options);
    Put32(buffer, position, v.Value);
  }
  // The texts come after the whole table and in its order, since an entry holds only a length and
  // no position.
  for (const TmsoOPTData &v : FValues) {
    if (!v.Complex())
      continue;
    for (QChar c : v.StrValue)
      Put16(buffer, position, c.unicode());
    Put16(buffer, position, 0);
  }
}

void TmsoClientAnchor::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF010, DataSize());
  for (quint16 v :
       {FAnchor.Options, FAnchor.Col1, FAnchor.Col1Offset, FAnchor.Row1, FAnchor.Row1Offset,
        FAnchor.Col2, FAnchor.Col2Offset, FAnchor.Row2, FAnchor.Row2Offset})
    Put16(buffer, position, v);
}

void TmsoClientData::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF011, 0);
}

void TmsoClientTextBox::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF00D, 0);
}

TmsoBLIPData::TmsoBLIPData(quint16 version, quint16 instance, const QString &fileName,
                           quint32 pictureType)
    : TmsoObject(version, instance), FFileName(fileName), FPictureType(pictureType) {
  const QFileInfo info(fileName);
  // Measured once, here, and relied on by the sizes and lengths written later. A bitmap file of
  // 1014 bytes gives 1000; a missing file, or a bitmap of 14 bytes or fewer, gives 0.
  const qint64 size = info.isFile() ? info.size() - PictureOffset(pictureType) : 0;
  FPictureSize = size > 0 ? quint32(size) : 0;
}

void TmsoBLIPData::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  FInstance = BlipInstance(FPictureType, FInstance);
  // Room for the whole record is made now because the file is read straight into the buffer,
  // without a Put helper that would grow it.
  Reserve(buffer, position + Size());
  PutHeader(buffer, position, quint16(0xF018 + FPictureType), FPictureSize + 17);
  PutZeros(buffer, position, 17);
  // The picture as its size was taken: a file changed since then is cut or
  // padded, so the records around it keep their lengths.
  QFile file(FFileName);
  qint64 got = 0;
  // If opening or seeking fails, got stays 0, and a failed read's -1 is raised to 0; the memset
  // then fills the picture with zeros.
  if (FPictureSize > 0 && file.open(QIODevice::ReadOnly) && file.seek(PictureOffset(FPictureType)))
    got = std::max<qint64>(file.read(buffer.data() + position, FPictureSize), 0);
  std::memset(buffer.data() + position + got, 0, FPictureSize - got);
  position += FPictureSize;
}

void TmsoBSEData::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  FInstance = static_cast<quint16>(FPictureType);
  PutHeader(buffer, position, 0xF007, DataSize());
  Reserve(buffer, position + 2);
  buffer[position++] = char(FPictureType);
  buffer[position++] = char(FPictureType);
  PutZeros(buffer, position, 16);
  Put16(buffer, position, 0x00FF);
  // The full length of the BLIP record: 8 bytes of header, 17 of prefix and the picture. Size()
  // would not do here, as this class overrides it with its own 44.
  Put32(buffer, position, FPictureSize + 25);
  Put32(buffer, position, FRefCount);
  Put32(buffer, position, 0);
  Reserve(buffer, position + 4);
  buffer[position++] = 0;
  buffer[position++] = 0;
  buffer[position++] = 0x3E;
  buffer[position++] = 0x02;
}

void TmsoSplitMenuColors::AssignToByteArray(QByteArray &buffer, qint64 &position) {
  PutHeader(buffer, position, 0xF11E, DataSize());
  for (quint32 v : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u})
    Put32(buffer, position, v);
}

// Builds the fixed nesting: the drawing container holds the Dg atom and the group container, which
// holds the group shape's own container. shapeCount is used only here and Add does not update it,
// so it must match the shapes added later. One shape with group id 1024 gives a count of 2 and a
// last id of 1025.
TxlsMSODrawing::TxlsMSODrawing(quint16 drawingId, quint32 groupShapeId, quint32 shapeCount) {
  FDgContainer = std::make_unique<TmsoContainer>(0xF002, 15, 0);
  FDgContainer->Add(
      std::make_unique<TmsoDg>(0, drawingId, shapeCount + 1, groupShapeId + shapeCount));
  // A plain pointer to a child that FDgContainer owns; it stays valid as long as that container
  // does.
  FSpgrContainer = FDgContainer->Add(std::make_unique<TmsoContainer>(0xF003, 15, 0));
  TmsoContainer *group = FSpgrContainer->Add(std::make_unique<TmsoContainer>(0xF004, 15, 0));
  group->Add(std::make_unique<TmsoSpgr>(1, 0));
  group->Add(std::make_unique<TmsoSp>(2, 0, groupShapeId, 5));
}

TxlsMSODrawing::~TxlsMSODrawing() = default;

// For index 0 this also sets AddSize on both containers, so every shape must be added and filled
// in before record 0 is sized. Unextended, the containers take 80 bytes: with shapes of 100 and
// 120 bytes the result is 180, while the outer header announces 72 + 220 = 292. An index without a
// shape makes at() throw, as does index 0 on an empty drawing.
quint32 TxlsMSODrawing::GetSize(int index) {
  if (index != 0)
    return FData.at(index)->Size();
  quint32 shapes = 0;
  for (const auto &shape : FData)
    shapes += shape->Size();
  FDgContainer->SetAddSize(shapes);
  FSpgrContainer->SetAddSize(shapes);
  return FData.at(0)->Size() + FDgContainer->Size();
}

void TxlsMSODrawing::Save(TStream *stream, int index) {
  // Comes before the containers are written, because their headers use the AddSize that GetSize
  // stores.
  const quint32 size = GetSize(index);
  QByteArray bytes;
  qint64 position = 0;
  Put16(bytes, position, kBiffMsoDrawing);
  Put16(bytes, position, quint16(size));
  if (index == 0)
    FDgContainer->AssignToByteArray(bytes, position);
  FData.at(index)->AssignToByteArray(bytes, position);
  WriteChecked(stream, bytes.constData(), position);
}

} // namespace Outfeed4Xls
