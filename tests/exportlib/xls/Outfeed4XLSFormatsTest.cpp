/*
 * Checks how the spreadsheet exporter turns colours, fonts and cell looks into the numbers and bit
 * fields of a BIFF8 workbook, and how the same settings survive an option file. The later tests
 * follow one path: a cell format, its number text and the data format go into TxlsFormatTables,
 * which returns an XF index, and FormatByFormatIndex leads from that index back to the registered
 * look. The tables remember earlier calls, so the indexes expected in a test depend on the order
 * of its calls.
 */
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/xls/Outfeed4XLS.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Outfeed4Xls;

namespace {

TEST(XlsColors, TableAndOptionFileTexts) {
  EXPECT_EQ(XlsColorPaletteIndex(clrBlack), 8);
  EXPECT_EQ(XlsColorPaletteIndex(clrWhite), 9);
  EXPECT_EQ(XlsColorPaletteIndex(clrRose), 45);
  EXPECT_EQ(XlsColorToText(clrBlack), QStringLiteral("clBlack"));
  EXPECT_EQ(XlsColorToText(clrDarkBlue), QStringLiteral("clNavy"));
  // Colours without a name are written as $00BBGGRR: brown is #993300, so its red 99 comes last
  // and gives $00003399.
  EXPECT_EQ(XlsColorToText(clrBrown), QStringLiteral("$00003399"));
  EXPECT_EQ(TextToXlsColor(QStringLiteral("$00CC99FF")), clrRose);
  EXPECT_EQ(TextToXlsColor(QStringLiteral("clFuchsia")), clrPink);
  EXPECT_EQ(TextToXlsColor(QString::number(0xFFFFFF)), clrWhite);
  // Palette entry 24 (#9999FF) has no name: black.
  EXPECT_EQ(TextToXlsColor(QStringLiteral("$00FF9999")), clrBlack);
  EXPECT_THROW(TextToXlsColor(QStringLiteral("pinkish")), EConvertError);
  // The round trip holds only while the texts of these colours all differ; two colours with one
  // text would both read back as the same value.
  for (int i = 0; i < kXlsColorCount; ++i)
    EXPECT_EQ(TextToXlsColor(XlsColorToText(TxlsColor(i))), TxlsColor(i)) << i;
  const std::vector<TColor> &palette = XlsDefaultPalette();
  ASSERT_EQ(palette.size(), 56u);
  for (int i = 0; i < kXlsColorCount; ++i)
    EXPECT_EQ(palette[XlsColorPaletteIndex(TxlsColor(i)) - 8], XlsColorToColor(TxlsColor(i)));
  EXPECT_EQ(palette[24 - 8], 0xFF9999); // #9999FF as 00BBGGRR
  // A platform font's colour: only the 16 standard colours have names.
  EXPECT_EQ(StandardColorToXlsColor(Graphics::clRed), clrRed);
  EXPECT_EQ(StandardColorToXlsColor(XlsColorToColor(clrRose)), clrBlack);
}

TEST(XlsFormats, FontRecordFromAFont) {
  TxlsFont font;
  font.SetName(QStringLiteral("Courier New"));
  font.SetSize(12);
  font.SetStyle(XlsStyleBit(xfsBold) | XlsStyleBit(xfsItalic) | XlsStyleBit(xfsStrikeOut));
  font.SetColor(clrRed);
  font.SetUnderline(fulDoubleAccounting);
  font.SetScript(fscSubscript);
  const auto r = font.MakeFontRecord();
  // Sixteen fixed bytes and two for each of the 11 UTF-16 characters of the name make 38.
  EXPECT_EQ(r->GetDataSize(), 16 + 2 * 11);
  EXPECT_EQ(r->Height(), 240);
  // Italic is 0x02 and strikeout 0x08. Bold has no bit here; it shows as weight 700 in Boldness.
  EXPECT_EQ(r->Option(), 0x000A);
  EXPECT_EQ(r->PaletteIndex(), 10);
  EXPECT_EQ(r->Boldness(), 700);
  EXPECT_EQ(r->Script(), 2);
  EXPECT_EQ(r->Underline(), 0x22);
  EXPECT_EQ(r->Charset(), 1);
  EXPECT_EQ(r->Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(r->NameOpt(), 1);

  // "Arial" counts as the default name for storage but not for equality.
  TxlsFont arial;
  arial.SetName(QStringLiteral("Arial"));
  EXPECT_FALSE(arial.IsNameStored());
  EXPECT_FALSE(arial.IsEqual(new TxlsFont(&arial)));
}

TEST(XlsFormats, XFRecordBits) {
  TxlsFont font;
  font.SetFontIndex(7);
  TxlsTextFormat number;
  number.FormatIndex = 50;
  number.FormatString = QStringLiteral("0.00");
  TxlsXFormat xf;
  xf.Font = &font;
  xf.TextFormat = &number;
  xf.Fill = {clrYellow, ptSolid, clrBlue};
  xf.Borders.Left = {bstThin, clrRed};
  xf.Borders.Bottom = {bstDouble, clrGreen};
  xf.Borders.DiagUp = {bstDashed, clrBlue};
  xf.Alignment = {halLeft, valCenter};
  xf.Wrap = true;
  xf.Rotation = 90;
  // Only the low four bits are written as the indent: 0x13 becomes 3 in Data3.
  xf.Indent = 0x13;
  TbiffXF r;
  xf.WriteXFRecord(r);
  EXPECT_EQ(r.FontIndex(), 7);
  EXPECT_EQ(r.FormatIndex(), 50);
  EXPECT_EQ(r.Data1(), 0x0001);
  // Left alignment is 1, wrap 0x08, centred vertical alignment 1 in bits 4 to 6, and the rotation
  // fills the high byte: 0x5A19 in all.
  EXPECT_EQ(r.Data2(), 1 | 0x08 | (1 << 4) | (90 << 8));
  // 0x0800, 0x1000, 0x2000 and 0x4000 say that the XF sets its own font, alignment, borders and
  // fill.
  EXPECT_EQ(r.Data3(), 0x4000 | 0x0800 | 0x2000 | 0x1000 | 0x3);
  EXPECT_EQ(r.Data4(), 1 | (6 << 12));
  // Red, palette 10, is the left colour in bits 0 to 6. 0x8000 stands for the upward diagonal; the
  // downward one has 0x4000.
  EXPECT_EQ(r.Data5(), 10 | (8 << 7) | 0x8000); // right side black: palette 8
  // From the low end: top colour black 8, bottom colour green 17, diagonal colour blue 12,
  // diagonal style dashed 3, and from bit 26 the solid pattern 1.
  EXPECT_EQ(r.Data6(), quint32(8 | (17 << 7) | (12 << 14) | (3 << 21) | (1 << 26)));
  // The first member of a fill is its Background. It goes into the low seven bits, which BIFF uses
  // as the colour of a solid fill, so yellow 13 is what the cell shows and blue 12 sits above it.
  EXPECT_EQ(r.Data7(), 13 | (12 << 7));

  // Both diagonals: the down one gives style and colour.
  xf.Borders.DiagDown = {bstThick, clrRed};
  xf.WriteXFRecord(r);
  EXPECT_EQ(r.Data5() & 0xC000, 0xC000);
  // One colour and one style serve both diagonals, so red 10 and thick replace the blue 12 and
  // dashed of DiagUp.
  EXPECT_EQ((r.Data6() >> 14) & 0x7F, 10u);
  EXPECT_EQ((r.Data6() >> 21) & 0xF, quint32(bstThick));
  // An indent is written only with left alignment.
  xf.Alignment.Horizontal = halRight;
  xf.WriteXFRecord(r);
  EXPECT_EQ(r.Data3() & 0x0F, 0);
}

TEST(XlsFormats, PlainnessAndEquality) {
  TxlsFormat format;
  EXPECT_FALSE(format.IsPlain()) << "the default fill foreground is black";
  format.Fill().Foreground = clrWhite;
  EXPECT_TRUE(format.IsPlain());
  format.SetIndent(3);
  format.SetRotation(45);
  EXPECT_TRUE(format.IsPlain());
  format.Font()->SetName(QStringLiteral("Arial"));
  EXPECT_FALSE(format.IsPlain());

  TxlsFormat a, b;
  b.Assign(&a);
  EXPECT_TRUE(a.IsEqual(&b));
  // The field name and the hyperlink flag are no part of the look, so a difference in them leaves
  // the formats equal.
  b.SetFieldName(QStringLiteral("x"));
  b.SetAsHyperlink(true);
  EXPECT_TRUE(a.IsEqual(&b));
  b.SetIndent(1);
  EXPECT_FALSE(a.IsEqual(&b));
}

TEST(XlsFormats, ResolutionRegistersEachLookOnce) {
  TxlsFormatTables tables;
  TxlsFormat data; // the default data format: not plain
  // No cell format, the text General and the default data format lead to XF 15, the fixed default
  // cell XF, and nothing is registered.
  EXPECT_EQ(tables.GetXFIndex(QStringLiteral("General"), nullptr, data), 15);
  EXPECT_TRUE(tables.XFormats().empty());
  // An empty text is no shortcut: an XF of its own, once.
  EXPECT_EQ(tables.GetXFIndex(QString(), nullptr, data), 21);
  // Own XFs start at 21 because 0 to 20 are the workbook's fixed ones. The second identical
  // request finds the entry of the first.
  EXPECT_EQ(tables.GetXFIndex(QString(), nullptr, data), 21);
  EXPECT_TRUE(tables.Fonts().empty());

  TxlsFormat one, two, three;
  for (TxlsFormat *f : {&one, &two, &three})
    f->Font()->SetStyle(XlsStyleBit(xfsBold));
  const quint16 a = tables.GetXFIndex(QStringLiteral("0.00"), &one, data);
  const quint16 b = tables.GetXFIndex(QStringLiteral("0.00"), &two, data);
  const quint16 c = tables.GetXFIndex(QStringLiteral("#,##0"), &three, data);
  EXPECT_EQ(a, 22);
  // Looks are compared by content: one and two are different objects with the same bold font and
  // number text, so they share XF 22.
  EXPECT_EQ(b, a);
  EXPECT_EQ(c, 23);
  ASSERT_EQ(tables.Fonts().size(), 1u);
  // The first registered font gets 5, since BIFF leaves font index 4 unused.
  EXPECT_EQ(tables.Fonts()[0]->FontIndex(), 5);
  ASSERT_EQ(tables.TextFormats().size(), 2u);
  EXPECT_EQ(tables.TextFormats()[0]->FormatIndex, 50);
  EXPECT_EQ(tables.FormatByFormatIndex(c)->Font, tables.FormatByFormatIndex(a)->Font);

  // An indent without left alignment is not written, yet it is another XF.
  TxlsFormat indented;
  indented.Assign(&one);
  indented.SetIndent(2);
  EXPECT_EQ(tables.GetXFIndex(QStringLiteral("0.00"), &indented, data), 24);

  // With a plain data format a format of the default font uses XF font 1.
  TxlsFormat plainData;
  plainData.Fill().Foreground = clrWhite;
  TxlsFormat defaultFont;
  defaultFont.Fill().Foreground = clrWhite;
  defaultFont.Alignment().Horizontal = halCenter;
  const quint16 d = tables.GetXFIndex(QStringLiteral("General"), &defaultFont, plainData);
  EXPECT_EQ(tables.FormatByFormatIndex(d)->Font, nullptr);
  // The same cell format gets an explicit font once the data format is not plain, so the result
  // depends on both arguments and not on the cell format alone.
  const quint16 e = tables.GetXFIndex(QStringLiteral("General"), &defaultFont, data);
  EXPECT_NE(tables.FormatByFormatIndex(e)->Font, nullptr);
  EXPECT_EQ(tables.Fonts().size(), 2u); // the default font, now explicit
}

TEST(XlsFormats, OptionFilesKeepTheLook) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("o.ini"));
  TxlsFormats formats;
  TxlsFormat *f = formats.Add();
  f->Font()->SetName(QStringLiteral("Arial"));
  f->Font()->SetSize(14);
  f->Font()->SetColor(clrRose);
  f->Font()->SetStyle(XlsStyleBit(xfsItalic));
  f->Font()->SetUnderline(fulDouble);
  f->Alignment() = {halRight, valTop};
  f->Borders().Top = {bstMedium, clrBlue};
  f->Borders().Right = {bstHair, clrTan};
  f->Fill() = {clrLavender, ptChess, clrGold};
  f->SetAsHyperlink(true);
  f->SetWrap(true); // not stored
  formats.Add();
  {
    auto ini = TQIniFile::CreateWritingVersion(file, 1);
    ini->WriteString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("y"));
    formats.SaveToIniFile(ini.get(), QStringLiteral("StripStyle_"));
    ini->UpdateFile();
  }
  TQIniFile ini(file);
  EXPECT_EQ(ini.ReadString(QStringLiteral("StripStyle_0"), QStringLiteral("FontColor"), QString()),
            QStringLiteral("$00CC99FF"));
  TxlsFormats back;
  // The prefix is matched without regard to case: the sections were written as StripStyle_0 and
  // StripStyle_1.
  back.LoadFromIniFile(&ini, QStringLiteral("stripstyle_"));
  ASSERT_EQ(back.Count(), 2);
  TxlsFormat expected;
  expected.Assign(f);
  expected.SetWrap(false);
  EXPECT_TRUE(back.Item(0)->IsEqual(&expected));
  // IsEqual ignores the hyperlink flag, so it needs a check of its own.
  EXPECT_TRUE(back.Item(0)->AsHyperlink());
  EXPECT_TRUE(back.Item(1)->IsEqual(formats.Item(1)));
}

