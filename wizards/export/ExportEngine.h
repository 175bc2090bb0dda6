#pragma once

#include "exportlib/core/Outfeed4Types.h"
#include "foundation/storage/StoringPersistent.h"
#include "platform/rtl/SysUtils.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TOutfeed4;
namespace Outfeed4Xls {
class TOutfeed4XLS;
}
class TADO_Outfeed4Access;
class TOutfeed4RTF;
class TOutfeed4HTML;
class TOutfeed4PDF;
class TOutfeed4ASCII;
class TOutfeed4LaTeX;
class TOutfeed4XML;
class TOutfeed4DBF;
class TOutfeed4SQL;
class TOutfeed4Clipboard;
class TOutfeed4Xlsx;
class TOutfeed4Docx;
class TOutfeed4ODS;
class TOutfeed4ODT;
class TOutfeedDBDataSet;
class TCustomIniFile;
class TExportEngine;

// The export types; the value is also the item of the destination format
// in the data export wizard (which offers 0 to 17).
enum TAllowedExport : int {
  aeXlsx,
  aeDocx,
  aeACCDB,
  aeODS,
  aeODT,
  aeDBF,
  aeTXT,
  aeCSV,
  aeRTF,
  aeHTML,
  aePDF,
  aeXML,
  aeXLS,
  aeDOC,
  aeMDB,
  aeDIF,
  aeSYLK,
  aeTEX,
  aeSQL
};
constexpr int ExportTypeCount = aeSQL + 1;

// What one export type is: file extension, file-dialog filter and what the
// wizard offers for it.
struct TExportTypeInfo {
  const char *Name;      // "aeCSV"
  const char *Extension; // without the dot
  const char *Filter;    // "CSV files (*.csv)|*.csv"
  bool Optioned;         // has an options page
  bool FormatsSupported; // the data formats apply
  bool Headered;         // writes header and footer lines
  bool Captioned;
  bool HasAlign;
  bool HasWidth;
};
const TExportTypeInfo &ExportTypeInfo(int type);
bool IsValidExportType(int type);
// Whether this system can write the type; false with the reason for the
// Access databases, which nothing on Linux writes.
bool ExportTypeAvailable(int type, QString *reason = nullptr);

// An export that cannot start: no exporter, no dataset, a closed dataset,
// a folder that cannot be made.
class EExportEngineError : public Exception {
public:
  using Exception::Exception;
};

// The general options of an export.
class TExportOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ShowFile MEMBER FShowFile)
  Q_PROPERTY(bool PrintFile MEMBER FPrintFile)
  Q_PROPERTY(bool ExportEmpty MEMBER FExportEmpty)
  Q_PROPERTY(int SkipRecCount MEMBER FSkipRecCount)
  Q_PROPERTY(int ExportRecCount MEMBER FExportRecCount)
  Q_PROPERTY(TExportMode ExportMode READ ExportMode WRITE SetExportMode)
  Q_PROPERTY(bool AllowCaptions MEMBER FAllowCaptions)
public:
  // Which records an export takes: only exmNumber limits it, to
  // ExportRecCount records.
  enum TExportMode : int { exmFetched, exmNumber, exmAll };
  Q_ENUM(TExportMode)

  explicit TExportOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  void Assign(TPersistent *Source) override;
  void LoadFromIniFile(TCustomIniFile *ini, const QString &section);
  void SaveToIniFile(TCustomIniFile *ini, const QString &section) const;

  bool ShowFile() const { return FShowFile; }
  void SetShowFile(bool v) { FShowFile = v; }
  bool PrintFile() const { return FPrintFile; }
  void SetPrintFile(bool v) { FPrintFile = v; }
  bool ExportEmpty() const { return FExportEmpty; }
  void SetExportEmpty(bool v) { FExportEmpty = v; }
  int SkipRecCount() const { return FSkipRecCount; }
  void SetSkipRecCount(int v) { FSkipRecCount = v; }
  int ExportRecCount() const { return FExportRecCount; }
  void SetExportRecCount(int v) { FExportRecCount = v; }
  TExportMode ExportMode() const { return FExportMode; }
  void SetExportMode(TExportMode v) { FExportMode = v; }
  bool AllowCaptions() const { return FAllowCaptions; }
  void SetAllowCaptions(bool v) { FAllowCaptions = v; }

private:
  bool FShowFile = false;
  bool FPrintFile = false;
  bool FExportEmpty = true;
  int FExportRecCount = 100;
  int FSkipRecCount = 0;
  bool FAllowCaptions = true;
  TExportMode FExportMode = exmFetched;
};

using TExportMode = TExportOptions::TExportMode;
using enum TExportOptions::TExportMode;

