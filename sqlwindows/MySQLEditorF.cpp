/*
 * Explains statements, runs text through the MySQL data frame and compiles it as one statement.
 * Plans and Compile share one FQuery on the database's own connection and transaction, so both
 * close it and bind it again before they set their SQL. Runs use the data frame instead: BeginRun
 * opens a batch there and DoEndRun ends it. EndDataTransaction may also close the frame's session
 * once the base class has tried to end the transaction.
 */
#include "sqlwindows/MySQLEditorF.h"

#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "dataview/BaseDataFm.h"
#include "dataview/MyDataFm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMeta.h"
#include "platform/db/DB.h"
#include "shell/ActionList.h"
#include "sqlwindows/InputParamsF.h"
#include "sqlwindows/SQLEditorRules.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
// The statement without the delimiter that ended it in the editor.
QString WithoutDelimiter(QString sql) {
  // Trimming again after each cut lets delimiters separated by blanks go too: "select 1 ; ; "
  // becomes "select 1 ;" and then "select 1". A text of nothing but delimiters ends up empty.
  sql = sql.trimmed();
  while (sql.endsWith(QLatin1Char(';')))
    sql = sql.chopped(1).trimmed();
  return sql;
}
} // namespace

TfmMySQLEditor::TfmMySQLEditor(QObject *owner)
    : TfmThreadedSQLEditor(qobject_cast<QWidget *>(owner)),
      FQuery(std::make_unique<TZMySqlQuery>()) {
  FQuery->setObjectName(QStringLiteral("Query"));
  // The MySQL data frame's own commands on the result.
  const struct {
    const char *name, *caption, *hint;
  } commands[] = {
      {"aSaveData", "Save Data to a File...", "Save Data to a File"},
      {"aExportAsPHPPage", "Export as PHP Page...", "Export as PHP Page"},
  };
  for (const auto &c : commands) {
    const QString name = QString::fromLatin1(c.name);
    QAction *a = ObjectActions()->AddAction(name, QString::fromLatin1(c.caption), {});
    a->setToolTip(QString::fromLatin1(c.hint));
    // Disabled until UpdateEditorActions finds an enabled action of the same name in the data
    // frame.
    a->setEnabled(false);
    // The name is captured by value because the loop's local is gone by the time the command is
    // triggered.
    connect(a, &QAction::triggered, this, [this, name] { RunDataFrameCommand(name); });
    AddDataManagementCommand(a);
  }
}

void TfmMySQLEditor::UpdateEditorActions() {
  TfmThreadedSQLEditor::UpdateEditorActions();
  QAction *exportData = Action(QStringLiteral("aExportData"));
  TBaseDataFrame *frame = DataFrame();
  for (const char *name : {"aSaveData", "aExportAsPHPPage"}) {
    QAction *a = Action(QLatin1String(name));
    if (!a)
      continue; // not made yet
    // While aExportData is disabled the frame's action counts as absent, so both commands go grey
    // with it, as they do without a frame.
    QAction *own = frame && exportData && exportData->isEnabled()
                       ? frame->FrameAction(QLatin1String(name))
                       : nullptr;
    a->setEnabled(own && own->isEnabled());
    // The icon is borrowed from the frame's action once and stays after that frame is gone.
    if (own && a->icon().isNull())
      a->setIcon(own->icon());
  }
}

TfmMySQLEditor::~TfmMySQLEditor() = default;

bool TfmMySQLEditor::NoBackslashEscapes() const {
  const auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db && db->EscapeMode() == emNoBackslashEscapes;
}

void TfmMySQLEditor::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  // The base class decides whether the change happens. FQuery is touched after that, so a refused
  // change leaves it on the old session.
  TfmThreadedSQLEditor::SetManagerDatabase(database);
  if (ManagerDatabase() != database)
    return; // refused
  FQuery->Close();
  if (auto *db = qobject_cast<TMyDatabase *>(database)) {
    FQuery->SetDatabase(db->Connection());
    FQuery->SetTransaction(db->Transaction());
  }
}

