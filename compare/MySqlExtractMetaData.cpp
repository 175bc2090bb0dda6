#include "compare/MySqlExtractMetaData.h"

#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/SqlTextRoutines.h"

#include <QSet>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTwoCrLf = QStringLiteral("\r\n\r\n");

// The definition with its last ";" as "$$" between DELIMITER lines. The
// comment follows the first DELIMITER line: a client that keeps comments
// takes DELIMITER as its command only at the start of a statement.
QString Delimited(const QString &comment, QString definition) {
  definition = definition.trimmed();
  if (definition.endsWith(QLatin1Char(';')))
    definition.chop(1);
  return QStringLiteral("DELIMITER $$") + kTwoCrLf + comment + definition + QStringLiteral("$$") +
         kTwoCrLf + QStringLiteral("DELIMITER ;") + kTwoCrLf;
}

QString KindCommentFmt(TMyDepObjType kind) {
  switch (kind) {
  case mdotTable:
    return QStringLiteral("Structure for the `%1` table :");
  case mdotProcedure:
    return QStringLiteral("Definition for the `%1` procedure :");
  case mdotFunction:
    return QStringLiteral("Definition for the `%1` function :");
  case mdotUDF:
    return QStringLiteral("Definition for the `%1` UDF :");
  case mdotView:
    return QStringLiteral("Definition for the `%1` view :");
  case mdotEvent:
    return QStringLiteral("Definition for the `%1` event :");
  default:
    return QStringLiteral("%1");
  }
}

} // namespace

TMyMetaData::TMyMetaData()
    : FProcedureList(std::make_unique<TStringList>()),
      FFunctionList(std::make_unique<TStringList>()), FViewList(std::make_unique<TStringList>()),
      FEventList(std::make_unique<TStringList>()), FTriggerList(std::make_unique<TStringList>()),
      FUDFList(std::make_unique<TStringList>()), FUserList(std::make_unique<TStringList>()),
      FRenameProc(std::make_unique<TStringList>()), FRenameViews(std::make_unique<TStringList>()),
      FRenameFuncs(std::make_unique<TStringList>()), FRenameEvents(std::make_unique<TStringList>()),
      FRenameUdfs(std::make_unique<TStringList>()) {
  SetScriptType(dstMy);
  SetServerType(dstMy);
}

TMyMetaData::~TMyMetaData() = default;

TMyDatabase *TMyMetaData::Database() const {
  return qobject_cast<TMyDatabase *>(FManagerDatabase);
}

void TMyMetaData::AssignList(TStringList &List, const QStringList &Value) const {
  List.Clear();
  List.AddStrings(Value);
  if (!WithDependencies)
    List.Sort();
}

// Every name goes through the one quoting core: backquotes inside a name
// are doubled, so a script never changes meaning at a name.
QString TMyMetaData::QuoteObjectName(const QString &Name) const {
  return QuoteMySqlIdentifier(Name);
}

QString TMyMetaData::GetNativeInsertStatement(const QString &Table, const QString &Fields,
                                              const QString &Values) {
  return QStringLiteral("INSERT INTO %1 (%2) VALUES").arg(QuoteObjectName(Table), Fields) + kCrLf +
         Values + QLatin1Char(';');
}

int TMyMetaData::GetNativeServerVersion() const {
  TMyDatabase *db = Database();
  return db ? db->ServerVersion() : FServerVersion;
}

// The rows of a table are written by the table data writer on the
// extractor's own connection; a dataset of another layer is never re-read.
bool TMyMetaData::OpenNextBlock(TDataSet *, const QString &, int, const QStringList &) {
  return false;
}

void TMyMetaData::Write(const QString &Text) {
  if (!Text.isEmpty())
    WriteBufToStream(Text, FStream);
}

QString TMyMetaData::Comment(const QString &Text) const {
  return QStringLiteral("/* ") + Text + QStringLiteral(" */") + kTwoCrLf;
}

void TMyMetaData::HandleError(const QString &ObjectName, const std::exception &Error) {
  if (!OnExtractionError) {
    FAborted = true;
    throw;
  }
  OnExtractionError(this, ObjectName, Error, FAborted);
}

