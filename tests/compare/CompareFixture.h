/*
 * Lets the compare engine pair, change and script objects that exist only in memory. The metadata
 * classes send property changes through ChangeProperty, write pending changes as DDL in
 * BuildScript and keep one saved copy of each own property for RestoreState. The compare items
 * read, compare and copy these properties through PropertyOperation, and the root item joins the
 * collections of both databases to them. Tests reach all this through a driver, which builds
 * options and root for each comparison, or through TComparePair, which holds one ready-made set.
 */
#pragma once

// A small server specialisation of the compare engine for the tests: tables
// with columns and views as metadata objects that write their own DDL, the
// options of those kinds, compare items, a root item whose calculator takes
// the dependency pairs the test names, a factory and the two drivers. The
// databases work offline, so nothing needs a server.

#include "compare/engine/BaseDbComparer.h"
#include "compare/engine/MyCompareResStrs.h"

#include <QPair>

#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << '"' << s.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to stand outside
// cmpfix, next to the global Qt types. A list of a, an empty entry and b prints as {a||b}, which
// keeps empty script entries visible.
inline void PrintTo(const QStringList &l, std::ostream *os) {
  *os << '{' << l.join(QStringLiteral("|")).toStdString() << '}';
}

namespace cmpfix {

// A column has no statement of its own: its DDL is an ALTER TABLE on the table that Container()
// returns, and without a container the table name is left empty.
class TCmpColumn : public TMetaItem {
  Q_OBJECT
public:
  explicit TCmpColumn(TCollection *c = nullptr) : TMetaItem(c) { SetSubType(4); }
  QString DataType() const { return FDataType; }
  void SetDataType(const QString &v) { ChangeProperty(FDataType, v, macModify); }

protected:
  void BuildScript(QStringList &statements) override {
    // New is tested before modified, so a new column whose type has been set gives a single ADD
    // with its final type and no MODIFY after it.
    if (IsNew())
      statements << QStringLiteral("ALTER TABLE %1 ADD %2 %3;")
                        .arg(Container() ? Container()->Name() : QString(), Name(), FDataType);
    else if (Modified())
      statements << QStringLiteral("ALTER TABLE %1 MODIFY %2 %3;")
                        .arg(Container() ? Container()->Name() : QString(), Name(), FDataType);
  }
  // The name to drop comes from the caller and is not read from the object, which may carry
  // another name at that moment.
  QString BuildDropSQL(const QString &name) override {
    return QStringLiteral("ALTER TABLE %1 DROP %2;")
        .arg(Container() ? Container()->Name() : QString(), name);
  }
  // There is room for one saved type only; a second save before the restore replaces the first.
  void SaveState() override {
    TMetaItem::SaveState();
    FSavedType = FDataType;
  }
  void RestoreState() override {
    TMetaItem::RestoreState();
    FDataType = FSavedType;
  }

public:
  // Writes the field directly and not through the setter, so copying the type records no
  // modification of its own. A source of another class leaves the type as it was.
  void Assign(TPersistent *source) override {
    TMetaItem::Assign(source);
    if (auto *src = qobject_cast<TCmpColumn *>(source))
      FDataType = src->FDataType;
  }

private:
  QString FDataType, FSavedType;
};

class TCmpTable : public TMetaItem {
  Q_OBJECT
public:
  explicit TCmpTable(TCollection *c = nullptr) : TMetaItem(c) {
    SetSubType(1);
    auto *db = c ? qobject_cast<TMetaCollection *>(c) : nullptr;
    // The columns take their database from the collection that holds the table. A table created on
    // its own has no such collection, and its columns then get a null database.
    FColumns = new TMetaItemsCollection(db ? db->Database() : nullptr,
                                        CollectionItemClassOf<TCmpColumn>(), this);
    RegisterSubCollection(FColumns);
  }
  TMetaItemsCollection *Columns() const { return FColumns; }
  QString Engine() const { return FEngine; }
  // Uses macModify, the action that BuildScript looks for before it writes the ALTER statement.
  void SetEngine(const QString &v) { ChangeProperty(FEngine, v, macModify); }
  void Assign(TPersistent *source) override {
    TMetaItem::Assign(source);
    if (auto *src = qobject_cast<TCmpTable *>(source))
      FEngine = src->FEngine;
  }

protected:
  void BuildScript(QStringList &statements) override {
    TMetaItem::BuildScript(statements);
    // A new table gets its create statement alone, even if comment and engine were set on it too.
    // FullName brings in the schema where there is one, as in s2.b.
    if (IsNew()) {
      statements << QStringLiteral("CREATE TABLE %1 (id INT);").arg(FullName());
      return;
    }
    // The rename has to come first because the ALTER below already uses the new name: y renamed to
    // x gives RENAME TABLE y TO x, then ALTER TABLE x.
    if (ModifyList().ActionExists(macRename))
      statements << QStringLiteral("RENAME TABLE %1 TO %2;").arg(GetOldName(), Name());
    if (ModifyList().ActionExists(macModify))
      statements << QStringLiteral("ALTER TABLE %1 COMMENT '%2' ENGINE=%3;")
                        .arg(Name(), Comment(), FEngine);
  }
  QString BuildDropSQL(const QString &name) override {
    return QStringLiteral("DROP TABLE %1;").arg(name);
  }
  void SaveState() override {
    TMetaItem::SaveState();
    FSavedEngine = FEngine;
  }
  // The engine has to come back together with the base state, or a target table would keep the
  // value copied into it for the script.
  void RestoreState() override {
    TMetaItem::RestoreState();
    FEngine = FSavedEngine;
  }

private:
  TMetaItemsCollection *FColumns;
  QString FEngine, FSavedEngine;
};

class TCmpView : public TMetaItem {
  Q_OBJECT
public:
  explicit TCmpView(TCollection *c = nullptr) : TMetaItem(c) { SetSubType(2); }
  QString Body() const { return FBody; }
  void SetBody(const QString &v) { ChangeProperty(FBody, v, macModify); }
  void Assign(TPersistent *source) override {
    TMetaItem::Assign(source);
    if (auto *src = qobject_cast<TCmpView *>(source))
      FBody = src->FBody;
  }

protected:
  // CREATE OR REPLACE serves a new view as well as a changed one, so the two cases need no
  // separate statements.
  void BuildScript(QStringList &statements) override {
    if (IsNew() || Modified())
      statements << QStringLiteral("CREATE OR REPLACE VIEW %1 AS %2;").arg(Name(), FBody);
  }
  QString BuildDropSQL(const QString &name) override {
    return QStringLiteral("DROP VIEW %1;").arg(name);
  }
  void SaveState() override {
    TMetaItem::SaveState();
    FSavedBody = FBody;
  }
  void RestoreState() override {
    TMetaItem::RestoreState();
    FBody = FSavedBody;
  }

private:
  QString FBody, FSavedBody;
};

class TCmpDatabase : public TManagerDatabase {
  Q_OBJECT
public:
  // The schemas flag applies to tables and views alike, so a database has either both kinds in
  // schemas or neither.
  explicit TCmpDatabase(const QString &name, bool schemas = false) : TManagerDatabase(nullptr) {
    SetName(name);
    FTables = new TMetaItemsCollection(this, CollectionItemClassOf<TCmpTable>());
    FViews = new TMetaItemsCollection(this, CollectionItemClassOf<TCmpView>());
    FTables->SetNameSpaceSupported(schemas);
    FViews->SetNameSpaceSupported(schemas);
    AddCollection(FTables);
    AddCollection(FViews);
    SetWorkOffline(true);
  }
  TMetaItemsCollection *Tables() const { return FTables; }
  TMetaItemsCollection *Views() const { return FViews; }
  // Counts the calls of DoConnect, by which a test can tell whether a driver tried to connect this
  // side.
  int Connects = 0;

