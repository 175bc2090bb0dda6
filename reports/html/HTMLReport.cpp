/*
 * Turns a database's objects into a folder of linked HTML pages with a shared style sheet and
 * pictures. Generate drives a run: it prepares the folder, lets GenerateContent produce the pages,
 * and opens the result unless the run was aborted. Each page goes through WritePage, which frames
 * the caller's content with banners and sends it through a THTMLWriter, a buffered UTF-8 writer
 * whose errors surface at Flush. THTMLReportObjectFiles gives objects distinct file names, and the
 * same cleaning of names serves both files and links so that they match. An abort is a flag shared
 * by the callbacks and turned into an HTMLReportException at the next page or object.
 */
#include "reports/html/HTMLReport.h"

#include "foundation/localization/VantixCommonFunx.h"
#include "platform/rtl/SaveFiles.h"
#include "reports/html/HTMLReportCSS.h"
#include "sqllang/uTokenizer.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

// The position in the list is the type's number: 0 gives "moDomain", 1 gives "moTable". The order
// must therefore follow the values of THTMLReportObjectType, and a new type needs its name at the
// same position. A list shorter than HTMLReportObjectTypeCount still compiles and leaves null
// pointers at its end.
const std::array<const char *, HTMLReportObjectTypeCount> &ObjectTypeNames() {
  static const std::array<const char *, HTMLReportObjectTypeCount> names = {
      "moDomain",
      "moTable",
      "moView",
      "moProcedure",
      "moTrigger",
      "moGenerator",
      "moException",
      "moFunction",
      "moIndex",
      "moForeignKey",
      "moCheck",
      "moRole",
      "moRule",
      "moSequence",
      "moType",
      "moAggregate",
      "moOperator",
      "moLanguage",
      "moSchema",
      "moTableSpace",
      "moStoredFunction",
      "moDefault",
      "moAssembly",
      "moDDLTrigger",
      "moSynonym",
      "moPartitionFunc",
      "moPartitionScheme",
      "moXMLSchemaColl",
      "moBlobFilter",
      "moUser",
      "moScheduledEvent",
      "moUnknown",
      "moPackage",
      "moPackageBody",
      "moMaterializedView",
      "moMaterializedViewLog",
      "moCluster",
      "moDatabaseLink",
      "moObjectType",
      "moObjectTypeBody",
      "moArrayType",
      "moIndexType",
      "moDimension",
      "moLibrary",
      "moJavaSource",
      "moJavaClass",
      "moJavaResource",
      "moDirectory",
      "moDatabaseAndSchemaTrigger",
      "moRedoLog",
      "moQueueTable",
      "moContext",
      "moProfile",
      "moRollbackSegment",
      "moResourcePlan",
      "moConsumerGroup",
      "moMQTable",
      "moAlias",
      "moNickName",
      "moUDS",
      "moUDT",
      "moBufferPool",
      "moEventMonitor",
      "moWrapper",
      "moUserMapping",
      "moServer",
      "moPartitionGroup",
      "moGroup",
      "moSQLVariable",
      "moTrustedContext",
      "moAuditPolicy",
      "moDBRole",
      "moSecLabelComponent",
      "moSecPolicy",
      "moSecLabel",
      "moGlobalTemporaryTable",
      "moModule",
      "moFullTextCatalog",
      "moSymmetricKey",
      "moAsymmetricKey",
      "moCertificate",
      "moCompositeType",
      "moEnumType",
      "moRangeType",
      "moQueue",
      "moMessageType",
      "moContract",
      "moBrokerService",
      "moRoute",
      "moRemoteServiceBinding",
      "moLogin",
      "moBackupDevice",
      "moJob",
      "moSchedule",
      "moAlert",
      "moProxy",
      "moCredential",
      "moLinkedServer",
      "moEndPoint",
      "moDDLServerTrigger",
      "moServerRole",
      "moDTSPackage",
      "moNotifyOperator",
      "moFederatedServer",
      "moLogFileGroup",
      "moEmbUser",
      "moCollation",
      "moForeignDataWrapper",
      "moForeignServer",
      "moPolicy"};
  return names;
}

const QString CRLF = QStringLiteral("\r\n");

// Slashes and the backslash count as forbidden, so an object's name cannot add a folder level to
// its page's path. Characters such as '#' and '%' pass, and LinkTarget encodes them when a link is
// written.
bool IsForbiddenPageChar(QChar c) {
  if (c.unicode() > 255)
    return false;
  switch (c.unicode()) {
  case '\n':
  case '\r':
  case '"':
  case '\'':
  case '*':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '[':
  case '\\':
  case ']':
  case '|':
    return true;
  default:
    return false;
  }
}

} // namespace

