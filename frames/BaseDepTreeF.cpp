/*
 * Draws the dependency graph of a database around one root object. TDepTreeThread collects the
 * pairs in two parallel lists and reports to the window; ThreadMessage copies them into FdtvDep,
 * and ThreadEnded goes through AfterLoad to ChooseRoot. The wanted object is kept in ObjectName()
 * and FObjImgIndex even without a graph, so an object set during a load becomes the root when that
 * load ends. ItemClick and MoveInHistory change the root and keep the lists for going back and
 * forward. FThreadTerminated tells whether the window is idle, FLoaded whether the pairs have
 * arrived, and FThreadStopped whether the latest run was cut off.
 */
#include "frames/BaseDepTreeF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/BaseSelObjectF.h"
#include "frames/CommonFunx.h"
#include "frames/DepTreeView.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/ThreadProgress.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragMoveEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Null without application settings. Callers test for it and go on with a default, such as both
// directions for the layout or 10 entries for the history menus.
TBaseToolOptions *Tools() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Tools() : nullptr;
}

// This caption doubles as the mark for "no object chosen": FormatCaption, AfterLoad, SelectObject
// and others compare ObjectName() with it, so an object name must not be replaced by it
// carelessly.
QString DefaultObjectName() {
  return GetMessageString(QStringLiteral("sDependencyTree"), QStringLiteral("Dependency Tree"));
}

// The picture of each layout: the root with the objects on both sides, the
// objects it depends on, the objects that depend on it.
int LayoutImage(TDependencyType style) {
  return style == dtDependent ? 610 : style == dtDependOn ? 611 : 609;
}

} // namespace

// --- the thread ---------------------------------------------------------------

TDepTreeThread::TDepTreeThread(TfmBaseDepTree *owner)
    : TDatabaseCopyThread(owner, owner ? owner->ManagerDatabase() : nullptr) {
  // The options are copied when the thread is made, so a change takes effect with the next thread,
  // that is, after a Reload.
  if (TBaseToolOptions *tools = Tools()) {
    FShowSubObjects = tools->ShowSubObjectsInDepTree();
    FShowDepsFromOtherDB = tools->ShowDepsFromOtherDB();
  }
}

void TDepTreeThread::Execute() {
  if (!Database() || !WaitForOwner())
    return;
  // The codes form a small protocol: 1 makes ThreadMessage bring up the waiting frame, 3 carries a
  // status text and 7 ends the run, with value 1 and the error text if it failed.
  Post(wmDepTreeProgress, 1, 0);
  QString error;
  try {
    // A failed connect is reported like any other error.
    ConnectCopy();
    Send(wmDepTreeProgress, 3, 0,
         GetMessageStringFmt(QStringLiteral("sRefreshingDB"), QStringLiteral("Refreshing %s"),
                             {Database()->Alias()}));
    Analyse(FObjects, FDependsOn, FShowSubObjects);
    // A cancelled run sends no data, so FLoaded stays false in the window and the next SetObject
    // loads again.
    if (!Terminated()) {
      Send(wmDepTreeProgress, 3, 0,
           GetMessageString(QStringLiteral("sLoadingTree"), QStringLiteral("Loading Tree...")));
      // The message itself is empty: ThreadMessage reads Objects() and DependsOn() from the
      // thread, so both lists must be finished by now.
      Send(wmDepTreeData, 0, 0, QString());
    }
  } catch (...) {
    error = ThreadErrorText(std::current_exception());
  }
  // Success, cancelling and errors all pass here, so the session is closed in each case before the
  // final message goes out.
  CloseSession();
  if (!error.isEmpty())
    Send(wmDepTreeProgress, 7, 1, error);
  else
    Post(wmDepTreeProgress, 7, 0);
}

// --- the window ---------------------------------------------------------------

