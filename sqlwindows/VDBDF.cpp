#include "sqlwindows/VDBDF.h"

#include "appcore/BaseServer.h"
#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "appcore/MyClassFactory.h"
#include "frames/BaseDBDependF.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "shell/MainEntryPoints.h"

TvDBDEntityMetadata EntityOfMyTable(const TMyTable &table) {
  TvDBDEntityMetadata entity;
  entity.Name = table.Name();
  TMyFields *fields = table.Fields();
  for (int i = 0; fields && i < fields->Count(); ++i) {
    const TMyField *f = fields->GetItems(i);
    TvDBDAttributeMetadata a;
    a.Name = f->Name();
    a.DataType = f->TypeAsIs().isEmpty() ? f->TypeAsString() : f->TypeAsIs();
    a.Nullable = !(f->Flags() & myffNotNull);
    a.AutoIncrement = (f->Flags() & myffAutoIncrement) != 0;
    entity.Attributes << a;
  }
  TMyIndices *indices = table.Indices();
  for (int i = 0; indices && i < indices->Count(); ++i) {
    const TMyIndex *index = indices->GetItems(i);
    QStringList columns;
    for (const TMyIndexPart &part : index->Parts())
      columns << part.FieldName;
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
  const QString database = db ? db->SchemaName() : QString();
  for (int i = 0; keys && i < keys->Count(); ++i) {
    const TMyForeignKey *key = keys->GetItems(i);
    // A key to a table of another database has no box on this diagram.
    if (!key->RefDatabaseName().isEmpty() && key->RefDatabaseName() != database)
      continue;
    entity.ForeignKeys << TvDBDForeignKeyMetadata{key->Name(), key->FieldNames(),
                                                  key->RefTableName(), key->RefFieldNames()};
  }
  return entity;
}

namespace {

// The database's tables, the program's own system tables left out.
QStringList TableNames(TMyTables *tables) {
  QStringList names;
  TBaseServer *server = GetServerKind();
  for (int i = 0; i < tables->Count(); ++i) {
    const QString name = tables->GetItems(i)->Name();
    if (!server || !server->IsManagerSysObject(name))
      names << name;
  }
  return names;
}

} // namespace

std::unique_ptr<TMetaRepository> TMyREThread::CreateRepository() {
  return std::make_unique<TMyRepository>();
}

QStringList TMyREThread::ReadNames() {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  if (!db)
    return {};
  TMyTables *tables = db->Tables();
  // One refresh reads every table's columns and keys in a few statements.
  tables->OnRefreshing = [this](QObject *, TMetaNamedItem *, int, bool &stop, const QVariant &) {
    stop = Terminated();
  };
  try {
    tables->Refresh();
  } catch (...) {
    tables->OnRefreshing = nullptr;
    throw;
  }
  tables->OnRefreshing = nullptr;
  return TableNames(tables);
}

bool TMyREThread::ReadEntity(const QString &name, TvDBDEntityMetadata &entity) {
  auto *db = qobject_cast<TMyDatabase *>(Database());
  TMyTable *table = db ? db->Tables()->FindByName(name) : nullptr;
  if (!table)
    return false;
  entity = EntityOfMyTable(*table);
  return true;
}

TfmVDBD::TfmVDBD(QObject *owner) : TfmBaseVDBD(qobject_cast<QWidget *>(owner)) {}

TREThread *TfmVDBD::CreateREThread() {
  return new TMyREThread(this, ManagerDatabase());
}

QStringList TfmVDBD::GetObjectNames() {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return {};
  QStringList names;
  try {
    db->Tables()->RefreshNamesIfNeed();
    names = TableNames(db->Tables());
  } catch (const Exception &) {
    // an object list that cannot be read stays empty; the diagram still works
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

bool TfmVDBD::ReadEntity(const QString &name, TvDBDEntityMetadata &entity) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return false;
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(name);
  if (!table)
    return false;
  table->Refresh();
  entity = EntityOfMyTable(*table);
  return true;
}

void TfmVDBD::BeginMetadataCache() {
  if (auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase()); db && db->Active())
    db->Tables()->RefreshNames();
}

void RegisterDesignerWindows() {
  RegisterDesignCursors();
  if (TMyClassFactory *factory = MyClassFactory())
    factory->VDBDForm.Register<TfmVDBD>();
  TMainEntryPoints &entries = MainEntryPoints();
  entries.ToolWindowKinds.insert(6);
  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *database,
                                                               bool newWindow) {
    if (kind == 6)
      OpenToolWindowEx(6, newWindow ? 1 : 0, database);
    else if (previous)
      previous(kind, database, newWindow);
  };
}