TEST(XlsFormats, NoteFormatDefaultsAndStorage) {
  TxlsNoteFormat note;
  EXPECT_EQ(note.Font()->Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(note.Font()->Size(), 8);
  EXPECT_EQ(note.Font()->Style(), XlsStyleBit(xfsBold));
  EXPECT_EQ(note.Alignment.Horizontal, halLeft);
  // Read as 00BBGGRR this is #FFFFE1, a pale yellow.
  EXPECT_EQ(note.BackgroundColor, 0xE1FFFF);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("n.ini"));
  note.Gradient = ngrFromCenter;
  note.FillType = nftGradient;
  note.Transparency = 40;
  note.BackgroundColor = 0x123456;
  {
    auto ini = TQIniFile::CreateWritingVersion(file, 1);
    note.SaveToIniFile(ini.get(), QStringLiteral("Note"));
    ini->UpdateFile();
  }
  TQIniFile ini(file);
  TxlsNoteFormat back;
  back.LoadFromIniFile(&ini, QStringLiteral("Note"));
  EXPECT_EQ(back.Gradient, ngrFromCenter);
  EXPECT_EQ(back.FillType, nftGradient);
  EXPECT_EQ(back.Transparency, 40);
  EXPECT_EQ(back.BackgroundColor, 0x123456);
  EXPECT_TRUE(back.Font()->IsEqual(note.Font()));
  // A missing section reads the defaults.
  TxlsNoteFormat fresh;
  fresh.LoadFromIniFile(&ini, QStringLiteral("None"));
  EXPECT_EQ(fresh.Font()->Style(), XlsStyleBit(xfsBold));
  EXPECT_EQ(fresh.BackgroundColor, 0xE1FFFF);
}

