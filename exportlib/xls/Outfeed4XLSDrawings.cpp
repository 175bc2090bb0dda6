// What the spreadsheet exporter draws over a sheet: the note boxes with
// their texts, the images, the background picture, and the workbook's
// drawing group with its picture store.

#include "exportlib/xls/Outfeed4XLS.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace Outfeed4Xls {

namespace {

constexpr quint16 kOBJ = 0x005D;
constexpr quint16 kTXO = 0x01B6;
constexpr quint16 kNOTE = 0x001C;

void PutWord(quint8 *p, quint16 v) {
  qToLittleEndian<quint16>(v, p);
}

// An OBJ body of `length` bytes, cleared, that starts with the common
// sub-record: the object's kind and id.
void PutObjectHead(quint8 *b, int length, quint16 type, quint16 id) {
  // The buffer is used for one record after another, so clearing removes what the last one left.
  // The sub-record takes 4 + 18 = 22 bytes, which is why callers put the next one at offset 22.
  std::memset(b, 0, size_t(length));
  PutWord(b, 0x0015);
  PutWord(b + 2, 18);
  PutWord(b + 4, type);
  PutWord(b + 6, id);
  PutWord(b + 8, 0x0011);
}

// The note box's fill, as the note format asks for it.
void AddNoteFill(TmsoOPT &opt, const TxlsNoteFormat &f) {
  const quint32 foreground = quint32(f.ForegroundColor) & 0xFFFFFF;
  const quint32 background = quint32(f.BackgroundColor) & 0xFFFFFF;
  auto colours = [&] {
    opt.Add({0x0181, foreground});
    if (f.Transparency != 0)
      opt.Add({0x0182, quint32(65537 - f.Transparency * 656)});
  };
  if (f.FillType == nftSolid) {
    colours();
    return;
  }
  quint32 kind = 7;
  if (f.Gradient == ngrFromCorner)
    kind = 5;
  else if (f.Gradient == ngrFromCenter)
    kind = 6;
  opt.Add({0x0180, kind});
  colours();
  opt.Add({0x0183, background});
  switch (f.Gradient) {
  case ngrHorizontal:
    break;
  case ngrVertical:
    opt.Add({0x018B, 0xFFA60000});
    break;
  case ngrDiagonalUp:
    opt.Add({0x018B, 0xFF790000});
    break;
  case ngrDiagonalDown:
  case ngrFromCorner:
  case ngrFromCenter:
    opt.Add({0x018B, 0xFFD30000});
    break;
  }
  opt.Add({0x018C, 100});
  if (f.Gradient == ngrFromCenter)
    for (quint16 id : {0x018D, 0x018E, 0x018F, 0x0190})
      opt.Add({id, 0x8000});
  opt.Add({0x0196, 0x009D0000});
}

// A shape container: the shape, its properties, its anchor, client data.
std::unique_ptr<TmsoContainer> ShapeContainer(quint16 type, quint32 id, quint16 anchorOptions,
                                              const TMSO_Anchor &anchor, TmsoOPT *&opt) {
  // The container owns the property list that opt points to. The caller fills it after this
  // returns; moving the unique_ptr leaves the object in place, so opt stays valid.
  auto container = std::make_unique<TmsoContainer>(0xF004, 15, 0);
  container->Add(std::make_unique<TmsoSp>(2, type, id, 0x0A00));
  opt = container->Add(std::make_unique<TmsoOPT>(3, 0));
  container->Add(std::make_unique<TmsoClientAnchor>(0, 0, anchorOptions, anchor));
  container->Add(std::make_unique<TmsoClientData>(0, 0));
  return container;
}

QString NoteText(const TxlsNote &note) {
  QString text = note.Lines.join(u'\n').trimmed();
  text.remove(u'\r');
  return text;
}

} // namespace

