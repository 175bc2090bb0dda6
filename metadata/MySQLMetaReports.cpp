/*
 * Keeps report templates in two places, rows of a database table and .fr3 files in the report
 * folder, and presents them as one collection. The loader lists names from both, then fetches
 * database templates together on first need and file templates one by one. An edited report saves
 * its old template and turns its modifications into SQL through BuildScript, or into file
 * operations through CommitFile. ExecuteScript chooses between the two and requires an open
 * connection for either.
 */
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SaveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Short names for the two kinds; nearly every method of TMyReport branches on them.
constexpr int DatabaseReport = TMetaReport::DatabaseReportKind;
constexpr int FileReport = TMetaReport::FileReportKind;
const char *const ReportTable = "brnreports";
const char *const ReportExtension = ".fr3";

// Clearing first keeps the tail of a longer old template from surviving, and the final seek lets
// the next reader start at the first byte.
void SetStreamBytes(TMemoryStream &stream, const QByteArray &bytes) {
  stream.Clear();
  stream.Write(bytes.constData(), bytes.size());
  stream.Seek(0, soBeginning);
}

// A template as a hex literal: the bytes reach the LONGBLOB as they are,
// whatever they hold and whatever the connection's character set.
QString TemplateLiteral(const QByteArray &bytes) {
  // Two hex digits per byte: the bytes of "AB" become X'4142'. An empty template gives X'', which
  // is still a valid literal. Hex digits need no escaping in any mode.
  return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex().toUpper()));
}

// The template column as the listing reads it (HEX(source)).
QByteArray TemplateFromHex(const QString &hex) {
  return QByteArray::fromHex(hex.toLatin1());
}

void LoadStreamFromFile(TMemoryStream &stream, const QString &path) {
  // Checked beforehand so that a missing file is reported as an EFileReport with its path.
  if (!QFileInfo::exists(path))
    throw EFileReport(QStringLiteral("Report file \"%1\" doesn't exist.").arg(path));
  stream.LoadFromFile(path);
  stream.Seek(0, soBeginning);
}

} // namespace

// ---------------------------------------------------------------------------
// TMyReports

class TMyReportsLoader : public IMetaCollectionLoader {
public:
  // Database reports come first, then files. The same name may appear once from each source, told
  // apart by the kind in the entry.
  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &c) override {
    auto *reports = qobject_cast<TMyReports *>(&c);
    auto *db = qobject_cast<TMyDatabase *>(reports->Database());
    QList<TMetaNameEntry> names;
    if (!db || !db->Active()) {
      // nothing is listed while not connected: the entries stay as they are
      for (int i = 0; i < reports->Count(); ++i)
        names.append({reports->GetItems(i)->Name(), QString(), reports->GetItems(i)->SubType()});
      return names;
    }
    // Drops the templates of the previous refresh, so that LoadObject reads them again.
    FSources.clear();
    FSourcesRead = false;
    reports->FAccessDenied = false;
    if (reports->IsReportTableAvailable()) {
      try {
        const TMyRows rows = db->ReadRows(MyReportsSql(false));
        for (const QStringList &row : rows.Rows)
          names.append({row.value(0), QString(), DatabaseReport});
      } catch (const Exception &e) {
        // Only a refused read is tolerated; other errors end the refresh.
        if (!IsMyAccessDeniedError(e))
          throw;
        // the table is there but not readable: the file reports still count
        reports->FAccessDenied = true;
      }
    }
    const QString folder = reports->ReportDir();
    if (!folder.isEmpty()) {
      QDir dir(folder);
      dir.setFilter(QDir::Files | QDir::Readable);
      dir.setSorting(QDir::Name);
      for (const QString &file : dir.entryList()) {
        // Linux names are case-sensitive: "*.fr3" only
        if (!file.endsWith(QLatin1String(ReportExtension)) ||
            file.size() == int(strlen(ReportExtension)))
          continue;
        names.append({file.chopped(int(strlen(ReportExtension))), QString(), FileReport});
      }
    }
    return names;
  }

  void LoadObject(TRefreshableMetaCollection &c, TMetaNamedItem &item) override {
    auto *report = qobject_cast<TMyReport *>(&item);
    if (!report)
      return;
    auto *db = qobject_cast<TMyDatabase *>(qobject_cast<TMyReports *>(&c)->Database());
    if (!db || !db->Active())
      return;
    if (report->ReportKind() == FileReport) {
      // A file template is read through the report's own refresh, which also remembers its path.
      report->Refresh();
      return;
    }
    // Runs for the first database report of a refresh only; the others find their bytes in
    // FSources. A folder with file reports alone never causes this query.
    if (!FSourcesRead) {
      // the templates of all database reports in one statement
      FSourcesRead = true;
      const TMyRows rows = db->ReadRows(MyReportsSql(true));
      for (const QStringList &row : rows.Rows)
        FSources.insert(row.value(0), TemplateFromHex(row.value(1)));
    }
    const auto it = FSources.constFind(report->Name());
    // The names and the templates come from two separate statements, so a row can disappear in
    // between.
    if (it == FSources.constEnd())
      throw EBrokenError(
          QStringLiteral("Report %1 was not found.").arg(EscapeMySqlString(report->Name(), true)));
    SetStreamBytes(report->ReportStream(), *it);
  }

