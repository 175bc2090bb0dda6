/*
 * Writes a MySQL database and some objects of its host as a tree of linked HTML pages: a title
 * page, two group index pages, one list page per non-empty object type and one page per object.
 * GenerateContent first fills a name and pointer list for each reported type and registers a file
 * name for each entry, because pages link to each other before their targets are written. It then
 * writes from the top down, and each list page writes its objects' pages while its own table is
 * still open. The table returned by Kinds drives folders, headings and order, and an object is
 * identified by its type and its position in that type's list.
 */
#include "reports/html/MySQLHTMLReport.h"

#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaPartitions.h"

#include <QDir>
#include <QLocale>

// One row describes one object type. Folder is the directory name and also the title of the list
// page, and Server selects the group folder. The first header belongs to the name column; the
// others must match, in number and order, the cells that WriteListCells writes for the type.
struct TmyHTMLReport::TKind {
  THTMLReportObjectType Kind;
  const char *Folder;
  bool Server;
  QList<QPair<const char *, const char *>> Headers; // title, width
};

namespace {

// These two names serve both as directories on disk and as parts of links, so the pages stay
// connected only while both uses take them from here.
const QString DatabaseObjects = QStringLiteral("Database objects");
const QString ServerObjects = QStringLiteral("Server objects");
const QString IndexHtml = QStringLiteral("Index.html");

// An invalid time, or one at or before the Unix epoch, gives an empty string, so the cell stays
// blank instead of showing a 1970 date. Other values use the short formats of the system locale.
QString DateTimeText(const QDateTime &value) {
  if (!value.isValid() || value.toSecsSinceEpoch() <= 0)
    return QString();
  const QLocale locale = QLocale::system();
  return locale.toString(value.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(value.time(), QLocale::ShortFormat);
}

// LinkTarget works on the plain path and its result is then escaped for HTML. The navigation
// arguments of WritePage take this prepared form, whereas HREF is handed the plain file name.
QString Link(const QString &target) {
  return EscapeHTML(THTMLWriter::LinkTarget(target));
}

// A type without a case here, mptNoPartition among them, gives an empty string.
QString PartitionTypeName(TMyPartitionType type) {
  switch (type) {
  case mptRange:
    return QStringLiteral("Range");
  case mptList:
    return QStringLiteral("List");
  case mptHash:
    return QStringLiteral("Hash");
  case mptLinearHash:
    return QStringLiteral("Linear Hash");
  case mptKey:
    return QStringLiteral("Key");
  default:
    return QString();
  }
}

// There is no default label, so a compiler that checks enum switches can report a newly added
// action. The return after the switch covers values that match no case.
QString ForeignActionName(TMyForeignAction action) {
  switch (action) {
  case myfaRestrict:
    return QStringLiteral("Restrict");
  case myfaNoAction:
    return QStringLiteral("No Action");
  case myfaCascade:
    return QStringLiteral("Cascade");
  case myfaSetNull:
    return QStringLiteral("Set Null");
  case myfaSetDefault:
    return QStringLiteral("Set Default");
  }
  return QString();
}

// The enum value is the index into the array, so the order of the names must follow the order of
// TMyRowFormat. Value 3 gives "COMPRESSED"; a value below 0 or above 6 gives an empty string.
QString RowFormatName(TMyRowFormat format) {
  static const char *const names[] = {"DEFAULT",   "FIXED",   "DYNAMIC", "COMPRESSED",
                                      "REDUNDANT", "COMPACT", "PAGE"};
  const int i = int(format);
  return i >= 0 && i < int(std::size(names)) ? QLatin1String(names[i]) : QString();
}

QString ParamTypeName(TMyParamType type) {
  switch (type) {
  case myptIn:
    return QStringLiteral("In");
  case myptOut:
    return QStringLiteral("Out");
  case myptInOut:
    return QStringLiteral("In/Out");
  }
  return QString();
}

QString SecurityName(TMySQLSecurity security) {
  switch (security) {
  case mysDefiner:
    return QStringLiteral("Definer");
  case mysInvoker:
    return QStringLiteral("Invoker");
  default:
    return QString();
  }
}

// Every type other than myttBefore is shown as AFTER.
QString TriggerTiming(TMyTriggerType type) {
  return type == TMyTriggerType::myttBefore ? QStringLiteral("BEFORE") : QStringLiteral("AFTER");
}

QString TriggerEvent(TMyTriggerEvent event) {
  switch (event) {
  case myteInsert:
    return QStringLiteral("INSERT");
  case myteUpdate:
    return QStringLiteral("UPDATE");
  case myteDelete:
    return QStringLiteral("DELETE");
  }
  return QString();
}

// mkpath creates missing parent folders and also succeeds when the folder already exists, so a
// report can be written over an earlier one. A failure is thrown, which ends the generation
// instead of leaving later writes without a folder.
void MakeFolder(const QString &folder) {
  if (!QDir().mkpath(folder))
    throw EInOutError(
        QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
}

// Header cells in a row of their own, so that the table is well formed for
// every reader.
void HeaderRow(THTMLWriter &Writer, const QString &width,
               std::initializer_list<const char *> titles) {
  // All columns share one width here. Tables with mixed widths, such as those for triggers and
  // partitions, write their header cells themselves.
  Writer.BeginRow();
  for (const char *title : titles)
    Writer.TableHeader(width, QLatin1String(title));
  Writer.EndRow();
}

} // namespace

// The order of the rows matters: it decides which list the title page leads to, the order of
// entries on the group pages and the order in which lists are written. The static list is built
// once and is constant, so pointers and references to its rows stay valid.
const QList<TmyHTMLReport::TKind> &TmyHTMLReport::Kinds() {
  static const QList<TKind> kinds = {
      {moTable,
       "Tables",
       false,
       {{"Table", "1%"},
        {"Type", "1%"},
        {"Cols", "1%"},
        {"Rows", "1%"},
        {"Create Time", "1%"},
        {"Update Time", "1%"},
        {"Check Time", "1%"},
        {"Description", "1%"}}},
      {moTrigger,
       "Triggers",
       false,
       {{"Trigger", "5%"}, {"Table", "5%"}, {"Type", "3%"}, {"Event", "3%"}}},
      {moView, "Views", false, {{"View", "1%"}, {"Description", ""}}},
      {moProcedure,
       "Procedures",
       false,
       {{"Procedure", "1%"}, {"Type", "1%"}, {"SQL Security", "1%"}, {"Description", ""}}},
      {moStoredFunction,
       "Functions",
       false,
       {{"Functions", "1%"},
        {"Returns", "1%"},
        {"Type", "1%"},
        {"SQL Security", "1%"},
        {"Description", ""}}},
      {moFunction,
       "UDFs",
       false,
       {{"UDF", "1%"}, {"Library Name", "1%"}, {"Returns", "1%"}, {"Aggregate", "1%"}}},
      {moScheduledEvent,
       "Scheduled Event",
       false,
       {{"Scheduled Event", "30%"}, {"Description", "60%"}}},
      {moFederatedServer, "Federated servers", true, {{"Federated servers", "90%"}}},
      {moLogFileGroup, "Log file groups", true, {{"Log file groups", "90%"}}},
      {moTableSpace, "Tablespaces", true, {{"Tablespaces", "90%"}}},
  };
  return kinds;
}

// A new report covers tables and UDFs until SetReportedObjects is called with another set.
TmyHTMLReport::TmyHTMLReport(TMyDatabase *Database) : FDatabase(Database) {
  CreateLists();
  SetReportedObjects({moTable, moFunction});
}

TmyHTMLReport::~TmyHTMLReport() {
  FreeLists();
}

// Indexing with an absent key inserts an empty list, so the bare expression in the loop is what
// creates the entry for each type.
void TmyHTMLReport::CreateLists() {
  for (const TKind &k : Kinds())
    FLists[k.Kind];
}

void TmyHTMLReport::FreeLists() {
  FLists.clear();
}

QString TmyHTMLReport::GetShortDBName() const {
  if (!FDatabase)
    return QString();
  // The arguments are inserted in one pass, so a percent sign and digit inside a host, database or
  // alias name is not taken for a marker. Host "h", name "d" and alias "a" give "h/d - a".
  return QStringLiteral("%1/%2 - %3").arg(FDatabase->Host(), FDatabase->Name(), FDatabase->Alias());
}

// A type that has no row in Kinds gives an empty string.
QString TmyHTMLReport::GetObjectTypeFolder(THTMLReportObjectType Kind) {
  for (const TKind &k : Kinds())
    if (k.Kind == Kind)
      return QLatin1String(k.Folder);
  return QString();
}

// Windows line ends are reduced to a single newline first, so that each gives one break with no
// stray carriage return. Escaping has to come before the break tags are inserted, or the tags
// themselves would be escaped and show up as text.
QString TmyHTMLReport::CommentToHTML(const QString &Text) {
  QString text = Text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return EscapeHTML(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// Returns the stored list itself, so FillList and GenerateContent change it in place.
THTMLReportNameList &TmyHTMLReport::ListOf(THTMLReportObjectType kind) {
  return FLists[kind];
}

// The cast gives null when there is no host or it is not a TMyHost; FillList then leaves the
// server lists empty.
TMyHost *TmyHTMLReport::MyHost() const {
  return qobject_cast<TMyHost *>(Host());
}

// Rebuilds the list of one type from the model. The entries hold plain pointers to the model's
// objects, so those objects have to live until the last page is written.
void TmyHTMLReport::FillList(THTMLReportObjectType kind) {
  THTMLReportNameList &list = ListOf(kind);
  list.clear();
  // The parameter is auto because the collections have different types and are used here through
  // the same three calls: Refresh, Count and GetItems.
  auto addAll = [this, &list](auto *collection) {
    collection->Refresh();
    // A failed read clears the collection and marks its owner broken
    // instead of raising: the report must not pass that off as empty.
    if (FDatabase && FDatabase->Broken())
      throw Exception(FDatabase->BrokenReason());
    // The model's order is kept. It becomes the order of rows on the list page, and the position
    // is the index later passed to the object page.
    for (int i = 0; i < collection->Count(); ++i) {
      TMetaObject *object = collection->GetItems(i);
      list.append({object->Name(), object});
    }
  };
  // Without a database only the three server types can be filled. The other cases below use
  // FDatabase without a check, so they must not be reached.
  if (!FDatabase && kind != moFederatedServer && kind != moLogFileGroup && kind != moTableSpace)
    return;
  switch (kind) {
  case moTable:
    addAll(FDatabase->Tables());
    break;
  case moView:
    addAll(FDatabase->Views());
    break;
  case moProcedure:
    addAll(FDatabase->Procedures());
    break;
  case moStoredFunction:
    addAll(FDatabase->Functions());
    break;
  case moFunction:
    addAll(FDatabase->UDFs());
    break;
  case moScheduledEvent:
    addAll(FDatabase->Events());
    break;
  // Triggers have no collection of their own at database level here; they are gathered table by
  // table, so they appear grouped by table.
  case moTrigger: {
    TMyTables *tables = FDatabase->Tables();
    // When tables are reported too, the moTable step has already refreshed this collection.
    // Otherwise just the names and the triggers are read, which avoids a full refresh of the
    // tables.
    if (!ReportedObjects().Contains(moTable)) {
      tables->RefreshNames();
      tables->RefreshTriggers();
    }
    for (int t = 0; t < tables->Count(); ++t) {
      TMyTriggers *triggers = tables->GetItems(t)->Triggers();
      for (int i = 0; i < triggers->Count(); ++i)
        list.append({triggers->GetItems(i)->Name(), triggers->GetItems(i)});
    }
    break;
  }
  case moFederatedServer:
    if (TMyHost *host = MyHost())
      addAll(host->Servers());
    break;
  case moLogFileGroup:
    if (TMyHost *host = MyHost())
      addAll(host->LogFileGroups());
    break;
  case moTableSpace:
    if (TMyHost *host = MyHost())
      addAll(host->TableSpaces());
    break;
  default:
    break;
  }
}

// The steps depend on their order: fill the lists, register the file names, report the total, then
// write the title page, the group pages and finally the lists with their objects. An exception
// from any step ends the run, and pages already written stay on disk.
void TmyHTMLReport::GenerateContent() {
  // A model that is not connected would give an empty report.
  if (FDatabase && !FDatabase->Active())
    throw Exception(QStringLiteral("The database is not connected."));
  // This order is not that of Kinds. Tables must come before triggers, because the trigger step
  // relies on the tables having been refreshed when both are reported.
  const THTMLReportObjectType fillOrder[] = {
      moTable,   moView,           moProcedure,       moStoredFunction, moFunction,
      moTrigger, moScheduledEvent, moFederatedServer, moLogFileGroup,   moTableSpace};
  for (THTMLReportObjectType kind : fillOrder) {
    // Lists of types that are not reported are cleared as well, so entries from an earlier run on
    // this instance cannot reach the totals or the links.
    ListOf(kind).clear();
    if (ReportedObjects().Contains(kind))
      FillList(kind);
  }
  // Every page file is known before the first page links to one.
  for (const TKind &k : Kinds())
    for (const auto &entry : ListOf(k.Kind))
      FObjectFiles.Add(k.Kind, entry.first);

  // The total is the sum over the seven database types. A type that is not reported adds 0 because
  // its list was just cleared, so 3 tables and 2 UDFs give 5.
  if (OnGetTotalObjects) {
    int total = 0;
    for (THTMLReportObjectType kind :
         {moTable, moFunction, moView, moProcedure, moStoredFunction, moTrigger, moScheduledEvent})
      total += int(ListOf(kind).size());
    OnGetTotalObjects(this, total);
  }

  // Finds the first reported type with at least one object, in the order of Kinds, as the target
  // of the "next" link. If tables and triggers are empty but views are not, the result is
  // "Database objects/Views/Index.html". With nothing to show it stays empty.
  QString firstList;
  for (const TKind &k : Kinds())
    if (ReportedObjects().Contains(k.Kind) && !ListOf(k.Kind).isEmpty()) {
      firstList = (k.Server ? ServerObjects : DatabaseObjects) + QLatin1Char('/') +
                  QLatin1String(k.Folder) + QLatin1Char('/') + IndexHtml;
      break;
    }

  // File names are appended directly, so ReportFolder has to end with a separator. The title page
  // lies in this folder itself, which is why its style sheet and image paths have no "../".
  const QString root = ReportFolder();
  WriteTitlePage(root + IndexHtml, QStringLiteral("Database"), QStringLiteral("Database"),
                 IndexHtml, IndexHtml, Link(firstList), QStringLiteral("Images/"),
                 QStringLiteral("HTMLReport.css"));
  // The group pages lie one level down and need "../" in front of the path. An empty target is
  // kept empty, since the prefix alone would turn it into a link to the parent folder.
  const QString groupNext =
      firstList.isEmpty() ? QString() : Link(QStringLiteral("../") + firstList);
  // Both group folders and their index pages are written even if a group has no objects. The -1
  // stands where object pages pass their list position; the callback ignores it.
  for (bool server : {false, true}) {
    const QString group = root + (server ? ServerObjects : DatabaseObjects) + QLatin1Char('/');
    MakeFolder(group);
    WritePage(
        group + IndexHtml, server ? QStringLiteral("Host") : QStringLiteral("Database"),
        QStringLiteral("../HTMLReport.css"), QStringLiteral("Database"),
        QStringLiteral("../Index.html"), QStringLiteral("../Index.html"), groupNext,
        QStringLiteral("../Images/"),
        [this, server](THTMLWriter &writer, int) { WriteGroupIndexPage(writer, server); }, -1);
  }

  for (bool server : {false, true}) {
    // WriteListPage builds the paths of the object pages from CurrentFolder, so the group folder
    // has to be set before any list of the group is written.
    SetCurrentFolder(root + (server ? ServerObjects : DatabaseObjects) + QLatin1Char('/'));
    for (const TKind &k : Kinds()) {
      // An empty type gets no folder and no list page. The check also guarantees that the calls to
      // first() below have an entry to return.
      if (k.Server != server || !ReportedObjects().Contains(k.Kind) || ListOf(k.Kind).isEmpty())
        continue;
      const QString folder = QLatin1String(k.Folder);
      if (OnGetObjectType)
        OnGetObjectType(this, int(ListOf(k.Kind).size()), folder);
      const QString kindFolder = CurrentFolder() + folder + QLatin1Char('/');
      MakeFolder(kindFolder);
      // The lookup result is used without a null check. That holds because each entry of each list
      // was registered in FObjectFiles before the first page was written.
      const QString first = FObjectFiles.FindByName(k.Kind, ListOf(k.Kind).first().first)->ObjFile;
      const THTMLReportObjectType kind = k.Kind;
      // This one call also produces the object pages, because its callback WriteListPage calls
      // WritePage again for each row. List and object pages share a folder two levels below the
      // root, hence "../../".
      WritePage(
          kindFolder + IndexHtml, folder, QStringLiteral("../../HTMLReport.css"), folder,
          QStringLiteral("../../Index.html"), QStringLiteral("../../Index.html"), Link(first),
          QStringLiteral("../../Images/"),
          [this, kind](THTMLWriter &writer, int) { WriteListPage(writer, kind); }, -1);
    }
  }
}

void TmyHTMLReport::WriteGroupIndexPage(THTMLWriter &Writer, bool server) {
  Writer.BeginParagraph(QStringLiteral("Base"));
  Writer.WriteNBSP();
  Writer.EndParagraph();
  // Reported types are listed here even when their count is 0, unlike in GenerateContent, which
  // skips empty types.
  for (const TKind &k : Kinds())
    if (k.Server == server && ReportedObjects().Contains(k.Kind))
      Writer.WriteTitlePageEntry(int(ListOf(k.Kind).size()), QLatin1String(k.Folder),
                                 QLatin1String(k.Folder));
}

// Writes the table of one type and, row by row, the page of each object in it. The inner pages use
// the writer passed to their own callback, so the table open in Writer can continue after each of
// them.
void TmyHTMLReport::WriteListPage(THTMLWriter &Writer, THTMLReportObjectType kind) {
  const TKind *info = nullptr;
  // The pointer is used without a check below, so kind must have a row in Kinds. The caller takes
  // it from there.
  for (const TKind &k : Kinds())
    if (k.Kind == kind)
      info = &k;
  const THTMLReportNameList &list = ListOf(kind);
  const QString kindFolder = CurrentFolder() + QLatin1String(info->Folder) + QLatin1Char('/');
  Writer.BeginTable(QStringLiteral("90%"));
  Writer.BeginRow();
  for (const auto &header : info->Headers)
    Writer.TableHeader(QLatin1String(header.second), QLatin1String(header.first));
  Writer.EndRow();
  // Finds the page file by the object's name. It must have been registered under the same type and
  // name, which GenerateContent does from these same lists.
  auto fileOf = [this, kind, &list](int i) {
    return FObjectFiles.FindByName(kind, list.at(i).first)->ObjFile;
  };
  for (int i = 0; i < list.size(); ++i) {
    const QString &name = list.at(i).first;
    const QString file = fileOf(i);
    Writer.BeginRow();
    Writer.BeginCol();
    Writer.BeginParagraph(QStringLiteral("Base2"));
    Writer.HREF(file, THTMLWriter::NormalString(name));
    Writer.EndCol();
    // The name cell is already written; this call adds the cells for the remaining headers.
    WriteListCells(Writer, kind, list.at(i).second);
    Writer.EndRow();
    // The pages form a chain that starts and ends at the list page. With three objects, page 0 has
    // Index.html as previous and file 1 as next, while page 2 has file 1 as previous and
    // Index.html as next.
    const QString prev = i == 0 ? IndexHtml : fileOf(i - 1);
    const QString next = i + 1 >= list.size() ? IndexHtml : fileOf(i + 1);
    NotifyObject(name);
    // The position i travels through WritePage to the callback and lets WriteObjectPage find the
    // object again in the same list, so the list must not change while pages are being written.
    WritePage(
        kindFolder + file, EscapeHTML(name), QStringLiteral("../../HTMLReport.css"),
        EscapeHTML(name), Link(prev), QStringLiteral("../../Index.html"), Link(next),
        QStringLiteral("../../Images/"),
        [this, kind](THTMLWriter &writer, int index) { WriteObjectPage(writer, kind, index); }, i);
  }
  Writer.EndTable();
  Writer.WriteCRLF();
}

// The type decides which class the object is cast to, and the results are used unchecked. This
// relies on FillList having put objects of the matching class into each list.
void TmyHTMLReport::WriteListCells(THTMLWriter &Writer, THTMLReportObjectType kind,
                                   TMetaObject *object) {
  auto cell = [&Writer](const QString &text) { Writer.WriteStringInTable(text); };
  // Procedures and stored functions share these three cells, in the order type, SQL security,
  // description. Functions write their return type before them to match the extra "Returns"
  // header.
  auto routineCells = [&](TMyStoredObject *routine) {
    cell(routine->Deterministic() ? QStringLiteral("Deterministic")
                                  : QStringLiteral("Not deterministic"));
    cell(SecurityName(routine->SQLSecurity()));
    cell(CommentToHTML(routine->Comment()));
  };
  switch (kind) {
  case moTable: {
    auto *t = qobject_cast<TMyTable *>(object);
    cell(EscapeHTML(t->TypeAsString()));
    cell(QString::number(t->Fields()->Count()));
    cell(QString::number(t->Status().Rows));
    cell(DateTimeText(t->Status().CreateTime));
    cell(DateTimeText(t->Status().UpdateTime));
    cell(DateTimeText(t->Status().CheckTime));
    cell(CommentToHTML(t->Comment()));
    break;
  }
  case moTrigger: {
    auto *t = qobject_cast<TMyTrigger *>(object);
    cell(EscapeHTML(t->OnTableName()));
    cell(TriggerTiming(t->TrigType()));
    cell(TriggerEvent(t->Event()));
    break;
  }
  case moView:
  case moScheduledEvent:
    cell(CommentToHTML(object->Comment()));
    break;
  case moProcedure:
    routineCells(qobject_cast<TMyStoredObject *>(object));
    break;
  case moStoredFunction: {
    auto *f = qobject_cast<TMyFunction *>(object);
    cell(EscapeHTML(f->RetTypeAsString()));
    routineCells(f);
    break;
  }
  case moFunction: {
    auto *u = qobject_cast<TMyUDF *>(object);
    cell(EscapeHTML(u->LibName()));
    cell(u->ReturnsAsString());
    // The last argument is the path from a list page back to the report root.
    Writer.WriteBooleanInTable(u->Aggregate(), QStringLiteral("../../"));
    break;
  }
  // Server types have just the name column, so there is nothing to add.
  default:
    break;
  }
}

// Index is the position in ListOf(kind). The default branch serves the three server types, which
// share one simple page.
void TmyHTMLReport::WriteObjectPage(THTMLWriter &Writer, THTMLReportObjectType kind, int Index) {
  switch (kind) {
  case moTable:
    WriteTablePage(Writer, Index);
    break;
  case moView:
    WriteViewPage(Writer, Index);
    break;
  case moProcedure:
    WriteProcedurePage(Writer, Index);
    break;
  case moStoredFunction:
    WriteStoredFunctionPage(Writer, Index);
    break;
  case moTrigger:
    WriteTriggerPage(Writer, Index);
    break;
  case moFunction:
    WriteFunctionPage(Writer, Index);
    break;
  case moScheduledEvent:
    WriteEventPage(Writer, Index);
    break;
  default:
    WriteHostObjectPage(Writer, kind, Index);
    break;
  }
}

void TmyHTMLReport::WriteDescriptions(THTMLWriter &Writer, const QString &kindWord,
                                      TMetaObject *object) {
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Descriptions"));
  Writer.BeginParagraph(QStringLiteral("Base"));
  // An object without a comment gets a fixed sentence instead. The comment and the name are
  // escaped, but kindWord goes in as it is and so has to be plain text.
  if (!object->Comment().isEmpty())
    Writer.Write(CommentToHTML(object->Comment()));
  else
    Writer.Write(QStringLiteral("There is no description for %1 %2")
                     .arg(kindWord, EscapeHTML(object->Name())));
  Writer.EndParagraph();
  Writer.WriteCRLF();
}

// The format must contain %1 for the kind of object and %2 for its name. Pass false for
// emptyParagraph when the caller writes the spacing itself, as the callers of WriteParameters do.
void TmyHTMLReport::WriteNoItems(THTMLWriter &Writer, const QString &format,
                                 const QString &kindWord, const QString &name,
                                 bool emptyParagraph) {
  Writer.BeginParagraph(QStringLiteral("Base"));
  Writer.Write(format.arg(kindWord, EscapeHTML(name)));
  Writer.EndParagraph();
  if (emptyParagraph)
    Writer.WriteEmptyParagraph();
}

// Foreign keys, triggers and partitions appear only for tables or servers that have them; the
// other sections are always written. An empty section for indices, foreign keys, triggers or
// partitions gets a sentence instead of a table.
void TmyHTMLReport::WriteTablePage(THTMLWriter &Writer, int Index) {
  auto *table = qobject_cast<TMyTable *>(ListOf(moTable).at(Index).second);
  const QString kindWord = QStringLiteral("table");
  const QString name = table->Name();
  // A table page lies in "Database objects/Tables/", two levels below the report root, and this
  // prefix leads back there.
  const QString up = QStringLiteral("../../");
  WriteDescriptions(Writer, kindWord, table);

  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Fields"));
  Writer.BeginTable(QStringLiteral("90%"));
  // The 14 titles must stay in step with the 14 cells written per field below, or values end up
  // under the wrong heading.
  HeaderRow(Writer, QStringLiteral("1%"),
            {"PK", "Name", "Data type", "Size", "Precision", "Values", "Default", "Auto Increment",
             "Binary", "Not null", "Unsigned", "Zero Fill", "Unique", "Comment"});
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    TMyField *f = table->Fields()->GetItems(i);
    // The flags are a bit set, and each column tests one bit of it.
    const TMyFieldFlags flags = f->Flags();
    Writer.BeginRow();
    Writer.WriteBooleanInTable(flags & myffPriKey, up);
    Writer.WriteStringInTable(EscapeHTML(f->Name()));
    Writer.WriteStringInTable(EscapeHTML(f->TypeAsString()));
    // A negative size or precision means that there is none and leaves the cell blank; 0 is a real
    // value and is printed.
    Writer.WriteStringInTable(f->Size() < 0 ? QString() : QString::number(f->Size()));
    Writer.WriteStringInTable(f->Precision() < 0 ? QString() : QString::number(f->Precision()));
    Writer.WriteStringInTable(EscapeHTML(f->Values()));
    // The marker is an internal value that stands for a NULL default, so it is replaced by an
    // empty cell instead of being printed.
    Writer.WriteStringInTable(f->DefaultValue() == TMyField::DefaultNullMarker()
                                  ? QString()
                                  : EscapeHTML(f->DefaultValue()));
    Writer.WriteBooleanInTable(flags & myffAutoIncrement, up);
    Writer.WriteBooleanInTable(flags & myffBinary, up);
    Writer.WriteBooleanInTable(flags & myffNotNull, up);
    Writer.WriteBooleanInTable(flags & myffUnsigned, up);
    Writer.WriteBooleanInTable(flags & myffZeroFill, up);
    Writer.WriteBooleanInTable(flags & myffUnique, up);
    Writer.WriteStringInTable(EscapeHTML(f->Comment()));
    Writer.EndRow();
  }
  Writer.EndTable();
  Writer.WriteCRLF();

  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Indices"));
  if (table->Indices()->Count() == 0) {
    WriteNoItems(Writer, QStringLiteral("There are no indices for %1 %2"), kindWord, name, true);
  } else {
    Writer.BeginTable(QStringLiteral("90%"));
    HeaderRow(Writer, QStringLiteral("1%"), {"Name", "Fields", "Unique", "Collation", "Full Text"});
    for (int i = 0; i < table->Indices()->Count(); ++i) {
      TMyIndex *index = table->Indices()->GetItems(i);
      // The column names are joined in index order, as in "a, b", and escaped once as a whole.
      // Other details of an index part are not shown.
      QStringList fields;
      for (const TMyIndexPart &part : index->Parts())
        fields << part.FieldName;
      Writer.BeginRow();
      Writer.WriteStringInTable(EscapeHTML(index->Name()));
      Writer.WriteStringInTable(EscapeHTML(fields.join(QStringLiteral(", "))));
      Writer.WriteBooleanInTable(index->Unique(), up);
      // Any collation other than icAscending is shown as "Not Sorted".
      Writer.WriteStringInTable(index->Collation() == icAscending ? QStringLiteral("Ascending")
                                                                  : QStringLiteral("Not Sorted"));
      Writer.WriteBooleanInTable(index->IndexType() == mitFullText, up);
      Writer.EndRow();
    }
    Writer.EndTable();
    Writer.WriteCRLF();
    Writer.WriteEmptyParagraph();
  }

  // For tables of other engines the whole section is left out, heading included.
  if (table->TableType() == TMyTableType::myttInnoDB) {
    Writer.WriteHeader1(QStringLiteral("Foreign Keys"));
    if (table->ForeignKeys()->Count() == 0) {
      WriteNoItems(Writer, QStringLiteral("There are no foreign keys for %1 %2"), kindWord, name,
                   true);
    } else {
      Writer.BeginTable(QStringLiteral("90%"));
      HeaderRow(Writer, QStringLiteral("1%"),
                {"Fields", "Foreign Database", "Foreign Table", "Foreign Fields", "Update Action",
                 "Delete Action"});
      for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
        TMyForeignKey *fk = table->ForeignKeys()->GetItems(i);
        Writer.BeginRow();
        Writer.WriteStringInTable(EscapeHTML(fk->FieldsCommaText()));
        Writer.WriteStringInTable(EscapeHTML(fk->RefDatabaseName()));
        Writer.WriteStringInTable(EscapeHTML(fk->RefTableName()));
        Writer.WriteStringInTable(EscapeHTML(fk->RefFieldsCommaText()));
        Writer.WriteStringInTable(ForeignActionName(fk->UpdateAction()));
        Writer.WriteStringInTable(ForeignActionName(fk->DeleteAction()));
        Writer.EndRow();
      }
      Writer.EndTable();
      Writer.WriteCRLF();
      Writer.WriteEmptyParagraph();
    }
  }

  // FDatabase cannot be null here, because FillList lists no tables without a database. The
  // feature object can be null, and then both the trigger and the partition sections are skipped.
  const auto features = FDatabase->SupportedFeatures();
  if (features && features->IsTriggersSupported()) {
    Writer.WriteHeader1(QStringLiteral("Triggers"));
    if (table->Triggers()->Count() == 0) {
      WriteNoItems(Writer, QStringLiteral("There are no triggers for %1 %2"), kindWord, name, true);
    } else {
      Writer.BeginTable(QStringLiteral("90%"));
      Writer.BeginRow();
      Writer.TableHeader(QStringLiteral("5%"), QStringLiteral("Name"));
      Writer.TableHeader(QStringLiteral("3%"), QStringLiteral("Type"));
      Writer.TableHeader(QStringLiteral("3%"), QStringLiteral("Event"));
      Writer.EndRow();
      // Trigger pages are written only when triggers are part of the report. If they are not, or
      // no file is registered for the name, the name is written as plain text to avoid a dead
      // link.
      const bool linked = ReportedObjects().Contains(moTrigger);
      for (int i = 0; i < table->Triggers()->Count(); ++i) {
        TMyTrigger *trigger = table->Triggers()->GetItems(i);
        Writer.BeginRow();
        const THTMLReportObjectFile *file = FObjectFiles.FindByName(moTrigger, trigger->Name());
        if (linked && file) {
          // This folder name has to match the Folder of moTrigger in Kinds; both lists lie side by
          // side in the same group folder.
          Writer.WriteHREFInTable(QStringLiteral("../Triggers"), file->ObjFile, trigger->Name());
          Writer.WriteCRLF();
        } else {
          Writer.WriteStringInTable(EscapeHTML(trigger->Name()));
        }
        Writer.WriteStringInTable(TriggerTiming(trigger->TrigType()));
        Writer.WriteStringInTable(TriggerEvent(trigger->Event()));
        Writer.EndRow();
      }
      Writer.EndTable();
      Writer.WriteCRLF();
      Writer.WriteEmptyParagraph();
    }
  }

  if (features && features->IsTablePartitionsSupported()) {
    TMyPartitions *parts = table->Partitions();
    Writer.WriteHeader1(QStringLiteral("Partitions"));
    if (parts->Count() == 0) {
      WriteNoItems(Writer, QStringLiteral("There are no partitions for %1 %2"), kindWord, name,
                   true);
    } else {
      auto line = [&Writer](const QString &text) {
        Writer.BeginParagraph(QStringLiteral("Base"));
        Writer.Write(text);
        Writer.EndParagraph();
      };
      line(QStringLiteral("Partition type: %1").arg(PartitionTypeName(parts->PartitionType())));
      line(
          QStringLiteral("Partition expression: %1").arg(EscapeHTML(parts->PartitionExpression())));
      // The two subpartition lines make sense only for a table that is subpartitioned.
      if (parts->SubPartitionType() != mptNoPartition) {
        line(QStringLiteral("Subpartition type: %1")
                 .arg(PartitionTypeName(parts->SubPartitionType())));
        line(QStringLiteral("Subpartition expression: %1")
                 .arg(EscapeHTML(parts->SubPartitionExpression())));
      }
      Writer.WriteEmptyParagraph();
      Writer.BeginTable(QStringLiteral("90%"));
      Writer.BeginRow();
      // The first column has no title. It holds "P" for a partition and "SP" for a subpartition.
      Writer.TableHeader(QStringLiteral("1%"), QString());
      Writer.TableHeader(QStringLiteral("5%"), QStringLiteral("Name"));
      Writer.TableHeader(QStringLiteral("3%"), QStringLiteral("Value"));
      Writer.TableHeader(QStringLiteral("3%"), QStringLiteral("Comment"));
      Writer.EndRow();
      for (int i = 0; i < parts->Count(); ++i) {
        TMyPartition *p = parts->GetItems(i);
        Writer.BeginRow();
        Writer.WriteStringInTable(QStringLiteral("P"));
        Writer.WriteStringInTable(EscapeHTML(p->Name()));
        Writer.WriteStringInTable(EscapeHTML(p->Value()));
        Writer.WriteStringInTable(EscapeHTML(p->Comment()));
        Writer.EndRow();
        // Subpartitions follow their partition directly, so one partition with two subpartitions
        // gives three rows. Only their names are available here; the two empty cells keep the row
        // at four columns.
        for (const QString &sub : p->SubPartitionNames()) {
          Writer.BeginRow();
          Writer.WriteStringInTable(QStringLiteral("SP"));
          Writer.WriteStringInTable(EscapeHTML(sub));
          Writer.WriteStringInTable(QString());
          Writer.WriteStringInTable(QString());
          Writer.EndRow();
        }
      }
      Writer.EndTable();
      Writer.WriteCRLF();
      Writer.WriteEmptyParagraph();
    }
  }

  Writer.WriteHeader1(QStringLiteral("Options"));
  Writer.BeginTable(QStringLiteral("90%"));
  HeaderRow(Writer, QStringLiteral("1%"),
            {"TransactSafe", "TableType", "Row Format", "Check Sum", "Delay Key Write", "Pack Keys",
             "Temporary", "Min Rows", "Max Rows", "Union"});
  const TMyTableOptions &o = table->Options();
  Writer.BeginRow();
  Writer.WriteBooleanInTable(table->TransactSafe(), up);
  Writer.WriteStringInTable(EscapeHTML(table->TypeAsString()));
  Writer.WriteStringInTable(RowFormatName(o.GetRowFormat()));
  Writer.WriteBooleanInTable(o.CheckSum, up);
  Writer.WriteBooleanInTable(o.DelayKeyWrite, up);
  // PackKeys is compared with 1 and not used as a truth value, so any other number, a negative one
  // included, counts as not set.
  Writer.WriteBooleanInTable(o.PackKeys == 1, up);
  Writer.WriteBooleanInTable(table->Temporary(), up);
  Writer.WriteStringInTable(QString::number(o.MinRows));
  Writer.WriteStringInTable(QString::number(o.MaxRows));
  Writer.WriteStringInTable(EscapeHTML(o.Union));
  Writer.EndRow();
  Writer.EndTable();
  Writer.WriteCRLF();
  Writer.WriteEmptyParagraph();

  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, table->ReportDefinition());
}

void TmyHTMLReport::WriteViewPage(THTMLWriter &Writer, int Index) {
  auto *view = qobject_cast<TMyView *>(ListOf(moView).at(Index).second);
  WriteDescriptions(Writer, QStringLiteral("view"), view);
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Columns"));
  Writer.BeginTable();
  Writer.BeginRow();
  Writer.TableHeader(QStringLiteral("10%"), QStringLiteral("Column"));
  Writer.TableHeader(QStringLiteral("10%"), QStringLiteral("Type"));
  Writer.EndRow();
  for (int i = 0; i < view->Fields()->Count(); ++i) {
    TMyField *f = view->Fields()->GetItems(i);
    Writer.BeginRow();
    Writer.WriteStringInTable(EscapeHTML(f->Name()));
    Writer.WriteStringInTable(EscapeHTML(f->TypeAsString()));
    Writer.EndRow();
  }
  Writer.EndTable();
  Writer.WriteCRLF();
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, view->Definition());
}