// Builds the whole drawing first, in the order notes, images, charts, then saves it part by part
// with each shape's object record in between. PreparePictures must have run, since FBlipNumbers is
// indexed here by picture. A sheet with nothing to draw adds no entry to FDrawingShapes.
void TOutfeed4XLS::WriteDrawings(TxlsSheet *sheet) {
  std::vector<const TxlsNote *> notes;
  for (int i = 0; i < sheet->Notes->Count(); ++i)
    if (sheet->Notes->Item(i)->IsValid())
      notes.push_back(sheet->Notes->Item(i));
  // Images of pictures the workbook stores.
  std::vector<const TxlsImage *> images;
  for (int i = 0; i < sheet->Images->Count(); ++i) {
    const TxlsImage *image = sheet->Images->Item(i);
    const int picture = image->PictureIndex();
    // Picture indexes count from 1, so picture 3 is FBlipNumbers[2]; a 0 there marks a picture
    // that was not stored. The loop that builds the image shapes relies on this test.
    if (picture > 0 && FBlipNumbers[picture - 1] > 0)
      images.push_back(image);
  }
  std::vector<const TxlsChart *> charts;
  for (int i = 0; i < sheet->Charts->Count(); ++i)
    charts.push_back(sheet->Charts->Item(i));
  if (notes.empty() && images.empty() && charts.empty())
    return;
  FHasCharts |= !charts.empty();
  // Each sheet's drawing has an id of its own and a range of shape ids
  // that no other drawing uses: the notes', images' and charts' shapes
  // follow its group shape.
  const quint32 count = quint32(notes.size() + images.size() + charts.size());
  // The count goes in before the first id is asked for: the drawing's number is the list's new
  // size, its index one less. WriteDrawingGroup reads the same list and writes nothing while it is
  // empty.
  FDrawingShapes.push_back(count);
  const quint32 groupId = TmsoDgg::FirstShapeId(FDrawingShapes, FDrawingShapes.size() - 1);
  quint32 shapeId = groupId;
  TxlsMSODrawing drawing(quint16(FDrawingShapes.size()), groupId, count);
  // Each note adds two parts to the drawing, its shape and its text box, while an image or chart
  // adds one. The Save calls below count on this: with 2 notes and 3 images the notes are parts 0
  // to 3, the images 4 to 6, and the first chart is 7.
  for (size_t k = 0; k < notes.size(); ++k) {
    const TxlsNote &note = *notes[k];
    TMSO_Anchor anchor;
    note.GetAnchor(anchor);
    TmsoOPT *opt = nullptr;
    auto shape = ShapeContainer(202, ++shapeId, 3, anchor, opt);
    opt->Add({0x0080, quint32(k + 1)});
    opt->Add({0x007D, 1});
    opt->Add({0x00BF, 0x00080008});
    opt->Add({0x0158, 0});
    AddNoteFill(*opt, *note.Format());
    opt->Add({0x01BF, 0x00110010});
    opt->Add({0x0201, 0});
    opt->Add({0x023F, 0x00030003});
    opt->Add({0x03BF, 0x000A0002});
    // The text box record belongs to the shape: its container announces
    // it, though the box comes in the next MSODRAWING, after the OBJ.
    shape->SetAddSize(8);
    drawing.Add(std::move(shape));
    drawing.Add(std::make_unique<TmsoClientTextBox>(0, 0));
  }
  for (const TxlsImage *image : images) {
    TMSO_Anchor anchor;
    image->GetAnchor(anchor);
    TmsoOPT *opt = nullptr;
    auto shape = ShapeContainer(75, ++shapeId, 2, anchor, opt);
    opt->Add({0x007F, 0x00800000});
    opt->Add({0x4104, quint32(FBlipNumbers[image->PictureIndex() - 1])});
    opt->Add(TmsoOPTData(0xC105, image->Title));
    opt->Add({0x01BF, 0x00010000});
    opt->Add({0x033F, 0x00100000});
    opt->Add(TmsoOPTData(0xC380, image->Title));
    opt->Add({0x03BF, 0x00080000});
    drawing.Add(std::move(shape));
  }
  for (size_t j = 0; j < charts.size(); ++j) {
    TMSO_Anchor anchor;
    charts[j]->GetAnchor(anchor);
    TmsoOPT *opt = nullptr;
    auto shape = ShapeContainer(201, ++shapeId, 0, anchor, opt);
    opt->Add({0x007F, 0x01040104});
    opt->Add({0x00BF, 0x00080008});
    opt->Add({0x0181, 0x0800004E});
    opt->Add({0x0183, 0x0800004D});
    opt->Add({0x01BF, 0x00100010});
    opt->Add({0x01C0, 0x0800004D});
    opt->Add({0x01FF, 0x00080008});
    opt->Add({0x023F, 0x00020000});
    opt->Add({0x03BF, 0x00080000});
    drawing.Add(std::move(shape));
  }

  // Record gets only an id and a length, so the body has to stand in FBuffer already, behind four
  // bytes kept for the header.
  quint8 *b = FBuffer + 4;
  for (size_t k = 0; k < notes.size(); ++k) {
    const TxlsNote &note = *notes[k];
    drawing.Save(FStream, int(2 * k));
    // The 30 bytes are 22 for the common sub-record, 4 for the empty sub-record 0x000D and 4 zero
    // bytes at the end. The NOTE record written last repeats the object id k + 1 to name its box.
    PutObjectHead(b, 30, 0x0019, quint16(k + 1));
    PutWord(b + 22, 0x000D);
    Record(kOBJ, 30);
    drawing.Save(FStream, int(2 * k + 1));

    const QString text = NoteText(note);
    const TxlsNoteFormat &format = *note.Format();
    static const quint16 horizontal[] = {0x0002, 0x0002, 0x0004, 0x0006, 0x0008};
    static const quint16 vertical[] = {0x0010, 0x0020, 0x0030, 0x0040};
    std::memset(b, 0, 18);
    // The tables are indexed by the alignment enums, so their order must match. The two values use
    // separate bits: entries 2 and 1 give 0x0004 | 0x0020 = 0x0024.
    PutWord(b, horizontal[format.Alignment.Horizontal] | vertical[format.Alignment.Vertical]);
    PutWord(b + 2, quint16(format.Orientation));
    PutWord(b + 10, quint16(text.size()));
    PutWord(b + 12, 16);
    Record(kTXO, 18);
    // The text in CONTINUE records that each start with their own flags.
    constexpr qsizetype kChars = (kBiffChunk - 1) / 2;
    // One flag byte and two bytes a character: 4109 characters make 8219 bytes, within the limit
    // of 8220. A text of 5000 characters goes out as 4109 and 891.
    for (qsizetype from = 0; from < text.size(); from += kChars) {
      const QString part = text.mid(from, kChars);
      b[0] = 1;
      for (qsizetype i = 0; i < part.size(); ++i)
        PutWord(b + 1 + 2 * i, part[i].unicode());
      Record(kBiffContinue, int(1 + 2 * part.size()));
    }
    // Two formatting runs of 8 bytes, the 16 announced in the TXO: the first sets the font from
    // character 0, the second marks the end of the text.
    std::memset(b, 0, 16);
    PutWord(b + 2, NoteFontIndex(*format.Font(), *sheet->Options->DataFormat()));
    PutWord(b + 8, quint16(text.size()));
    Record(kBiffContinue, 16);
  }
  for (size_t j = 0; j < images.size(); ++j) {
    drawing.Save(FStream, int(2 * notes.size() + j));
    // Object ids go on after the notes' ids, images first and then charts, so the three kinds do
    // not share one. The 38 bytes are 22, two sub-records of 6 and 4 zero bytes.
    PutObjectHead(b, 38, 0x0008, quint16(notes.size() + j + 1));
    PutWord(b + 22, 0x0007);
    PutWord(b + 24, 2);
    PutWord(b + 26, 0x0009);
    PutWord(b + 28, 0x0008);
    PutWord(b + 30, 2);
    Record(kOBJ, 38);
  }
  for (size_t j = 0; j < charts.size(); ++j) {
    drawing.Save(FStream, int(2 * notes.size() + images.size() + j));
    PutObjectHead(b, 26, 0x0005, quint16(notes.size() + images.size() + j + 1));
    Record(kOBJ, 26);
    WriteChart(*charts[j], *sheet);
  }
  for (size_t k = 0; k < notes.size(); ++k) {
    // Row, column, options, object id and an empty author.
    std::memset(b, 0, 12);
    PutWord(b, notes[k]->Row - 1);
    PutWord(b + 2, notes[k]->Col - 1);
    PutWord(b + 6, quint16(k + 1));
    Record(kNOTE, 12);
  }
}

