/*
 * Forms the editor window for a stored routine, with its name, characteristics, definer,
 * parameters and body, and a few helpers for definer rows, name templates and open editors.
 * LoadObjectToFields copies a routine into the controls and ApplyFieldsToObject writes them back;
 * in between, edits touch only the controls and the parameter copies held by the list's nodes.
 * Changes are announced through ObjectPropertyChanged, while FParamsChanged records separately
 * that the parameter list was edited. Applying also notes the body text and the length of the
 * statement's head, from which MarkApplyError later places a server error in the editor.
 */
#include "objecteditors/StoredObjF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/ObjectTemplates.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "dataview/BaseDataFm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/EditFuncParamF.h"
#include "objecteditors/RoutineRules.h"
#include "objecteditors/RoutineDebugAction.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "shell/WinManager.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The copy of a parameter that a node of the list owns.
class TParamNodeObject : public TTreeNodeObject {
public:
  // Held by value, so edits stay in the list until ApplyFieldsToObject passes them on, and the
  // copy goes away with its node.
  TMyParameter Param;
};

} // namespace

// --- definer lists ------------------------------------------------------------

TDefinerComboBox::TDefinerComboBox(QWidget *parent) : QComboBox(parent) {
  // A definer missing from the list can be typed; NoInsert keeps such text from becoming an entry
  // of the list on Enter.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
}

// Reads the users from the server each time the list is opened. Without a database it opens with
// the entries it has; if the query fails it reports the error and does not open.
void TDefinerComboBox::showPopup() {
  if (TManagerDatabase *database = Database ? Database() : nullptr) {
    // Refilling the box changes its edit text, so what the user typed is saved here and put back
    // on both ways out.
    const QString typed = currentText();
    StartWaitCursor(true);
    try {
      TStringList users;
      FillMySQLUserList(&users, database, true);
      // Cleared only after the query has succeeded, so a failed one leaves the former entries in
      // place.
      clear();
      addItems(users.ToStringList());
    } catch (...) {
      StopWaitCursor();
      setEditText(typed);
      HandleObjectException(std::current_exception());
      return;
    }
    StopWaitCursor();
    setEditText(typed);
  }
  QComboBox::showPopup();
}

// The blocker keeps editTextChanged from going out; the editor is connected to it and would take
// the reset for a change by the user.
void TDefinerComboBox::Reset() {
  const QSignalBlocker blocker(this);
  clear();
  addItem(QStringLiteral("CURRENT_USER"));
  setCurrentIndex(0);
}

TDefinerComboBox *CreateDefinerRow(QWidget *panel, std::function<TManagerDatabase *()> database) {
  panel->setObjectName(QStringLiteral("paDefiner"));
  auto *form = new QFormLayout(panel);
  form->setContentsMargins(0, 0, 0, 0);
  auto *box = new TDefinerComboBox(panel);
  box->setObjectName(QStringLiteral("cbDefiner"));
  // Kept as a function and asked at each opening of the list, so the row follows a later change of
  // the window's database.
  box->Database = std::move(database);
  form->addRow(QStringLiteral("Definer"), box);
  return box;
}

// A supported row starts again at CURRENT_USER, which drops any definer shown before; a hidden row
// keeps its text.
void ShowDefinerRow(QWidget *panel, TDefinerComboBox *box, bool supported) {
  panel->setVisible(supported);
  if (supported)
    box->Reset();
}

// Type 8 is a procedure and 9 a function; any other number gets the event template. The settings
// or the template may be absent, in which case the built-in name is used.
QString MyObjectNameTemplate(int objectType) {
  const TMyAppSettings *settings = GetMyAppSettings();
  const TMyTemplates *templates = settings ? settings->ObjTemplates() : nullptr;
  switch (objectType) {
  case 8:
    return templates && templates->Proc() ? templates->Proc()->Name()
                                          : QStringLiteral("new_proc[num_for_dup]");
  case 9:
    return templates && templates->Funcs() ? templates->Funcs()->Name()
                                           : QStringLiteral("new_func[num_for_dup]");
  default:
    return templates && templates->Events() ? templates->Events()->Name()
                                            : QStringLiteral("new_event[num_for_dup]");
  }
}

