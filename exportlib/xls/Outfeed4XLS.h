#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/xls/Outfeed4XLSFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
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
  itMergedCells,
  itGraphic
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

protected:
  // An alternating style of the exporter's own list is "StripStyle_" and
  // its position.
  QString GetDisplayName() const override;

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
using Outfeed4Enums::TxlsStripType;
using enum Outfeed4Enums::TxlsStripType;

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

// ---------------------------------------------------------------------------
// Text measures

// Widths and heights of cell texts. The export library has no screen: the
// program installs metrics over its fonts (SetXlsTextMetrics); without them
// an estimate from the font size answers, which tests rely on.
class IXlsTextMetrics {
public:
  virtual ~IXlsTextMetrics() = default;
  // Width in pixels of the text in the font.
  virtual double TextWidth(const TxlsFont &font, const QString &text) const = 0;
  // The height of a line of the font in twips.
  virtual int LineHeightTwips(const TxlsFont &font) const = 0;
};
void SetXlsTextMetrics(std::shared_ptr<const IXlsTextMetrics> metrics);
const IXlsTextMetrics &XlsTextMetrics();
// A width in characters as 1/256 of the default font's digit width, 0xFFFF
// when it does not fit.
quint16 XlsCharsToWidth(int chars);

// ---------------------------------------------------------------------------
// Sheet model

class TOutfeed4XLS;
class TxlsSheet;

enum TxlsCellType { ctBoolean, ctDateTime, ctNumeric, ctString };
enum TxlsExportStage { esNone, esHeader, esCaption, esData, esAggregate, esFooter };
enum TxlsHyperlinkStyle { hlsURL, hlsLocalFile };

// The page header and footer, the sheet title and the fixed formats of the
// header, caption, data, aggregate, footer, hyperlink and note cells.
class TXLSOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TXLSOptions(QObject *parent = nullptr);
  void Assign(TPersistent *source) override;

  QString PageHeader;
  QString PageFooter = QStringLiteral("Page &P of &N");
  const QString &SheetTitle() const { return FSheetTitle; }
  void SetSheetTitle(const QString &value);
  TxlsFormat *HeaderFormat() const { return FFormats[0]; }
  TxlsFormat *CaptionsFormat() const { return FFormats[1]; }
  TxlsFormat *DataFormat() const { return FFormats[2]; }
  TxlsFormat *AggregateFormat() const { return FFormats[3]; }
  TxlsFormat *FooterFormat() const { return FFormats[4]; }
  TxlsFormat *HyperlinkFormat() const { return FFormats[5]; }
  TxlsNoteFormat *NoteFormat() const { return FNoteFormat; }

private:
  QString FSheetTitle = QStringLiteral("Sheet 1");
  TxlsFormat *FFormats[6];
  TxlsNoteFormat *FNoteFormat;
};

// A collection of items whose holder (an exporter or a sheet) the items use.
class TxlsHeldCollection : public TCollection {
  Q_OBJECT
public:
  TxlsHeldCollection(TCollectionItemClass itemClass, QObject *holder)
      : TCollection(std::move(itemClass)), FHolder(holder) {}
  QObject *GetOwner() const override { return FHolder; }

private:
  QObject *FHolder;
};

template <class T> class TxlsItems : public TxlsHeldCollection {
public:
  explicit TxlsItems(QObject *holder) : TxlsHeldCollection(CollectionItemClassOf<T>(), holder) {}
  T *Add() { return static_cast<T *>(TCollection::Add()); }
  T *Item(int i) const { return static_cast<T *>(Items(i)); }
};

// The options of the holder of an item's collection (the exporter's or a
// sheet's), nullptr when it has none.
TXLSOptions *HolderOptions(TCollection *collection);

// An extra cell that the sheet writes after its data (1-based place).
class TxlsCell : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsCell(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itCell; }
  void Assign(TPersistent *source) override;
  bool IsValid() const { return Col != 0 && Row != 0; }
  QVariant Value() const;
  // A value that does not convert to the cell's type resets its field.
  void SetValue(const QVariant &value);
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  TxlsFormat *Format() const { return FFormat; }

  TxlsCellType CellType = ctString;
  quint16 Col = 0;
  quint16 Row = 0;
  QString DateTimeFormat;
  QString NumericFormat = QStringLiteral("###,###,#0.00");
  bool BooleanValue = false;
  TDateTime DateTimeValue;
  double NumericValue = 0;
  QString StringValue;

protected:
  QString GetDisplayName() const override;

private:
  TxlsFormat *FFormat;
};
using TxlsCells = TxlsItems<TxlsCell>;