void TMyMetaData::RefreshNameLists() {
  TMyDatabase *db = Database();
  TStringList names;
  auto reload = [&](TMetaItemsCollection *collection, bool need) {
    if (!need || FAborted)
      return;
    try {
      collection->GetNames(&names, true);
    } catch (const std::exception &e) {
      if (OnExtractionError)
        OnExtractionError(this, QString(), e, FAborted);
    }
  };
  reload(db->Tables(), FTableList->Count() > 0 || FDataTables->Count() > 0 || WithDependencies ||
                           FTriggerList->Count() > 0);
  reload(db->UDFs(), FUDFList->Count() > 0);
  reload(db->Procedures(), FProcedureList->Count() > 0 || WithDependencies);
  reload(db->Functions(), FFunctionList->Count() > 0 || WithDependencies);
  reload(db->Views(), FViewList->Count() > 0 || WithDependencies);
  reload(db->Events(), FEventList->Count() > 0);
}

void TMyMetaData::WriteHeader() {
  TMyDatabase *db = Database();
  QString text;
  if (GenerateSetNames) {
    text += QStringLiteral("/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;") +
            kCrLf +
            QStringLiteral("/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;") +
            kCrLf +
            QStringLiteral("/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;") +
            kCrLf;
    QString charset = GetMySqlCharsetName(db->ClientEncoding());
    if (charset.isEmpty())
      charset = db->DBCharacterSet();
    text += QStringLiteral("/*!40101 SET NAMES %1 */;").arg(EscapeMySqlString(charset, true)) +
            kTwoCrLf;
  }
  if (DisableForeignChecks)
    // set back in the closing block, so that the session that runs the
    // script keeps its checks
    text += QStringLiteral("/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS */;") +
            kCrLf + QStringLiteral("SET FOREIGN_KEY_CHECKS=0;") + kTwoCrLf;
  const QString quotedDb = QuoteMySqlIdentifier(db->SchemaName());
  if (GenerateCreate) {
    if (GenerateDropDatabase)
      text += QStringLiteral("DROP DATABASE IF EXISTS %1;").arg(quotedDb) + kTwoCrLf;
    text += EnsureTrailingSemicolon(db->GetCreateDatabaseSQL(*db->SupportedFeatures())) + kTwoCrLf;
  }
  if (GenerateUse)
    text += QStringLiteral("USE %1;").arg(quotedDb) + kTwoCrLf;
  if (AddSqlMode) {
    const TMyRows rows = db->ReadRows(QStringLiteral("SELECT @@SESSION.sql_mode"));
    if (rows.Count() > 0)
      text += QStringLiteral("SET sql_mode = %1;").arg(EscapeMySqlString(rows.Rows[0][0], true)) +
              kTwoCrLf;
  }
  Write(text);
}

QStringList TMyMetaData::AccountNames() const {
  QStringList names;
  for (const auto &account : FMyHost->GetAccountNames())
    names << QuoteMySqlUserAtHost(account.first, account.second);
  return names;
}

// The account as the server reports it (its authentication included);
// where the server cannot tell, the account is created locked, never with an
// empty password.
void TMyMetaData::WriteUsers() {
  if (FUserList->Count() == 0)
    return;
  for (const QString &account : AccountNames()) {
    if (FUserList->IndexOf(account) < 0)
      continue;
    if (OnExtractUser)
      OnExtractUser(this, account, FAborted);
    if (FAborted)
      return;
    QString text;
    if (InsertComments())
      text += Comment(QStringLiteral("Definition for the %1 user :").arg(account));
    QString create;
    try {
      const TMyRows rows = FMyHost->ReadRows(QStringLiteral("SHOW CREATE USER ") + account);
      if (rows.Count() > 0)
        create = rows.Rows[0].value(0);
    } catch (const Exception &) {
      // servers before CREATE USER ... IDENTIFIED BY PASSWORD reporting
    }
    if (create.isEmpty())
      text += Comment(QStringLiteral("The password of %1 is not known: the account is locked")
                          .arg(account)) +
              QStringLiteral("CREATE USER %1 ACCOUNT LOCK;").arg(account);
    else
      text += EnsureTrailingSemicolon(create);
    Write(text + kTwoCrLf);
  }
}

