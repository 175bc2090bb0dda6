#include "sqlwindows/BaseSQLBuilderF.h"

#include "sqlwindows/QueryBuilderFm.h"
#include "sqlwindows/SQLBuilderRules.h"

#include "foundation/localization/MessageStrings.h"
#include "appcore/BaseServer.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "frames/ObjectListController.h"
#include "foundation/forms/FormPlacement.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QList<TfmBaseSQLBuilder *> &AllBuilders() {
  static QList<TfmBaseSQLBuilder *> list;
  return list;
}

} // namespace

QList<TfmBaseSQLBuilder *> TfmBaseSQLBuilder::OpenBuilders() {
  return AllBuilders();
}

TfmBaseSQLBuilder::TfmBaseSQLBuilder(QWidget *owner) : TfmBaseDBDependTool(owner) {
  setObjectName(QStringLiteral("fmSQLBuilder"));
  // The smallest number no open window has: two windows never share the
  // section that keeps their query.
  QList<int> taken;
  for (TfmBaseSQLBuilder *w : AllBuilders())
    taken << w->FQBNumber;
  FQBNumber = SmallestFreeNumber(taken);
  AllBuilders().append(this);
  resize(1000, 700);
}

TfmBaseSQLBuilder::~TfmBaseSQLBuilder() {
  if (FQueryBuilderFrame)
    FQueryBuilderFrame->SaveQueryToRegistry();
  AllBuilders().removeAll(this);
}

QString TfmBaseSQLBuilder::ObjectName() const {
  return GetMessageString(QStringLiteral("sSQLBuilder"), QStringLiteral("Visual Query Builder"));
}

QString TfmBaseSQLBuilder::FormSettingsSection() const {
  return SQLBuilderSection(FQBNumber);
}

QAction *TfmBaseSQLBuilder::Action(const QString &Name) const {
  if (QAction *a = ObjectActions()->ActionByName(Name))
    return a;
  return FQueryBuilderFrame ? FQueryBuilderFrame->Action(Name) : nullptr;
}

void TfmBaseSQLBuilder::FormCreate() {
  BuildWindow();
  BuildActions();
  TfmBaseDBDependTool::FormCreate();
  FormatCaption();
}

void TfmBaseSQLBuilder::BuildWindow() {
  FQueryBuilderFrame = CreateQueryBuilderFrame();
  FQueryBuilderFrame->Init();
  FQueryBuilderFrame->OnExecuted = [this](const QString &message, bool error) {
    ShowMessagePane(true, message, error);
  };
  FQueryBuilderFrame->OnShowError = [this](const QString &message) {
    ShowMessagePane(true, message, true);
  };
  // Each database keeps this window's query under its own key.
  FQueryBuilderFrame->OnGetContentsKey = [this](TManagerDatabase *database) {
    TBaseServer *server = GetServerKind();
    if (!database || !server)
      return QString();
    return SQLBuilderContentsKey(server->GetDBFormsKey(), database->Alias(), FQBNumber);
  };

  FpaMessage = new QWidget;
  FpaMessage->setObjectName(QStringLiteral("paMessage"));
  auto *messageLayout = new QHBoxLayout(FpaMessage);
  messageLayout->setContentsMargins(0, 0, 0, 0);
  FErrorImage = new QLabel;
  FErrorImage->setObjectName(QStringLiteral("ErrorImage"));
  FErrorImage->setPixmap(
      QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32));
  FErrorImage->setFixedWidth(40);
  FErrorImage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  FErrorImage->hide();
  FmmMessage = new QPlainTextEdit;
  FmmMessage->setObjectName(QStringLiteral("mmMessage"));
  FmmMessage->setReadOnly(true);
  messageLayout->addWidget(FErrorImage);
  messageLayout->addWidget(FmmMessage, 1);
  auto *spMessage = new QSplitter(Qt::Vertical);
  spMessage->setObjectName(QStringLiteral("spMessage"));
  spMessage->addWidget(FQueryBuilderFrame);
  spMessage->addWidget(FpaMessage);
  spMessage->setCollapsible(0, false);
  spMessage->setStretchFactor(0, 6);
  spMessage->setSizes({600, 70});
  FpaMessage->hide();
  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->addWidget(spMessage);

  // The database's objects: dragged onto the work area or double-clicked.
  FtlObjects = CreateBuilderObjectList([this] { AddSelectedObjects(); });
  FpmObjects = new TBarPopupMenu(BarManager());
  FpmObjects->setObjectName(QStringLiteral("pmObjects"));
  FObjectListController = new TObjectListController(FtlObjects, FpmObjects, this);
  // The stored order's default; the menu then offers the nearest one.
  FObjectListController->SetSortOrder(soBySchemaName);
  TNavBarGroup *objects =
      NavBar()->AddGroup(QStringLiteral("Objects"), QStringLiteral("ngObjects"));
  objects->SetControl(FtlObjects);
  objects->SetClientHeight(320);
}