// The value formats of an export. An empty integer or float format (the
// default) exports those values exactly, the spreadsheet writers showing
// them in the library's default display format; another empty format text
// restores the library's default when it is handed to an exporter, a
// separator of 0 the locale's.
class TExportFormats : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString IntegerFormat MEMBER FIntegerFormat)
  Q_PROPERTY(QString FloatFormat MEMBER FFloatFormat)
  Q_PROPERTY(QString DateFormat MEMBER FDateFormat)
  Q_PROPERTY(QString TimeFormat MEMBER FTimeFormat)
  Q_PROPERTY(QString DateTimeFormat MEMBER FDateTimeFormat)
  Q_PROPERTY(QString CurrencyFormat MEMBER FCurrencyFormat)
  Q_PROPERTY(QString BooleanTrue MEMBER FBooleanTrue)
  Q_PROPERTY(QString BooleanFalse MEMBER FBooleanFalse)
  Q_PROPERTY(QString NullString MEMBER FNullString)
  Q_PROPERTY(QChar DecimalSeparator MEMBER FDecimalSeparator)
  Q_PROPERTY(QChar ThousandSeparator MEMBER FThousandSeparator)
  Q_PROPERTY(QChar DateSeparator MEMBER FDateSeparator)
  Q_PROPERTY(QChar TimeSeparator MEMBER FTimeSeparator)
public:
  explicit TExportFormats(QObject *parent = nullptr);
  void Assign(TPersistent *Source) override;
  void LoadFromIniFile(TCustomIniFile *ini, const QString &section);
  void SaveToIniFile(TCustomIniFile *ini, const QString &section) const;

  QString IntegerFormat() const { return FIntegerFormat; }
  void SetIntegerFormat(const QString &v) { FIntegerFormat = v; }
  QString FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(const QString &v) { FFloatFormat = v; }
  QString DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString &v) { FDateFormat = v; }
  QString TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const QString &v) { FTimeFormat = v; }
  QString DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const QString &v) { FDateTimeFormat = v; }
  QString CurrencyFormat() const { return FCurrencyFormat; }
  void SetCurrencyFormat(const QString &v) { FCurrencyFormat = v; }
  QString BooleanTrue() const { return FBooleanTrue; }
  void SetBooleanTrue(const QString &v) { FBooleanTrue = v; }
  QString BooleanFalse() const { return FBooleanFalse; }
  void SetBooleanFalse(const QString &v) { FBooleanFalse = v; }
  QString NullString() const { return FNullString; }
  void SetNullString(const QString &v) { FNullString = v; }
  QChar DecimalSeparator() const { return FDecimalSeparator; }
  void SetDecimalSeparator(QChar v) { FDecimalSeparator = v; }
  QChar ThousandSeparator() const { return FThousandSeparator; }
  void SetThousandSeparator(QChar v) { FThousandSeparator = v; }
  QChar DateSeparator() const { return FDateSeparator; }
  void SetDateSeparator(QChar v) { FDateSeparator = v; }
  QChar TimeSeparator() const { return FTimeSeparator; }
  void SetTimeSeparator(QChar v) { FTimeSeparator = v; }

private:
  QString FIntegerFormat, FFloatFormat, FDateFormat, FTimeFormat, FDateTimeFormat, FCurrencyFormat,
      FBooleanTrue, FBooleanFalse, FNullString;
  QChar FDecimalSeparator, FThousandSeparator, FDateSeparator, FTimeSeparator;
};

// The per-format option objects: thin views onto the engine's exporters,
// so that a template stores the exporters' settings by name.
class TExportOptionsView : public TPersistent {
  Q_OBJECT
public:
  explicit TExportOptionsView(TExportEngine *engine) : TPersistent(nullptr), FEngine(engine) {}

protected:
  TExportEngine *FEngine;
};

class TMDBOptions : public TExportOptionsView {
  Q_OBJECT
  Q_PROPERTY(bool AutoCreateTable READ AutoCreateTable WRITE SetAutoCreateTable)
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
  using TExportOptionsView::TExportOptionsView;
  void Assign(TPersistent *Source) override;
  bool AutoCreateTable() const;
  void SetAutoCreateTable(bool v);
  QString TableName() const;
  void SetTableName(const QString &v);
};