TfmBaseDepTree::TfmBaseDepTree(QWidget *owner)
    : TfmBaseDBDepend(owner), FdtvDep(new TImgObjDepTreeView), FStatus(new TStatusBar),
      FpbProgress(new QProgressBar) {
  setObjectName(QStringLiteral("fmBaseDepTree"));
  AssignHelpContext(9110);
  SetCloseWithoutQuestions(true);
  // Nothing here is compiled.
  aCompile()->setVisible(false);
  auto *layout = new QVBoxLayout(WorkArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *paDep = new QWidget(WorkArea());
  paDep->setObjectName(QStringLiteral("paDep"));
  auto *depLayout = new QVBoxLayout(paDep);
  depLayout->setContentsMargins(0, 0, 0, 0);
  depLayout->addWidget(FdtvDep);
  // The waiting frame is a child of paDep but not in its layout, so it lies over the tree. Whoever
  // shows it has to size it to the parent first, as ThreadMessage and ShowNoDependencies do.
  FfrmWaiting = new TWaitingFrame(paDep);
  FfrmWaiting->setObjectName(QStringLiteral("frmWaiting"));
  FfrmWaiting->hide();
  // Cancelling asks the run to stop without waiting for it; the window goes idle later, in
  // ThreadEnded.
  FfrmWaiting->OnCancel = [this](TWaitingFrame *) { StopThread(false); };
  layout->addWidget(paDep, 1);
  FStatus->setObjectName(QStringLiteral("Status"));
  FStatus->SetPanelCount(2);
  FStatus->SetPanelWidth(0, -1);
  FStatus->SetPanelWidth(1, 80);
  FpbProgress->setObjectName(QStringLiteral("pbProgress"));
  FpbProgress->setTextVisible(false);
  FStatus->SetPanelControl(1, FpbProgress);
  FStatus->SetPanelVisible(1, false);
  layout->addWidget(FStatus);
  paDep->installEventFilter(this);

  FdtvDep->SetImages(SharedMenuImages());
  FdtvDep->SetRootInView(false);
  FdtvDep->OnItemClick = [this](TDepTreeView *, TDepItem *item) { ItemClick(item); };
  FdtvDep->OnItemDblClick = [this](TDepTreeView *, TDepItem *item) { OpenEditor(item); };
  FdtvDep->OnContextPopup = [this](TDepTreeView *, const QPoint &pos) { ContextPopup(pos); };

  TActionList *actions = ObjectActions();
  auto add = [&](const char *name, const char *caption, const char *hint, QKeySequence key = {}) {
    return actions->AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), key,
                              QString::fromLatin1(hint));
  };
  // The layout actions are captioned by what they show.
  FaBoth = add("aBoth", "Show All", "Show All Objects");
  FaDependent =
      add("aDependent", "Show Root Depends On", "Show Only Objects That Root Object Depends On");
  FaDependOn =
      add("aDependOn", "Show Depending On Root", "Show Only Objects That Depend On Root Object");
  FaStyle = add("aStyle", "Layout", "Dependency Tree View Style");
  FaPrevObj =
      add("aPrevObj", "Previous Object", "Previous Object", QKeySequence(Qt::CTRL | Qt::Key_P));
  FaNextObj = add("aNextObj", "Next Object", "Next Object", QKeySequence(Qt::CTRL | Qt::Key_N));
  FaSelObj =
      add("aSelObj", "Select Object...", "Select Object", QKeySequence(Qt::CTRL | Qt::Key_S));
  FaShowSubObj = add("aShowSubObj", "Show Subobjects", "Show Subobjects");
  FaRefresh = add("aRefresh", "Refresh", "Refresh", QKeySequence(Qt::Key_F5));
  FaSetAsRoot = add("aSetAsRoot", "Set as Root", "Set as Root");
  FaOpenEditor = add("aOpenEditor", "Open Editor...", "Open Editor");
  FaSaveAsImage = add("aSaveAsImage", "Save as Picture...", "Save as Picture");
  FaPrintSetup = add("aPrintSetup", "Print Setup...", "Print Setup");
  connect(FaPrintSetup, &QAction::triggered, this, [this] {
    if (DepTreePrintHooks().PrintSetup)
      DepTreePrintHooks().PrintSetup(this);
  });
  // The picture prints once the printing layer is there.
  aPrint()->setVisible(bool(DepTreePrintHooks().Print));
  // The print hooks are looked at once, in this constructor, so they must be set before the window
  // is created for the print actions to show.
  FaPrintSetup->setVisible(bool(DepTreePrintHooks().PrintSetup));
  auto *styles = new QActionGroup(this);
  // The style is counted up from 0 along this list: FaBoth gets 0, FaDependent 1 and FaDependOn 2.
  // The list must therefore stand in the order of TDependencyType.
  int tag = 0;
  for (QAction *action : {FaBoth, FaDependent, FaDependOn}) {
    action->setCheckable(true);
    styles->addAction(action);
    const auto style = TDependencyType(tag++);
    connect(action, &QAction::triggered, this, [this, style] { SetStyle(style); });
  }
  FaShowSubObj->setCheckable(true);
  // The layout button steps round in a ring: dtDependent, dtDependOn, dtBoth and back to
  // dtDependent.
  connect(FaStyle, &QAction::triggered, this, [this] {
    SetStyle(FCurrentStyle == dtDependent  ? dtDependOn
             : FCurrentStyle == dtDependOn ? dtBoth
                                           : dtDependent);
  });
  connect(FaPrevObj, &QAction::triggered, this, [this] { MoveInHistory(true, 0); });
  connect(FaNextObj, &QAction::triggered, this, [this] { MoveInHistory(false, 0); });
  connect(FaSelObj, &QAction::triggered, this, &TfmBaseDepTree::SelectObject);
  // setChecked does not emit triggered, so the constructor and RefreshOptions can set this mark
  // without starting a reload through it.
  connect(FaShowSubObj, &QAction::triggered, this, &TfmBaseDepTree::ShowSubObjectsToggled);
  connect(FaRefresh, &QAction::triggered, this, &TfmBaseDepTree::Reload);
  connect(FaSetAsRoot, &QAction::triggered, this, [this] {
    if (FPopuppedItem)
      ItemClick(FPopuppedItem);
  });
  // From an item's menu this opens the item clicked; with no such item it opens the root, and
  // OpenEditor ignores a null one.
  connect(FaOpenEditor, &QAction::triggered, this,
          [this] { OpenEditor(FPopuppedItem ? FPopuppedItem : FdtvDep->Root()); });
  connect(FaSaveAsImage, &QAction::triggered, this, &TfmBaseDepTree::SaveAsPictureExecute);

  TBarManager *manager = BarManager();
  FpmPrevObjs = manager->CreatePopupMenu(QStringLiteral("pmPrevObjs"));
  // The list is built when the menu opens, so it need not be kept up to date while the root
  // changes.
  FpmPrevObjs->OnPopup = [this](TBarPopupMenu *) { FillHistoryDropDown(true); };
  FpmNextObjs = manager->CreatePopupMenu(QStringLiteral("pmNextObjs"));
  FpmNextObjs->OnPopup = [this](TBarPopupMenu *) { FillHistoryDropDown(false); };
  FpmStyles = manager->CreatePopupMenu(QStringLiteral("pmStyles"));
  for (QAction *action : {FaBoth, FaDependent, FaDependOn})
    FpmStyles->ItemLinks()->Add(manager->CreateActionButton(action));
  for (QAction *action : {FaRefresh, FaPrintSetup, FaSaveAsImage, FaPrevObj, FaNextObj,
                          FaShowSubObj, FaSelObj, FaStyle}) {
    TBarButton *button = manager->CreateActionButton(action);
    TBarPopupMenu *dropDown = action == FaPrevObj   ? FpmPrevObjs
                              : action == FaNextObj ? FpmNextObjs
                              : action == FaStyle   ? FpmStyles
                                                    : nullptr;
    if (dropDown) {
      button->SetButtonStyle(TBarButton::bsDropDown);
      button->SetDropDownMenu(dropDown);
    }
    bmBar1()->ItemLinks()->Add(button);
  }
  TNavBarGroup *object = NavBar()->AddGroup(QStringLiteral("Object"), QStringLiteral("ngObject"));
  TNavBarGroup *layoutGroup =
      NavBar()->AddGroup(QStringLiteral("Diagram Layout"), QStringLiteral("ngStyle"));
  auto link = [&](TNavBarGroup *group, QAction *action, const QString &name) {
    TNavBarItem *item = NavBar()->CreateItem(action->text(), name);
    item->SetAction(action);
    group->CreateLink(item);
  };
  link(ngGeneral(), FaRefresh, QStringLiteral("nbiRefresh"));
  link(ngGeneral(), FaPrintSetup, QStringLiteral("nbiPrintSetup"));
  link(ngGeneral(), FaSaveAsImage, QStringLiteral("nbiSaveAsImage"));
  link(object, FaPrevObj, QStringLiteral("nbiPrevObj"));
  link(object, FaNextObj, QStringLiteral("nbiNextObj"));
  link(object, FaShowSubObj, QStringLiteral("nbiShowSubObj"));
  link(object, FaSelObj, QStringLiteral("nbiSelObj"));
  // The layout group holds the layout choice; choosing runs its action.
  FicbStyle = new TAdvancedImageComboBox;
  FicbStyle->setObjectName(QStringLiteral("icbStyle"));
  FicbStyle->setAccessibleName(layoutGroup->Caption());
  FicbStyle->SetImageList(SharedMenuImages());
  AddImageComboItem(FicbStyle, QStringLiteral("Show all"), MenuImageIndex(LayoutImage(dtBoth)),
                    int(dtBoth));
  AddImageComboItem(FicbStyle, QStringLiteral("Show Root depends on"),
                    MenuImageIndex(LayoutImage(dtDependent)), int(dtDependent));
  AddImageComboItem(FicbStyle, QStringLiteral("Show depending on Root"),
                    MenuImageIndex(LayoutImage(dtDependOn)), int(dtDependOn));
  auto *styleControl = new QWidget;
  auto *styleLayout = new QVBoxLayout(styleControl);
  styleLayout->setContentsMargins(4, 4, 4, 4);
  styleLayout->addWidget(FicbStyle);
  layoutGroup->SetControl(styleControl);
  // The choice goes through the action, so the combo and the menus take the same path into
  // SetStyle. FStyleFromCombo tells SetStyle that the combo already stands where it should.
  connect(FicbStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
    const int value = FicbStyle->ItemValue(index).toInt();
    QAction *action = value == dtDependent  ? FaDependent
                      : value == dtDependOn ? FaDependOn
                                            : FaBoth;
    FStyleFromCombo = true;
    action->trigger();
    FStyleFromCombo = false;
  });

  // Nodes dragged from the explorer set the root.
  FdtvDep->setAcceptDrops(true);
  // In a scroll area drag events arrive at the viewport, so it has to accept drops too, and the
  // event filter sits there.
  FdtvDep->viewport()->setAcceptDrops(true);
  FdtvDep->viewport()->installEventFilter(this);

  TBaseToolOptions *tools = Tools();
  FaShowSubObj->setChecked(tools && tools->ShowSubObjectsInDepTree());
  // SetStyle touches the actions, the style button's icon, the combo and the view, so it cannot be
  // called before they exist.
  SetStyle(tools ? tools->DepTreeViewStyle() : dtBoth);
  SetObjectName(DefaultObjectName());
}