// Gives null for a database that is not MySQL or when no server kind is set, so the caller has to
// check. The names are read again first, so that objects created since then are found.
TRefreshableMetaCollection *EditorCollection(TManagerDatabase *database, int objectType) {
  TBaseServer *server = GetServerKind();
  if (!qobject_cast<TMyDatabase *>(database) || !server)
    return nullptr;
  TRefreshableMetaCollection *collection = server->GetItemsByQDOType(objectType, database);
  if (collection)
    collection->RefreshNames();
  return collection;
}

// More than a lookup: it also brings the window it finds to the front.
QWidget *FindOpenEditor(const QString &name, int objectType, TManagerDatabase *database) {
  QWidget *open = FindObjectWindow(name, objectType, database, false);
  ShowInFront(open);
  return open;
}

// --- the window ---------------------------------------------------------------

TfmStoredObj::TfmStoredObj(QWidget *owner) : TfmDBDependObj(owner) {
  setWindowTitle(QString());
  auto *objectActions = new TActionList(this, QStringLiteral("alObject"), QStringLiteral("Object"));
  FaExecute = objectActions->AddAction(QStringLiteral("aExecute"),
                                       QStringLiteral("Execute Procedure"), Qt::Key_F9);
  FaCreateFromTable = objectActions->AddAction(QStringLiteral("aCreateFromTable"),
                                               QStringLiteral("Create from table"));
  auto *params = new TActionList(this, QStringLiteral("alParams"), QStringLiteral("Params"));
  FaAddParam = params->AddAction(QStringLiteral("aAddParam"), QStringLiteral("Add Parameter"));
  FaDelParam = params->AddAction(QStringLiteral("aDelParam"), QStringLiteral("Delete Parameter"));
  FaMoveUp = params->AddAction(QStringLiteral("aMoveUp"), QStringLiteral("Move Up"));
  FaMoveDown = params->AddAction(QStringLiteral("aMoveDown"), QStringLiteral("Move Down"));
  // Added to the window itself so that their shortcuts, such as F9, work wherever the focus is
  // within it.
  for (QAction *a : {FaExecute, FaCreateFromTable, FaAddParam, FaDelParam, FaMoveUp, FaMoveDown})
    addAction(a);
  // A routine still being created does not exist on the server, so there is nothing to run yet.
  connect(FaExecute, &QAction::triggered, this, [this] {
    if (IsEditMode())
      ExecuteRoutine();
  });
  connect(FaCreateFromTable, &QAction::triggered, this, [this] { CreateFromTable(); });
  connect(FaAddParam, &QAction::triggered, this, &TfmStoredObj::aAddParamExecute);
  connect(FaDelParam, &QAction::triggered, this, &TfmStoredObj::aDelParamExecute);
  connect(FaMoveUp, &QAction::triggered, this, &TfmStoredObj::aMoveUpExecute);
  connect(FaMoveDown, &QAction::triggered, this, &TfmStoredObj::aMoveDownExecute);
  // Needs the actions made above, because the parameter buttons and the list's context menu are
  // built from them.
  BuildEditPage();

  // The message panel goes under the pages.
  auto *work = static_cast<QVBoxLayout *>(WorkArea()->layout());
  // The pages leave the work area's layout and go into a splitter that takes their place, with the
  // message panel below. The cast relies on that layout being a QVBoxLayout.
  work->removeWidget(cxPages());
  FspMessage = new QSplitter(Qt::Vertical, WorkArea());
  FspMessage->setObjectName(QStringLiteral("spMessage"));
  FspMessage->addWidget(cxPages());
  FpaMessage = new QWidget(FspMessage);
  FpaMessage->setObjectName(QStringLiteral("paMessage"));
  auto *messageLayout = new QHBoxLayout(FpaMessage);
  messageLayout->setContentsMargins(2, 2, 2, 2);
  FErrorImage = new QLabel(FpaMessage);
  FErrorImage->setObjectName(QStringLiteral("ErrorImage"));
  FErrorImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  FErrorImage->setAlignment(Qt::AlignTop);
  FmmMessage = new QPlainTextEdit(FpaMessage);
  FmmMessage->setObjectName(QStringLiteral("mmMessage"));
  FmmMessage->setReadOnly(true);
  messageLayout->addWidget(FErrorImage);
  messageLayout->addWidget(FmmMessage, 1);
  FspMessage->addWidget(FpaMessage);
  FspMessage->setStretchFactor(0, 4);
  FspMessage->setStretchFactor(1, 1);
  // The user can drag the message panel shut, but not the pages.
  FspMessage->setCollapsible(0, false);
  FpaMessage->hide();
  work->addWidget(FspMessage);

  aPrint()->setToolTip(QStringLiteral("Print Table Metadata"));

  TNavBarItem *nbiExecute = NavBar()->CreateItem(FaExecute->text(), QStringLiteral("nbiExecute"));
  nbiExecute->SetAction(FaExecute);
  TNavBarItem *nbiCreateFromTable =
      NavBar()->CreateItem(FaCreateFromTable->text(), QStringLiteral("nbiCreateFromTable"));
  nbiCreateFromTable->SetAction(FaCreateFromTable);
  ngGeneral()->CreateLink(nbiExecute);
  ngGeneral()->CreateLink(nbiCreateFromTable);
  FnbgTransaction =
      NavBar()->AddGroup(QStringLiteral("Transaction"), QStringLiteral("nbgTransaction"));
  for (auto [action, name] :
       {std::pair{aCommitData(), "nbiCommit"}, std::pair{aRollbackData(), "nbiRollBack"}}) {
    TNavBarItem *item = NavBar()->CreateItem(action->text(), QLatin1String(name));
    item->SetAction(action);
    FnbgTransaction->CreateLink(item);
  }
  // Moved to stand directly after the general group. It stays hidden until ShowMessagePanel finds
  // an open transaction.
  NavBar()->MoveGroup(FnbgTransaction, NavBar()->IndexOfGroup(ngGeneral()) + 1);
  FnbgTransaction->SetVisible(false);
  TBarManager *manager = BarManager();
  for (auto [action, name] :
       {std::pair{FaExecute, "bbExceute"}, std::pair{FaCreateFromTable, "bbCreateFromTable"}}) {
    TBarButton *button = manager->CreateActionButton(action);
    button->setObjectName(QLatin1String(name));
    bmBar1()->ItemLinks()->Add(button);
  }
  AddRoutineDebugAction(this);
}

