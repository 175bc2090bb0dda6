#include "compare/MyDatabaseComparer.h"

#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "sqllang/SqlTextRoutines.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Flag(bool value) {
  return value ? QStringLiteral("T") : QString();
}

TMyDatabase *MyDatabaseOf(TMetaObject *object) {
  return object ? qobject_cast<TMyDatabase *>(object->OwnerDatabase()) : nullptr;
}

TMySqlSupportedFeaturesPtr FeaturesOf(TMetaObject *object) {
  TMyDatabase *db = MyDatabaseOf(object);
  TMySqlSupportedFeaturesPtr features = db ? db->SupportedFeatures() : nullptr;
  if (!features)
    throw EDbComparerError(QStringLiteral("The database of %1 is not connected.")
                               .arg(object ? object->Name() : QString()));
  return features;
}

// The text without "`db`." qualifiers of the named database.
QString WithoutDatabaseName(QString text, const QString &database) {
  if (!database.isEmpty())
    text.replace(QuoteMySqlIdentifier(database) + QLatin1Char('.'), QString());
  return text;
}

// The text without its DEFINER clause.
QString WithoutDefiner(QString text) {
  static const QRegularExpression definer(
      QStringLiteral("\\s*DEFINER\\s*=\\s*(`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s@]+)"
                     "\\s*@\\s*(`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s]+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = definer.match(text);
  if (m.hasMatch() && m.capturedStart() < 64)
    text.replace(m.capturedStart(), m.capturedLength(), QString());
  return text;
}

QString TrimmedLines(const QString &text) {
  QStringList lines = QString(text).replace(kCrLf, QStringLiteral("\n")).split(QLatin1Char('\n'));
  for (QString &line : lines) {
    while (!line.isEmpty() && line.back().isSpace())
      line.chop(1);
  }
  return lines.join(QLatin1Char('\n')).trimmed();
}

// A compound statement the mariadb client and the script runner read as one.
QString Delimited(const QString &statement) {
  QString delimiter = QStringLiteral("$$");
  while (statement.contains(delimiter))
    delimiter += QLatin1Char('$');
  return QStringLiteral("DELIMITER ") + delimiter + kCrLf + statement + kCrLf + delimiter + kCrLf +
         QStringLiteral("DELIMITER ;");
}

QString WithSemicolon(QString text) {
  text = text.trimmed();
  if (!text.endsWith(QLatin1Char(';')))
    text += QLatin1Char(';');
  return text;
}

// --- the parts of a table ---------------------------------------------------------------

struct TTableParts {
  QStringList Columns;                 // names in order
  QHash<QString, QString> Clause;      // by lower-case name: the column clause
  QHash<QString, QString> Indexes;     // by name (PRIMARY for the primary key): ADD clause
  QHash<QString, QString> ForeignKeys; // by name: the constraint clause
  QString Options;
};

QString IndexKey(TMyIndex *index) {
  return index->Primary() ? QStringLiteral("PRIMARY") : index->Name();
}

TTableParts PartsOf(TMyTable *table, bool disableAutoincrement) {
  table->RefreshIfNeed();
  const TMySqlSupportedFeaturesPtr features = FeaturesOf(table);
  const QString database = MyDatabaseOf(table)->Name();
  TTableParts parts;
  TMyFieldDefOptions options = TMyFieldDefOptions::ForDatabase(MyDatabaseOf(table));
  options.ExcludePrimaryKey = true;
  options.ExcludeUnique = true;
  for (int i = 0; i < table->Fields()->Count(); ++i) {
    TMyField *field = table->Fields()->GetItems(i);
    parts.Columns << field->Name();
    parts.Clause.insert(field->Name().toLower(),
                        TMyDefinitionBuilder::GetAlterFieldScript(*field, *features, options));
  }
  for (int i = 0; i < table->Indices()->Count(); ++i) {
    TMyIndex *index = table->Indices()->GetItems(i);
    parts.Indexes.insert(IndexKey(index),
                         TMyDefinitionBuilder::GetCreateIndexDefinition(*index, *features, true));
  }
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
    TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
    parts.ForeignKeys.insert(
        key->Name(),
        WithoutDatabaseName(TMyDefinitionBuilder::GetForeignKeyClause(*key, *features), database));
  }
  QString text = TMyDefinitionBuilder::GetTableOptionsText(*table, *features);
  if (disableAutoincrement) {
    static const QRegularExpression counter(QStringLiteral("\\s*AUTO_INCREMENT\\s*=\\s*\\d+"),
                                            QRegularExpression::CaseInsensitiveOption);
    text.remove(counter);
  }
  parts.Options = text.trimmed();
  return parts;
}

// The common columns that keep their relative order: the longest common
// subsequence of the two orders (lower case); the others are moved.
QSet<QString> UnmovedColumns(const QStringList &want, const QStringList &have) {
  QStringList a, b;
  for (const QString &c : want)
    if (have.contains(c, Qt::CaseInsensitive))
      a << c.toLower();
  for (const QString &c : have)
    if (want.contains(c, Qt::CaseInsensitive))
      b << c.toLower();
  const int n = int(a.size()), m = int(b.size());
  std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
  for (int i = n - 1; i >= 0; --i)
    for (int j = m - 1; j >= 0; --j)
      len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
  QSet<QString> kept;
  for (int i = 0, j = 0; i < n && j < m;) {
    if (a[i] == b[j]) {
      kept.insert(a[i]);
      ++i;
      ++j;
    } else if (len[i + 1][j] >= len[i][j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  return kept;
}

QString Position(const QStringList &columns, const QString &name) {
  const int at = int(columns.indexOf(name));
  return at <= 0 ? QStringLiteral(" FIRST")
                 : QStringLiteral(" AFTER ") + QuoteMySqlIdentifier(columns.at(at - 1));
}

bool DisableAutoincrementOf(TdbcCompareItem *item) {
  TdbcDatabaseItem *root = item->DatabaseItem();
  auto *options = root ? qobject_cast<TnewMyCompareOptions *>(root->CompareOptions()) : nullptr;
  return !options || options->DisableAutoincrement();
}

// The rank of a kind in the ordinary part of the script.
int KindRank(const TdbcCompareItem *item) {
  if (qobject_cast<const TMyTableItem *>(item))
    return 0;
  if (qobject_cast<const TMyProcedureItem *>(item) || qobject_cast<const TMyFunctionItem *>(item))
    return 1;
  if (qobject_cast<const TMyViewItem *>(item))
    return 2;
  return 3;
}

} // namespace

// --- options -----------------------------------------------------------------------------

TnewMyCompareOptions::TnewMyCompareOptions() {
  for (TdbcObjectType kind :
       {otTableList, otViewList, otProcedureList, otFunctionList, otTriggerList, otEventList})
    AddItems(kind, {piDefinition});
  Init();
}

// --- the base item -----------------------------------------------------------------------

QString TMyCompareItem::DatabaseNameOf(TMetaObject *object) {
  TMetaDatabase *db = object ? object->OwnerDatabase() : nullptr;
  return db ? db->Name() : QString();
}

QString TMyCompareItem::NormalDefinition(TMetaObject *object) {
  object->RefreshIfNeed();
  return TrimmedLines(
      WithoutDatabaseName(WithoutDefiner(object->GetDefinition()), DatabaseNameOf(object)));
}

QString TMyCompareItem::CreateStatement(TMetaObject *object) {
  object->RefreshIfNeed();
  const QString text =
      WithoutDatabaseName(WithoutDefiner(object->GetDefinition()), DatabaseNameOf(object))
          .trimmed();
  return Delimited(text);
}

QString TMyCompareItem::PropertyOperation(TdbcPropertyOperation operation, TMetaObject *source,
                                          TMetaObject *target, TdbcPropertyIndex property) {
  if (property != piDefinition)
    return TdbcCompareItem::PropertyOperation(operation, source, target, property);
  switch (operation) {
  case poGetValue:
    return NormalDefinition(source);
  case poIsEqual:
    return Flag(NormalDefinition(source) == NormalDefinition(target));
  case poAssign:
    // the statements are written from both objects; the target stays as loaded
    return QString();
  }
  return QString();
}

void TMyCompareItem::AddDropScript(TMetaObject *object, TdbcDirection direction) {
  if (object)
    GetScript(direction)->Add(DropStatement(object), soDrop, DropPosition(), 0);
}

void TMyCompareItem::AddCopyCreateScript(TMetaItemsCollection *, TMetaObject *object,
                                         const QString &, TdbcDirection direction) {
  // The object may be the changed side's own (a recreation): the wanted
  // definition is always the other side's.
  TMetaObject *wanted = GetRelativeMetaItem(hSource, direction);
  if (!wanted)
    wanted = object;
  if (wanted)
    GetScript(direction)->Add(CreateStatement(wanted), soCreate, CreatePosition(), 0);
}

// --- tables ------------------------------------------------------------------------------

QString TMyTableItem::NormalDefinition(TMetaObject *object) {
  auto *table = qobject_cast<TMyTable *>(object);
  if (!table)
    return QString();
  const TTableParts parts = PartsOf(table, DisableAutoincrementOf(this));
  QStringList text;
  for (const QString &c : parts.Columns)
    text << parts.Clause.value(c.toLower());
  QStringList indexes = parts.Indexes.values(), keys = parts.ForeignKeys.values();
  indexes.sort();
  keys.sort();
  return (text + indexes + keys).join(QLatin1Char('\n')) + QLatin1Char('\n') + parts.Options;
}

QString TMyTableItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP TABLE IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyTableItem::CreateStatement(TMetaObject *object) {
  auto *table = qobject_cast<TMyTable *>(object);
  const TTableParts parts = PartsOf(table, DisableAutoincrementOf(this));
  QStringList lines;
  for (const QString &c : parts.Columns)
    lines << QStringLiteral("  ") + parts.Clause.value(c.toLower());
  QStringList indexes;
  for (int i = 0; i < table->Indices()->Count(); ++i)
    indexes << QStringLiteral("  ") + parts.Indexes.value(IndexKey(table->Indices()->GetItems(i)));
  return QStringLiteral("CREATE TABLE ") + QuoteMySqlIdentifier(table->Name()) +
         QStringLiteral(" (") + kCrLf + (lines + indexes).join(QStringLiteral(",") + kCrLf) +
         kCrLf + QStringLiteral(")") +
         (parts.Options.isEmpty() ? QString() : QLatin1Char(' ') + parts.Options) +
         QLatin1Char(';');
}

void TMyTableItem::AddCopyCreateScript(TMetaItemsCollection *, TMetaObject *object, const QString &,
                                       TdbcDirection direction) {
  TMetaObject *wanted = GetRelativeMetaItem(hSource, direction);
  auto *table = qobject_cast<TMyTable *>(wanted ? wanted : object);
  if (!table)
    return;
  GetScript(direction)->Add(CreateStatement(table), soCreate, spNormal, 0);
  // its foreign keys once every table is there
  const TTableParts parts = PartsOf(table, DisableAutoincrementOf(this));
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i)
    GetScript(direction)->Add(
        QStringLiteral("ALTER TABLE ") + QuoteMySqlIdentifier(table->Name()) +
            QStringLiteral(" ADD ") +
            parts.ForeignKeys.value(table->ForeignKeys()->GetItems(i)->Name()) + QLatin1Char(';'),
        soCreate, spAfterAll, 0);
}

TMyTableItem::TChanges TMyTableItem::TableChanges(TMyTable *from, TMyTable *to,
                                                  bool disableAutoincrement) {
  const TTableParts have = PartsOf(from, disableAutoincrement);
  const TTableParts want = PartsOf(to, disableAutoincrement);
  const QString name = QuoteMySqlIdentifier(from->Name());
  TChanges changes;
  for (auto it = have.ForeignKeys.cbegin(); it != have.ForeignKeys.cend(); ++it)
    if (want.ForeignKeys.value(it.key()) != it.value())
      changes.DropForeignKeys << QStringLiteral("ALTER TABLE ") + name +
                                     QStringLiteral(" DROP FOREIGN KEY ") +
                                     QuoteMySqlIdentifier(it.key()) + QLatin1Char(';');
  for (int i = 0; i < to->ForeignKeys()->Count(); ++i) {
    const QString key = to->ForeignKeys()->GetItems(i)->Name();
    if (have.ForeignKeys.value(key) != want.ForeignKeys.value(key))
      changes.AddForeignKeys << QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD ") +
                                    want.ForeignKeys.value(key) + QLatin1Char(';');
  }

  QStringList clauses;
  for (auto it = have.Indexes.cbegin(); it != have.Indexes.cend(); ++it)
    if (want.Indexes.value(it.key()) != it.value())
      clauses << (it.key() == QLatin1String("PRIMARY")
                      ? QStringLiteral("DROP PRIMARY KEY")
                      : QStringLiteral("DROP INDEX ") + QuoteMySqlIdentifier(it.key()));
  for (const QString &c : have.Columns)
    if (!want.Columns.contains(c, Qt::CaseInsensitive))
      clauses << QStringLiteral("DROP COLUMN ") + QuoteMySqlIdentifier(c);
  // in the wanted order, so that each column follows one already in place
  const QSet<QString> unmoved = UnmovedColumns(want.Columns, have.Columns);
  for (const QString &c : want.Columns) {
    const QString clause = want.Clause.value(c.toLower());
    if (!have.Columns.contains(c, Qt::CaseInsensitive)) {
      clauses << QStringLiteral("ADD COLUMN ") + clause + Position(want.Columns, c);
      continue;
    }
    const bool moved = !unmoved.contains(c.toLower());
    if (moved || have.Clause.value(c.toLower()) != clause)
      clauses << QStringLiteral("MODIFY COLUMN ") + clause + Position(want.Columns, c);
  }
  for (int i = 0; i < to->Indices()->Count(); ++i) {
    const QString key = IndexKey(to->Indices()->GetItems(i));
    if (have.Indexes.value(key) != want.Indexes.value(key))
      clauses << QStringLiteral("ADD ") + want.Indexes.value(key);
  }
  if (have.Options != want.Options && !want.Options.isEmpty()) {
    static const QRegularExpression comment(QStringLiteral("\\bCOMMENT\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    // a comment the wanted table has not is cleared
    clauses << want.Options + (want.Options.contains(comment) || !have.Options.contains(comment)
                                   ? QString()
                                   : QStringLiteral(" COMMENT=''"));
  }
  if (!clauses.isEmpty())
    changes.Alter << QStringLiteral("ALTER TABLE ") + name + kCrLf + QStringLiteral("  ") +
                         clauses.join(QStringLiteral(",") + kCrLf + QStringLiteral("  ")) +
                         QLatin1Char(';');
  return changes;
}

void TMyTableItem::AddAlterScript(TMetaObject *object, TdbcDirection direction) {
  auto *from = qobject_cast<TMyTable *>(object);
  auto *to = qobject_cast<TMyTable *>(GetRelativeMetaItem(hSource, direction));
  if (!from || !to)
    return;
  const TChanges changes = TableChanges(from, to, DisableAutoincrementOf(this));
  for (const QString &s : changes.DropForeignKeys)
    GetScript(direction)->Add(s, soDrop, spBeforeAll, 0);
  for (const QString &s : changes.Alter)
    GetScript(direction)->Add(s, soAlter, spNormal, 0);
  for (const QString &s : changes.AddForeignKeys)
    GetScript(direction)->Add(s, soCreate, spAfterAll, 0);
}

// --- views, routines, triggers, events ---------------------------------------------------

QString TMyViewItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP VIEW IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyViewItem::NormalDefinition(TMetaObject *object) {
  return TMyCompareItem::NormalDefinition(object);
}

QString TMyViewItem::CreateStatement(TMetaObject *object) {
  object->RefreshIfNeed();
  return WithSemicolon(
      WithoutDatabaseName(WithoutDefiner(object->GetDefinition()), DatabaseNameOf(object)));
}

QString TMyProcedureItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP PROCEDURE IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyFunctionItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP FUNCTION IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

QString TMyTriggerCompareItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP TRIGGER IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

namespace {

// The trigger behind an entry of the database's trigger list.
TMetaObject *TriggerOf(TMetaObject *object) {
  if (auto *entry = qobject_cast<TMyTriggerItem *>(object))
    if (TMyTrigger *trigger = entry->GetTrigger())
      return trigger;
  return object;
}

} // namespace

QString TMyTriggerCompareItem::NormalDefinition(TMetaObject *object) {
  return TMyCompareItem::NormalDefinition(TriggerOf(object));
}

QString TMyTriggerCompareItem::CreateStatement(TMetaObject *object) {
  return TMyCompareItem::CreateStatement(TriggerOf(object));
}

QString TMyEventItem::DropStatement(TMetaObject *object) {
  return QStringLiteral("DROP EVENT IF EXISTS ") + QuoteMySqlIdentifier(object->Name()) +
         QLatin1Char(';');
}

// --- the root item -----------------------------------------------------------------------

void TMyDatabaseItem::CreateSubCollections() {
  TdbcDatabaseItem::CreateSubCollections();
  auto *s = qobject_cast<TMyDatabase *>(Database(hSource));
  auto *t = qobject_cast<TMyDatabase *>(Database(hTarget));
  auto add = [&](TdbcCompareItemClass itemClass, TdbcObjectType kind,
                 TMetaItemsCollection *(*collection)(TMyDatabase *)) {
    SubCollections()->AddCollection(itemClass, kind, s ? collection(s) : nullptr,
                                    t ? collection(t) : nullptr);
  };
  add(DbcItemClassOf<TMyTableItem>(), otTableList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Tables(); });
  add(DbcItemClassOf<TMyViewItem>(), otViewList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Views(); });
  add(DbcItemClassOf<TMyProcedureItem>(), otProcedureList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Procedures(); });
  add(DbcItemClassOf<TMyFunctionItem>(), otFunctionList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Functions(); });
  add(DbcItemClassOf<TMyTriggerCompareItem>(), otTriggerList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->TriggerList(); });
  add(DbcItemClassOf<TMyEventItem>(), otEventList,
      [](TMyDatabase *d) -> TMetaItemsCollection * { return d->Events(); });
}

