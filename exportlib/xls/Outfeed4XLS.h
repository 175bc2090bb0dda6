#pragma once

#include "exportlib/xls/Outfeed4XLSFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class TQIniFile;

// The spreadsheet exporter's cell look: the 40 named colours and the
// workbook palette, the format classes a user or the export wizard sets up,
// and the tables that turn (format, number-format text) pairs into the
// workbook's FONT, FORMAT and XF records without repetitions.
namespace Outfeed4Xls {

// The exporter's colour names, in the order of option files and records.
enum TxlsColor {
  clrBlack,
  clrBrown,
  clrOliveGreen,
  clrDarkGreen,
  clrDarkTeal,
  clrDarkBlue,
  clrIndigo,
  clrGray80Percent,
  clrDarkRed,
  clrOrange,
  clrDarkYellow,
  clrGreen,
  clrTeal,
  clrBlue,
  clrBlueGray,
  clrGray50Percent,
  clrRed,
  clrLightOrange,
  clrLime,
  clrSeaGreen,
  clrAqua,
  clrLightBlue,
  clrViolet,
  clrGray40Percent,
  clrPink,
  clrGold,
  clrYellow,
  clrBrightGreen,
  clrTurquoise,
  clrSkyBlue,
  clrPlum,
  clrGray25Percent,
  clrRose,
  clrTan,
  clrLightYellow,
  clrLihtGreen,
  clrLightTurquoise,
  clrPaleBlue,
  clrLavender,
  clrWhite
};
constexpr int kXlsColorCount = 40;
constexpr int kPaletteSize = 56;

// The palette index (8..63) that shows the colour.
int XlsColorPaletteIndex(TxlsColor color);
// The colour as a platform colour value (00BBGGRR).
TColor XlsColorToColor(TxlsColor color);
// The first named colour of that value; clrBlack when none has it.
TxlsColor ColorToXlsColor(TColor color);
// A platform font's colour: only the 16 standard colours have names here.
TxlsColor StandardColorToXlsColor(TColor color);
// The default palette's 56 entries as platform colours, palette index 8 first.
const std::vector<TColor> &XlsDefaultPalette();
// The colour's text in option files ("clBlack", "$00003399").
QString XlsColorToText(TxlsColor color);
// Reads a colour text (a colour name, a decimal number or "$" and hex digits)
// and takes the first named colour of that value, clrBlack when none.
// Raises EConvertError for a text that is neither.
TxlsColor TextToXlsColor(const QString &text);

enum TxlsFontStyle { xfsBold, xfsItalic, xfsStrikeOut };
using TxlsFontStyles = int; // a set: bit n for the style of ordinal n
constexpr TxlsFontStyles XlsStyleBit(TxlsFontStyle s) {
  return 1 << int(s);
}
enum TxlsFontScript { fscNone, fscSuperscript, fscSubscript };
enum TxlsFontUnderline { fulNone, fulSingle, fulDouble, fulSingleAccounting, fulDoubleAccounting };
enum TxlsHorizontalAlignment { halGeneral, halLeft, halCenter, halRight, halFill };
enum TxlsVerticalAlignment { valTop, valCenter, valBottom, valJustify };
enum TxlsBorderStyle {
  bstNone,
  bstThin,
  bstMedium,
  bstDashed,
  bstDotted,
  bstThick,
  bstDouble,
  bstHair,
  bstMediumDashed,
  bstDashDot,
  bstMediumDashDot,
  bstDashDotDot,
  bstMediumDashDotDot,
  bstSlantedDashDot
};
enum TxlsPattern {
  ptNone,
  ptSolid,
  ptChess,
  ptWhiteSpots,
  ptBlackSpots,
  ptBoldHorizontal,
  ptBoldVertical,
  ptBoldDiagRight,
  ptBoldDiagLeft,
  ptBoldChess,
  ptRingMail,
  ptThinGorizontal,
  ptThinVertical,
  ptThinDiagLeft,
  ptThinDiagRight,
  ptCells,
  ptCrissCross,
  ptThinSpots,
  ptThinThinSpots
};
enum TxlsAggregate { aggNone, aggSum, aggAvg, aggMin, aggMax, aggCount };
enum TxlsNoteFillType { nftSolid, nftGradient };
enum TxlsNoteGradient {
  ngrHorizontal,
  ngrVertical,
  ngrDiagonalUp,
  ngrDiagonalDown,
  ngrFromCorner,
  ngrFromCenter
};
enum TxlsOrientation { xrtNoRotation, xlrTopToBottom, xlrCounterClockWise, xlrClockWise };
enum TxlsItemType {
  itFormat,
  itFieldFormat,
  itNoteFormat,
  itNote,
  itHyperlink,
  itChart,
  itSeries,
  itPicture,
  itImage,
  itCell,
  itMergedCells
};

// The base of every item of the sheet model.
class TxlsCustomItem : public TCollectionItem {
  Q_OBJECT
public:
  using TCollectionItem::TCollectionItem;
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  virtual TxlsItemType GetItemType() const = 0;

private:
  int FTag = 0;
};

class TxlsFont : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_PROPERTY(int Style READ Style WRITE SetStyle)
  Q_PROPERTY(int Color READ ColorOrdinal WRITE SetColorOrdinal)
  Q_PROPERTY(int Script READ ScriptOrdinal WRITE SetScriptOrdinal)
  Q_PROPERTY(int Underline READ UnderlineOrdinal WRITE SetUnderlineOrdinal)
  Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
  explicit TxlsFont(QObject *parent = nullptr);