// A number outside the list gives a null string, so callers may pass an unchecked value.
QString HTMLReportObjectTypeName(int type) {
  if (type < 0 || type >= HTMLReportObjectTypeCount)
    return QString();
  return QLatin1String(ObjectTypeNames()[type]);
}

// Blanks around the name are ignored but case counts: " moView " gives 2, "MOVIEW" gives -1.
int HTMLReportObjectTypeByName(const QString &name) {
  for (int i = 0; i < HTMLReportObjectTypeCount; ++i)
    if (name.trimmed() == QLatin1String(ObjectTypeNames()[i]))
      return i;
  return -1;
}

// Names come out in the order of the type numbers, whatever the order they were included in, so
// equal sets give equal text.
QString THTMLReportObjectTypes::ToText() const {
  QStringList names;
  for (int i = 0; i < HTMLReportObjectTypeCount; ++i)
    if (FBits.test(i))
      names << HTMLReportObjectTypeName(i);
  return names.join(QLatin1Char(','));
}

// Reads what ToText writes. Unknown names and empty parts are dropped without an error: "moTable,
// moFoo,,moView" gives the set of types 1 and 2.
THTMLReportObjectTypes THTMLReportObjectTypes::FromText(const QString &text) {
  THTMLReportObjectTypes result;
  for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int type = HTMLReportObjectTypeByName(part);
    if (type >= 0)
      result.Include(THTMLReportObjectType(type));
  }
  return result;
}

// A run of forbidden characters becomes one space, and none is put at the start: "a::b" gives "a
// b" and "<x>" gives "x" with a space after it. The result can be empty. Cleaning a cleaned name
// changes nothing, which matters because WritePage cleans names that THTMLReportObjectFiles has
// cleaned already.
QString MakeValidPageFileName(const QString &S) {
  QString result;
  result.reserve(S.size());
  for (QChar c : S) {
    if (!IsForbiddenPageChar(c))
      result += c;
    else if (!result.isEmpty() && !result.endsWith(QLatin1Char(' ')))
      result += QLatin1Char(' ');
  }
  return result;
}

// Spaces stay as they are here; NormalString is the variant that also keeps text from wrapping.
// Escaping a string twice shows the entities themselves, since their '&' is escaped again.
QString EscapeHTML(const QString &S) {
  QString result;
  result.reserve(S.size() + S.size() / 8);
  for (QChar c : S) {
    switch (c.unicode()) {
    case '&':
      result += QStringLiteral("&amp;");
      break;
    case '<':
      result += QStringLiteral("&lt;");
      break;
    case '>':
      result += QStringLiteral("&gt;");
      break;
    case '"':
      result += QStringLiteral("&quot;");
      break;
    case '\'':
      result += QStringLiteral("&#39;");
      break;
    default:
      result += c;
    }
  }
  return result;
}

// --- THTMLWriter

THTMLWriter::THTMLWriter(const QString &FileName) : FFile(FileName) {
  // Truncating drops a page left by an earlier run, so a shorter new page keeps no old tail. A
  // writer that cannot open its file throws and never comes into existence.
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(FileName), FFile.errorString()));
}

// Writes out what is still buffered but swallows the error, because an exception leaving a
// destructor ends the program. Code that must learn of a failed write calls Flush itself first, as
// WritePage and PrepareFiles do.
THTMLWriter::~THTMLWriter() {
  try {
    Flush();
  } catch (...) {
  }
  FFile.close();
}

void THTMLWriter::Flush() {
  if (FBuffer.isEmpty())
    return;
  // A piece larger than the file's buffer goes straight to the disk, and
  // one the disk takes only part of is answered with the shorter count.
  const bool written = WriteWholeBytes(FFile, FBuffer) && FlushWholeFile(FFile);
  // The buffer is emptied before the throw, so the destructor's own Flush, run while the exception
  // unwinds, does not try the same bytes again.
  FBuffer.clear();
  if (!written)
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(FFile.fileName()), FFile.errorString()));
}

// Text goes out exactly as given, so callers pass finished markup or escape it first. The bytes
// gather until 65536 or more are waiting, which means that an EWriteError can come out of
// whichever call crosses that limit.
void THTMLWriter::Write(const QString &S) {
  FBuffer += S.toUtf8();
  if (FBuffer.size() >= 64 * 1024)
    Flush();
}

void THTMLWriter::WriteLn(const QString &S) {
  Write(S);
  Write(CRLF);
}