TfmBaseDepTree::~TfmBaseDepTree() {
  // The owner is detached first, so that the run has no half-destroyed window to report to while
  // StopThread waits for it. If the run is already over, StopThread returns at once.
  if (FThread) {
    FThread->DetachOwner();
    StopThread(true);
  }
  FThread.reset();
}

QString TfmBaseDepTree::WindowBarButtonCaption() const {
  return DefaultObjectName();
}

QString TfmBaseDepTree::StatusText() const {
  return FStatus->PanelText(0);
}

void TfmBaseDepTree::FormatCaption() {
  TBaseServer *server = GetServerKind();
  // For a Table ORDERS in the database Sales, 40 percent loaded, the built-in texts give
  // "Dependency Tree - [Table ORDERS] - [Sales] - 40%". An image index of 0 counts as no object,
  // as the default name does.
  QString text = FObjImgIndex != 0 && ObjectName() != DefaultObjectName()
                     ? QStringLiteral("[%1 %2]").arg(
                           server ? server->GetObjectName(FObjImgIndex) : QString(), ObjectName())
                     : GetMessageString(QStringLiteral("sNoObject"), QStringLiteral("No Object"));
  if (ManagerDatabase())
    text += QStringLiteral(" - [%1]").arg(ManagerDatabase()->Alias());
  text = GetMessageStringFmt(QStringLiteral("sDepTreeCaption"),
                             QStringLiteral("Dependency Tree - %s"), {text});
  // Both places are filled by one call of arg, so a percent sign followed by a digit in an
  // object's name is not taken for a placeholder.
  if (!FThreadTerminated && ShowProgress())
    text = QStringLiteral("%1 - %2%").arg(text, FExecPercent);
  setWindowTitle(text);
  TfmBaseDBDepend::FormatCaption();
}

