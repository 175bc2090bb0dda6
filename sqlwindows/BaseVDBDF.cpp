#include "sqlwindows/BaseVDBDF.h"

#include "sqlwindows/VDBDRules.h"

#include "designer/engine/vDBDUpdateBracket.h"
#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// The worker

TREThread::TREThread(TfmBaseVDBD *owner, TManagerDatabase *source)
    : TDatabaseCopyThread(owner, source) {}

void TREThread::HandOver(QList<TvDBDEntityMetadata> &batch) {
  if (batch.isEmpty())
    return;
  const QList<TvDBDEntityMetadata> entities = std::move(batch);
  batch.clear();
  if (Terminated())
    return;
  // On the GUI thread, while this thread waits; a window that let the
  // channel go gets nothing.
  const TThreadChannelPtr channel = Channel();
  TSafeThread::Synchronize([channel, &entities] {
    if (auto *window = dynamic_cast<TfmBaseVDBD *>(channel->Owner))
      window->EntitiesRead(entities);
  });
}

void TREThread::Execute() {
  if (!Database() || !WaitForOwner())
    return;
  ConnectCopy();
  const QStringList names = ReadNames();
  Post(wmREStart, 0, names.size());
  const int step = ReverseProgressStep(int(names.size()));
  QList<TvDBDEntityMetadata> batch;
  for (const QString &name : names) {
    if (Terminated())
      break;
    TvDBDEntityMetadata entity;
    try {
      if (ReadEntity(name, entity))
        batch << entity;
    } catch (const Exception &) {
      // an object that cannot be read is left out; the run goes on
    }
    ++FDone;
    if (FDone % step == 0) {
      Post(wmREProgress, 0, FDone);
      if (batch.size() >= 20)
        HandOver(batch);
    }
  }
  HandOver(batch);
  Post(wmREProgress, 0, FDone);
  CloseSession();
}

// ---------------------------------------------------------------------------
// The window

namespace {

QList<TfmBaseVDBD *> &AllDesigners() {
  static QList<TfmBaseVDBD *> list;
  return list;
}

} // namespace

QList<TfmBaseVDBD *> TfmBaseVDBD::OpenDesigners() {
  return AllDesigners();
}

TfmBaseVDBD::TfmBaseVDBD(QWidget *owner)
    : TfmBaseDBDependTool(owner), FModel(std::make_unique<TvDBDModel>()) {
  setObjectName(QStringLiteral("fmVDBD"));
  AllDesigners().append(this);
  resize(1100, 760);
}

TfmBaseVDBD::~TfmBaseVDBD() {
  AllDesigners().removeAll(this);
  StopWorker();
  // The design windows go before the model they show.
  if (FMain)
    FMain->SetModel(nullptr);
  if (FNavigator)
    FNavigator->SetModel(nullptr);
}

void TfmBaseVDBD::StopWorker() {
  if (!FREThread)
    return;
  FREThread->DetachOwner();
  FREThread->StopRun(true);
  FREThread.reset();
  if (FModel->IsUpdating())
    FModel->EndUpdate();
}

QString TfmBaseVDBD::ObjectName() const {
  return GetMessageString(QStringLiteral("sVisualDD"), QStringLiteral("Visual Database Designer"));
}

QAction *TfmBaseVDBD::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

QString TfmBaseVDBD::StatusText() const {
  return FlbStatus ? FlbStatus->text() : QString();
}

void TfmBaseVDBD::FormCreate() {
  BuildWindow();
  BuildActions();
  TfmBaseDBDependTool::FormCreate();
  FormatCaption();
}

