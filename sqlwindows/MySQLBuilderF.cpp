#include "sqlwindows/MySQLBuilderF.h"

#include "sqlwindows/SQLBuilderRules.h"

#include "appcore/MyClassFactory.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "frames/BaseDBDependF.h"
#include "shell/MainEntryPoints.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "sqllang/SqlTextRoutines.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"

#include <QTreeWidget>

#include "platform/ui/TreeList.h"

std::unique_ptr<TDataSet> TMyQueryBuilderFrame::GetTableData(const QString &Name) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return nullptr;
  // A derived table: the columns of its query (the user's own text).
  if (Name.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
    auto query = std::make_unique<TZMySqlQuery>();
    try {
      query->SetDatabase(db->Connection());
      query->SetTransaction(db->Transaction());
      query->SetParamCheck(false);
      query->SetSql(QStringLiteral("SELECT * FROM (") + Name + QStringLiteral(") AS `q` LIMIT 0"));
      query->Open();
    } catch (const Exception &) {
      return nullptr;
    }
    return query;
  }
  const auto [schema, table] = SplitTableName(Name);
  if (table.isEmpty())
    return nullptr;
  const QStringList parts = schema.isEmpty() ? QStringList{table} : QStringList{schema, table};
  auto query = std::make_unique<TZMySqlQuery>();
  try {
    query->SetDatabase(db->Connection());
    query->SetTransaction(db->Transaction());
    // No rows: only the columns with their types.
    query->SetSql(QStringLiteral("SELECT * FROM ") + QuoteMySqlQualifiedName(parts) +
                  QStringLiteral(" LIMIT 0"));
    query->Open();
  } catch (const Exception &) {
    return nullptr;
  }
  return query;
}

bool TMyQueryBuilderFrame::Explain(const QString &Sql, TTreeList *Plan) {
  Plan->Clear();
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return false;
  TZMySqlQuery query;
  query.SetDatabase(db->Connection());
  query.SetTransaction(db->Transaction());
  // The text as it stands: its parameters are not the plan's business.
  query.SetParamCheck(false);
  query.SetSql(QStringLiteral("EXPLAIN ") + Sql);
  query.Open();
  const int fields = query.FieldCount();
  if (fields == 0)
    return false;
  // The list keeps its columns from plan to plan; captions follow the
  // server's, and columns past the plan's go blank.
  while (Plan->ColumnCount() < fields)
    Plan->CreateColumn();
  for (int i = 0; i < Plan->ColumnCount(); ++i)
    Plan->Columns(i)->SetCaption(i < fields ? query.Fields()->Fields(i)->DisplayLabel()
                                            : QString());
  Plan->BeginUpdate();
  for (query.First(); !query.Eof(); query.Next()) {
    TTreeListNode *row = Plan->Add();
    for (int i = 0; i < fields; ++i) {
      TField *field = query.Fields()->Fields(i);
      row->SetTexts(i, i > 0 && field->IsNull() ? QStringLiteral("NULL") : field->AsString());
    }
  }
  Plan->EndUpdate();
  for (int i = 0; i < fields; ++i)
    Plan->resizeColumnToContents(i);
  query.Close();
  return Plan->Count() > 0;
}

TfmMySQLBuilder::TfmMySQLBuilder(QObject *owner)
    : TfmBaseSQLBuilder(qobject_cast<QWidget *>(owner)) {}

TQueryBuilderFrame *TfmMySQLBuilder::CreateQueryBuilderFrame() {
  return new TMyQueryBuilderFrame;
}

bool TfmMySQLBuilder::CreateView(const QStringList &Columns) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return false;
  const QString query = QueryBuilderFrame()->SQL().trimmed();
  if (query.isEmpty())
    return false;
  QString name;
  if (!InputQueryStr(GetMessageString(QStringLiteral("sCreateView"), QStringLiteral("Create View")),
                     GetMessageString(QStringLiteral("sViewName"), QStringLiteral("View name:")),
                     name) ||
      name.trimmed().isEmpty())
    return false;
  if (!QueryBuilderFrame()->CheckTransaction())
    return false;
  QString sql = QStringLiteral("CREATE VIEW ") + QuoteMySqlIdentifier(name.trimmed());
  if (!Columns.isEmpty()) {
    QStringList quoted;
    for (const QString &column : Columns)
      quoted << QuoteMySqlIdentifier(column);
    sql += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  sql += QStringLiteral(" AS\n") + query;
  QueryBuilderFrame()->WriteToSQLLog(sql);
  try {
    TZMySqlQuery statement;
    statement.SetDatabase(db->Connection());
    statement.SetTransaction(db->Transaction());
    statement.SetParamCheck(false);
    statement.SetSql(sql);
    statement.ExecSql();
  } catch (const Exception &e) {
    ShowMessagePane(true, e.Message(), true);
    return false;
  }
  // The list shows the new view at once.
  db->Views()->ResetRefreshed();
  ShowMessagePane(true,
                  GetMessageStringFmt(QStringLiteral("sViewCreated"),
                                      QStringLiteral("View %s created."), {name.trimmed()}),
                  false);
  return true;
}

// Tables and views: what a box can show.
void TfmMySQLBuilder::GetObjectKinds(QList<int> &Kinds) {
  Kinds = {2, 28};
}

TQueryBuilderFrame *TfmMySQLModalSQLBuilder::CreateQueryBuilderFrame() {
  return new TMyQueryBuilderFrame;
}

void TfmMySQLModalSQLBuilder::GetObjectKinds(QList<int> &Kinds) {
  Kinds = {2, 28};
}

bool ExecuteModalSQLBuilder(TManagerDatabase *Database, QString &SQL, QWidget *Owner) {
  auto *dialog = new TfmMySQLModalSQLBuilder(Owner);
  if (!dialog->Constructed())
    dialog->AfterConstruction();
  // Freed as a form, so that its settings are stored.
  struct TFree {
    TfmMySQLModalSQLBuilder *Dialog;
    ~TFree() { Dialog->Free(); }
  } free{dialog};
  return dialog->Execute(Database, SQL);
}

void RegisterQueryBuilderWindows() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->SQLBuilderForm.Register<TfmMySQLBuilder>();
  TMainEntryPoints &entries = MainEntryPoints();
  entries.ToolWindowKinds.insert(2);
  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *database,
                                                               bool newWindow) {
    if (kind == 2)
      OpenToolWindowEx(2, newWindow ? 1 : 0, database);
    else if (previous)
      previous(kind, database, newWindow);
  };
}
