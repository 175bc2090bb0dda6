/*
 * Gives the visual query builder its MySQL behaviour, both as a tool window and as a modal dialog,
 * the two sharing one frame class. The frame asks the server for column metadata and plans over
 * the connection and transaction of the current manager database, which is cast to the MySQL type
 * on each use, so another kind of database or none gives an empty result. Two frame actions work
 * on the result rows, and the tool window puts the same action objects on its toolbar and
 * navigation bar. The registration function at the end must run before the rest of the program can
 * reach these windows through its hooks.
 */
#include "sqlwindows/MySQLBuilderF.h"

#include "sqlwindows/SQLBuilderRules.h"

#include "appcore/MyClassFactory.h"
#include "dataview/MyAddGridLevelF.h"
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

#include <QAction>
#include <QTreeWidget>

#include "dataview/MyDataFm.h"
#include "explorer/BaseDBExplorerF.h"
#include "platform/ui/NavBar.h"

#include "platform/ui/TreeList.h"

namespace {

// The text is a query: the word SELECT first, and no table or view of the
// database has that name.
bool IsDerivedTableQuery(const QString &name, TMyDatabase *db) {
  const QString text = name.trimmed();
  static const QLatin1String select("SELECT");
  // The length test also guards the at() below: a bare "SELECT" is six characters long and is
  // rejected here, so index 6 exists afterwards.
  if (text.size() <= select.size() || !text.startsWith(select, Qt::CaseInsensitive))
    return false;
  const QChar next = text.at(select.size());
  // SELECT must end as a word: "selections" goes on with "i" and is a name, while "SELECT(1)" goes
  // on with "(" and stays a candidate.
  if (next.isLetterOrNumber() || next == QLatin1Char('_') || next == QLatin1Char('$'))
    return false;
  return !db->Tables()->FindByName(name) && !db->Views()->FindByName(name);
}

} // namespace

// Returns an open dataset without rows that the caller owns, or null when there is no active MySQL
// database, no table name, or the server refuses the statement.
std::unique_ptr<TDataSet> TMyQueryBuilderFrame::GetTableData(const QString &Name) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active())
    return nullptr;
  // A derived table: the columns of its query (the user's own text). A
  // table or view whose name starts so ("select", "selections") is none.
  if (IsDerivedTableQuery(Name, db)) {
    auto query = std::make_unique<TZMySqlQuery>();
    try {
      query->SetDatabase(db->Connection());
      query->SetTransaction(db->Transaction());
      // The text is sent as it was written, so a colon inside it is not taken for a parameter that
      // would need a value.
      query->SetParamCheck(false);
      // MySQL demands an alias for a derived table. It also refuses one with two columns of the
      // same name, so such a query ends in the null below although it runs on its own.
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
  // Without a schema the name goes out alone and the server looks it up in the connection's
  // current database. With one, "shop" and "orders" are passed as two separate parts.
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

// False also when no MySQL database is set.
bool TMyQueryBuilderFrame::TableNamesKeepCase() const {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db && !db->LowerCaseTableNames();
}

// Fills the list with the server's plan, one node per row. The list is cleared first, so a false
// result leaves no old plan behind. Unlike in GetTableData, an error of the server is not caught
// here and reaches the caller.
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
      // A null in the first column is not spelled out as NULL. EXPLAIN gives a null id, for
      // example, on the row that merges a UNION.
      row->SetTexts(i, i > 0 && field->IsNull() ? QStringLiteral("NULL") : field->AsString());
    }
  }
  Plan->EndUpdate();
  // Sized after the rows are in, so that the widths fit their texts.
  for (int i = 0; i < fields; ++i)
    Plan->resizeColumnToContents(i);
  query.Close();
  return Plan->Count() > 0;
}

TMyQueryBuilderFrame::TMyQueryBuilderFrame(QWidget *parent) : TQueryBuilderFrame(parent) {
  // The object name matters: Action() and the tool window's BindFrameActions find the actions by
  // it. They start disabled until there are rows to work on.
  auto add = [this](const char *name, const char *caption, std::function<void()> run) {
    auto *a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("category", QStringLiteral("Query Bulider"));
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, std::move(run));
    addAction(a);
  };
  // Both work on the rows of the result page.
  add("aSaveData", "Save Data to a File...", [this] {
    if (!Action(QStringLiteral("aSaveData"))->isEnabled())
      return;
    // The saving itself is done by the data frame's own action of the same name; trigger() does
    // nothing while that one is disabled.
    if (QAction *save = DataFrame()->findChild<QAction *>(QStringLiteral("aSaveData")))
      save->trigger();
  });
  add("aExportAsPHPPage", "Export as PHP Page...", [this] {
    if (!Action(QStringLiteral("aExportAsPHPPage"))->isEnabled())
      return;
    if (ExplorerEntryPoints().ShowExportPHPPageWizard)
      ExplorerEntryPoints().ShowExportPHPPageWizard(DataFrame()->SQL(), QStringLiteral("query"),
                                                    ManagerDatabase());
  });
  // The base constructor's update came before the two actions existed, so their state is worked
  // out again here.
  UpdateActions();
}

void TMyQueryBuilderFrame::UpdateVariantActions() {
  // Called from the base's constructor too, before these exist.
  QAction *save = Action(QStringLiteral("aSaveData"));
  QAction *php = Action(QStringLiteral("aExportAsPHPPage"));
  if (!save || !php)
    return;
  // The order of the tests counts: the data frame is checked for null before Active() is called on
  // it.
  const bool rows = !IsExecuting() && Pages()->isTabVisible(2) && DataFrame() &&
                    DataFrame()->Active() && qobject_cast<TMyDataFrame *>(DataFrame());
  // Each action also needs what its handler calls: the data frame's save action here, the wizard's
  // entry point for the other.
  save->setEnabled(rows && DataFrame()->findChild<QAction *>(QStringLiteral("aSaveData")));
  php->setEnabled(rows && ExplorerEntryPoints().ShowExportPHPPageWizard);
}