class THTMLOptionsEx : public TExportOptionsView {
  Q_OBJECT
  Q_PROPERTY(Outfeed4Enums::THTMLTemplate HTMLTemplate READ HTMLTemplate WRITE SetHTMLTemplate)
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(Outfeed4Enums::TUsingCSS UsingCSS READ UsingCSS WRITE SetUsingCSS)
  Q_PROPERTY(QString CSSFileName READ CSSFileName WRITE SetCSSFileName)
  Q_PROPERTY(bool OverwriteCSSFile READ OverwriteCSSFile WRITE SetOverwriteCSSFile)
  Q_PROPERTY(bool UseMultiFile READ UseMultiFile WRITE SetUseMultiFile)
  Q_PROPERTY(int MaxRecords READ MaxRecords WRITE SetMaxRecords)
  Q_PROPERTY(bool GenerateIndex READ GenerateIndex WRITE SetGenerateIndex)
  Q_PROPERTY(bool BoolAsCheckBox READ BoolAsCheckBox WRITE SetBoolAsCheckBox)
  // The colours (red in the low byte), the font, the table and the
  // navigation, after HTMLTemplate so that a template's own colours win.
  Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
  Q_PROPERTY(int TextFontColor READ TextFontColor WRITE SetTextFontColor)
  Q_PROPERTY(QString TextFontName READ TextFontName WRITE SetTextFontName)
  Q_PROPERTY(int LinkColor READ LinkColor WRITE SetLinkColor)
  Q_PROPERTY(int VLinkColor READ VLinkColor WRITE SetVLinkColor)
  Q_PROPERTY(int ALinkColor READ ALinkColor WRITE SetALinkColor)
  Q_PROPERTY(QString BackgroundFileName READ BackgroundFileName WRITE SetBackgroundFileName)
  Q_PROPERTY(int HeadersRowBgColor READ HeadersRowBgColor WRITE SetHeadersRowBgColor)
  Q_PROPERTY(int HeadersRowFontColor READ HeadersRowFontColor WRITE SetHeadersRowFontColor)
  Q_PROPERTY(int TableBgColor READ TableBgColor WRITE SetTableBgColor)
  Q_PROPERTY(int TableFontColor READ TableFontColor WRITE SetTableFontColor)
  Q_PROPERTY(int OddRowBgColor READ OddRowBgColor WRITE SetOddRowBgColor)
  Q_PROPERTY(int CellPadding READ CellPadding WRITE SetCellPadding)
  Q_PROPERTY(int CellSpacing READ CellSpacing WRITE SetCellSpacing)
  Q_PROPERTY(int Border READ Border WRITE SetBorder)
  Q_PROPERTY(
      QString TableBackgroundFileName READ TableBackgroundFileName WRITE SetTableBackgroundFileName)
  Q_PROPERTY(QString IndexLinkTemplate READ IndexLinkTemplate WRITE SetIndexLinkTemplate)
  Q_PROPERTY(bool NavigationOnTop READ NavigationOnTop WRITE SetNavigationOnTop)
  Q_PROPERTY(bool NavigationOnBottom READ NavigationOnBottom WRITE SetNavigationOnBottom)
  Q_PROPERTY(QString IndexLinkTitle READ IndexLinkTitle WRITE SetIndexLinkTitle)
  Q_PROPERTY(QString FirstLinkTitle READ FirstLinkTitle WRITE SetFirstLinkTitle)
  Q_PROPERTY(QString PriorLinkTitle READ PriorLinkTitle WRITE SetPriorLinkTitle)
  Q_PROPERTY(QString NextLinkTitle READ NextLinkTitle WRITE SetNextLinkTitle)
  Q_PROPERTY(QString LastLinkTitle READ LastLinkTitle WRITE SetLastLinkTitle)
public:
  using TExportOptionsView::TExportOptionsView;
  void Assign(TPersistent *Source) override;
  Outfeed4Enums::THTMLTemplate HTMLTemplate() const;
  void SetHTMLTemplate(Outfeed4Enums::THTMLTemplate v);
  QString Title() const;
  void SetTitle(const QString &v);
  Outfeed4Enums::TUsingCSS UsingCSS() const;
  void SetUsingCSS(Outfeed4Enums::TUsingCSS v);
  QString CSSFileName() const;
  void SetCSSFileName(const QString &v);
  bool OverwriteCSSFile() const;
  void SetOverwriteCSSFile(bool v);
  bool UseMultiFile() const { return FUseMultiFile; }
  void SetUseMultiFile(bool v) { FUseMultiFile = v; }
  int MaxRecords() const;
  void SetMaxRecords(int v);
  bool GenerateIndex() const;
  void SetGenerateIndex(bool v);
  int BackgroundColor() const;
  void SetBackgroundColor(int v);
  int TextFontColor() const;
  void SetTextFontColor(int v);
  QString TextFontName() const;
  void SetTextFontName(const QString &v);
  int LinkColor() const;
  void SetLinkColor(int v);
  int VLinkColor() const;
  void SetVLinkColor(int v);
  int ALinkColor() const;
  void SetALinkColor(int v);
  QString BackgroundFileName() const;
  void SetBackgroundFileName(const QString &v);
  int HeadersRowBgColor() const;
  void SetHeadersRowBgColor(int v);
  int HeadersRowFontColor() const;
  void SetHeadersRowFontColor(int v);
  int TableBgColor() const;
  void SetTableBgColor(int v);
  int TableFontColor() const;
  void SetTableFontColor(int v);
  int OddRowBgColor() const;
  void SetOddRowBgColor(int v);
  int CellPadding() const;
  void SetCellPadding(int v);
  int CellSpacing() const;
  void SetCellSpacing(int v);
  int Border() const;
  void SetBorder(int v);
  QString TableBackgroundFileName() const;
  void SetTableBackgroundFileName(const QString &v);
  QString IndexLinkTemplate() const;
  void SetIndexLinkTemplate(const QString &v);
  bool NavigationOnTop() const;
  void SetNavigationOnTop(bool v);
  bool NavigationOnBottom() const;
  void SetNavigationOnBottom(bool v);
  QString IndexLinkTitle() const;
  void SetIndexLinkTitle(const QString &v);
  QString FirstLinkTitle() const;
  void SetFirstLinkTitle(const QString &v);
  QString PriorLinkTitle() const;
  void SetPriorLinkTitle(const QString &v);
  QString NextLinkTitle() const;
  void SetNextLinkTitle(const QString &v);
  QString LastLinkTitle() const;
  void SetLastLinkTitle(const QString &v);
  bool BoolAsCheckBox() const;
  void SetBoolAsCheckBox(bool v);
  void SetDefaultIndexLinkTemplate();
  void SetDefaultTitle();
  void SetDefaultCSSFileName(const QString &defaultDir);

private:
  bool FUseMultiFile = false;
};