TfmStoredObj::~TfmStoredObj() = default;

void TfmStoredObj::BuildEditPage() {
  // Builds the page from top to bottom in the order the widgets are added: name, characteristics,
  // definer, return row and parameters in the upper part, the body in the lower, which gets twice
  // the stretch.
  auto *outer = new QVBoxLayout(tsEdit());
  auto *split = new QSplitter(Qt::Vertical, tsEdit());
  split->setObjectName(QStringLiteral("spProcOptions"));
  outer->addWidget(split);

  auto *paProcOptions = new QWidget(split);
  paProcOptions->setObjectName(QStringLiteral("paProcOptions"));
  auto *options = new QVBoxLayout(paProcOptions);
  options->setContentsMargins(0, 0, 0, 0);

  auto *paAll = new QWidget(paProcOptions);
  paAll->setObjectName(QStringLiteral("paAll"));
  auto *allForm = new QFormLayout(paAll);
  allForm->setContentsMargins(0, 0, 0, 0);
  FedName = new QLineEdit(paAll);
  FedName->setObjectName(QStringLiteral("edName"));
  auto *laName = new QLabel(QStringLiteral("&Name"), paAll);
  laName->setBuddy(FedName);
  allForm->addRow(laName, FedName);
  options->addWidget(paAll);

  auto *paCharacteristic = new QWidget(paProcOptions);
  paCharacteristic->setObjectName(QStringLiteral("paCharacteristic"));
  auto *characteristic = new QHBoxLayout(paCharacteristic);
  characteristic->setContentsMargins(0, 0, 0, 0);
  auto *accessBox = new QVBoxLayout;
  auto *laDataAccess = new QLabel(QStringLiteral("SQL Data Access"), paCharacteristic);
  FcbDataAccess = new QComboBox(paCharacteristic);
  FcbDataAccess->setObjectName(QStringLiteral("cbDataAccess"));
  // The clause is stored as item data as well as text, because loading finds the entry by its data
  // and applying reads the data back. Entry 0, CONTAINS SQL, is also MySQL's default.
  for (const char *access : {"CONTAINS SQL", "NO SQL", "READS SQL DATA", "MODIFIES SQL DATA"})
    FcbDataAccess->addItem(QLatin1String(access), QLatin1String(access));
  FcbDataAccess->setCurrentIndex(0);
  laDataAccess->setBuddy(FcbDataAccess);
  accessBox->addWidget(laDataAccess);
  accessBox->addWidget(FcbDataAccess);
  accessBox->addStretch();
  characteristic->addLayout(accessBox);
  // Each pair gets a group box of its own because Qt makes radio buttons exclusive among those
  // with the same parent. Under one parent, choosing Definer would switch off Deterministic.
  auto radioGroup = [paCharacteristic](const QString &caption, const QString &name,
                                       const QString &first, const QString &second,
                                       QRadioButton *&a, QRadioButton *&b) {
    auto *group = new QGroupBox(caption, paCharacteristic);
    group->setObjectName(name);
    a = new QRadioButton(first, group);
    b = new QRadioButton(second, group);
    auto *l = new QVBoxLayout(group);
    l->addWidget(a);
    l->addWidget(b);
    return group;
  };
  FrgType = radioGroup(QStringLiteral(" Procedure type "), QStringLiteral("rgType"),
                       QStringLiteral("Deterministic"), QStringLiteral("Not deterministic"),
                       FrbDeterministic, FrbNotDeterministic);
  FrgSQLSecurity =
      radioGroup(QStringLiteral(" SQL security "), QStringLiteral("rgSQLSecurity"),
                 QStringLiteral("Definer"), QStringLiteral("Invoker"), FrbDefiner, FrbInvoker);
  FrbNotDeterministic->setChecked(true);
  FrbDefiner->setChecked(true);
  characteristic->addWidget(FrgType);
  characteristic->addWidget(FrgSQLSecurity);
  characteristic->addStretch();
  options->addWidget(paCharacteristic);

  FpaDefiner = new QWidget(paProcOptions);
  FcbDefiner = CreateDefinerRow(FpaDefiner, [this] { return ManagerDatabase(); });
  options->addWidget(FpaDefiner);

  // The function's RETURNS row sits here.
  FpaReturnHolder = new QWidget(paProcOptions);
  FpaReturnHolder->setObjectName(QStringLiteral("paReturnHolder"));
  auto *returnLayout = new QVBoxLayout(FpaReturnHolder);
  returnLayout->setContentsMargins(0, 0, 0, 0);
  FpaReturnHolder->hide();
  options->addWidget(FpaReturnHolder);

  auto *paParamsContainer = new QWidget(paProcOptions);
  paParamsContainer->setObjectName(QStringLiteral("paParamsContainer"));
  auto *paramsLayout = new QVBoxLayout(paParamsContainer);
  paramsLayout->setContentsMargins(0, 0, 0, 0);
  auto *head = new QHBoxLayout;
  auto *laParameters = new QLabel(QStringLiteral("&Parameters"), paParamsContainer);
  head->addWidget(laParameters);
  head->addStretch();
  auto *paButtons = new QWidget(paParamsContainer);
  paButtons->setObjectName(QStringLiteral("paButtons"));
  auto *buttons = new QHBoxLayout(paButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  head->addWidget(paButtons);
  paramsLayout->addLayout(head);
  FtlParameters = new TTreeList(paParamsContainer);
  FtlParameters->setObjectName(QStringLiteral("tlParameters"));
  FtlParameters->setRootIsDecorated(false);
  // UpdateParamNode writes to these columns by number, so their order must agree with it. They are
  // not editable in place because a parameter is changed through its dialog.
  for (const char *caption : {"Type", "Name", "Data Type"})
    FtlParameters->CreateColumn(QLatin1String(caption))->SetEditable(false);
  FtlParameters->OnNodeDblClick = [this](TTreeListNode *node) {
    if (node)
      EditParamNode(node);
  };
  // The context menu is made of the actions attached to the list, which are added further down.
  FtlParameters->setContextMenuPolicy(Qt::ActionsContextMenu);
  laParameters->setBuddy(FtlParameters);
  // A screen reader reads a list by its own name only, not by its label's.
  FtlParameters->setAccessibleName(QStringLiteral("Parameters"));
  paramsLayout->addWidget(FtlParameters);
  options->addWidget(paParamsContainer, 1);

  auto *paDefinition = new QWidget(split);
  paDefinition->setObjectName(QStringLiteral("paDefinition"));
  auto *definition = new QVBoxLayout(paDefinition);
  definition->setContentsMargins(0, 0, 0, 0);
  auto *laDefinition = new QLabel(QStringLiteral("&Definition"), paDefinition);
  FDefinitionFm = CreateFrame<TEditFrame>(paDefinition);
  FDefinitionFm->setObjectName(QStringLiteral("DefinitionFm"));
  laDefinition->setBuddy(FDefinitionFm->smmEdit());
  FstEditor = new TStatusBar(paDefinition);
  FstEditor->setObjectName(QStringLiteral("stEditor"));
  definition->addWidget(laDefinition);
  definition->addWidget(FDefinitionFm, 1);
  definition->addWidget(FstEditor);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);

  // The list buttons: icons only, their texts as tips.
  for (auto [action, name, icon] : {std::tuple{FaAddParam, "buAdd", QStyle::SP_FileDialogNewFolder},
                                    std::tuple{FaMoveDown, "buDownParam", QStyle::SP_ArrowDown},
                                    std::tuple{FaMoveUp, "buUpParam", QStyle::SP_ArrowUp},
                                    std::tuple{FaDelParam, "buDel", QStyle::SP_TrashIcon}}) {
    // The icon is set on the action, so the button and the context menu show the same one.
    action->setIcon(style()->standardIcon(icon));
    auto *b = new QToolButton(paButtons);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    buttons->addWidget(b);
  }
  FtlParameters->addActions({FaAddParam, FaDelParam, FaMoveUp, FaMoveDown});

  // The connections are made last, so that setting the defaults above does not count as a change.
  connect(FedName, &QLineEdit::textChanged, this, [this] { ObjectPropertyChanged(); });
  connect(FcbDataAccess, &QComboBox::currentIndexChanged, this,
          [this] { ObjectPropertyChanged(); });
  connect(FcbDefiner, &QComboBox::editTextChanged, this, [this] { ObjectPropertyChanged(); });
  // Switching a pair sends toggled twice, once for the button going off and once for the one going
  // on. Only the second is passed on, so one click is one change.
  for (QRadioButton *r : {FrbDeterministic, FrbNotDeterministic, FrbDefiner, FrbInvoker})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        ObjectPropertyChanged();
    });
  FDefinitionFm->OnChange = [this](QObject *) { ObjectPropertyChanged(); };
}

