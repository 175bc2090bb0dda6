#pragma once

#include "platform/report/ReportDataSet.h"
#include "platform/rtl/SysUtils.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;
class TReport;
class TReportEngine;

// The report engine's own errors: a template that cannot be read, a page
// that cannot be written, a data set that cannot be opened.
class EReportError : public Exception {
public:
  using Exception::Exception;
};

// Positions and sizes of objects are in pixels of 96 per inch; page sizes
// and margins in millimetres.
constexpr double ReportPixelsPerMm = 96.0 / 25.4;

// One published property of a report object: how it is read and written as
// text, and its default (a property at its default is not written). A
// property that is not stored is read from templates but never written
// (secrets such as a pass phrase).
struct TReportProperty {
  QString Name;
  std::function<QString()> Get;
  std::function<void(const QString &)> Set;
  QString Default;
  bool Stored = true;
};
using TReportProperties = QList<TReportProperty>;

// The base of every object of a report: pages, bands, views and data
// components. Children are the QObject children of the same kind.
class TReportComponent : public QObject {
  Q_OBJECT
public:
  explicit TReportComponent(QObject *parent = nullptr);

  // The element name in templates; also the class the designer shows.
  virtual QString TypeName() const = 0;
  // The published properties in the order templates write them.
  virtual TReportProperties Properties();

  QString Name() const { return objectName(); }
  void SetName(const QString &Value) { setObjectName(Value); }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  void SetLeft(double Value) { FLeft = Value; }
  void SetTop(double Value) { FTop = Value; }
  void SetWidth(double Value) { FWidth = Value; }
  void SetHeight(double Value) { FHeight = Value; }
  void SetBounds(double ALeft, double ATop, double AWidth, double AHeight);
  QRectF Bounds() const { return QRectF(FLeft, FTop, FWidth, FHeight); }

  QList<TReportComponent *> Objects() const;
  TReport *Report() const;
  // A name no other object of the report has: the type name (without its
  // "Report" word) and the first free number.
  void CreateUniqueName();

private:
  int FTag = 0;
  double FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
};

// A printed object of a band or a page: its frame and fill.
class TReportView : public TReportComponent {
  Q_OBJECT
public:
  enum TFrameLine { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8 };
  using TReportComponent::TReportComponent;

  TReportProperties Properties() override;
  int FrameTyp() const { return FFrameTyp; }
  void SetFrameTyp(int Value) { FFrameTyp = Value; }
  double FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(double Value) { FFrameWidth = Value; }
  QColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(const QColor &Value) { FFrameColor = Value; }
  // An invalid colour leaves the object transparent.
  QColor Color() const { return FColor; }
  void SetColor(const QColor &Value) { FColor = Value; }
  // The object grows with its content (and its band with it).
  bool Stretched() const { return FStretched; }
  void SetStretched(bool Value) { FStretched = Value; }
  QString TagStr() const { return FTagStr; }
  void SetTagStr(const QString &Value) { FTagStr = Value; }

private:
  int FFrameTyp = 0;
  double FFrameWidth = 1;
  QColor FFrameColor = Qt::black;
  QColor FColor;
  bool FStretched = false;
  QString FTagStr;
};

// A text with "[...]" references: variables, "[DataSet."field"]" fields (a double
// quote in the field name written twice),
// "[Page#]", "[TotalPages]", "[Line#]", "[Date]", "[Time]".
class TReportMemoView : public TReportView {
  Q_OBJECT
public:
  enum TFormatKind { fkText, fkNumeric, fkDateTime };
  explicit TReportMemoView(QObject *parent = nullptr);

  QString TypeName() const override { return QStringLiteral("Memo"); }
  TReportProperties Properties() override;