class TASCIIOptions : public TExportOptionsView {
  Q_OBJECT
  Q_PROPERTY(bool TXTAutoCalcColWidth READ TXTAutoCalcColWidth WRITE SetTXTAutoCalcColWidth)
  Q_PROPERTY(int TXTSpacing READ TXTSpacing WRITE SetTXTSpacing)
  Q_PROPERTY(bool CSVQuoteStrings READ CSVQuoteStrings WRITE SetCSVQuoteStrings)
  Q_PROPERTY(bool CSVQuoteCaptions READ CSVQuoteCaptions WRITE SetCSVQuoteCaptions)
  Q_PROPERTY(QChar CSVQuote READ CSVQuote WRITE SetCSVQuote)
  Q_PROPERTY(QChar CSVComma READ CSVComma WRITE SetCSVComma)
public:
  using TExportOptionsView::TExportOptionsView;
  void Assign(TPersistent *Source) override;
  bool TXTAutoCalcColWidth() const;
  void SetTXTAutoCalcColWidth(bool v);
  int TXTSpacing() const;
  void SetTXTSpacing(int v);
  bool CSVQuoteStrings() const;
  void SetCSVQuoteStrings(bool v);
  bool CSVQuoteCaptions() const;
  void SetCSVQuoteCaptions(bool v);
  QChar CSVQuote() const;
  void SetCSVQuote(QChar v);
  QChar CSVComma() const;
  void SetCSVComma(QChar v);
};

