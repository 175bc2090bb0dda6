/*
 * Edits a stored procedure, runs it and shows its results and output parameters. ExecuteRoutine
 * compiles pending changes, brings the parameter values up to date, asks for input and hands a
 * CALL to the data frame. PrepareOutParams sets the INOUT user variables when the frame starts its
 * transaction, and OnDataExecuted reads the outputs back through ReadOutValues. These steps share
 * FCallParams, FOutProcParams and the frame's transaction, because MySQL user variables exist only
 * within one session. A procedure can also be drafted from a table's columns.
 */
#include "objecteditors/ProcedureViewF.h"

#include "appcore/BaseServer.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataview/MyDataFm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/CreateFromTableF.h"
#include "objecteditors/EditProcParamF.h"
#include "objecteditors/RoutineRules.h"
#include "platform/ui/PageControl.h"
#include "sqlwindows/InputFuncParamsF.h"

#include <QElapsedTimer>

TfmProcedureView::TfmProcedureView(QWidget *owner) : TfmStoredObj(owner) {
  setObjectName(QStringLiteral("fmProcView"));
}

TfmProcedureView::~TfmProcedureView() = default;

// Empty when there is no server to take the common key from.
QString TfmProcedureView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\StoredProcedures") : QString();
}

TMetaObject *TfmProcedureView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  return db ? db->Procedures()->FindByName(ObjectNameFromDisplayName(displayName)) : nullptr;
}

TMetaObject *TfmProcedureView::CreateNewObject() {
  TMyDatabase *db = Database();
  return db ? qobject_cast<TMetaObject *>(db->Procedures()->Add()) : nullptr;
}

TfmEditFuncParam *TfmProcedureView::CreateParamDialog() {
  return CreateForm<TfmEditProcParam>(window());
}

// One prompt shared by all procedure editors. It is returned by reference, so a caller can put
// another function in its place, and that applies to every later run.
TRoutineParamsPrompt &TfmProcedureView::RoutineParamsPrompt() {
  static TRoutineParamsPrompt prompt = [](const TMyParameters &params, TParams &values,
                                          TMyDatabase *database, const QString &routine) {
    return ShowRoutineParamsDialog(params, values, database, mpotProc, routine);
  };
  return prompt;
}

// Looked up by name on each call rather than kept; null when the database or the procedure is not
// found.
TMyProcedure *TfmProcedureView::EditedProcedure() {
  return qobject_cast<TMyProcedure *>(FindObjectByName(ObjectName()));
}

// --- the data page --------------------------------------------------------------

void TfmProcedureView::CreateDataFrame() {
  TfmStoredObj::CreateDataFrame();
  if (auto *frame = qobject_cast<TMyDataFrame *>(DataFm())) {
    frame->MyStaticOptions()->SetForceDisableTransaction(true);
    // This hook is where INOUT values are set: they must be in the session before the CALL reads
    // them.
    frame->OnInitTransaction = [this](QObject *) { PrepareOutParams(); };
  }
}

// --- running ------------------------------------------------------------------------