  QString Text() const { return FText; }
  void SetText(const QString &Value) { FText = Value; }
  QFont Font() const { return FFont; }
  void SetFont(const QFont &Value) { FFont = Value; }
  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor &Value) { FFontColor = Value; }
  Qt::Alignment HAlign() const { return FHAlign; }
  void SetHAlign(Qt::Alignment Value) { FHAlign = Value; }
  Qt::Alignment VAlign() const { return FVAlign; }
  void SetVAlign(Qt::Alignment Value) { FVAlign = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  // Off: the text prints as it stands, brackets included.
  bool AllowExpressions() const { return FAllowExpressions; }
  void SetAllowExpressions(bool Value) { FAllowExpressions = Value; }
  TFormatKind FormatKind() const { return FFormatKind; }
  void SetFormatKind(TFormatKind Value) { FFormatKind = Value; }
  QString FormatStr() const { return FFormatStr; }
  void SetFormatStr(const QString &Value) { FFormatStr = Value; }
  // The fill used while the condition holds; the only condition a template
  // can give is "<Line#> MOD n = m" (anything else never holds).
  QColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(const QColor &Value) { FHighlightColor = Value; }
  QString HighlightCondition() const { return FHighlightCondition; }
  void SetHighlightCondition(const QString &Value) { FHighlightCondition = Value; }
  // Kept for templates; fonts are Unicode here.
  int CharSet() const { return FCharSet; }
  void SetCharSet(int Value) { FCharSet = Value; }

private:
  QString FText;
  QFont FFont;
  QColor FFontColor = Qt::black;
  Qt::Alignment FHAlign = Qt::AlignLeft;
  Qt::Alignment FVAlign = Qt::AlignTop;
  bool FWordWrap = true;
  bool FAllowExpressions = true;
  TFormatKind FFormatKind = fkText;
  QString FFormatStr;
  QColor FHighlightColor;
  QString FHighlightCondition;
  int FCharSet = 1;
};

// Rich text (Qt's rich-text subset of HTML); a stretching rich view splits
// across pages between lines.
class TReportRichView : public TReportView {
  Q_OBJECT
public:
  explicit TReportRichView(QObject *parent = nullptr);
  ~TReportRichView() override;

  QString TypeName() const override { return QStringLiteral("Rich"); }
  TReportProperties Properties() override;

  QString RichText() const;
  void SetRichText(const QString &Html);
  void SetPlainText(const QString &Text);
  QTextDocument *Document() const { return FDocument.get(); }

private:
  std::shared_ptr<QTextDocument> FDocument;
};

enum TReportBandKind {
  bkReportTitle = 0,
  bkReportSummary = 1,
  bkPageHeader = 2,
  bkPageFooter = 3,
  bkHeader = 4,
  bkMasterData = 5,
  bkFooter = 6,
  bkDetailData = 8,
  bkSubdetailData = 11,
  bkGroupHeader = 13,
  bkGroupFooter = 14
};
QString ReportBandKindName(TReportBandKind Kind);
bool ReportBandKindByName(const QString &Name, TReportBandKind &Kind);

class TReportBand : public TReportComponent {
  Q_OBJECT
public:
  explicit TReportBand(TReportBandKind Kind = bkMasterData, QObject *parent = nullptr);

  QString TypeName() const override { return QStringLiteral("Band"); }
  TReportProperties Properties() override;

  TReportBandKind Kind() const { return FKind; }
  void SetKind(TReportBandKind Value) { FKind = Value; }
  bool IsDataBand() const;
  bool Stretched() const { return FStretched; }
  void SetStretched(bool Value) { FStretched = Value; }
  bool AllowSplit() const { return FAllowSplit; }
  void SetAllowSplit(bool Value) { FAllowSplit = Value; }
  // The data set a data band walks (by its user name); without one a data
  // band prints RowCount times.
  QString DataSetName() const { return FDataSetName; }
  void SetDataSetName(const QString &Value) { FDataSetName = Value; }
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value) { FRowCount = Value; }
  // A group header starts a new group when this text, evaluated, changes.
  QString Condition() const { return FCondition; }
  void SetCondition(const QString &Value) { FCondition = Value; }
  bool StartNewPage() const { return FStartNewPage; }
  void SetStartNewPage(bool Value) { FStartNewPage = Value; }
  QList<TReportView *> Views() const;

private:
  TReportBandKind FKind;
  bool FStretched = false;
  bool FAllowSplit = false;
  QString FDataSetName;
  int FRowCount = 0;
  QString FCondition;
  bool FStartNewPage = false;
};

