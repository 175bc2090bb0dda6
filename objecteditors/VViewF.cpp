/*
 * Builds and drives the view editor: option controls, the SELECT text, the column list and the
 * link to the query builder. Loading copies a TMyView into the controls, and applying copies the
 * controls back into the object. Edits in the controls report through ObjectPropertyChanged, so
 * code that fills them for a new view clears the changed state afterwards. The fields frame exists
 * only from FormCreate on, later than the other controls. The two free functions at the end open
 * an existing view or start a new one under a unique name.
 */
#include "objecteditors/VViewF.h"

#include "appcore/BaseServer.h"
#include "appcore/MyAppSettings.h"
#include "appcore/ObjectTemplates.h"
#include "appcore/forms/SqlReferenceTopics.h"
#include "dataview/BaseDataFm.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "objecteditors/FieldsFm.h"
#include "objecteditors/StoredObjF.h"
#include "objecteditors/ViewRules.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/ActionList.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "sqlwindows/MySQLBuilderF.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmViewView::TfmViewView(QWidget *owner) : TfmDBDependObj(owner) {
  setObjectName(QStringLiteral("fmViewView"));
  setWindowTitle(QStringLiteral("View"));
  auto *outer = new QVBoxLayout(tsEdit());
  auto *paOptions = new QWidget(tsEdit());
  paOptions->setObjectName(QStringLiteral("paOptions"));
  auto *options = new QFormLayout(paOptions);
  options->setContentsMargins(0, 0, 0, 0);
  FedView = new QLineEdit(paOptions);
  FedView->setObjectName(QStringLiteral("edView"));
  FcbAlgType = new QComboBox(paOptions);
  FcbAlgType->setObjectName(QStringLiteral("cbAlgType"));
  // Each entry carries its enum value as item data, which loading and applying use instead of the
  // position in the list.
  for (TMyViewAlgorithm a : {myvaUndefined, myvaMerge, myvaTempTable})
    FcbAlgType->addItem(TMyView::GetAlgorithmTypeAsString(a), int(a));
  FcbAlgType->setCurrentIndex(0);
  auto *laView = new QLabel(QStringLiteral("View &name"), paOptions);
  laView->setBuddy(FedView);
  auto *laAlgType = new QLabel(QStringLiteral("&Algorithm type"), paOptions);
  laAlgType->setBuddy(FcbAlgType);
  options->addRow(laView, FedView);
  options->addRow(laAlgType, FcbAlgType);
  outer->addWidget(paOptions);

  FpaDefiner = new QWidget(tsEdit());
  FpaDefiner->setObjectName(QStringLiteral("paDefiner"));
  auto *definer = new QFormLayout(FpaDefiner);
  definer->setContentsMargins(0, 0, 0, 0);
  FcbDefiner = new TDefinerComboBox(FpaDefiner);
  FcbDefiner->setObjectName(QStringLiteral("cbDefiner"));
  // The database arrives later through SetManagerDatabase, so the box asks for the current one
  // instead of keeping a pointer.
  FcbDefiner->Database = [this] { return ManagerDatabase(); };
  FcbSQLSecurity = new QComboBox(FpaDefiner);
  FcbSQLSecurity->setObjectName(QStringLiteral("cbSQLSecurity"));
  // The order matters: LoadObjectToFields and ApplyFieldsToObject treat index 1 as invoker and any
  // other index as definer.
  FcbSQLSecurity->addItems({QStringLiteral("Definer"), QStringLiteral("Invoker")});
  auto *laDefiner = new QLabel(QStringLiteral("&Definer"), FpaDefiner);
  laDefiner->setBuddy(FcbDefiner);
  auto *laSQLSecurity = new QLabel(QStringLiteral("&SQL security"), FpaDefiner);
  laSQLSecurity->setBuddy(FcbSQLSecurity);
  definer->addRow(laDefiner, FcbDefiner);
  definer->addRow(laSQLSecurity, FcbSQLSecurity);
  outer->addWidget(FpaDefiner);
  // The two panels' labels share one column.
  int labelWidth = 0;
  for (QLabel *l : {laView, laAlgType, laDefiner, laSQLSecurity})
    labelWidth = std::max(labelWidth, l->sizeHint().width());
  for (QLabel *l : {laView, laAlgType, laDefiner, laSQLSecurity})
    l->setMinimumWidth(labelWidth);

  auto *paDef = new QLabel(QStringLiteral("   Definition"), tsEdit());
  paDef->setObjectName(QStringLiteral("paDef"));
  FEditFm = CreateFrame<TEditFrame>(tsEdit());
  FEditFm->setObjectName(QStringLiteral("EditFm"));
  FstEditor = new TStatusBar(tsEdit());
  FstEditor->setObjectName(QStringLiteral("stEditor"));
  outer->addWidget(paDef);
  outer->addWidget(FEditFm, 1);
  outer->addWidget(FstEditor);

  // Connected after the combo boxes got their entries, so filling them above does not count as an
  // edit.
  auto changed = [this] { ObjectPropertyChanged(); };
  connect(FedView, &QLineEdit::textChanged, this, changed);
  connect(FcbAlgType, &QComboBox::currentIndexChanged, this, changed);
  connect(FcbSQLSecurity, &QComboBox::currentIndexChanged, this, changed);
  connect(FcbDefiner, &QComboBox::editTextChanged, this, changed);
  FEditFm->OnChange = [this](QObject *) { ObjectPropertyChanged(); };

  FtsFields = new TTabSheet(QStringLiteral("&Fields"));
  FtsFields->setObjectName(QStringLiteral("tsFields"));
  // The page goes right after the edit page and stays hidden until SetIsEditMode shows it.
  cxPages()->InsertPage(cxPages()->IndexOfPage(tsEdit()) + 1, FtsFields);
  FtsFields->SetTabVisible(false);

  // One action serves both the side bar link and the toolbar button; IsExtraAction recognises it
  // by its pointer.
  FaQueryBuilder = ObjectActions()->AddAction(
      QStringLiteral("aQueryBuilder"), QStringLiteral("Edit Query Text Using Query Builder..."));
  connect(FaQueryBuilder, &QAction::triggered, this, &TfmViewView::aQueryBuilderExecute);
  TNavBarItem *nbiQueryBuilder = NavBar()->CreateItem(
      QStringLiteral("Edit query using Query Builder"), QStringLiteral("nbiQueryBuilder"));
  nbiQueryBuilder->SetAction(FaQueryBuilder);
  nbiQueryBuilder->SetCaption(QStringLiteral("Edit query using Query Builder"));
  ngGeneral()->CreateLink(nbiQueryBuilder);
  TBarButton *bEditInQueryBuilder = BarManager()->CreateActionButton(FaQueryBuilder);
  bEditInQueryBuilder->setObjectName(QStringLiteral("bEditInQueryBuilder"));
  bmBar1()->ItemLinks()->Add(bEditInQueryBuilder);
}