private:
  QHash<QString, QByteArray> FSources;
  bool FSourcesRead = false;
};

TMyReports::TMyReports(TMyDatabase *database)
    : TMetaReports(database, CollectionItemClassOf<TMyReport>()) {
  // On a case-sensitive file system Sales.fr3 and sales.fr3 are two different reports.
  SetCaseSensitive(true);
  SetLoader(std::make_shared<TMyReportsLoader>());
}

TMyReports::~TMyReports() = default;

TMyReport *TMyReports::GetItems(int index) const {
  return qobject_cast<TMyReport *>(TMetaReports::GetItems(index));
}

TMyReport *TMyReports::FindByName(const QString &name, int kind) const {
  return qobject_cast<TMyReport *>(TMetaReports::FindByName(name, kind));
}

TMyReport *TMyReports::Add() {
  return qobject_cast<TMyReport *>(TMetaReports::Add());
}

// Asks the server at each call; the result is not cached, so a table created meanwhile is noticed.
bool TMyReports::IsReportTableAvailable() const {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  if (!db || !db->Active())
    return false;
  // the pattern is escaped; only the table of exactly that name counts
  const TMyRows rows = db->ReadRows(MyReportTableExistsSql(db->EscapeMode()));
  for (const QStringList &row : rows.Rows)
    if (row.value(0) == QLatin1String(ReportTable))
      return true;
  return false;
}

QString TMyReports::ReportDir() const {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  return db ? db->ReportDir() : QString();
}

// ---------------------------------------------------------------------------
// TMyReport

TMyReport::TMyReport(TCollection *collection) : TMetaReport(collection) {
  // Remembers the database of the collection, as a fallback for MyDatabase when Database() gives
  // none.
  if (auto *reports = qobject_cast<TMetaReports *>(collection))
    FDatabase = qobject_cast<TMyDatabase *>(reports->Database());
}

TMyReport::~TMyReport() {
  // A dropped file report goes with its entry. Only the remembered path is
  // used: the database may be on its way out already.
  if (ReportKind() != FileReport || !ModifyList().ActionExists(macDrop) || FKnownFileName.isEmpty())
    return;
  if (QFileInfo::exists(FKnownFileName))
    QFile::moveToTrash(FKnownFileName);
}

TMyDatabase *TMyReport::MyDatabase() const {
  if (auto *db = qobject_cast<TMyDatabase *>(Database()))
    return db;
  return FDatabase.data();
}

// Used for current and old names alike, so a rename or drop passes the same checks. Folder /r and
// name sales give /r/sales.fr3, whether or not the folder ends with a slash.
QString TMyReport::FileNameOf(const QString &name) const {
  // the name becomes a path: it must stay a file inside the report folder
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)) ||
      name == QLatin1String(".") || name == QLatin1String(".."))
    throw EFileReport(QStringLiteral("Report name \"%1\" is not a valid file name.").arg(name));
  TMyDatabase *db = MyDatabase();
  QString folder = db ? db->ReportDir() : QString();
  if (folder.isEmpty())
    throw EFileReport(QStringLiteral("No report folder is set for report \"%1\".").arg(name));
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder + name + QLatin1String(ReportExtension);
}

QString TMyReport::FileName() const {
  return FileNameOf(Name());
}

