#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>
#include <memory>

class TMetaObject;

// The object kinds an HTML report can hold, shared by every server family;
// the MySQL report uses ten of them.
enum THTMLReportObjectType {
  moDomain,
  moTable,
  moView,
  moProcedure,
  moTrigger,
  moGenerator,
  moException,
  moFunction,
  moIndex,
  moForeignKey,
  moCheck,
  moRole,
  moRule,
  moSequence,
  moType,
  moAggregate,
  moOperator,
  moLanguage,
  moSchema,
  moTableSpace,
  moStoredFunction,
  moDefault,
  moAssembly,
  moDDLTrigger,
  moSynonym,
  moPartitionFunc,
  moPartitionScheme,
  moXMLSchemaColl,
  moBlobFilter,
  moUser,
  moScheduledEvent,
  moUnknown,
  moPackage,
  moPackageBody,
  moMaterializedView,
  moMaterializedViewLog,
  moCluster,
  moDatabaseLink,
  moObjectType,
  moObjectTypeBody,
  moArrayType,
  moIndexType,
  moDimension,
  moLibrary,
  moJavaSource,
  moJavaClass,
  moJavaResource,
  moDirectory,
  moDatabaseAndSchemaTrigger,
  moRedoLog,
  moQueueTable,
  moContext,
  moProfile,
  moRollbackSegment,
  moResourcePlan,
  moConsumerGroup,
  moMQTable,
  moAlias,
  moNickName,
  moUDS,
  moUDT,
  moBufferPool,
  moEventMonitor,
  moWrapper,
  moUserMapping,
  moServer,
  moPartitionGroup,
  moGroup,
  moSQLVariable,
  moTrustedContext,
  moAuditPolicy,
  moDBRole,
  moSecLabelComponent,
  moSecPolicy,
  moSecLabel,
  moGlobalTemporaryTable,
  moModule,
  moFullTextCatalog,
  moSymmetricKey,
  moAsymmetricKey,
  moCertificate,
  moCompositeType,
  moEnumType,
  moRangeType,
  moQueue,
  moMessageType,
  moContract,
  moBrokerService,
  moRoute,
  moRemoteServiceBinding,
  moLogin,
  moBackupDevice,
  moJob,
  moSchedule,
  moAlert,
  moProxy,
  moCredential,
  moLinkedServer,
  moEndPoint,
  moDDLServerTrigger,
  moServerRole,
  moDTSPackage,
  moNotifyOperator,
  moFederatedServer,
  moLogFileGroup,
  moEmbUser,
  moCollation,
  moForeignDataWrapper,
  moForeignServer,
  moPolicy
};
constexpr int HTMLReportObjectTypeCount = moPolicy + 1;

// A set of report kinds.
class THTMLReportObjectTypes {
public:
  THTMLReportObjectTypes() = default;
  THTMLReportObjectTypes(std::initializer_list<THTMLReportObjectType> types) {
    for (THTMLReportObjectType t : types)
      FBits.set(t);
  }
  bool Contains(THTMLReportObjectType t) const { return FBits.test(t); }
  void Include(THTMLReportObjectType t) { FBits.set(t); }
  void Exclude(THTMLReportObjectType t) { FBits.reset(t); }
  bool IsEmpty() const { return FBits.none(); }
  int Count() const { return int(FBits.count()); }
  bool operator==(const THTMLReportObjectTypes &o) const { return FBits == o.FBits; }
  // The kinds' names ("moTable,moView"), in enumeration order.
  QString ToText() const;
  // The kinds named in a text of names joined by commas; names are matched
  // whole, so moTable is not found inside moTableSpace.
  static THTMLReportObjectTypes FromText(const QString &text);

private:
  std::bitset<HTMLReportObjectTypeCount> FBits;
};

// The enumeration name of a kind ("moTable"); empty out of range.
QString HTMLReportObjectTypeName(int type);
// The kind of an enumeration name; -1 when there is none.
int HTMLReportObjectTypeByName(const QString &name);

// The report's abort signal; it carries no message.
class HTMLReportException : public Exception {
public:
  HTMLReportException() : Exception(QString()) {}
};

// A page file name from an object name: line ends, quotes, "*", "/", ":",
// "<", ">", "?", "[", "\", "]" and "|" become one blank (none at the start,
// none after a blank), so that no object name leads outside its folder.
QString MakeValidPageFileName(const QString &S);

// The text of a database (a name, a comment, a type) as HTML text: "&",
// "<", ">", '"' and "'" become entities, so no mark-up comes from it.
QString EscapeHTML(const QString &S);

// One page of the HTML report in one file: the page frame, tables,
// paragraphs, links and images. The file is UTF-8 without a byte-order
// mark, with CR LF line ends; it is made (replaced) by the constructor and
// closed by the destructor. Values go out as given: the report escapes the
// texts of the database before it hands them over.
class THTMLWriter {
public:
  explicit THTMLWriter(const QString &FileName);
  ~THTMLWriter();
  THTMLWriter(const THTMLWriter &) = delete;
  THTMLWriter &operator=(const THTMLWriter &) = delete;