// The extra cell at position `found` of the cells (a new one for -1), placed
// and made of that kind with the format text (date-time and numeric kinds)
// and the value: format texts the kind does not use are dropped.
TxlsCell *PlaceXlsCell(TxlsCells *cells, int found, quint16 col, quint16 row, TxlsCellType type,
                       const QString &format, const QVariant &value);

class TxlsMergedCells : public TxlsCustomItem {
  Q_OBJECT
public:
  using TxlsCustomItem::TxlsCustomItem;
  TxlsItemType GetItemType() const override { return itMergedCells; }
  void Assign(TPersistent *source) override;
  bool IsValid() const { return FirstCol && FirstRow && LastCol && LastRow; }
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  quint16 FirstCol = 0, FirstRow = 0, LastCol = 0, LastRow = 0;

protected:
  QString GetDisplayName() const override;
};
using TxlsMergedCellList = TxlsItems<TxlsMergedCells>;
TxlsMergedCells *AddXlsMergedCells(TxlsMergedCellList *list, quint16 firstRow, quint16 lastRow,
                                   quint16 firstCol, quint16 lastCol);

// A link in a cell (1-based place) to a web address or a file.
class TxlsHyperlink : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsHyperlink(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itHyperlink; }
  void Assign(TPersistent *source) override;
  bool IsValid() const {
    return Col >= 1 && Col <= 256 && Row != 0 && !Title.isEmpty() && !Target.isEmpty();
  }
  // The 8-bit form of the target path: the path itself (there are no short
  // names here), empty when the file does not exist.
  QByteArray ShortTarget() const;
  // The byte size of the link's HLINK record body.
  int Size() const;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  TxlsFormat *Format() const { return FFormat; }

  quint16 Col = 0;
  quint16 Row = 0;
  TxlsHyperlinkStyle Style = hlsURL;
  QString Target;
  QString Title;
  QString ScreenTip;

protected:
  QString GetDisplayName() const override;

private:
  TxlsFormat *FFormat;
};
using TxlsHyperlinks = TxlsItems<TxlsHyperlink>;

// A comment box on a cell (1-based place).
class TxlsNote : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsNote(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itNote; }
  void Assign(TPersistent *source) override;
  bool IsValid() const {
    return Col >= 1 && Col <= 255 && Row != 0 && !Lines.join(QString()).isEmpty();
  }
  // The box: two columns right of the cell, five rows from one above it.
  void GetAnchor(TMSO_Anchor &anchor) const;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  TxlsNoteFormat *Format() const { return FFormat; }

  quint16 Row = 0;
  quint16 Col = 0;
  QStringList Lines;

private:
  TxlsNoteFormat *FFormat;
};
using TxlsNotes = TxlsItems<TxlsNote>;

// ---------------------------------------------------------------------------
// Pictures

enum TxlsGraphicType { gtUnknown, gtWMF, gtEMF, gtJPG, gtPNG, gtGIF, gtBMP, gtICO };
// The picture kinds of the drawing store.
enum TxlsPictureType { ptUndefined, ptUndefined2, ptWMF, ptEMF, ptPICT, ptJPEG, ptPNG, ptDIB };

TxlsGraphicType GraphicTypeOfFile(const QString &fileName);
TxlsPictureType GetPictureType(const QString &fileName);

// What decoding pictures needs of the program: the export library has no
// image codecs (they are Qt Gui's). Without a decoder GIF pictures are not
// stored and only bitmap files serve as backgrounds.
class IXlsPictureDecoder {
public:
  virtual ~IXlsPictureDecoder() = default;
  // The picture file's content as a PNG file; empty when it cannot be read.
  virtual QByteArray ToPng(const QByteArray &file) const = 0;
  // The picture drawn onto a 24-bit bitmap, as a BMP file; empty on failure.
  virtual QByteArray ToBitmap24(const QByteArray &file) const = 0;
};
void SetXlsPictureDecoder(std::shared_ptr<const IXlsPictureDecoder> decoder);
std::shared_ptr<const IXlsPictureDecoder> XlsPictureDecoder();

// A picture source: a file, or data held in memory with its pixel size.
class TxlsGraphic : public TxlsCustomItem {
  Q_OBJECT
public:
  using TxlsCustomItem::TxlsCustomItem;
  TxlsItemType GetItemType() const override { return itGraphic; }
  void Assign(TPersistent *source) override;
  bool IsFileSource() const { return Data.isEmpty(); }
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &value);
  TxlsGraphicType GraphicType() const { return FGraphicType; }

  int Height = 0;
  int Width = 0;
  QByteArray Data; // in-memory picture data

private:
  QString FFileName;
  TxlsGraphicType FGraphicType = gtUnknown;
};