// A data component of a data page (a database connection or a query): the
// designer shows it and templates keep its properties. Query components
// are data sets as well.
class TReportDataComponent : public TReportComponent {
  Q_OBJECT
public:
  using TReportComponent::TReportComponent;
  // Called before the report is prepared; false with a reason stops it.
  virtual bool PrepareData(QString &Error) { return true; }
  // The SQL text the designer edits, if the component has one.
  virtual bool HasSQL() const { return false; }
  virtual QString SQL() const { return {}; }
  virtual void SetSQL(const QString &Value) {}
  // The data set the component supplies to data bands, if any.
  virtual TReportDataSet *DataSet() { return nullptr; }
  // The designer dropped the component on the data page.
  virtual void DesignCreate() {}
  // True while a template is being read (a stored "Connected" is ignored
  // then).
  static bool Loading();
};

// The base of the database components: the connection settings a template
// keeps; the program's component opens the session.
class TReportCustomDatabase : public TReportDataComponent {
  Q_OBJECT
public:
  using TReportDataComponent::TReportDataComponent;
  TReportProperties Properties() override;
  virtual bool Connected() const = 0;
  virtual void SetConnected(bool Value) = 0;
  virtual QString DatabaseName() const = 0;
  virtual void SetDatabaseName(const QString &Value) = 0;
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
  QStringList Params() const { return FParams; }
  void SetParams(const QStringList &Value) { FParams = Value; }

private:
  bool FLoginPrompt = false;
  QStringList FParams;
};

// A parameter of a query: its value is the expression, evaluated when the
// query's band starts walking it. An expression that is one "[...]"
// reference (a field, a variable) gives that value; any other text is the
// value as it stands. A type name ("String", "Integer", "Float",
// "Boolean", "Date", "DateTime") converts it; empty keeps it as it comes.
struct TReportQueryParam {
  QString Name;
  QString DataType;
  QString Expression;
  bool operator==(const TReportQueryParam &) const = default;
};

// The base of the query components: an SQL text run through a database
// component, whose result a data band walks (by the component's name).
class TReportCustomQuery : public TReportDataComponent {
  Q_OBJECT
public:
  explicit TReportCustomQuery(QObject *parent = nullptr);
  TReportProperties Properties() override;
  bool HasSQL() const override { return true; }
  TReportDataSet *DataSet() override;
  // The data set of the data layer the query fills; the link opens it
  // before the report starts.
  virtual TDataSet *QueryDataSet() = 0;

  // The master: another query of the report whose current record gives
  // the parameters named like its fields; the query follows it as it moves.
  QString Master() const { return FMaster; }
  virtual void SetMaster(const QString &Value) { FMaster = Value; }
  TReportCustomQuery *MasterQuery() const;
  QList<TReportQueryParam> Params() const { return FParams; }
  void SetParams(const QList<TReportQueryParam> &Value) { FParams = Value; }
  // The value of a parameter now (its expression evaluated in the report).
  QVariant ParamValue(const TReportQueryParam &Param) const;
  // Before the query is opened and each time a band starts walking it: the
  // program's component hands the parameters to its query (and runs it
  // again when they changed).
  virtual void UpdateParams() {}

protected:
  // The records data bands walk (the program's component says here how to
  // stop its query's opening).
  TDBReportDataSet &Link() { return FLink; }

private:
  TDBReportDataSet FLink;
  QString FMaster;
  QList<TReportQueryParam> FParams;
};

// Creates data components by type name when a template is read; the
// program's database and query components register here.
using TReportComponentFactory = std::function<TReportDataComponent *(QObject *parent)>;
void RegisterReportDataComponent(const QString &TypeName, TReportComponentFactory Factory);
QStringList RegisteredReportDataComponents();
// A new component of a registered type, or nullptr.
TReportDataComponent *CreateReportDataComponent(const QString &TypeName, QObject *parent);

class TReportBasePage : public TReportComponent {
  Q_OBJECT
public:
  using TReportComponent::TReportComponent;
};