void TfmProcedureView::ExecuteRoutine() {
  // A second run must not start while the first is still using the frame and the stored call
  // parameters.
  if (IsDataBusy())
    return;
  if (!CompileBeforeRun(QStringLiteral(
          "The procedure has been changed. Do you want to compile it before execution?")))
    return;
  ShowDataPage(false);
  // Fetched after the compile step, so the parameters read below include what was just compiled.
  TMyProcedure *proc = EditedProcedure();
  if (!proc)
    return;
  const TMyParameters &params = *proc->Params();
  // Compares the remembered parameters with the current ones by count, name, direction and type,
  // in order. A different count ends the check at once, which also keeps the index within
  // FParamInfo.
  bool fits = int(FParamInfo.size()) == params.Count();
  for (int i = 0; fits && i < params.Count(); ++i) {
    const TMyParameter *p = params.GetItems(i);
    fits = FParamInfo[i].Name == p->Name &&
           FParamInfo[i].ParamType == MyParamTypeToParamType(p->ParamType) &&
           FParamInfo[i].DataType == MyFieldTypeToFieldType(p->DataType);
  }
  // Values are rebuilt only when the signature differs, so repeated runs keep what was entered
  // before.
  if (!fits) {
    FParamInfo.clear();
    for (int i = 0; i < params.Count(); ++i) {
      const TMyParameter *p = params.GetItems(i);
      FParamInfo.push_back(
          {p->Name, MyParamTypeToParamType(p->ParamType), MyFieldTypeToFieldType(p->DataType)});
    }
    RebuildParamValues(params, ParamValues());
  }
  // INOUT values are set in user variables before the CALL: through the
  // HTTP tunnel that SET runs in a session of its own, and the CALL would
  // take NULL for each of them.
  if (ThroughHttpTunnel())
    for (int i = 0; i < params.Count(); ++i)
      if (params.GetItems(i)->ParamType == myptInOut) {
        ShowMessagePanel(true,
                         QStringLiteral("A procedure with INOUT parameters cannot be run through "
                                        "the HTTP tunnel: it runs each statement in a new "
                                        "session, so the CALL would not see their values. Run it "
                                        "through a direct or SSH connection."),
                         true);
        return;
      }
  // OUT parameters take no input, so a procedure that has only those, or none, runs without the
  // dialog.
  bool asks = false;
  for (int i = 0; i < params.Count(); ++i)
    asks = asks || params.GetItems(i)->ParamType != myptOut;
  if (asks && !RoutineParamsPrompt()(params, ParamValues(), Database(), proc->Name()))
    return;
  // PrepareOutParams works from this copy when the frame starts its transaction, so it sees the
  // parameters this CALL was built with.
  FCallParams.Assign(params);
  FOutProcParams.clear();
  const TMySqlEscapeMode mode = Database()->EscapeMode();
  // Also fills FOutProcParams, the list of variables ReadOutValues selects after the run; it was
  // cleared above so no names from an earlier run remain.
  const QString args =
      BuildCallArguments(params, ParamValues(), ObjectName(), &FOutProcParams, mode);
  const QString sql = QStringLiteral("CALL %1(%2)").arg(proc->QuoteName(proc->Name()), args);
  try {
    // An exception is passed on as the run's error text, so it ends in the message panel like any
    // other failure.
    RefreshData(sql, true);
  } catch (...) {
    OnDataExecuted(false, ExceptionMessage(std::current_exception()));
    return;
  }
  // A procedure's frame runs on this thread and tells no end of its own.
  if (DataFm() && DataFm()->IsSyncExec())
    OnDataExecuted(false, QString());
}

// One query object serves both the SET before the CALL and the SELECT after it. It is closed
// before being given new text, and it uses the frame's transaction so that it shares the session
// of the CALL. The returned reference is the member itself, so the next call changes it.
TZMySqlQuery &TfmProcedureView::ParamQuery(TMyDataFrame *frame, const QString &sql) {
  if (!FParamQuery)
    FParamQuery = std::make_unique<TZMySqlQuery>();
  FParamQuery->Close();
  FParamQuery->SetDatabase(frame->Transaction()->Database());
  FParamQuery->SetTransaction(frame->Transaction());
  FParamQuery->SetSql(sql);
  return *FParamQuery;
}

void TfmProcedureView::PrepareOutParams() {
  auto *frame = qobject_cast<TMyDataFrame *>(DataFm());
  if (!frame)
    return;
  const QString set =
      BuildInOutSetStatement(FCallParams, ParamValues(), ObjectName(), Database()->EscapeMode());
  // An empty statement means there is no value to set.
  if (set.isEmpty())
    return;
  // A failure is reported in the message panel and does not leave this method as an exception.
  try {
    ParamQuery(frame, set).ExecSql();
    FParamQuery->Close();
  } catch (...) {
    ShowMessagePanel(
        true,
        GetMessageStringFmt(QStringLiteral("sCannotPrepareParamsFmt"),
                            QStringLiteral("Can't prepare the procedure parameters:\r%s"),
                            {ExceptionMessage(std::current_exception())}),
        true);
  }
}

bool TfmProcedureView::ThroughHttpTunnel() const {
  return Database() && Database()->DBConnectionType() == dbctHTTP;
}

// Returns text to append to the success message, empty when the procedure has no outputs. If
// reading fails, the error text replaces any lines already gathered.
QString TfmProcedureView::ReadOutValues() {
  auto *frame = qobject_cast<TMyDataFrame *>(DataFm());
  if (FOutProcParams.isEmpty() || !frame)
    return QString();
  // The CALL set them in its own session, which ended with its request.
  if (ThroughHttpTunnel())
    return QStringLiteral("\r\nThe values of the OUT parameters cannot be read through the HTTP "
                          "tunnel: it runs each statement in a new session, which does not see "
                          "what the CALL set.");
  QString lines;
  try {
    ParamQuery(frame, BuildOutSelectStatement(ObjectName(), FOutProcParams)).Open();
    // Variables and result columns are matched by position, bounded by the shorter of the two.
    for (int i = 0; i < FOutProcParams.size() && i < FParamQuery->FieldCount(); ++i) {
      const TField *field = FParamQuery->Fields()->Fields(i);
      // Both arguments are substituted in one pass, so a percent sign inside a value is not taken
      // for a placeholder. A variable "total" holding 5 gives "@total = 5".
      lines += QStringLiteral("\r\n  @%1 = %2")
                   .arg(FOutProcParams[i],
                        field->IsNull() ? QStringLiteral("NULL")
                                        : FieldValueToSqlLiteral(field->Value(), svtAuto,
                                                                 {Database()->EscapeMode()}));
    }
    FParamQuery->Close();
  } catch (...) {
    lines = GetMessageStringFmt(QStringLiteral("sCannotRetrieveParamValueFmt"),
                                QStringLiteral("Can't retrieve the parameter value: %s"),
                                {ExceptionMessage(std::current_exception())});
  }
  return lines;
}

