#include "sqlwindows/BaseSQLBuilderF.h"

#include "sqlwindows/QueryBuilderFm.h"
#include "sqlwindows/SQLBuilderRules.h"

#include "foundation/localization/MessageStrings.h"
#include "appcore/BaseServer.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"
#include "platform/ui/BarManager.h"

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
  FtlObjects = CreateBuilderObjectList(
      [this](const QStringList &names) { FQueryBuilderFrame->AddTables(names, -1, -1); });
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
  RefreshObjectList();
  ShowMessagePane(false, QString(), false);
  FormatCaption();
}

void TfmBaseSQLBuilder::RefreshObjectList() {
  FtlObjects->clear();
  if (!ManagerDatabase())
    return;
  for (const QString &name : GetObjectNames())
    FtlObjects->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
}

void TfmBaseSQLBuilder::AddSelectedObjects() {
  FQueryBuilderFrame->AddTables(SelectedObjectNames(FtlObjects), -1, -1);
}

QStringList SelectedObjectNames(QTreeWidget *List) {
  QStringList names;
  for (QTreeWidgetItem *item : List->selectedItems())
    names << item->text(0);
  return names;
}

QTreeWidget *CreateBuilderObjectList(std::function<void(const QStringList &Names)> AddObjects) {
  auto *list = new QTreeWidget;
  list->setObjectName(QStringLiteral("tlObjects"));
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setDragEnabled(true);
  list->setDragDropMode(QAbstractItemView::DragOnly);
  list->setProperty("qbObjectList", true);
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, list,
                   [list] { list->setProperty("qbSelectedNames", SelectedObjectNames(list)); });
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                   [list, AddObjects] { AddObjects(SelectedObjectNames(list)); });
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