// The page that holds the data components; it prints nothing.
class TReportDataPage : public TReportBasePage {
  Q_OBJECT
public:
  using TReportBasePage::TReportBasePage;
  QString TypeName() const override { return QStringLiteral("DataPage"); }
  QList<TReportDataComponent *> Components() const;
};

class TReportPage : public TReportBasePage {
  Q_OBJECT
public:
  explicit TReportPage(QObject *parent = nullptr);

  QString TypeName() const override { return QStringLiteral("Page"); }
  TReportProperties Properties() override;

  // The paper codes of the printing system (9 A4, 1 Letter, 256 custom);
  // setting one sets the paper size for the orientation.
  int PaperSize() const { return FPaperSize; }
  void SetPaperSize(int Value);
  double PaperWidth() const { return FPaperWidth; }
  double PaperHeight() const { return FPaperHeight; }
  void SetPaperWidth(double Value) { FPaperWidth = Value; }
  void SetPaperHeight(double Value) { FPaperHeight = Value; }
  bool Landscape() const { return FLandscape; }
  // Swaps width and height when the orientation changes.
  void SetLandscape(bool Value);
  double LeftMargin() const { return FMargins[0]; }
  double TopMargin() const { return FMargins[1]; }
  double RightMargin() const { return FMargins[2]; }
  double BottomMargin() const { return FMargins[3]; }
  void SetMargins(double ALeft, double ATop, double ARight, double ABottom);
  int Columns() const { return FColumns; }
  void SetColumns(int Value) { FColumns = Value; }
  double ColumnGap() const { return FColumnGap; }
  void SetColumnGap(double Value) { FColumnGap = Value; }
  // The page goes on where the previous page of the report ended.
  bool PrintOnPreviousPage() const { return FPrintOnPreviousPage; }
  void SetPrintOnPreviousPage(bool Value) { FPrintOnPreviousPage = Value; }

  QList<TReportBand *> Bands() const;
  TReportBand *FindBand(TReportBandKind Kind) const;
  // Views placed on the page itself print on every page at their place.
  QList<TReportView *> Views() const;
  QPageSize PageSize() const;

private:
  int FPaperSize = 9;
  double FPaperWidth = 210, FPaperHeight = 297;
  bool FLandscape = false;
  double FMargins[4] = {10, 10, 10, 10};
  int FColumns = 0;
  double FColumnGap = 0;
  bool FPrintOnPreviousPage = false;
};

// The page size of a paper code (an invalid size for unknown codes).
QPageSize PaperCodePageSize(int PaperCode);

// One drawn object of a prepared page, in page pixels.
struct TPreparedObject {
  // pkPicture: a memo whose one reference gave the bytes of a picture.
  enum TKind { pkText, pkRich, pkPicture };
  TKind Kind = pkText;
  QRectF Rect;
  QString Name;
  QString Text;
  QFont Font;
  QColor FontColor = Qt::black;
  Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
  bool WordWrap = true;
  // The text holds a word wider than the box: lines break anywhere.
  bool WrapAnywhere = false;
  QColor Fill;
  int FrameTyp = 0;
  double FrameWidth = 1;
  QColor FrameColor = Qt::black;
  std::shared_ptr<QTextDocument> Document;
  double DocumentOffset = 0;
  QImage Picture;
};

struct TPreparedPage {
  double WidthMm = 210, HeightMm = 297;
  int PaperSize = 9;
  bool Landscape = false;
  QList<TPreparedObject> Objects;
  QSizeF SizePixels() const { return {WidthMm * ReportPixelsPerMm, HeightMm * ReportPixelsPerMm}; }
  QPageSize PageSize() const;
};