std::unique_ptr<TdbcDepsCalculator> TMyDatabaseItem::CreateDepsCalculator() {
  return std::make_unique<TMyDepsCalculator>(this);
}

void TMyDatabaseItem::DoSortDependenciesByPositions(TdbcDirection direction,
                                                    const TdbcSortedItems &items,
                                                    TdbcDepsCalculator *) {
  QList<TdbcCompareItem *> ordered;
  for (int i = 0; i < items.Count(); ++i)
    ordered << items.Get(i);
  std::stable_sort(ordered.begin(), ordered.end(), [](TdbcCompareItem *a, TdbcCompareItem *b) {
    return KindRank(a) < KindRank(b);
  });
  // a new view after the new views it reads
  QList<TdbcCompareItem *> views;
  for (TdbcCompareItem *item : ordered)
    if (qobject_cast<TMyViewItem *>(item))
      views << item;
  auto reads = [direction](TdbcCompareItem *a, TdbcCompareItem *b) {
    TMetaObject *source = a->GetRelativeMetaItem(hSource, direction);
    TMetaObject *other = b->GetRelativeMetaItem(hSource, direction);
    return source && other && a != b &&
           source->GetDefinition().contains(QuoteMySqlIdentifier(other->Name()));
  };
  QList<TdbcCompareItem *> placed;
  while (!views.isEmpty()) {
    int pick = 0;
    for (int i = 0; i < views.size(); ++i) {
      bool waits = false;
      for (TdbcCompareItem *other : views)
        if (reads(views[i], other))
          waits = true;
      if (!waits) {
        pick = i;
        break;
      }
    }
    placed << views.takeAt(pick);
  }
  int v = 0;
  for (TdbcCompareItem *&item : ordered)
    if (qobject_cast<TMyViewItem *>(item))
      item = placed.at(v++);
  for (TdbcScriptType type : {soDrop, soCreate, soAlter})
    for (TdbcCompareItem *item : ordered)
      if (KindRank(item) == 0)
        EmitItemScripts(type, item, direction);
  for (TdbcCompareItem *item : ordered)
    if (KindRank(item) > 0)
      for (TdbcScriptType type : {soDrop, soCreate, soAlter})
        EmitItemScripts(type, item, direction);
}