// The copy and export actions belong to the fields frame, so that frame must be created before the
// side bar items that use them.
void TfmViewView::FormCreate() {
  CreateFieldsFrame(FFieldsFm, this, FtsFields, BarManager(), true, QString(), Database());
  TfmDBDependObj::FormCreate();
  FEditFm->SetStatus(FstEditor);
  FnbiCopyList = NavBar()->CreateItem(FFieldsFm->aCopyListToClipboard()->text(),
                                      QStringLiteral("nbiCopyList"));
  FnbiCopyList->SetAction(FFieldsFm->aCopyListToClipboard());
  // the view's own caption: the list's long one did not fit the side bar
  FnbiCopyList->SetCaption(QStringLiteral("Copy List to Clipboard"));
  FnbiExportList =
      NavBar()->CreateItem(FFieldsFm->aExportList()->text(), QStringLiteral("nbiExportList"));
  FnbiExportList->SetAction(FFieldsFm->aExportList());
  // The handler already installed is captured before it is replaced and still runs first; without
  // this its work on a page change would be lost.
  cxPages()->OnChange = [this, pagesChanged = cxPages()->OnChange] {
    if (pagesChanged)
      pagesChanged();
    FillObjectNavBarGroup();
  };
  FFieldsFm->OnChange = [this](QObject *) { FillObjectNavBarGroup(); };
}