TfmMySQLBuilder::TfmMySQLBuilder(QObject *owner)
    : TfmThreadedSQLBuilder(qobject_cast<QWidget *>(owner)) {}

// A feature set held by the window itself goes before the database's. The result can be null,
// which the callers here take as "views are supported".
TMySqlSupportedFeaturesPtr TfmMySQLBuilder::SupportedFeatures() const {
  if (FFeatures)
    return FFeatures;
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db ? db->SupportedFeatures() : nullptr;
}

// The base call comes first because the checks below read the database it sets.
void TfmMySQLBuilder::SetManagerDatabase(TManagerDatabase *database) {
  TfmThreadedSQLBuilder::SetManagerDatabase(database);
  // Create View only where the server has views.
  TMySqlSupportedFeaturesPtr features = SupportedFeatures();
  Action(QStringLiteral("aCreateView"))
      ->setVisible(qobject_cast<TMyDatabase *>(ManagerDatabase()) &&
                   (!features || features->IsViewSupported()));
  UpdateBuilderActions();
}

void TfmMySQLBuilder::BindFrameActions() {
  for (const auto &[name, caption] :
       {std::pair{"aSaveData", "Save Data"}, std::pair{"aExportAsPHPPage", "Export as PHP page"}}) {
    QAction *a = QueryBuilderFrame()->Action(QLatin1String(name));
    AddToolbarButton(a, false);
    // Dropping the leading "a" gives the item's name: "aSaveData" becomes "nbiSaveData". Button
    // and item share one action, so the frame's enabling and disabling reaches both.
    TNavBarItem *item = NavBar()->CreateItem(QLatin1String(caption),
                                             QStringLiteral("nbi") + a->objectName().mid(1));
    item->SetAction(a);
    nbgData()->CreateLink(item);
  }
}

TQueryBuilderFrame *TfmMySQLBuilder::CreateQueryBuilderFrame() {
  return new TMyQueryBuilderFrame;
}

// One opener for the whole process, returned by reference so that it can be assigned from outside.
// Until that happens it is empty and CreateView returns false.
std::function<bool(TManagerDatabase *, const QString &)> &TfmMySQLBuilder::NewViewEditorOpener() {
  static std::function<bool(TManagerDatabase *, const QString &)> opener;
  return opener;
}

bool TfmMySQLBuilder::CreateView(const QStringList &Columns) {
  Q_UNUSED(Columns);
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db || !db->Active() || !NewViewEditorOpener())
    return false;
  const QString query = QueryBuilderFrame()->SQL().trimmed();
  // An empty query stops here before the transaction is checked.
  if (query.isEmpty() || !QueryBuilderFrame()->CheckTransaction())
    return false;
  return NewViewEditorOpener()(db, query);
}

namespace {

// Tables, and views where the server has them; nothing without a MySQL
// database.
QList<int> MyObjectKinds(TManagerDatabase *Database, TMySqlSupportedFeaturesPtr Features) {
  if (!qobject_cast<TMyDatabase *>(Database))
    return {};
  // Views are left out when a known feature set denies them; with no feature set the list is {2,
  // 28}.
  if (Features && !Features->IsViewSupported())
    return {2};
  return {2, 28};
}

} // namespace

void TfmMySQLBuilder::GetObjectKinds(QList<int> &Kinds) {
  Kinds = MyObjectKinds(ManagerDatabase(), SupportedFeatures());
}

TQueryBuilderFrame *TfmMyModalSQLBuilder::CreateQueryBuilderFrame() {
  return new TMyQueryBuilderFrame;
}

void TfmMyModalSQLBuilder::GetObjectKinds(QList<int> &Kinds) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  Kinds = MyObjectKinds(db, db ? db->SupportedFeatures() : nullptr);
}

bool ExecuteModalSQLBuilder(TManagerDatabase *Database, QString &SQL, QWidget *Owner) {
  auto *dialog = new TfmMyModalSQLBuilder(Owner);
  if (!dialog->Constructed())
    dialog->AfterConstruction();
  // Freed as a form, so that its settings are stored.
  struct TFree {
    TfmMyModalSQLBuilder *Dialog;
    // Runs on an exception too, and on a normal return after Execute has given its result.
    ~TFree() { Dialog->Free(); }
  } free{dialog};
  return dialog->Execute(Database, SQL);
}

// Meant to be called once: each call wraps the tool window opener it finds, its own from an
// earlier call included. Without a class factory the form registration is skipped and the hooks
// are still set.
void RegisterQueryBuilderWindows() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->SQLBuilderForm.Register<TfmMySQLBuilder>();
  // The add-level wizard of the data grids edits its query in the dialog.
  TfmMyAddGridLevel::QueryBuilderHook() = [](TManagerDatabase *database, QString &sql,
                                             QWidget *owner) {
    return ExecuteModalSQLBuilder(database, sql, owner);
  };
  TMainEntryPoints &entries = MainEntryPoints();
  entries.ToolWindowKinds.insert(2);
  // The capture copies the earlier opener before the assignment replaces it. Kinds other than 2 go
  // on to that copy, and nothing opens if there was none.
  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *database,
                                                               bool newWindow) {
    if (kind == 2)
      OpenToolWindowEx(2, newWindow ? 1 : 0, database);
    else if (previous)
      previous(kind, database, newWindow);
  };
}
