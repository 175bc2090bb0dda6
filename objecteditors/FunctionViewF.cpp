/*
 * Edits a stored function: adds the return type to the routine editor it builds on, and runs the
 * function with a SELECT. FRetParam holds the return type being edited, and the read-only Returns
 * box shows its text, so each change to FRetParam is followed by an update of the box. Loading
 * copies the type from the metadata object, and ApplyFieldsToObject writes it back. ExecuteRoutine
 * compiles pending changes, collects argument values, runs the query off the window's thread and
 * shows the result or the error in the message panel.
 */
#include "objecteditors/FunctionViewF.h"

#include "appcore/BaseServer.h"
#include "dataaccess/components/ZTransact.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "editor/SQLUniMemo.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/EditFuncParamF.h"
#include "objecteditors/RoutineRules.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/InputFuncParamsF.h"
#include "sqlwindows/StatementWait.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>

TfmFunctionView::TfmFunctionView(QWidget *owner) : TfmStoredObj(owner) {
  setObjectName(QStringLiteral("fmFuncView"));
  tlParameters()->setColumnHidden(0, true);
  rgType()->setTitle(QStringLiteral(" Function type "));
  aExecute()->setText(QStringLiteral("Execute Function"));
  aCreateFromTable()->setVisible(false);

  auto *paReturn = new QWidget(paReturnHolder());
  paReturn->setObjectName(QStringLiteral("paReturn"));
  auto *row = new QHBoxLayout(paReturn);
  row->setContentsMargins(0, 0, 0, 0);
  auto *laReturns = new QLabel(QStringLiteral("Returns"), paReturn);
  FbeReturns = new QLineEdit(paReturn);
  FbeReturns->setObjectName(QStringLiteral("beReturns"));
  // The type changes only through the dialog behind the button, which keeps the text in step with
  // FRetParam.
  FbeReturns->setReadOnly(true);
  laReturns->setBuddy(FbeReturns);
  QAction *edit = FbeReturns->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                        QLineEdit::TrailingPosition);
  connect(edit, &QAction::triggered, this, &TfmFunctionView::beReturnsPropertiesButtonClick);
  row->addWidget(laReturns);
  row->addWidget(FbeReturns, 1);
  // The row goes into a holder supplied by the base class, which is then shown explicitly.
  paReturnHolder()->layout()->addWidget(paReturn);
  paReturnHolder()->show();
  FRetParam.DataType = myftInteger;
}

TfmFunctionView::~TfmFunctionView() = default;

QString TfmFunctionView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\StoredFunctions") : QString();
}

TMetaObject *TfmFunctionView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  return db ? db->Functions()->FindByName(ObjectNameFromDisplayName(displayName)) : nullptr;
}

TMetaObject *TfmFunctionView::CreateNewObject() {
  TMyDatabase *db = Database();
  return db ? qobject_cast<TMetaObject *>(db->Functions()->Add()) : nullptr;
}

TfmEditFuncParam *TfmFunctionView::CreateParamDialog() {
  return CreateForm<TfmEditFuncParam>(window());
}

// Returns a reference to one static prompt, so assigning to it replaces the parameter dialog for
// all function editors. The default asks through ShowRoutineParamsDialog.
TRoutineParamsPrompt &TfmFunctionView::RoutineParamsPrompt() {
  static TRoutineParamsPrompt prompt = [](const TMyParameters &params, TParams &values,
                                          TMyDatabase *database, const QString &routine) {
    return ShowRoutineParamsDialog(params, values, database, mpotFunc, routine);
  };
  return prompt;
}

void TfmFunctionView::SetManagerDatabase(TManagerDatabase *database) {
  // Compared before the base call, which takes over the new database; afterwards the two would no
  // longer differ.
  const bool changed = database != ManagerDatabase();
  TfmStoredObj::SetManagerDatabase(database);
  // Another database resets the return type to integer, but not during a refresh, where the loaded
  // type must survive.
  if (changed && !Refreshing()) {
    FRetParam = TMyReturnParameter();
    FRetParam.DataType = myftInteger;
    FbeReturns->setText(FRetParam.TypeDefinition());
  }
}

void TfmFunctionView::NewObject(const QString &objectNameTemplate, TManagerDatabase *database) {
  TfmStoredObj::NewObject(objectNameTemplate, database);
  FbeReturns->setText(FRetParam.TypeDefinition());
  cxPages()->SetActivePage(tsEdit());
  DefinitionFm()->smmEdit()->setFocus();
}

void TfmFunctionView::LoadObjectToFields(TMetaObject *object) {
  TfmStoredObj::LoadObjectToFields(object);
  if (auto *function = qobject_cast<TMyFunction *>(object)) {
    FRetParam.Assign(function->ReturnParam());
    FbeReturns->setText(FRetParam.TypeDefinition());
  }
}

bool TfmFunctionView::ApplyFieldsToObject(TMetaObject *object) {
  auto *function = qobject_cast<TMyFunction *>(object);
  if (!function)
    return false;
  // In edit mode an unchanged type is not set again; a new function gets its type in any case,
  // even if it equals the default.
  if (FRetParam.TypeDefinition() != function->ReturnParam().TypeDefinition() || !IsEditMode())
    function->SetReturnParam(FRetParam);
  return TfmStoredObj::ApplyFieldsToObject(object);
}