// Serves procedures and stored functions alike through their common class TMyStoredObject. Neither
// way out writes a line end or a spacing paragraph after the section, so both callers add them.
void TmyHTMLReport::WriteParameters(THTMLWriter &Writer, const QString &kindWord,
                                    TMetaObject *routine) {
  auto *r = qobject_cast<TMyStoredObject *>(routine);
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Parameters"));
  TMyParameters *params = r->Params();
  if (params->Count() == 0) {
    WriteNoItems(Writer, QStringLiteral("There are no parameters for %1 %2"), kindWord, r->Name(),
                 false);
    return;
  }
  Writer.BeginTable();
  Writer.BeginRow();
  Writer.TableHeader(QStringLiteral("30%"), QStringLiteral("Name"));
  Writer.TableHeader(QStringLiteral("10%"), QStringLiteral("Type"));
  Writer.TableHeader(QStringLiteral("30%"), QStringLiteral("Data type"));
  Writer.EndRow();
  for (int i = 0; i < params->Count(); ++i) {
    TMyParameter *p = params->GetItems(i);
    Writer.BeginRow();
    Writer.WriteStringInTable(EscapeHTML(p->Name));
    Writer.WriteStringInTable(ParamTypeName(p->ParamType));
    Writer.WriteStringInTable(EscapeHTML(p->TypeDefinition()));
    Writer.EndRow();
  }
  Writer.EndTable();
}