void TMyMetaData::WriteGrants() {
  if (OnExtractPrivStart)
    OnExtractPrivStart(this);
  for (const QString &account : AccountNames()) {
    if (OnExtractPriv)
      OnExtractPriv(this, account);
    QString text;
    if (InsertComments())
      text += Comment(QStringLiteral("Grant privileges for %1 user :").arg(account));
    try {
      const TMyRows rows = FMyHost->ReadRows(QStringLiteral("SHOW GRANTS FOR ") + account);
      for (const QStringList &row : rows.Rows)
        text += EnsureTrailingSemicolon(row.value(0)) + kCrLf;
    } catch (const Exception &e) {
      if (MyServerErrorCode(e) == 1141) // an account without any grant
        continue;
      HandleError(account, e);
      continue;
    } catch (const std::exception &e) {
      HandleError(account, e);
      continue;
    }
    Write(text + kCrLf);
  }
  if (OnExtractPrivStop)
    OnExtractPrivStop(this);
}

void TMyMetaData::BuildExtractList() {
  FExtractList.clear();
  auto add = [this](const TStringList &list, TMyDepObjType kind) {
    for (int i = 0; i < list.Count(); ++i)
      FExtractList.push_back({list.Strings(i), kind});
  };
  add(*FTableList, mdotTable);
  add(*FFunctionList, mdotFunction);
  add(*FUDFList, mdotUDF);
  add(*FProcedureList, mdotProcedure);
  add(*FViewList, mdotView);
  add(*FEventList, mdotEvent);
}

TMetaObject *TMyMetaData::FindObject(const TEntry &Entry) const {
  TMyDatabase *db = Database();
  const auto features = db->SupportedFeatures();
  switch (Entry.Kind) {
  case mdotTable:
    return db->Tables()->FindByName(Entry.Name);
  case mdotProcedure:
    return features->IsStoredObjSupported() ? db->Procedures()->FindByName(Entry.Name) : nullptr;
  case mdotFunction:
    return features->IsStoredObjSupported() ? db->Functions()->FindByName(Entry.Name) : nullptr;
  case mdotView:
    return features->IsViewSupported() ? db->Views()->FindByName(Entry.Name) : nullptr;
  case mdotUDF:
    return db->UDFs()->FindByName(Entry.Name);
  case mdotEvent:
    return features->IsEventSupported() ? db->Events()->FindByName(Entry.Name) : nullptr;
  default:
    return nullptr;
  }
}

QString TMyMetaData::RenamedName(const TEntry &Entry) const {
  const TStringList *list = nullptr;
  switch (Entry.Kind) {
  case mdotTable:
    list = FRenameTables.get();
    break;
  case mdotProcedure:
    list = FRenameProc.get();
    break;
  case mdotFunction:
    list = FRenameFuncs.get();
    break;
  case mdotView:
    list = FRenameViews.get();
    break;
  case mdotUDF:
    list = FRenameUdfs.get();
    break;
  case mdotEvent:
    list = FRenameEvents.get();
    break;
  default:
    return Entry.Name;
  }
  return list->IndexOfName(Entry.Name) >= 0 ? list->Values(Entry.Name) : Entry.Name;
}