void THTMLWriter::TITLE(const QString &S) {
  WriteLn(QStringLiteral("<TITLE>%1</TITLE>").arg(S));
}

void THTMLWriter::LinkCSS(const QString &FileName) {
  WriteLn(QStringLiteral("<LINK HREF=\"%1\" type=text/css rel=STYLESHEET>").arg(FileName));
}

// This names the charset and does not choose it: Write encodes as UTF-8 whatever is passed here. A
// blank name leaves the charset out of the tag.
void THTMLWriter::SetCharset(const QString &Charset) {
  if (!Charset.trimmed().isEmpty())
    WriteLn(QStringLiteral("<META content=\"text/html; charset=%1\" http-equiv=Content-Type>")
                .arg(Charset));
  else
    WriteLn(QStringLiteral("<META content=\"text/html\" http-equiv=Content-Type>"));
}

void THTMLWriter::BeginTable(const QString &Width) {
  if (Width.isEmpty())
    WriteLn(QStringLiteral("<TABLE CLASS=\"dtArg\" CELLSPACING=\"0\">"));
  else
    WriteLn(QStringLiteral("<TABLE CLASS=\"dtArg\" CELLSPACING=\"0\" WIDTH=%1>").arg(Width));
}

void THTMLWriter::TableHeader(const QString &Width, const QString &Title) {
  if (Width.isEmpty())
    WriteLn(QStringLiteral("<TH><P CLASS=\"Base2\"><B>%1</B></P>").arg(Title));
  else
    WriteLn(QStringLiteral("<TH WIDTH=\"%1\"><P CLASS=\"Base2\"><B>%2</B></P>").arg(Width, Title));
}

void THTMLWriter::BeginColAlign(const QString &Align) {
  Write(QStringLiteral("<TD ALIGN=\"%1\">").arg(Align));
}

void THTMLWriter::BeginParagraph(const QString &ClassName) {
  Write(QStringLiteral("<P CLASS=\"%1\">").arg(ClassName));
}

void THTMLWriter::WriteImage(const QString &FileName) {
  Write(QStringLiteral("<IMG SRC=\"%1\" BORDER=\"0\">").arg(FileName));
}

void THTMLWriter::HREF(const QString &FileName, const QString &Title) {
  // The target is encoded here, but Title is written as markup. Both go into one arg call on
  // purpose: with two chained calls, the "%20" of an encoded target would be taken for a
  // placeholder.
  Write(QStringLiteral("<A HREF=\"%1\">%2</A>").arg(LinkTarget(FileName), Title));
}

void THTMLWriter::WriteHeader1(const QString &S) {
  BeginParagraph(QStringLiteral("Header1"));
  Write(S);
  EndParagraph();
  WriteCRLF();
}

void THTMLWriter::WriteEmptyParagraph() {
  BeginParagraph(QStringLiteral("Base"));
  WriteNBSP();
  EndParagraph();
  WriteCRLF();
}

void THTMLWriter::WriteStringInTable(const QString &Value, const QString &Align) {
  // A string holding a single zero character also counts as empty. Such cells get "&nbsp;" so that
  // they still have content; other values are written unescaped.
  const bool empty = Value.isEmpty() || Value == QString(QChar(0));
  if (Align.isEmpty())
    BeginCol();
  else
    BeginColAlign(Align);
  BeginParagraph(QStringLiteral("Base2"));
  Write(empty ? QStringLiteral("&nbsp;") : Value);
  EndParagraph();
  EndCol();
  WriteCRLF();
}

// ImageDir is joined without a separator, so it must be empty or end with a slash: "../" gives
// "../Images/Yes.bmp", the picture PrepareFiles puts below the report folder. A false value leaves
// a blank cell.
void THTMLWriter::WriteBooleanInTable(bool Value, const QString &ImageDir) {
  BeginColAlign(QStringLiteral("middle"));
  BeginParagraph(QStringLiteral("Base2"));
  if (Value)
    WriteImage(ImageDir + QStringLiteral("Images/Yes.bmp"));
  else
    WriteNBSP();
  EndParagraph();
  EndCol();
  WriteCRLF();
}

// FileName must be a bare file name: slashes in it become spaces, as the cleaning has to match the
// one WritePage gives the file. The overload with Path serves pages in other folders.
void THTMLWriter::WriteHREFInTable(const QString &FileName, const QString &Title) {
  BeginCol();
  BeginParagraph(QStringLiteral("Base2"));
  HREF(MakeValidPageFileName(FileName), NormalString(Title));
  EndCol();
}