// --- drivers -----------------------------------------------------------------------------

TdbcCompareItemClass TMyComparerClassFactory::MetaToDbcItemType(const QMetaObject *m) const {
  if (m == &TMyTable::staticMetaObject)
    return DbcItemClassOf<TMyTableItem>();
  if (m == &TMyView::staticMetaObject)
    return DbcItemClassOf<TMyViewItem>();
  if (m == &TMyProcedure::staticMetaObject)
    return DbcItemClassOf<TMyProcedureItem>();
  if (m == &TMyFunction::staticMetaObject)
    return DbcItemClassOf<TMyFunctionItem>();
  if (m == &TMyTrigger::staticMetaObject || m == &TMyTriggerItem::staticMetaObject)
    return DbcItemClassOf<TMyTriggerCompareItem>();
  if (m == &TMyEvent::staticMetaObject)
    return DbcItemClassOf<TMyEventItem>();
  return nullptr;
}

TdbcObjectType TMyComparerClassFactory::MetaToDbcObjectType(const QMetaObject *m) const {
  if (m == &TMyTable::staticMetaObject)
    return otTableList;
  if (m == &TMyView::staticMetaObject)
    return otViewList;
  if (m == &TMyProcedure::staticMetaObject)
    return otProcedureList;
  if (m == &TMyFunction::staticMetaObject)
    return otFunctionList;
  if (m == &TMyTrigger::staticMetaObject || m == &TMyTriggerItem::staticMetaObject)
    return otTriggerList;
  if (m == &TMyEvent::staticMetaObject)
    return otEventList;
  return otUnknown;
}

void TMyDatabaseComparer::CreateCompareItems() {
  FCompareOptions = std::make_unique<TnewMyCompareOptions>();
  FDatabaseItem = TdbcDatabaseItem::Make<TMyDatabaseItem>(SourceDatabase(), TargetDatabase(),
                                                          FCompareOptions.get());
}

std::unique_ptr<TComparerClassFactory> TMyDatabaseComparer::CreateFactory() {
  return std::make_unique<TMyComparerClassFactory>();
}