std::vector<TMyMetaData::TEntry> TMyMetaData::OrderByDependencies(const std::vector<TEntry> &List,
                                                                  bool AllowAll) const {
  TMyDatabase *db = Database();
  std::vector<TEntry> result;
  QSet<QString> visited;
  QList<TMetaObject *> path;
  auto key = [](const TEntry &e) { return QString::number(e.Kind) + QLatin1Char('.') + e.Name; };
  auto inList = [&](const TEntry &e) {
    return std::find(List.begin(), List.end(), e) != List.end();
  };
  auto append = [&](const TEntry &e) {
    if ((AllowAll || inList(e)) && std::find(result.begin(), result.end(), e) == result.end())
      result.push_back(e);
  };
  std::function<void(TMetaObject *)> visit = [&](TMetaObject *object) {
    if (!object || path.contains(object))
      return; // a reference cycle is cut here
    TMyDepInfoList refs;
    try {
      object->RefreshIfNeed();
      ExtractObjectReferences(refs, object, db);
    } catch (const std::exception &) {
      return; // the object's own definition step reports it
    }
    path.append(object);
    for (const auto &ref : refs) {
      if (!ref->ObjDataBase().isEmpty() && ref->ObjDataBase() != db->Name())
        continue;
      const TEntry e{ref->ObjName(), ref->ObjectType()};
      if (!(AllowAll || inList(e)) || visited.contains(key(e)))
        continue;
      TMetaObject *target = FindObjectByDepInfo(db, *ref);
      if (!target)
        continue;
      visited.insert(key(e));
      visit(target);
      append(e);
    }
    path.removeLast();
  };
  for (const TEntry &e : List) {
    visit(FindObject(e));
    append(e);
  }
  return result;
}

void TMyMetaData::WriteDrops() {
  if (FExtractList.empty())
    return;
  QString text;
  if (InsertComments())
    text += Comment(QStringLiteral("Dropping database objects"));
  static const QHash<int, QString> kinds{
      {mdotTable, QStringLiteral("TABLE")},         {mdotView, QStringLiteral("VIEW")},
      {mdotProcedure, QStringLiteral("PROCEDURE")}, {mdotFunction, QStringLiteral("FUNCTION")},
      {mdotUDF, QStringLiteral("FUNCTION")},        {mdotEvent, QStringLiteral("EVENT")}};
  for (auto it = FExtractList.rbegin(); it != FExtractList.rend(); ++it)
    text += QStringLiteral("DROP %1 IF EXISTS %2;")
                .arg(kinds.value(it->Kind), QuoteMySqlIdentifier(RenamedName(*it))) +
            kCrLf;
  Write(text + kCrLf);
}

void TMyMetaData::WriteDefinitions() {
  TMyDatabase *db = Database();
  db->SetTrimCommentsLength(TrimComments);
  const TMySqlSupportedFeaturesPtr features =
      ByVersion > 0 ? CreateMySqlSupportedFeatures(db->ServerInfo().ServerType, ByVersion)
                    : db->SupportedFeatures();
  for (const TEntry &entry : FExtractList) {
    if (FAborted)
      break;
    TMetaObject *object = FindObject(entry);
    if (!object)
      continue;
    TMyTable *table = qobject_cast<TMyTable *>(object);
    const TMyTableDefTypes oldDefType = table ? table->DefinitionType() : 0;
    try {
      object->RefreshIfNeed();
      const QString newName = RenamedName(entry);
      if (newName != object->Name())
        object->SetDefinitionAsName(newName);
      if (table)
        table->SetDefinitionType(mtdtTable | mtdtIndices | mtdtForeignKeys);
      QString comment, text;
      if (InsertComments())
        comment = Comment(KindCommentFmt(entry.Kind).arg(object->Name()));
      if (object->Broken())
        throw EBrokenError(QStringLiteral("Object is broken: %1").arg(object->BrokenReason()));
      QString definition;
      if (!TMyDefinitionBuilder(object).GetDefinition(*features, definition))
        definition = object->GetDefinition();
      if (entry.Kind == mdotProcedure || entry.Kind == mdotFunction || entry.Kind == mdotEvent)
        text = Delimited(comment, definition);
      else
        text = comment + EnsureTrailingSemicolon(definition.trimmed()) + kTwoCrLf;
      if (OnExtractMetadata)
        OnExtractMetadata(this, QString(), object, FAborted);
      if (!FAborted) {
        Write(text);
        if (OnExtractMetadataFinish)
          OnExtractMetadataFinish(this, object);
        if (DataAfterDefinition && table)
          if (TDataTable *data = FDataTables->FindDataTable(entry.Name))
            WriteTableRows(data);
      }
    } catch (const std::exception &e) {
      object->SetDefinitionAsName(QString());
      if (table)
        table->SetDefinitionType(oldDefType);
      db->SetTrimCommentsLength(0);
      HandleError(entry.Name, e);
      continue;
    }
    object->SetDefinitionAsName(QString());
    if (table)
      table->SetDefinitionType(oldDefType);
  }
  db->SetTrimCommentsLength(0);
}