// --- parameters ---------------------------------------------------------------

TMyParameter *TfmStoredObj::NodeParam(TTreeListNode *node) {
  // Gives null for no node or a node without a parameter. The pointer leads into the node and is
  // good only as long as the node exists.
  auto *object = node ? dynamic_cast<TParamNodeObject *>(node->Object()) : nullptr;
  return object ? &object->Param : nullptr;
}

// The texts do not follow the parameter by themselves, so this has to be called after each change
// to it.
void TfmStoredObj::UpdateParamNode(TTreeListNode *node) {
  const TMyParameter *p = NodeParam(node);
  if (!p)
    return;
  node->SetTexts(0, TMyParameter::GetParamTypeAsString(p->ParamType));
  node->SetTexts(1, p->Name);
  node->SetTexts(2, p->TypeDefinition());
}

// Takes the parameters in the order of the list, which becomes their order in the routine; what
// params held before is dropped.
void TfmStoredObj::ListParams(TMyParameters &params) const {
  params.Clear();
  for (int i = 0; i < FtlParameters->Count(); ++i)
    if (const TMyParameter *p = NodeParam(FtlParameters->Items(i)))
      params.Add()->Assign(*p);
}

// Copies each parameter, so editing the list leaves the source untouched. It does not set
// FParamsChanged; a caller for whom this is an edit has to mark it.
void TfmStoredObj::SetListParams(const TMyParameters &params) {
  FtlParameters->BeginUpdate();
  FtlParameters->Clear();
  for (int i = 0; i < params.Count(); ++i) {
    auto object = std::make_unique<TParamNodeObject>();
    object->Param.Assign(*params.GetItems(i));
    TTreeListNode *node = FtlParameters->Add();
    node->SetObject(std::move(object));
    UpdateParamNode(node);
  }
  FtlParameters->EndUpdate();
}