void TfmBaseDepTree::SetManagerDatabase(TManagerDatabase *database) {
  // Setting the same database again must not clear the history or start another load.
  if (database == ManagerDatabase())
    return;
  TfmBaseDBDepend::SetManagerDatabase(database);
  // The entries name objects of the previous database and would lead nowhere in the new graph.
  FPrevObjs.clear();
  FNextObjs.clear();
  if (database && FThreadTerminated)
    Reload();
  FormatCaption();
  // Without an object the window asks for one while the graph loads; the
  // question comes up over the window once it is on screen.
  if (database && ObjectName() == DefaultObjectName())
    QMetaObject::invokeMethod(
        this,
        [this] {
          // The call is queued, so the conditions are tested again: by now the window may be
          // hidden, have lost its database or have been given an object. With this as context, Qt
          // drops the call if the window is gone.
          if (isVisible() && ManagerDatabase() && ObjectName() == DefaultObjectName() &&
              !FdtvDep->Root())
            SelectObject();
        },
        Qt::QueuedConnection);
}

void TfmBaseDepTree::RefreshOptions() {
  TfmBaseDBDepend::RefreshOptions();
  TBaseToolOptions *tools = Tools();
  if (!tools)
    return;
  FdtvDep->SetRootInView(tools->DepTreeRootInView());
  // Another choice about subobjects changes the graph itself and needs a new load; another layout
  // just shows the same graph differently.
  if (tools->ShowSubObjectsInDepTree() != FaShowSubObj->isChecked()) {
    FaShowSubObj->setChecked(tools->ShowSubObjectsInDepTree());
    Reload();
  } else if (tools->DepTreeViewStyle() != FCurrentStyle) {
    SetStyle(tools->DepTreeViewStyle());
  }
}

// The one place that sets the layout: action, icon, combo, stored option and view move together.
// Neither setChecked nor the blocked combo calls back, so the method does not enter itself again.
void TfmBaseDepTree::SetStyle(TDependencyType style) {
  FCurrentStyle = style;
  (style == dtDependent  ? FaDependent
   : style == dtDependOn ? FaDependOn
                         : FaBoth)
      ->setChecked(true);
  FaStyle->setIcon(SharedMenuImages()->Icon(MenuImageIndex(LayoutImage(style))));
  if (!FStyleFromCombo)
    for (int i = 0; i < FicbStyle->count(); ++i)
      if (FicbStyle->ItemValue(i).toInt() == int(style)) {
        const QSignalBlocker blocker(FicbStyle);
        FicbStyle->setCurrentIndex(i);
      }
  if (TBaseToolOptions *tools = Tools())
    tools->SetDepTreeViewStyle(style);
  FdtvDep->SetViewStyle(style);
}

void TfmBaseDepTree::FillHistoryDropDown(bool back) {
  TBarPopupMenu *menu = back ? FpmPrevObjs : FpmNextObjs;
  // The buttons of the last opening go; the history may have changed since.
  QList<TBarItem *> old;
  // The items are noted before Clear, since the links that lead to them are gone afterwards, and
  // they are deleted once no link refers to them.
  for (int i = 0; i < menu->ItemLinks()->Count(); ++i)
    old << menu->ItemLinks()->Items(i)->Item();
  menu->ItemLinks()->Clear();
  for (TBarItem *item : std::as_const(old))
    BarManager()->DeleteItem(item);
  int category = BarManager()->IndexOfCategory(QStringLiteral("Objects"));
  if (category < 0)
    category = BarManager()->AddCategory(QStringLiteral("Objects"));
  // HistoryMenu returns the front of the list unchanged, so button n stands for entry n of the
  // history, the number MoveInHistory expects.
  const QList<TDepTreeEntry> entries = HistoryMenu(back);
  for (int n = 0; n < entries.size(); ++n) {
    TBarButton *button =
        BarManager()->CreateButton(QStringLiteral("bb%1History%2")
                                       .arg(back ? QLatin1String("Prev") : QLatin1String("Next"))
                                       .arg(n),
                                   entries[n].first, category);
    button->LinkAction()->setIcon(SharedMenuImages()->Icon(MenuImageIndex(entries[n].second)));
    button->OnClick = [this, back, n](TBarItem *) { MoveInHistory(back, n); };
    menu->ItemLinks()->Add(button);
  }
  menu->RebuildMenu();
}