  // Objects as a refresh would load them: no pending creation.
  // "schema.name" with schemas.
  TCmpTable *AddTable(const QString &name, const QString &comment = QString(),
                      const QString &engine = QStringLiteral("InnoDB")) {
    // The qualified call runs the plain collection's Add, whatever a derived collection declares
    // under that name. It returns the base item type, hence the cast.
    auto *t = qobject_cast<TCmpTable *>(FTables->TCollection::Add());
    // Has to stay alive until all setters below have run; outside of it they would count as edits,
    // and the table would look modified before any comparison.
    TMetaLoadingScope loading(t);
    if (FTables->NameSpaceSupported() && name.contains(QLatin1Char('.'))) {
      // The text before the first dot is the schema and the rest is the name, so s1.a gives s1 and
      // a. In a database without schemas the dot stays part of the name.
      t->SetNameSpace(name.section(QLatin1Char('.'), 0, 0));
      t->SetName(name.section(QLatin1Char('.'), 1));
    } else {
      t->SetName(name);
    }
    t->SetComment(comment);
    t->SetEngine(engine);
    return t;
  }
  TCmpColumn *AddColumn(TCmpTable *table, const QString &name, const QString &type) {
    // The column goes into the table passed in, whichever database the method is called on, so the
    // caller has to keep source and target tables apart.
    auto *c = qobject_cast<TCmpColumn *>(table->Columns()->TCollection::Add());
    TMetaLoadingScope loading(c);
    c->SetName(name);
    c->SetDataType(type);
    return c;
  }
  TCmpView *AddView(const QString &name, const QString &body) {
    auto *v = qobject_cast<TCmpView *>(FViews->TCollection::Add());
    TMetaLoadingScope loading(v);
    v->SetName(name);
    v->SetBody(body);
    return v;
  }

protected:
  void DoConnect() override { ++Connects; }

private:
  TMetaItemsCollection *FTables;
  TMetaItemsCollection *FViews;
};

class TCmpOptions : public TdbcCompareOptions {
  Q_OBJECT
public:
  // Within a kind the order of the properties matters to the tests: a property comparer for a
  // table has the comment at index 0 and the type at index 1.
  TCmpOptions() {
    AddItems(otTableList, {piComment, piType}, {});
    AddItems(otFieldList, {piDataType, piComment});
    AddItems(otViewList, {piDefinition});
    SetParentCollection(otTableList, {otFieldList});
    Init();
  }
};

// The three operations on one text property of a fixture object.
template <class T>
QString TextProperty(TdbcPropertyOperation op, TMetaObject *source, TMetaObject *target,
                     QString (T::*get)() const, void (T::*set)(const QString &)) {
  auto *s = qobject_cast<T *>(source);
  // Reading needs the source alone, so it is dealt with before the target is looked at.
  if (op == poGetValue)
    return (s->*get)();
  auto *t = qobject_cast<T *>(target);
  // The answer is a text because all three operations share one return type: T means equal, an
  // empty string means different. Other operations fall through to the copy below, which uses the
  // public setter so that the change is recorded for BuildScript.
  if (op == poIsEqual)
    return (s->*get)() == (t->*get)() ? QStringLiteral("T") : QString();
  (t->*set)((s->*get)());
  return QString();
}

class TCmpColumnItem : public TdbcCompareItem {
  Q_OBJECT
public:
  explicit TCmpColumnItem(TCollection *c = nullptr) : TdbcCompareItem(c) {}
  bool IsSubCollectionsHolder() const override { return false; }
  QString PropertyOperation(TdbcPropertyOperation op, TMetaObject *source, TMetaObject *target,
                            TdbcPropertyIndex property) override {
    // The base class handles the other properties, among them the comment that the options also
    // list for columns.
    if (property != piDataType)
      return TdbcCompareItem::PropertyOperation(op, source, target, property);
    return TextProperty(op, source, target, &TCmpColumn::DataType, &TCmpColumn::SetDataType);
  }
};

class TCmpTableItem : public TdbcCompareItem {
  Q_OBJECT
public:
  explicit TCmpTableItem(TCollection *c = nullptr) : TdbcCompareItem(c) {}
  bool IsSubCollectionsHolder() const override { return true; }
  QStringList SchemaChanges; // "old>new" per copy moved to another schema
  // Only notes the move and leaves the object alone. A copy taken from s1 to s2 adds the entry
  // s1>s2.
  void ChangeObjectSchema(TMetaObject *, const QString &from, const QString &to) override {
    SchemaChanges << from + QLatin1Char('>') + to;
  }
  void CreateSubCollections() override {
    TdbcCompareItem::CreateSubCollections();
    // A table that exists on one side only has no object on the other. The cast then gives null,
    // and the column collection is created with a null side, which makes every column one-sided
    // too.
    auto columns = [this](TdbcWhose w) {
      auto *t = qobject_cast<TCmpTable *>(GetMetaItem(w));
      return t ? t->Columns() : nullptr;
    };
    SubCollections()->AddCollection(DbcItemClassOf<TCmpColumnItem>(), otFieldList, columns(hSource),
                                    columns(hTarget));
  }
  QString PropertyOperation(TdbcPropertyOperation op, TMetaObject *source, TMetaObject *target,
                            TdbcPropertyIndex property) override {
    // For a table, piType means the storage engine; the comment is left to the base class.
    if (property != piType)
      return TdbcCompareItem::PropertyOperation(op, source, target, property);
    return TextProperty(op, source, target, &TCmpTable::Engine, &TCmpTable::SetEngine);
  }
};

class TCmpViewItem : public TdbcCompareItem {
  Q_OBJECT
public:
  explicit TCmpViewItem(TCollection *c = nullptr) : TdbcCompareItem(c) {}
  bool IsSubCollectionsHolder() const override { return false; }
  QString PropertyOperation(TdbcPropertyOperation op, TMetaObject *source, TMetaObject *target,
                            TdbcPropertyIndex property) override {
    // The definition of a view is its body text, compared as it stands by TextProperty.
    if (property != piDefinition)
      return TdbcCompareItem::PropertyOperation(op, source, target, property);
    return TextProperty(op, source, target, &TCmpView::Body, &TCmpView::SetBody);
  }
};

// Dependency pairs by name: (dependant, depended-on) of each side.
struct TCmpPairs {
  QList<QPair<QString, QString>> Source, Target;
};

class TCmpDepsCalculator : public TdbcDepsCalculator {
public:
  TCmpDepsCalculator(TdbcDatabaseItem *root, const TCmpPairs *pairs)
      : TdbcDepsCalculator(root), FPairs(pairs) {}

protected:
  // Turns the named pairs of one side into objects of that side's database. Without pairs, or with
  // a database of another class, the list stays empty and no dependency is known.
  void FillDependencies(TdbcDepsCalculatorItems *list, TdbcWhose whose) override {
    auto *db = qobject_cast<TCmpDatabase *>(DBItem()->Database(whose));
    if (!db || !FPairs)
      return;
    // Tables are searched before views, so a name used by both means the table. A name found in
    // neither gives null, which is passed on as it is.
    auto find = [db](const QString &name) -> TMetaObject * {
      if (TMetaObject *t = db->Tables()->FindByName(name))
        return t;
      return db->Views()->FindByName(name);
    };
    for (const auto &p : whose == hSource ? FPairs->Source : FPairs->Target)
      list->Add(find(p.first), otUnknown, find(p.second), otUnknown);
  }

private:
  // Not owned: it points to the pairs held by the driver or the test, which must outlive the
  // calculator.
  const TCmpPairs *FPairs;
};

class TCmpDatabaseItem : public TdbcDatabaseItem {
  Q_OBJECT
public:
  TCmpDatabaseItem(TManagerDatabase *s, TManagerDatabase *t, TdbcCompareOptions *o,
                   const TCmpPairs *pairs = nullptr)
      : TdbcDatabaseItem(s, t, o), Pairs(pairs) {}
  // May be null, as it is for a root created without the last argument; the calculator then adds
  // no dependencies.
  const TCmpPairs *Pairs;
  int AfterRefreshCalls = 0;