// The PDF exporter's options in a template: the page geometry (units
// first, so that the sizes read back in them), the grid and the four fonts.
class TPDFOptionsView : public TExportOptionsView {
  Q_OBJECT
  Q_PROPERTY(Outfeed4Enums::TOutfeedUnits PageUnits READ PageUnits WRITE SetPageUnits)
  Q_PROPERTY(Outfeed4Enums::TOutfeedPageFormat PageFormat READ PageFormat WRITE SetPageFormat)
  Q_PROPERTY(Outfeed4Enums::TOutfeedPageOrientation PageOrientation READ PageOrientation WRITE
                 SetPageOrientation)
  Q_PROPERTY(double PageWidth READ PageWidth WRITE SetPageWidth)
  Q_PROPERTY(double PageHeight READ PageHeight WRITE SetPageHeight)
  Q_PROPERTY(double MarginLeft READ MarginLeft WRITE SetMarginLeft)
  Q_PROPERTY(double MarginRight READ MarginRight WRITE SetMarginRight)
  Q_PROPERTY(double MarginTop READ MarginTop WRITE SetMarginTop)
  Q_PROPERTY(double MarginBottom READ MarginBottom WRITE SetMarginBottom)
  Q_PROPERTY(double ColSpacing READ ColSpacing WRITE SetColSpacing)
  Q_PROPERTY(double RowSpacing READ RowSpacing WRITE SetRowSpacing)
  Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
  Q_PROPERTY(Outfeed4Enums::TPDFFontName HeaderBaseFont READ HeaderBaseFont WRITE SetHeaderBaseFont)
  Q_PROPERTY(Outfeed4Enums::TPDFFontEncoding HeaderFontEncoding READ HeaderFontEncoding WRITE
                 SetHeaderFontEncoding)
  Q_PROPERTY(int HeaderFontSize READ HeaderFontSize WRITE SetHeaderFontSize)
  Q_PROPERTY(int HeaderFontColor READ HeaderFontColor WRITE SetHeaderFontColor)
  Q_PROPERTY(
      Outfeed4Enums::TPDFFontName CaptionBaseFont READ CaptionBaseFont WRITE SetCaptionBaseFont)
  Q_PROPERTY(Outfeed4Enums::TPDFFontEncoding CaptionFontEncoding READ CaptionFontEncoding WRITE
                 SetCaptionFontEncoding)
  Q_PROPERTY(int CaptionFontSize READ CaptionFontSize WRITE SetCaptionFontSize)
  Q_PROPERTY(int CaptionFontColor READ CaptionFontColor WRITE SetCaptionFontColor)
  Q_PROPERTY(Outfeed4Enums::TPDFFontName DataBaseFont READ DataBaseFont WRITE SetDataBaseFont)
  Q_PROPERTY(Outfeed4Enums::TPDFFontEncoding DataFontEncoding READ DataFontEncoding WRITE
                 SetDataFontEncoding)
  Q_PROPERTY(int DataFontSize READ DataFontSize WRITE SetDataFontSize)
  Q_PROPERTY(int DataFontColor READ DataFontColor WRITE SetDataFontColor)
  Q_PROPERTY(Outfeed4Enums::TPDFFontName FooterBaseFont READ FooterBaseFont WRITE SetFooterBaseFont)
  Q_PROPERTY(Outfeed4Enums::TPDFFontEncoding FooterFontEncoding READ FooterFontEncoding WRITE
                 SetFooterFontEncoding)
  Q_PROPERTY(int FooterFontSize READ FooterFontSize WRITE SetFooterFontSize)
  Q_PROPERTY(int FooterFontColor READ FooterFontColor WRITE SetFooterFontColor)
public:
  using TExportOptionsView::TExportOptionsView;
  Outfeed4Enums::TOutfeedUnits PageUnits() const;
  void SetPageUnits(Outfeed4Enums::TOutfeedUnits v);
  Outfeed4Enums::TOutfeedPageFormat PageFormat() const;
  void SetPageFormat(Outfeed4Enums::TOutfeedPageFormat v);
  Outfeed4Enums::TOutfeedPageOrientation PageOrientation() const;
  void SetPageOrientation(Outfeed4Enums::TOutfeedPageOrientation v);
  double PageWidth() const;
  void SetPageWidth(double v);
  double PageHeight() const;
  void SetPageHeight(double v);
  double MarginLeft() const;
  void SetMarginLeft(double v);
  double MarginRight() const;
  void SetMarginRight(double v);
  double MarginTop() const;
  void SetMarginTop(double v);
  double MarginBottom() const;
  void SetMarginBottom(double v);
  double ColSpacing() const;
  void SetColSpacing(double v);
  double RowSpacing() const;
  void SetRowSpacing(double v);
  int GridLineWidth() const;
  void SetGridLineWidth(int v);
  Outfeed4Enums::TPDFFontName HeaderBaseFont() const {
    return Outfeed4Enums::TPDFFontName(FontValue(0, 0));
  }
  void SetHeaderBaseFont(Outfeed4Enums::TPDFFontName v) { SetFontValue(0, 0, v); }
  Outfeed4Enums::TPDFFontEncoding HeaderFontEncoding() const {
    return Outfeed4Enums::TPDFFontEncoding(FontValue(0, 1));
  }
  void SetHeaderFontEncoding(Outfeed4Enums::TPDFFontEncoding v) { SetFontValue(0, 1, v); }
  int HeaderFontSize() const { return FontValue(0, 2); }
  void SetHeaderFontSize(int v) { SetFontValue(0, 2, v); }
  int HeaderFontColor() const { return FontValue(0, 3); }
  void SetHeaderFontColor(int v) { SetFontValue(0, 3, v); }
  Outfeed4Enums::TPDFFontName CaptionBaseFont() const {
    return Outfeed4Enums::TPDFFontName(FontValue(1, 0));
  }
  void SetCaptionBaseFont(Outfeed4Enums::TPDFFontName v) { SetFontValue(1, 0, v); }
  Outfeed4Enums::TPDFFontEncoding CaptionFontEncoding() const {
    return Outfeed4Enums::TPDFFontEncoding(FontValue(1, 1));
  }
  void SetCaptionFontEncoding(Outfeed4Enums::TPDFFontEncoding v) { SetFontValue(1, 1, v); }
  int CaptionFontSize() const { return FontValue(1, 2); }
  void SetCaptionFontSize(int v) { SetFontValue(1, 2, v); }
  int CaptionFontColor() const { return FontValue(1, 3); }
  void SetCaptionFontColor(int v) { SetFontValue(1, 3, v); }
  Outfeed4Enums::TPDFFontName DataBaseFont() const {
    return Outfeed4Enums::TPDFFontName(FontValue(2, 0));
  }
  void SetDataBaseFont(Outfeed4Enums::TPDFFontName v) { SetFontValue(2, 0, v); }
  Outfeed4Enums::TPDFFontEncoding DataFontEncoding() const {
    return Outfeed4Enums::TPDFFontEncoding(FontValue(2, 1));
  }
  void SetDataFontEncoding(Outfeed4Enums::TPDFFontEncoding v) { SetFontValue(2, 1, v); }
  int DataFontSize() const { return FontValue(2, 2); }
  void SetDataFontSize(int v) { SetFontValue(2, 2, v); }
  int DataFontColor() const { return FontValue(2, 3); }
  void SetDataFontColor(int v) { SetFontValue(2, 3, v); }
  Outfeed4Enums::TPDFFontName FooterBaseFont() const {
    return Outfeed4Enums::TPDFFontName(FontValue(3, 0));
  }
  void SetFooterBaseFont(Outfeed4Enums::TPDFFontName v) { SetFontValue(3, 0, v); }
  Outfeed4Enums::TPDFFontEncoding FooterFontEncoding() const {
    return Outfeed4Enums::TPDFFontEncoding(FontValue(3, 1));
  }
  void SetFooterFontEncoding(Outfeed4Enums::TPDFFontEncoding v) { SetFontValue(3, 1, v); }
  int FooterFontSize() const { return FontValue(3, 2); }
  void SetFooterFontSize(int v) { SetFontValue(3, 2, v); }
  int FooterFontColor() const { return FontValue(3, 3); }
  void SetFooterFontColor(int v) { SetFontValue(3, 3, v); }

private:
  // Font 0 header, 1 caption, 2 data, 3 footer; value 0 base font,
  // 1 encoding, 2 size, 3 colour.
  int FontValue(int font, int value) const;
  void SetFontValue(int font, int value, int v);
};