// A picture declared once per workbook, shown by images through its name.
class TxlsPicture : public TxlsGraphic {
  Q_OBJECT
public:
  explicit TxlsPicture(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itPicture; }
  void Assign(TPersistent *source) override;
  const QString &Name() const { return FName; }
  // Raises ExlsFileError for an empty name or one the collection has.
  void SetName(const QString &value);
  // The images of all sheets of the exporter that show this picture.
  int GetUseCount() const;
  // Pixels; 0 x 0 without data and without a file.
  void GetPictureSize(int &height, int &width) const;

  TxlsPictureType PictureType = ptUndefined;

protected:
  QString GetDisplayName() const override;

private:
  QString FName;
};

class TxlsPictures : public TxlsItems<TxlsPicture> {
public:
  using TxlsItems<TxlsPicture>::TxlsItems;
  bool Find(const QString &name, int &index) const;
};

// One placement of a picture at a cell (0-based), scaled by a zoom.
class TxlsImage : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsImage(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itImage; }
  void Assign(TPersistent *source) override;
  // The 1-based position of the picture in the exporter's Pictures; -1
  // when there is none.
  int PictureIndex() const;
  // From the picture's size, the zoom and the sheet's column widths and
  // row heights of the run; nothing without a sheet or a picture.
  void GetAnchor(TMSO_Anchor &anchor) const;

  quint16 Col = 0;
  QString PictureName;
  quint16 Row = 0;
  QString Title;
  int Zoom = 100; // percent, 0..1000

protected:
  QString GetDisplayName() const override;

private:
  TxlsSheet *FSheet = nullptr;
  TOutfeed4XLS *FOutfeedXLS = nullptr;
};

class TxlsImages : public TxlsItems<TxlsImage> {
public:
  using TxlsItems<TxlsImage>::TxlsItems;
  bool Find(const QString &title, int &index) const;
};

// ---------------------------------------------------------------------------
// Charts

enum TxlsRangeType { rtColumn, rtCustom };
enum TxlsChartPlacement { cpBottom, cpRight };
enum TxlsChartPositionType { cptAuto, cptCustom };
enum TxlsChartLegendPlacement { clpBottom, clpCorner, clpTop, clpRight, clpLeft };
enum TxlsChartStyle {
  xcsColumn,
  xcsColumn3d,
  xcsBar,
  xcsBar3d,
  xcsLine,
  xcsLineMark,
  xcsLine3d,
  xcsPie,
  xcsPie3d,
  xcsArea,
  xcsArea3d,
  xcsSurface,
  xcsSurface3d,
  xcsRadar,
  xcsRadarArea
};

// A rectangle of cells, 1-based; all 0 while unset.
class TxlsDataRange : public TPersistent {
  Q_OBJECT
public:
  explicit TxlsDataRange(QObject *parent = nullptr) : TPersistent(parent) {}
  void Assign(TPersistent *source) override;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);

  quint8 Col1 = 0, Col2 = 0;
  quint16 Row1 = 0, Row2 = 0;
};

// One row of values of a chart: from an exported column or a fixed range.
class TxlsChartSeries : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsChartSeries(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itSeries; }
  void Assign(TPersistent *source) override;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  TxlsDataRange *DataRange() const { return FDataRange; }

  TxlsColor Color = clrAqua; // used when the chart's AutoColor is off
  QString DataColumn;
  TxlsRangeType DataRangeType = rtColumn;
  QString Title;

protected:
  QString GetDisplayName() const override;

private:
  TxlsDataRange *FDataRange;
};
using TxlsChartSeriesList = TxlsItems<TxlsChartSeries>;

// Where an automatic chart goes: below the data or right of it, moved by
// Left and Top, Width columns wide and Height rows high.
class TxlsChartAutoPosition : public TPersistent {
  Q_OBJECT
public:
  explicit TxlsChartAutoPosition(QObject *parent = nullptr) : TPersistent(parent) {}
  void Assign(TPersistent *source) override;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);

  TxlsChartPlacement Placement = cpBottom;
  int Height = 10;
  int Left = 0;
  int Top = 0;
  int Width = 5;
};

// A chart's fixed corners, 1-based columns and rows.
class TxlsChartCustomPosition : public TPersistent {
  Q_OBJECT
public:
  explicit TxlsChartCustomPosition(QObject *parent = nullptr) : TPersistent(parent) {}
  void Assign(TPersistent *source) override;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);

  quint8 X1 = 0, X2 = 0;
  quint16 Y1 = 0, Y2 = 0;
};

class TxlsChartPosition : public TPersistent {
  Q_OBJECT
public:
  explicit TxlsChartPosition(QObject *parent = nullptr);
  void Assign(TPersistent *source) override;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  TxlsChartAutoPosition *AutoPosition() const { return FAutoPosition; }
  TxlsChartCustomPosition *CustomPosition() const { return FCustomPosition; }

