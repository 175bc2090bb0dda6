/*
 * Reorder is the entry: it checks that the wanted list is as long as the table's field list, asks
 * the user if the settings say so, and then picks one of two ways. Where the server can move
 * columns, MoveScript works out the ALTER TABLE statements and MoveMethod runs them as a batch.
 * Otherwise RebuildMethod fills a newly ordered copy and swaps it with the source by name. Either
 * way a server error is shown to the user and Reorder answers false, with one exception: a backup
 * that can't be dropped after the swap.
 */
#include "objecteditors/ReorderFields.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "dataaccess/components/ZConnect.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySqlMetaSession.h"

namespace {

QString ServerText(const EZDatabaseError &e) {
  if (auto *batch = dynamic_cast<const EMyBatchError *>(&e))
    return batch->ServerMessage();
  return e.Message();
}

void ShowCantReorder(const EZDatabaseError &e) {
  ShowErrorMessage(QStringLiteral("Can't reorder the fields: %1").arg(ServerText(e)));
}

} // namespace

TReorderFields::TReorderFields(TMyTable *table, const QStringList &order)
    : FTable(table), FOrder(order), FDatabase(table ? table->MyDatabase() : nullptr) {}

// Only the number of names is compared here. A name that matches no field is passed over by
// MoveScript, while RebuildMethod gives up on it.
bool TReorderFields::Reorder() {
  if (!FTable || !FDatabase || FOrder.size() != FTable->Fields()->Count())
    return false;
  // A set given through SetFeatures decides the method only; MoveScript writes its definitions
  // from the database's own set.
  const TMySqlSupportedFeaturesPtr features =
      FFeatures ? FFeatures : FDatabase->SupportedFeatures();
  const bool canMove = features && features->IsReorderColumnSupported();
  TBaseAppSettings *settings = GetAppSettings();
  // Without settings there is nothing to ask by, and the reorder goes ahead without a question.
  auto *confirm = settings ? qobject_cast<TMyConfirmations *>(settings->Confirmations()) : nullptr;
  if (confirm && confirm->ReorderFields()) {
    const QString question = QStringLiteral("Do you wish to reorder the table fields?");
    const QString text =
        canMove ? question
                : QStringLiteral("To reorder the table fields the following operations will be "
                                 "executed:\r\n") +
                      QStringLiteral(
                          "1) Creating the new table with new order of the fields\r\n2) Copying "
                          "data from the source table to this new table\r\n3) Dropping the "
                          "source table\r\n4) Renaming the new table to the source name\r\n\r\n") +
                      question;
    bool dontAsk = false;
    const int answer = MessageDlgCheck(text, mtConfirmation, mbYesNo, QString(),
                                       QStringLiteral("Don't show this message"), dontAsk);
    // The tick is stored before the answer is looked at, so it counts after a No as well.
    confirm->SetReorderFields(!dontAsk);
    if (answer != mrYes)
      return false;
  }
  return canMove ? MoveMethod() : RebuildMethod();
}

QString TReorderFields::MoveScript() const {
  if (!FTable || !FDatabase)
    return QString();
  // This list follows the column order as the server will have it after each statement, so later
  // moves are judged against the moved state. For a, b, c, d wanted as d, a, b, c the first pass
  // moves d to the front, the other three are then in place, and one statement is enough.
  QStringList current;
  for (int i = 0; i < FTable->Fields()->Count(); ++i)
    current << FTable->Fields()->GetItems(i)->Name();
  const TMySqlSupportedFeaturesPtr features = FDatabase->SupportedFeatures();
  const TMyFieldDefOptions options = TMyFieldDefOptions::ForDatabase(FDatabase);
  const QString table = FTable->QuoteName(FTable->Name());
  QStringList statements;
  for (int i = 0; i < FOrder.size(); ++i) {
    const int at = current.indexOf(FOrder.at(i));
    if (at < 0 || at == i)
      continue;
    TMyField *field = FTable->Fields()->FindByName(FOrder.at(i));
    // MODIFY COLUMN replaces the whole definition, so the full one has to be given: an attribute
    // left out would be lost by the move.
    QString def = TMyDefinitionBuilder::GetAlterFieldScript(*field, *features, options);
    // The key stays where it is; repeating it would add a second one.
    def.replace(QStringLiteral(" PRIMARY KEY "), QStringLiteral(" "));
    // The replacement above needs a space after the words, so a definition that ends with them is
    // cut here.
    if (def.endsWith(QStringLiteral(" PRIMARY KEY")))
      def.chop(int(qstrlen(" PRIMARY KEY")));
    // Both values go into one arg call because a definition may itself hold %2, say in a column
    // comment, and a second call would replace that too.
    const QString clause = i == 0 ? QStringLiteral("MODIFY COLUMN %1 FIRST").arg(def)
                                  : QStringLiteral("MODIFY COLUMN %1 AFTER %2")
                                        .arg(def, FTable->QuoteName(FOrder.at(i - 1)));
    statements << QStringLiteral("ALTER TABLE %1 %2;").arg(table, clause);
    current.move(at, i);
  }
  // a versioned table's history moves with its columns
  if (FTable->SystemVersioned())
    statements = MyInHistoryAlter(statements);
  return statements.join(QStringLiteral("\r\n"));
}

