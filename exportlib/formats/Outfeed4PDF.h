#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4Common.h"
#include "platform/rtl/Graphics.h"

#include <QMap>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// The PDF document writer

struct TPDFBox {
  int Left = 0, Bottom = 0, Right = 0, Top = 0;
};

using Outfeed4Enums::TPDFFontName;
using enum Outfeed4Enums::TPDFFontName;
using Outfeed4Enums::TPDFFontEncoding;
using enum Outfeed4Enums::TPDFFontEncoding;

QString PDFFontNameText(TPDFFontName name);
QString PDFFontEncodingText(TPDFFontEncoding encoding);
// The Windows code page of a font charset that has a difference list
// (Greek 161, Turkish 162, Vietnamese 163, Hebrew 177, Arabic 178, Baltic
// 186, Cyrillic 204, Thai 222, Central European 238); 0 for other charsets.
int PDFCharsetCodePage(int charset);
// The /Encoding value of a font whose text goes out in codePage: the base
// encoding's name, or a dictionary with the glyph names of the code page
// where they differ from the base.
QString PDFEncodingText(TPDFFontEncoding encoding, int codePage);

// A system font a PDF font may stand for: it is declared by its widths,
// not embedded.
struct TPDFUserFont {
  QString Name = QStringLiteral("Arial");
  int Size = 10;
  bool Bold = false;
  bool Italic = false;
  TColor Color = 0;
  int Charset = 0;
};

// One font of a document and the widths to measure text in it. The core
// library has no font rasteriser: the window layer may install a measure
// of system fonts; without one a system font is measured as Helvetica.
class TPDFFont {
public:
  // The advance width of character c in the font, in pixels at its size.
  using TSystemFontMeasure = std::function<int(const TPDFUserFont &font, char16_t c)>;
  static void SetSystemFontMeasure(TSystemFontMeasure measure);

  TPDFFont();

  QString FontName;
  TPDFFontEncoding FontEncoding = poWinAnsiEncoding;
  TPDFUserFont UserFont;
  bool UseUserFont = false;
  TPDFFontName BaseFont = poHelvetica;
  int FontSize = 10;
  TColor FontColor = 0;
  int Charset = 0;

  void CalcFontWidth();
  int GetWidth(int Numb) const { return FWidths[size_t(Numb & 0xFF)]; }
  int ReturnFontLength() const { return 256; }

  // The size and colour in use (the system font's when it is used).
  int Size() const { return UseUserFont ? UserFont.Size : FontSize; }
  TColor Color() const { return UseUserFont ? UserFont.Color : FontColor; }
  // The code page text in this font goes out in: its charset's, or the
  // system's ANSI code page for charsets without a difference list.
  int CodePage() const;
  // The bytes of a text in the font's code page. Tabs and line breaks,
  // which no encoding of these fonts gives a glyph, go out as blanks.
  QByteArray Encode(const QString &text) const;
  // Width of a text (its bytes in the font's code page), points.
  int TextWidth(const QString &text) const;
  // Width of n average characters, points.
  int AverageWidth(double n) const;

private:
  std::array<int, 256> FWidths{};
};

// Writes a PDF 1.3 file straight to a stream: pages with text, lines and
// filled rectangles, Type 1 font resources, the page tree, catalog,
// cross-reference table and trailer. Text goes out in its font's code page
// (the fonts are not embedded): what that cannot hold shows as "?", and the
// document counts it.
class TPDFDocument {
public:
  explicit TPDFDocument(TStream *Stream);

  void BeginDoc();
  void NewPage();
  void EndPage();
  void EndDoc();
  // The document does not own the font; a name met before raises.
  void AddFont(TPDFFont *NewFont);
  void SetTextFont(const TPDFFont &Value) { FFont = Value; }
  const TPDFFont &Font() const { return FFont; }

  void StringOut(int X, int Y, TColor Color, const QString &Str);
  void TextOut(int X, int Y, const QStringList &Text);
  void Line(double X1, double Y1, double X2, double Y2, TColor Color);
  void FillRect(double X, double Y, double Width, double Height, TColor Color);
  TColor ChangeLineColor(TColor Color);
  TColor ChangeFillColor(TColor Color);

