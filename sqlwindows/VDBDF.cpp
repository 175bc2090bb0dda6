/*
 * Ties the database diagram to a live MySQL database: it turns tables, views and routines into the
 * entity descriptions the diagram draws, and turns edits in the diagram into changes on the
 * server. Reading goes from a collection chosen by kind, to the object found by name, to an
 * EntityOf function; the window and the reverse engineering thread share that path, the thread
 * over its own database. Edits reread the tables concerned first, then commit, then refresh the
 * explorer and the boxes. Object kinds come in more than one numbering, so a number must be used
 * only with the functions that take it.
 */
#include "sqlwindows/VDBDF.h"

#include "appcore/BaseServer.h"
#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "appcore/MyClassFactory.h"
#include "dataaccess/components/ZConnect.h"
#include "compare/MySqlExtractMetaData.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLocalizeUtils.h"
#include "frames/BaseDBDependF.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqlwindows/REngineerObjsF.h"

#include <QPointer>

namespace {

// The server's "View ... references invalid table(s) or column(s)".
constexpr int ER_VIEW_INVALID = 1356;

// The columns of a table or a view as the diagram's box lists them.
void AddColumnsOf(TvDBDEntityMetadata &entity, TMyFields *fields) {
  // A missing field list is taken as an empty one, so the box simply shows no columns.
  for (int i = 0; fields && i < fields->Count(); ++i) {
    const TMyField *f = fields->GetItems(i);
    TvDBDAttributeMetadata a;
    a.Name = f->Name();
    // The type text as the server gave it is preferred; the composed one stands in when that is
    // empty.
    a.DataType = f->TypeAsIs().isEmpty() ? f->TypeAsString() : f->TypeAsIs();
    a.Nullable = !(f->Flags() & myffNotNull);
    a.AutoIncrement = (f->Flags() & myffAutoIncrement) != 0;
    entity.Attributes << a;
  }
}

} // namespace

// Works from what the table object already holds and reads nothing from the server, so callers
// refresh first when they need current data. Indexes are split three ways: a primary key on id, a
// unique index on email and a plain index on name and city give PrimaryKey {id}, one AlternateKeys
// entry {email} and one InversionEntries entry {name, city}.
TvDBDEntityMetadata EntityOfMyTable(const TMyTable &table) {
  TvDBDEntityMetadata entity;
  entity.Name = table.Name();
  AddColumnsOf(entity, table.Fields());
  TMyIndices *indices = table.Indices();
  for (int i = 0; indices && i < indices->Count(); ++i) {
    const TMyIndex *index = indices->GetItems(i);
    QStringList columns;
    for (const TMyIndexPart &part : index->Parts())
      columns << part.FieldName;
    // An index without parts would add a key with no columns to the box, so it is left out.
    if (columns.isEmpty())
      continue;
    if (index->Primary())
      entity.PrimaryKey = columns;
    else if (index->Unique())
      entity.AlternateKeys << columns;
    else
      entity.InversionEntries << columns;
  }
  TMyForeignKeys *keys = table.ForeignKeys();
  const auto *db = qobject_cast<const TMyDatabase *>(table.Database());
  // Compared with each key's target below: in database shop, a key to shop.customers gets an empty
  // RefDatabase, one to crm.customers gets "crm". If the owner is not a TMyDatabase the name is
  // empty, and every named target database is kept.
  const QString database = db ? db->SchemaName() : QString();
  for (int i = 0; keys && i < keys->Count(); ++i) {
    const TMyForeignKey *key = keys->GetItems(i);
    // A key to a table of another database marks its columns; no box of
    // this diagram stands for that table.
    const QString refDatabase =
        key->RefDatabaseName() == database ? QString() : key->RefDatabaseName();
    entity.ForeignKeys << TvDBDForeignKeyMetadata{
        key->Name(), key->FieldNames(), key->RefTableName(), key->RefFieldNames(), refDatabase};
  }
  return entity;
}

// Only columns and the body are filled; the key lists stay empty. The view must have been
// refreshed by the caller.
TvDBDEntityMetadata EntityOfMyView(const TMyView &view) {
  TvDBDEntityMetadata entity;
  entity.Name = view.Name();
  AddColumnsOf(entity, view.Fields());
  entity.BodySQL = view.Body();
  return entity;
}