// For changes to the list itself: it sets the flag that makes ApplyFieldsToObject write the
// parameters, on top of the general change notice.
void TfmStoredObj::MarkParamsChanged() {
  FParamsChanged = true;
  ObjectPropertyChanged();
}

// Takes over the dialog and deletes it on every way out. SaveParam runs only after OK, so a
// cancelled dialog gives false and reports no change. The edit mode has to be set by the caller
// beforehand.
bool TfmStoredObj::RunParamDialog(TfmEditReturnParam *dialog, TMyBaseParameter *param) {
  std::unique_ptr<TfmEditReturnParam> owned(dialog);
  dialog->SetDatabase(Database());
  dialog->SetParam(param);
  if (RunModalDialog(dialog) != mrOk)
    return false;
  dialog->SaveParam();
  ObjectPropertyChanged();
  return true;
}

void TfmStoredObj::aAddParamExecute() {
  // The parameter is edited before it has a node. On Cancel the unique_ptr frees it and the list
  // has not changed; on OK its ownership passes to the new node.
  auto object = std::make_unique<TParamNodeObject>();
  TfmEditFuncParam *dialog = CreateParamDialog();
  dialog->SetEditMode(false);
  if (!RunParamDialog(dialog, &object->Param))
    return;
  TTreeListNode *node = FtlParameters->Add();
  node->SetObject(std::move(object));
  UpdateParamNode(node);
  // Focused so that Delete and the Move actions apply to the parameter just added.
  FtlParameters->SetFocusedNode(node);
  MarkParamsChanged();
}