  void Write(const QString &S);
  void WriteW(const QString &S) { Write(S); }
  void WriteLn(const QString &S);
  // Writes what is buffered; raises EWriteError when the file refuses it.
  void Flush();

  void BeginHTML() { WriteLn(QStringLiteral("<HTML>")); }
  void EndHTML() { WriteLn(QStringLiteral("</HTML>")); }
  void BeginHEAD() { WriteLn(QStringLiteral("<HEAD>")); }
  void EndHEAD() { WriteLn(QStringLiteral("</HEAD>")); }
  void BeginBODY() { WriteLn(QStringLiteral("<BODY>")); }
  void EndBODY() { WriteLn(QStringLiteral("</BODY>")); }
  void TITLE(const QString &S);
  void LinkCSS(const QString &FileName);
  void SetCharset(const QString &Charset);
  void BeginTable(const QString &Width = QString());
  void TableHeader(const QString &Width, const QString &Title);
  void EndTable() { WriteLn(QStringLiteral("</TABLE>")); }
  void BeginRow() { WriteLn(QStringLiteral("<TR>")); }
  void EndRow() { WriteLn(QStringLiteral("</TR>")); }
  void BeginCol() { Write(QStringLiteral("<TD>")); }
  void BeginColAlign(const QString &Align);
  void EndCol() { Write(QStringLiteral("</TD>")); }
  void BeginParagraph(const QString &ClassName);
  void EndParagraph() { Write(QStringLiteral("</P>")); }
  void WriteNBSP() { Write(QStringLiteral("&nbsp;")); }
  void WriteCRLF() { Write(QStringLiteral("\r\n")); }
  void WriteImage(const QString &FileName);
  void HREF(const QString &FileName, const QString &Title);
  void WriteHeader1(const QString &S);
  void WriteEmptyParagraph();

  void WriteStringInTable(const QString &Value, const QString &Align = QString());
  void WriteBooleanInTable(bool Value, const QString &ImageDir);
  void WriteHREFInTable(const QString &FileName, const QString &Title);
  void WriteHREFInTable(const QString &Path, const QString &FileName, const QString &Title);
  void WriteTitlePageEntry(int Count, const QString &Folder, const QString &Title);

  void TopBanner(const QString &FullName, const QString &ShortName, const QString &Prev,
                 const QString &Index, const QString &Next, const QString &ImgPath);
  void BottomBanner(const QString &Prev, const QString &Index, const QString &Next,
                    const QString &ImgPath, const QString &Payload);

  // Title text: "&", quotes, "<" and ">" as entities, blanks as "&nbsp;".
  static QString NormalString(const QString &S);
  static void NormalStringVar(QString &S) { S = NormalString(S); }
  static QString InvertSlashes(const QString &S);
  static QString MaskHash(const QString &S);
  // A link target as it goes into an attribute: slashes turned, every
  // character outside letters, digits, "-._~/" percent-encoded (so "#"
  // gives "%23" and a "%" of a file name is not read as an escape).
  static QString LinkTarget(const QString &S);

private:
  // The Prev, Index and Next links of a banner, one line each.
  void NavigationLinks(const QString &Indent, const QString &Prev, const QString &Index,
                       const QString &Next, const QString &ImgPath);

  QFile FFile;
  QByteArray FBuffer;
};

// The page file of an object, kept per kind: names that clean to the same
// file ("a:b", "a/b" and "a b") get a counter, as does a name that would
// take the kind's list page "Index.html", and links use the name registered
// here.
class THTMLReportObjectFile {
public:
  QString ObjName;
  THTMLReportObjectType ObjType = moUnknown;
  QString ObjFile;
};

class THTMLReportObjectFiles {
public:
  int Count() const { return int(FItems.size()); }
  const THTMLReportObjectFile &Items(int index) const { return FItems.at(index); }
  const THTMLReportObjectFile *FindByName(THTMLReportObjectType type, const QString &name) const;
  // The registered file of the object; a new object is registered with its
  // cleaned name, or with " (2)", " (3)" ... when another object of the
  // kind has that file already (compared without regard to case).
  QString Add(THTMLReportObjectType type, const QString &name);
  void Clear();

private:
  QList<THTMLReportObjectFile> FItems;
  QHash<QString, int> FByKey;       // kind + name -> item
  QHash<QString, bool> FFilesInUse; // kind + lower-case file name
};

// A name list of the report: each line an object name with its object.
using THTMLReportNameList = QList<QPair<QString, TMetaObject *>>;