void TmyHTMLReport::WriteProcedurePage(THTMLWriter &Writer, int Index) {
  TMetaObject *proc = ListOf(moProcedure).at(Index).second;
  WriteDescriptions(Writer, QStringLiteral("procedure"), proc);
  WriteParameters(Writer, QStringLiteral("procedure"), proc);
  Writer.WriteCRLF();
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, proc->Definition());
}

// Differs from a procedure page by the "Returns" section, which comes before the parameters.
void TmyHTMLReport::WriteStoredFunctionPage(THTMLWriter &Writer, int Index) {
  auto *func = qobject_cast<TMyFunction *>(ListOf(moStoredFunction).at(Index).second);
  WriteDescriptions(Writer, QStringLiteral("function"), func);
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Returns"));
  Writer.BeginParagraph(QStringLiteral("Base"));
  Writer.Write(EscapeHTML(func->RetTypeAsString()));
  Writer.EndParagraph();
  Writer.WriteCRLF();
  WriteParameters(Writer, QStringLiteral("function"), func);
  Writer.WriteCRLF();
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, func->Definition());
}

// Has no description section, just as the trigger list has no description column.
void TmyHTMLReport::WriteTriggerPage(THTMLWriter &Writer, int Index) {
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, ListOf(moTrigger).at(Index).second->Definition());
}

void TmyHTMLReport::WriteFunctionPage(THTMLWriter &Writer, int Index) {
  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, ListOf(moFunction).at(Index).second->Definition());
}

void TmyHTMLReport::WriteEventPage(THTMLWriter &Writer, int Index) {
  TMetaObject *event = ListOf(moScheduledEvent).at(Index).second;
  WriteDescriptions(Writer, QStringLiteral("scheduled event"), event);
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Definition"));
  WriteDDL(Writer, event->Definition());
}

// Shared by federated servers, log file groups and tablespaces, so kind is needed to pick the
// list.
void TmyHTMLReport::WriteHostObjectPage(THTMLWriter &Writer, THTMLReportObjectType kind,
                                        int Index) {
  Writer.WriteCRLF();
  Writer.WriteEmptyParagraph();
  Writer.WriteHeader1(QStringLiteral("Definition"));
  TMetaObject *object = ListOf(kind).at(Index).second;
  // The cast doubles as a type test: a federated server supplies its ReportDefinition, while for
  // the other two types it gives null and the general Definition is used.
  auto *server = qobject_cast<TMyFederatedServer *>(object);
  WriteDDL(Writer, server ? server->ReportDefinition() : object->Definition());
}
