#pragma once

#include "exportlib/core/Outfeed4Types.h"
#include "exportlib/package/OfficeFont.h"
#include "platform/rtl/Streams.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TQIniFile;
class TPackageFolder;
struct TOutfeedFormatSettings;
namespace QXMLWriter {
class TQXMLWriter;
}

// What the OpenDocument spreadsheet and text exporters share: the package
// builder with its node writer, the style classes of their options and the
// text escaping of cells.

enum TBaseODFType : uint8_t { odfUndefined, odfText, odfSpreadsheet };
enum TODFTextAlignment : uint8_t { taODFLeft, taODFRight, taODFCenter, taODFJustify };
enum TODFTextVerticalAligment : uint8_t { taODFTop, taODFMiddle, taODFBottom };
enum TODFStripStyleType : uint8_t { sstNone, sstColumn, sstRow };
enum TODFBorderStyle : uint8_t { bsODFNone, bsODFSolid };

class TODFBorder {
public:
  TODFBorderStyle BorderStyle = bsODFNone;
  TColor BorderColor = Graphics::clBlack;
  int BorderWidth() const { return FBorderWidth; }
  // 0 or less stores 0, more than 10 stores 10.
  void SetBorderWidth(int value) { FBorderWidth = value <= 0 ? 0 : value > 10 ? 10 : value; }
  void SetDefault() { *this = TODFBorder(); }
  bool operator==(const TODFBorder &o) const {
    return BorderStyle == o.BorderStyle && BorderColor == o.BorderColor &&
           FBorderWidth == o.FBorderWidth;
  }

private:
  int FBorderWidth = 1;
};

// The look of a paragraph: font, background and alignment.
class TODSParagraphStyle {
public:
  TODSParagraphStyle() { TODSParagraphStyle::SetDefault(); }
  virtual ~TODSParagraphStyle() = default;
  TODSParagraphStyle(const TODSParagraphStyle &) = default;
  TODSParagraphStyle &operator=(const TODSParagraphStyle &) = default;

  // Arial 10, black.
  static const TOfficeFont &DefaultFont();

  virtual bool IsDefault() const;
  virtual void SetDefault();
  virtual void LoadFromIniFile(TQIniFile &ini, const QString &section);
  virtual void SaveToIniFile(TQIniFile &ini, const QString &section) const;

  TOfficeFont Font;
  TColor BackgroundColor = Graphics::clWhite;
  bool AllowBackground = true;
  TODFTextAlignment Alignment = taODFLeft;
};

class TODTParagraphStyle : public TODSParagraphStyle {
public:
  TODTParagraphStyle() { TODTParagraphStyle::SetDefault(); }
  bool IsDefault() const override;
  void SetDefault() override;
  void LoadFromIniFile(TQIniFile &ini, const QString &section) override;
  void SaveToIniFile(TQIniFile &ini, const QString &section) const override;

  TColor HighlightColor = Graphics::clWhite;
  bool AllowHighlight = false;
};

class TODSCellParagraphStyle : public TODSParagraphStyle {
public:
  TODSCellParagraphStyle() { TODSCellParagraphStyle::SetDefault(); }
  bool IsDefault() const override;
  void SetDefault() override;
  void LoadFromIniFile(TQIniFile &ini, const QString &section) override;
  void SaveToIniFile(TQIniFile &ini, const QString &section) const override;

  TODFTextVerticalAligment VerticalAligment = taODFBottom;
  TODFBorder Border;
};

class TODSStripCellParagraphStyle : public TODSCellParagraphStyle {
public:
  TODSStripCellParagraphStyle() { TODSStripCellParagraphStyle::SetDefault(); }
  bool IsDefault() const override;
  void SetDefault() override;
  void LoadFromIniFile(TQIniFile &ini, const QString &section) override;
  void SaveToIniFile(TQIniFile &ini, const QString &section) const override;
  // The border a strip cell draws: the data style's or its own.
  const TODFBorder &StripBorder(const TODFBorder &dataStyleBorder) const {
    return UseDataStyleBorder ? dataStyleBorder : Border;
  }

  bool UseDataStyleBorder = true;
};

class TODTCellParagraphStyle : public TODTParagraphStyle {
public:
  TODTCellParagraphStyle() { TODTCellParagraphStyle::SetDefault(); }
  bool IsDefault() const override;
  void SetDefault() override;
  void LoadFromIniFile(TQIniFile &ini, const QString &section) override;
  void SaveToIniFile(TQIniFile &ini, const QString &section) const override;

  TODFTextVerticalAligment VerticalAligment = taODFBottom;
};