  // From another TxlsFont (not the font index) or a platform font.
  void Assign(TPersistent *source) override;
  bool IsEqual(const TxlsFont *font) const;
  void SetDefault();
  // Fills a cleared FONT record; NameLen is taken from Name.
  void WriteFontRecord(TbiffFont &record) const;
  // A FONT record with room for the name, filled.
  std::unique_ptr<TbiffFont> MakeFontRecord() const;

  int Size() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  TxlsFontStyles Style() const { return FStyle; }
  void SetStyle(TxlsFontStyles v) { FStyle = v; }
  TxlsColor Color() const { return FColor; }
  void SetColor(TxlsColor v) { FColor = v; }
  TxlsFontScript Script() const { return FScript; }
  void SetScript(TxlsFontScript v) { FScript = v; }
  TxlsFontUnderline Underline() const { return FUnderline; }
  void SetUnderline(TxlsFontUnderline v) { FUnderline = v; }
  int Charset() const { return FCharset; }
  void SetCharset(int v) { FCharset = v; }
  QString Name() const { return FName; }
  void SetName(const QString &v) { FName = v; }
  // Published-property storage leaves out the default name, "arial" in any case.
  bool IsNameStored() const { return FName.compare(QStringLiteral("arial"), Qt::CaseInsensitive); }
  quint16 FontIndex() const { return FFontIndex; }
  void SetFontIndex(quint16 v) { FFontIndex = v; }

protected:
  void AssignTo(TPersistent *dest) override;

private:
  int ColorOrdinal() const { return FColor; }
  void SetColorOrdinal(int v) { FColor = TxlsColor(v); }
  int ScriptOrdinal() const { return FScript; }
  void SetScriptOrdinal(int v) { FScript = TxlsFontScript(v); }
  int UnderlineOrdinal() const { return FUnderline; }
  void SetUnderlineOrdinal(int v) { FUnderline = TxlsFontUnderline(v); }

  int FSize = 10;
  TxlsFontStyles FStyle = 0;
  TxlsColor FColor = clrBlack;
  TxlsFontScript FScript = fscNone;
  TxlsFontUnderline FUnderline = fulNone;
  int FCharset = 1;
  QString FName = QStringLiteral("arial");
  quint16 FFontIndex = 0;
};

