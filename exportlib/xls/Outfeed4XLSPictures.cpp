// Pictures declared once per workbook, the images that show them on the
// sheets, and where an image lands in the sheet's cells.

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/package/OfficeValues.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <mutex>

namespace Outfeed4Xls {

namespace {

// Spaces around the name are dropped and only the part after the last dot counts, so a.b.png gives
// PNG. A name without a dot gives an empty string, which both type lookups below take as unknown.
QString UpperExtension(const QString &fileName) {
  return QFileInfo(fileName.trimmed()).suffix().toUpper();
}

std::mutex &DecoderMutex() {
  static std::mutex m;
  return m;
}

// Read and written only under DecoderMutex. The slot starts empty, so XlsPictureDecoder returns
// null until a decoder is set.
std::shared_ptr<const IXlsPictureDecoder> &DecoderSlot() {
  static std::shared_ptr<const IXlsPictureDecoder> slot;
  return slot;
}

// The smallest "prefix%d" from 0 that no other item has (ignoring case).
template <class Taken> QString FreeName(const QString &prefix, Taken taken) {
  // Ends only once taken() answers false. With Picture_0 and Picture_2 present the result is
  // Picture_1.
  for (int n = 0;; ++n) {
    const QString name = prefix + QString::number(n);
    if (!taken(name))
      return name;
  }
}

// nearbyint follows the current floating-point rounding mode; in the default one a tie goes to the
// even number, so 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double v) {
  return std::nearbyint(v);
}

} // namespace

TxlsGraphicType GraphicTypeOfFile(const QString &fileName) {
  const QString ext = UpperExtension(fileName);
  if (ext == QLatin1String("WMF"))
    return gtWMF;
  if (ext == QLatin1String("EMF"))
    return gtEMF;
  if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
    return gtJPG;
  if (ext == QLatin1String("PNG"))
    return gtPNG;
  if (ext == QLatin1String("GIF"))
    return gtGIF;
  if (ext == QLatin1String("BMP") || ext == QLatin1String("QBMP"))
    return gtBMP;
  if (ext == QLatin1String("ICO"))
    return gtICO;
  return gtUnknown;
}

// Unlike GraphicTypeOfFile this knows no ICO and no QBMP: both end as ptUndefined.
TxlsPictureType GetPictureType(const QString &fileName) {
  const QString ext = UpperExtension(fileName);
  if (ext == QLatin1String("WMF"))
    return ptWMF;
  if (ext == QLatin1String("EMF"))
    return ptEMF;
  if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
    return ptJPEG;
  // A GIF is stored converted to PNG.
  if (ext == QLatin1String("PNG") || ext == QLatin1String("GIF"))
    return ptPNG;
  if (ext == QLatin1String("BMP"))
    return ptDIB;
  return ptUndefined;
}

void SetXlsPictureDecoder(std::shared_ptr<const IXlsPictureDecoder> decoder) {
  std::lock_guard lock(DecoderMutex());
  DecoderSlot() = std::move(decoder);
}

// Hands out a share of the decoder, taken under the lock, so a caller can go on using it while
// SetXlsPictureDecoder puts another in the slot.
std::shared_ptr<const IXlsPictureDecoder> XlsPictureDecoder() {
  std::lock_guard lock(DecoderMutex());
  return DecoderSlot();
}

// ---------------------------------------------------------------------------
// Graphics and pictures

void TxlsGraphic::SetFileName(const QString &value) {
  if (value == FFileName)
    return;
  FFileName = value;
  // The type comes from the extension alone, without opening the file. A new name has to pass
  // through this setter to keep the two in step.
  FGraphicType = GraphicTypeOfFile(value);
}

void TxlsGraphic::Assign(TPersistent *source) {
  auto *g = qobject_cast<TxlsGraphic *>(source);
  if (!g)
    return TxlsCustomItem::Assign(source);
  SetFileName(g->FFileName);
  Height = g->Height;
  Data = g->Data;
  Width = g->Width;
}