  TxlsChartPositionType PositionType = cptAuto;

private:
  TxlsChartAutoPosition *FAutoPosition;
  TxlsChartCustomPosition *FCustomPosition;
};

// A chart drawn over a sheet from the exported data.
class TxlsChart : public TxlsCustomItem {
  Q_OBJECT
public:
  explicit TxlsChart(TCollection *collection = nullptr);
  TxlsItemType GetItemType() const override { return itChart; }
  void Assign(TPersistent *source) override;
  // The cells the chart covers (0-based), computed after the sheet's cells
  // were written; all 0 outside a sheet of an exporter.
  void GetAnchor(TMSO_Anchor &anchor) const;
  void SaveToIniFile(TQIniFile *ini, const QString &section) const;
  void LoadFromIniFile(TQIniFile *ini, const QString &section);
  // The sheet whose Charts hold the chart; nullptr elsewhere.
  TxlsSheet *Sheet() const;

  TxlsDataRange *CategoryLabels() const { return FCategoryLabels; }
  TxlsChartPosition *Position() const { return FPosition; }
  TxlsChartSeriesList *Series() const { return FSeries; }

  bool AutoColor = true;
  TxlsRangeType CategoryLabelsType = rtColumn;
  QString CategoryLabelsColumn;
  TxlsChartLegendPlacement LegendPlacement = clpRight;
  bool ShowLegend = true;
  TxlsChartStyle Style = xcsColumn;
  QString Title;

protected:
  QString GetDisplayName() const override;

private:
  TxlsDataRange *FCategoryLabels;
  TxlsChartPosition *FPosition;
  TxlsChartSeriesList *FSeries;
};
using TxlsCharts = TxlsItems<TxlsChart>;

// A formula cell over a range, all 0-based.
class TXLSAggregateItem : public TCollectionItem {
  Q_OBJECT
public:
  using TCollectionItem::TCollectionItem;
  void Assign(TPersistent *source) override;
  quint16 Col = 0, Row = 0, StartCol = 0, FinishCol = 0, StartRow = 0, FinishRow = 0;
  TxlsAggregate Aggregate = aggNone;
};
using TXLSAggregateList = TxlsItems<TXLSAggregateItem>;

struct TXlsSubAggregate {
  quint16 StartRow = 0;
  quint16 PosRow = 0;
};

// The sheets' page settings.
class TXlsPageSetup : public TPersistent {
  Q_OBJECT
public:
  explicit TXlsPageSetup(QObject *parent = nullptr) : TPersistent(parent) {}
  void Assign(TPersistent *source) override;
  void SetDefault() { V = TValues(); }

  int PaperSize() const { return V.PaperSize; }
  void SetPaperSize(int v) { V.PaperSize = v >= 1 && v <= 118 ? v : 9; }
  int Scale() const { return V.Scale; }
  void SetScale(int v) { V.Scale = qMax(v, 0); }
  int PageStart() const { return V.PageStart; }
  void SetPageStart(int v) { V.PageStart = qMax(v, 0); }
  int FitWidth() const { return V.FitWidth; }
  void SetFitWidth(int v) { V.FitWidth = v >= 1 && v <= 32767 ? v : 0; }
  int FitHeight() const { return V.FitHeight; }
  void SetFitHeight(int v) { V.FitHeight = v >= 1 && v <= 32767 ? v : 0; }
  int CopiesCount() const { return V.CopiesCount; }
  void SetCopiesCount(int v) { V.CopiesCount = qMax(v, 0); }
  bool LeftToRight() const { return V.LeftToRight; }
  void SetLeftToRight(bool v) { V.LeftToRight = v; }
  bool PortraitOrient() const { return V.PortraitOrient; }
  void SetPortraitOrient(bool v) { V.PortraitOrient = v; }
  bool NoColor() const { return V.NoColor; }
  void SetNoColor(bool v) { V.NoColor = v; }
  bool DraftQuality() const { return V.DraftQuality; }
  void SetDraftQuality(bool v) { V.DraftQuality = v; }
  bool PrintNotes() const { return V.PrintNotes; }
  void SetPrintNotes(bool v) { V.PrintNotes = v; }
  bool PrintNotesAtEnd() const { return V.PrintNotesAtEnd; }
  void SetPrintNotesAtEnd(bool v) { V.PrintNotesAtEnd = v && V.PrintNotes; }
  bool NoPlsDef() const {
    return V.PaperSize == 9 && V.Scale == 100 && V.CopiesCount == 1 && V.PortraitOrient;
  }
  bool UsePageDef() const { return V.PageStart == 1; }

private:
  struct TValues {
    int PaperSize = 9, Scale = 100, PageStart = 1, FitWidth = 0, FitHeight = 0, CopiesCount = 1;
    bool LeftToRight = true, PortraitOrient = true, NoColor = false, DraftQuality = false,
         PrintNotes = false, PrintNotesAtEnd = false;
  };
  TValues V;
};

