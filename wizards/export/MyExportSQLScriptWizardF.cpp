#include "wizards/export/MyExportSQLScriptWizardF.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "compare/MySqlExtractMetaData.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/storage/Charsets.h"
#include "frames/CommonFunx.h"
#include "frames/ScriptDestinationFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/rtl/Classes.h"
#include "sqllang/SqlTextRoutines.h"
#include "sqlwindows/ProgressFm.h"
#include "platform/ui/DataGrid.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/export/ExportWizardRules.h"
#include "wizards/export/MyDataExportF.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

TfmMyExportSQLScriptWizard::TfmMyExportSQLScriptWizard(QObject *owner)
    : TfmBaseExportSQLScriptWizard(qobject_cast<QWidget *>(owner)) {
  setObjectName(QStringLiteral("fmMyExportSQLScriptWizard"));
  auto *row = new QFormLayout;
  FlaExtractForVersion = new QLabel(QStringLiteral("E&xtract structure for version"), OptionsPage());
  FcbExtractForVersion = new QComboBox(OptionsPage());
  FcbExtractForVersion->setObjectName(QStringLiteral("cbExtractForVersion"));
  FlaExtractForVersion->setBuddy(FcbExtractForVersion);
  TStringList versions;
  FillMySqlVersionList(&versions);
  for (int i = 0; i < versions.Count(); ++i)
    FcbExtractForVersion->addItem(versions.Strings(i));
  FcbExtractForVersion->setCurrentIndex(0);
  row->addRow(FlaExtractForVersion, FcbExtractForVersion);
  if (auto *box = qobject_cast<QBoxLayout *>(OptionsLayout())) {
    box->addLayout(row);
    box->addStretch(1);
  }
  SetDestination(GetDefaultDestination());
  rgDestinationPropertiesChange();
}

int TfmMyExportSQLScriptWizard::ByVersion() const {
  return MySqlVersionByIndex(FcbExtractForVersion->currentIndex());
}

void TfmMyExportSQLScriptWizard::SetManagerDatabaseValue(TManagerDatabase *database) {
  TfmBaseExportSQLScriptWizard::SetManagerDatabaseValue(database);
  // the script in the character set of the database's connection
  if (auto *db = qobject_cast<TMyDatabase *>(database)) {
    // the default client set (0) is utf8mb4
    const TCharsetType charset = MySqlCharsetToEncoding(db->ClientEncoding());
    frmDestination()->SetCharsetType(charset == ctUndefined ? ctUtf8 : charset);
  }
}

TMyTable *TfmMyExportSQLScriptWizard::SourceTable() const {
  return MyExportSourceTable(ManagerDatabase(), FullTableName());
}

namespace {

// The columns of a table's rows as * and its invisible columns name them,
// a FLOAT read as the DOUBLE of its stored value: the server shows a FLOAT
// with six digits, which tells 1.0000001 from 1.0000002 no more and gives
// 16777216 back as 16777200. Empty where the table holds no FLOAT.
QStringList ExactRowColumns(TMyTable *table) {
  QStringList visible, invisible;
  bool anyFloat = false;
  const QStringList hidden = MyExportInvisibleColumns(table);
  for (int i = 0; table && i < table->Fields()->Count(); ++i) {
    const TMyField *field = table->Fields()->GetItems(i);
    const QString name = QuoteMySqlIdentifier(field->Name());
    const bool shown = !field->Invisible();
    if (!shown && !hidden.contains(name))
      continue;
    QString column = name;
    if (field->FieldType() == myftFloat) {
      column = name + QStringLiteral(" * 1e0 AS ") + name;
      anyFloat = true;
    }
    (shown ? visible : invisible) << column;
  }
  return anyFloat ? visible + invisible : QStringList();
}

} // namespace

QString TfmMyExportSQLScriptWizard::GetDataSQL(bool structureOnly) const {
  const QString table = FullTableName().isEmpty() ? QString() : QuoteMySqlIdentifier(FullTableName());
  // the invisible columns hold values of the table too; a versioned
  // table's row start and end go into its definition by themselves
  const QStringList invisible =
      table.isEmpty() ? QStringList() : MyExportInvisibleColumns(SourceTable());
  if (structureOnly)
    return MyScriptStructureSQL(table, SQL(), invisible);
  const QStringList exact = table.isEmpty() ? QStringList() : ExactRowColumns(SourceTable());
  if (!exact.isEmpty())
    return QStringLiteral("SELECT %1 FROM %2").arg(exact.join(QStringLiteral(", ")), table);
  return MyScriptDataSQL(table, SQL(), invisible);
}

TDataSet *TfmMyExportSQLScriptWizard::CreateSourceDataSet(const QString &sql) const {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db)
    return nullptr;
  auto *query = new TZMySqlQuery();
  query->setObjectName(QStringLiteral("qExportSQLScript"));
  query->SetDatabase(db->Connection());
  query->SetTransaction(db->Transaction());
  query->SetSql(sql);
  return query;
}