void TfmBaseVDBD::BuildWindow() {
  FModel->OnError = [this](TvDBDModel *, int code, const QString &text) {
    if (code == -1)
      ReportError(ObjectNotFoundText(
          text, ManagerDatabase() ? ManagerDatabase()->Alias() : QString()));
    else
      ReportError(text);
  };
  FModel->OnPagesSetChanged = [this](TvDBDCustomModel *) { ModelPagesChanged(); };
  FModel->OnPageNameChanged = [this](TvDBDCustomModelPage *) { ModelPagesChanged(); };
  FModel->OnPageCurrentChanged = [this](TvDBDCustomModelPage *) { CurrentPageChanged(); };

  // Pages as tabs and the zoom above the design window.
  FtcPages = new QTabBar;
  FtcPages->setObjectName(QStringLiteral("tcPages"));
  FtcPages->setExpanding(false);
  FtcPages->setDrawBase(false);
  connect(FtcPages, &QTabBar::currentChanged, this, [this](int index) {
    if (!FUpdatingTabs && index >= 0 && index < FModel->PagesCount())
      FModel->SetCurrentPage(FModel->GetPages(index));
  });
  FcbZoom = new QComboBox;
  FcbZoom->setObjectName(QStringLiteral("cbZoom"));
  FcbZoom->setEditable(true);
  FcbZoom->setInsertPolicy(QComboBox::NoInsert);
  for (int z : {25, 50, 75, 100, 150, 200, 300, 400})
    FcbZoom->addItem(ZoomText(z));
  FcbZoom->addItem(GetMessageString(QStringLiteral("sFitModel"), QStringLiteral("Fit model")));
  FcbZoom->setMinimumContentsLength(9);
  connect(FcbZoom, &QComboBox::textActivated, this, [this](const QString &text) {
    if (FcbZoom->currentIndex() == FcbZoom->count() - 1 && text == FcbZoom->itemText(FcbZoom->count() - 1))
      FitModel();
    else
      ApplyZoomText(text);
  });
  connect(FcbZoom->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { ApplyZoomText(FcbZoom->currentText()); });
  auto *strip = new QWidget;
  auto *stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 4, 0);
  stripLayout->addWidget(FtcPages, 1);
  auto *zoomLabel = new QLabel(GetMessageString(QStringLiteral("sZoom"), QStringLiteral("Zoom:")));
  stripLayout->addWidget(zoomLabel);
  stripLayout->addWidget(FcbZoom);

  FMain = new TvDBDesignWindow;
  FMain->setObjectName(QStringLiteral("Main"));
  FMain->SetZoomMin(10);
  FMain->OnZoomChange = [this](TvDBDesignWindow *) { ZoomChanged(); };
  FMain->OnDblClick = [](TvDBDesignWindow *, TvDBDFloatObject *) {};

  // The errors panel under the diagram, shown when there is an error.
  FtlErrors = new QTreeWidget;
  FtlErrors->setObjectName(QStringLiteral("tlErrors"));
  FtlErrors->setHeaderLabels({GetMessageString(QStringLiteral("sErrors"), QStringLiteral("Errors"))});
  FtlErrors->setRootIsDecorated(false);
  FtlErrors->hide();
  auto *spErrors = new QSplitter(Qt::Vertical);
  spErrors->setObjectName(QStringLiteral("spErrors"));
  spErrors->addWidget(FMain);
  spErrors->addWidget(FtlErrors);
  spErrors->setCollapsible(0, false);
  spErrors->setStretchFactor(0, 6);
  spErrors->setSizes({600, 100});

  // The status line: text, progress with its Cancel button.
  auto *status = new QWidget;
  status->setObjectName(QStringLiteral("StatusBar"));
  auto *statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(4, 2, 4, 2);
  FlbStatus = new QLabel;
  FlbStatus->setObjectName(QStringLiteral("lbStatus"));
  FsbProgress = new QProgressBar;
  FsbProgress->setObjectName(QStringLiteral("sbProgress"));
  FsbProgress->setFixedWidth(160);
  FsbProgress->setTextVisible(true);
  FbtCancel = new QPushButton(GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel")));
  FbtCancel->setObjectName(QStringLiteral("btCancel"));
  connect(FbtCancel, &QPushButton::clicked, this, [this] { CancelReverseEngineering(); });
  statusLayout->addWidget(FlbStatus, 1);
  statusLayout->addWidget(FsbProgress);
  statusLayout->addWidget(FbtCancel);
  FsbProgress->hide();
  FbtCancel->hide();

  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  work->addWidget(strip);
  work->addWidget(spErrors, 1);
  work->addWidget(status);

  // The navigator and the object list in the navigation bar.
  FNavigator = new TvDBDesignWindow;
  FNavigator->setObjectName(QStringLiteral("Navigator"));
  FNavigator->SetZoomMax(50);
  FNavigator->setMinimumHeight(150);
  TNavBarGroup *navigator =
      NavBar()->AddGroup(GetMessageString(QStringLiteral("sNavigator"), QStringLiteral("Navigator")),
                         QStringLiteral("ngNavigator"));
  navigator->SetControl(FNavigator);
  navigator->SetClientHeight(160);

  FtlObjects = new QTreeWidget;
  FtlObjects->setObjectName(QStringLiteral("tlObjects"));
  FtlObjects->setHeaderHidden(true);
  FtlObjects->setRootIsDecorated(false);
  FtlObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(FtlObjects, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelectedObjects(); });
  TNavBarGroup *objects = NavBar()->AddGroup(
      GetMessageString(QStringLiteral("sObjects"), QStringLiteral("Objects")),
      QStringLiteral("ngObjects"));
  objects->SetControl(FtlObjects);
  objects->SetClientHeight(260);

  FMain->SetModel(FModel.get());
  FNavigator->SetModel(FModel.get());
}