void TMyMetaData::WriteTriggers() {
  TMyDatabase *db = Database();
  for (int i = 0; i < FTriggerList->Count() && !FAborted; ++i) {
    const QString name = FTriggerList->Strings(i);
    TMetaObject *trigger = nullptr;
    for (int t = 0; t < db->Tables()->Count() && !trigger; ++t) {
      TMyTable *table = db->Tables()->GetItems(t);
      table->RefreshIfNeed();
      trigger = table->Triggers()->FindByName(name);
    }
    if (!trigger)
      continue;
    try {
      const QString text = Delimited(
          InsertComments() ? Comment(QStringLiteral("Definition for the `%1` trigger :").arg(name))
                           : QString(),
          trigger->GetDefinition());
      if (OnExtractMetadata)
        OnExtractMetadata(this, QString(), trigger, FAborted);
      if (FAborted)
        break;
      Write(text);
      if (OnExtractMetadataFinish)
        OnExtractMetadataFinish(this, trigger);
    } catch (const std::exception &e) {
      HandleError(name, e);
    }
  }
}

void TMyMetaData::Extract(TStream *Stream) {
  TMyDatabase *db = Database();
  if (!db)
    throw Exception(QStringLiteral("Database to extract is not specified"));
  if (!Stream)
    return;
  FStream = Stream;
  FAborted = false;
  if (!FUseExistStream)
    WriteEncodingBOM(Stream, FOutputCharset);
  if (OnStartExtraction)
    OnStartExtraction(this, Stream);
  for (int i = 0; i < FDataTables->Count(); ++i)
    FDataTables->GetItems(i)->SetExtracted(false);
  if (!db->Active())
    db->Connect();
  if (RefreshNames)
    RefreshNameLists();
  if (FAborted)
    return;

  // the rows are read on a connection of the extractor's own
  FHost = db->CreateHostObject();
  db->PrepareHostInfo(FHost.get());
  FMyHost = qobject_cast<TMyHost *>(FHost.get());
  struct HostGuard {
    TMyMetaData *self;
    ~HostGuard() {
      if (self->FHost && self->FHost->Active())
        self->FHost->Disconnect();
      self->FHost.reset();
      self->FMyHost = nullptr;
    }
  } guard{this};
  FHost->Connect();

  WriteHeader();
  WriteUsers();
  if (FAborted)
    return;
  BuildExtractList();
  FExtractList = OrderByDependencies(FExtractList, WithDependencies);
  if (GenerateDropObjects)
    WriteDrops();
  WriteDefinitions();
  if (FAborted)
    return;
  if (!DataAfterDefinition)
    WriteAllTableRows();
  if (!FAborted)
    WriteTriggers();
  if (FPrivileges)
    WriteGrants();
  QString closing;
  if (DisableForeignChecks)
    closing += QStringLiteral("/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;");
  if (GenerateSetNames) {
    if (!closing.isEmpty())
      closing += kCrLf;
    closing +=
        QStringLiteral("/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;") + kCrLf +
        QStringLiteral("/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;") +
        kCrLf + QStringLiteral("/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;");
  }
  Write(closing);
}

void FillMySqlVersionList(TStrings *List) {
  static const char *const texts[] = {"Current server version",
                                      "Version 4.1",
                                      "Version 5.0",
                                      "Version 5.1",
                                      "Version 5.5",
                                      "Version 5.6",
                                      "Version 5.7",
                                      "Version 8.0"};
  List->Clear();
  for (int i = 0; i < 8; ++i)
    // the index as a tag, never dereferenced
    List->AddObject(QString::fromLatin1(texts[i]), reinterpret_cast<QObject *>(quintptr(i)));
}

int MySqlVersionByIndex(int Index) {
  static const int versions[] = {0, 40101, 50001, 50101, 50501, 50601, 50701, 80001};
  return Index >= 0 && Index < 8 ? versions[Index] : 0;
}