// Path keeps its slashes and only FileName is cleaned: "Tables" and "a:b.html" give the target
// "Tables/a b.html", which HREF writes as "Tables/a%20b.html".
void THTMLWriter::WriteHREFInTable(const QString &Path, const QString &FileName,
                                   const QString &Title) {
  QString target = Path;
  if (!target.isEmpty() && !target.endsWith(QLatin1Char('/')))
    target += QLatin1Char('/');
  target += MakeValidPageFileName(FileName);
  BeginCol();
  BeginParagraph(QStringLiteral("Base2"));
  HREF(target, NormalString(Title));
  EndCol();
}

// With a count of zero or less the title is plain text, so no link leads to a list page for a kind
// without objects. Folder "Tables" with 12 objects links to "Tables/Index.html" and adds "(12)".
void THTMLWriter::WriteTitlePageEntry(int Count, const QString &Folder, const QString &Title) {
  BeginParagraph(QStringLiteral("Base"));
  if (Count <= 0)
    Write(Title);
  else
    HREF(QStringLiteral("%1/%2").arg(Folder, QStringLiteral("Index.html")), Title);
  WriteCRLF();
  WriteNBSP();
  Write(QStringLiteral("(%1)").arg(Count));
  EndParagraph();
}

// Prev, Index and Next go into the links as given; unlike HREF, this method does not encode them.
// ImgPath is joined without a separator and has to end with a slash unless it is empty.
void THTMLWriter::NavigationLinks(const QString &Indent, const QString &Prev, const QString &Index,
                                  const QString &Next, const QString &ImgPath) {
  const QPair<const QString *, const char *> links[] = {
      {&Prev, "Previous topic"}, {&Index, "Chapter index"}, {&Next, "Next topic"}};
  // Matched to links by position, and the names must equal those PrepareFiles writes into the
  // Images folder.
  const char *images[] = {"GoPrev.bmp", "GoIndex.bmp", "GoNext.bmp"};
  for (int i = 0; i < 3; ++i)
    WriteLn(Indent + QStringLiteral("<A HREF=\"%1\"><IMG ALT=\"%2\" SRC=\"%3\" BORDER=\"0\"></A>")
                         .arg(*links[i].first, QLatin1String(links[i].second),
                              InvertSlashes(ImgPath + QLatin1String(images[i]))));
}

// Closes each element it opens, so the page's content starts outside the banner. FullName stands
// in a "pre" element and keeps its line breaks and blanks; it and ShortName are written as markup.
void THTMLWriter::TopBanner(const QString &FullName, const QString &ShortName, const QString &Prev,
                            const QString &Index, const QString &Next, const QString &ImgPath) {
  WriteLn(QStringLiteral("<DIV ID=\"nsbanner\">"));
  WriteLn(QStringLiteral("  <DIV ID=\"bannerrow1\">"));
  WriteLn(QStringLiteral("    <TABLE CLASS=\"bannerparthead\" CELLSPACING=0>"));
  WriteLn(QStringLiteral("      <TR ID=\"hdr\" VALIGN=\"middle\">"));
  WriteLn(QStringLiteral("        <TD CLASS=\"runninghead\"><pre>%1</pre></TD>").arg(FullName));
  WriteLn(QStringLiteral("                <TD ALIGN=\"left\" WIDTH=\"54px\" NOWRAP>"));
  NavigationLinks(QStringLiteral("          "), Prev, Index, Next, ImgPath);
  WriteLn(QStringLiteral("        </TD>"));
  WriteLn(QStringLiteral("      </TR>"));
  WriteLn(QStringLiteral("    </TABLE>"));
  WriteLn(QStringLiteral("  </DIV>"));
  WriteLn(QStringLiteral("  <DIV ID=\"TitleRow\">"));
  WriteLn(QStringLiteral("    <P CLASS=\"dtH1\">%1</P>").arg(ShortName));
  WriteLn(QStringLiteral("  </DIV>"));
  WriteLn(QStringLiteral("</DIV>"));
  WriteLn(QStringLiteral("<P CLASS=\"Base\">&nbsp;</P>"));
}