void TfmBaseVDBD::BuildActions() {
  TBarManager *bm = BarManager();
  bmBar1()->SetCaption(QStringLiteral("Tool Bar"));
  struct Command {
    const char *Name, *Caption;
    QKeySequence Key;
    std::function<void()> Run;
    bool Group;
  };
  const QList<Command> commands = {
      {"aNewDiagram", "New diagram", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewDiagram(); },
       true},
      {"aNewPage", "New page", QKeySequence(), [this] { NewPage(); }, true},
      {"aDeletePage", "Delete page", QKeySequence(), [this] { DeleteCurrentPage(); }, false},
      {"aZoomIn", "Zoom in", QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { ZoomIn(); }, true},
      {"aZoomOut", "Zoom out", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { ZoomOut(); },
       false},
      {"aFitModel", "Fit model", QKeySequence(), [this] { FitModel(); }, false},
      {"aArrange", "Arrange", QKeySequence(), [this] { ArrangeCurrentPage(); }, true},
      {"aReverseEngineer", "Reverse engineer", QKeySequence(),
       [this] { StartReverseEngineering(true); }, true},
      {"aRefreshObjects", "Refresh object list", QKeySequence(), [this] { RefreshObjectList(); },
       false},
  };
  for (const Command &c : commands) {
    QAction *a = ObjectActions()->AddAction(QString::fromLatin1(c.Name),
                                            GetMessageString(QString::fromLatin1(c.Name),
                                                             QString::fromLatin1(c.Caption)),
                                            c.Key);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, c.Run);
    TBarButton *b = bm->CreateActionButton(a);
    b->setObjectName(QStringLiteral("bb") + QLatin1String(c.Name + 1));
    bmBar1()->ItemLinks()->Add(b, c.Group);
    TNavBarItem *item =
        NavBar()->CreateItem(a->text(), QStringLiteral("nbi") + QLatin1String(c.Name + 1));
    item->SetAction(a);
    ngGeneral()->CreateLink(item);
  }
}

void TfmBaseVDBD::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  StopWorker();
  TfmBaseDBDependTool::SetManagerDatabase(database);
  NewDiagram();
  RefreshObjectList();
  FormatCaption();
}

void TfmBaseVDBD::FormatCaption() {
  setWindowTitle(BuildVDBDCaption(false, true, false,
                                  ManagerDatabase() ? ManagerDatabase()->Alias() : QString(),
                                  FFileName));
  TfmBaseDBDependTool::FormatCaption();
}

QString TfmBaseVDBD::WindowBarButtonCaption() const {
  return BuildVDBDCaption(true, false, true, QString(), FFileName);
}

void TfmBaseVDBD::Inform(const QString &text) {
  if (OnInformation)
    OnInformation(text);
  else
    ShowInfoMessage(text);
}

void TfmBaseVDBD::ReportError(const QString &text) {
  FtlErrors->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
  FtlErrors->show();
}

