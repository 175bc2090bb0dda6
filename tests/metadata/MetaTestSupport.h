#pragma once

// Small real implementations of the framework's extension points for the
// tests: a clock that only moves when told, a loader that serves a table of
// names and can fail, an object with its own script builder, a database
// that records the batches it runs, and a stand-in for the DDL confirmation.

#include "metadata/BaseMeta.h"
#include "metadata/BaseSqlParser.h"

#include <QMap>

#include <memory>

class TFakeClock : public IMetaClock {
public:
  qint64 NowMs() const override { return FNow; }
  void Advance(qint64 ms) { FNow += ms; }

private:
  qint64 FNow = 1000000;
};

// Installs a fake clock for the lifetime of the object.
class TFakeClockScope {
public:
  TFakeClockScope() : FClock(std::make_shared<TFakeClock>()) { FOld = SetMetaClock(FClock); }
  ~TFakeClockScope() { SetMetaClock(FOld); }
  TFakeClock &Clock() { return *FClock; }

private:
  std::shared_ptr<TFakeClock> FClock;
  std::shared_ptr<IMetaClock> FOld;
};

class TFakeLoader : public IMetaCollectionLoader {
public:
  QList<TMetaNameEntry> Names;
  QMap<QString, QString> Comments; // name -> comment set by LoadObject
  QStringList FailingObjects;      // LoadObject raises for these
  bool FailNames = false;
  int NamesCalls = 0;
  int ObjectCalls = 0;

  QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &) override {
    ++NamesCalls;
    if (FailNames)
      throw Exception(QStringLiteral("Access denied for the object list"));
    return Names;
  }
  void LoadObject(TRefreshableMetaCollection &, TMetaNamedItem &item) override {
    ++ObjectCalls;
    if (FailingObjects.contains(item.Name()))
      throw Exception(QStringLiteral("Cannot read %1").arg(item.Name()));
    if (auto *obj = qobject_cast<TMetaObject *>(&item))
      obj->SetComment(Comments.value(item.Name()));
  }
  void SetNames(const QStringList &names) {
    Names.clear();
    for (const QString &n : names)
      Names.append({n, QString(), 1});
  }
};

// A table-like object whose script builder writes one statement per action.
class TTestObject : public TMetaItem {
  Q_OBJECT
public:
  explicit TTestObject(TCollection *collection = nullptr) : TMetaItem(collection) { SetSubType(1); }
  int ScriptCalls = 0;
  bool ScriptingSeen = false;

protected:
  void BuildScript(QStringList &statements) override {
    ++ScriptCalls;
    ScriptingSeen = Scripting();
    TMetaItem::BuildScript(statements); // drops of sub-items
    const TModifyList &list = ModifyList();
    for (int i = 0; i < list.Count(); ++i) {
      switch (list.Items(i).Action) {
      case macCreate:
        statements << QStringLiteral("CREATE TABLE %1 (id INT);").arg(Name());
        break;
      case macRename:
        statements << QStringLiteral("RENAME TABLE %1 TO %2;").arg(list.Items(i).OldName, Name());
        break;
      case macModify:
        statements << QStringLiteral("ALTER TABLE %1 COMMENT '%2';").arg(Name(), Comment());
        break;
      default:
        break;
      }
    }
  }
  QString BuildDropSQL(const QString &objectName) override {
    return QStringLiteral("DROP TABLE %1;").arg(objectName);
  }
  QString DoGetDefinition() const override {
    return QStringLiteral("CREATE TABLE %1 (id INT)").arg(NameForDef());
  }
};

// A database that records its batches; fails while FailWith is set.
class TTestDatabase : public TManagerDatabase {
  Q_OBJECT
public:
  explicit TTestDatabase(TCollection *collection = nullptr) : TManagerDatabase(collection) {
    auto *objects = new TMetaItemsCollection(this, CollectionItemClassOf<TTestObject>());
    AddCollection(objects);
    FObjects = objects;
  }
  TMetaItemsCollection *Objects() const { return FObjects; }
  QStringList Batches;
  QString FailWith;
  int Connects = 0;

  void ExecBatch(const QString &sql) override {
    if (!FailWith.isEmpty())
      throw Exception(FailWith);
    Batches << sql;
  }

protected:
  void DoConnect() override { ++Connects; }

private:
  TMetaItemsCollection *FObjects;
};

// Stands in for the DDL confirmation while it lives: keeps every batch a
// commit shows, with the executor and database it came with, then runs the
// batch, declines it, or only records it.
class TDdlHookCapture {
public:
  enum TAnswer { Run, Decline, RecordOnly };
  explicit TDdlHookCapture(TAnswer answer) {
    SetDDLExecutionHook(
        [this, answer](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database) {
          Shown << sql;
          Executors << &batch;
          Databases << database;
          if (answer == Run)
            batch.ExecuteBatch(sql);
          else if (answer == Decline)
            throw ETransactionRollback();
        });
  }
  ~TDdlHookCapture() { SetDDLExecutionHook(nullptr); }
  TDdlHookCapture(const TDdlHookCapture &) = delete;
  TDdlHookCapture &operator=(const TDdlHookCapture &) = delete;

  QStringList Shown;
  QList<IDDLBatchExecutor *> Executors;
  QList<TMetaDatabase *> Databases;
};

// Runs the text through the script as a UTF-8 source.
inline bool RunScriptText(TBaseScript &script, const QString &text) {
  TMemoryStream s;
  const QByteArray b = text.toUtf8();
  s.Write(b.constData(), b.size());
  s.SetPosition(0);
  return script.ExecuteScript(&s, ctUtf8);
}