// Repeats the navigation of the top banner, so WritePage passes the same targets to both. Payload
// is markup inside a "pre" element, like the header's text.
void THTMLWriter::BottomBanner(const QString &Prev, const QString &Index, const QString &Next,
                               const QString &ImgPath, const QString &Payload) {
  WriteLn(QStringLiteral("<DIV CLASS=\"footer\"><BR><HR></DIV>"));
  WriteLn(QStringLiteral("    <TABLE CLASS=\"bannerparthead\" CELLSPACING=0>"));
  WriteLn(QStringLiteral("    <TR VALIGN=\"middle\">"));
  WriteLn(QStringLiteral("    <TD CLASS=\"runninghead\"><pre>%1</pre></TD>").arg(Payload));
  WriteLn(QStringLiteral("      <TD ALIGN=\"left\" WIDTH=\"54px\" NOWRAP>"));
  NavigationLinks(QStringLiteral("        "), Prev, Index, Next, ImgPath);
  WriteLn(QStringLiteral("      </TD>"));
  WriteLn(QStringLiteral("    </TR>"));
  WriteLn(QStringLiteral("  </TABLE>"));
  BeginParagraph(QStringLiteral("Base"));
  WriteNBSP();
  EndParagraph();
}

// Escapes like EscapeHTML and also turns spaces into "&nbsp;", so a title in a table cell does not
// wrap: "a <b" gives "a&nbsp;&LT;b". The result is for display and must not serve as a link
// target.
QString THTMLWriter::NormalString(const QString &S) {
  QString result;
  result.reserve(S.size() + 16);
  for (QChar c : S) {
    switch (c.unicode()) {
    case ' ':
      result += QStringLiteral("&nbsp;");
      break;
    case '<':
      result += QStringLiteral("&LT;");
      break;
    case '>':
      result += QStringLiteral("&GT;");
      break;
    case '&':
      result += QStringLiteral("&amp;");
      break;
    case '"':
      result += QStringLiteral("&quot;");
      break;
    case '\'':
      result += QStringLiteral("&#39;");
      break;
    default:
      result += c;
    }
  }
  return result;
}

QString THTMLWriter::InvertSlashes(const QString &S) {
  QString result = S;
  result.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return result;
}

// A bare '#' in an address would end the path and start a fragment: "C#.html" becomes "C%23.html".
// Nothing else is encoded, in contrast to LinkTarget.
QString THTMLWriter::MaskHash(const QString &S) {
  QString result = S;
  result.replace(QLatin1Char('#'), QStringLiteral("%23"));
  return result;
}

// Backslashes are turned first, as otherwise they would be encoded as "%5C" instead of separating
// folders; "/" is exempt from encoding. The input must not be encoded yet, since "%20" would
// become "%2520". The encoded result is pure ASCII, so the Latin-1 conversion loses nothing.
QString THTMLWriter::LinkTarget(const QString &S) {
  return QString::fromLatin1(InvertSlashes(S).toUtf8().toPercentEncoding("/"));
}

// --- THTMLReportObjectFiles

namespace {
// The separator keeps number and name apart: without it, type 1 with the name "2x" and type 12
// with the name "x" would share a key.
QString FileKey(THTMLReportObjectType type, const QString &name) {
  return QString::number(int(type)) + QLatin1Char('\x01') + name;
}
} // namespace

// The name must match exactly, case included. The result points into FItems, so do not keep it
// across Add or Clear.
const THTMLReportObjectFile *THTMLReportObjectFiles::FindByName(THTMLReportObjectType type,
                                                                const QString &name) const {
  const auto it = FByKey.constFind(FileKey(type, name));
  return it == FByKey.constEnd() ? nullptr : &FItems.at(it.value());
}

// Asking again for the same type and name returns the file given the first time. Different names
// can clean to one file name, so later ones are numbered: "a/b" gets "a b.html" and "a:b" then
// gets "a b (2).html". Uniqueness holds within one type.
QString THTMLReportObjectFiles::Add(THTMLReportObjectType type, const QString &name) {
  if (const THTMLReportObjectFile *found = FindByName(type, name))
    return found->ObjFile;
  // A name made up of forbidden characters or blanks cleans to nothing usable and becomes "_".
  QString base = MakeValidPageFileName(name);
  if (base.trimmed().isEmpty())
    base = QStringLiteral("_");
  QString file = base + QStringLiteral(".html");
  // "Index.html" of a kind folder is the kind's list page, written while
  // the object pages are: an object called Index must not take its file.
  auto taken = [this, type](const QString &f) {
    return f.compare(QLatin1String("Index.html"), Qt::CaseInsensitive) == 0 ||
           FFilesInUse.contains(FileKey(type, f.toLower()));
  };
  // Numbering starts at 2, so an object called Index gets "Index (2).html". The arg call applies
  // to the suffix alone, and a "%1" in the object's name stays untouched.
  for (int n = 2; taken(file); ++n)
    file = base + QStringLiteral(" (%1).html").arg(n);
  // Files are recorded in lower case, since on a file system that ignores case "Foo.html" and
  // "foo.html" are one file. The second of them becomes "foo (2).html".
  FFilesInUse.insert(FileKey(type, file.toLower()), true);
  FItems.append({name, type, file});
  // The item has to be appended first: its index is the new size minus one.
  FByKey.insert(FileKey(type, name), int(FItems.size()) - 1);
  return file;
}