bool TReorderFields::MoveMethod() {
  // An empty script means that no column has to move; the answer is then false with no message.
  const QString script = MoveScript();
  if (script.isEmpty())
    return false;
  try {
    FDatabase->ExecBatch(script);
  } catch (const EZDatabaseError &e) {
    ShowCantReorder(e);
    return false;
  }
  return true;
}

// For a table t and the prefix tmp_ the names tried are tmp_t, tmp_t0, tmp_t1 and so on, until the
// table list has no such name. The list must be fresh, which is why RebuildMethod refreshes it
// first.
QString TReorderFields::FreeTableName(const QString &prefix) const {
  TMyTables *tables = FDatabase->Tables();
  QString name = prefix + FTable->Name();
  for (int i = 0; tables->FindByName(name); ++i)
    name = prefix + FTable->Name() + QString::number(i);
  return name;
}

// The copy is filled and checked before the source is touched; the source
// and the copy then change names in one RENAME TABLE, which the server
// runs as a whole or not at all, so a failure at any step leaves the table
// as it was (and its rows with it).
bool TReorderFields::RebuildMethod() {
  TMyTables *tables = FDatabase->Tables();
  tables->RefreshNames();
  const QString copyName = FreeTableName(QStringLiteral("tmp_"));
  const QString backupName = FreeTableName(QStringLiteral("bak_"));
  QString createScript, columnList;
  {
    // This entry serves as a model for the CREATE script. It is taken out of the list again on
    // both paths, before the script is run.
    TMyTable *copy = tables->Add();
    copy->Assign(FTable);
    copy->SetName(copyName);
    QStringList columns;
    int placed = 0;
    for (const QString &name : FOrder) {
      TMyFields *fields = copy->Fields();
      TMyField *field = fields->FindByName(name);
      if (!field)
        continue;
      fields->Move(field->Index(), placed++);
      columns << FTable->QuoteName(name);
    }
    // Names not found were not counted, so two found out of three fields stops the rebuild here;
    // the copy would otherwise keep a field that the INSERT leaves out.
    const bool complete = placed == FTable->Fields()->Count();
    if (complete) {
      // InnoDB wants constraint names unique within a database, and the source still holds them
      // while the copy is created.
      for (int i = 0; i < copy->ForeignKeys()->Count(); ++i)
        copy->ForeignKeys()->GetItems(i)->SetName(QString());
      createScript =
          TMyDefinitionBuilder::GetTableDefinition(*copy, *FDatabase->SupportedFeatures());
      columnList = columns.join(QStringLiteral(", "));
    }
    tables->Delete(copy->Index(), false);
    if (!complete)
      return false;
  }
  const QString source = FTable->QuoteName(FTable->Name());
  const QString copy = FTable->QuoteName(copyName);
  const QString backup = FTable->QuoteName(backupName);
  try {
    FDatabase->ExecBatch(createScript);
    // The columns are named on both sides, so the values are paired by name although the two
    // tables differ in order.
    FDatabase->ExecBatch(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;").arg(copy, columnList, source));
    FDatabase->ExecBatch(
        QStringLiteral("RENAME TABLE %1 TO %2, %3 TO %1;").arg(source, backup, copy));
  } catch (const EZDatabaseError &e) {
    // A failed cleanup is swallowed so that the user sees the first error, the one that stopped
    // the rebuild.
    try {
      FDatabase->ExecBatch(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(copy));
    } catch (const Exception &) {
      // the copy may never have been made
    }
    ShowCantReorder(e);
    return false;
  }
  // The new table already bears the source name here, so a failure leaves only a spare table
  // behind. The user is told its name and the result is still true.
  try {
    FDatabase->ExecBatch(QStringLiteral("DROP TABLE %1;").arg(backup));
  } catch (const EZDatabaseError &e) {
    ShowErrorMessage(QStringLiteral("Can't reorder the table  fields: %1\rThe source table %2 was "
                                    "renamed to %3.")
                         .arg(ServerText(e), FTable->Name(), backupName));
  }
  return true;
}