namespace {

// A parameter's type as a column shows it: the type name with its size and
// precision ("decimal(10,2) unsigned"); ENUM and SET by their name alone.
QString ParamTypeText(const TMyBaseParameter &p) {
  QString text = TMyField::GetFieldTypeAsString(p.DataType);
  if (p.DataType != myftEnum && p.DataType != myftSet) {
    // A negative number means "not given", while 0 counts as given. Size 11 with precision -1 adds
    // "(11)"; a negative size adds nothing, even when there is a precision.
    if (p.DataSize >= 0 && p.DataPrec >= 0)
      text += QStringLiteral("(%1,%2)").arg(p.DataSize).arg(p.DataPrec);
    else if (p.DataSize >= 0)
      text += QStringLiteral("(%1)").arg(p.DataSize);
    if (p.Flags & mypfUnsigned)
      text += QStringLiteral(" UNSIGNED");
    if (p.Flags & mypfZeroFill)
      text += QStringLiteral(" ZEROFILL");
  }
  // Lowering comes last, so that the type name and the words added above end up in the same case.
  return text.toLower();
}

} // namespace

// Parameters become attributes in their declared order and a function's result follows as the last
// one, so a box lists (a, b, return value). A procedure gets no such line and its ReturnDataType
// stays unset.
TvDBDEntityMetadata EntityOfMyRoutine(const TMyStoredObject &routine) {
  TvDBDEntityMetadata entity;
  entity.Name = routine.Name();
  const TMyParameters *params = routine.Params();
  for (int i = 0; params && i < params->Count(); ++i) {
    const TMyParameter *p = params->GetItems(i);
    TvDBDAttributeMetadata a;
    a.Name = p->Name;
    a.DataType = ParamTypeText(*p);
    a.AttrType = atParam;
    // A function's parameters are all in.
    const TMyParamType mode = routine.IsFunction() ? myptIn : p->ParamType;
    // Any mode other than out and inout falls through to in, here and in the text below; the two
    // chains must be kept in step.
    a.ParamType = mode == myptOut ? ptOut : mode == myptInOut ? ptInOut : ptIn;
    a.ExtInfo = mode == myptOut     ? QStringLiteral("(Out)")
                : mode == myptInOut ? QStringLiteral("(InOut)")
                                    : QStringLiteral("(In)");
    entity.Attributes << a;
  }
  if (const auto *function = qobject_cast<const TMyFunction *>(&routine)) {
    TvDBDAttributeMetadata r;
    // The result has no name of its own, so this label fills the name column of the box.
    r.Name = QStringLiteral("(Return value)");
    r.DataType = ParamTypeText(function->ReturnParam());
    r.AttrType = atParam;
    r.ParamType = ptReturn;
    entity.Attributes << r;
    entity.ReturnDataType = r.DataType;
  }
  entity.BodySQL = routine.Body();
  return entity;
}

namespace {

// Numbers here are those of GetSupportedObjectList. An unknown kind gives null, which callers
// either test or pass to qobject_cast, where null stays null.
TMetaItemsCollection *CollectionOf(TMyDatabase &db, int kind) {
  switch (kind) {
  case 2:
    return db.Tables();
  case 28:
    return db.Views();
  case 26:
    return db.Procedures();
  case 27:
    return db.Functions();
  default:
    return nullptr;
  }
}

} // namespace

// Lists the names the collection holds now, in its own order; refreshing beforehand and sorting
// afterwards are the callers' work. When no server kind is set, nothing is filtered out.
QStringList MyObjectNames(TMyDatabase &db, int kind) {
  QStringList names;
  TMetaItemsCollection *collection = CollectionOf(db, kind);
  if (!collection)
    return names;
  TBaseServer *server = GetServerKind();
  for (int i = 0; i < collection->Count(); ++i) {
    TMetaNamedItem *item = collection->GetItems(i);
    if (!item)
      continue;
    // The program's own tables and what the server kind hides stay out.
    if (server && (server->IsManagerSysObject(item->Name()) || !server->IsObjVisible(item)))
      continue;
    names << item->Name();
  }
  return names;
}