// The three containers must be emptied together, because FByKey holds indexes into FItems.
void THTMLReportObjectFiles::Clear() {
  FItems.clear();
  FByKey.clear();
  FFilesInUse.clear();
}

// --- THTMLReport

THTMLReport::THTMLReport() = default;

THTMLReport::~THTMLReport() = default;

// The result has forward slashes and ends with one, so callers append file names directly.
QString THTMLReport::ReportFolder() const {
  QString folder = FPath;
  if (folder.trimmed().isEmpty()) {
    // The program's folder is not writable here: the report goes below the
    // user's documents.
    folder = GetPersonalFolder();
    if (!folder.endsWith(QLatin1Char('/')))
      folder += QLatin1Char('/');
    folder += QStringLiteral("HTMLReport");
  }
  folder = THTMLWriter::InvertSlashes(folder);
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

// Starts a run from a clean state: an earlier abort and earlier file names are forgotten. Then it
// creates the folder, the style sheet and the pictures the pages refer to, and throws when one of
// them cannot be written.
void THTMLReport::PrepareFiles() {
  FAborted = false;
  FObjectFiles.Clear();
  const QString folder = ReportFolder();
  if (!QDir().mkpath(folder))
    throw EInOutError(
        QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
  {
    THTMLWriter css(folder + QStringLiteral("HTMLReport.css"));
    for (const QString &line : HTMLReportCSS())
      css.WriteLn(line);
    // Flushed explicitly because the destructor at the end of the block would hide a failed write.
    css.Flush();
  }
  const QString images = folder + QStringLiteral("Images");
  if (!QDir().mkpath(images))
    throw EInOutError(
        QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(images)));
  const QPair<const char *, const QByteArray *> files[] = {
      {"GoPrev.bmp", &FPrevImage}, {"GoIndex.bmp", &FIndexImage}, {"GoNext.bmp", &FNextImage},
      {"Yes.bmp", &FYesImage},     {"PK.bmp", &FPKImage},         {"FK.bmp", &FFKImage}};
  for (const auto &f : files) {
    QFile file(images + QLatin1Char('/') + QLatin1String(f.first));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    // A small picture stays in the file's buffer: a full disk shows only
    // when it is flushed.
    if (!WriteWholeBytes(file, *f.second) || !FlushWholeFile(file))
      throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
  }
  FCurrentFolder = folder;
}

// A failure in PrepareFiles leaves before the finishing guard exists, so FinishReport does not run
// then.
void THTMLReport::Generate() {
  PrepareFiles();
  // Runs FinishReport on each way out from here on, after AfterGenerate on the normal path. Its
  // exceptions are swallowed because the destructor may be running while another exception
  // unwinds.
  struct TFinish {
    THTMLReport *Report;
    ~TFinish() {
      Report->FCurrentFolder = Report->ReportFolder();
      try {
        Report->FinishReport();
      } catch (...) {
      }
    }
  } finish{this};
  if (BeforeGenerate)
    BeforeGenerate(this);
  try {
    // HTMLReportException means that the run was aborted, so it ends here as a flag and
    // AfterGenerate is still called. Other exceptions, such as a failed write, pass on to the
    // caller of Generate.
    GenerateContent();
  } catch (const HTMLReportException &) {
    FAborted = true;
  }
  if (AfterGenerate)
    AfterGenerate(this);
}

void THTMLReport::FinishReport() {
  if (!FAborted && FShowReport)
    OpenReport();
}

void THTMLReport::OpenReport() {
  if (OnOpenReport)
    OnOpenReport(ReportFolder() + QStringLiteral("Index.html"));
}

// Without an OnPause handler the run goes on. A refusal sets the flag but does not throw, so the
// run stops at the next NotifyObject or WritePage.
void THTMLReport::Pause() {
  bool goOn = true;
  if (OnPause)
    OnPause(this, goOn);
  if (goOn) {
    if (OnContinue)
      OnContinue(this);
  } else {
    FAborted = true;
    if (OnAbort)
      OnAbort(this);
  }
}

void THTMLReport::NotifyObject(const QString &Name) {
  if (OnGetObject) {
    // The handler starts from the current state: leaving its argument alone keeps an earlier
    // abort, and setting it to false withdraws one.
    bool abort = FAborted;
    OnGetObject(this, Name, abort);
    FAborted = abort;
  }
  if (FAborted)
    throw HTMLReportException();
}

// The abort check comes before the writer is created, so an aborted run does not truncate one more
// file. ObjectIndex is handed through to Content unchanged.
void THTMLReport::WritePage(const QString &FileName, const QString &Title,
                            const QString &StyleSheet, const QString &Heading, const QString &Prev,
                            const QString &Index, const QString &Next, const QString &ImagePath,
                            const TContent &Content, int ObjectIndex) {
  if (FAborted)
    throw HTMLReportException();
  // Only the part after the last slash is cleaned, as cleaning would destroy the folder's slashes
  // and a drive's colon. For "C:/r/a:b.html" cut is 4, so "C:/r/" stays and the file is "a
  // b.html". Without a slash cut is -1 and the whole name is cleaned.
  const int cut =
      qMax(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
  const QString file = FileName.left(cut + 1) + MakeValidPageFileName(FileName.mid(cut + 1));
  THTMLWriter writer(file);
  writer.BeginHTML();
  writer.BeginHEAD();
  writer.TITLE(Title);
  writer.SetCharset(QStringLiteral("utf-8"));
  writer.LinkCSS(StyleSheet);
  writer.EndHEAD();
  writer.BeginBODY();
  writer.TopBanner(FHeaderPayload, Heading, Prev, Index, Next, ImagePath);
  if (Content)
    Content(writer, ObjectIndex);
  writer.BottomBanner(Prev, Index, Next, ImagePath, FFooterPayload);
  writer.EndBODY();
  writer.EndHTML();
  // Raises a failed write to the caller; left to the destructor it would go unnoticed.
  writer.Flush();
}

// The text passes through two steps: SQLToHTMLDocument makes a complete coloured document, and
// HighlightDDL cuts it down to a fragment that may stand inside this page. The font set here
// applies because that second step removes the document's own.
void THTMLReport::WriteDDL(THTMLWriter &Writer, const QString &Text) {
  QString text = Text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = HighlightDDL(SQLToHTMLDocument(text));
  Writer.BeginParagraph(QStringLiteral("Base"));
  Writer.WriteCRLF();
  Writer.WriteLn(QStringLiteral("<blockquote><code><basefont size=1 face=\"Courier New\">"
                                "<font size= +%1>")
                     .arg(FDDLFontSizeInc));
  for (const QString &line : lines)
    Writer.WriteLn(line);
  Writer.WriteLn(QStringLiteral("</font></basefont></code></blockquote>"));
  Writer.EndParagraph();
  Writer.WriteCRLF();
}

// Walks the tokens and copies the text between them as well, so that the layout survives. Token
// text is escaped, so a "</body>" inside the SQL cannot be mistaken for the document's own end tag
// by HighlightDDL.
QStringList THTMLReport::SQLToHTMLDocument(const QString &Text) {
  // One class per token kind; the font declarations are what the page's
  // own font replaces.
  QStringList doc = {
      QStringLiteral("<html>"),
      QStringLiteral("<head>"),
      QStringLiteral("<style type=\"text/css\">"),
      QStringLiteral(".sql { font: 10pt Courier New; color: #000000; }"),
      QStringLiteral(".sqlkw { font: bold 10pt Courier New; color: #000080; }"),
      QStringLiteral(".sqlstr { font: 10pt Courier New; color: #800000; }"),
      QStringLiteral(".sqlnum { font: 10pt Courier New; color: #008080; }"),
      QStringLiteral(".sqlid { font: 10pt Courier New; color: #000000; }"),
      QStringLiteral(".sqlcmt { font: italic 10pt Courier New; color: #008000; }"),
      QStringLiteral(".sqlvar { font: 10pt Courier New; color: #800080; }"),
      QStringLiteral("</style>"),
      QStringLiteral("</head>"),
  };
  // Text between tokens (blanks, line ends) keeps its layout: blanks as
  // "&nbsp;" where they would collapse, line ends as "<br>".
  auto plain = [](const QString &s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
      const QChar c = s.at(i);
      if (c == QLatin1Char('\n'))
        out += QStringLiteral("<br>\n");
      else if (c == QLatin1Char('\r'))
        continue;
      else if (c == QLatin1Char('\t'))
        out += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
      else if (c == QLatin1Char(' '))
        out += QStringLiteral("&nbsp;");
      else
        out += EscapeHTML(QString(c));
    }
    return out;
  };
  QString body = QStringLiteral("<body class=\"sql\">");
  TMySQLTokenizer tokenizer(toDelimiterCommands);
  tokenizer.SetText(Text);
  int pos = 0; // 0-based, what is written so far
  // The guard limits the loop to one step more than the text has characters, so it ends even if
  // the tokenizer stops advancing. Text not reached by then is still written, uncoloured, after
  // the loop.
  for (int guard = 0; !tokenizer.Token().IsEnd() && guard <= Text.size(); ++guard) {
    const TToken &t = tokenizer.Token();
    // Token positions count from 1. In "SELECT 1" a token at Pos 8 gives start 7; with pos at 6,
    // the one blank between is written first.
    const int start = t.Pos - 1;
    // A token that is empty or begins in text already written is passed over, so no text appears
    // twice.
    if (start < pos || t.Length <= 0) {
      tokenizer.NextToken();
      continue;
    }
    body += plain(Text.mid(pos, start - pos));
    const QString text = Text.mid(start, t.Length);
    QString cls;
    // The order decides when a token carries several flags: comments and strings come first, and a
    // reserved word that is also a word is coloured as a keyword. A token with no listed flag is
    // written without a span.
    if (t.TokenType.testFlag(ttComment))
      cls = QStringLiteral("sqlcmt");
    else if (t.TokenType.testFlag(ttString))
      cls = QStringLiteral("sqlstr");
    else if (t.TokenType.testFlag(ttNumber))
      cls = QStringLiteral("sqlnum");
    else if (t.TokenType.testFlag(ttVariable))
      cls = QStringLiteral("sqlvar");
    else if (t.TokenType.testFlag(ttReserved))
      cls = QStringLiteral("sqlkw");
    else if (t.TokenType.testFlag(ttQuotedIdent) || t.TokenType.testFlag(ttWord))
      cls = QStringLiteral("sqlid");
    if (cls.isEmpty())
      body += plain(text);
    else
      body += QStringLiteral("<span class=\"%1\">%2</span>").arg(cls, plain(text));
    // Taken before NextToken, because t may refer to the tokenizer's current token.
    pos = start + t.Length;
    tokenizer.NextToken();
  }
  body += plain(Text.mid(pos));
  body += QStringLiteral("</body>");
  // The line feed that plain adds after each "<br>" is what splits the body into lines here.
  doc += body.split(QLatin1Char('\n'));
  doc << QStringLiteral("</html>");
  return doc;
}

// Keeps the style block and the body of a document and drops the rest. A part that is missing
// comes out empty, and an unclosed one runs to the end of the document.
QStringList THTMLReport::HighlightDDL(const QStringList &Lines) {
  const QString doc = Lines.join(QStringLiteral("\r\n"));
  QString style;
  const int styleAt = doc.indexOf(QLatin1String("<STYLE"), 0, Qt::CaseInsensitive);
  if (styleAt >= 0) {
    const int styleEnd = doc.indexOf(QLatin1String("</STYLE>"), styleAt, Qt::CaseInsensitive);
    style = styleEnd >= 0 ? doc.mid(styleAt, styleEnd + 8 - styleAt) : doc.mid(styleAt);
    // Overwrites each font declaration with spaces up to its semicolon: ".sqlnum { font: 10pt
    // Courier New; color: #008080; }" keeps just the colour. The length stays the same, and the
    // blanked text no longer matches, so the search from the same position moves on.
    for (int at = style.indexOf(QLatin1String("font: ")); at >= 0;
         at = style.indexOf(QLatin1String("font: "), at)) {
      int end = style.indexOf(QLatin1Char(';'), at);
      end = end < 0 ? int(style.size()) : end + 1;
      for (int i = at; i < end; ++i)
        style[i] = QLatin1Char(' ');
    }
  }
  QString body;
  const int bodyAt = doc.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
  if (bodyAt >= 0) {
    const int bodyEnd = doc.indexOf(QLatin1String("</body>"), bodyAt, Qt::CaseInsensitive);
    body = bodyEnd >= 0 ? doc.mid(bodyAt, bodyEnd + 7 - bodyAt) : doc.mid(bodyAt);
    // Replaces the 5 characters of "<body" and leaves the attributes, giving "<span class="sql">".
    // The end tag follows, with its 7 characters, only if one was found, so the two stay paired.
    body.replace(0, 5, QStringLiteral("<span"));
    if (bodyEnd >= 0)
      body.replace(body.size() - 7, 7, QStringLiteral("</span>"));
  }
  return (style + QStringLiteral("\r\n") + body).split(QStringLiteral("\r\n"));
}