bool TfmBaseDepTree::CanDropNode(const TTreeListNode *node) const {
  if (!node)
    return false;
  const auto *explorerNode = dynamic_cast<const IExplorerTreeNode *>(node->Object());
  const TExplorerObject *object = explorerNode ? explorerNode->Data() : nullptr;
  TBaseServer *server = GetServerKind();
  // A node with an explorer object is judged by that object's type, another by its image index;
  // IsDBObject takes both because they share one numbering.
  return server && server->IsDBObject(object ? object->ObjType() : node->ImageIndex());
}

void TfmBaseDepTree::DropNode(const TTreeListNode *node) {
  if (!CanDropNode(node))
    return;
  const auto *explorerNode = dynamic_cast<const IExplorerTreeNode *>(node->Object());
  const TExplorerObject *object = explorerNode ? explorerNode->Data() : nullptr;
  const QString name = object ? object->GetDisplayName() : node->Text();
  const int image = object ? object->ObjType() : node->ImageIndex();
  // SetObject also answers false when the choice is left to a running load. The notice is for an
  // idle window, where false means that the object has no place in the graph.
  if (!SetObject(name, image) && FThreadTerminated)
    ShowNoDependencies();
}

bool TfmBaseDepTree::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FdtvDep->viewport()) {
    const auto type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
      // The enter and move events derive from QDropEvent in Qt, so one cast serves the three
      // types.
      auto *drop = static_cast<QDropEvent *>(event);
      auto *source = qobject_cast<TTreeList *>(drop->source());
      // Something dragged from elsewhere than a TTreeList gives no node and is refused. Of several
      // dragged nodes the first one counts.
      const QList<TTreeListNode *> nodes = source ? source->DragNodes() : QList<TTreeListNode *>();
      const TTreeListNode *node = nodes.isEmpty() ? nullptr : nodes.first();
      if (!CanDropNode(node)) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      if (type == QEvent::Drop)
        DropNode(node);
      return true;
    }
  }
  return TfmBaseDBDepend::eventFilter(watched, event);
}

void TfmBaseDepTree::ShowSubObjectsToggled() {
  // The option is stored before the reload because the new thread reads it from there in its
  // constructor.
  if (TBaseToolOptions *tools = Tools())
    tools->SetShowSubObjectsInDepTree(FaShowSubObj->isChecked());
  Reload();
}

// --- loading ------------------------------------------------------------------

void TfmBaseDepTree::Reload() {
  // Clearing the tree takes its items along, so FPopuppedItem, a bare pointer to one of them, is
  // reset with it. The old run is then waited for before its thread object is freed.
  FdtvDep->ClearTree();
  FPopuppedItem = nullptr;
  StopThread(true);
  FThread.reset();
  FLoaded = false;
  FThreadTerminated = false;
  FThread.reset(CreateThread());
  // With no thread or no database the load counts as ended at once, and AfterLoad still brings the
  // controls back to their idle state.
  if (!FThread || !ManagerDatabase()) {
    FThread.reset();
    FThreadTerminated = true;
    AfterLoad();
    return;
  }
  FThread->PrepareRun();
  // This has to come after StopThread above, which sets the flag for the run being replaced.
  FThreadStopped = false;
  FaShowSubObj->setEnabled(false);
  FormatCaption();
  FThread->StartRun();
}

void TfmBaseDepTree::StopThread(bool wait) {
  // Without a running thread this does nothing, so callers such as closeEvent need not ask first.
  // It also keeps a finished load from being marked as interrupted.
  if (!FThread || FThreadTerminated)
    return;
  FThreadStopped = true;
  FThread->StopRun(wait);
}

void TfmBaseDepTree::ThreadMessage(int message, int code, qint64 value, const QString &text) {
  if (message == wmDepTreeData) {
    const QList<TDepTreeEntry> &objects = FThread->Objects();
    const QList<TDepTreeEntry> &dependsOn = FThread->DependsOn();
    // Entry i of the first list depends on entry i of the second; the shorter list sets the end.
    for (int i = 0; i < objects.size() && i < dependsOn.size(); ++i)
      FdtvDep->AddDependency(objects[i].first, objects[i].second, dependsOn[i].first,
                             dependsOn[i].second);
    // An empty result counts as loaded too, so SetObject then reports a missing object instead of
    // loading again and again.
    FLoaded = true;
    return;
  }
  if (code == 1) {
    // The frame can be cancelled when progress is shown; the same switch decides whether the title
    // carries the percentage.
    FfrmWaiting->SetStoppable(ShowProgress());
    FfrmWaiting->setGeometry(FfrmWaiting->parentWidget()->rect());
    FfrmWaiting->show();
    FfrmWaiting->Start();
  }
  // The percentage comes back through the callback, so the status bar and the window title show
  // the same number.
  ShowToolWindowProgress(FpbProgress, FStatus, code, value, text, ShowProgress(),
                         [this](const QString &percent) {
                           FExecPercent = percent;
                           FormatCaption();
                         });
}

void TfmBaseDepTree::ThreadEnded(TSafeThread *) {
  // Set first, because FormatCaption drops the percentage and SetObject and Reload may run again
  // once the window counts as idle.
  FThreadTerminated = true;
  if (FThreadStopped) {
    FStatus->SetPanelText(0, GetMessageString(QStringLiteral("sInterrupted"),
                                              QStringLiteral("Interrupted by user!")));
    FormatCaption();
  }
  AfterLoad();
}