TxlsPicture::TxlsPicture(TCollection *collection) : TxlsGraphic(collection) {
  // The collection may already list this picture while it is being built, so the search passes
  // over itself. Outside a TxlsPictures collection there is nothing to clash with and the first
  // name is used.
  if (auto *pictures = dynamic_cast<TxlsPictures *>(collection)) {
    FName = FreeName(QStringLiteral("Picture_"), [&](const QString &name) {
      for (int i = 0; i < pictures->Count(); ++i)
        if (pictures->Item(i) != this &&
            pictures->Item(i)->FName.compare(name, Qt::CaseInsensitive) == 0)
          return true;
      return false;
    });
  } else {
    FName = QStringLiteral("Picture_0");
  }
}

void TxlsPicture::SetName(const QString &value) {
  if (value == FName)
    return;
  if (value.isEmpty())
    throw ExlsFileError(QStringLiteral("A picture name cannot be empty"));
  // Images refer to a picture by name, ignoring case, so two pictures of one workbook may not
  // share it.
  int index = -1;
  if (auto *pictures = dynamic_cast<TxlsPictures *>(Collection());
      pictures && pictures->Find(value, index))
    throw ExlsFileError(QStringLiteral("A picture %1 already exists").arg(value));
  FName = value;
}

// The name is left alone, as it has to stay unique among the pictures.
void TxlsPicture::Assign(TPersistent *source) {
  if (auto *p = qobject_cast<TxlsPicture *>(source)) {
    SetFileName(p->FileName());
    PictureType = p->PictureType;
    return;
  }
  TxlsGraphic::Assign(source);
}

QString TxlsPicture::GetDisplayName() const {
  return FName.isEmpty() ? TxlsGraphic::GetDisplayName() : FName;
}

// Counted afresh over the images of the sheets at each call, so nothing has to be kept up to date
// when an image changes its picture. A picture outside a workbook's collection counts 0.
int TxlsPicture::GetUseCount() const {
  auto *xls = qobject_cast<TOutfeed4XLS *>(Collection() ? Collection()->GetOwner() : nullptr);
  if (!xls)
    return 0;
  int count = 0;
  auto countIn = [&](const TxlsImages *images) {
    for (int i = 0; i < images->Count(); ++i)
      count += images->Item(i)->PictureName.compare(FName, Qt::CaseInsensitive) == 0 ? 1 : 0;
  };
  for (int s = 0; s < xls->Sheets->Count(); ++s)
    countIn(xls->Sheets->Item(s)->Images);
  return count;
}

// Data held in memory goes with the stored Height and Width; without it the whole file is read at
// each call, and a file that does not open gives 0 x 0. Mind the order: height comes first here,
// width first in PicturePixelSize.
void TxlsPicture::GetPictureSize(int &height, int &width) const {
  height = width = 0;
  if (!Data.isEmpty()) {
    height = Height;
    width = Width;
    return;
  }
  QFile file(FileName());
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QByteArray bytes = file.readAll();
  // The size from the picture's own header; a picture whose header does
  // not tell it counts as 0 x 0.
  OfficeValues::PicturePixelSize(bytes, Outfeed4Common::DetectPictureKind(bytes), width, height);
}