void TfmStoredObj::EditParamNode(TTreeListNode *node) {
  TMyParameter *p = NodeParam(node);
  if (!p)
    return;
  // The dialog works on the node's own copy, so the parameter keeps its place in the list and just
  // the texts need renewing.
  TfmEditFuncParam *dialog = CreateParamDialog();
  dialog->SetEditMode(true);
  if (!RunParamDialog(dialog, p))
    return;
  UpdateParamNode(node);
  MarkParamsChanged();
}

void TfmStoredObj::aDelParamExecute() {
  TTreeListNode *node = FtlParameters->FocusedNode();
  if (!node)
    return;
  // The node takes its parameter with it, so neither may be used after this.
  node->Delete();
  MarkParamsChanged();
}

void TfmStoredObj::aMoveUpExecute() {
  TTreeListNode *node = FtlParameters->FocusedNode();
  if (!node || !node->GetPrevSibling())
    return;
  // Puts the node in front of its predecessor: with a, b, c and b focused the list becomes b, a,
  // c.
  MoveTreeListNode(FtlParameters, node, node->GetPrevSibling());
  MarkParamsChanged();
}

void TfmStoredObj::aMoveDownExecute() {
  TTreeListNode *node = FtlParameters->FocusedNode();
  if (!node || !node->GetNextSibling())
    return;
  // Moving down is done by putting the next node in front of this one: with a, b, c and b focused,
  // c goes before b and the list becomes a, c, b.
  MoveTreeListNode(FtlParameters, node->GetNextSibling(), node);
  MarkParamsChanged();
}

// The conditions for Delete and the two moves repeat the checks in their handlers, so the first
// node cannot go up, nor the last one down. Execute is also disabled while data is being worked
// on, which keeps a second run from starting.
void TfmStoredObj::ObjectActionsUpdate() {
  TfmDBDependObj::ObjectActionsUpdate();
  TTreeListNode *node = FtlParameters->FocusedNode();
  FaDelParam->setEnabled(node != nullptr);
  FaMoveUp->setEnabled(node && node->GetPrevSibling());
  FaMoveDown->setEnabled(node && node->GetNextSibling());
  FaExecute->setVisible(IsEditMode());
  FaExecute->setEnabled(IsEditMode() && !IsDataBusy());
}

bool TfmStoredObj::IsExtraAction(QAction *action) const {
  // The run's data page is this editor's own, so its transaction actions
  // go with an existing routine rather than with a data page.
  return IsEditMode() && (action == aCommitData() || action == aRollbackData());
}

// Once the transaction is committed or rolled back, the run's result and its message no longer
// apply, so both are put away.
void TfmStoredObj::AfterTransactionEnd() {
  ShowDataPage(false);
  ShowMessagePanel(false, QString(), false);
}

void TfmStoredObj::ShowDataPage(bool show) {
  if (show) {
    // The tab has to be visible before its page can be made the active one.
    tsData()->SetTabVisible(true);
    if (!IsDataPageActive())
      cxPages()->SetActivePage(tsData());
    return;
  }
  // Leaves the data page before its frame is released and its tab hidden. A user who is on some
  // other page stays there.
  if (IsDataPageActive())
    cxPages()->SetActivePage(tsEdit());
  ReleaseDataFrame();
  tsData()->SetTabVisible(false);
}

// --- the message panel --------------------------------------------------------