quint16 TOutfeed4XLS::NoteFontIndex(const TxlsFont &font, const TxlsFormat &dataFormat) {
  TxlsFormat carrier;
  carrier.SetFont(&font);
  // Called for its effect on the tables: the carrier format brings the font in, and the font is
  // then looked up by equality. Without an equal font the result is 0.
  FTables->GetXFIndex(QStringLiteral("General"), &carrier, dataFormat);
  for (const auto &known : FTables->Fonts())
    if (known->IsEqual(&font))
      return known->FontIndex();
  return 0;
}

void TOutfeed4XLS::WriteDrawingGroup(TStream *out) {
  if (FDrawingShapes.empty())
    return;
  TmsoContainer group(0xF000, 15, 0);
  group.Add(std::make_unique<TmsoDgg>(0, 0, FDrawingShapes));
  if (!FStored.empty()) {
    // The instance field holds the number of pictures, not of children, as each picture adds two.
    // The order of FStored gives the numbers that the images refer to, so it must not change once
    // a sheet is written.
    TmsoContainer *store =
        group.Add(std::make_unique<TmsoContainer>(0xF001, 15, quint16(FStored.size())));
    for (const TStoredPicture &p : FStored) {
      store->Add(std::make_unique<TmsoBSEData>(2, 0, p.FileName, p.Type,
                                               quint32(Pictures->Item(p.Picture)->GetUseCount())));
      store->Add(std::make_unique<TmsoBLIPData>(0, 0, p.FileName, p.Type));
    }
  }
  TmsoOPT *opt = group.Add(std::make_unique<TmsoOPT>(3, 0));
  opt->Add({0x00BF, 0x00080008});
  opt->Add({0x0181, 0x08000009});
  opt->Add({0x01C0, 0x08000040});
  group.Add(std::make_unique<TmsoSplitMenuColors>(0, 4));
  QByteArray bytes;
  qint64 position = 0;
  group.AssignToByteArray(bytes, position);
  TbiffMSODrawingGroup record(kBiffMsoDrawingGroup, int(position));
  std::memcpy(record.Data(), bytes.constData(), size_t(position));
  record.Save(out);
}