// Finds one object by name and describes it. The window passes refresh as true to read the object
// anew; the thread passes false, because ReadNames has just refreshed the whole collection. An
// unknown name or kind returns false and leaves entity untouched. Errors from the server pass
// through to the caller, except for the invalid view handled below.
bool MyObjectEntity(TMyDatabase &db, TvDBDObjectType kind, const QString &name,
                    TvDBDEntityMetadata &entity, bool refresh) {
  switch (kind) {
  case vdbdTable: {
    TMyTable *table = db.Tables()->FindByName(name);
    if (!table)
      return false;
    // Without refresh a table is described as it stands; views and routines below still get
    // RefreshIfNeed in that case.
    if (refresh)
      table->Refresh();
    entity = EntityOfMyTable(*table);
    return true;
  }
  case vdbdView: {
    TMyView *view = db.Views()->FindByName(name);
    if (!view)
      return false;
    // Only the refresh is guarded: that is where the server is asked and can answer that the view
    // is invalid.
    try {
      if (refresh)
        view->Refresh();
      else
        view->RefreshIfNeed();
    } catch (const EZDatabaseError &e) {
      // A view whose tables or columns went is still a view of the
      // database; the server tells no columns of it, so its box has none.
      if (e.ErrorCode() != ER_VIEW_INVALID)
        throw;
      // Starting from a blank entity drops whatever the caller's one held, so no old columns show
      // up in the box.
      entity = TvDBDEntityMetadata();
      entity.Name = view->Name();
      entity.BodySQL = view->Body();
      return true;
    }
    entity = EntityOfMyView(*view);
    return true;
  }
  case vdbdProcedure:
  case vdbdFunction: {
    TMyStoredObject *routine = nullptr;
    // MySQL lets a procedure and a function share one name, so the kind decides which collection
    // is searched.
    if (kind == vdbdFunction)
      routine = db.Functions()->FindByName(name);
    else
      routine = db.Procedures()->FindByName(name);
    if (!routine)
      return false;
    if (refresh)
      routine->Refresh();
    else
      routine->RefreshIfNeed();
    entity = EntityOfMyRoutine(*routine);
    return true;
  }
  default:
    return false;
  }
}

// Called for the thread's own repository, which keeps its reading apart from the window's metadata
// objects; the unique_ptr hands ownership to the caller.
std::unique_ptr<TMetaRepository> TMyREThread::CreateRepository() {
  return std::make_unique<TMyRepository>();
}

// Must run before ReadEntity for the same kind, as ReadEntity relies on the details loaded here.
QStringList TMyREThread::ReadNames(int kind) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  TMetaItemsCollection *collection = db ? CollectionOf(*db, kind) : nullptr;
  if (!collection)
    return {};
  // One refresh reads every object's columns, keys or parameters in a few
  // statements.
  if (auto *refreshable = qobject_cast<TRefreshableMetaCollection *>(collection)) {
    // Called during the refresh, this passes on the thread's termination, so that a long read can
    // be told to stop between objects.
    refreshable->OnRefreshing = [this](QObject *, TMetaNamedItem *, int, bool &stop,
                                       const QVariant &) { stop = Terminated(); };
    try {
      refreshable->Refresh();
    } catch (...) {
      // The handler captures this thread, so it is removed on the failing path as well as on the
      // normal one; left in place it could be called after the thread is gone.
      refreshable->OnRefreshing = nullptr;
      throw;
    }
    refreshable->OnRefreshing = nullptr;
  }
  return MyObjectNames(*db, kind);
}

// The kind arrives as an image number and is translated to the diagram's own enumeration. If the
// database is not a MySQL one, the result is false.
bool TMyREThread::ReadEntity(int kind, const QString &name, TvDBDEntityMetadata &entity) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  return db && MyObjectEntity(*db, DiagramKindOfImage(kind), name, entity, false);
}

// Hooks the model's editing requests to this window's methods. The model learns the outcome
// through the reference arguments: created tells whether a new object exists, refresh whether the
// table should be read again. An owner that is not a widget leaves the window without a parent.
TfmVDBD::TfmVDBD(QObject *owner) : TfmBaseVDBD(qobject_cast<QWidget *>(owner)) {
  dm()->CreateRelation = [this](TvDBDModel *, bool &created, QString &, TvDBDBaseTable *parent,
                                TvDBDBaseTable *child, const QStringList &refColumns,
                                const QStringList &columns) {
    created = CreateRelation(parent, child, refColumns, columns);
  };
  // New tables through the create-table dialog; the model places the box.
  dm()->CreateTable = [this](TvDBDModel *, bool &created, QString &name) {
    created = CreateNewTable(name);
  };
  // Columns through the object editors' column dialog.
  dm()->AddTableColumn = [this](TvDBDModel *, const QString &table, bool &refresh) {
    refresh = EditColumn(table, QString());
  };
  dm()->EditTableColumn = [this](TvDBDModel *, const QString &table, const QString &column,
                                 bool &refresh) { refresh = EditColumn(table, column); };
  dm()->DropTableColumns = [this](TvDBDModel *, const QString &table, const QStringList &columns,
                                  bool &refresh) { refresh = DropTableColumns(table, columns); };
}