  // The order is relied on elsewhere: tables are added first and views second, and the tests fetch
  // them by index 0 and 1. Either database may be missing, which passes null for its side.
  void CreateSubCollections() override {
    TdbcDatabaseItem::CreateSubCollections();
    auto *s = qobject_cast<TCmpDatabase *>(Database(hSource));
    auto *t = qobject_cast<TCmpDatabase *>(Database(hTarget));
    SubCollections()->AddCollection(DbcItemClassOf<TCmpTableItem>(), otTableList,
                                    s ? s->Tables() : nullptr, t ? t->Tables() : nullptr);
    SubCollections()->AddCollection(DbcItemClassOf<TCmpViewItem>(), otViewList,
                                    s ? s->Views() : nullptr, t ? t->Views() : nullptr);
  }
  std::unique_ptr<TdbcDepsCalculator> CreateDepsCalculator() override {
    return std::make_unique<TCmpDepsCalculator>(this, Pairs);
  }
  void AfterRefresh() override { ++AfterRefreshCalls; }
  // The ordinary statements in the calculator's order: drops, creates, alters.
  void DoSortDependenciesByPositions(TdbcDirection direction, const TdbcSortedItems &,
                                     TdbcDepsCalculator *calculator) override {
    // The order is taken from the side whose state is to be reached: the source when the target is
    // changed to match it, otherwise the target.
    const TdbcSortedItems *sorted =
        calculator->GetSortedItems(direction == dSource2Target ? hSource : hTarget);
    // The script type is the inner loop, so the drop, create and alter statements of one item are
    // all emitted before those of the next.
    for (int i = 0; i < sorted->Count(); ++i)
      for (TdbcScriptType type : {soDrop, soCreate, soAlter})
        EmitItemScripts(type, sorted->Get(i), direction);
  }
};

class TCmpFactory : public TComparerClassFactory {
public:
  // Compares the exact meta-object, so a class derived from TCmpTable is not recognised and gets
  // null. A new metadata class needs an entry here and in MetaToDbcObjectType.
  TdbcCompareItemClass MetaToDbcItemType(const QMetaObject *m) const override {
    if (m == &TCmpTable::staticMetaObject)
      return DbcItemClassOf<TCmpTableItem>();
    if (m == &TCmpView::staticMetaObject)
      return DbcItemClassOf<TCmpViewItem>();
    if (m == &TCmpColumn::staticMetaObject)
      return DbcItemClassOf<TCmpColumnItem>();
    return nullptr;
  }
  TdbcObjectType MetaToDbcObjectType(const QMetaObject *m) const override {
    if (m == &TCmpTable::staticMetaObject)
      return otTableList;
    if (m == &TCmpView::staticMetaObject)
      return otViewList;
    if (m == &TCmpColumn::staticMetaObject)
      return otFieldList;
    return otUnknown;
  }
};

class TCmpDatabaseComparer : public TDatabaseComparer {
  Q_OBJECT
public:
  TCmpPairs Pairs;
  // Called on the fresh options of each comparison.
  std::function<void(TdbcCompareOptions *)> OnOptions;

protected:
  void CreateCompareItems() override {
    // The options come first because the root item is given a plain pointer to them, and OnOptions
    // runs in between so that the root starts with the test's settings. Settings made on the
    // options of an earlier run are gone, so lasting ones belong in OnOptions.
    FCompareOptions = std::make_unique<TCmpOptions>();
    if (OnOptions)
      OnOptions(FCompareOptions.get());
    FDatabaseItem = TdbcDatabaseItem::Make<TCmpDatabaseItem>(SourceDatabase(), TargetDatabase(),
                                                             FCompareOptions.get(), &Pairs);
  }
  std::unique_ptr<TComparerClassFactory> CreateFactory() override {
    return std::make_unique<TCmpFactory>();
  }
};

class TCmpObjectsComparer : public TObjectsComparer {
protected:
  std::unique_ptr<TComparerClassFactory> CreateFactory() override {
    return std::make_unique<TCmpFactory>();
  }
  TdbcCompareCollectionClass GetItemsCollectionClass() override { return nullptr; }
  std::unique_ptr<TdbcCompareOptions> CreateCompareOptions() override {
    return std::make_unique<TCmpOptions>();
  }
};

// Installs the MySQL texts (as start-up does) for the test's lifetime.
struct TTextsInstalled {
  // Has to run before anything builds texts from these names, such as the list of different
  // properties or the progress messages.
  TTextsInstalled() { SetCompareInfoProviders(&TMyCompareConsts::staticMetaObject); }
};

// Two offline databases with a root item and options over them.
struct TComparePair {
  // The order of the members matters. They are initialised from top to bottom, so the texts are in
  // place first and the root is built last from everything above it; on destruction the root goes
  // first, while the databases and options it points to still exist.
  TTextsInstalled texts;
  TCmpDatabase source{QStringLiteral("src")};
  TCmpDatabase target{QStringLiteral("tgt")};
  TCmpPairs pairs;
  TCmpOptions options;
  std::unique_ptr<TCmpDatabaseItem> root =
      TdbcDatabaseItem::Make<TCmpDatabaseItem>(&source, &target, &options, &pairs);

  // The index follows the order in which TCmpDatabaseItem::CreateSubCollections adds the kinds.
  TdbcCompareItemsCollection *Tables() const { return root->SubCollections()->GetItem(0); }
  TdbcCompareItemsCollection *Views() const { return root->SubCollections()->GetItem(1); }
  // Statement texts of the final script of a direction.
  QStringList Final(TdbcDirection d) const {
    QStringList out;
    for (int i = 0; i < root->FinalScript(d).Count(); ++i)
      out << root->FinalScript(d).GetItem(i)->ScriptText();
    return out;
  }
};

} // namespace cmpfix
