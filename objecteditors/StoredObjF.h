#pragma once

// The common editor of stored procedures and functions: name,
// characteristics, definer, parameter list and body on the edit page, the
// description and DDL pages, and a message panel under the pages that shows
// what the last run of the routine gave.

#include "objecteditors/DBDependObjF.h"

#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "shell/WinManager.h"

#include "metadata/MySQLMetaObjects.h"
#include "platform/db/DB.h"

#include <QComboBox>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class TEditFrame;
class TStatusBar;
class TTreeList;
class TTreeListNode;
class TfmEditFuncParam;
class TfmEditReturnParam;

// The editable definer list of the routine and event editors: just before
// it opens it is filled with "CURRENT_USER" and the server's accounts (under
// the SQL wait cursor); the typed text stays.
class TDefinerComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TDefinerComboBox(QWidget *parent = nullptr);
  // The database whose accounts are listed.
  std::function<TManagerDatabase *()> Database;
  void showPopup() override;
  // Only "CURRENT_USER", chosen.
  void Reset();
};

// The definer row of the routine and event editors, in the panel (named
// "paDefiner"): the box "cbDefiner" of the editor's database, captioned
// "Definer".
TDefinerComboBox *CreateDefinerRow(QWidget *panel, std::function<TManagerDatabase *()> database);
// The definer panel shows only where the server has definers for the
// object kind; the box then offers only "CURRENT_USER" again.
void ShowDefinerRow(QWidget *panel, TDefinerComboBox *box, bool supported);

// The object name template of the settings for procedures (8), functions
// (9) and events (85), with its default.
QString MyObjectNameTemplate(int objectType);
// Opens the editor of an existing object of the kind, or brings its open
// one to the front; none when the database does not list the object.
template <class TWindow>
TWindow *OpenObjectEditor(const QString &name, TManagerDatabase *database, int objectType);
// A new object of the kind, named by the template made unique in the
// database's collection; a designer that asked for it is told once it exists.
template <class TWindow>
TWindow *NewObjectEditor(TManagerDatabase *database, int objectType, const QString &nameTemplate,
                         QObject *designer = nullptr, int designerId = 0);

// Asks for the values of a routine's parameters that are not OUT, the
// routine's own history of earlier values offered; false on Cancel.
using TRoutineParamsPrompt = std::function<bool(const TMyParameters &params, TParams &values,
                                                TMyDatabase *database, const QString &routine)>;

class TfmStoredObj : public TfmDBDependObj {
  Q_OBJECT
public:
  explicit TfmStoredObj(QWidget *owner = nullptr);
  ~TfmStoredObj() override;

  QLineEdit *edName() const { return FedName; }
  QComboBox *cbDataAccess() const { return FcbDataAccess; }
  QGroupBox *rgType() const { return FrgType; }
  QRadioButton *rbDeterministic() const { return FrbDeterministic; }
  QRadioButton *rbNotDeterministic() const { return FrbNotDeterministic; }
  QGroupBox *rgSQLSecurity() const { return FrgSQLSecurity; }
  QRadioButton *rbDefiner() const { return FrbDefiner; }
  QRadioButton *rbInvoker() const { return FrbInvoker; }
  QWidget *paDefiner() const { return FpaDefiner; }
  TDefinerComboBox *cbDefiner() const { return FcbDefiner; }
  TTreeList *tlParameters() const { return FtlParameters; }
  TEditFrame *DefinitionFm() const { return FDefinitionFm; }
  TStatusBar *stEditor() const { return FstEditor; }
  QWidget *paMessage() const { return FpaMessage; }
  QPlainTextEdit *mmMessage() const { return FmmMessage; }
  QLabel *ErrorImage() const { return FErrorImage; }
  QAction *aExecute() const { return FaExecute; }
  QAction *aCreateFromTable() const { return FaCreateFromTable; }
  QAction *aAddParam() const { return FaAddParam; }
  QAction *aDelParam() const { return FaDelParam; }
  QAction *aMoveUp() const { return FaMoveUp; }
  QAction *aMoveDown() const { return FaMoveDown; }
  // Commit and rollback of the run's session, shown with the message panel
  // while that session is in a transaction.
  TNavBarGroup *nbgTransaction() const { return FnbgTransaction; }
  TParams &ParamValues() { return FParamValues; }
  bool ParamsChanged() const { return FParamsChanged; }

  // The parameter a node of the list owns.
  static TMyParameter *NodeParam(TTreeListNode *node);
  // The parameters of the list, in order.
  void ListParams(TMyParameters &params) const;
  // Rebuilds the list from parameters (copies).
  void SetListParams(const TMyParameters &params);
  // The message panel under the pages.
  void ShowMessagePanel(bool visible, const QString &text, bool isError);
  bool MessagePanelShown() const;
  // Shows or hides the page of a run's rows (hiding frees its frame).
  void ShowDataPage(bool show);