bool TfmVDBD::CreateNewTable(QString &name) {
  if (!CanCreateTables() || !CreateTableDialog()(ManagerDatabase(), name))
    return false;
  // The names read again: the box reads the new table from them.
  BeginMetadataCache();
  // Comes after the names were read again, so that the list is rebuilt with the new table in it.
  RefreshObjectList();
  return true;
}

// Serves both adding and editing: an empty column name stands for a new column. The explorer is
// refreshed only when the dialog reports a change, and that same answer becomes the model's
// refresh flag.
bool TfmVDBD::EditColumn(const QString &table, const QString &column) {
  const auto &dialog = ColumnDialog();
  if (!dialog || !ManagerDatabase() || !ManagerDatabase()->Active())
    return false;
  const bool changed = dialog(ManagerDatabase(), table, column);
  if (changed)
    RefreshExplorer(1);
  return changed;
}

// The result means "read the table again", not "columns dropped". It is false only when nothing
// was tried: no active connection, no columns, or no consent. Once the user has agreed it is true,
// even if the server refuses the statement or the compile window declines it.
bool TfmVDBD::DropTableColumns(const QString &tableName, const QStringList &columns) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active() || columns.isEmpty())
    return false;
  const QString question =
      GetMessageString(QStringLiteral("sAreYouSureDropSelectedFields"),
                       QStringLiteral("Are you sure you want to drop selected fields?"));
  // With no confirmation handler set, the drop does not go ahead; a missing handler counts as No.
  if (!dm()->OnConfirmation || !dm()->OnConfirmation(question))
    return false;
  TMyTable *table = db->Tables()->FindByName(tableName);
  if (!table)
    return true;
  try {
    // Read first, so that the check below sees the columns the server has now.
    table->Refresh();
    // All of them in one ALTER TABLE, so that the server takes or refuses
    // the whole drop (the last column, a column a key still needs ...):
    // one statement per column would leave the first ones dropped when a
    // later one is refused.
    QStringList clauses;
    // Columns that have gone meanwhile are skipped, as one unknown name would make the server
    // refuse the whole statement. Picking a and b when b is already gone gives ALTER TABLE t DROP
    // COLUMN a; if both are gone, nothing is sent.
    for (const QString &column : columns)
      if (table->Fields() && table->Fields()->FindByName(column))
        clauses << QStringLiteral("DROP COLUMN ") +
                       QuoteMySqlIdentifierIfNeeded(column, db->UseQuotes());
    // Through the program's commit path, as every change of the designer:
    // the compile window shows it and may decline it.
    if (!clauses.isEmpty()) {
      db->CommitDDL(QStringLiteral("ALTER TABLE %1 %2;")
                        .arg(QuoteMySqlIdentifierIfNeeded(table->Name(), db->UseQuotes()),
                             clauses.join(QStringLiteral(", "))));
      // Reached only when CommitDDL did not throw, so other windows hear of real changes alone.
      TellTableChanged(table->Name(), 4);
    }
  } catch (const ETransactionRollback &) {
    // declined in the compile window: nothing went
  } catch (const Exception &e) {
    ShowError(e.Message());
  }
  try {
    // Brings the object back in line with the server after success and failure alike. An error
    // here is swallowed, since the outcome of the drop has already been dealt with.
    table->Refresh();
  } catch (const Exception &) {
  }
  RefreshExplorer(1);
  return true;
}