QString TMyReport::Template() const {
  // Bytes that are not valid UTF-8 do not survive this conversion; TemplateBytes returns them
  // unchanged.
  return QString::fromUtf8(const_cast<TMyReport *>(this)->ReportStream().Bytes());
}

void TMyReport::SetTemplate(const QString &text) {
  SetTemplateBytes(text.toUtf8());
}

QByteArray TMyReport::TemplateBytes() const {
  return const_cast<TMyReport *>(this)->ReportStream().Bytes();
}

void TMyReport::SetTemplateBytes(const QByteArray &bytes) {
  // Equal bytes record no modification, which spares a pointless UPDATE or file write. A new
  // report goes on regardless.
  if (bytes == TemplateBytes() && !IsNew())
    return;
  AddModification(macModify); // saves the old template first
  SetStreamBytes(ReportStream(), bytes);
}

void TMyReport::TemplateChanged() {
  AddModification(macModify);
}

void TMyReport::SaveState() {
  TMetaReport::SaveState();
  // The stream is copied by value, since it will be overwritten in place by the edit.
  FSavedTemplate = ReportStream().Bytes();
}

void TMyReport::RestoreState() {
  TMetaReport::RestoreState();
  ReportStream().Clear();
  ReportStream().Write(FSavedTemplate.constData(), FSavedTemplate.size());
  ReportStream().Seek(0, soBeginning);
}

// Reads this one report again, from its file or by its own SELECT, without going through the
// loader's FSources.
void TMyReport::DoRefresh() {
  TMyDatabase *db = MyDatabase();
  if (!db || !db->Active())
    return;
  if (ReportKind() == FileReport) {
    const QString path = FileName();
    LoadStreamFromFile(ReportStream(), path);
    // Set only after the load succeeded, so it names a file that was really there.
    FKnownFileName = path;
    return;
  }
  auto *reports = qobject_cast<TMyReports *>(Collection());
  if (!reports || !reports->IsReportTableAvailable())
    return;
  const TMyRows rows = db->ReadRows(
      QStringLiteral("SELECT repname, HEX(source) FROM %1 WHERE repname = %2")
          .arg(QLatin1String(ReportTable), EscapeMySqlString(Name(), true, db->EscapeMode())));
  // The server's collation may treat names as equal that differ in case, so the exact name is
  // picked from the rows returned.
  for (const QStringList &row : rows.Rows)
    if (row.value(0) == Name()) {
      SetStreamBytes(ReportStream(), TemplateFromHex(row.value(1)));
      return;
    }
  throw EBrokenError(
      QStringLiteral("Report %1 was not found.").arg(EscapeMySqlString(Name(), true)));
}

QString TMyReport::BuildDropSQL(const QString &objectName) {
  if (ReportKind() != DatabaseReport)
    return QString(); // a file report's drop is the file's
  TMyDatabase *db = MyDatabase();
  const TMySqlEscapeMode mode = db ? db->EscapeMode() : TMySqlEscapeMode();
  return QStringLiteral("DELETE FROM %1 WHERE repname = %2;")
      .arg(QLatin1String(ReportTable), EscapeMySqlString(objectName, true, mode));
}

// Yields statements for database reports only; the list stays untouched for a file report, whose
// work is done in CommitFile.
void TMyReport::BuildScript(QStringList &statements) {
  if (ReportKind() != DatabaseReport)
    return;
  TMyDatabase *db = MyDatabase();
  const TMySqlEscapeMode mode = db ? db->EscapeMode() : TMySqlEscapeMode();
  auto lit = [&](const QString &v) { return EscapeMySqlString(v, true, mode); };
  const TModifyList &list = ModifyList();
  const QString table = QLatin1String(ReportTable);
  if (list.ActionExists(macDrop)) {
    statements << BuildDropSQL(GetOldName()); // a drop wins over every other change
    return;
  }
  // One INSERT carries the current name and template, so renames and edits made before the first
  // save need no statements of their own.
  if (IsNew()) {
    statements << QStringLiteral("INSERT INTO %1 (repalias, repname, source) VALUES ('', %2, %3);")
                      .arg(table, lit(Name()), TemplateLiteral(TemplateBytes()));
    return;
  }
  // The rename goes first, because the UPDATE of the template below already looks for the new
  // name. Renaming a to b and editing gives a to b, then source where repname is b. Swapped, the
  // second statement would find no row.
  if (list.ActionExists(macRename) && GetOldName() != Name())
    statements << QStringLiteral("UPDATE %1 SET repname = %2 WHERE repname = %3;")
                      .arg(table, lit(Name()), lit(GetOldName()));
  if (list.ActionExists(macModify))
    statements << QStringLiteral("UPDATE %1 SET source = %2 WHERE repname = %3;")
                      .arg(table, TemplateLiteral(TemplateBytes()), lit(Name()));
}

