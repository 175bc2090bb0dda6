#pragma once

#include "exportlib/core/Outfeed4.h"
#include "platform/rtl/Graphics.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TrtfTextAlignment : uint8_t { talLeft, talRight, talCenter, talFill };
enum TrtfStripType : uint8_t { stNone, stCol, stRow };

class TQIniFile;

// The look of one part of the document: font, colours and alignment.
struct TrtfStyle {
  QString FontName = QStringLiteral("Arial");
  int FontSize = 10;
  TColor FontColor = Graphics::clBlack;
  Graphics::TFontStyles FontStyle;
  TColor BackgroundColor = Graphics::clWhite;
  TColor HighlightColor = Graphics::clWhite;
  bool AllowHighlight = true;
  bool AllowBackground = true;
  TrtfTextAlignment Alignment = talLeft;

  // Style files: one INI section per style. Loading starts from the
  // defaults and keeps them for keys the section does not hold.
  void SaveToIniFile(TQIniFile &file, const QString &section) const;
  void LoadFromIniFile(TQIniFile &file, const QString &section);
};

// Style i in the section prefix + i; loading reads every section whose name
// begins with the prefix (in any case), in the file's order.
void SaveRtfStylesToIniFile(const std::vector<TrtfStyle> &styles, TQIniFile &file,
                            const QString &prefix);
std::vector<TrtfStyle> LoadRtfStylesFromIniFile(TQIniFile &file, const QString &prefix);

struct TRTFOptions {
  TRTFOptions();
  QStringList CaptionAligns; // name=alignment
  TrtfStyle CaptionStyle;
  TrtfStyle DataStyle;
  TOutfeedPageOrientation PageOrientation = poPortrait;
  std::vector<TrtfStyle> StripStyles;
  TrtfStripType StripType = stNone;
  TrtfStyle HeaderStyle;
  TrtfStyle FooterStyle;
};

class TQRTFWriter;

// Writes the rows as one table of a Rich Text Format document on A4 pages,
// with header and footer lines and styles for each part. The document is
// 7-bit text whatever the character set: every character of a text is a
// Unicode escape, so any text comes back as it was. The font and colour
// tables grow while the rows are written: they are kept in memory and the
// body in a temporary file, and both are joined when the run ends.
class TOutfeed4RTF : public TOutfeed4FormatText {
  Q_OBJECT
  Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)
  Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)
public:
  using TStyleEvent = std::function<void(TOutfeed4RTF *Sender, TrtfStyle &Style)>;
  using TColumnStyleEvent = std::function<void(TOutfeed4RTF *Sender, int Col, TrtfStyle &Style)>;
  using TDataStyleEvent =
      std::function<void(TOutfeed4RTF *Sender, int Row, TrtfStyle &Style, int Col)>;

  explicit TOutfeed4RTF(QObject *AOwner = nullptr);
  ~TOutfeed4RTF() override;

  TRTFOptions &Options() { return FOptions; }

  TStyleEvent OnGetHeaderStyle;
  TColumnStyleEvent OnGetCaptionStyle;
  TDataStyleEvent OnGetDataStyle;
  TStyleEvent OnGetFooterStyle;

  // Every character as "\uN?" (N the signed 16-bit code unit); line breaks
  // as "\par "; backslashes as "\\".
  static QString EscapeText(const QString &S);

  std::unique_ptr<TOutfeedWriter> CreateWriter(TStream *stream) override;
  void BeginExport() override;
  void BeforeExportRows() override;
  void WriteCaptionRow() override;
  QString GetColCaption(int index) override;
  QString GetColData(const QString &value, TOutfeedColumn *column) override;
  void WriteDataRow() override;
  void EndExport() override;
  QString NormalString(const QString &S) override { return S; }

private:
  TQRTFWriter *Writer() const;
  QString FontText(const TrtfStyle &style);
  QString ColorText(TColor color, const char *kind);
  QString StyleRun(const TrtfStyle &style, bool withHighlight);
  void WriteBlock(const QStringList &lines, const TrtfStyle &style);
  TRTFOptions FOptions;
  QStringList FFonts;
  std::vector<TColor> FColors;
  TStream *FMainStream = nullptr;
  void DropBody();
  void FinishDocument();
  std::unique_ptr<TStream> FBody;
  QString FBodyFile;
};

class TQRTFWriter : public TOutfeedWriter {
public:
  using TOutfeedWriter::TOutfeedWriter;
  // The document is ASCII in every character set.
  void WriteText(const QString &S) override;
  QString AlignToStr(TOutfeedColAlign value) override;
};