// Runs on a page change and when the column list reports a change, and does nothing unless the
// fields page is active. With an empty list both actions are disabled and no links are added; the
// group is hidden if it ends up without links.
void TfmViewView::FillObjectNavBarGroup() {
  if (cxPages()->ActivePage() != FtsFields)
    return;
  RefreshNavBar();
  ngObject()->SetCaption(GetObjectTypeNames(4));
  FFieldsFm->aCopyListToClipboard()->setEnabled(FFieldsFm->ItemCount() > 0);
  FFieldsFm->aExportList()->setEnabled(FFieldsFm->ItemCount() > 0);
  if (FFieldsFm->ItemCount() > 0) {
    ngObject()->CreateLink(FnbiCopyList);
    ngObject()->CreateLink(FnbiExportList);
  }
  ngObject()->SetVisible(ngObject()->LinkCount() > 0);
}

QString TfmViewView::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\Views") : QString();
}

// ShowSqlReferenceTopic takes an index, so the topic is searched by its page; without a match
// nothing opens.
void TfmViewView::ShowSQLHelp() {
  for (int i = 0; i < SqlReferenceTopicCount(); ++i)
    if (GetSqlReferencePage(i) == QLatin1String("sql-syntax.html#create-view")) {
      ShowSqlReferenceTopic(i);
      return;
    }
}

TMetaObject *TfmViewView::FindObjectByName(const QString &displayName) {
  TMyDatabase *db = Database();
  return db ? db->Views()->FindByName(ObjectNameFromDisplayName(displayName)) : nullptr;
}

TMetaObject *TfmViewView::CreateNewObject() {
  TMyDatabase *db = Database();
  return db ? qobject_cast<TMetaObject *>(db->Views()->Add()) : nullptr;
}

// The base call comes first because ManagerDatabase() and Database() are read right after it. A
// missing database or feature set counts as no support for a definer.
void TfmViewView::SetManagerDatabase(TManagerDatabase *database) {
  TfmDBDependObj::SetManagerDatabase(database);
  FEditFm->SetDatabase(ManagerDatabase());
  TMyDatabase *db = Database();
  ShowDefinerRow(FpaDefiner, FcbDefiner,
                 db && db->SupportedFeatures() && db->SupportedFeatures()->IsViewDefinerSupported());
}

void TfmViewView::SetIsEditMode(bool value) {
  TfmDBDependObj::SetIsEditMode(value);
  // A view has columns once it exists on the server.
  FtsFields->SetTabVisible(value);
  // The fields page has just been hidden, so the form goes back to the edit page.
  if (!value) {
    cxPages()->SetActivePage(tsEdit());
    if (FEditFm->isVisible())
      FEditFm->smmEdit()->setFocus();
  }
}

// Filling the text and the name fires the change handlers, so the changed state is cleared last;
// otherwise an untouched new view could count as edited.
void TfmViewView::NewObject(const QString &objectNameTemplate, TManagerDatabase *database) {
  TfmDBDependObj::NewObject(objectNameTemplate, database);
  FEditFm->SetText(QStringLiteral("  SELECT\r\n    *\r\n  FROM"));
  FedView->setText(objectNameTemplate);
  SetIsObjectChanged(false);
}

// NewObject puts in the default text first. Replacing it fires the change handler again, hence the
// second reset; an empty sql keeps the default.
void TfmViewView::NewView(const QString &viewName, const QString &sql, TManagerDatabase *database) {
  NewObject(viewName, database);
  if (!sql.isEmpty()) {
    FEditFm->SetText(sql);
    SetIsObjectChanged(false);
  }
}