  int ObjNumber() const { return FObjNumber; }
  double LineWidth() const { return FLineWidth; }
  void SetLineWidth(double value) { FLineWidth = value; }
  double LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(double value) { FLineSpacing = value; }
  TColor LineColor() const { return FLineColor; }
  TColor FillColor() const { return FFillColor; }
  // The characters of the texts written since BeginDoc that their font's
  // code page cannot hold, each printed as a "?".
  int MissedCharacters() const { return FMissedCharacters; }
  TPDFBox MediaBox{0, 0, 612, 792};
  TPDFBox TrimBox{50, 50, 562, 742};

private:
  void Write(const QString &text);
  void WriteBytes(const QByteArray &bytes);
  void Flush();
  qint64 Position() const;
  int NextObject();
  QString FontObject(const TPDFFont &font) const;

  TStream *FStream;
  QByteArray FBuffer;
  qint64 FFlushed = 0;
  QStringList FPages;
  qint64 FContentStart = -1;
  std::vector<qint64> FOffsets;
  std::vector<TPDFFont *> FFonts;
  int FObjNumber = 0;
  TPDFFont FFont;
  double FLineWidth = 1.0;
  double FLineSpacing = 1.0;
  TColor FLineColor = 0;
  TColor FFillColor = 0;
  int FMissedCharacters = 0;
};

class TQPDFWriter : public TOutfeedWriter {
public:
  TQPDFWriter(TOutfeed4 *owner, TStream *stream)
      : TOutfeedWriter(owner, stream), PDFDocument(stream) {}
  TPDFDocument PDFDocument;
};

// ---------------------------------------------------------------------------
// The PDF exporter

// Page size and margins, held in points and shown in Units.
class TOutfeedPDFPageOptions {
public:
  TOutfeedPDFPageOptions();

  Outfeed4Common::TOutfeedUnits Units() const { return FUnits; }
  void SetUnits(Outfeed4Common::TOutfeedUnits value) { FUnits = value; }
  Outfeed4Common::TOutfeedPageFormat Format() const { return FFormat; }
  void SetFormat(Outfeed4Common::TOutfeedPageFormat value);
  double Width() const;
  void SetWidth(double value);
  double Height() const;
  void SetHeight(double value);
  TOutfeedPageOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOutfeedPageOrientation value);
  double MarginLeft() const;
  void SetMarginLeft(double value);
  double MarginRight() const;
  void SetMarginRight(double value);
  double MarginTop() const;
  void SetMarginTop(double value);
  double MarginBottom() const;
  void SetMarginBottom(double value);

  // In points. The size setters make the page user-defined, as Width and
  // Height do.
  void SetWidthDots(int value) {
    FWidth = value;
    FFormat = Outfeed4Common::pfUser;
  }
  void SetHeightDots(int value) {
    FHeight = value;
    FFormat = Outfeed4Common::pfUser;
  }
  void SetMarginDots(int left, int right, int top, int bottom) {
    FLeft = left;
    FRight = right;
    FTop = top;
    FBottom = bottom;
  }
  int WidthDots() const { return FWidth; }
  int HeightDots() const { return FHeight; }
  int LeftDots() const { return FLeft; }
  int RightDots() const { return FRight; }
  int TopDots() const { return FTop; }
  int BottomDots() const { return FBottom; }
  TPDFBox MediaBox() const;
  TPDFBox TrimBox() const;

private:
  Outfeed4Common::TOutfeedUnits FUnits = Outfeed4Common::unInch;
  Outfeed4Common::TOutfeedPageFormat FFormat = Outfeed4Common::pfA4;
  int FWidth = 0, FHeight = 0;
  TOutfeedPageOrientation FOrientation = poPortrait;
  int FLeft = 84, FRight = 42, FTop = 56, FBottom = 56;
};

struct TPDFOptions {
  TPDFOptions();
  TPDFFont HeaderFont, CaptionFont, DataFont, FooterFont;
  TOutfeedPDFPageOptions PageOptions;
  double RowSpacing = 1.0;
  double ColSpacing = 3.0;
  int GridLineWidth = 1;
  TColor GridLineColor = 0;
};