struct TxlsBorder {
  TxlsBorderStyle Style = bstNone;
  TxlsColor Color = clrBlack;
  bool operator==(const TxlsBorder &) const = default;
};

struct TxlsBorders {
  TxlsBorder Left, Right, Top, Bottom, DiagDown, DiagUp;
  bool operator==(const TxlsBorders &) const = default;
  bool AnyLine() const;
};

struct TxlsFill {
  TxlsColor Background = clrWhite; // the pattern colour: what a solid fill shows
  TxlsPattern Pattern = ptNone;
  TxlsColor Foreground = clrBlack; // the pattern background colour
  bool operator==(const TxlsFill &) const = default;
};

struct TxlsAlignment {
  TxlsHorizontalAlignment Horizontal = halGeneral;
  TxlsVerticalAlignment Vertical = valBottom;
  bool operator==(const TxlsAlignment &) const = default;
};

// A number-format text of the workbook; FormatIndex is its FORMAT id once
// registered.
struct TxlsTextFormat {
  quint16 FormatIndex = 0;
  QString FormatString = QStringLiteral("General");
};

class TxlsFormat;

// One registered cell format (an XF of the workbook). The font and the
// number format are entries of the tables' lists (or none).
struct TxlsXFormat {
  quint16 FormatIndex = 0;
  TxlsFont *Font = nullptr;
  TxlsTextFormat *TextFormat = nullptr;
  TxlsBorders Borders;
  TxlsFill Fill;
  TxlsAlignment Alignment;
  bool Wrap = false;
  quint8 Rotation = 0;
  quint8 Indent = 0;

  // Fonts and number formats compare by value.
  bool IsEqual(const TxlsXFormat *other) const;
  // Fills an XF record from the workbook's fixed cell XF 15.
  void WriteXFRecord(TbiffXF &record) const;
};

// The fields of the workbook's fixed default cell XF (number 15).
void WriteDefaultCellXF(TbiffXF &record);

// A cell format: font, borders, fill, alignment, wrap, rotation, indent.
class TxlsFormat : public TxlsCustomItem {
  Q_OBJECT
  Q_PROPERTY(TxlsFont *Font READ Font)
  Q_PROPERTY(bool Wrap READ Wrap WRITE SetWrap)
  Q_PROPERTY(int Rotation READ Rotation WRITE SetRotation)
  Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
  Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
  Q_PROPERTY(bool AsHyperlink READ AsHyperlink WRITE SetAsHyperlink)
public:
  explicit TxlsFormat(TCollection *collection = nullptr);
  ~TxlsFormat() override;

  TxlsItemType GetItemType() const override { return itFormat; }
  void Assign(TPersistent *source) override;
  bool IsEqual(const TxlsFormat *format) const;
  virtual void SetDefault();
  // No look of its own: the default font, no lines, a white fill both ways,
  // general/bottom alignment, no wrap (indent and rotation do not count).
  bool IsPlain() const;
  // Takes a registered XF's look back (its font only when it has one).
  void AssignXFormat(const TxlsXFormat &xf);
  virtual void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  virtual void LoadFromIniFile(TQIniFile *ini, const QString &section);

  TxlsFont *Font() const { return FFont; }
  void SetFont(const TxlsFont *font);
  TxlsBorders &Borders() { return FBorders; }
  const TxlsBorders &Borders() const { return FBorders; }
  TxlsFill &Fill() { return FFill; }
  const TxlsFill &Fill() const { return FFill; }
  TxlsAlignment &Alignment() { return FAlignment; }
  const TxlsAlignment &Alignment() const { return FAlignment; }
  bool Wrap() const { return FWrap; }
  void SetWrap(bool v) { FWrap = v; }
  int Rotation() const { return FRotation; }
  void SetRotation(int v) { FRotation = quint8(v); }
  QString FieldName() const { return FFieldName; }
  void SetFieldName(const QString &v) { FFieldName = v; }
  int Indent() const { return FIndent; }
  void SetIndent(int v) { FIndent = quint8(v); }
  bool AsHyperlink() const { return FAsHyperlink; }
  void SetAsHyperlink(bool v) { FAsHyperlink = v; }

private:
  TxlsFont *FFont;
  TxlsBorders FBorders;
  TxlsFill FFill;
  TxlsAlignment FAlignment;
  bool FWrap = false;
  quint8 FRotation = 0;
  QString FFieldName;
  quint8 FIndent = 0;
  bool FAsHyperlink = false;
};

