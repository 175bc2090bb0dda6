#include "compare/MySqlExtractMetaData.h"

#include "compare/engine/DbComparerTypes.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/SqlTextRoutines.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>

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

// The drops of a name that tables, views and sequences share: its own
// kind's first, then those of the kinds the script's server may hold under
// that name instead (DROP TABLE takes a sequence too), so that the CREATE
// that follows finds the name free whatever kind had it.
QString TableNameDrops(const QString &kind, const QString &quotedName) {
  QString text = QStringLiteral("DROP %1 IF EXISTS %2;").arg(kind, quotedName) + kCrLf;
  for (const char *other : {"TABLE", "VIEW"})
    if (kind != QLatin1String(other))
      text += QStringLiteral("DROP %1 IF EXISTS %2;").arg(QLatin1String(other), quotedName) + kCrLf;
  return text;
}

// Where the expression first matches at a place outside any quoted name or
// text, from the position on; -1 when it does not.
qsizetype FindOutsideQuotes(const QString &text, qsizetype from, const QRegularExpression &re) {
  QChar quote;
  for (qsizetype i = from; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == u'\\' && quote == u'\'')
        ++i;
      else if (c == quote)
        quote = QChar();
    } else if (c == u'\'' || c == u'`' || c == u'"') {
      quote = c;
    } else if (re.match(text, i, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption)
                   .hasMatch()) {
      return i;
    }
  }
  return -1;
}