// The buttons and modes of the report's preview window.
enum TPreviewButton {
  pbPrint = 0x1,
  pbLoad = 0x2,
  pbSave = 0x4,
  pbExport = 0x8,
  pbZoom = 0x10,
  pbFind = 0x20,
  pbOutline = 0x40,
  pbPageSetup = 0x80,
  pbTools = 0x100,
  pbEdit = 0x200,
  pbNavigator = 0x400,
  pbExportQuick = 0x800,
  pbNoClose = 0x1000,
  pbNoFullScreen = 0x2000,
  pbNoEmail = 0x4000
};
struct TReportPreviewOptions {
  int Buttons = pbPrint | pbLoad | pbSave | pbExport | pbZoom | pbFind | pbOutline | pbPageSetup |
                pbTools | pbEdit | pbNavigator | pbExportQuick;
  bool AllowEdit = true;
  bool Maximized = true;
  bool MDIChild = false;
  bool Modal = true;
  int Zoom = 100;
};

// A named value of the report; names starting with a blank are categories.
struct TReportVariable {
  QString Name;
  QVariant Value;
};

// A band report: pages of bands holding views, data sets walked by data
// bands, variables, prepared pages and their output. Templates are data
// only: field and variable references, the highlight condition, the page
// counters and the totals of a band's rows are all a template can
// evaluate. A total is "SUM(<Query."field">)", "AVG(...)", "MIN(...)",
// "MAX(...)" or "COUNT()"; in a memo outside the data bands it sums up the
// rows printed since that memo's band last printed (a group footer its
// group, a page footer its page, the summary the whole report), of the
// page's master data band or of the data band named as a last argument
// ("COUNT(MasterData1)").
class TReport : public QObject {
  Q_OBJECT
public:
  explicit TReport(QObject *parent = nullptr);
  ~TReport() override;

  QList<TReportBasePage *> Pages() const;
  TReportPage *AddPage();
  TReportDataPage *DataPage(bool Create = false);
  TReportComponent *FindObject(const QString &Name) const;
  QList<TReportComponent *> AllObjects() const;
  void Clear();

  // Variables.
  QList<TReportVariable> &Variables() { return FVariables; }
  int IndexOfVariable(const QString &Name) const;
  QVariant Variable(const QString &Name) const;
  void SetVariable(const QString &Name, const QVariant &Value);
  void AddVariableCategory(const QString &Name);

  // Data sets: those added here and the data components of the data page.
  void AddDataSet(TReportDataSet *DataSet);
  void RemoveDataSet(TReportDataSet *DataSet);
  TReportDataSet *FindDataSet(const QString &UserName) const;
  QList<TReportDataSet *> DataSets() const;

  QString ReportName() const { return FReportName; }
  void SetReportName(const QString &Value) { FReportName = Value; }
  QString Description() const { return FDescription; }
  void SetDescription(const QString &Value) { FDescription = Value; }
  bool TwoPass() const { return FTwoPass; }
  void SetTwoPass(bool Value) { FTwoPass = Value; }
  // The one line of script a template may hold ("Connected:=True" of the
  // report wizard); it is kept as text and read only as "connect on start".
  QString ScriptText() const { return FScriptText; }
  void SetScriptText(const QString &Value) { FScriptText = Value; }
  bool ConnectOnStart() const;

  // Callbacks. GetValue is asked for the variables the report does not hold;
  // BeforePrint for every view before it prints.
  std::function<void(const QString &Name, QVariant &Value)> OnGetValue;
  std::function<void()> OnBeginDoc;
  std::function<void(TReportComponent *Sender)> OnBeforePrint;
  std::function<void(int Page)> OnProgress;
  // While the report is prepared, before every band and record: the page
  // being filled and the record being printed. A host may serve its event
  // loop here (a Terminate asked for meanwhile stops the run at once).
  std::function<void(int Page, int Line)> OnWorking;
  // Before the first page, for a data set whose opening waits for a server
  // (its query running and sending its rows): a host may run the work on a
  // thread of its own and serve its event loop meanwhile; it returns once
  // the work has ended. A Terminate asked for meanwhile stops the server's
  // statement, so that the wait ends soon. Without a host the work runs
  // here.
  std::function<void(const std::function<void()> &Work)> OnWaitForData;
  // The preview window was made (a host may embed it: the argument is its
  // widget) and the preview was closed.
  std::function<void(QObject *PreviewForm)> OnPreview;
  std::function<void()> OnClosePreview;
  TReportPreviewOptions &PreviewOptions() { return FPreviewOptions; }