// The format of one exported column, found by its field name.
class TxlsFieldFormat : public TxlsFormat {
  Q_OBJECT
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Aggregate READ AggregateOrdinal WRITE SetAggregateOrdinal)
public:
  using TxlsFormat::TxlsFormat;
  TxlsItemType GetItemType() const override { return itFieldFormat; }
  void Assign(TPersistent *source) override;
  void SetDefault() override;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const override;
  void LoadFromIniFile(TQIniFile *ini, const QString &section) override;

  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  TxlsAggregate Aggregate() const { return FAggregate; }
  void SetAggregate(TxlsAggregate v) { FAggregate = v; }

protected:
  QString GetDisplayName() const override;

private:
  int AggregateOrdinal() const { return FAggregate; }
  void SetAggregateOrdinal(int v) { FAggregate = TxlsAggregate(v); }
  int FWidth = 0;
  TxlsAggregate FAggregate = aggNone;
};

class TxlsFormats : public TOwnedCollection {
  Q_OBJECT
public:
  explicit TxlsFormats(QObject *owner = nullptr);
  TxlsFormat *Add() { return static_cast<TxlsFormat *>(TCollection::Add()); }
  TxlsFormat *Item(int i) const { return static_cast<TxlsFormat *>(Items(i)); }
  bool IsEqual(const TxlsFormats *other) const;
  // Item n goes to the section named prefix + n.
  void SaveToIniFile(TQIniFile *ini, const QString &sectionPrefix) const;
  // One item per section whose name starts with the prefix (ignoring case).
  void LoadFromIniFile(TQIniFile *ini, const QString &sectionPrefix);
};

class TxlsFieldFormats : public TOwnedCollection {
  Q_OBJECT
public:
  explicit TxlsFieldFormats(QObject *owner = nullptr);
  TxlsFieldFormat *Add() { return static_cast<TxlsFieldFormat *>(TCollection::Add()); }
  TxlsFieldFormat *Item(int i) const { return static_cast<TxlsFieldFormat *>(Items(i)); }
  // The first item of that field name, ignoring case; -1 when none.
  int IndexByName(const QString &fieldName) const;
  // One field format per name, replacing what was there.
  void AssignNames(const QStringList &names);
};

// The look of a note box.
class TxlsNoteFormat : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsNoteFormat(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itNoteFormat; }
  void Assign(TPersistent *source) override;
  void SetDefault();
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);

  TxlsAlignment Alignment;
  TColor BackgroundColor = 0xE1FFFF;
  TColor ForegroundColor = 0xE1FFFF;
  TxlsNoteFillType FillType = nftSolid;
  TxlsFont *Font() const { return FFont; }
  int Transparency = 0; // percent
  TxlsOrientation Orientation = xrtNoRotation;
  TxlsNoteGradient Gradient = ngrHorizontal;

private:
  TxlsFont *FFont;
};

// How strip styles alternate: by column, by row, or not at all.
enum TxlsStripType { xstNone, xstCol, xstRow };

// The exporter's hook for a data cell's look: sheet, column, row, the
// working format, and the number-format text it may change.
using TGetDataParamsEvent = std::function<void(QObject *sender, int sheet, int col, int row,
                                               TxlsFormat *format, QString &formatText)>;