// A GRANT statement without its IDENTIFIED ... clause (up to WITH GRANT
// OPTION, a limit, REQUIRE or the end), so that it changes no password.
QString WithoutAuthentication(const QString &grant) {
  static const QRegularExpression identified(QStringLiteral("\\sIDENTIFIED\\s"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression stop(
      QStringLiteral("\\s(WITH\\s+(GRANT|MAX_|ADMIN)|REQUIRE|PASSWORD\\s+EXPIRE|ACCOUNT)"),
      QRegularExpression::CaseInsensitiveOption);
  const qsizetype from = FindOutsideQuotes(grant, 0, identified);
  if (from < 0)
    return grant;
  qsizetype to = FindOutsideQuotes(grant, from + 1, stop);
  if (to < 0)
    to = grant.size();
  QString out = grant.left(from) + grant.mid(to);
  while (out.endsWith(u';'))
    out.chop(1);
  return out.trimmed();
}

// The message key and built-in text of an object's comment.
std::pair<const char *, const char *> KindComment(TMyDepObjType kind) {
  switch (kind) {
  case mdotTable:
    return {"sStructureForTableFmt", "Structure for the `%s` table :"};
  case mdotProcedure:
    return {"sDepDefinitionForProcedureFmt", "Definition for the `%s` procedure :"};
  case mdotFunction:
    return {"sDepDefinitionForFunctionFmt", "Definition for the `%s` function :"};
  case mdotUDF:
    return {"sDefinitionForUDFFmt", "Definition for the `%s` UDF :"};
  case mdotView:
    return {"sDepDefinitionForViewFmt", "Definition for the `%s` view :"};
  case mdotEvent:
    return {"sDefinitionForEventFmt", "Definition for the `%s` event :"};
  default:
    return {"", "%s"};
  }
}

} // namespace

TMyMetaData::TMyMetaData()
    : FProcedureList(std::make_unique<TStringList>()),
      FFunctionList(std::make_unique<TStringList>()), FViewList(std::make_unique<TStringList>()),
      FEventList(std::make_unique<TStringList>()), FTriggerList(std::make_unique<TStringList>()),
      FUDFList(std::make_unique<TStringList>()), FUserList(std::make_unique<TStringList>()),
      FServerList(std::make_unique<TStringList>()),
      FLogFileGroupList(std::make_unique<TStringList>()),
      FTablespaceList(std::make_unique<TStringList>()),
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

void TMyMetaData::CopyList(TStringList &List, const QStringList &Value) {
  List.Clear();
  List.AddStrings(Value);
}

QString TMyMetaData::MessageText(const char *Ident, const char *Format, const TVarRecList &Args) {
  return GetMessageStringFmt(QString::fromLatin1(Ident), QString::fromUtf8(Format), Args);
}

// Every name goes through the one quoting core: backquotes inside a name
// are doubled, so a script never changes meaning at a name.
QString TMyMetaData::QuoteObjectName(const QString &Name) const {
  // a script for another dialect quotes by that dialect's rule
  if (FScriptType != dstMy)
    return TAbstractMetaData::QuoteObjectName(Name);
  return QuoteMySqlIdentifier(Name);
}

QString TMyMetaData::GetNativeInsertStatement(const QString &Table, const QString &Fields,
                                              const QString &Values) {
  // the base hands the table name over quoted already
  return QStringLiteral("INSERT INTO %1 (%2) VALUES").arg(Table, Fields) + kCrLf + Values +
         QLatin1Char(';');
}

int TMyMetaData::GetNativeServerVersion() const {
  TMyDatabase *db = Database();
  return db ? db->ServerVersion() : FServerVersion;
}

TMyTable *TMyMetaData::LoadedTable(const QString &Name) {
  TMyDatabase *db = Database();
  if (!db || Name.isEmpty())
    return nullptr;
  if (!db->Active())
    db->Connect();
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(Name);
  if (table)
    table->RefreshIfNeed();
  return table;
}

QString TMyMetaData::GetNativeCreateStatement(TDataSet *, const QStringList &FieldNames,
                                              const QString &SourceTable, const QString &NewTable) {
  TMyDatabase *db = Database();
  TMyTable *source = LoadedTable(SourceTable);
  if (!source)
    return QString();
  // a copy of the table's model with only the listed columns, freed again
  std::unique_ptr<TMyTable> copy(db->Tables()->Add());
  copy->Assign(source);
  if (!FieldNames.isEmpty()) {
    QSet<QString> keep;
    for (const QString &name : FieldNames)
      keep.insert(DequoteName(name.trimmed(), QLatin1Char('`')));
    // a versioned table's row start and end stay: the server fills them,
    // its period and primary key name them, and an invisible pair is in
    // no field list
    TMyFields *fields = copy->Fields();
    for (int i = 0; i < fields->Count(); ++i)
      if (fields->GetItems(i)->RowPeriod() != mrpNone)
        keep.insert(fields->GetItems(i)->Name());
    for (int i = fields->Count() - 1; i >= 0; --i)
      if (!keep.contains(fields->GetItems(i)->Name()))
        fields->Delete(i, false);
    // an index over a column that is not written cannot be created
    TMyIndices *indices = copy->Indices();
    for (int i = indices->Count() - 1; i >= 0; --i)
      for (const TMyIndexPart &part : indices->GetItems(i)->Parts())
        if (!keep.contains(part.FieldName)) {
          indices->Delete(i, false);
          break;
        }
    // nor partitioned by an expression that may name one
    if (fields->Count() < source->Fields()->Count())
      copy->Partitions()->Load(TMyPartitionLayout());
    // nor checked by a constraint that names one
    QList<TMyCheckConstraint> checks;
    for (const TMyCheckConstraint &check : copy->CheckConstraints()) {
      bool kept = true;
      for (int i = 0; i < source->Fields()->Count() && kept; ++i) {
        const QString name = source->Fields()->GetItems(i)->Name();
        kept = keep.contains(name) ||
               !check.Clause.contains(QuoteMySqlIdentifier(name), Qt::CaseInsensitive);
      }
      if (kept)
        checks << check;
    }
    copy->SetCheckConstraints(checks);
  }
  copy->ForeignKeys()->Clear();
  copy->Triggers()->Clear();
  copy->SetName(NewTable.isEmpty() ? SourceTable : NewTable);
  const TMySqlSupportedFeaturesPtr features =
      ByVersion > 0 ? CreateMySqlSupportedFeatures(db->ServerInfo().ServerType, ByVersion)
                    : db->SupportedFeatures();
  return TMyDefinitionBuilder::GetTableDefinition(*copy, *features);
}

// Each block of a MySQL query dataset follows the table's key: the first
// one after the caller's rows by their count, each later one after the key
// of the block before it, so no block re-reads the rows before it.
bool TMyMetaData::OpenNextBlock(TDataSet *DataSet, const QString &Table, int Offset,
                                const QStringList &FieldNames) {
  auto *query = dynamic_cast<TZMySqlQuery *>(DataSet);
  if (!query || FieldNames.isEmpty())
    return false;
  // the caller's rows continue only when they were a whole first block: a
  // dataset opened on all (or a filtered part) of the table would get the
  // rest of the table again
  if (query->Sql() != FBlockSql && Offset != FRecordBlockSize)
    return false;
  QStringList columns;
  for (const QString &name : FieldNames)
    columns << QuoteMySqlIdentifier(DequoteName(name.trimmed(), QLatin1Char('`')));
  TMyDatabase *db = Database();
  TMyTable *table = LoadedTable(Table);
  const QStringList keys = table ? KeyColumnsOf(table) : QStringList();
  QStringList quotedKeys;
  for (const QString &k : keys)
    quotedKeys << QuoteMySqlIdentifier(k);
  QString sql = QStringLiteral("SELECT %1 FROM %2")
                    .arg(columns.join(QStringLiteral(", ")),
                         db ? QuoteMySqlIdentifier(db->SchemaName()) + QLatin1Char('.') +
                                  QuoteMySqlIdentifier(Table)
                            : QuoteMySqlIdentifier(Table));
  QString limit = QStringLiteral(" LIMIT %1, %2").arg(Offset).arg(FRecordBlockSize);
  if (!keys.isEmpty()) {
    bool keyed = query->Sql() == FBlockSql;
    QList<QByteArray> values;
    if (keyed) {
      query->Last();
      for (const QString &k : keys) {
        TField *f = query->FindField(k);
        // an ENUM or SET key sorts by its members' numbers, which the
        // dataset does not hold: its text compares otherwise; a FLOAT's text
        // has six digits, alike for values that differ
        const TMyField *column = table->Fields()->FindByName(k);
        if (!f || f->IsNull() ||
            (column && (column->FieldType() == myftEnum || column->FieldType() == myftSet ||
                        column->FieldType() == myftFloat))) {
          keyed = false;
          break;
        }
        values << FieldValueText(f).toUtf8();
      }
    }
    if (keyed) {
      sql += QStringLiteral(" WHERE ") + QString::fromUtf8(KeysetCondition(quotedKeys, values));
      limit = QStringLiteral(" LIMIT %1").arg(FRecordBlockSize);
    }
    sql += QStringLiteral(" ORDER BY ") + quotedKeys.join(QStringLiteral(", "));
  }
  sql += limit;
  query->Close();
  query->SetSql(sql);
  FBlockSql = query->Sql();
  query->Open();
  return !query->IsEmpty();
}

void TMyMetaData::Write(const QString &Text) {
  // definitions come from the server with bare LF
  if (!Text.isEmpty())
    WriteBufToStream(ScriptLineEnds(Text), FStream);
}

QString TMyMetaData::Comment(const QString &Text) const {
  // the names in it must not end the comment early: a table called
  // "t*/ DROP TABLE x; /*" would run its statement with the script
  return CommentText(Text) + kTwoCrLf;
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

// The script's texts are in the output character set: a client reads them
// right only in that set. A script of UTF-16 or UTF-32 text is read by a
// program that sends it on in its session's set, the connection's.
QString TMyMetaData::SetNamesCharset() const {
  TMyDatabase *db = Database();
  const int client = db->ClientEncoding();
  QString clientName = client == myctWindowsCharset ? QString() : GetMySqlServerCharsetName(client);
  if (clientName.isEmpty())
    clientName = db->DBCharacterSet();
  switch (FOutputCharset) {
  case ctUndefined:
  case ctUnicode:
  case ctUtf16:
  case ctUtf32:
    return clientName;
  case ctUtf8:
    return MySqlCharsetToEncoding(FindMySqlCharsetByName(clientName)) == ctUtf8
               ? clientName
               : QStringLiteral("utf8mb4");
  default:
    break;
  }
  for (int i = myctUnknown + 1; i < MyCharsetTypeCount; ++i)
    if (i != myctWindowsCharset && MySqlCharsetToEncoding(i) == FOutputCharset)
      return GetMySqlServerCharsetName(i);
  return clientName;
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
    QString charset = SetNamesCharset();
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
    text += EnsureTrailingSemicolon(db->GetCreateDatabaseSQL(*db->SupportedFeatures()),
                                    db->EscapeMode()) +
            kTwoCrLf;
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
      text +=
          Comment(MessageText("sDefinitionForUserFmt", "Definition for the %s user :", {account}));
    QString create;
    try {
      const TMyRows rows = FMyHost->ReadRows(QStringLiteral("SHOW CREATE USER ") + account);
      if (rows.Count() > 0)
        create = rows.Rows[0].value(0);
    } catch (const Exception &e) {
      // A row of the account table that the server holds no account for
      // (a host name where it resolves none, skip_name_resolve): nobody
      // logs in with it there, and the server running the script refuses
      // it alike. Other failures are of servers before CREATE USER ...
      // IDENTIFIED BY PASSWORD reporting.
      if (MyServerErrorCode(e) == 1133)
        continue;
    }
    const QString createUser = KeepExistingUsers ? QStringLiteral("CREATE USER IF NOT EXISTS ")
                                                 : QStringLiteral("CREATE USER ");
    static const QRegularExpression reported(QStringLiteral("^\\s*CREATE\\s+USER\\s+"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (create.isEmpty() && !NewUserPassword.isEmpty())
      text += QStringLiteral("%1%2 IDENTIFIED BY %3;")
                  .arg(createUser, account, EscapeMySqlString(NewUserPassword, true));
    else if (create.isEmpty())
      text += Comment(MessageText("sUserPasswordUnknownFmt",
                                  "The password of %s is not known: the account is locked",
                                  {account})) +
              QStringLiteral("%1%2 ACCOUNT LOCK;").arg(createUser, account);
    else
      text += EnsureTrailingSemicolon(create.replace(reported, createUser));
    Write(text + kTwoCrLf);
  }
}

void TMyMetaData::WriteGrants() {
  if (OnExtractPrivStart)
    OnExtractPrivStart(this);
  for (const QString &account : AccountNames()) {
    if ((GrantsOfCopiedAccounts && FUserList->IndexOf(account) < 0) ||
        AccountsWithoutGrants.contains(account))
      continue;
    if (OnExtractPriv)
      OnExtractPriv(this, account);
    QString text;
    if (InsertComments())
      text += Comment(
          MessageText("sDefinitionForPrivilegesFmt", "Grant privileges for %s user :", {account}));
    try {
      const TMyRows rows = FMyHost->ReadRows(QStringLiteral("SHOW GRANTS FOR ") + account);
      for (const QStringList &row : rows.Rows)
        text += EnsureTrailingSemicolon(GrantsOfCopiedAccounts ? WithoutAuthentication(row.value(0))
                                                               : row.value(0)) +
                kCrLf;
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

// Collections from which many objects are chosen are loaded whole, in one
// refresh, instead of object by object.
void TMyMetaData::LoadCollections() {
  TMyDatabase *db = Database();
  auto load = [&](TMetaItemsCollection *collection, const TStringList &chosen) {
    if (chosen.Count() == 0 || FAborted)
      return;
    try {
      if (collection->Count() == 0 && !collection->RefreshedNames())
        collection->RefreshNames();
      if (collection->Count() > 0 && chosen.Count() * 100 / collection->Count() > 10 &&
          !collection->Refreshed())
        collection->Refresh();
    } catch (const std::exception &e) {
      HandleError(QString(), e);
    }
  };
  const auto features = db->SupportedFeatures();
  load(db->Tables(), *FTableList);
  if (features->IsStoredObjSupported()) {
    load(db->Procedures(), *FProcedureList);
    load(db->Functions(), *FFunctionList);
  }
  if (features->IsViewSupported())
    load(db->Views(), *FViewList);
  load(db->UDFs(), *FUDFList);
  if (features->IsEventSupported())
    load(db->Events(), *FEventList);
  if (FTriggerList->Count() > 0 && !FAborted) {
    try {
      db->Tables()->RefreshNamesIfNeed();
      db->Tables()->RefreshTriggers();
    } catch (const std::exception &e) {
      HandleError(QString(), e);
    }
  }
}

// Federated servers, then log-file groups, then tablespaces: the order in
// which the server can create them.
void TMyMetaData::WriteServerObjects() {
  if (FServerList->Count() == 0 && FTablespaceList->Count() == 0 && FLogFileGroupList->Count() == 0)
    return;
  struct Kind {
    TMyHostItemsCollection *Collection;
    const TStringList *Names;
    const char *Ident, *Format;
  };
  const Kind create[] = {{FMyHost->Servers(), FServerList.get(), "sStructureForServer",
                          "Structure for the %s federated server"},
                         {FMyHost->LogFileGroups(), FLogFileGroupList.get(), "sStructureForLFG",
                          "Structure for the %s log file group"},
                         {FMyHost->TableSpaces(), FTablespaceList.get(), "sStructureForTablespace",
                          "Structure for the %s tablespace"}};
  auto objectOf = [](const Kind &kind, const QString &name) -> TMyHostItem * {
    kind.Collection->RefreshNamesIfNeed();
    TMyHostItem *item = kind.Collection->FindByName(name);
    if (item)
      item->RefreshIfNeed();
    return item;
  };
  if (GenerateDropObjects) {
    // written whether or not comments are on; tablespaces go before the
    // log-file groups they use
    QString text = Comment(MessageText("sDroppingServObjects", "Dropping server objects"));
    for (const Kind &kind : {create[0], create[2], create[1]})
      for (int i = 0; i < kind.Names->Count(); ++i)
        if (TMyHostItem *item = objectOf(kind, kind.Names->Strings(i)))
          // the script may run where the server is not there yet
          text += (qobject_cast<TMyFederatedServer *>(item)
                       ? QStringLiteral("DROP SERVER IF EXISTS %1;")
                             .arg(QuoteMySqlIdentifier(item->Name()))
                       : item->GetDropSQL()) +
                  kTwoCrLf;
    Write(text);
  }
  Write(kCrLf);
  bool abort = false;
  for (const Kind &kind : create)
    for (int i = 0; i < kind.Names->Count() && !abort; ++i) {
      TMyHostItem *item = nullptr;
      try {
        item = objectOf(kind, kind.Names->Strings(i));
        if (!item)
          continue;
        QString text;
        if (InsertComments())
          text +=
              Comment(MessageText(kind.Ident, kind.Format, {QuoteMySqlIdentifier(item->Name())}));
        text += EnsureTrailingSemicolon(item->GetDefinition().trimmed()) + kTwoCrLf;
        Write(text);
      } catch (const std::exception &e) {
        HandleError(kind.Names->Strings(i), e);
        continue;
      }
      if (OnExtractServerObjectEvent)
        OnExtractServerObjectEvent(this, item, abort);
    }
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
  if (!WithDependencies)
    return;
  // A trigger is made on its table and runs what its body names: with the
  // objects the chosen ones reference go the table of each chosen trigger
  // and the tables, views and routines its body reads, writes or calls
  // (and, in the dependency order, what those reference in turn).
  TMyDatabase *db = Database();
  for (int i = 0; i < FTriggerList->Count(); ++i)
    for (int t = 0; t < db->Tables()->Count(); ++t) {
      TMyTable *table = db->Tables()->GetItems(t);
      table->RefreshIfNeed();
      TMetaObject *trigger = table->Triggers()->FindByName(FTriggerList->Strings(i));
      if (!trigger)
        continue;
      TMyDepInfoList refs;
      ExtractObjectReferences(refs, trigger, db);
      for (const auto &ref : refs) {
        if (!ref->ObjDataBase().isEmpty() && ref->ObjDataBase() != db->Name())
          continue;
        const TEntry entry{ref->ObjName(), ref->ObjectType()};
        if (!FindObjectByDepInfo(db, *ref) ||
            std::find(FExtractList.cbegin(), FExtractList.cend(), entry) != FExtractList.cend())
          continue;
        FExtractList.push_back(entry);
      }
      break;
    }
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
    text += Comment(MessageText("sDroppingDBObjects", "Dropping database objects"));
  static const QHash<int, QString> kinds{
      {mdotTable, QStringLiteral("TABLE")},         {mdotView, QStringLiteral("VIEW")},
      {mdotProcedure, QStringLiteral("PROCEDURE")}, {mdotFunction, QStringLiteral("FUNCTION")},
      {mdotUDF, QStringLiteral("FUNCTION")},        {mdotEvent, QStringLiteral("EVENT")}};
  for (auto it = FExtractList.rbegin(); it != FExtractList.rend(); ++it) {
    const QString quoted = QuoteMySqlIdentifier(RenamedName(*it));
    text +=
        it->Kind == mdotTable || it->Kind == mdotView
            ? TableNameDrops(kinds.value(it->Kind), quoted)
            : QStringLiteral("DROP %1 IF EXISTS %2;").arg(kinds.value(it->Kind), quoted) + kCrLf;
  }
  Write(text + kCrLf);
}

void TMyMetaData::LoadSequences() {
  TMyDatabase *db = Database();
  FSequences.clear();
  FSequencesDone.clear();
  try {
    const TMyRows rows = db->ReadRows(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                       "AND TABLE_TYPE = 'SEQUENCE' ORDER BY TABLE_NAME")
            .arg(EscapeMySqlString(db->Name(), true, db->EscapeMode())));
    for (const QStringList &row : rows.Rows)
      FSequences << row.value(0);
  } catch (const Exception &) {
    FSequences.clear(); // a server without sequences
  }
}

QStringList TMyMetaData::SequencesOf(const TMyTable *Table) const {
  QStringList names;
  const QString text = Table->CreateText();
  const QString qualifier = QuoteMySqlIdentifier(Database()->Name()) + QLatin1Char('.');
  for (const QString &sequence : FSequences) {
    const QString name = QuoteMySqlIdentifier(sequence) + QLatin1Char(')');
    if (text.contains(QLatin1Char('(') + qualifier + name, Qt::CaseInsensitive) ||
        text.contains(QLatin1Char('(') + name, Qt::CaseInsensitive))
      names << sequence;
  }
  return names;
}

QStringList TMyMetaData::SequencesRead(const QString &Definition) const {
  static const QRegularExpression quoted(QStringLiteral("`((?:[^`]|``)+)`"));
  QSet<QString> named;
  for (auto m = quoted.globalMatch(Definition); m.hasNext();)
    named.insert(m.next().captured(1).replace(QStringLiteral("``"), QStringLiteral("`")));
  QStringList names;
  for (const QString &sequence : FSequences)
    if (named.contains(sequence))
      names << sequence;
  return names;
}

QStringList TMyMetaData::SequencesCalled(const QString &Body) const {
  QStringList names;
  if (FSequences.isEmpty())
    return names;
  // a name as written: in back quotes, or bare; perhaps after its
  // database's name
  const auto written = [](const QString &name) {
    return QStringLiteral("(?:%1|%2(?![\\w$]))")
        .arg(QRegularExpression::escape(QuoteMySqlIdentifier(name)),
             QRegularExpression::escape(name));
  };
  TMyDatabase *db = Database();
  const QString call =
      QStringLiteral("(?i:\\b(?:(?:nextval|lastval|setval)\\s*\\(|(?:next|previous)\\s+value"
                     "\\s+for\\s))\\s*(?:%1\\s*\\.\\s*)?")
          .arg(written(db->Name()));
  const QRegularExpression::PatternOptions options = db->ServerInfo().LowerCaseTableNames != 0
                                                         ? QRegularExpression::CaseInsensitiveOption
                                                         : QRegularExpression::NoPatternOption;
  for (const QString &sequence : FSequences)
    if (QRegularExpression(call + written(sequence), options).match(Body).hasMatch())
      names << sequence;
  return names;
}

QString TMyMetaData::SequencesText(const QStringList &Names) {
  TMyDatabase *db = Database();
  QString text;
  for (const QString &name : Names) {
    if (FSequencesDone.contains(name))
      continue;
    const QString quoted = QuoteMySqlIdentifier(name);
    const TMyRows create = db->ReadRows(
        QStringLiteral("SHOW CREATE SEQUENCE %1.%2").arg(QuoteMySqlIdentifier(db->Name()), quoted));
    const TMyRows next = db->ReadRows(QStringLiteral("SELECT next_not_cached_value FROM %1.%2")
                                          .arg(QuoteMySqlIdentifier(db->Name()), quoted));
    if (create.Count() == 0 || next.Count() == 0)
      continue;
    if (InsertComments())
      text += Comment(
          MessageText("sStructureForSequenceFmt", "Structure for the `%s` sequence :", {name}));
    if (GenerateDropObjects)
      text += TableNameDrops(QStringLiteral("SEQUENCE"), quoted);
    // the value the next call gives, as in the source
    text += EnsureTrailingSemicolon(create.Rows[0].value(1).trimmed()) + kCrLf +
            QStringLiteral("DO SETVAL(%1, %2, 0);").arg(quoted, next.Rows[0].value(0)) + kTwoCrLf;
    FSequencesDone.insert(name);
  }
  return text;
}

void TMyMetaData::WriteDefinitions() {
  TMyDatabase *db = Database();
  // a column's sequence named with the source database would stay the
  // source's in a copy elsewhere
  const QRegularExpression ownSequence(
      QStringLiteral("\\b(nextval|lastval|setval)\\(") +
          QRegularExpression::escape(QuoteMySqlIdentifier(db->Name()) + QLatin1Char('.')),
      QRegularExpression::CaseInsensitiveOption);
  db->SetTrimCommentsLength(TrimComments);
  // the definitions are in the notation of the session that read them
  const TMySqlEscapeMode mode = db->EscapeMode();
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
      if (InsertComments()) {
        const auto [ident, format] = KindComment(entry.Kind);
        comment = Comment(MessageText(ident, format, {object->Name()}));
      }
      if (object->Broken())
        throw EBrokenError(
            MessageText("SObjectIsBroken", "Object is broken: %s", {object->BrokenReason()}));
      QString definition;
      if (!TMyDefinitionBuilder(object).GetDefinition(*features, definition))
        definition = object->GetDefinition();
      if (entry.Kind == mdotProcedure || entry.Kind == mdotFunction || entry.Kind == mdotEvent)
        // with what it references, the sequences it calls first
        text = (WithDependencies ? SequencesText(SequencesCalled(definition)) : QString()) +
               InOwnSqlMode(object, Delimited(comment, definition));
      else if (table)
        // the sequences its columns take their values from come first
        text = SequencesText(SequencesOf(table)) + comment +
               EnsureTrailingSemicolon(
                   definition.replace(ownSequence, QStringLiteral("\\1(")).trimmed(), mode) +
               kTwoCrLf;
      else if (entry.Kind == mdotView)
        // and those a view reads: the server makes a view only when they are
        // there
        text = SequencesText(SequencesRead(definition)) + comment +
               EnsureTrailingSemicolon(
                   definition.replace(ownSequence, QStringLiteral("\\1(")).trimmed(), mode) +
               kTwoCrLf;
      else
        text = comment + EnsureTrailingSemicolon(definition.trimmed(), mode) + kTwoCrLf;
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
  if (AllSequences) {
    // one by one, so that each can go to a file of its own
    for (const QString &name : std::as_const(FSequences)) {
      if (FAborted)
        break;
      try {
        const QString text = SequencesText({name});
        if (text.isEmpty())
          continue;
        if (OnExtractSequence)
          OnExtractSequence(this, name, FAborted);
        if (FAborted)
          break;
        Write(text);
        if (OnExtractSequenceFinish)
          OnExtractSequenceFinish(this, name);
      } catch (const std::exception &e) {
        HandleError(name, e);
      }
    }
  }
}

QString TMyMetaData::InOwnSqlMode(const TMetaObject *Object, const QString &Text) const {
  // Its text reads only under that mode (names in double quotes with
  // ANSI_QUOTES), and its body runs under it (|| joins texts with
  // PIPES_AS_CONCAT): made under the session's mode it would be refused or
  // do something else.
  const auto *item = qobject_cast<const TMyMetaItem *>(Object);
  TMyDatabase *db = Database();
  if (!item || !item->SqlMode() || *item->SqlMode() == db->ServerInfo().SqlMode)
    return Text;
  return QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode;") + kCrLf +
         QStringLiteral("SET SESSION sql_mode = %1;")
             .arg(EscapeMySqlString(*item->SqlMode(), true, db->EscapeMode())) +
         kTwoCrLf + Text + QStringLiteral("SET SESSION sql_mode = @saved_sql_mode;") + kTwoCrLf;
}

void TMyMetaData::WriteTriggers() {
  TMyDatabase *db = Database();
  if (FTriggerList->Count() == 0)
    return;
  // Triggers of one table, time and event run in the order they were made
  // in: they are written in the order the server runs them.
  QStringList names;
  for (int i = 0; i < FTriggerList->Count(); ++i)
    names << FTriggerList->Strings(i);
  const QHash<QString, int> order = db->Tables()->TriggerRunOrder();
  std::stable_sort(names.begin(), names.end(), [&order](const QString &a, const QString &b) {
    return order.value(a, INT_MAX) < order.value(b, INT_MAX);
  });
  for (int i = 0; i < names.size() && !FAborted; ++i) {
    const QString name = names.at(i);
    TMetaObject *trigger = nullptr;
    for (int t = 0; t < db->Tables()->Count() && !trigger; ++t) {
      TMyTable *table = db->Tables()->GetItems(t);
      table->RefreshIfNeed();
      trigger = table->Triggers()->FindByName(name);
    }
    if (!trigger)
      continue;
    try {
      const QString text =
          (WithDependencies ? SequencesText(SequencesCalled(trigger->GetDefinition()))
                            : QString()) +
          InOwnSqlMode(
              trigger,
              Delimited(InsertComments()
                            ? Comment(MessageText("sDefinitionForTriggerFmt",
                                                  "Definition for the `%s` trigger :", {name}))
                            : QString(),
                        trigger->GetDefinition()));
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
    throw Exception(MessageText("sDatabaseNotSpecified", "Database to extract is not specified"));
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
  // The rows of a table come as one stream that waits while a handler works
  // on a row (a question, a progress window): the server's own time-outs for
  // a waiting stream would end the run.
  // TIMESTAMP values are read in UTC and written for a session in UTC: as
  // text of the session's own zone they would name another moment where the
  // script runs in another zone, and an hour that a change to summer time
  // repeats would name one moment for two. Over the HTTP tunnel every
  // request is a session of its own, which keeps the server's zone.
  FRowsInUtc = false;
  if (FMyHost && !FMyHost->Session().IsHttpTunnel()) {
    FMyHost->Session().Exec(
        QStringLiteral("SET SESSION net_write_timeout = %1, net_read_timeout = %1")
            .arg(ExtractNetTimeout));
    FMyHost->Session().Exec(QStringLiteral("SET SESSION time_zone = '+00:00'"));
    FRowsInUtc = true;
  }

  WriteHeader();
  WriteUsers();
  if (FAborted)
    return;
  LoadCollections();
  LoadSequences();
  BuildExtractList();
  WriteServerObjects();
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
  static const char *const texts[][2] = {{"sMvtCurrent", "Current server version"},
                                         {"sMvt4_1", "Version 4.1"},
                                         {"sMvt5_0", "Version 5.0"},
                                         {"sMvt5_1", "Version 5.1"},
                                         {"sMvt5_5", "Version 5.5"},
                                         {"sMvt5_6", "Version 5.6"},
                                         {"sMvt5_7", "Version 5.7"},
                                         {"sMvt8_0", "Version 8.0"}};
  List->Clear();
  for (int i = 0; i < 8; ++i)
    // the index as a tag, never dereferenced
    List->AddObject(
        GetMessageString(QString::fromLatin1(texts[i][0]), QString::fromLatin1(texts[i][1])),
        reinterpret_cast<QObject *>(quintptr(i)));
}

bool ConnectInFullUnicode(TMyDatabase *Database) {
  if (!Database || Database->ClientEncoding() == myctUtf8mb4)
    return true;
  if (!Database->Active() && !Database->Connect())
    return false;
  const TMyServerInfo &server = Database->ServerInfo();
  const bool full = server.ServerType == TMyServerType::mystMariaDB ? server.ServerVersion >= 50500
                                                                    : server.ServerVersion >= 50503;
  if (!full)
    return true;
  Database->Disconnect();
  Database->SetClientEncoding(myctUtf8mb4);
  return Database->Connect();
}

int MySqlVersionByIndex(int Index) {
  static const int versions[] = {0, 40101, 50001, 50101, 50501, 50601, 50701, 80001};
  return Index >= 0 && Index < 8 ? versions[Index] : 0;
}