void TfmStoredObj::ShowMessagePanel(bool visible, const QString &text, bool isError) {
  FpaMessage->setVisible(visible);
  // The transaction group needs both a shown message and a data frame with an open transaction, so
  // hiding the panel hides the group too.
  FnbgTransaction->SetVisible(visible && DataFm() && DataFm()->InTransaction());
  FmmMessage->setPlainText(text);
  FErrorImage->setVisible(isError);
  // Without a message the panel takes no room at all; with one it opens
  // below the pages at a fifth of the height.
  const int total = std::max(FspMessage->height(), 100);
  // A panel that is already open keeps the height the user dragged it to; only one of size 0 is
  // given its fifth. At a height of 500 that is 400 for the pages and 100 for the message. The
  // floor of 100 serves a window not laid out yet, whose height would give no usable sizes.
  if (!visible)
    FspMessage->setSizes({total, 0});
  else if (FspMessage->sizes().value(1) == 0)
    FspMessage->setSizes({total * 4 / 5, total / 5});
}

// Asks isHidden rather than isVisible, which would also be false while the window itself is not on
// screen.
bool TfmStoredObj::MessagePanelShown() const {
  return !FpaMessage->isHidden();
}

// --- object and database ------------------------------------------------------

void TfmStoredObj::SetManagerDatabase(TManagerDatabase *database) {
  // The base comes first, since ManagerDatabase() and Database() below are to give the new
  // database. A supported definer row is reset to CURRENT_USER here, so a routine's fields have to
  // be loaded afterwards.
  TfmDBDependObj::SetManagerDatabase(database);
  FDefinitionFm->SetDatabase(ManagerDatabase());
  TMyDatabase *db = Database();
  ShowDefinerRow(FpaDefiner, FcbDefiner,
                 db && db->SupportedFeatures() && db->SupportedFeatures()->IsStoredObjDefinerSupported());
}

void TfmStoredObj::FormCreate() {
  TfmDBDependObj::FormCreate();
  FDefinitionFm->SetStatus(FstEditor);
}

void TfmStoredObj::SetIsEditMode(bool value) {
  TfmDBDependObj::SetIsEditMode(value);
  // Only a routine still being created can be made from a table, and only where the editor offers
  // it.
  FaCreateFromTable->setVisible(!value && OffersCreateFromTable());
  if (!value) {
    ShowMessagePanel(false, QString(), false);
    cxPages()->SetActivePage(tsEdit());
    // A widget that is not on screen cannot take the focus, so this is skipped until the page is
    // shown.
    if (FDefinitionFm->isVisible())
      FDefinitionFm->smmEdit()->setFocus();
  }
}

void TfmStoredObj::DoRefreshObject() {
  TfmDBDependObj::DoRefreshObject();
  ShowMessagePanel(false, QString(), false);
}

void TfmStoredObj::NewObject(const QString &objectNameTemplate, TManagerDatabase *database) {
  TfmDBDependObj::NewObject(objectNameTemplate, database);
  FedName->setText(objectNameTemplate);
  FrbNotDeterministic->setChecked(true);
  FrbDefiner->setChecked(true);
  FDefinitionFm->SetText(NewRoutineBody());
  // Comes last because setting the fields above sends change notices; an untouched new routine
  // must not count as changed. FParamsChanged needs no reset here, as applying a new routine
  // writes its parameters regardless.
  SetIsObjectChanged(false);
}

// Gives false, after telling the user, when the server withholds the routine's metadata from this
// account. An object that is not a stored routine passes.
bool TfmStoredObj::ObjectLoaded(TMetaObject *object) {
  auto *routine = qobject_cast<TMyStoredObject *>(object);
  if (routine && routine->AccessDeniedToMetadata()) {
    ShowErrorMessage(
        GetMessageStringFmt(QStringLiteral("sAccessDeniedToStorObjFmt"),
                            QStringLiteral("Access denied to view and change metadata for %s '%s'"),
                            {ObjectTypeName().toLower(), routine->Name()}));
    return false;
  }
  return true;
}