// Ends a load whether it succeeded, failed, was stopped or did not begin.
void TfmBaseDepTree::AfterLoad() {
  FpbProgress->setValue(FpbProgress->maximum());
  FaShowSubObj->setEnabled(true);
  FfrmWaiting->Stop();
  FfrmWaiting->hide();
  FStatus->SetPanelVisible(1, false);
  FStatus->repaint();
  FExecPercent = QStringLiteral("0");
  FormatCaption();
  // This comes last: ChooseRoot may show the waiting frame again with the notice about missing
  // dependencies, and the hide above would take it away.
  if (FObjImgIndex != 0 && ObjectName() != DefaultObjectName())
    ChooseRoot();
}

void TfmBaseDepTree::ChooseRoot() {
  if (TBaseToolOptions *tools = Tools())
    FdtvDep->SetViewStyle(tools->DepTreeViewStyle());
  // The item is looked up by name and image, since objects of different kinds can share a name.
  // Going through ItemClick also puts a root that is still there into the history.
  if (TDepItem *item = FdtvDep->FindItem(ObjectName(), FObjImgIndex))
    ItemClick(item);
  else
    ShowNoDependencies();
}

// Uses the waiting frame as a notice over the tree. It stays until ItemClick, SetObject or
// AfterLoad hides it.
void TfmBaseDepTree::ShowNoDependencies() {
  if (ObjectName().isEmpty())
    return;
  QApplication::beep();
  TBaseServer *server = GetServerKind();
  const QString kind = server ? server->GetObjectName(FObjImgIndex).toLower() : QString();
  FfrmWaiting->setGeometry(FfrmWaiting->parentWidget()->rect());
  FfrmWaiting->show();
  // The kind is put in lower case to suit the sentence: for a Table ORDERS the built-in text gives
  // "There are no dependencies for table 'ORDERS'."
  FfrmWaiting->Info(GetMessageStringFmt(QStringLiteral("sNoDependencies"),
                                        QStringLiteral("There are no dependencies for %s '%s'."),
                                        {kind, ObjectName()}));
  // Without this the graph of the previous root would remain under the notice although the window
  // already names another object.
  FdtvDep->SetRoot(nullptr);
}

// True means the object was found in the loaded graph. False means that a load is running, that
// one was started here, or that the graph lacks the object; callers tell these apart by
// ThreadTerminated(). The wanted object is stored first because ChooseRoot reads it later.
bool TfmBaseDepTree::SetObject(const QString &name, int imgIndex) {
  FObjImgIndex = imgIndex;
  SetObjectName(name);
  if (!FThreadTerminated)
    return false; // the running load chooses the root when it ends
  // After a stopped or failed load there is no complete graph to search, so it is read again.
  if (FThreadStopped || !FLoaded) {
    Reload();
    return false;
  }
  const bool found = FdtvDep->SetCurrentObject(name, imgIndex);
  if (found) {
    FfrmWaiting->Stop();
    FfrmWaiting->hide();
  } else {
    FdtvDep->SetRoot(nullptr);
  }
  FormatCaption();
  return found;
}

// --- roots and history --------------------------------------------------------

void TfmBaseDepTree::PushFront(QList<TDepTreeEntry> &history, const TDepTreeEntry &entry) {
  // Just the front entry is compared, and by name alone: adding A to [A] changes nothing, while
  // adding A to [B, A] gives [A, B, A].
  if (history.isEmpty() || history.first().first != entry.first)
    history.prepend(entry);
}

void TfmBaseDepTree::ItemClick(TDepItem *item) {
  if (!item)
    return;
  // Going on from here to another object starts a new path, so the entries for going forward are
  // dropped. A click on the root itself leaves both lists as they are.
  if (TDepItem *root = FdtvDep->Root(); root && root != item) {
    PushFront(FPrevObjs, {root->Title(), root->Image()});
    FNextObjs.clear();
  }
  FdtvDep->SetRoot(item);
  FObjImgIndex = item->Image();
  SetObjectName(item->Title());
  // The frame may still show the notice of an earlier object without dependencies.
  FfrmWaiting->Stop();
  FfrmWaiting->hide();
  FormatCaption();
}

// Going back from D with FPrevObjs [C, B, A] and n = 1: D goes to the forward list, B becomes the
// object, C is put before D, and two entries are erased. That leaves [A] behind and [C, D] ahead.
void TfmBaseDepTree::MoveInHistory(bool back, int n) {
  QList<TDepTreeEntry> &from = back ? FPrevObjs : FNextObjs;
  QList<TDepTreeEntry> &to = back ? FNextObjs : FPrevObjs;
  // An empty history ends here too, since even n = 0 is then out of range.
  if (n < 0 || n >= from.size())
    return;
  if (TDepItem *root = FdtvDep->Root())
    PushFront(to, {root->Title(), root->Image()});
  const TDepTreeEntry target = from[n];
  SetObject(target.first, target.second);
  for (int i = 0; i < n; ++i)
    PushFront(to, from[i]);
  from.erase(from.begin(), from.begin() + n + 1);
}

QList<TDepTreeEntry> TfmBaseDepTree::HistoryMenu(bool back) const {
  TBaseToolOptions *tools = Tools();
  const int limit = tools ? tools->HistItemNumInDepTree() : 10;
  // A negative limit becomes 0 and gives an empty menu; passed on as -1, mid would return the
  // whole list.
  return (back ? FPrevObjs : FNextObjs).mid(0, std::max(0, limit));
}