  // Lays the report out into prepared pages. ClearLastReport false appends
  // to the pages prepared before. False when stopped or failed (Error says
  // why; pages prepared by earlier runs stay).
  bool PrepareReport(bool ClearLastReport = true);
  // Stops the run at its next band or record, and a data set being opened
  // for it (see OnWaitForData).
  void Terminate();
  // While the report is prepared, for work that waits for a server (a
  // component's session being opened, a data set's query): runs it through
  // OnWaitForData, or here without a host. Stop, called from this thread by
  // a Terminate meanwhile, makes the work end soon. Raises when the run was
  // stopped, before or during the work. Outside a run the work runs here.
  void WaitForServer(const std::function<void()> &Work, const std::function<void()> &Stop);
  bool Terminated() const { return FTerminated; }
  bool Preparing() const { return FPreparing; }
  QString Error() const { return FError; }
  // While preparing: the page being filled (1-based within all prepared
  // pages) and the record number of the data band being printed.
  int PageNo() const { return FPageNo; }
  int LineNo() const { return FLineNo; }

  QList<TPreparedPage> &PreparedPages() { return FPrepared; }
  const QList<TPreparedPage> &PreparedPages() const { return FPrepared; }
  int PreparedPageCount() const { return FPrepared.size(); }
  // Draws a prepared page with the painter's origin at the page's top left,
  // Scale device units per page pixel.
  void DrawPage(QPainter &Painter, int Index, double Scale) const;

  // Output of the prepared pages; each raises EReportError when the target
  // cannot be written.
  void ExportToPdf(const QString &FileName) const;
  // Prints the pages From to To (1-based; 0 for all) on a printer set up
  // by the caller.
  void Print(QPrinter &Printer, int From = 0, int To = 0) const;

  // Templates: our XML. Loading a foreign or broken file raises and leaves
  // the report as it was.
  QByteArray SaveToXml() const;
  void LoadFromXml(const QByteArray &Xml);
  void SaveToFile(const QString &FileName) const;
  void LoadFromFile(const QString &FileName);
  QString FileName() const { return FFileName; }
  // The settings key under which the report's windows keep their own
  // settings (empty: they keep none).
  QString IniFile() const { return FIniFile; }
  void SetIniFile(const QString &Value) { FIniFile = Value; }

  // The text of a memo with its references replaced (used by the engine and
  // by the designer's preview of a memo).
  QString EvaluateText(TReportMemoView *Memo, const QString &Text);
  // The value of one reference (the text between "[" and "]").
  QVariant ReferenceValue(const QString &Expression);
  // The picture a memo shows: its text is one reference, and the reference
  // gives the bytes of a picture (a null image otherwise).
  QImage EvaluatePicture(TReportMemoView *Memo);
  // What a memo prints for a binary value (a BLOB): its text when the bytes
  // are a text in UTF-8, else "(BLOB)".
  static QString BinaryValueText(const QByteArray &Value);

private:
  friend class TReportEngine;

  QList<TReportVariable> FVariables;
  QList<QPointer<TReportDataSet>> FDataSets;
  QString FReportName, FDescription, FScriptText, FFileName, FIniFile;
  bool FTwoPass = false;
  bool FTerminated = false;
  bool FPreparing = false;
  QString FError;
  int FPageNo = 0;
  int FLineNo = 0;
  QList<TPreparedPage> FPrepared;
  TReportPreviewOptions FPreviewOptions;
  // While the report is prepared: the engine, which keeps the totals, and
  // the memo whose text is evaluated.
  TReportEngine *FEngine = nullptr;
  TReportMemoView *FEvaluating = nullptr;
  // While a data set is opened through OnWaitForData: what stops it.
  std::function<void()> FStopWait;
};

// Why a print on Printer cannot start, said before it is tried; empty when
// it may. Without a printer the printer writes a PDF file, and without a
// file name it cannot start: a start tried so leaves it busy for good, and
// no later print of the program could choose a printer or a file on it.
QString PrinterWithoutTarget(const QPrinter &Printer);