class TSQLOptions : public TExportOptionsView {
  Q_OBJECT
  Q_PROPERTY(bool CommitAfterScript READ CommitAfterScript WRITE SetCommitAfterScript)
  Q_PROPERTY(int CommitRecCount READ CommitRecCount WRITE SetCommitRecCount)
  Q_PROPERTY(QString CommitStatement READ CommitStatement WRITE SetCommitStatement)
  Q_PROPERTY(bool CreateTable READ CreateTable WRITE SetCreateTable)
  Q_PROPERTY(QChar StatementTerm READ StatementTerm WRITE SetStatementTerm)
  Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
  using TExportOptionsView::TExportOptionsView;
  void Assign(TPersistent *Source) override;
  bool CommitAfterScript() const;
  void SetCommitAfterScript(bool v);
  int CommitRecCount() const;
  void SetCommitRecCount(int v);
  QString CommitStatement() const;
  void SetCommitStatement(const QString &v);
  bool CreateTable() const;
  void SetCreateTable(bool v);
  QChar StatementTerm() const;
  void SetStatementTerm(QChar v);
  QString TableName() const;
  void SetTableName(const QString &v);
};

// The model of one export: type, target file, general options, value
// formats, field selection, header and footer and every per-format option,
// kept in one exporter of each kind that the engine owns. DoExport runs
// the export of DataSet through the exporter of the current type. A run's
// thread works on its own engine filled by Assign.
class TExportEngine : public TUniStoringPersistent {
  Q_OBJECT
  Q_PROPERTY(int ExportType READ ExportTypeValue WRITE SetExportTypeValue)
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
  Q_PROPERTY(TExportOptions *Options READ Options)
  Q_PROPERTY(TExportFormats *Formats READ Formats)
  Q_PROPERTY(QStringList ExportedFields READ ExportedFields WRITE SetExportedFields)
  Q_PROPERTY(QStringList FieldCaptions READ FieldCaptions WRITE SetFieldCaptions)
  Q_PROPERTY(QStringList FieldWidths READ FieldWidths WRITE SetFieldWidths)
  Q_PROPERTY(QStringList FieldAligns READ FieldAligns WRITE SetFieldAligns)
  Q_PROPERTY(QStringList Header READ Header WRITE SetHeader)
  Q_PROPERTY(QStringList Footer READ Footer WRITE SetFooter)
  Q_PROPERTY(TCollection *XLSStripStyles READ XLSStripStyles)
  Q_PROPERTY(Outfeed4Enums::TxlsStripType XLSStripType READ XLSStripType WRITE SetXLSStripType)
  Q_PROPERTY(bool XLSAutoCalcColWidth READ XLSAutoCalcColWidth WRITE SetXLSAutoCalcColWidth)
  Q_PROPERTY(QString XLSPageBackground READ XLSPageBackground WRITE SetXLSPageBackground)
  Q_PROPERTY(TCollection *XLSFieldFormats READ XLSFieldFormats)
  Q_PROPERTY(TCollection *XLSCells READ XLSCells)
  Q_PROPERTY(TCollection *XLSMergedCells READ XLSMergedCells)
  Q_PROPERTY(TMDBOptions *MDBOptions READ MDBOptions)
  Q_PROPERTY(THTMLOptionsEx *HTMLOptions READ HTMLOptions)
  Q_PROPERTY(TASCIIOptions *ASCIIOptions READ ASCIIOptions)
  Q_PROPERTY(TSQLOptions *SQLOptions READ SQLOptions)
  Q_PROPERTY(TPDFOptionsView *PDFOptions READ PDFOptions)
  Q_PROPERTY(int DBFCodePage READ DBFCodePage WRITE SetDBFCodePage)
  Q_PROPERTY(bool DBFTimeAsText READ DBFTimeAsText WRITE SetDBFTimeAsText)
public:
  using TNotifyEvent = std::function<void(TOutfeed4 *Sender)>;
  using TExportedRecordEvent = std::function<void(TOutfeed4 *Sender, int RecNo)>;
  using TOutfeedStopEvent = std::function<void(TOutfeed4 *Sender, bool &CanContinue)>;