// ---------------------------------------------------------------------------
// Pages and zoom

void TfmBaseVDBD::ModelPagesChanged() {
  FUpdatingTabs = true;
  while (FtcPages->count() > FModel->PagesCount())
    FtcPages->removeTab(FtcPages->count() - 1);
  for (int i = 0; i < FModel->PagesCount(); ++i) {
    const QString name = FModel->GetPages(i)->Name();
    if (i < FtcPages->count())
      FtcPages->setTabText(i, name);
    else
      FtcPages->addTab(name);
  }
  FtcPages->setCurrentIndex(FModel->IndexOf(FModel->CurrentPage()));
  FUpdatingTabs = false;
}

void TfmBaseVDBD::CurrentPageChanged() {
  FMain->SetPage(FModel->CurrentPage());
  FNavigator->SetPage(FModel->CurrentPage());
  ModelPagesChanged();
  ZoomChanged();
}

void TfmBaseVDBD::ZoomChanged() {
  if (!FcbZoom->hasFocus())
    FcbZoom->setEditText(ZoomText(FMain->Zoom()));
}

void TfmBaseVDBD::ApplyZoomText(const QString &text) {
  int zoom = 0;
  if (ParseZoomText(text, zoom))
    FMain->SetZoom(zoom);
  FcbZoom->setEditText(ZoomText(FMain->Zoom()));
}

void TfmBaseVDBD::ZoomIn() {
  FMain->SetZoom(WheelZoomStep(FMain->Zoom(), true));
}

void TfmBaseVDBD::ZoomOut() {
  FMain->SetZoom(WheelZoomStep(FMain->Zoom(), false));
}

void TfmBaseVDBD::FitModel() {
  FMain->ZoomAll();
  FNavigator->ZoomAll();
  ZoomChanged();
}

void TfmBaseVDBD::NewDiagram() {
  StopWorker();
  FFileName.clear();
  FtlErrors->clear();
  FtlErrors->hide();
  FModel->Clear();
  FModel->SetCurrentPage(FModel->Add());
  FMain->SetZoom(100);
  FcbZoom->setEditText(ZoomText(100));
  FModel->ClearUndoList(0);
  FormatCaption();
}

void TfmBaseVDBD::NewPage() {
  QStringList names;
  for (int i = 0; i < FModel->PagesCount(); ++i)
    names << FModel->GetPages(i)->Name();
  TvDBDCustomModelPage *page = FModel->Add();
  page->SetName(NewPageName(names));
  FModel->SetCurrentPage(page);
}

void TfmBaseVDBD::DeleteCurrentPage() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return;
  const int index = FModel->IndexOf(page);
  FModel->Remove(page);
  if (FModel->PagesCount() == 0)
    NewPage();
  else
    FModel->SetCurrentPage(FModel->GetPages(std::min(index, FModel->PagesCount() - 1)));
}

void TfmBaseVDBD::ArrangeCurrentPage() {
  FModel->ArrangeObjects(FModel->CurrentPage());
  FMain->WindowInvalidate();
  FNavigator->ZoomAll();
}

// ---------------------------------------------------------------------------
// Objects

void TfmBaseVDBD::RefreshObjectList() {
  FtlObjects->clear();
  if (!ManagerDatabase() || !ManagerDatabase()->Active())
    return;
  for (const QString &name : GetObjectNames())
    FtlObjects->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
}

void TfmBaseVDBD::AddSelectedObjects() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return;
  QList<TvDBDTable *> added;
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (QTreeWidgetItem *item : FtlObjects->selectedItems()) {
      TvDBDEntityMetadata entity;
      if (!ReadEntity(item->text(0), entity)) {
        FModel->OnError(FModel.get(), -1, item->text(0));
        continue;
      }
      if (TvDBDTable *t = FModel->AddTable(page, entity))
        added << t;
    }
    FModel->LinkRelations(page);
    page->UnselectAll();
    for (TvDBDTable *t : std::as_const(added))
      page->AddObjToSelection(t);
  }
  if (!added.isEmpty())
    FMain->ScrollToObject(added.last());
  FNavigator->ZoomAll();
}