void TfmStoredObj::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependObj::LoadObjectToFields(object);
  auto *routine = qobject_cast<TMyStoredObject *>(object);
  if (!routine)
    return;
  FedName->setText(routine->Name());
  (routine->Deterministic() ? FrbDeterministic : FrbNotDeterministic)->setChecked(true);
  (routine->SQLSecurity() == mysInvoker ? FrbInvoker : FrbDefiner)->setChecked(true);
  FDefinitionFm->SetText(routine->Body());
  FcbDefiner->setEditText(routine->Definer());
  // The clause is put in capitals to match the item data, so "reads sql data" finds entry 2. A
  // missing or unknown clause gives -1 and falls back to entry 0, CONTAINS SQL.
  const int access = FcbDataAccess->findData(routine->SQLDataAccess().toUpper());
  FcbDataAccess->setCurrentIndex(access >= 0 ? access : 0);
  SetListParams(*routine->Params());
  // The list now equals the routine's own parameters, so applying leaves those alone until the
  // user edits the list.
  FParamsChanged = false;
}

// Copies the controls into the object; sending the statement to the server is not done here. Gives
// false when the object is not a stored routine.
bool TfmStoredObj::ApplyFieldsToObject(TMetaObject *object) {
  auto *routine = qobject_cast<TMyStoredObject *>(object);
  if (!routine)
    return false;
  routine->SetName(FedName->text());
  routine->SetDeterministic(FrbDeterministic->isChecked());
  routine->SetSQLSecurity(FrbInvoker->isChecked() ? mysInvoker : mysDefiner);
  // Trailing semicolons and line breaks are removed before comparing, and BodiesDiffer overlooks
  // the kind of line break. So "BEGIN\r\nEND" on the server and "BEGIN\nEND;" in the editor count
  // as equal, and the body is not set again.
  const QString body = BodyForApply(FDefinitionFm->Text());
  if (BodiesDiffer(body, routine->Body()))
    routine->SetBody(body);
  routine->SetComment(mmDesc()->toPlainText());
  // An existing routine keeps its own parameters unless the list was edited. A new one has none
  // yet and gets the list whether or not it was touched, even an empty one.
  if (FParamsChanged || !IsEditMode()) {
    TMyParameters params;
    ListParams(params);
    routine->SetParams(params);
  }
  routine->SetSQLDataAccess(FcbDataAccess->currentData().toString());
  routine->SetDefiner(FcbDefiner->currentText());
  // Measured after the setters above, because the name, parameters and characteristics make up the
  // head and decide how many lines it takes.
  FApplyHeadLines = routine->CreateStatementHeadLines();
  // The editor's raw text is kept, not the trimmed body, because an error position has to fit the
  // lines the user sees.
  FApplyBodyText = FDefinitionFm->Text();
  return true;
}

// Shows where in the body the server found the error. It does nothing when no head was measured,
// when the text has changed since it was applied, or when the message names no line inside the
// body.
void TfmStoredObj::MarkApplyError(const QString &message, const QString &) {
  // the text typed since (while the error showed) is not what the server read
  if (FApplyHeadLines < 0 || FApplyBodyText != FDefinitionFm->Text())
    return;
  int line = 0, column = 0;
  if (!BodyErrorPos(message, FApplyBodyText, FApplyHeadLines, line, column))
    return;
  // The page is brought up before the focus is set, since the editor cannot take it on a hidden
  // page.
  cxPages()->SetActivePage(tsEdit());
  TSQLUniMemo *memo = FDefinitionFm->smmEdit();
  memo->SetErrorPos(line, column);
  if (memo->isVisible())
    memo->setFocus();
}

void TfmStoredObj::SetHelpContext() {
  TfmDBDependObj::SetHelpContext();
  // Functions, type 9, have their own help topic; the base sets the other contexts first.
  tsEdit()->SetHelpContext(ObjectType() == 9 ? 5523 : 5513);
}

void TfmStoredObj::ShowSQLHelp() {
  // The topic is searched for by its page, so the order of the reference list does not matter. If
  // the page is not in the list, nothing opens.
  for (int i = 0; i < SqlReferenceTopicCount(); ++i)
    if (GetSqlReferencePage(i) ==
        QLatin1String("stored-programs-views.html#stored-routines-syntax")) {
      ShowSqlReferenceTopic(i);
      return;
    }
}

// Tells whether the run may go on; an unchanged routine passes without a question.
bool TfmStoredObj::CompileBeforeRun(const QString &question) {
  if (!IsObjectChanged())
    return true;
  switch (ConfirmYesNoCancel(question)) {
  case mrYes:
    // A failed compile gives false and stops the run, so the user does not run an older version by
    // mistake.
    return Compile();
  case mrNo:
    // The run goes on with the routine as the server has it, without the edits still in the
    // window.
    return true;
  default:
    return false;
  }
}
