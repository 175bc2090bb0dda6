#pragma once

// The designer window of MySQL: tables, views, procedures and functions
// come from the metadata model of the window's database (the worker's own
// copy for reverse engineering): tables with their columns, primary,
// unique and plain keys and their foreign keys, views with their columns,
// routines with their parameters.

#include "sqlwindows/BaseVDBDF.h"

#include "sqllang/MySqlSupportedFeatures.h"

class TMyDatabase;
class TMyStoredObject;
class TMyTable;
class TMyView;

// The diagram's description of a table, a view and a routine.
TvDBDEntityMetadata EntityOfMyTable(const TMyTable &table);
TvDBDEntityMetadata EntityOfMyView(const TMyView &view);
TvDBDEntityMetadata EntityOfMyRoutine(const TMyStoredObject &routine);
// The names of a database's objects of a kind (object images 2, 28, 26,
// 27), in collection order, without the program's own tables and the
// objects the server kind hides.
QStringList MyObjectNames(TMyDatabase &db, int kind);
// One object's metadata: false when the database has no such object.
bool MyObjectEntity(TMyDatabase &db, TvDBDObjectType kind, const QString &name,
                    TvDBDEntityMetadata &entity, bool refresh);

class TMyREThread : public TREThread {
  Q_OBJECT
public:
  using TREThread::TREThread;

protected:
  std::unique_ptr<TMetaRepository> CreateRepository() override;
  QStringList ReadNames(int kind) override;
  bool ReadEntity(int kind, const QString &name, TvDBDEntityMetadata &entity) override;
};

class TfmVDBD : public TfmBaseVDBD {
  Q_OBJECT
public:
  // The owner is the class factory's argument: a window or nothing.
  explicit TfmVDBD(QObject *owner = nullptr);

  // Tables, then views when the server has them, then procedures and
  // functions when it has stored routines.
  QList<int> GetSupportedObjectList() const override;
  // With more kinds than tables the "Select objects" dialog asks first.
  void ReverseEngineerCommand() override;
  // The diagram's tables (sorted), views, procedures and functions as one
  // script, foreign-key checks off while it runs.
  QString DiagramScript();
  bool ExtractMetadata() override;
  // The server's capabilities (those of the database unless set; tests set
  // a server of their choice).
  TMySqlSupportedFeaturesPtr SupportedFeatures() const;
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr features) {
    FFeatures = std::move(features);
  }
  // Answers the "Select objects" dialog when set (tests): true for OK, with
  // the ticked kinds in the selection.
  std::function<bool(const QList<int> &supported, QList<int> &selection)> OnSelectObjects;

protected:
  TREThread *CreateREThread(const QList<int> &kinds) override;
  QStringList GetObjectNames(int kind) override;
  bool ReadObject(TvDBDObjectType kind, const QString &name, TvDBDEntityMetadata &entity) override;
  void BeginMetadataCache() override;
  TMetaNamedItem *FindDatabaseObject(int objectType, const QString &name) override;
  // A foreign key drawn from the child to the parent: both must be InnoDB
  // tables ("Foreign keys are supported by InnoDB table type only!"); the
  // foreign-key dialog opens with the lines picked in the parent and the
  // child, else with the parent's key and the child's columns of the same
  // names.
  bool CreateRelation(TvDBDBaseTable *parent, TvDBDBaseTable *child,
                      const QStringList &refColumns = {}, const QStringList &columns = {});
  bool DropForeignKey(TvDBDRelation *relation) override;
  // The create-table dialog; true when a table was made (its name in
  // name), and the object list then shows it.
  bool CreateNewTable(QString &name);
  // The column dialog for a new (empty name) or a named column; true when
  // the table changed.
  bool EditColumn(const QString &table, const QString &column);
  // "Are you sure you want to drop selected fields?", then the columns go
  // in one commit of their table; the server's refusal is shown and the
  // table stays as it was. True unless the question was answered No.
  bool DropTableColumns(const QString &table, const QStringList &columns);

public:
  // Servers with foreign keys: asks "Do you want to materialize virtual
  // relation '%s'?", then adds the key to the child table (both tables
  // InnoDB) and commits it; a refused key is shown and the virtual
  // relation stays.
  bool CanMaterializeVirtualRelations() const override;
  bool MaterializeVirtualRelation(TvDBDVirtualRelation *relation) override;

private:
  TMySqlSupportedFeaturesPtr FFeatures;
};

// Binds the Visual Database Designer command at start-up: the class factory
// makes the MySQL window, and tool windows of kind 6 open it.
void RegisterDesignerWindows();