// What a sheet gives the resolution of its data cells.
struct TxlsSheetFormats {
  int SheetIndex = 0;
  const TxlsFormat *DataFormat = nullptr; // the sheet's data format (required)
  const TxlsFieldFormats *FieldFormats = nullptr;
  const TxlsFormats *StripStyles = nullptr;
  TxlsStripType StripType = xstNone;
  QStringList ColumnNames;       // the exported columns, in order
  QStringList ColumnFormatTexts; // each column's number-format text
  int StartDataCol = 0;
  TGetDataParamsEvent OnGetDataParams;
  QObject *Sender = nullptr;
};

// The workbook's fonts, number formats and XFs while a workbook is written,
// with the exporter's counters (last font 4, number format 49, XF 20): the
// resolution of cell formats into XF indices, shared by all sheets.
class TxlsFormatTables {
public:
  // The XF for a number-format text and a format (none: only the number
  // format). dataFormat is the sheet's data format: a format's font is kept
  // only when it differs from that one's, or that one is not plain.
  quint16 GetXFIndex(const QString &formatText, const TxlsFormat *format,
                     const TxlsFormat &dataFormat);

  // The XF of a data cell of column `column` in the sheet's row `row`, the
  // sheet's record counter deciding the row strip. It runs for every cell:
  // without a hook the answer is kept per sheet, column and strip.
  quint16 GetDataXFIndex(const TxlsSheetFormats &sheet, int column, int row, int recordCounter);
  // Before a sheet's rows: its field formats, strip styles and the standard
  // value formats get their XFs, so that they come early in the tables.
  void RegisterFieldFormat(const TxlsSheetFormats &sheet, int column);
  void RegisterStripStyles(const TxlsSheetFormats &sheet);
  void RegisterStandardFormats(const QStringList &formatTexts, const TxlsFormat &dataFormat);

  const std::vector<std::unique_ptr<TxlsFont>> &Fonts() const { return FFonts; }
  const std::vector<std::unique_ptr<TxlsTextFormat>> &TextFormats() const { return FTextFormats; }
  const std::vector<std::unique_ptr<TxlsXFormat>> &XFormats() const { return FXFormats; }
  // The registered XF of that index; nullptr when there is none.
  const TxlsXFormat *FormatByFormatIndex(int index) const;

private:
  struct TFieldXF {
    int SheetIndex;
    QString FieldName;
    const TxlsXFormat *XFormat;
  };
  struct TColRowXF {
    int SheetIndex;
    int Number;
    const TxlsXFormat *XFormat;
  };
  quint16 FieldXFIndex(int sheet, const QString &fieldName) const;
  quint16 ColRowXFIndex(int sheet, int number) const;

  std::vector<std::unique_ptr<TxlsFont>> FFonts;
  std::vector<std::unique_ptr<TxlsTextFormat>> FTextFormats;
  std::vector<std::unique_ptr<TxlsXFormat>> FXFormats;
  std::vector<TFieldXF> FFieldXFs;
  std::vector<TColRowXF> FColRowXFs;
  QHash<quint64, quint16> FDataCache; // (sheet, column, strip) -> XF
  quint16 FLastFont = 4;
  quint16 FLastFormat = 49;
  quint16 FLastXF = 20;
};

} // namespace Outfeed4Xls

// Small helpers of the export wizard's format editors.
namespace Outfeed4Common {

// Includes or removes one style of a platform font.
void SetFontStyleFlag(TFont *font, Graphics::TFontStyle style, bool on);
// Includes or removes one style of a spreadsheet font.
void SetXlsFontStyle(Outfeed4Xls::TxlsFont *font, Outfeed4Xls::TxlsFontStyle style, bool on);
// The default caption format: the defaults with a bold font.
void ResetToBoldFormat(Outfeed4Xls::TxlsFormat *format);

} // namespace Outfeed4Common