// Checks that both tables can carry a foreign key, proposes the column pairs and leaves the
// creation to the foreign key dialog. The result is the dialog's answer.
bool TfmVDBD::CreateRelation(TvDBDBaseTable *parent, TvDBDBaseTable *child,
                             const QStringList &pickedRefColumns,
                             const QStringList &pickedColumns) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active() || !parent || !child)
    return false;
  TMyTable *refTable = db->Tables()->FindByName(parent->Name());
  TMyTable *table = db->Tables()->FindByName(child->Name());
  const TMySqlSupportedFeaturesPtr features = SupportedFeatures();
  // Unknown features count as supported; the table types then decide.
  bool innoDB = table && refTable && (!features || features->IsForeignKeysSupported());
  if (innoDB) {
    // The table type may have been changed elsewhere since it was last read, so both tables are
    // read before it is compared.
    table->Refresh();
    refTable->Refresh();
    innoDB = table->TableType() == TMyTableType::myttInnoDB &&
             refTable->TableType() == TMyTableType::myttInnoDB;
  }
  if (!innoDB) {
    ShowError(
        GetMessageString(QStringLiteral("sFKOnlyInnoDB"),
                         QStringLiteral("Foreign keys are supported by InnoDB table type only!")));
    return false;
  }
  // The lines picked in the parent and the child; without any, the
  // parent's key and the child's columns that carry its names. Columns that
  // are the child's own primary key are no proposal: two tables keyed by
  // "id" alike are not related by it, nor is a table to itself.
  const QStringList refColumns =
      pickedRefColumns.isEmpty() ? parent->Metadata().PrimaryKey : pickedRefColumns;
  QStringList columns = pickedColumns;
  // Only guessed columns go through these checks; picked ones are passed on as they are. With
  // parent key {customer_id} and a child keyed by id that has a customer_id column, the proposal
  // is customer_id.
  if (columns.isEmpty()) {
    for (const QString &name : refColumns)
      if (child->Metadata().AttributeByName(name))
        columns << name;
    // Column names in MySQL ignore case, so {ID} equals {id}. Order still counts: {a, b} and {b,
    // a} differ.
    const auto lower = [](QStringList names) {
      for (QString &name : names)
        name = name.toLower();
      return names;
    };
    // A partial match is dropped too: for parent key {a, b} and a child with only a, the sizes are
    // 1 and 2, and the dialog opens with no child columns proposed.
    if (columns.size() != refColumns.size() ||
        lower(columns) == lower(child->Metadata().PrimaryKey))
      columns.clear();
  }
  const auto &dialog = RelationDialogs().AddForeignKey;
  QString keyName;
  // comma text: a name may hold a comma
  const bool created = dialog && dialog(db, table->Name(), keyName, StringsToCommaText(columns),
                                        refTable->Name(), StringsToCommaText(refColumns));
  // Runs whether or not a key was created.
  RefreshExplorer(1);
  return created;
}

// Features set on the window win over those of the connected database. Null means the server is
// not known yet, and callers read that as "everything is supported".
TMySqlSupportedFeaturesPtr TfmVDBD::SupportedFeatures() const {
  if (FFeatures)
    return FFeatures;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db ? db->SupportedFeatures() : nullptr;
}

// Tables are always included and come first. A server with views but no stored routines gives {2,
// 28}; one with both gives {2, 28, 26, 27}.
QList<int> TfmVDBD::GetSupportedObjectList() const {
  QList<int> kinds = {2};
  const TMySqlSupportedFeaturesPtr features = SupportedFeatures();
  // Before the first connection the server is not known: every kind.
  if (!features || features->IsViewSupported())
    kinds << 28;
  if (!features || features->IsStoredObjSupported())
    kinds << 26 << 27;
  return kinds;
}

// Asks which kinds to read, then starts the run. A server that offers only tables leaves nothing
// to choose, so the question is skipped. OnSelectObjects, when set, takes the place of the dialog.
void TfmVDBD::ReverseEngineerCommand() {
  const QList<int> supported = GetSupportedObjectList();
  if (supported.size() > 1) {
    QList<int> selection = REngeneerObjs();
    const bool ok = OnSelectObjects ? OnSelectObjects(supported, selection)
                                    : SelectReverseEngineeringObjects(supported, selection, this);
    if (!ok || selection.isEmpty())
      return;
    // Stored only after a confirmed, non-empty choice, so a cancelled dialog leaves the previous
    // selection for next time.
    SetREngeneerObjs(selection);
  }
  StartReverseEngineering(true);
}

TREThread *TfmVDBD::CreateREThread(const QList<int> &kinds) {
  return new TMyREThread(this, ManagerDatabase(), kinds);
}