using TODSStylesList = std::vector<TODSStripCellParagraphStyle>;
using TODTStylesList = std::vector<TODTCellParagraphStyle>;

// The style samples of the wizard's ODS and ODT style pages (`text`: the
// size of the sample text in the style's font); the ODT one has the
// highlight behind the text.
TStyleSample ODSStyleSample(const TODSCellParagraphStyle &style, QSize box, QSize text);
TStyleSample ODTStyleSample(const TODTCellParagraphStyle &style, QSize box, QSize text);

// Builds one OpenDocument package: the fixed parts, the fragments that the
// exporter writes through WriteSpecificNode, their joining into content.xml
// and styles.xml, and the zipping. The parts live in a private package
// folder of one export, removed after zipping and on failure.
class TBaseODFFile {
public:
  TBaseODFFile();
  ~TBaseODFFile();

  TBaseODFType TypeConvert() const { return FTypeConvert; }
  void SetTypeConvert(TBaseODFType value) { FTypeConvert = value; }

  // Drops the folder of the previous export and starts a new one.
  void Renew();
  void DeleteTempFolder();
  // Writes "mimetype", meta.xml and the manifest; raises when the type is
  // not set.
  void MakeAll();

  void OpenStream(const QString &FName);
  void OpenWriter();
  void CloseWriter();
  void CloseStream();
  void CheckStatus() const;
  QXMLWriter::TQXMLWriter *Writer() const { return FExportWriter.get(); }

  void WriteSpecificNode(int NodeNum, const QString &Text = QString(),
                         const QStringList &AttNames = QStringList(),
                         const QStringList &AttValues = QStringList());

  void EndFormingContent();
  void MergeContent(const QString &Name, const QStringList &FileNames);
  void DeleteList(const QStringList &FileNames);
  void CompressFile(const QString &AFileName);
  // Joins the fragments, deletes them and zips the package into AFileName.
  void AssemblePackage(const QString &AFileName);
  // The end of a run with the content open: the content closed and formed,
  // the style parts written, the package assembled into AFileName.
  void FinishPackage(const QString &AFileName, const std::function<void()> &WriteStyleParts);

private:
  void WritePart(const QString &name, const std::vector<int> &nodes);

  std::unique_ptr<TStream> FExportStream;
  std::unique_ptr<QXMLWriter::TQXMLWriter> FExportWriter;
  TBaseODFType FTypeConvert = odfUndefined;
  std::unique_ptr<TPackageFolder> FFolder;
};

// "float", "date", "time" or "string".
QString GetODFValueType(TOutfeedColType ColType);
// A text as the content of a paragraph: markup characters as entities,
// blanks kept (a run of them, or one at the start or end, as text:s), tabs
// as text:tab and line breaks as text:line-break; characters XML forbids
// are dropped.
QString EscapeODFText(const QString &S);
// A text as an attribute value: markup characters as entities, TAB, LF and
// CR as character references (so they survive attribute normalisation);
// characters XML forbids are dropped.
QString EscapeODFAttribute(const QString &S);
// "#RRGGBB" of a colour.
QString ColorToODF(TColor Color);
// The value attributes of a typed cell: names and values (office:value,
// office:date-value or office:time-value in ISO 8601); `valueType` may turn
// into "string" when the data is no value of the column's kind. A time or
// date-time whose column keeps `fractionDigits` digits of a second takes
// its fraction from `nanoseconds` (the data holds milliseconds only).
void ODFCellValue(TOutfeedColType colType, const QVariant &data, const QString &shownText,
                  QString &valueType, QStringList &attNames, QStringList &attValues,
                  int fractionDigits = 0, qint64 nanoseconds = -1);

// The number style, named `name`, that shows the cells of a date, date-time
// or time column as the export writes their texts with `format` and the
// run's settings, the fraction of a second a column of `fractionDigits`
// keeps included: a number:date-style (a number:time-style for a time),
// ready to stand among the automatic styles. Empty for other columns and
// for a format no such style describes.
QString ODFDateStyle(const QString &name, TOutfeedColType colType, const QString &format,
                     int fractionDigits, const TOutfeedFormatSettings &settings);

// A length in centimetres as the border texts give it: "0cm" for 0, else
// the shortest text of the number cut to five characters, then "cm".
QString ODFLengthCm(double value);
// The strip number of a cell: k is the column (1-based) or the data row;
// count strips cycle from 1, and 0 means there are none.
inline int ODFStripNumber(int k, int count) {
  if (count == 0)
    return 0;
  const int n = k % count;
  return n == 0 ? count : n;
}