// The server-independent frame of the HTML report of one database: the run
// (Generate), the shared files (style sheet, images), every page through one
// page routine and the DDL blocks; subclasses say what objects exist and
// what their pages hold.
class THTMLReport {
public:
  using TGetObjectEvent =
      std::function<void(THTMLReport *Sender, const QString &Name, bool &Abort)>;
  using TGetObjectTypeEvent =
      std::function<void(THTMLReport *Sender, int Count, const QString &Name)>;
  using TGetTotalObjectsEvent = std::function<void(THTMLReport *Sender, int Count)>;
  using TPauseEvent = std::function<void(THTMLReport *Sender, bool &Continue)>;
  using TNotifyEvent = std::function<void(THTMLReport *Sender)>;
  // A page's content between the banners.
  using TContent = std::function<void(THTMLWriter &Writer, int ObjectIndex)>;

  THTMLReport();
  virtual ~THTMLReport();
  THTMLReport(const THTMLReport &) = delete;
  THTMLReport &operator=(const THTMLReport &) = delete;

  QString Path() const { return FPath; }
  void SetPath(const QString &v) { FPath = v; }
  QString Charset() const { return FCharset; }
  void SetCharset(const QString &v) { FCharset = v; }
  bool ShowReport() const { return FShowReport; }
  void SetShowReport(bool v) { FShowReport = v; }
  int DDLFontSizeInc() const { return FDDLFontSizeInc; }
  void SetDDLFontSizeInc(int v) { FDDLFontSizeInc = v; }
  bool Aborted() const { return FAborted; }
  QString HeaderPayload() const { return FHeaderPayload; }
  void SetHeaderPayload(const QString &v) { FHeaderPayload = v; }
  QString FooterPayload() const { return FFooterPayload; }
  void SetFooterPayload(const QString &v) { FFooterPayload = v; }
  const THTMLReportObjectTypes &ReportedObjects() const { return FReportedObjects; }
  void SetReportedObjects(const THTMLReportObjectTypes &v) { FReportedObjects = v; }
  // The six images as file bytes ("GoPrev.bmp" and the rest).
  void SetPrevImage(const QByteArray &v) { FPrevImage = v; }
  void SetIndexImage(const QByteArray &v) { FIndexImage = v; }
  void SetNextImage(const QByteArray &v) { FNextImage = v; }
  void SetYesImage(const QByteArray &v) { FYesImage = v; }
  void SetPKImage(const QByteArray &v) { FPKImage = v; }
  void SetFKImage(const QByteArray &v) { FFKImage = v; }
  THTMLReportObjectFiles &ObjectFiles() { return FObjectFiles; }

  TGetObjectEvent OnGetObject;
  TGetObjectTypeEvent OnGetObjectType;
  TGetTotalObjectsEvent OnGetTotalObjects;
  TPauseEvent OnPause;
  TNotifyEvent OnAbort, OnContinue, BeforeGenerate, AfterGenerate;
  // Opens the finished report (the window side installs it: the core opens
  // nothing itself); given the title page's file.
  std::function<void(const QString &FileName)> OnOpenReport;

  // The run: prepares the folder, writes the pages. An abort ends it
  // quietly with Aborted set; file and server errors reach the caller, the
  // pages written so far stay.
  void Generate();
  void OpenReport();
  void Pause();
  // Path with a trailing "/"; a folder below the user's documents when
  // Path is empty.
  QString ReportFolder() const;

  // SQL text as highlighted HTML: one style element whose font declarations
  // are blanked (the page's font applies) and the body turned into a span.
  static QStringList HighlightDDL(const QStringList &Lines);
  // The document the highlighter writes for SQL text: a style element with
  // a class per token kind and a body element.
  static QStringList SQLToHTMLDocument(const QString &Text);

protected:
  virtual void PrepareFiles();
  virtual void GenerateContent() {}
  virtual void FinishReport();
  virtual void CreateLists() {}
  virtual void FreeLists() {}
  virtual QString GetShortDBName() const { return QString(); }

  void NotifyObject(const QString &Name);
  void WritePage(const QString &FileName, const QString &Title, const QString &StyleSheet,
                 const QString &Heading, const QString &Prev, const QString &Index,
                 const QString &Next, const QString &ImagePath, const TContent &Content,
                 int ObjectIndex);
  void WriteDDL(THTMLWriter &Writer, const QString &Text);
  // The report folder while group folders are written.
  void SetCurrentFolder(const QString &folder) { FCurrentFolder = folder; }
  QString CurrentFolder() const { return FCurrentFolder; }

  THTMLReportObjectFiles FObjectFiles;

private:
  QString FPath, FCharset, FHeaderPayload, FFooterPayload, FCurrentFolder;
  bool FShowReport = false;
  int FDDLFontSizeInc = 0;
  bool FAborted = false;
  THTMLReportObjectTypes FReportedObjects;
  QByteArray FPrevImage, FIndexImage, FNextImage, FYesImage, FPKImage, FFKImage;
};