void TOutfeed4XLS::PreparePictures() {
  FStored.clear();
  FConverted.clear();
  // Pictures that the loop skips keep the 0: if the second of three is skipped, the numbers are 1,
  // 0, 2.
  FBlipNumbers.assign(size_t(Pictures->Count()), 0);
  const std::shared_ptr<const IXlsPictureDecoder> decoder = XlsPictureDecoder();
  for (int i = 0; i < Pictures->Count(); ++i) {
    const TxlsPicture *picture = Pictures->Item(i);
    const TxlsPictureType type = GetPictureType(picture->FileName());
    if (!picture->IsFileSource() || type == ptUndefined || !QFileInfo(picture->FileName()).isFile())
      continue;
    QString file = picture->FileName();
    if (picture->GraphicType() == gtGIF) {
      // Spreadsheet programs show no GIF from the store: it goes as PNG.
      QFile gif(file);
      const QByteArray png =
          decoder && gif.open(QIODevice::ReadOnly) ? decoder->ToPng(gif.readAll()) : QByteArray();
      // No decoder, an unreadable file or a failed conversion leaves the number at 0, and
      // WriteDrawings then omits the images that use this picture.
      if (png.isEmpty())
        continue;
      auto converted = std::make_unique<TXlsTempFile>();
      WriteChecked(converted->Stream(), png.constData(), png.size());
      // The picture is handed on by file name, so its bytes must be in the file by now. FConverted
      // keeps the temporary file for WriteDrawingGroup.
      converted->Flush();
      file = converted->Name();
      FConverted.push_back(std::move(converted));
    }
    FStored.push_back({file, quint32(type), i});
    FBlipNumbers[size_t(i)] = int(FStored.size());
  }
}

