#include "objecteditors/serverobjects/DuplicateRules.h"

#include "compare/MySqlExtractMetaData.h"
#include "foundation/core/SecretMask.h"
#include "frames/CommonFunx.h"
#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaServer.h"
#include "platform/rtl/Streams.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqllang/SqlTextRoutines.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace TDuplicateRules {

QString NameSuffix(const QString &sourceName) {
  return sourceName.toUpper() != sourceName ? QStringLiteral("_new") : QStringLiteral("_NEW");
}

QString FittedUniqueName(const QString &name, const QString &suffix,
                         const std::function<QString(const QString &)> &unique) {
  // Counted in characters, as the server counts them: a character beyond
  // the 16-bit range is never cut in two.
  const QList<uint> characters = name.toUcs4();
  const qsizetype suffixLength = suffix.toUcs4().size();
  qsizetype keep = qMin(characters.size(), qMax<qsizetype>(1, MaxNameLength - suffixLength));
  for (;; --keep) {
    const QString candidate =
        unique(QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), keep) +
               suffix);
    if (candidate.toUcs4().size() <= MaxNameLength || keep <= 1)
      return candidate;
  }
}

QString SubObjectName(const QString &orgName, const QString &sourceTable, const QString &newTable,
                      bool rename) {
  if (!rename || orgName.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)
    return orgName;
  if (!sourceTable.isEmpty() && orgName.count(sourceTable, Qt::CaseInsensitive) == 1) {
    QString result = orgName;
    result.replace(result.indexOf(sourceTable, 0, Qt::CaseInsensitive), sourceTable.size(),
                   newTable);
    return result;
  }
  QString pattern = QStringLiteral("%s_new");
  const int at = sourceTable.isEmpty() ? -1 : newTable.indexOf(sourceTable, 0, Qt::CaseInsensitive);
  if (at >= 0)
    pattern = QString(newTable).replace(at, sourceTable.size(), QStringLiteral("%s"));
  return QString(pattern).replace(QStringLiteral("%s"), orgName);
}

} // namespace TDuplicateRules

namespace {

QString Q(const QString &name) {
  return QuoteMySqlIdentifier(name);
}

// The name qualified with its database when the other side is another one.
QString Qualified(const QString &name, TMyDatabase *db, bool qualify) {
  return qualify && db ? Q(db->Name()) + QLatin1Char('.') + Q(name) : Q(name);
}

QString TrimEnd(QString text) {
  while (!text.isEmpty() && text.back().isSpace())
    text.chop(1);
  return text;
}

// The trigger's statement on the new table: the model names the table it
// belongs to, so the ON clause is moved.
QString TriggerOnNewTable(QString text, const QString &table, const QString &newName) {
  for (const QString &quoted : {Q(table), table}) {
    const QString from = QStringLiteral(" ON ") + quoted + QStringLiteral(" FOR EACH ROW ");
    const int at = text.indexOf(from);
    if (at >= 0)
      return text.replace(at, from.size(),
                          QStringLiteral(" ON ") + Q(newName) + QStringLiteral(" FOR EACH ROW "));
  }
  return text;
}

// A key of the table that refers to the table itself refers to the copy,
// as it does in the source: the copy's rows name the copy's own rows.
// The key's clause referring to another table (written as the reference).
QString WithReference(QString clause, const QString &table, const QString &reference) {
  for (const QString &quoted : {Q(table), table}) {
    const QString from = QStringLiteral(" REFERENCES ") + quoted + QStringLiteral(" (");
    const int at = clause.indexOf(from);
    if (at >= 0)
      return clause.replace(at, from.size(),
                            QStringLiteral(" REFERENCES ") + reference + QStringLiteral(" ("));
  }
  return clause;
}

QString SelfReferenceOnNewTable(const QString &clause, const TMyForeignKey &key,
                                const TMyTable &table, const QString &newName) {
  if (key.RefTableName() != table.Name() || !key.RefDatabaseName().isEmpty())
    return clause;
  return WithReference(clause, table.Name(), Q(newName));
}

// A key on another table of the source's database, in a copy made in
// another database of the same server, refers to the source's table, as the
// source's key does: the copy's rows name rows of that table, and the other
// database may have no table of its name. One it has stays the key's table.
QString ReferenceInSourceDatabase(const QString &clause, const TMyForeignKey &key,
                                  const TMyTable &table, TMyDatabase *source, TMyDatabase *target) {
  if (!source || !target || !key.RefDatabaseName().isEmpty() || key.RefTableName() == table.Name())
    return clause;
  if (target->Tables()->FindByName(key.RefTableName()))
    return clause;
  return WithReference(clause, key.RefTableName(), Qualified(key.RefTableName(), source, true));
}

} // namespace