enum TBreakStringCriteria : uint8_t { bscNone, bscWidth, bscData };

// Lays the rows out as a ruled table on PDF pages: header lines, a caption
// row on the first page, rows whose cells wrap over several lines, grid
// lines, page breaks at the bottom margin and footer lines at the end.
class TOutfeed4PDF : public TOutfeed4FormatText {
  Q_OBJECT
  Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
  Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)
public:
  using TPDFCellParamsEvent =
      std::function<void(TOutfeed4PDF *Sender, int RecNo, int ColNo, const QString &Value,
                         TOutfeedColAlign &Align, TPDFFont &Font, TColor &Background)>;

  explicit TOutfeed4PDF(QObject *AOwner = nullptr);

  TPDFOptions &Options() { return FOptions; }
  TBreakStringCriteria BreakString() const { return FBreakString; }
  void SetBreakString(TBreakStringCriteria value) { FBreakString = value; }
  TPDFCellParamsEvent OnGetPDFCellParams;

  std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream) override;
  void BeginExport() override;
  void WriteCaptionRow() override;
  void WriteDataRow() override;
  void EndExport() override;
  QString NormalString(const QString &S) override;
  QByteArray GetSpecialChars() override { return QByteArray("\\"); }

  // The column edges of the run: the first column's left, then each right
  // (of the first band of columns when the table is wider than the page).
  const std::vector<int> &ColumnEdges() const { return FEdges; }
  // The bands of columns (first and last index) that share a page: one band
  // when the table fits the page's width; else each page of rows is written
  // once per band, the bands one after the other on following pages.
  const std::vector<std::pair<int, int>> &ColumnBands() const { return FBands; }
  // The characters of the last run that the fonts could not show: each was
  // printed as a "?".
  int MissedCharacters() const { return FMissedCharacters; }

private:
  // One data row laid out before it is drawn.
  struct TPDFRowCells {
    QStringList Values;
    std::vector<TPDFFont> Fonts;
    std::vector<TOutfeedColAlign> Aligns;
    std::vector<TColor> Backgrounds;
    int Lines = 1;
    // Each value's lines, when the row is one part of a row taller than a
    // page; empty otherwise (the lines follow from the values).
    std::vector<QStringList> Pieces;
  };

  TPDFDocument &Document() const;
  int LineHeight(const TPDFFont &font) const;
  int HalfStep(const TPDFFont &font) const;
  int Gap(const TPDFFont &font) const;
  int LineCount(const QString &text, int col) const;
  QStringList Pieces(const QString &text, int lines, bool byWidth) const;
  void GridLine(int y);
  void CloseTable();
  void WriteLines(const QStringList &lines, const TPDFFont &font);
  void LayOutColumns();
  TPDFRowCells PrepareRow();
  void DrawRow(const TPDFRowCells &row, int first, int last);
  void DrawCaptions(int first, int last);
  int RowHeight(const TPDFRowCells &row) const;
  // The lines of value i of a row, as DrawRow writes them.
  QStringList ValuePieces(const TPDFRowCells &row, int i) const;
  // A row cut into parts of at most `lines` lines each: the first part and
  // those after it, in order. A row of fewer lines is one part.
  std::vector<TPDFRowCells> SplitRow(const TPDFRowCells &row, int lines) const;
  void WriteRowPart(TPDFRowCells row);
  void FlushBands();

  TPDFOptions FOptions;
  int FPosition = 0;
  int FTableTop = 0;
  std::vector<int> FEdges;
  TBreakStringCriteria FBreakString = bscWidth;
  std::vector<int> FWidths;    // each column's width, points
  std::vector<bool> FWrapped;  // narrowed to the page: its values wrap
  std::vector<std::pair<int, int>> FBands;
  bool FCaptions = false;      // the caption row is written (on every band page)
  bool FFirstGroup = true;     // the rows of the first page are pending
  std::vector<TPDFRowCells> FPending;
  int FPendingHeight = 0;
  int FMissedCharacters = 0;
};