  // --- overrides
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetIsEditMode(bool value) override;
  void NewObject(const QString &objectNameTemplate, TManagerDatabase *database) override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  // The caret and the error mark go to the body's line that a refused
  // CREATE statement names.
  void MarkApplyError(const QString &message, const QString &statement) override;
  bool ObjectLoaded(TMetaObject *object) override;
  bool HasDescriptionPage() const override { return true; }
  bool ShowsTransactionActions() const override { return false; }
  void AfterTransactionEnd() override;
  bool IsExtraAction(QAction *action) const override;
  void DoRefreshObject() override;
  void ShowSQLHelp() override;
  void SetHelpContext() override;

  // --- the kind's own steps
  virtual void ExecuteRoutine() = 0;
  virtual void CreateFromTable() = 0;
  // The dialog for an argument of the kind.
  virtual TfmEditFuncParam *CreateParamDialog() = 0;
  virtual QString NewRoutineBody() const = 0;
  virtual bool OffersCreateFromTable() const { return false; }

  // The list actions.
  void aAddParamExecute();
  void aDelParamExecute();
  void aMoveUpExecute();
  void aMoveDownExecute();
  // Edits one node's parameter in the argument dialog.
  void EditParamNode(TTreeListNode *node);
  // Runs a parameter dialog on a parameter; true on OK (the dialog stored it).
  bool RunParamDialog(TfmEditReturnParam *dialog, TMyBaseParameter *param);

protected:
  void FormCreate() override;
  void ObjectActionsUpdate() override;
  void MarkParamsChanged();
  void UpdateParamNode(TTreeListNode *node);
  // A routine with unsaved changes is compiled first when the user agrees;
  // false stops the run.
  bool CompileBeforeRun(const QString &question);
  QWidget *paReturnHolder() const { return FpaReturnHolder; }

private:
  void BuildEditPage();

  bool FParamsChanged = false;
  TParams FParamValues;
  // The head lines of the statement and the body text of the last apply.
  int FApplyHeadLines = -1;
  QString FApplyBodyText;
  QLineEdit *FedName;
  QComboBox *FcbDataAccess;
  QGroupBox *FrgType;
  QRadioButton *FrbDeterministic;
  QRadioButton *FrbNotDeterministic;
  QGroupBox *FrgSQLSecurity;
  QRadioButton *FrbDefiner;
  QRadioButton *FrbInvoker;
  QWidget *FpaDefiner;
  TDefinerComboBox *FcbDefiner;
  QWidget *FpaReturnHolder;
  TTreeList *FtlParameters;
  TEditFrame *FDefinitionFm;
  TStatusBar *FstEditor;
  QSplitter *FspMessage;
  QWidget *FpaMessage;
  QLabel *FErrorImage;
  QPlainTextEdit *FmmMessage;
  QAction *FaExecute;
  QAction *FaCreateFromTable;
  QAction *FaAddParam;
  QAction *FaDelParam;
  QAction *FaMoveUp;
  QAction *FaMoveDown;
  TNavBarGroup *FnbgTransaction;
};

// --- the open routines --------------------------------------------------------

TRefreshableMetaCollection *EditorCollection(TManagerDatabase *database, int objectType);
QWidget *FindOpenEditor(const QString &name, int objectType, TManagerDatabase *database);

template <class TWindow>
TWindow *OpenObjectEditor(const QString &name, TManagerDatabase *database, int objectType) {
  TRefreshableMetaCollection *collection = EditorCollection(database, objectType);
  if (!collection)
    return nullptr;
  if (auto *open = qobject_cast<TWindow *>(FindOpenEditor(name, objectType, database)))
    return open;
  if (!collection->FindByName(name))
    return nullptr;
  auto *editor = CreateForm<TWindow>();
  if (!editor->EditObject(name, database))
    return nullptr;
  EnforceEditorsLimit();
  return editor;
}

template <class TWindow>
TWindow *NewObjectEditor(TManagerDatabase *database, int objectType, const QString &nameTemplate,
                         QObject *designer, int designerId) {
  TRefreshableMetaCollection *collection = EditorCollection(database, objectType);
  if (!collection)
    return nullptr;
  auto *editor = CreateForm<TWindow>();
  editor->SetDesignerRequest(designer, designerId);
  editor->NewObject(GenerateUniqueObjectName(collection, nameTemplate), database);
  EnforceEditorsLimit();
  return editor;
}