QList<TDuplicateSubObject> TableDuplicateSubObjects(TMyTable *table, const QString &newName,
                                                    bool rename) {
  QList<TDuplicateSubObject> result;
  if (!table)
    return result;
  table->RefreshIfNeed();
  auto add = [&](int image, const QString &name) {
    QString proposed = TDuplicateRules::SubObjectName(name, table->Name(), newName, rename);
    // The new table's name in a part's name can take it past what the
    // server takes: it is cut to fit, shorter (or numbered) while a part of
    // its kind holds that name already.
    if (proposed.toUcs4().size() > TDuplicateRules::MaxNameLength) {
      auto taken = [&](const QString &candidate) {
        for (const TDuplicateSubObject &row : result)
          if (row.Image == image && row.NewName.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
        return false;
      };
      proposed = TDuplicateRules::FittedUniqueName(proposed, QString(), [&](const QString &c) {
        QString candidate = c;
        for (int n = 2; taken(candidate); ++n)
          candidate = c + QLatin1Char('_') + QString::number(n);
        return candidate;
      });
    }
    result.append({image, name, proposed, true});
  };
  for (int i = 0; i < table->Indices()->Count(); ++i)
    add(5, table->Indices()->GetItems(i)->Name());
  for (int i = 0; i < table->ForeignKeys()->Count(); ++i)
    add(7, table->ForeignKeys()->GetItems(i)->Name());
  // the table's own loading reads its triggers; the list has no loader of
  // its own, and a refresh of it alone would empty it
  QStringList triggers;
  for (int i = 0; i < table->Triggers()->Count(); ++i)
    triggers << table->Triggers()->GetItems(i)->Name();
  // Triggers of one time and event run in the order they were made in: the
  // copy's are made in the order the source's run.
  if (triggers.size() > 1)
    if (TMyDatabase *db = table->MyDatabase()) {
      const QHash<QString, int> order = db->Tables()->TriggerRunOrder();
      std::stable_sort(triggers.begin(), triggers.end(),
                       [&order](const QString &a, const QString &b) {
                         return order.value(a, INT_MAX) < order.value(b, INT_MAX);
                       });
    }
  for (const QString &trigger : triggers)
    add(60, trigger);
  return result;
}

QString BuildTableDuplicateScript(TMyTable *table, const TTableDuplicateOptions &options) {
  if (!table)
    return QString();
  table->RefreshIfNeed();
  const TMySqlSupportedFeaturesPtr features =
      options.Source ? options.Source->SupportedFeatures() : nullptr;
  if (!features)
    return QString();
  TMyField *autoInc = nullptr;
  for (int i = 0; i < table->Fields()->Count() && !autoInc; ++i)
    if (table->Fields()->GetItems(i)->Flags() & myffAutoIncrement)
      autoInc = table->Fields()->GetItems(i);
  // The table alone: keys come as the chosen parts, the auto-increment
  // attribute last, after the rows and the key are in place.
  TMyFieldDefOptions fieldOptions = TMyFieldDefOptions::ForDatabase(options.Source);
  fieldOptions.SkipUniqueAlreadyThere = false;
  fieldOptions.ExcludePrimaryKey = true;
  fieldOptions.ExcludeUnique = true;
  TMyFieldDefOptions columnOptions = fieldOptions;
  columnOptions.ExcludeAutoIncrement = true;
  QStringList columns;
  for (int i = 0; i < table->Fields()->Count(); ++i)
    columns << TMyDefinitionBuilder::GetAlterFieldScript(*table->Fields()->GetItems(i), *features,
                                                         columnOptions);
  const bool otherDatabase = options.Target && options.Target != options.Source &&
                             options.Target->Name() != options.Source->Name();
  const bool sameServer =
      options.Target && options.Source && options.Target->IsHostConnectionInfoEqual(options.Source);
  // The table's own CHECK constraints go with it (its rows meet them).
  // MySQL names them database-wide, so a copy beside its source names them
  // as it names the other parts; MariaDB names them per table.
  const bool renameChecks = !otherDatabase && features->ServerType() == TMyServerType::mystMySQL;
  for (const TMyCheckConstraint &check : table->CheckConstraints()) {
    QString clause = check.Clause;
    const QString named = QStringLiteral("CONSTRAINT ") + Q(check.Name);
    if (renameChecks && !check.Name.isEmpty() && clause.startsWith(named))
      clause.replace(
          0, named.size(),
          QStringLiteral("CONSTRAINT ") +
              Q(TDuplicateRules::SubObjectName(check.Name, table->Name(), options.NewName, true)));
    columns << clause;
  }
  // a system-versioned table's declared period
  if (!table->PeriodStartColumn().isEmpty() && !table->PeriodEndColumn().isEmpty())
    columns << QStringLiteral("PERIOD FOR SYSTEM_TIME (%1, %2)")
                   .arg(Q(table->PeriodStartColumn()), Q(table->PeriodEndColumn()));
  const TMySqlEscapeMode mode = fieldOptions.EscapeMode;
  QString create = QStringLiteral("CREATE TABLE %1 (\n  ").arg(Q(options.NewName)) +
                   columns.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
  // A MERGE copy in another database joins the source's tables: its own
  // database has none of them, and the copy takes no rows of its own.
  const QString unionText = table->Options().Union;
  QStringList unionTables;
  if (otherDatabase && options.Source)
    for (const QString &item : unionText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      static const QRegularExpression quoted(QStringLiteral("^`(?:[^`]|``)*`$"));
      const QString name = item.trimmed();
      if (quoted.match(name).hasMatch() || !name.contains(QLatin1Char('.')))
        unionTables << Qualified(DequoteName(name, QLatin1Char('`')), options.Source, true);
      else
        unionTables << name; // already in a database of its own
    }
  if (!unionTables.isEmpty())
    table->Options().Union.clear();
  // The source's counter is no option of the copy.
  QString tableOptions = TMyDefinitionBuilder::GetTableOptionsText(*table, *features, 0, mode)
                             .remove(QRegularExpression(QStringLiteral("\\bAUTO_INCREMENT=\\d+ ?")))
                             .trimmed();
  if (!unionTables.isEmpty()) {
    table->Options().Union = unionText;
    tableOptions += QStringLiteral(" UNION=(%1)").arg(unionTables.join(QLatin1Char(',')));
    tableOptions = tableOptions.trimmed();
  }
  if (!tableOptions.isEmpty())
    create += QLatin1Char(' ') + tableOptions;
  // the copy keeps the history of its own rows from now on, as the source
  // does; the source's history is not the copy's
  if (table->SystemVersioned())
    create += QStringLiteral(" WITH SYSTEM VERSIONING");
  QString partitions = TMyDefinitionBuilder::GetPartitionsDefinition(*table, mode);
  if (partitions.isEmpty() && table->SystemVersioned())
    partitions = table->SystemTimePartitioning();
  if (!partitions.isEmpty())
    create += QLatin1Char('\n') + partitions;
  const QString modifyColumn =
      autoInc ? TMyDefinitionBuilder::GetAlterFieldScript(*autoInc, *features, fieldOptions)
              : QString();

  QString data;
  // A MERGE table's rows are those of the tables it joins, which its copy
  // joins too: copied through it, each would be stored again in one of them.
  if (options.CopyData && table->TableType() != TMyTableType::myttMerge) {
    data = QStringLiteral("\n\n");
    if (sameServer) {
      QStringList columns;
      for (int i = 0; i < table->Fields()->Count(); ++i) {
        TMyField *field = table->Fields()->GetItems(i);
        if (field == autoInc && !options.CopyAutoInc)
          continue;
        if (!field->GeneratedExpression().isEmpty() || field->RowPeriod() != mrpNone)
          continue; // generated columns take no values, nor a version's times
        columns << Q(field->Name());
      }
      const QString list = columns.join(QStringLiteral(", "));
      data += QStringLiteral("INSERT INTO %1 (%2) %3;")
                  .arg(Qualified(options.NewName, options.Target, otherDatabase), list,
                       QStringLiteral("\nSELECT %1 FROM %2")
                           .arg(list, Qualified(table->Name(), options.Source, otherDatabase))) +
              QLatin1Char('\n');
    } else {
      data += TDuplicateRules::InsertMarker() + QLatin1Char('\n');
    }
  }

  // indexes and the other parts apart: rows the copy numbers itself need
  // the key and the counter before them, the triggers only after them
  QString parts, indexParts, otherParts;
  {
    for (const TDuplicateSubObject &sub : options.SubObjects) {
      if (!sub.Checked)
        continue;
      QString text;
      if (sub.Image == 5) {
        if (TMyIndex *index = table->Indices()->FindByName(sub.OrgName)) {
          index->SetDefinitionAsName(sub.NewName);
          text = QStringLiteral("ALTER TABLE %1 ADD %2;")
                     .arg(Q(options.NewName),
                          TMyDefinitionBuilder::GetCreateIndexDefinition(*index, *features, true));
          index->SetDefinitionAsName(QString());
        }
      } else if (sub.Image == 7) {
        if (TMyForeignKey *key = table->ForeignKeys()->FindByName(sub.OrgName)) {
          key->SetDefinitionAsName(sub.NewName);
          QString clause =
              SelfReferenceOnNewTable(TMyDefinitionBuilder::GetForeignKeyClause(*key, *features),
                                      *key, *table, options.NewName);
          if (otherDatabase && sameServer)
            clause =
                ReferenceInSourceDatabase(clause, *key, *table, options.Source, options.Target);
          text = QStringLiteral("ALTER TABLE %1 ADD %2;").arg(Q(options.NewName), clause);
          key->SetDefinitionAsName(QString());
        }
      } else if (sub.Image == 60) {
        if (TMyTrigger *trigger = table->Triggers()->FindByName(sub.OrgName)) {
          trigger->SetDefinitionAsName(sub.NewName);
          text = trigger
                     ->InSqlMode({MyDelimitedStatement(TriggerOnNewTable(
                         trigger->Definition(), table->Name(), options.NewName))})
                     .join(QLatin1Char('\n'));
          trigger->SetDefinitionAsName(QString());
        }
      }
      if (text.isEmpty())
        continue;
      text = QLatin1Char('\n') + text + QLatin1Char('\n');
      parts += text;
      (sub.Image == 5 ? indexParts : otherParts) += text;
    }
  }

  const QString alter = autoInc ? QStringLiteral("\nALTER TABLE %1 MODIFY COLUMN %2;")
                                      .arg(Q(options.NewName), modifyColumn)
                                : QString();
  // The server changes a system-versioned table only where the session
  // lets it; the copy has no history yet for the changes to keep.
  const QString versioned =
      table->SystemVersioned() && !(parts + alter).trimmed().isEmpty()
          ? QStringLiteral("\nSET SESSION system_versioning_alter_history = KEEP;\n")
          : QString();
  const QString created = EnsureTrailingSemicolon(TrimEnd(create));
  if (autoInc && !options.CopyAutoInc && !data.isEmpty())
    return TrimEnd(created + versioned + indexParts + alter + data + otherParts);
  return TrimEnd(created + data + versioned + parts + alter);
}

QString BuildObjectDuplicateScript(TMetaObject *object, const QString &newName) {
  if (!object)
    return QString();
  object->RefreshIfNeed();
  object->SetDefinitionAsName(newName);
  QString text;
  try {
    // A routine, trigger or event is created under the sql_mode it was
    // made under, which its texts are escaped for.
    auto *item = qobject_cast<TMyMetaItem *>(object);
    text = item ? item->GetDelimitedDefinition() : object->Definition();
    // and an event in the time zone its times are in
    if (auto *event = qobject_cast<TMyEvent *>(object))
      text = event->InTimeZone({text}).join(QLatin1Char('\n'));
  } catch (...) {
    object->SetDefinitionAsName(QString());
    throw;
  }
  object->SetDefinitionAsName(QString());
  return TrimEnd(text);
}

// ---------------------------------------------------------------------------

TDuplicateRunner::TDuplicateRunner(const QString &script, TMyDatabase *target, TMyHost *targetHost,
                                   QObject *parent)
    : QThread(parent), FScript(script) {
  // The run works on copies of its own, which live in the thread.
  if (target) {
    FTarget = new TMyDatabase;
    FTarget->AssignProperties(target);
    FTarget->moveToThread(this);
  }
  if (targetHost) {
    FTargetHost = new TMyHost;
    FTargetHost->AssignProperties(targetHost);
    FTargetHost->moveToThread(this);
  }
}

TDuplicateRunner::~TDuplicateRunner() {
  wait();
  delete FTarget;
  delete FTargetHost;
  delete FSource;
}

void TDuplicateRunner::SetDataSource(TMyDatabase *source, const QString &table,
                                     const QString &newName, const QStringList &fields) {
  delete FSource;
  FSource = new TMyDatabase;
  FSource->AssignProperties(source);
  FSource->moveToThread(this);
  FTable = table;
  FNewName = newName;
  FFields = fields;
}

QString TDuplicateRunner::DataScript(TMyDatabase &source) {
  const int marker = FScript.indexOf(TDuplicateRules::InsertMarker());
  FTempFileName = GetTempFileNameExt(QStringLiteral("table_data"), QStringLiteral(".sql"));
  if (FTempFileName.isEmpty())
    throw Exception(QStringLiteral("Can't create a temporary file for the table data."));
  {
    TFileStream stream(FTempFileName, fmOpenWrite, 0600);
    const QByteArray head = FScript.left(marker).toUtf8();
    stream.Write(head.constData(), head.size());
    TMyMetaData meta;
    meta.SetManagerDatabase(&source);
    meta.DataTables()->Add(FTable, FFields);
    meta.RenameTables()->Add(FTable + QLatin1Char('=') + FNewName);
    meta.SetInsertComments(false);
    meta.SetExtractBLOBData(true);
    meta.SetOutputCharset(ctUtf8);
    meta.SetUseExistStream(true);
    meta.SetRecordBlockSize(500);
    meta.SetCommitBlock(FTarget && FTarget->property("UseTransactions").toBool());
    meta.OnDataBlock = [this](TAbstractMetaData *, const QString &, bool &abort, int) {
      abort = FCancelled;
    };
    meta.Extract(&stream);
    if (FCancelled)
      throw EAbort(QStringLiteral("Cancelled"));
    const QByteArray tail = (QLatin1Char('\n') + FScript.mid(marker)).toUtf8();
    stream.Write(tail.constData(), tail.size());
  }
  QFile file(FTempFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Can't read the temporary file %1.").arg(FTempFileName));
  return QString::fromUtf8(file.readAll());
}

void TDuplicateRunner::run() {
  try {
    QString script = FScript;
    if (FTargetHost) {
      Q_EMIT Progress(QStringLiteral("Connecting..."));
      FTargetHost->Connect();
      FTargetHost->ExecBatch(script);
    } else if (FTarget) {
      Q_EMIT Progress(QStringLiteral("Connecting..."));
      FTarget->Connect();
      if (FSource && script.contains(TDuplicateRules::InsertMarker())) {
        Q_EMIT Progress(QStringLiteral("Reading the rows..."));
        FSource->Connect();
        script = DataScript(*FSource);
      }
      if (FCancelled)
        throw EAbort(QStringLiteral("Cancelled"));
      Q_EMIT Progress(QStringLiteral("Running the script..."));
      FTarget->ExecBatch(script);
    }
  } catch (...) {
    // A server's message may quote the statement, password and all.
    FError = MaskSecretValues(ExceptionMessage(std::current_exception()), FindSecrets(FScript));
    if (FError.isEmpty())
      FError = QStringLiteral("Cancelled");
  }
  if (!FTempFileName.isEmpty())
    QFile::remove(FTempFileName);
  try {
    if (FSource && FSource->Active())
      FSource->Disconnect();
    if (FTarget && FTarget->Active())
      FTarget->Disconnect();
    if (FTargetHost && FTargetHost->Active())
      FTargetHost->Disconnect();
  } catch (...) {
  }
  // The copies go back to the window's thread, which frees them.
  for (QObject *copy : std::initializer_list<QObject *>{FSource, FTarget, FTargetHost})
    if (copy)
      copy->moveToThread(QCoreApplication::instance()->thread());
}