void TfmViewView::LoadObjectToFields(TMetaObject *object) {
  TfmDBDependObj::LoadObjectToFields(object);
  auto *view = qobject_cast<TMyView *>(object);
  if (!view)
    return;
  FedView->setText(view->Name());
  // findData gives -1 for an algorithm the list does not hold, and max turns that into 0, the
  // myvaUndefined entry.
  FcbAlgType->setCurrentIndex(std::max(0, FcbAlgType->findData(int(view->AlgorithmType()))));
  FcbDefiner->setEditText(view->Definer());
  FcbSQLSecurity->setCurrentIndex(view->SQLSecurity() == mysInvoker ? 1 : 0);
  FEditFm->SetText(view->Body());
  // The view's columns were read with it.
  if (FFieldsFm && IsEditMode())
    FFieldsFm->RefreshItems(view->Name(), Database(), false);
}

// Returns false and writes nothing when the object is not a view. With LowerCaseTableNames() set,
// a new view typed as MyView is stored as myview, while renaming an existing one to MyView keeps
// that spelling.
bool TfmViewView::ApplyFieldsToObject(TMetaObject *object) {
  auto *view = qobject_cast<TMyView *>(object);
  if (!view)
    return false;
  view->SetAlgorithmType(TMyViewAlgorithm(FcbAlgType->currentData().toInt()));
  view->SetDefiner(FcbDefiner->currentText());
  view->SetSQLSecurity(FcbSQLSecurity->currentIndex() == 1 ? mysInvoker : mysDefiner);
  QString name = FedView->text();
  // A new view takes the server's letter case; a rename keeps the typed one.
  if (!IsEditMode() && Database() && Database()->LowerCaseTableNames())
    name = name.toLower();
  view->SetName(name);
  view->SetBody(FEditFm->Text());
  return true;
}

// The read-only state is set after the base call, here and in OnDataExecuted, so that it applies
// to the query the data page holds by then.
void TfmViewView::RefreshData(const QString &sql, bool raiseOnError) {
  TfmDBDependObj::RefreshData(sql, raiseOnError);
  FollowUpdatable();
}

void TfmViewView::OnDataExecuted(bool cancelled, const QString &error) {
  TfmDBDependObj::OnDataExecuted(cancelled, error);
  FollowUpdatable();
}

// Only the query part goes to the builder, which changes it in place. Cancelling, or a result that
// together with the prefix equals the old text, leaves the editor and the changed state alone.
void TfmViewView::aQueryBuilderExecute() {
  const QString text = FEditFm->Text();
  const TViewTextParts parts = SplitViewText(text);
  QString query = parts.Query;
  if (!ExecuteModalSQLBuilder(ManagerDatabase(), query, this))
    return;
  if (parts.Prefix + query == text)
    return;
  FEditFm->SetText(parts.Prefix + query);
  FEditFm->SetModified(true);
  SetIsObjectChanged(true);
}

// Looks the view up by name on each call instead of keeping a pointer, and does nothing while the
// data frame, the view or the query is missing.
void TfmViewView::FollowUpdatable() {
  auto *view = qobject_cast<TMyView *>(FindObjectByName(ObjectName()));
  if (DataFm() && view && DataFm()->Query())
    DataFm()->SetDataSetReadOnly(DataFm()->Query(), !view->Updatable());
}

bool ShowViewEditor(const QString &name, TManagerDatabase *database) {
  return OpenObjectEditor<TfmViewView>(name, database, 30) != nullptr;
}

// Returns null before any form is created when there is no collection for views. The name template
// comes from the settings if they hold one for views, otherwise from the built-in text.
TfmViewView *NewViewEditor(TManagerDatabase *database, const QString &sql) {
  TRefreshableMetaCollection *collection = EditorCollection(database, 30);
  if (!collection)
    return nullptr;
  const TMyAppSettings *settings = GetMyAppSettings();
  const QString nameTemplate =
      settings && settings->ObjTemplates() && settings->ObjTemplates()->View()
          ? settings->ObjTemplates()->View()->Name()
          : QStringLiteral("new_view[num_for_dup]");
  auto *editor = CreateForm<TfmViewView>();
  // a view may not take a table's name either
  const QString name = GenerateUniqueObjectNameInAll(
      {collection, qobject_cast<TMyDatabase *>(database)->Tables()}, nameTemplate);
  editor->NewView(name, sql, database);
  EnforceEditorsLimit();
  return editor;
}