void TOutfeed4XLS::WriteBackground(TxlsSheet *sheet) {
  const TxlsGraphic &g = *sheet->Background;
  QByteArray pixels;
  int width = g.Width, height = g.Height;
  if (!g.IsFileSource()) {
    pixels = g.Data;
  } else {
    // Metafiles cannot be drawn here, PNG and unknown kinds are not taken.
    const TxlsGraphicType type = g.GraphicType();
    if (type != gtJPG && type != gtGIF && type != gtBMP && type != gtICO)
      return;
    QFile file(g.FileName());
    if (!file.open(QIODevice::ReadOnly))
      return;
    QByteArray bmp = file.readAll();
    // Both lambdas hold bmp by reference, so after the conversion below they see the new bitmap.
    // They check no bounds, so the test for 54 bytes has to come first.
    auto word = [&](int at) { return qFromLittleEndian<quint16>(bmp.constData() + at); };
    auto dword = [&](int at) { return qFromLittleEndian<quint32>(bmp.constData() + at); };
    const bool bitmap24 = bmp.size() >= 54 && bmp.startsWith("BM") && word(28) == 24 &&
                          dword(30) == 0 && dword(14) >= 40;
    if (!bitmap24) {
      const std::shared_ptr<const IXlsPictureDecoder> decoder = XlsPictureDecoder();
      bmp = decoder ? decoder->ToBitmap24(bmp) : QByteArray();
      if (bmp.size() < 54 || !bmp.startsWith("BM") || word(28) != 24)
        return;
    }
    const quint32 offset = dword(10);
    width = int(dword(18));
    height = int(qint32(dword(22)));
    // A bitmap stored top-down has a negative height and is turned away here too.
    if (offset >= quint32(bmp.size()) || width <= 0 || height <= 0)
      return;
    pixels = bmp.mid(offset);
  }
  if (pixels.isEmpty())
    return;
  quint8 *b = FBuffer + 4;
  PutWord(b, 0x0009);
  PutWord(b + 2, 0x0001);
  // The size counts the 12-byte header that starts here along with the pixels: 2 by 2 pixels make
  // two rows padded to 8 bytes, so 16 + 12 = 28.
  qToLittleEndian<quint32>(quint32(pixels.size() + 12), b + 4);
  qToLittleEndian<quint32>(12, b + 8);
  PutWord(b + 12, quint16(width));
  PutWord(b + 14, quint16(height));
  PutWord(b + 16, 1);
  PutWord(b + 18, 24);
  // With the 20 bytes before them, 8200 pixel bytes fill the record to 8220. An image of 20000
  // bytes splits into 8200, 8212 and 3588.
  const qsizetype first = qMin<qsizetype>(pixels.size(), 8200);
  std::memcpy(b + 20, pixels.constData(), size_t(first));
  Record(0x00E9, int(20 + first));
  for (qsizetype at = first; at < pixels.size(); at += 8212) {
    const qsizetype n = qMin<qsizetype>(pixels.size() - at, 8212);
    std::memcpy(b, pixels.constData() + at, size_t(n));
    Record(kBiffContinue, int(n));
  }
}

} // namespace Outfeed4Xls