// The extent of the cells written for one exported column (0-based, -1
// while none).
struct TxlsColumn {
  QString Name;
  int Col1 = -1, Row1 = -1, Col2 = -1, Row2 = -1;
};

class TxlsColumnList {
public:
  int IndexOf(const QString &name) const;
  void CheckCell(const QString &name, int row, int col);
  // The 1-based extent of the column's cells; an unknown column leaves the
  // range as it was.
  void AssignColumnToDataRange(const QString &name, TxlsDataRange *range) const;
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  const TxlsColumn &Item(int i) const { return FItems.at(i); }

private:
  std::vector<TxlsColumn> FItems;
};

// One written sheet of the workbook: its stream places and cell extent.
struct TxlsBoundSheet {
  int Index = 0;
  QString Title;
  qint64 BOFPos = 0;
  qint64 DimensionPos = 0;
  int FirstRow = -1, LastRow = -1, FirstCol = -1, LastCol = -1;
};

class TxlsBoundSheetList {
public:
  void Add(TxlsBoundSheet sheet) { FItems.push_back(std::move(sheet)); }
  void CheckCell(int sheetIndex, int row, int col);
  int IndexOfSheetIndex(int sheetIndex) const;
  int Count() const { return int(FItems.size()); }
  TxlsBoundSheet &Item(int i) { return FItems.at(i); }
  const TxlsBoundSheet &Item(int i) const { return FItems.at(i); }
  void Clear() { FItems.clear(); }

private:
  std::vector<TxlsBoundSheet> FItems;
};

// Everything one worksheet receives, and the per-sheet steps of the run.
// Its published names are what the column list reads from its holder.
class TxlsSheet : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(bool AutoCalcColWidth MEMBER AutoCalcColWidth)
  Q_PROPERTY(TOutfeedSource ExportSource MEMBER ExportSource)
  Q_PROPERTY(IOutfeedDataSet *DataSet MEMBER DataSet)
  Q_PROPERTY(TyrtCustomSource4 *CustomSource MEMBER CustomSource)
  Q_PROPERTY(QStringList ExportedFields MEMBER ExportedFields)
  Q_PROPERTY(QStringList Captions MEMBER Captions)
  Q_PROPERTY(TOutfeedFormats *Formats READ Formats)
  Q_PROPERTY(QStringList UserFormats MEMBER UserFormats)
  Q_PROPERTY(QStringList ColumnsWidth MEMBER ColumnsWidth)
  Q_PROPERTY(int ExportRecCount MEMBER ExportRecCount)
  Q_PROPERTY(int SkipRecCount MEMBER SkipRecCount)
  Q_PROPERTY(bool OnlyVisibleFields MEMBER OnlyVisibleFields)
  Q_PROPERTY(bool AutoCalcStrType MEMBER AutoCalcStrType)
  Q_PROPERTY(int CaptionRow MEMBER CaptionRow)