void TMyReport::ExecuteScript(const QString &script) {
  TMyDatabase *db = MyDatabase();
  // Nothing is written while the database is away, and that is said: the
  // change stays the caller's to keep or to drop.
  if (!db || !db->Active())
    throw EMetaError(DatabaseNotOpenedText(db ? db->Name() : QString()));
  // Handled before the test for an empty script, since the script of a file report is always
  // empty.
  if (ReportKind() == FileReport) {
    CommitFile();
    return;
  }
  if (script.trimmed().isEmpty())
    return;
  // Left out for a new report, which has no row yet, and for a drop, where a row already gone is
  // the wanted result.
  if (!IsNew() && !ModifyList().ActionExists(macDrop)) {
    // Another session may have deleted or renamed the row meanwhile: an
    // UPDATE that finds no row would pass for a save and keep nothing.
    const QString stored = GetOldName();
    const TMyRows rows = db->ReadRows(
        QStringLiteral("SELECT repname FROM %1 WHERE repname = %2")
            .arg(QLatin1String(ReportTable), EscapeMySqlString(stored, true, db->EscapeMode())));
    if (std::none_of(rows.Rows.begin(), rows.Rows.end(),
                     [&](const QStringList &row) { return row.value(0) == stored; }))
      throw EBrokenError(GetMessageStringFmt(
          QStringLiteral("sEditingObjectNotFoundFmt"),
          QStringLiteral("%s '%s' not found in current database.\nProbably it has been deleted or "
                         "renamed from outside."),
          {QStringLiteral("Report"), stored}));
  }
  db->ExecBatch(script);
}

// Applies the modifications in a fixed order: a drop ends the work, a rename comes next, and the
// content is written last, under the new name.
void TMyReport::CommitFile() {
  const TModifyList &list = ModifyList();
  if (list.ActionExists(macDrop)) {
    const QString old = FileNameOf(GetOldName());
    // into the trash, silently; a file already gone is no error
    if (QFileInfo::exists(old) && !QFile::moveToTrash(old))
      throw EFileReport(QStringLiteral("Can't delete report \"%1\".").arg(GetOldName()));
    // Leaves the destructor nothing to move, so a new file created later under the same name is
    // not taken away.
    FKnownFileName.clear();
    return;
  }
  const QString path = FileName();
  const QString folder = QFileInfo(path).absolutePath();
  auto ensureFolder = [&] {
    if (!QDir().mkpath(folder))
      throw EFileReport(QStringLiteral("Can't create report directory: \"%1\".").arg(folder));
  };
  if (!IsNew() && list.ActionExists(macRename)) {
    const QString old = FileNameOf(GetOldName());
    if (old != path) {
      ensureFolder();
      // QFile::rename does not overwrite: if another report already owns the new file name, the
      // call fails and both files are kept.
      if (!QFile::rename(old, path))
        throw EFileReport(QStringLiteral("Can't rename report \"%1\".").arg(GetOldName()));
    }
  }
  if (IsNew() || list.ActionExists(macModify)) {
    ensureFolder();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old template in place.
    QSaveFile file(path);
    const QByteArray bytes = ReportStream().Bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !CommitSaveFile(file))
      throw EFileReport(
          QStringLiteral("Can't save report \"%1\".\n%2").arg(Name(), file.errorString()));
  }
  // From here on the destructor and later drops refer to the file under its current name.
  FKnownFileName = path;
}

// ---------------------------------------------------------------------------
// The database's report collection

TMetaReports *TMyDatabase::CreateReports() {
  return new TMyReports(this);
}

// The cast relies on CreateReports above, which makes the collection a TMyReports.
TMyReports *TMyDatabase::MyReports() {
  return qobject_cast<TMyReports *>(Reports());
}