void TfmBaseDepTree::SelectObject() {
  // With nothing loaded and no run under way the graph is read while the dialog is open.
  if (!FdtvDep->Root() && FThreadTerminated && !FLoaded)
    Reload();
  // The default caption is no object name, so the dialog starts with an empty one.
  QString name = ObjectName() == DefaultObjectName() ? QString() : ObjectName();
  int image = FObjImgIndex;
  TBaseToolOptions *tools = Tools();
  if (SelectDBObject(ManagerDatabase(), name, image,
                     !(tools && tools->ShowSubObjectsInDepTree()))) {
    FObjImgIndex = image;
    SetObjectName(name);
    // If the load is still running, AfterLoad chooses the root from the two values just stored.
    // Cancelling the dialog ends such a load instead.
    if (FThreadTerminated)
      ChooseRoot();
  } else {
    StopThread(true);
  }
  FormatCaption();
}

void TfmBaseDepTree::OpenEditor(TDepItem *item) {
  TBaseServer *server = GetServerKind();
  if (!item || !server || !ManagerDatabase() || !FrameExplorerLinks().OpenObject)
    return;
  // Objects the server counts as system objects have no editor opened for them.
  if (server->IsManagerSysObject(item->Title()))
    return;
  // The object belongs to this method and is freed when it returns, so OpenObject must not keep
  // the pointer.
  const std::unique_ptr<TExplorerObject> object =
      ExplorerObjectOfTitle(ManagerDatabase(), item->Image(), item->Title());
  FrameExplorerLinks().OpenObject(object.get(), true);
}

void TfmBaseDepTree::ContextPopup(const QPoint &pos) {
  QMenu menu(this);
  // The item is kept in a field because FaSetAsRoot and FaOpenEditor read it when they are chosen
  // from the menu. Over an empty area it becomes null.
  FPopuppedItem = FdtvDep->PopupItem();
  if (FPopuppedItem) {
    menu.setObjectName(QStringLiteral("pmItem"));
    menu.addAction(FaSetAsRoot);
    menu.addAction(FaOpenEditor);
  } else {
    menu.setObjectName(QStringLiteral("pmArea"));
    menu.addActions({FaRefresh, FaPrevObj, FaNextObj, FaSelObj, FaShowSubObj});
  }
  menu.exec(FdtvDep->viewport()->mapToGlobal(pos));
}

void TfmBaseDepTree::ObjectActionsUpdate() {
  TfmBaseDBDepend::ObjectActionsUpdate();
  // During a load the tree is being emptied and filled, so the commands that change the root, the
  // layout or the graph wait until it has ended.
  const bool idle = FThreadTerminated;
  for (QAction *action :
       {FaRefresh, FaSelObj, FaShowSubObj, FaBoth, FaDependent, FaDependOn, FaStyle})
    action->setEnabled(idle);
  FaPrevObj->setEnabled(idle && !FPrevObjs.isEmpty());
  FaNextObj->setEnabled(idle && !FNextObjs.isEmpty());
  // A field without width has nothing drawn on it, so there is nothing to save or print.
  const bool picture = idle && FdtvDep->FieldSize().width() > 0;
  FaSaveAsImage->setEnabled(picture);
  aPrint()->setEnabled(picture);
  FaPrintSetup->setEnabled(picture);
  nbiPrint()->SetVisible(aPrint()->isVisible() && picture);
  FaOpenEditor->setEnabled(idle && FdtvDep->Root());
}

void TfmBaseDepTree::Print() {
  // The conditions are asked again because this can be called without going through the action,
  // which ObjectActionsUpdate disables.
  if (DepTreePrintHooks().Print && FdtvDep->FieldSize().width() > 0)
    DepTreePrintHooks().Print(this);
}

// One set of hooks serves the whole program; it is made at the first call, and whoever provides
// printing assigns its functions through the reference.
TDepTreePrintHooks &DepTreePrintHooks() {
  static TDepTreePrintHooks hooks;
  return hooks;
}

namespace {

// The formats a picture is saved in: the suffix, the dialog's filter.
const struct {
  const char *Suffix, *Filter;
} PictureFormats[] = {{"png", "PNG images (*.png)"},
                      {"jpg", "JPEG images (*.jpg *.jpeg)"},
                      {"bmp", "Bitmaps (*.bmp)"},
                      {"pdf", "PDF documents (*.pdf)"}};

} // namespace