bool TxlsPictures::Find(const QString &name, int &index) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Name().compare(name, Qt::CaseInsensitive) == 0) {
      index = i;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// Images

TxlsImage::TxlsImage(TCollection *collection) : TxlsCustomItem(collection) {
  // The owner is either a sheet or the exporter itself. In the second case FSheet stays null, and
  // GetAnchor then leaves its anchor as it was.
  QObject *holder = collection ? collection->GetOwner() : nullptr;
  FSheet = qobject_cast<TxlsSheet *>(holder);
  FOutfeedXLS = FSheet ? FSheet->OutfeedXLS() : qobject_cast<TOutfeed4XLS *>(holder);
  auto *images = dynamic_cast<TxlsImages *>(collection);
  Title = FreeName(QStringLiteral("Image_"), [&](const QString &title) {
    if (!images)
      return false;
    for (int i = 0; i < images->Count(); ++i)
      if (images->Item(i) != this &&
          images->Item(i)->Title.compare(title, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  });
}

void TxlsImage::Assign(TPersistent *source) {
  auto *i = qobject_cast<TxlsImage *>(source);
  if (!i)
    return TxlsCustomItem::Assign(source);
  Col = i->Col;
  PictureName = i->PictureName;
  Row = i->Row;
  Title = i->Title;
}

QString TxlsImage::GetDisplayName() const {
  return Title.isEmpty() ? TxlsCustomItem::GetDisplayName() : Title;
}

// Counts from 1, with -1 for a picture that is not found; 0 is never returned. GetAnchor takes the
// 1 off again.
int TxlsImage::PictureIndex() const {
  int index = -1;
  if (!FOutfeedXLS || !FOutfeedXLS->Pictures->Find(PictureName, index))
    return -1;
  return index + 1;
}

void TxlsImage::GetAnchor(TMSO_Anchor &anchor) const {
  const int index = PictureIndex();
  if (!FSheet || index < 0)
    return;
  const TOutfeed4XLS &xls = *FOutfeedXLS;
  int h = 0, w = 0;
  xls.Pictures->Item(index - 1)->GetPictureSize(h, w);
  static const TxlsFont defaultFont;
  const int d = qRound(XlsTextMetrics().TextWidth(defaultFont, QStringLiteral("0")));
  const double zoom = Zoom / 100.0;
  const std::vector<quint16> &widths = xls.ColumnWidths();
  const TOutfeedColumns *columns = FSheet->Columns();
  // Pixels of a sheet column. The widths are kept in 1/256 of a character by data column, hence
  // the shift by StartDataCol: 2560 with a digit of 7 pixels gives 10 * 7 + 1 = 71. A width of 0
  // falls back to the column's own, and columns beside the data use the default.
  auto colWidth = [&](int c) {
    const int i = c - FSheet->StartDataCol;
    if (i >= 0 && i < int(widths.size())) {
      if (widths[i] != 0)
        return (widths[i] / 256) * d + 1;
      if (columns && i < columns->Count())
        return (columns->Items(i)->Width() + 1) * d + 1;
    }
    return (FSheet->DefColWidth + 1) * d + 1;
  };
  // In twips, so the default height, in points, is multiplied by 20.
  auto rowHeight = [&](int r) {
    const auto found = xls.RowHeights().find(r);
    return found != xls.RowHeights().end() ? found->second
                                           : int(std::lround(FSheet->DefRowHeight * 20));
  };
  // Walks cells from `first` until the size is used up: the last cell and
  // the covered part of it in `units`.
  auto walk = [](double size, int first, int limit, auto cellSize, quint16 &last, quint16 &offset,
                 int units) {
    // A size of 100 over cells of 64 leaves 36 after the first; the second takes it below zero, so
    // it is the last, with 36 * 1024 / 64 = 576. A size that ends exactly on an edge goes on to
    // the next cell with offset 0. The minimum of 1 keeps the division valid for a cell of size 0,
    // and at the limit the offset is held to the whole cell.
    int c = first;
    while (true) {
      const int cell = qMax(cellSize(c), 1);
      size -= cell;
      if (size < 0 || c >= limit) {
        last = quint16(c);
        offset = quint16(qBound(0.0, RoundHalfEven((size + cell) * units / cell), double(units)));
        return;
      }
      ++c;
    }
  };
  anchor.Col1 = Col;
  anchor.Row1 = Row;
  anchor.Col1Offset = anchor.Row1Offset = 0;
  // Column offsets are in 1/1024 and row offsets in 1/256 of a cell. The height is turned from
  // pixels into twips by 15, which is 1440 / 96, to match rowHeight.
  walk(RoundHalfEven(zoom * w), Col, 255, colWidth, anchor.Col2, anchor.Col2Offset, 1024);
  walk(RoundHalfEven(zoom * h) * 15, Row, 65535, rowHeight, anchor.Row2, anchor.Row2Offset, 256);
}

bool TxlsImages::Find(const QString &title, int &index) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Title.compare(title, Qt::CaseInsensitive) == 0) {
      index = i;
      return true;
    }
  return false;
}

} // namespace Outfeed4Xls