void TfmFunctionView::beReturnsPropertiesButtonClick() {
  if (RunParamDialog(CreateForm<TfmEditReturnParam>(window()), &FRetParam))
    FbeReturns->setText(FRetParam.TypeDefinition());
}

// Stops quietly if the compile is declined or fails, the function is not found, or the parameter
// prompt is cancelled.
void TfmFunctionView::ExecuteRoutine() {
  if (!CompileBeforeRun(QStringLiteral(
          "The function has been changed. Do you want to compile it before execution?")))
    return;
  auto *function = qobject_cast<TMyFunction *>(FindObjectByName(ObjectName()));
  if (!function)
    return;
  const TMyParameters &params = *function->Params();
  // Values from an earlier run are kept while they still fit the parameters, and rebuilt
  // otherwise. A function without parameters runs without a prompt.
  if (!ParamValuesFit(params, ParamValues(), true))
    RebuildParamValues(params, ParamValues());
  if (ParamValues().Count() > 0 &&
      !RoutineParamsPrompt()(params, ParamValues(), Database(), function->Name()))
    return;
  TMyDatabase *db = Database();
  QStringList args;
  for (int i = 0; i < params.Count(); ++i)
    args << RoutineArgumentLiteral(*ParamValues().Items(i), params.GetItems(i)->DataType,
                                   db->EscapeMode());
  // Arguments 1 and 2 become "1, 2" between the brackets. Both places are filled in one pass, so a
  // "%1" inside a string argument stays as typed.
  const QString sql =
      QStringLiteral("SELECT %1(%2)")
          .arg(function->QuoteName(function->Name()), args.join(QStringLiteral(", ")));
  // Cleared first, so a failed run does not leave the previous result behind.
  FFuncResult.clear();
  TZMySqlQuery query;
  try {
    query.SetDatabase(db->Connection());
    query.SetTransaction(db->Transaction());
    query.SetSql(sql);
    // The session is opened here, where its other users live; the function
    // runs off the window's thread on it, lent to the run, and a function
    // that takes a while can be stopped.
    TZMySqlTransact *transaction = db->Transaction();
    if (!transaction->Connected())
      transaction->Connect();
    TDirMySqlTransact *handle = transaction->MySqlHandle();
    // Over an HTTP connection there is no session handle to lend, so session stays null and the
    // thread id 0.
    PMYSQL session = handle && db->DBConnectionType() != dbctHTTP ? handle->Handle() : nullptr;
    // Read before the run starts, because the stop action needs it while the session is busy.
    const unsigned long threadId = session ? MySqlThreadId(session) : 0;
    qint64 elapsed = 0;
    QStringList values;
    RunStatementWithWaitingPanel(
        this, threadId ? session : nullptr, true,
        [&] {
          query.BeginThreadWork();
          // The guard ends the thread work even if Open() throws.
          const auto done = qScopeGuard([&] { query.EndThreadWork(); });
          QElapsedTimer timer;
          timer.start();
          query.Open();
          // Only Open() is timed; reading the rows is not part of the figure shown.
          elapsed = timer.elapsed();
          for (query.First(); !query.Eof(); query.Next())
            if (query.FieldCount() > 0) {
              TField *field = query.Fields()->Fields(0);
              values << (field->IsNull() ? QStringLiteral("NULL") : field->AsString());
            }
        },
        QStringLiteral("Running the function on the server..."),
        [&] {
          try {
            // The running session cannot take another statement, so the kill is sent over a new
            // one and names the old one by its thread id.
            KillStatementOnNewSession(db->Connection(), threadId);
          } catch (const Exception &) {
            // the function runs on to its end; its answer is shown then
          }
        });
    // The run fills values and elapsed by reference, so they are read only after the waiting call
    // has returned.
    FFuncResult = values.join(QStringLiteral(", "));
    query.Close();
    ShowMessagePanel(true,
                     GetMessageStringFmt(QStringLiteral("sFuncExecutedFmt2"),
                                         QStringLiteral("Executed OK (%s)\r\nReturn Value: "),
                                         {FormatDuration(elapsed)}) +
                         FFuncResult,
                     false);
  } catch (...) {
    ShowMessagePanel(true, ExceptionMessage(std::current_exception()), true);
  }
}

// --- opening ----------------------------------------------------------------------------

TfmFunctionView *ShowFunctionEditor(const QString &name, TManagerDatabase *database) {
  return OpenObjectEditor<TfmFunctionView>(name, database, 9);
}

TfmFunctionView *NewFunctionEditor(TManagerDatabase *database, QObject *designer, int designerId) {
  return NewObjectEditor<TfmFunctionView>(database, 9, MyObjectNameTemplate(9), designer,
                                          designerId);
}

// Opens a new function editor with the given text as its body, closed by the END that is passed
// along, and preselects reading data as the data access. Returns null if no editor was opened.
TfmFunctionView *NewFunctionWithBody(TManagerDatabase *database, const QString &text) {
  TfmFunctionView *editor = NewFunctionEditor(database);
  if (!editor)
    return nullptr;
  editor->DefinitionFm()->SetText(IndentedBody(text, QStringLiteral(";\r\nEND")));
  // findData gives -1 for an entry that is not in the list, which would leave the box with no
  // selection.
  editor->cbDataAccess()->setCurrentIndex(
      editor->cbDataAccess()->findData(QStringLiteral("READS SQL DATA")));
  return editor;
}