public:
  explicit TxlsSheet(TCollection *collection = nullptr);
  ~TxlsSheet() override;

  void Assign(TPersistent *source) override;
  void LoadFromOutfeedXLS(TOutfeed4XLS *xls);
  void SaveToOutfeedXLS(TOutfeed4XLS *xls) const;

  // The exporter of the sheets' collection; nullptr outside one.
  TOutfeed4XLS *OutfeedXLS() const;
  int SheetIndex() const { return Index(); }

  // Extra cells (1-based), reusing a cell at the same place.
  TxlsCell *AddBooleanCell(quint16 col, quint16 row, bool value);
  TxlsCell *AddDateTimeCell(quint16 col, quint16 row, const QString &format, TDateTime value);
  TxlsCell *AddNumericCell(quint16 col, quint16 row, const QString &format, double value);
  TxlsCell *AddStringCell(quint16 col, quint16 row, const QString &value);
  TxlsMergedCells *AddMergedCells(quint16 firstRow, quint16 lastRow, quint16 firstCol,
                                  quint16 lastCol);
  int FindCell(quint16 col, quint16 row) const;
  int GetDataStartRow() const;
  TOutfeedSourceRef SourceRef() const;
  void CheckDataSourceActivity() { IsDataSourceActive = SourceRef().Active(); }

  // The row steps, in the order the run calls them.
  void PrepareExport();
  void WriteHeader();
  void WriteCaptions();
  void ReadRecord();
  void WriteRecord();
  void WriteAggregates();
  void WriteFooter();

  TOutfeedFormats *Formats() const { return FFormats; }
  TOutfeedColumns *Columns() const { return FColumns.get(); }
  TOutfeedRow *ExportRow() const { return FExportRow.get(); }
  const TxlsColumnList &ColumnList() const { return FColumnList; }
  int CurrentRow() const { return FCurrentRow; }
  int RecordCounter() const { return FRecordCounter; }
  void SetRecordCounter(int v) { FRecordCounter = v; }
  int TotalCols() const { return FTotalCols; }
  void SetTotalCols(int v) { FTotalCols = v; }
  const TOutfeedFormatSettings &RunSettings() const { return FRunSettings; }
  const QString &SubAggControlColumn() const { return FSubAggControlColumn; }
  void SetSubAggControlColumn(const QString &v) {
    if (v != FSubAggControlColumn)
      FSubAggControlColumn = v;
  }

  // --- settings
  bool AutoCalcColWidth = false;
  QString Title;
  TXLSOptions *Options;
  TxlsFieldFormats *FieldFormats;
  TxlsFormats *StripStyles;
  TxlsStripType StripType = xstNone;
  TxlsHyperlinks *Hyperlinks;
  TxlsNotes *Notes;
  TxlsCharts *Charts;
  TxlsImages *Images;
  TxlsCells *Cells;
  TXLSAggregateList *Aggregates;
  TxlsMergedCellList *MergedCells;
  TxlsGraphic *Background;
  TOutfeedSource ExportSource = esDataSet;
  IOutfeedDataSet *DataSet = nullptr;
  TyrtCustomSource4 *CustomSource = nullptr;
  quint16 HeaderRows = 0;
  quint8 StartDataCol = 0;
  quint16 FooterRows = 0;
  QStringList ExportedFields;
  QStringList Header;
  QStringList Captions;
  QStringList Footer;
  QStringList UserFormats;
  QStringList ColumnsWidth;
  double DefRowHeight = 12.75;
  int DefColWidth = 8;
  bool AllowCaptions = true;
  bool GoToFirstRecord = true;
  int ExportRecCount = 0;
  int SkipRecCount = 0;
  bool CurrentRecordOnly = false;
  bool OnlyVisibleFields = true;
  bool AutoCalcStrType = false;
  int CaptionRow = -1;
  bool Exported = true;
  int Tag = 0;
  int SplitByRows = 0;
  bool IsDataSourceActive = false;

protected:
  QString GetDisplayName() const override;

private:
  using TTextEvent = std::function<void(QObject *, int, int, int, TxlsFormat *, QString &)>;
  void WriteTextRows(const QStringList &lines, int count, TxlsFormat *format,
                     const TTextEvent &event);
  void WriteBeforeData();
  bool Occupied(int col) const { return FindCell(quint16(col + 1), quint16(FCurrentRow + 1)) >= 0; }
  TxlsSheetFormats SheetFormats();
  void AggregateWidth(const QString &formatText, const QString &value, quint16 xf, int column);
  quint16 AggregateXF(const QString &formatText, TxlsFormat *format);

  TOutfeedFormats *FFormats;
  std::unique_ptr<TOutfeedColumns> FColumns;
  std::unique_ptr<TOutfeedRow> FExportRow;
  TOutfeedFormatSettings FRunSettings;
  TxlsSheetFormats FSheetFormats;
  QString FSubAggControlColumn;
  int FCurrentRow = 0;
  int FRecordCounter = 0;
  int FTotalCols = 0;
  bool FNeedCheckRowHeight = false;
  TxlsColumnList FColumnList;
  QString FPreviousColumnValue;
  quint16 FSubAggStartRow = 0;
  std::vector<TXlsSubAggregate> FSubAggregates;
};

// The sheets of an exporter; a sheet's position is its index in events and
// in the format tables.
class TxlsSheets : public TxlsItems<TxlsSheet> {
public:
  explicit TxlsSheets(TOutfeed4XLS *xls);
  TOutfeed4XLS *OutfeedXLS() const { return FOutfeedXLS; }

private:
  TOutfeed4XLS *FOutfeedXLS;
};

// ---------------------------------------------------------------------------
// The exporter

using TGetHeaderFooterParamsEvent = std::function<void(QObject *sender, int sheet, int col, int row,
                                                       TxlsFormat *format, QString &s)>;
using TGetCaptionParamsEvent =
    std::function<void(QObject *sender, int sheet, int col, TxlsFormat *format, QString &caption)>;
using TGetAggregateParamsEvent = std::function<void(
    QObject *sender, int sheet, int col, TxlsFormat *format, QString &formatText, QString &value)>;