void TfmBaseDepTree::SaveAsPictureExecute() {
  QStringList filters;
  for (const auto &format : PictureFormats)
    filters << QString::fromLatin1(format.Filter);
  // The filters stand in the order of PictureFormats, so a filter's index finds its suffix. An
  // unknown filter gives -1, which qMax turns into 0, and PNG is used.
  auto suffixOf = [&filters](const QString &filter) {
    return QString::fromLatin1(PictureFormats[qMax<qsizetype>(0, filters.indexOf(filter))].Suffix);
  };
  QFileDialog dialog(this, QStringLiteral("Save as Picture"),
                     ReplaceInvalidFileNameChars(ObjectName()));
  dialog.setObjectName(QStringLiteral("dlgSaveImg"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  // A name typed without an extension takes the chosen format's.
  dialog.setDefaultSuffix(suffixOf(filters.value(0)));
  // The default suffix has to follow the filter, otherwise a name without an extension would keep
  // the one set for the first format.
  connect(&dialog, &QFileDialog::filterSelected, &dialog,
          [&](const QString &filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
  if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  QString file = dialog.selectedFiles().constFirst();
  const QString chosen = suffixOf(dialog.selectedNameFilter());
  if (QFileInfo(file).suffix().isEmpty())
    file += QLatin1Char('.') + chosen;
  // A name that ends in a format's extension is written in that format,
  // any other in the chosen one.
  QString format = QFileInfo(file).suffix().toLower();
  // The table knows "jpg" alone, so "jpeg" is mapped to it. With PNG chosen, graph.jpeg is written
  // as JPEG, while graph.v2 keeps its name and is written as PNG, because "v2" is no format of the
  // table.
  if (format == QLatin1String("jpeg"))
    format = QStringLiteral("jpg");
  if (std::none_of(std::begin(PictureFormats), std::end(PictureFormats),
                   [&format](const auto &f) { return format == QLatin1String(f.Suffix); }))
    format = chosen;
  if (!SaveAsPicture(file, format))
    ShowErrorMessage(QStringLiteral("Cannot write the picture to the file '%1'.")
                         .arg(QDir::toNativeSeparators(file)));
}

bool TfmBaseDepTree::SaveAsPicture(const QString &fileName, const QString &format) {
  const QSize field = FdtvDep->FieldSize();
  // An empty field ends the call before a file is created.
  if (field.isEmpty())
    return false;
  const QString kind = format.isEmpty() ? QFileInfo(fileName).suffix().toLower() : format;
  if (kind == QLatin1String("pdf")) {
    QPdfWriter writer(fileName);
    writer.setResolution(96);
    // The page is as many points wide as the field has units. At 96 dots per inch a field of 400
    // gets a page of 400 points, about 533 dots, so it fits on one page.
    writer.setPageSize(QPageSize(field, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    // The painter is not active when the writer could not open its file, so that failure is
    // reported as false.
    return painter.isActive() && FdtvDep->Draw(&painter, 0, 0);
  }
  QImage image(field, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it is filled before drawing.
  image.fill(FdtvDep->Color);
  {
    // The block ends the painter before the image is saved.
    QPainter painter(&image);
    FdtvDep->Draw(&painter, 0, 0);
  }
  // Without a format Qt goes by the file's suffix. The byte array behind constData() is a
  // temporary that lives until save has returned.
  return image.save(fileName, format.isEmpty() ? nullptr : format.toLatin1().constData());
}

bool TfmBaseDepTree::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmObjectRenamed)) {
    auto *message = static_cast<TWindowMessageEvent *>(event);
    auto *oldObject = reinterpret_cast<TExplorerObject *>(message->WParam());
    auto *newObject = reinterpret_cast<TExplorerObject *>(message->LParam());
    // Renames in other databases do not concern this graph. A match is renamed in place, so the
    // tree needs no reload, and the wanted object's name follows if it was the one renamed. The
    // base receives the message in either case.
    if (oldObject && newObject && oldObject->Database() == ManagerDatabase())
      if (TDepItem *item = FdtvDep->FindItem(oldObject->GetDisplayName(), oldObject->ObjType())) {
        FdtvDep->RenameItem(item, newObject->GetDisplayName());
        if (ObjectName() == oldObject->GetDisplayName())
          SetObjectName(newObject->GetDisplayName());
      }
    return TfmBaseDBDepend::event(event);
  }
  return TfmBaseDBDepend::event(event);
}

void TfmBaseDepTree::closeEvent(QCloseEvent *event) {
  // The run is waited for before the base handles the close, so that it does not go on reporting
  // to a window that is closing.
  StopThread(true);
  TfmBaseDBDepend::closeEvent(event);
}

// --- the routine --------------------------------------------------------------

void ShowDependencyTree(TManagerDatabase *database, const QString &objectName, int imageIndex) {
  if (!database)
    return;
  TBaseServer *server = GetServerKind();
  // The database or a folder is no object of the graph: the window opens
  // without one and asks for it.
  const QString name = server && !server->IsDBObject(imageIndex) && !server->IsSubObject(imageIndex)
                           ? QString()
                           : objectName;
  // A subobject can be found in the graph if the graph was read with subobjects, so the option is
  // switched on before the window loads.
  if (server && server->IsSubObject(imageIndex) && !server->IsDBObject(imageIndex))
    if (TBaseToolOptions *tools = Tools())
      tools->SetShowSubObjectsInDepTree(true);
  // A window is looked for by database, so there can be one tree for each database, and an open
  // one is given the new object.
  TfmBaseDepTree *window = nullptr;
  if (TWindowsManager *manager = WindowsManager())
    for (int i = 0; i < manager->Count() && !window; ++i)
      if (auto *w = qobject_cast<TfmBaseDepTree *>(manager->GetWindow(i));
          w && w->ManagerDatabase() == database)
        window = w;
  if (window) {
    ShowInFront(window);
  } else {
    window = NewFactoryWindow(&TBaseClassFactory::CreateDepTreeForm);
    if (!window)
      return;
    // The name must be set before the database: SetManagerDatabase starts the load and, finding
    // the default name, would also queue the question for an object.
    window->SetObjectName(name.isEmpty() ? DefaultObjectName() : name);
    window->SetManagerDatabase(database);
    window->show();
    if (ShellHooks().ReloadWindowsCaptions)
      ShellHooks().ReloadWindowsCaptions();
  }
  // A load that runs chooses the root itself when it ends.
  if (!name.isEmpty() && !window->SetObject(name, imageIndex) && window->ThreadTerminated())
    window->ShowNoDependencies();
}