bool TfmMySQLEditor::GetQueryPlan(const QString &sql) {
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db)
    return false;
  try {
    // Connecting inside the try block makes a failed login end as a failed plan, handled below
    // like an error of the statement itself.
    if (!db->Active())
      db->Connect();
    FQuery->Close();
    FQuery->SetDatabase(db->Connection());
    FQuery->SetTransaction(db->Transaction());
    TBaseAppSettings *settings = GetAppSettings();
    const bool params = !settings || settings->Tools()->AllowParams();
    FQuery->SetParamCheck(params);
    // The two settings move together: with parameters allowed, checking is on and doParamsAsIs is
    // cleared; otherwise checking is off and doParamsAsIs is set. The other options are kept.
    FQuery->SetOptions(params ? FQuery->Options() & ~ZOpt(doParamsAsIs)
                              : FQuery->Options() | ZOpt(doParamsAsIs));
    FQuery->SetSql(PlanStatement(WithoutDelimiter(sql)));
    if (FQuery->ParamCount() > 0) {
      // The values the statement ran with; asked for when explained alone.
      if (auto *frame = dynamic_cast<TZDataset *>(DataFrame() ? DataFrame()->Query() : nullptr))
        FQuery->Params()->AssignValues(frame->Params());
      // The values copied from the frame come first, so the user starts from them. The question is
      // put only while GettingPlan() holds; a plan made otherwise goes on with the copied values.
      if (GettingPlan() && !(OnPlanParams ? OnPlanParams(FQuery->Params())
                                          : ShowQueryParamsDialog(*FQuery->Params())))
        return false;
    }
    FQuery->Open();
    QTreeWidget *plan = tlPlan();
    plan->clear();
    const int fields = FQuery->FieldCount();
    // Leaving here also keeps the width calculation below from dividing by zero.
    if (fields == 0) {
      FQuery->Close();
      return false;
    }
    QStringList captions;
    for (int i = 0; i < fields; ++i)
      captions << FQuery->Fields()->Fields(i)->DisplayLabel();
    plan->setColumnCount(fields);
    plan->setHeaderLabels(captions);
    // Columns share the viewport evenly but get at least 40 pixels. With a width of 624 and the
    // tab bar hidden, room is 600: 3 fields get 199 each, while 30 fields would get 19 and are
    // raised to 40.
    const int room = plan->viewport()->width() - (pcMessage()->tabBar()->isVisible() ? 0 : 24);
    for (int i = 0; i < fields; ++i)
      plan->setColumnWidth(i, std::max(40, room / fields - 1));
    for (; !FQuery->Eof(); FQuery->Next()) {
      auto *row = new QTreeWidgetItem(plan);
      for (int i = 0; i < fields; ++i) {
        TField *field = FQuery->Fields()->Fields(i);
        // A null in the first column keeps the field's own text; later columns spell it out as
        // NULL, so that it differs from an empty string.
        row->setText(i, i > 0 && field->IsNull() ? QStringLiteral("NULL") : field->AsString());
      }
    }
    FQuery->Close();
    return true;
  } catch (const Exception &e) {
    FQuery->Close();
    // Outside GettingPlan() the failure stays silent and the caller learns of it from the false
    // result.
    if (GettingPlan()) {
      const QString text = GetMessageString(QStringLiteral("sErrorOnGetPlan"),
                                            QStringLiteral("Error on getting execution plan:")) +
                           QStringLiteral("\r\n") + e.Message();
      if (dynamic_cast<const EDatabaseError *>(&e))
        ReportExecutionError(&e, text, false, QString(), 1, -1, 1);
      else
        ShowErrorBox(text);
    }
    return false;
  }
}

int TfmMySQLEditor::StatementTypeToObjectType(int statementType) const {
  return MyStatementTypeToObjectType(statementType);
}

void TfmMySQLEditor::BeginRun() {
  if (auto *frame = qobject_cast<TMyDataFrame *>(DataFrame())) {
    frame->CloseQuery(false);
    frame->BeginBatchExecution();
  }
}

void TfmMySQLEditor::DoEndRun(bool hadError) {
  // The base class finishes the run while the frame is still in its batch; the batch ends last.
  TfmThreadedSQLEditor::DoEndRun(hadError);
  if (auto *frame = qobject_cast<TMyDataFrame *>(DataFrame()))
    frame->EndBatchExecution();
}

void TfmMySQLEditor::EndDataTransaction(bool commit, bool closing) {
  // Reads the frame's state when called, thus after the base class has tried to end the
  // transaction. A session with no transaction left, or a window that stays open, is not closed.
  const auto closeSession = [&] {
    if (closing && DataFrame() && DataFrame()->InTransaction())
      DataFrame()->Close();
  };
  try {
    TfmThreadedSQLEditor::EndDataTransaction(commit, closing);
  } catch (...) {
    // The failed end's session goes too: it is dead, or holds what is left
    // of a transaction the window no longer follows.
    try {
      // A second failure is dropped here so that the caller receives the first one, rethrown
      // below.
      closeSession();
    } catch (...) {
    }
    throw;
  }
  closeSession();
}

bool TfmMySQLEditor::Compile() {
  TfmThreadedSQLEditor::Compile();
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db)
    return false;
  try {
    FQuery->Close();
    FQuery->SetDatabase(db->Connection());
    FQuery->SetTransaction(db->Transaction());
    // The whole text is sent as it stands, delimiters included, unlike the statement of a plan.
    FQuery->SetSql(smmEdit()->text());
    FQuery->ExecSql();
    return true;
  } catch (const EDatabaseError &e) {
    ReportExecutionError(&e, e.Message(), true, QString(), 1, -1, 1);
    return false;
  }
}