using TxlsGetExportTextEvent =
    std::function<void(QObject *sender, int sheet, int colNo, QString &text)>;
using TxlsGetExportDataEvent =
    std::function<void(QObject *sender, int sheet, int colNo, QVariant &data)>;
using TxlsGetHyperlinkParamsEvent = std::function<void(QObject *sender, int sheet, int rowNo,
                                                       int colNo, QString &title, QString &url)>;
using TxlsSheetEvent = std::function<void(TOutfeed4XLS *sender, int sheet)>;
using TxlsSheetRecordEvent = std::function<void(TOutfeed4XLS *sender, int sheet, int recNo)>;
using TxlsBeforeExportRowEvent =
    std::function<void(TOutfeed4XLS *sender, int sheet, bool &allow, TOutfeedRow *row)>;

// A private temporary file of a run (mode 0600), removed with the object.
class TXlsTempFile {
public:
  TXlsTempFile();
  ~TXlsTempFile();
  TStream *Stream() const { return FStream.get(); }
  const QString &Name() const { return FName; }
  // Hands what was written to the file, for readers of the file by name.
  void Flush();

private:
  QString FName;
  std::unique_ptr<TStream> FFile;
  std::unique_ptr<TStream> FStream; // the file behind a write buffer
};

// Writes one or more sources into a workbook of the 97-2003 format: a
// compound file whose "Workbook" stream holds the records.
class TOutfeed4XLS : public TOutfeed4FormatText {
  Q_OBJECT
  Q_PROPERTY(bool AutoCalcColWidth READ AutoCalcColWidth WRITE SetAutoCalcColWidth)
  Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
public:
  explicit TOutfeed4XLS(QObject *owner = nullptr);
  ~TOutfeed4XLS() override;

  void Execute() override;
  void SaveProperties(TQIniFile *iniFile) override;
  void LoadProperties(TQIniFile *iniFile) override;
  // The workbook a run wrote, under the name it had then (a date stamp
  // included): the file opened or printed after the run.
  QString GetShownFileName() override { return FShownFileName; }
  QString GetPrintedFileName() override { return FShownFileName; }

  TxlsCell *AddBooleanCell(quint16 col, quint16 row, bool value);
  TxlsCell *AddDateTimeCell(quint16 col, quint16 row, const QString &format, TDateTime value);
  TxlsCell *AddNumericCell(quint16 col, quint16 row, const QString &format, double value);
  TxlsCell *AddStringCell(quint16 col, quint16 row, const QString &value);
  TxlsMergedCells *AddMergedCells(quint16 firstRow, quint16 lastRow, quint16 firstCol,
                                  quint16 lastCol);
  void DefineExtendedColor(int index, TColor color);

  // --- settings of the implicit sheet and of the workbook
  TXLSOptions *Options;
  TxlsFieldFormats *FieldFormats;
  TxlsFormats *StripStyles;
  TxlsStripType StripType = xstNone;
  TxlsHyperlinks *Hyperlinks;
  TxlsNotes *Notes;
  TxlsCharts *Charts;
  TxlsPictures *Pictures;
  TxlsImages *Images;
  TxlsCells *Cells;
  TXLSAggregateList *Aggregates;
  TxlsMergedCellList *MergedCells;
  TxlsGraphic *Background;
  TXlsPageSetup *PageSetup;
  TxlsSheets *Sheets;
  quint16 HeaderRows = 0;
  quint16 FooterRows = 0;
  quint8 StartDataCol = 0;
  QString SubAggControlColumn;
  double DefRowHeight = 0;
  bool AutoAddSheet = true;
  bool AutoTruncateValue = false;
  int SplitByRows = 0;

  // How many texts of the last run AutoTruncateValue has cut.
  int CutTexts() const { return FCutTexts; }
  TxlsExportStage ExportStage() const { return FExportStage; }
  void SetExportStage(TxlsExportStage stage) { FExportStage = stage; }

  // --- events (Sender of the sheet events is the sheet)
  TxlsGetExportDataEvent OnAdvancedGetExportData;
  TxlsSheetRecordEvent OnAdvancedExportedRecord;
  TxlsGetExportTextEvent OnAdvancedGetExportText;
  TxlsGetHyperlinkParamsEvent OnGetHyperlinkParams;
  TxlsBeforeExportRowEvent OnAdvancedBeforeExportRow;
  TGetHeaderFooterParamsEvent OnGetHeaderParams;
  TGetCaptionParamsEvent OnGetCaptionParams;
  TGetHeaderFooterParamsEvent OnGetBeforeDataParams;
  TGetDataParamsEvent OnGetDataParams;
  TGetAggregateParamsEvent OnGetAggregateParams;
  TGetHeaderFooterParamsEvent OnGetFooterParams;
  TxlsSheetEvent OnBeforeExportSheet;
  TxlsSheetEvent OnAfterExportSheet;