QStringList TfmVDBD::GetObjectNames(int kind) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return {};
  QStringList names;
  try {
    // Names are read only if needed here, unlike in BeginMetadataCache. An unknown kind gives a
    // null collection, which skips the refresh and yields an empty list.
    if (auto *collection = qobject_cast<TRefreshableMetaCollection *>(CollectionOf(*db, kind)))
      collection->RefreshNamesIfNeed();
    names = MyObjectNames(*db, kind);
  } catch (const Exception &) {
    // an object list that cannot be read stays empty; the diagram still works
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

// The name list is brought up to date first, so that a recently created object can be found by
// name; then the object itself is reread. Unlike in GetObjectNames, server errors reach the
// caller.
bool TfmVDBD::ReadObject(TvDBDObjectType kind, const QString &name, TvDBDEntityMetadata &entity) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return false;
  const int image = ImageOfDiagramKind(kind);
  if (auto *collection = qobject_cast<TRefreshableMetaCollection *>(CollectionOf(*db, image)))
    collection->RefreshNamesIfNeed();
  return MyObjectEntity(*db, kind, name, entity, true);
}

// Rereads the names of every supported kind unconditionally. Kinds the server lacks are not asked
// for.
void TfmVDBD::BeginMetadataCache() {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return;
  for (int kind : GetSupportedObjectList())
    if (auto *collection = qobject_cast<TRefreshableMetaCollection *>(CollectionOf(*db, kind)))
      collection->RefreshNames();
}

// Takes a different numbering from CollectionOf: 1, 30, 8 and 9 here against 2, 28, 26 and 27
// there. The two sets do not overlap, so a number from the wrong one finds nothing.
TMetaNamedItem *TfmVDBD::FindDatabaseObject(int objectType, const QString &name) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return nullptr;
  switch (objectType) {
  case 1:
    return db->Tables()->FindByName(name);
  case 30:
    return db->Views()->FindByName(name);
  case 8:
    return db->Procedures()->FindByName(name);
  case 9:
    return db->Functions()->FindByName(name);
  default:
    return nullptr;
  }
}

bool TfmVDBD::CanMaterializeVirtualRelations() const {
  const TMySqlSupportedFeaturesPtr features = SupportedFeatures();
  return !features || features->IsForeignKeysSupported();
}

// Turns a relation that exists only in the diagram into a real foreign key. The relation is given
// up only after the commit succeeded; on every earlier exit it stays and the result is false.
bool TfmVDBD::MaterializeVirtualRelation(TvDBDVirtualRelation *relation) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  TvDBDBaseTable *parent = relation ? relation->ParentBox() : nullptr;
  TvDBDBaseTable *child = relation ? relation->ChildBox() : nullptr;
  if (!db || !db->Active() || !parent || !child || !CanMaterializeVirtualRelations())
    return false;
  const QString question = GetMessageStringFmt(
      QStringLiteral("sMaterializeVRQuestion"),
      QStringLiteral("Do you want to materialize virtual relation '%s'?"), {relation->Name()});
  if (!dm()->OnConfirmation || !dm()->OnConfirmation(question))
    return false;
  // A table gone meanwhile ends it quietly.
  TMyTable *refTable = db->Tables()->FindByName(parent->Name());
  // Looking up the child only when the parent was found lets the single test below cover both
  // tables.
  TMyTable *table = refTable ? db->Tables()->FindByName(child->Name()) : nullptr;
  if (!table)
    return false;
  // The type check below needs current data, and the new key is added to a freshly read table.
  refTable->Refresh();
  table->Refresh();
  if (refTable->TableType() != TMyTableType::myttInnoDB ||
      table->TableType() != TMyTableType::myttInnoDB) {
    ShowError(
        GetMessageString(QStringLiteral("sFKOnlyInnoDB"),
                         QStringLiteral("Foreign keys are supported by InnoDB table type only!")));
    return false;
  }
  // The child's columns refer to the parent's, pair by pair.
  auto *key = qobject_cast<TMyForeignKey *>(table->ForeignKeys()->Add());
  // The key may be destroyed on the failing path before the handler below runs. The guard turns
  // null in that case, which prevents a second delete.
  QPointer<TMyForeignKey> guard(key);
  const QString refDatabase = relation->RefDatabaseName();
  try {
    key->SetName(relation->Name());
    key->SetFieldNames(relation->ChildColumns());
    // A target in the same database is stored without a database name: in shop, "shop" becomes
    // empty while "crm" is kept.
    key->SetRefDatabaseName(refDatabase.isEmpty() || refDatabase == db->Name() ? QString()
                                                                               : refDatabase);
    key->SetRefTableName(refTable->Name());
    key->SetRefFieldNames(relation->ParentColumns());
    key->Commit();
  } catch (const Exception &e) {
    // The refused key is discarded; the relation stays in the diagram.
    if (guard)
      delete guard.data();
    // Restores the table's key list from the server. A failure here must not hide the first error,
    // which is shown next.
    try {
      table->Refresh();
    } catch (const Exception &) {
    }
    ShowError(e.Message());
    return false;
  }
  RefreshExplorer(1);
  // The name is copied because it is needed after the relation has been freed.
  const QString childName = child->Name();
  TellTableChanged(childName, 7);
  // Freed before the boxes are reread, so the diagram does not show the virtual relation beside
  // the real key. The pointer must not be used from here on.
  TvDBDFloatObject::Free(relation);
  RereadTableBoxes(childName);
  return true;
}