// ---------------------------------------------------------------------------
// Reverse engineering

bool TfmBaseVDBD::StartReverseEngineering(bool newPage) {
  if (FREThread || !ManagerDatabase() || !ManagerDatabase()->Active())
    return false;
  FMain->viewport()->repaint();
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page || (newPage && page->ObjectsCount() > 0)) {
    NewPage();
    page = FModel->CurrentPage();
  }
  FREPage = page;
  FREAdded.clear();
  FRECancelled = false;
  FREThread.reset(CreateREThread());
  if (!FREThread)
    return false;
  FREThread->PrepareRun();
  FsbProgress->setRange(0, 0);
  FsbProgress->setValue(0);
  FsbProgress->show();
  FbtCancel->show();
  FlbStatus->setText(
      GetMessageString(QStringLiteral("sRefreshingDatabase"), QStringLiteral("Refreshing database...")));
  FModel->BeginUpdate();
  SetBusy(true);
  FREThread->StartRun();
  return true;
}

void TfmBaseVDBD::CancelReverseEngineering() {
  if (FREThread) {
    FRECancelled = true;
    FREThread->StopRun(false);
  }
}

void TfmBaseVDBD::SetBusy(bool busy) {
  NavBar()->setEnabled(!busy);
  FtcPages->setEnabled(!busy);
  FcbZoom->setEnabled(!busy);
  for (QAction *a : ObjectActions()->Actions())
    a->setEnabled(!busy);
}

void TfmBaseVDBD::ThreadMessage(int message, int, qint64 value, const QString &) {
  if (message == wmREStart) {
    FsbProgress->setRange(0, int(std::max<qint64>(value, 1)));
    FsbProgress->setValue(0);
  } else if (message == wmREProgress) {
    FsbProgress->setValue(int(std::min<qint64>(value, FsbProgress->maximum())));
  }
}

void TfmBaseVDBD::EntitiesRead(const QList<TvDBDEntityMetadata> &batch) {
  if (!FREPage || FModel->IndexOf(FREPage) < 0)
    return;
  for (const TvDBDEntityMetadata &entity : batch)
    if (TvDBDTable *t = FModel->AddTable(FREPage, entity)) {
      FREAdded << t;
      if (!FModel->UndoBlocked())
        FModel->ObjectCreated(t);
    }
}

void TfmBaseVDBD::ThreadEnded(TSafeThread *thread) {
  // The thread object goes once its termination step is over.
  if (TREThread *ended = FREThread.release())
    ended->deleteLater();
  QString error;
  if (std::exception_ptr e = thread->FatalException())
    error = ThreadErrorText(e);
  SetBusy(false);
  if (FModel->IsUpdating())
    FModel->EndUpdate();
  TvDBDCustomModelPage *page = FREPage;
  FREPage = nullptr;
  if (page && FModel->IndexOf(page) >= 0) {
    if (ManagerDatabase())
      page->SetName(ManagerDatabase()->Alias());
    const bool undoBlocked = FModel->UndoBlocked();
    FModel->SetUndoBlocked(true);
    FModel->LinkRelations(page);
    FModel->ArrangeObjects(page, FREAdded);
    FModel->SetUndoBlocked(undoBlocked);
    if (!FREAdded.isEmpty()) {
      if (FMain->CalcZoomAll() >= 100) {
        FMain->SetZoom(100);
        FMain->SetOrigin(0, 0);
      } else {
        FMain->ZoomAll();
      }
      FNavigator->ZoomAll();
      ZoomChanged();
    }
  }
  FMain->WindowInvalidate();
  FsbProgress->hide();
  FbtCancel->hide();
  FLastAdded = int(FREAdded.size());
  FREAdded.clear();
  FlbStatus->setText(FRECancelled ? GetMessageString(QStringLiteral("sInterrupted"),
                                                     QStringLiteral("Interrupted by user!"))
                                  : QString());
  RefreshObjectList();
  if (!error.isEmpty())
    ReportError(error);
  Inform(ObjectsAddedText(FLastAdded));
}