  explicit TExportEngine(QObject *parent = nullptr);
  ~TExportEngine() override;

  // Copies every setting of another engine; DataSet and the events stay.
  void Assign(TPersistent *Source) override;
  // Runs the export; raises EExportEngineError when it cannot start and
  // passes the exporter's exceptions on.
  void DoExport();
  // The run of the current type reads its rows twice (it measures its
  // columns over every row first), so its source must keep them; any other
  // run takes each row once, as it arrives. The text exporter measures for
  // fixed-width text only (its setting for that is the TXT option, which
  // a CSV, DIF or SYLK run does not use).
  bool ReadsRowsTwice() const;

  TAllowedExport ExportType() const { return FExportType; }
  void SetExportType(TAllowedExport v) { FExportType = v; }
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &v) { FFileName = v; }
  TExportOptions *Options() const { return FOptions; }
  TExportFormats *Formats() const { return FFormats; }
  const QStringList &ExportedFields() const { return FExportedFields; }
  void SetExportedFields(const QStringList &v) { FExportedFields = v; }
  const QStringList &FieldCaptions() const { return FFieldCaptions; }
  void SetFieldCaptions(const QStringList &v) { FFieldCaptions = v; }
  const QStringList &FieldWidths() const { return FFieldWidths; }
  void SetFieldWidths(const QStringList &v) { FFieldWidths = v; }
  const QStringList &FieldAligns() const { return FFieldAligns; }
  void SetFieldAligns(const QStringList &v) { FFieldAligns = v; }
  const QStringList &Header() const { return FHeader; }
  void SetHeader(const QStringList &v) { FHeader = v; }
  const QStringList &Footer() const { return FFooter; }
  void SetFooter(const QStringList &v) { FFooter = v; }
  TCollection *XLSStripStyles() const;
  TCollection *XLSFieldFormats() const;
  TCollection *XLSCells() const;
  TCollection *XLSMergedCells() const;
  // How many texts the last run cut to the most a spreadsheet cell holds.
  int CutTexts() const;
  // The rows of the last run's ODS sheet where they are more than the
  // spreadsheet programs show; 0 otherwise.
  int UnshownSheetRows() const;
  // The dates of the last run's office-database XML document that no
  // calendar holds (the zero date), which its records leave out.
  int DatesLeftOut() const;
  // How many characters the last PDF run printed as "?": its fonts' code
  // page holds no such character.
  int PdfMissedCharacters() const;
  Outfeed4Enums::TxlsStripType XLSStripType() const;
  void SetXLSStripType(Outfeed4Enums::TxlsStripType v);
  bool XLSAutoCalcColWidth() const;
  void SetXLSAutoCalcColWidth(bool v);
  QString XLSPageBackground() const;
  void SetXLSPageBackground(const QString &v);
  // The code page of a DBF table: 0 the first that holds the data, 65001
  // UTF-8, else that code page (see TOutfeed4DBF).
  static constexpr int DBFUtf8 = 65001;
  int DBFCodePage() const;
  void SetDBFCodePage(int v);
  // A DBF table's date-times as their texts, where a date field keeps
  // their day alone.
  bool DBFTimeAsText() const;
  // The texts the last DBF run cut to the 254 bytes of a text field.
  int DBFCutTexts() const;
  void SetDBFTimeAsText(bool v);
  TMDBOptions *MDBOptions() const { return FMDBOptions.get(); }
  THTMLOptionsEx *HTMLOptions() const { return FHTMLOptions.get(); }
  TASCIIOptions *ASCIIOptions() const { return FASCIIOptions.get(); }
  TSQLOptions *SQLOptions() const { return FSQLOptions.get(); }
  TPDFOptionsView *PDFOptions() const { return FPDFOptions.get(); }

  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *v) { FDataSet = v; }
  const QString &SQL() const { return FSQL; }
  void SetSQL(const QString &v) { FSQL = v; }
  bool CheckHeaderFooterTemplate() const { return FCheckHeaderFooterTemplate; }
  void SetCheckHeaderFooterTemplate(bool v) { FCheckHeaderFooterTemplate = v; }

  // The exporter of the current type; none for a type out of range.
  TOutfeed4 *CurrentExport() const;
  const TExportTypeInfo &TypeInfo() const { return ExportTypeInfo(FExportType); }
  bool ExportTypeOptioned() const { return TypeInfo().Optioned; }
  bool FormatsSupported() const { return TypeInfo().FormatsSupported; }
  bool ExportTypeHeadered() const { return TypeInfo().Headered; }
  bool ExportTypeCaptioned() const { return TypeInfo().Captioned; }
  bool ExportTypeHasAlign() const { return TypeInfo().HasAlign; }
  bool ExportTypeHasWidth() const { return TypeInfo().HasWidth; }
  QString ExportTypeExt() const { return QString::fromLatin1(TypeInfo().Extension); }
  QString ExportTypeFilter() const { return QString::fromLatin1(TypeInfo().Filter); }

  Outfeed4Xls::TOutfeed4XLS *XLSExport() const { return FXLSExport; }
  TADO_Outfeed4Access *MDBExport() const { return FMDBExport; }
  TOutfeed4RTF *RTFExport() const { return FRTFExport; }
  TOutfeed4HTML *HTMLExport() const { return FHTMLExport; }
  TOutfeed4PDF *PDFExport() const { return FPDFExport; }
  TOutfeed4ASCII *ASCIIExport() const { return FASCIIExport; }
  TOutfeed4LaTeX *LaTeXExport() const { return FLaTeXExport; }
  TOutfeed4XML *XMLExport() const { return FXMLExport; }
  TOutfeed4DBF *DBFExport() const { return FDBFExport; }
  TOutfeed4SQL *SQLExport() const { return FSQLExport; }
  TOutfeed4Clipboard *ClipboardExport() const { return FClipboardExport; }
  TOutfeed4Xlsx *XlsxExport() const { return FXlsxExport; }
  TOutfeed4Docx *DocxExport() const { return FDocxExport; }
  TOutfeed4ODS *ODSExport() const { return FODSExport; }
  TOutfeed4ODT *ODTExport() const { return FODTExport; }

  // Templates (".exp"): the property form written, the property and the
  // older sectioned form read. A load reads into a copy first, so that a
  // template that fails half-way leaves this engine as it was.
  bool SaveTemplateFile(const QString &fileName);
  // Raises the reason when the file cannot be read.
  void LoadTemplateFile(const QString &fileName);

  TNotifyEvent OnBeginExport;
  TNotifyEvent OnEndExport;
  TExportedRecordEvent OnSkippedRecord;
  TExportedRecordEvent OnExportedRecord;
  TOutfeedStopEvent OnStopExport;