std::unique_ptr<TAbstractMetaData>
TfmMyExportSQLScriptWizard::CreateExtractor(TDataScriptType type) const {
  auto extractor = std::make_unique<TMyMetaData>();
  extractor->SetScriptType(type);
  return extractor;
}

void TfmMyExportSQLScriptWizard::PrepareDefinitionExtractor(TAbstractMetaData *extractor) const {
  if (auto *my = dynamic_cast<TMyMetaData *>(extractor)) {
    my->SetManagerDatabase(ManagerDatabase());
    my->ByVersion = ByVersion();
  }
}

bool TfmMyExportSQLScriptWizard::HoldsTimestamps(TDataSet *structure,
                                                 const QStringList &fields) const {
  // a table's columns by its model
  if (TMyTable *table = SourceTable()) {
    for (const QString &name : fields) {
      const TMyField *column = table->Fields()->FindByName(name);
      if (column && column->FieldType() == myftTimestamp)
        return true;
    }
    return false;
  }
  // A query's by its columns' types where they come from a table: the
  // structure reads it as a derived table, whose columns name no type, so
  // the query itself is read for no rows.
  const auto holds = [&fields](TZMySqlQuery *query) {
    for (const QString &name : fields)
      if (const TField *field = query->FindField(name))
        if (const TFieldDesc *desc = query->FieldDescOf(field);
            desc && desc->TypeName.startsWith(QLatin1String("timestamp"), Qt::CaseInsensitive))
          return true;
    return false;
  };
  if (auto *query = dynamic_cast<TZMySqlQuery *>(structure); query && holds(query))
    return true;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || SQL().trimmed().isEmpty())
    return false;
  try {
    TZMySqlQuery probe;
    probe.SetDatabase(db->Connection());
    probe.SetTransaction(db->Transaction());
    probe.SetSql(MyExportSourceSQL(SQL(), QString(), true));
    probe.Open();
    return holds(&probe);
  } catch (...) {
    return false; // a query that takes no LIMIT 0 goes in its session's zone
  }
}

bool TfmMyExportSQLScriptWizard::IsFieldExported(const QString &fieldName) const {
  // a generated column of the source table: the server
  // refuses a value for it, and computes it again from the other columns
  TMyTable *table = SourceTable();
  if (!table)
    return true;
  const TMyField *field = table->Fields()->FindByName(fieldName);
  return !field || field->GeneratedType() == mgftUnknown;
}

void TfmMyExportSQLScriptWizard::rgDestinationPropertiesChange() {
  TfmBaseExportSQLScriptWizard::rgDestinationPropertiesChange();
  if (!FcbExtractForVersion)
    return;
  const bool mySQL = Destination() == 3;
  FlaExtractForVersion->setVisible(mySQL);
  FcbExtractForVersion->setVisible(mySQL);
}

TSQLScriptTemplate TfmMyExportSQLScriptWizard::TemplateFromControls() const {
  TSQLScriptTemplate t = TfmBaseExportSQLScriptWizard::TemplateFromControls();
  t.HasExtractForVersion = true;
  t.ExtractForVersionIndex = FcbExtractForVersion->currentIndex();
  return t;
}

void TfmMyExportSQLScriptWizard::ApplyTemplate(const TSQLScriptTemplate &value) {
  TfmBaseExportSQLScriptWizard::ApplyTemplate(value);
  const int index = value.ExtractForVersionIndex;
  FcbExtractForVersion->setCurrentIndex(
      index >= 0 && index < FcbExtractForVersion->count() ? index : 0);
}

TBaseExportSQLScriptThread *TfmMyExportSQLScriptWizard::NewExportThread() {
  return new TMyExportSQLScriptThread(this, ProgressFrame());
}

void TMyExportSQLScriptThread::ReadWizardOptions(TfmBaseExportSQLScriptWizard *wizard) {
  TBaseExportSQLScriptThread::ReadWizardOptions(wizard);
  if (auto *my = qobject_cast<TfmMyExportSQLScriptWizard *>(wizard))
    FJob.ByVersion = my->ByVersion();
}

TfmBaseExportSQLScriptWizard *ShowExportSQLScriptWizard(const QString &tableName,
                                                        const QString &sql,
                                                        TManagerDatabase *database, int recordCount,
                                                        TDataGridTableView *gridView) {
  TBaseClassFactory *factory = ClassFactory();
  if (!database || !factory)
    return nullptr;
  TfmBaseExportSQLScriptWizard *wizard = factory->CreateExportSQLScriptWizard(nullptr);
  if (!wizard)
    return nullptr;
  wizard->SetManagerDatabase(database);
  if (!tableName.isEmpty())
    wizard->SetFullTableName(GetFullObjectNameByDisplayName(database, tableName, 2));
  wizard->SetSQL(sql);
  wizard->SetRecordCount(recordCount);
  try {
    if (gridView)
      wizard->SetPreparedRows(CopyToMemoryDataSet(gridView, false, false));
    wizard->PrepareWizard();
  } catch (...) {
    wizard->deleteLater();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return nullptr;
  }
  wizard->show();
  wizard->raise();
  return wizard;
}