// True only if the table's commit succeeded. The diagram is reread in either case, which also
// clears away a relation whose key was already dropped elsewhere.
bool TfmVDBD::DropForeignKey(TvDBDRelation *relation) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  TvDBDBaseTable *child = relation ? relation->ChildTable() : nullptr;
  if (!db || !db->Active() || !child)
    return false;
  // Both names are copied up front, as rereading the boxes may remove the relation they come from.
  const QString childName = child->Name(), keyName = relation->Name();
  bool dropped = false;
  if (TMyTable *table = db->Tables()->FindByName(childName)) {
    try {
      // The key is searched for in the current list; one that is gone gives index -1 and nothing
      // is sent.
      table->Refresh();
      TMyForeignKeys *keys = table->ForeignKeys();
      const int index = keys ? keys->IndexOf(keyName) : -1;
      if (index >= 0) {
        // Takes the key out of the table's list; the commit that follows carries the change to the
        // server.
        keys->Delete(index, true);
        dropped = table->Commit();
        if (dropped)
          TellTableChanged(childName, 7);
      }
    } catch (const Exception &e) {
      // The commit path put the key back; the server's text tells why.
      table->Rollback();
      ShowError(e.Message());
    }
  }
  RefreshExplorer(1);
  // The boxes read their keys again; a relation whose key went leaves.
  RereadTableBoxes(childName);
  return dropped;
}

// Writes a script for just the objects in the diagram, not the whole database. Errors go to the
// caller; an inactive connection gives an empty string.
QString TfmVDBD::DiagramScript() {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return QString();
  TMyMetaData extract;
  extract.SetManagerDatabase(db);
  QStringList tables = DiagramObjectNames(2);
  tables.sort();
  extract.SetTableList(tables);
  extract.SetViewList(DiagramObjectNames(28));
  extract.SetProcedureList(DiagramObjectNames(26));
  extract.SetFunctionList(DiagramObjectNames(27));
  // Tables come in name order: a key may name a table written later.
  extract.DisableForeignChecks = true;
  // Must match the fromUtf8 call at the end, or names and texts outside ASCII would be garbled.
  extract.SetOutputCharset(ctUtf8);
  extract.SetUseExistStream(true);
  TMemoryStream stream;
  extract.Extract(&stream);
  // The size is passed because the stream's memory is not a null-terminated string.
  return QString::fromUtf8(static_cast<const char *>(stream.Memory()), int(stream.Size()));
}

// An empty script, whether from a missing connection or from nothing to write, returns false
// without a message; only exceptions are shown.
bool TfmVDBD::ExtractMetadata() {
  QString script;
  try {
    script = DiagramScript();
  } catch (const Exception &e) {
    ShowError(e.Message());
    return false;
  }
  if (script.isEmpty())
    return false;
  // A handler, when set, receives the script instead of a new script window.
  if (OnExtractedScript)
    OnExtractedScript(script);
  else
    OpenSQLScriptWithText(script, true, true, ManagerDatabase());
  return true;
}

// To be called once the entry points it extends are set: handlers installed earlier are kept and
// called, while one assigned later without chaining would replace this one.
void RegisterDesignerWindows() {
  RegisterDesignCursors();
  if (TMyClassFactory *factory = MyClassFactory())
    factory->VDBDForm.Register<TfmVDBD>();
  TMainEntryPoints &entries = MainEntryPoints();
  entries.ToolWindowKinds.insert(6);
  // The old handler is copied into the lambda before the assignment overwrites it. Kind 6 is taken
  // here and other kinds go on to that handler, or are ignored when there was none.
  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *database,
                                                               bool newWindow) {
    if (kind == 6)
      OpenToolWindowEx(6, newWindow ? 1 : 0, database);
    else if (previous)
      previous(kind, database, newWindow);
  };
}