protected:
  void DoLoadIniFile() override;

private:
  int ExportTypeValue() const { return FExportType; }
  void SetExportTypeValue(int v);
  void LoadSectionedTemplate(TCustomIniFile *ini);
  void ApplyToExporter(TOutfeed4 *exporter);

  // The exporters, owned (children of this object).
  Outfeed4Xls::TOutfeed4XLS *FXLSExport;
  TADO_Outfeed4Access *FMDBExport;
  TOutfeed4RTF *FRTFExport;
  TOutfeed4HTML *FHTMLExport;
  TOutfeed4PDF *FPDFExport;
  TOutfeed4ASCII *FASCIIExport;
  TOutfeed4LaTeX *FLaTeXExport;
  TOutfeed4XML *FXMLExport;
  TOutfeed4DBF *FDBFExport;
  TOutfeed4SQL *FSQLExport;
  TOutfeed4Clipboard *FClipboardExport;
  TOutfeed4Xlsx *FXlsxExport;
  TOutfeed4Docx *FDocxExport;
  TOutfeed4ODS *FODSExport;
  TOutfeed4ODT *FODTExport;
  QString FFileName;
  TAllowedExport FExportType = aeXlsx;
  TExportOptions *FOptions;
  QStringList FExportedFields;
  TExportFormats *FFormats;
  QStringList FHeader, FFooter;
  QString FSQL;
  bool FCheckHeaderFooterTemplate = false;
  TDataSet *FDataSet = nullptr;
  std::unique_ptr<TMDBOptions> FMDBOptions;
  std::unique_ptr<THTMLOptionsEx> FHTMLOptions;
  std::unique_ptr<TASCIIOptions> FASCIIOptions;
  std::unique_ptr<TSQLOptions> FSQLOptions;
  std::unique_ptr<TPDFOptionsView> FPDFOptions;
  QStringList FFieldCaptions, FFieldWidths, FFieldAligns;
  std::unique_ptr<TOutfeedDBDataSet> FSource;
};

// The localized text of a message identifier of the export wizards.
QString ExportMessage(const char *id, const char *text);

// Replaces every "{query_text}", in any letter case, by the SQL text.
QStringList ReplaceQueryTextTemplate(const QStringList &lines, const QString &sql);
// The localized text of an export library message (empty: the library's).
void LocalizeExportMessage(int messageNumber, QString &text);