TEST(XlsFormats, DataCellsTakeFieldFormatsThenStripStyles) {
  TxlsFormatTables tables;
  TxlsFormat data;
  TxlsFormats strips;
  const TxlsColor colours[] = {clrRed, clrGreen, clrBlue};
  for (TxlsColor c : colours)
    strips.Add()->Fill() = {c, ptSolid, clrWhite};
  TxlsFieldFormats fields;
  TxlsFieldFormat *price = fields.Add();
  price->SetFieldName(QStringLiteral("PRICE"));
  price->Font()->SetStyle(XlsStyleBit(xfsBold));

  TxlsSheetFormats sheet;
  sheet.SheetIndex = 0;
  sheet.DataFormat = &data;
  sheet.FieldFormats = &fields;
  sheet.StripStyles = &strips;
  sheet.StripType = xstRow;
  // The field format is named PRICE and the column price, so the match ignores case.
  sheet.ColumnNames = {QStringLiteral("name"), QStringLiteral("price")};
  sheet.ColumnFormatTexts = {QStringLiteral("General"), QStringLiteral("0.00")};
  tables.RegisterFieldFormat(sheet, 0); // no field format: nothing
  tables.RegisterFieldFormat(sheet, 1);
  tables.RegisterStripStyles(sheet);

  auto fillOf = [&](quint16 xf) { return tables.FormatByFormatIndex(xf)->Fill.Background; };
  // With three strips the record number modulo 3 picks the style: 0, 3 and 6 take red, 1 and 4
  // green, 2 blue.
  for (int record : {0, 3, 6})
    EXPECT_EQ(fillOf(tables.GetDataXFIndex(sheet, 0, record + 1, record)), clrRed) << record;
  for (int record : {1, 4})
    EXPECT_EQ(fillOf(tables.GetDataXFIndex(sheet, 0, record + 1, record)), clrGreen) << record;
  EXPECT_EQ(fillOf(tables.GetDataXFIndex(sheet, 0, 3, 2)), clrBlue);
  // The field format wins over the strips, whatever the row.
  const quint16 priceXF = tables.GetDataXFIndex(sheet, 1, 1, 0);
  EXPECT_EQ(tables.GetDataXFIndex(sheet, 1, 2, 1), priceXF);
  const TxlsXFormat *p = tables.FormatByFormatIndex(priceXF);
  ASSERT_NE(p->TextFormat, nullptr);
  EXPECT_EQ(p->TextFormat->FormatString, QStringLiteral("0.00"));
  EXPECT_EQ(p->Font->Style(), XlsStyleBit(xfsBold));

  // A hook sees every cell and may change its look; nothing is cached then.
  int calls = 0;
  // The hook gets the column as it stands in the sheet: data column 0 plus the start column gives
  // 2.
  sheet.StartDataCol = 2;
  sheet.OnGetDataParams = [&](QObject *, int sheetIndex, int col, int row, TxlsFormat *format,
                              QString &formatText) {
    ++calls;
    EXPECT_EQ(sheetIndex, 0);
    EXPECT_EQ(col, 2);
    if (row == 9) {
      format->Alignment().Horizontal = halCenter;
      formatText = QStringLiteral("@");
    }
  };
  const quint16 plainRow = tables.GetDataXFIndex(sheet, 0, 8, 0);
  const quint16 hooked = tables.GetDataXFIndex(sheet, 0, 9, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_NE(hooked, plainRow);
  EXPECT_EQ(tables.FormatByFormatIndex(hooked)->TextFormat->FormatString, QStringLiteral("@"));
  // Row 9 was asked for with record 0, so the strip is still red: it follows the record and not
  // the row. The hook's changes lie on top of it.
  EXPECT_EQ(tables.FormatByFormatIndex(hooked)->Fill.Background, clrRed);
}

} // namespace