  // --- the cell writers of the sheet steps (0-based places); each checks
  // the sheet's limits first, so no cell wraps onto another.
  void WriteStringCell(int row, int col, const QString &text, quint16 xf);
  void WriteBooleanCell(int row, int col, bool value, quint16 xf);
  void WriteNumberCell(int row, int col, double value, quint16 xf);
  void WriteBlankCell(int row, int col, quint16 xf);
  void WriteAggregateCell(int row, int col, quint16 xf, TxlsAggregate aggregate, int lastCol,
                          int firstCol, int lastRow, int firstRow);
  void CheckColumnWidth(const QString &text, quint16 xf, int column);
  void CheckRowHeight(quint16 xf, int row);
  // The run's width list entry of a column (1/256 characters); growing it
  // by half leaves room for a formula result.
  void GrowColumnWidthByHalf(int column);
  void AnnounceCell(int sheetIndex, int row, int col) {
    FBoundSheets.CheckCell(sheetIndex, row, col);
  }
  TxlsFormatTables &FormatTables() { return *FTables; }
  const std::vector<quint16> &ColumnWidths() const { return FColumnWidths; }
  // The greatest height in twips of each row written with a font of its own.
  const std::map<int, int> &RowHeights() const { return FRowHeights; }
  // The written sheets with the extents of their cells so far.
  const TxlsBoundSheetList &BoundSheets() const { return FBoundSheets; }

private:
  QString FShownFileName;
  // False when the run stopped before the sheets: no workbook then.
  bool ExportSheets();
  void ExportSheet(TxlsSheet *sheet);
  void SplitSheet(TxlsSheet *sheet);
  void WriteEarlyGlobals();
  void BeginSheet(TxlsSheet *sheet);
  void EndSheet(TxlsSheet *sheet);
  void FillColumnWidths(TxlsSheet *sheet);
  void WriteLateGlobals(TStream *out, std::vector<qint64> &boundSheetPositions);
  void FinishWorkbook(const QString &fileName, TStream *sheets);
  void WriteHyperlinkRecords(const TxlsHyperlink *link);
  // The note boxes with their texts, the images and the charts of a sheet,
  // and its NOTE records.
  void WriteDrawings(TxlsSheet *sheet);
  // A chart's substream, right after its drawing object.
  void WriteChart(const TxlsChart &chart, const TxlsSheet &sheet);
  // BOF of a substream of that type (0x0010 sheet, 0x0020 chart, 0x0005
  // the globals).
  void WriteBOF(quint16 type);
  // SETUP from the page settings.
  void WriteSetup();
  void WriteDrawingGroup(TStream *out);
  // The pictures the drawing group stores, each given its number.
  void PreparePictures();
  void WriteBackground(TxlsSheet *sheet);
  // The FONT number of a note's font, registered when new.
  quint16 NoteFontIndex(const TxlsFont &font, const TxlsFormat &dataFormat);
  // Checks the place against the sheet's limits, widens the sheet's extent
  // and fills the row, column and XF that every cell record starts with.
  quint8 *CellHead(int row, int col, quint16 xf);
  // Writes one record whose body was filled into the record buffer.
  void Record(quint16 id, int length);
  void RecordWord(quint16 id, quint16 value);

  TxlsExportStage FExportStage = esNone;
  TColor FExtendedPalette[16];
  std::unique_ptr<TxlsFormatTables> FTables;
  std::unique_ptr<TsstStrings> FSST;
  int FCutTexts = 0;
  TxlsBoundSheetList FBoundSheets;
  std::vector<quint16> FColumnWidths;
  qint64 FColInfoPos = -1;
  std::map<int, int> FRowHeights; // row -> greatest height in twips
  bool FFirstSheet = true;
  std::vector<quint32> FDrawingShapes; // per sheet drawing: its notes, images and charts
  bool FHasCharts = false;
  struct TStoredPicture {
    QString FileName; // the file stored: the picture's own or a converted copy
    quint32 Type;
    int Picture; // its position in Pictures
  };
  std::vector<TStoredPicture> FStored;
  std::vector<int> FBlipNumbers; // per picture: its number in the store, 0 when not stored
  std::vector<std::unique_ptr<TXlsTempFile>> FConverted;
  TStream *FStream = nullptr; // where records go: the sheets' file while they are written
  QByteArray FEarlyGlobals;
  QSet<const TxlsSheet *> FContinuations; // sheets that go on from a split
  quint8 FBuffer[8224 + 4];
  const TxlsSheet *FCurrentSheet = nullptr;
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