void TfmProcedureView::OnDataExecuted(bool cancelled, const QString &runError) {
  // The message panel shows the outcome instead of an error box.
  TfmStoredObj::OnDataExecuted(cancelled, QString());
  // A procedure that returns no rows ran all the same: the open of its CALL
  // only found no result set.
  const QString error = runError == NoResultSetError() ? QString() : runError;
  // Comes before the outputs are read: a cancelled CALL may have left them unset.
  if (cancelled) {
    ShowMessagePanel(
        true,
        GetMessageString(QStringLiteral("sCanceledByUser"),
                         QStringLiteral("Query execution was canceled by user request.")),
        true);
    return;
  }
  // Only a run without error has outputs worth reading.
  const QString lines = error.isEmpty() ? ReadOutValues() : QString();
  TBaseDataFrame *frame = DataFm();
  // An active frame holds a result set, so the data page comes to the front; otherwise the message
  // alone reports the outcome.
  if (frame && frame->Active())
    ShowDataPage(true);
  if (!error.isEmpty()) {
    ShowMessagePanel(true, error, true);
    return;
  }
  ShowMessagePanel(true,
                   GetMessageStringFmt(QStringLiteral("sProcExecutedFmt"),
                                       QStringLiteral("Executed OK (%s)"),
                                       {FormatDuration(frame ? frame->OpenTime() : 0)}) +
                       lines,
                   false);
}

// --- from a table --------------------------------------------------------------------

void TfmProcedureView::CreateFromTable() {
  // Select is the preset operation; leaving the dialog without a table changes nothing.
  TMyTable *table = nullptr;
  int operation = coSelect;
  if (!ShowCreateFromTableDialog(Database(), table, operation) || !table)
    return;
  FillFromTable(table, operation);
}

// Replaces the parameter list and the body of the definition with ones generated for the table.
void TfmProcedureView::FillFromTable(TMyTable *table, int operation) {
  if (operation != coSelect)
    table->RefreshIfNeed();
  TMyParameters params;
  ParametersFromTable(*table, operation, params);
  SetListParams(params);
  MarkParamsChanged();
  const TSqlGenerateType kinds[] = {gtSelect, gtInsert, gtUpdate, gtDelete};
  // Translates the operation into an index of the array above: coUpdate gives 2 and so gtUpdate.
  // Anything unrecognized falls back to select.
  const int index = operation == coInsert   ? 1
                    : operation == coUpdate ? 2
                    : operation == coDelete ? 3
                                            : 0;
  // Stays empty when no server is available; the body is then built from an empty statement.
  QString statement;
  if (TBaseServer *server = GetServerKind()) {
    std::unique_ptr<TExplorerObject> eo = TExplorerObject::MakeByObj(table);
    statement = server->GetObjectSQLTextEx(eo.get(), table->MyDatabase(), kinds[index], QString(),
                                           QLatin1String(ProcParamPrefix));
  }
  // The generated statement is indented as the body and closed by END on a line of its own.
  DefinitionFm()->SetText(
      IndentedBody(ProcedureStatementFromTemplate(statement, *table), QStringLiteral("\r\nEND")));
}

// --- opening ----------------------------------------------------------------------------

TfmProcedureView *ShowProcedureEditor(const QString &name, TManagerDatabase *database) {
  return OpenObjectEditor<TfmProcedureView>(name, database, 8);
}

TfmProcedureView *NewProcedureEditor(TManagerDatabase *database, QObject *designer,
                                     int designerId) {
  return NewObjectEditor<TfmProcedureView>(database, 8, MyObjectNameTemplate(8), designer,
                                           designerId);
}

// Needs a table that belongs to a database and returns null otherwise. The editor is opened first,
// since the parameters and body are written into its controls.
TfmProcedureView *NewProcedureFromTable(TMyTable *table, int operation) {
  if (!table || !table->MyDatabase())
    return nullptr;
  TfmProcedureView *editor = NewProcedureEditor(table->MyDatabase());
  if (editor)
    editor->FillFromTable(table, operation);
  return editor;
}