void TfmBaseSQLBuilder::BuildActions() {
  TBarManager *bm = BarManager();
  bmBar1()->SetCaption(QStringLiteral("Query Builder"));
  bool group = true;
  for (const char *name :
       {"aRunQuery", "aExplainQuery", "aClearQuery", "aLoadDiagram", "aSaveDiagram",
        "aCommitTransaction", "aRollbackTransaction"}) {
    QAction *a = FQueryBuilderFrame->Action(QString::fromLatin1(name));
    if (!a)
      continue;
    // The window's own shortcut context: F9 works wherever the focus is.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    TBarButton *b = bm->CreateActionButton(a);
    b->setObjectName(QStringLiteral("bb") + QLatin1String(name + 1));
    bmBar1()->ItemLinks()->Add(b, group);
    group = false;
    TNavBarItem *item =
        NavBar()->CreateItem(a->text(), QStringLiteral("nbi") + QLatin1String(name + 1));
    item->SetAction(a);
    ngGeneral()->CreateLink(item);
  }
}

void TfmBaseSQLBuilder::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  // Cancel on the transaction question keeps the database.
  if (ManagerDatabase() && !FQueryBuilderFrame->CheckTransaction())
    return;
  TfmBaseDBDependTool::SetManagerDatabase(database);
  FQueryBuilderFrame->SetManagerDatabase(database);
  QList<int> kinds;
  GetObjectKinds(kinds);
  FObjectListController->ClearObjectTypes();
  for (int kind : kinds)
    FObjectListController->AddObjectType(kind);
  FObjectListController->SetDatabase(database);
  ShowMessagePane(false, QString(), false);
  FormatCaption();
}

void TfmBaseSQLBuilder::RefreshObjectList() {
  FObjectListController->RefreshList(true);
}

void TfmBaseSQLBuilder::AddSelectedObjects() {
  // As a drop of the chosen objects, placed automatically.
  FQueryBuilderFrame->QueryBuilderDragDrop(FtlObjects, -1, -1);
}

void TfmBaseSQLBuilder::DoLoadSettings() {
  TfmBaseDBDependTool::DoLoadSettings();
  if (TFormStorage *storage = FormStorage()) {
    // A value that cannot be read leaves the controller's.
    bool ok = false;
    const QVariant stored = storage->GetStoredValue(QStringLiteral("SortOrder"));
    const int order = stored.isValid() ? stored.toInt(&ok) : int(soBySchemaName);
    if ((ok || !stored.isValid()) && order >= soByTypeName && order <= soBySchemaName)
      FObjectListController->SetSortOrder(TObjectSortOrder(order));
    const QVariant tree = storage->GetStoredValue(QStringLiteral("ListAsTree"));
    if (tree.isValid())
      FObjectListController->SetListAsTree(tree.toBool());
  }
}

void TfmBaseSQLBuilder::DoSaveSettings() {
  if (TFormStorage *storage = FormStorage()) {
    storage->SetStoredValue(QStringLiteral("SortOrder"), int(FObjectListController->SortOrder()));
    storage->SetStoredValue(QStringLiteral("ListAsTree"), FObjectListController->ListAsTree());
  }
  TfmBaseDBDependTool::DoSaveSettings();
}

QStringList SelectedObjectNames(TTreeList *List) {
  QStringList names;
  for (TTreeListNode *node : List->SelectedNodes())
    names << node->Text();
  return names;
}

TTreeList *CreateBuilderObjectList(std::function<void()> Add) {
  auto *list = new TTreeList;
  list->setObjectName(QStringLiteral("tlObjects"));
  list->CreateColumn(QStringLiteral("Name"));
  list->SetShowHeader(false);
  list->setRootIsDecorated(false);
  list->SetMultiSelect(true);
  list->SetEditing(false);
  list->SetDragMode(tdmAutomatic);
  list->SetImages(SharedMenuImages());
  // The query builder frames take drops of this list only.
  list->setProperty("qbObjectList", true);
  list->OnNodeDblClick = [Add](TTreeListNode *) { Add(); };
  return list;
}

void TfmBaseSQLBuilder::FormatCaption() {
  const QString alias = ManagerDatabase() ? ManagerDatabase()->Alias() : QString();
  setWindowTitle(FormatSQLBuilderCaption(QString(), alias));
  TfmBaseDBDependTool::FormatCaption();
}

bool TfmBaseSQLBuilder::CloseQuery() {
  if (!CloseWithoutQuestions() && !FQueryBuilderFrame->CheckTransaction(true))
    return false;
  return TfmBaseDBDependTool::CloseQuery();
}

bool TfmBaseSQLBuilder::Compile() {
  return FQueryBuilderFrame && !FQueryBuilderFrame->SQL().trimmed().isEmpty();
}

void TfmBaseSQLBuilder::ShowMessagePane(bool Show, const QString &Text, bool IsError) {
  FErrorImage->setVisible(Show && IsError);
  FpaMessage->setVisible(Show);
  FmmMessage->setPlainText(Text);
  FmmMessage->moveCursor(QTextCursor::End);
}
