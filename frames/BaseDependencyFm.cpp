/*
 * Shows the dependencies of one database object in two trees, the objects that depend on it and
 * the objects it depends on, with the definition of the focused node below them. RefreshDependency
 * empties the trees and starts a worker thread; its messages arrive in ThreadMessage, which moves
 * the progress display or passes a found dependency on to be added, and ThreadEnded closes the
 * run. From the refresh until ThreadEnded both trees stay inside one update, tracked by FUpdating.
 * The focus is saved as text paths before the clearing and looked up again at the end. Object
 * nodes own an explorer object, which the DDL pane and the double click work from.
 */
#include "frames/BaseDependencyFm.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/DBDependRules.h"
#include "frames/DDLFrame.h"
#include "frames/FrameExplorerLinks.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "shell/krTitlePanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The explorer object a node owns.
class TDepNodeObject : public TTreeNodeObject {
public:
  // Takes ownership, so the explorer object is freed together with the node data that holds it.
  explicit TDepNodeObject(std::unique_ptr<TExplorerObject> object) : Object(std::move(object)) {}
  std::unique_ptr<TExplorerObject> Object;
};

// Null without application settings, so callers test it. ShowDepsFromOtherDB and the empty
// categories then count as switched off, while EndAnalysis expands the trees.
TBaseToolOptions *Tools() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Tools() : nullptr;
}

QLabel *CaptionPanel(QWidget *parent, const QString &name) {
  auto *label = new QLabel(parent);
  label->setObjectName(name);
  // The titles hold object names in angle brackets: text, never markup.
  label->setTextFormat(Qt::PlainText);
  UseTitleStripColors(label);
  label->setContentsMargins(4, 2, 4, 2);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Hands the new label back through caption, and the panel's name decides the label's object name:
// a name other than paLeft and paRight gets frmDDLCapt. A null body leaves only the caption in the
// layout, with room for a widget to be added later.
QWidget *TitledPanel(QWidget *parent, const QString &name, QLabel *&caption, QWidget *body) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(name);
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  caption = CaptionPanel(panel, name == QLatin1String("paLeft")    ? QStringLiteral("frmOnObjCapt")
                                : name == QLatin1String("paRight") ? QStringLiteral("frmObjOnCapt")
                                                                   : QStringLiteral("frmDDLCapt"));
  layout->addWidget(caption);
  if (body)
    layout->addWidget(body, 1);
  return panel;
}

// The first line of a text (up to the first line break).
QString FirstLine(const QString &text) {
  // The two-character break is looked for first, which keeps the carriage return out of the
  // result: "a\r\nb" gives "a".
  int end = text.indexOf(QLatin1String("\r\n"));
  if (end < 0)
    end = text.indexOf(QLatin1Char('\n'));
  return end < 0 ? text : text.left(end);
}

} // namespace

TBaseDependencyFrame::TBaseDependencyFrame(QWidget *parent, TDependencyType viewType)
    : TLocalizedFrame(parent), FViewType(viewType) {
  setObjectName(QStringLiteral("DependencyFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Qt's orientation is the direction in which the children are laid out. This splitter therefore
  // stacks the trees above the DDL pane, and FVSplitter, further down, puts the two trees side by
  // side.
  FHSplitter = new QSplitter(Qt::Vertical, this);
  FHSplitter->setObjectName(QStringLiteral("HSplitter"));
  FHSplitter->setChildrenCollapsible(false);
  layout->addWidget(FHSplitter, 1);

  FpaTop = new QWidget(FHSplitter);
  FpaTop->setObjectName(QStringLiteral("paTop"));
  auto *topLayout = new QVBoxLayout(FpaTop);
  topLayout->setContentsMargins(0, 0, 0, 0);
  FVSplitter = new QSplitter(Qt::Horizontal, FpaTop);
  FVSplitter->setObjectName(QStringLiteral("VSplitter"));
  FVSplitter->setChildrenCollapsible(false);
  topLayout->addWidget(FVSplitter);

  // Created without a parent: the layout in TitledPanel takes each tree over, and from then on the
  // widget hierarchy owns it.
  FtlOnObj = new TTreeList;
  FtlObjOn = new TTreeList;
  SetupTree(FtlOnObj, QStringLiteral("tlOnObj"));
  SetupTree(FtlObjOn, QStringLiteral("tlObjOn"));
  FpaLeft = TitledPanel(FVSplitter, QStringLiteral("paLeft"), FfrmOnObjCapt, FtlOnObj);
  FpaRight = TitledPanel(FVSplitter, QStringLiteral("paRight"), FfrmObjOnCapt, FtlObjOn);
  // A screen reader reads a tree by its own name only, not by the title
  // above it; the names follow the titles once an object is shown.
  FtlOnObj->setAccessibleName(QStringLiteral("Objects that depend on the object"));
  FtlObjOn->setAccessibleName(QStringLiteral("Objects that the object depends on"));
  FVSplitter->addWidget(FpaLeft);
  FVSplitter->addWidget(FpaRight);

  // The concrete frame puts its DDL frame below the caption.
  FpaDDL = TitledPanel(FHSplitter, QStringLiteral("paDDL"), FfrmDDLCapt, nullptr);
  FHSplitter->addWidget(FpaTop);
  FHSplitter->addWidget(FpaDDL);
  // Index 1 is the DDL pane, so this has to follow both addWidget calls. It makes an exception to
  // the general setting above: the DDL pane can be dragged shut, the trees cannot.
  FHSplitter->setCollapsible(1, true);

  FsbStatusBar = new TStatusBar(this);
  FsbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
  FsbStatusBar->SetPanelCount(2);
  FsbStatusBar->SetPanelWidth(0, -1);
  FsbStatusBar->SetPanelWidth(1, 180);
  FpbProgress = new QProgressBar;
  FpbProgress->setObjectName(QStringLiteral("pbProgress"));
  FpbProgress->setTextVisible(false);
  layout->addWidget(FsbStatusBar);

  FfrmWaiting = new TWaitingFrame(FpaTop);
  FfrmWaiting->setObjectName(QStringLiteral("frmWaiting"));
  FfrmWaiting->OnCancel = [this](TWaitingFrame *) { StopThread(false); };
  FfrmWaiting->hide();
  // The waiting frame lies over the trees and is in no layout, so the filter watches the panel's
  // size and LayoutWaiting fits the frame to it again.
  FpaTop->installEventFilter(this);

  // A one-sided view hides the other panel but still creates its tree, which lets the rest of the
  // code walk over both trees without null checks.
  if (FViewType == dtDependent)
    FpaRight->hide();
  else if (FViewType == dtDependOn)
    FpaLeft->hide();

  // Stores the ratio so that the total width divided by it gives the left width. With 200 on the
  // left and 400 on the right the factor is 400 / 200 + 1 = 3, and FrameResize later turns a total
  // of 600 back into 200 and 400. The check avoids a division by zero.
  connect(FVSplitter, &QSplitter::splitterMoved, this, [this] {
    if (FpaLeft->width() > 0)
      FWidthFactor = double(FpaRight->width()) / FpaLeft->width() + 1;
  });
  // The same for the heights: trees of 300 over a DDL pane of 100 give about 1.33. When either
  // height is zero the previous factor is kept.
  connect(FHSplitter, &QSplitter::splitterMoved, this, [this] {
    if (FpaTop->height() > 0 && FpaDDL->height() > 0)
      FHeightFactor = double(FpaDDL->height()) / FpaTop->height() + 1;
  });
}

TBaseDependencyFrame::~TBaseDependencyFrame() {
  // The derived frame is gone: its handlers must not run any more.
  for (TTreeList *tree : {FtlOnObj, FtlObjOn}) {
    // Clearing the trees further down can change the focused node, which would lead through
    // tlOnObjChangeNode to GetDDLFrame in the middle of the destruction.
    tree->removeEventFilter(this);
    tree->OnFocusedNodeChanged = nullptr;
    tree->OnNodeDblClick = nullptr;
    tree->OnCustomDrawCell = nullptr;
  }
  // The thread is stopped and waited for before its object is freed at the end. For a run that is
  // already over StopThread returns at once.
  if (FThread) {
    FThread->DetachOwner();
    StopThread(true);
  }
  FtlOnObj->Clear();
  FtlObjOn->Clear();
  FThread.reset();
}

void TBaseDependencyFrame::SetupTree(TTreeList *tree, const QString &name) {
  tree->setObjectName(name);
  tree->CreateColumn()->setObjectName(name + QStringLiteral("Col"));
  tree->SetShowHeader(false);
  tree->SetImages(SharedMenuImages());
  tree->installEventFilter(this);
  // Focus changes during an update are ignored, so filling the trees does not load a definition
  // for nodes that are focused only in passing. ThreadEnded therefore closes the update before it
  // restores the focus.
  tree->OnFocusedNodeChanged = [this, tree](TTreeListNode *, TTreeListNode *focused) {
    if (!tree->IsUpdating())
      tlOnObjChangeNode(tree, focused);
  };
  tree->OnNodeDblClick = [this, tree](TTreeListNode *node) { tlOnObjDblClick(tree, node); };
  tree->OnCustomDrawCell = [this, tree](QPainter *painter, const QStyleOptionViewItem &option,
                                        TTreeListNode *node, int, bool &done) {
    tlOnObjCustomDrawDataCell(tree, painter, option, node, done);
  };
}

// Counterpart of the Ready assignment in RefreshDependency: a run started while the frame was
// still being constructed has its channel marked ready here.
void TBaseDependencyFrame::DoAfterConstruction() {
  TLocalizedFrame::DoAfterConstruction();
  if (FThread)
    FThread->Channel()->Ready = true;
}

bool TBaseDependencyFrame::ShowDepsFromOtherDB() {
  TBaseToolOptions *tools = Tools();
  return tools && tools->ShowDepsFromOtherDB();
}

// Returns null for a null node and for nodes that carry no explorer object, such as categories and
// database nodes; the handlers tell them from object nodes this way. The node keeps the ownership.
TExplorerObject *TBaseDependencyFrame::NodeObject(TTreeListNode *node) {
  auto *data = node ? dynamic_cast<TDepNodeObject *>(node->Object()) : nullptr;
  return data ? data->Object.get() : nullptr;
}

void TBaseDependencyFrame::SetNodeObject(TTreeListNode *node,
                                         std::unique_ptr<TExplorerObject> object) {
  node->SetObject(std::make_unique<TDepNodeObject>(std::move(object)));
}

// The sign alone decides: -1 is the tree of objects that depend on the shown one, while 0 and 1
// both mean the tree of objects it depends on.
TTreeList *TBaseDependencyFrame::TreeOfSide(qint64 side) const {
  return side < 0 ? FtlOnObj : FtlObjOn;
}

// --- analysis -----------------------------------------------------------------

TfmBaseDBDepend *TBaseDependencyFrame::OwnerWindow() const {
  // Inside the main window's window area, window() is the main window.
  for (QWidget *owner = parentWidget(); owner; owner = owner->parentWidget())
    if (auto *window = qobject_cast<TfmBaseDBDepend *>(owner))
      return window;
  return nullptr;
}

// Starts a new run for the given object and ends the previous one first. It does nothing when the
// owning window is not in edit mode; a frame without such a window goes on.
void TBaseDependencyFrame::RefreshDependency(const QString &objectName, int objectType,
                                             TManagerDatabase *db, int) {
  TfmBaseDBDepend *owner = OwnerWindow();
  if (owner && !owner->IsEditMode())
    return;
  FfrmOnObjCapt->setText(GetMessageStringFmt(
      QStringLiteral("sOnObjCapt"), QStringLiteral(" Objects that depend on <%s>"), {objectName}));
  FfrmObjOnCapt->setText(GetMessageStringFmt(
      QStringLiteral("sObjOnCapt"), QStringLiteral(" Objects that <%s> depends on"), {objectName}));
  FtlOnObj->setAccessibleName(FfrmOnObjCapt->text().trimmed());
  FtlObjOn->setAccessibleName(FfrmObjOnCapt->text().trimmed());
  FObjectType = objectType;
  FObjectName = objectName;
  SetDatabase(db);
  ClearDDL();
  // Waits for the old thread, because its object is destroyed on the next line.
  StopThread(true);
  FThread.reset();

  // Has to exist before SaveFocusPaths appends to it, and the paths have to be saved before Clear
  // removes the nodes they are read from.
  FCurSelectedNodes = std::make_unique<QStringList>();
  // If the previous run was stopped before ThreadEnded was reached, the trees are still in their
  // update. The flag keeps one BeginUpdate to one EndUpdate; a second one would leave the trees
  // locked.
  if (!FUpdating) {
    FtlOnObj->BeginUpdate();
    FtlObjOn->BeginUpdate();
    FUpdating = true;
  }
  SaveFocusPaths();
  FtlOnObj->Clear();
  FtlObjOn->Clear();
  if (TBaseToolOptions *tools = Tools(); tools && tools->ShowEmptyDependencyCategories())
    AddEmptyCategories(db);

  FThreadTerminated = false;
  FThread.reset(CreateThread());
  // Without a thread nothing would report an end, so ThreadEnded is called directly to release the
  // trees and restore the focus.
  if (!FThread) {
    ThreadEnded(nullptr);
    return;
  }
  RouteThreadEnd(FThread.get(), FThread->Channel());
  FThread->SetObjectName(objectName);
  FThread->SetObjectType(objectType);
  FThread->SetViewType(FViewType);
  FThread->Init();
  // StopThread above may have set this flag for the old run. Left set, it would make ThreadEnded
  // report the new run as interrupted.
  FThreadStopped = false;
  FNeedRefresh = false;
  // Done on the first run only: the progress bar is placed in panel 1, which stays hidden until
  // dpcStart. FActiveStatusBar also serves as the mark that this has happened.
  if (!FActiveStatusBar) {
    FActiveStatusBar = FsbStatusBar;
    FActiveStatusBar->SetPanelControl(1, FpbProgress);
    FActiveStatusBar->SetPanelVisible(1, false);
    FActiveStatusBar->SetPanelText(0, QString());
  }
  // False while the frame is still under construction; DoAfterConstruction then sets it. It is
  // assigned before Start, so the thread begins with the right state.
  FThread->Channel()->Ready = Constructed();
  FThread->Start();
}

// Does nothing unless a run is active. Without wait, as from the cancel button, it returns at once
// and ThreadEnded finishes the work later; with wait it blocks until the thread is done, which is
// needed before the thread object is freed.
void TBaseDependencyFrame::StopThread(bool wait) {
  if (!FThread || FThreadTerminated)
    return;
  FThreadStopped = true;
  FNeedRefresh = true;
  // Resumed before it is told to terminate: a thread left suspended could not run on to its end,
  // and WaitFor would block.
  FThread->Resume();
  FThread->Terminate();
  if (wait)
    FThread->WaitFor();
}

// The messages build on each other: the database and name messages only store their values, and a
// later wmDependencyAdd uses the last ones received. The sender therefore has to give the name and
// type before the dependencies that belong to them.
void TBaseDependencyFrame::ThreadMessage(int message, int code, qint64 value, const QString &text) {
  switch (message) {
  case wmDependencyProgress:
    switch (code) {
    case dpcStart:
      FfrmWaiting->SetStoppable(ShowProgress());
      FfrmWaiting->show();
      FfrmWaiting->Start();
      LayoutWaiting();
      FsbStatusBar->SetPanelVisible(1, true);
      FExecPercent = QStringLiteral("0");
      UpdateOwnerCaption();
      // A count of zero or less gives the range 0 to 0, which Qt shows as a busy indicator without
      // a percentage.
      FpbProgress->setRange(0, int(std::max<qint64>(value, 0)));
      FpbProgress->setValue(0);
      break;
    case dpcStep: {
      // A negative value means one step further, any other value is the absolute position.
      if (value < 0)
        FpbProgress->setValue(FpbProgress->value() + 1);
      else
        FpbProgress->setValue(int(value));
      const int span = FpbProgress->maximum() - FpbProgress->minimum();
      // Rounded to the nearest whole percent: position 3 of 8 is 37.5 and becomes 38. An empty
      // range gives 0 instead of a division by zero.
      const int done =
          span > 0
              ? int(std::lround(100.0 * (FpbProgress->value() - FpbProgress->minimum()) / span))
              : 0;
      FExecPercent = QString::number(done);
      UpdateOwnerCaption();
      break;
    }
    case dpcStatus:
      FsbStatusBar->SetPanelText(0, FirstLine(text));
      // Paints at once, so the text appears even if the event loop is not reached for a while.
      FsbStatusBar->repaint();
      break;
    case dpcEnd:
      EndAnalysis(value, text);
      break;
    }
    break;
  case wmDependencyDatabase:
    FDbName = text;
    break;
  case wmDependencyName:
    FName = text;
    FType = int(value);
    break;
  case wmDependencyAdd:
    // Skipped until a name with a valid type has arrived. The sign of value selects the tree, and
    // text is passed on as it came.
    if (!FName.isEmpty() && FType >= 0)
      AddDependency(FName, text, TreeOfSide(value), FType);
    break;
  }
}

// A value above zero means failure, with the message in text, of which the status bar shows the
// first line only; zero and below mean success.
void TBaseDependencyFrame::EndAnalysis(qint64 value, const QString &text) {
  if (value <= 0)
    FsbStatusBar->SetPanelText(0,
                               GetMessageString(QStringLiteral("sCompletedSuccessfully"),
                                                QStringLiteral("Process completed successfully!")));
  else
    FsbStatusBar->SetPanelText(0,
                               GetMessageStringFmt(QStringLiteral("sErrorFmt"),
                                                   QStringLiteral("Error: %s"), {FirstLine(text)}));
  FpbProgress->setValue(FpbProgress->maximum());
  FsbStatusBar->repaint();
  FsbStatusBar->SetPanelVisible(1, false);
  // Empty categories count too: once AddEmptyCategories has added nodes, this branch runs even if
  // no dependency was found.
  if (FtlOnObj->Count() > 0 || FtlObjOn->Count() > 0) {
    FfrmWaiting->Stop();
    FfrmWaiting->hide();
    TBaseToolOptions *tools = Tools();
    // Without tool options the trees are expanded. The tree hidden by a one-sided view is left
    // out.
    if (!tools || tools->ExpandDepends()) {
      if (FViewType != dtDependOn)
        FtlOnObj->FullExpand();
      if (FViewType != dtDependent)
        FtlObjOn->FullExpand();
      FrameResize();
    }
  } else if (!FObjectName.isEmpty()) {
    QApplication::beep();
    TBaseServer *server = GetServerKind();
    const QString kind =
        server ? server->GetObjectName(GetObjectTypeImageIndex(FObjectType)).toLower() : QString();
    // The waiting frame also serves to show this note over the empty trees. It is shown first,
    // because LayoutWaiting raises only a visible frame.
    FfrmWaiting->show();
    FfrmWaiting->Info(GetMessageStringFmt(QStringLiteral("sNoDependencies"),
                                          QStringLiteral("There are no dependencies for %s '%s'."),
                                          {kind, FObjectName}));
    LayoutWaiting();
  }
}

void TBaseDependencyFrame::ThreadEnded(TSafeThread *) {
  // Set first, because UpdateOwnerCaption reads it to drop the percentage and StopThread reads it
  // to do nothing. RefreshDependency also calls this method with a null thread, so the parameter
  // stays unused.
  FThreadTerminated = true;
  if (FThreadStopped) {
    FsbStatusBar->SetPanelText(0, GetMessageString(QStringLiteral("sInterrupted"),
                                                   QStringLiteral("Interrupted by user!")));
    FsbStatusBar->SetPanelVisible(1, false);
    if (FfrmWaiting->Started()) {
      FfrmWaiting->Stop();
      FfrmWaiting->hide();
    }
    UpdateOwnerCaption();
  }
  // The update has to end before RestoreFocusPaths, or the focus handler would ignore the restored
  // node and the DDL pane would stay empty.
  if (FUpdating) {
    FUpdating = false;
    FtlOnObj->EndUpdate();
    FtlObjOn->EndUpdate();
  }
  RestoreFocusPaths();
  FCurSelectedNodes.reset();
  FExecPercent = QStringLiteral("0");
  UpdateOwnerCaption();
}

// --- focus paths --------------------------------------------------------------

void TBaseDependencyFrame::SaveFocusPaths() {
  int tag = 1;
  for (TTreeList *tree : {FtlOnObj, FtlObjOn}) {
    // Walks from the focused node upwards, so the deepest text comes first. With ORDERS focused
    // under Tables in the left tree the entries are "1\tORDERS" and then "1\tTables"; the number
    // tells the two trees apart in the shared list.
    for (TTreeListNode *node = tree->FocusedNode(); node; node = node->Parent())
      FCurSelectedNodes->append(QString::number(tag) + QLatin1Char('\t') + node->Text());
    ++tag;
  }
}

void TBaseDependencyFrame::RestoreFocusPaths() {
  if (!FCurSelectedNodes)
    return;
  int tag = 1;
  for (TTreeList *tree : {FtlOnObj, FtlObjOn}) {
    const QString prefix = QString::number(tag++) + QLatin1Char('\t');
    QStringList path; // deepest first
    for (const QString &entry : *FCurSelectedNodes)
      if (entry.startsWith(prefix))
        path << entry.mid(prefix.size());
    TTreeListNode *found = nullptr;
    TTreeListNode *parent = tree->Root();
    // Runs backwards through the path, from the top level down to the focused node. If one level
    // is missing, for instance because the object no longer depends on anything, the whole path is
    // given up rather than stopping at the nearest parent.
    for (int i = int(path.size()) - 1; i >= 0; --i) {
      TTreeListNode *match = nullptr;
      for (int c = 0; c < parent->Count(); ++c)
        if (parent->Items(c)->Text() == path[i]) {
          match = parent->Items(c);
          break;
        }
      if (!match) {
        found = nullptr;
        break;
      }
      found = parent = match;
    }
    // A lost path, or a tree that had no focus before, falls back to the first node.
    if (!found && tree->Count() > 0)
      found = tree->Items(0);
    if (found)
      tree->SetFocusedNode(found);
  }
}

// --- tree structure -----------------------------------------------------------

void TBaseDependencyFrame::InitNode(TTreeListNode *node, int imageIndex, const QString &caption) {
  node->SetImageIndex(imageIndex);
  node->SetSelectedIndex(imageIndex);
  TBaseServer *server = GetServerKind();
  // An empty caption is replaced by the server's name for this image; without a server the text
  // stays empty.
  node->SetText(caption.isEmpty() && server ? server->GetObjectNames(imageIndex) : caption);
}

const QList<int> &TBaseDependencyFrame::CategoryOrder() {
  // The flag is set before the server is asked, so the list is filled once and a missing server is
  // not asked for again. GetCategoryNode takes the order of its categories from this list.
  if (!FListBuilt) {
    FListBuilt = true;
    if (TBaseServer *server = GetServerKind())
      server->FillDBObjectTypes(FDatabase, FList, false, false);
  }
  return FList;
}

// Relies on the children being sorted by case-sensitive comparison and keeps them so: with A and C
// present, B stops at index 1 and goes between them. A null parent means the top level. The caller
// learns from created whether the node still needs its image and object.
TTreeListNode *TBaseDependencyFrame::FindOrInsertSorted(TTreeList *tree, TTreeListNode *parent,
                                                        const QString &caption, bool &created) {
  if (!parent)
    parent = tree->Root();
  created = false;
  int at = 0;
  while (at < parent->Count() && parent->Items(at)->Text().compare(caption) < 0)
    ++at;
  if (at < parent->Count() && parent->Items(at)->Text() == caption)
    return parent->Items(at);
  created = true;
  TTreeListNode *node = parent->InsertChild(at);
  node->SetText(caption);
  return node;
}

TTreeListNode *TBaseDependencyFrame::GetCategoryNode(TTreeList *tree, TMetaNamedItem *object) {
  TBaseServer *server = GetServerKind();
  if (!server || !object)
    return nullptr;
  int image = server->GetObjectImgIndex(object, false);
  // A part that is not a database object of its own is filed under the category of its container.
  if (server->IsSubObject(image) && !server->IsDBObject(image))
    if (auto *meta = qobject_cast<TMetaObject *>(object); meta && meta->Container())
      image = server->GetObjectImgIndex(meta->Container(), false);
  const int folder = ItemIconToFolderIcon(image);
  TTreeListNode *parent = tree->Root();
  // With dependencies from other databases the categories move one level down, under a node for
  // the database named by the last wmDependencyDatabase message.
  if (ShowDepsFromOtherDB()) {
    bool created;
    parent = FindOrInsertSorted(tree, nullptr, FDbName, created);
    if (created)
      InitNode(parent, 0, FDbName);
  }
  const QList<int> &order = CategoryOrder();
  const int position = order.indexOf(image);
  int at = 0;
  if (position < 0) {
    at = parent->Count();
  } else {
    // Skips the categories that come earlier in the server's order, after turning their folder
    // image back into the item image the list holds. With the order 3, 5, 8 and categories for 3
    // and 8 present, 5 stops at index 1: the node there is the one for 8, so the new category goes
    // in before it.
    while (at < parent->Count() &&
           order.indexOf(FolderIconToItemIcon(parent->Items(at)->ImageIndex())) < position)
      ++at;
    if (at < parent->Count() && parent->Items(at)->ImageIndex() == folder)
      return parent->Items(at);
  }
  TTreeListNode *category = parent->InsertChild(at);
  InitNode(category, folder, QString());
  return category;
}

// Returns the deepest node placed, or null when there is no server or object, when the image
// stands for no object type, or when a part has no container. A part is placed below a node for
// its container, unless asWhole puts it directly under the parent.
TTreeListNode *TBaseDependencyFrame::AddObjectNode(TTreeList *tree, TTreeListNode *parent,
                                                   bool asWhole, TMetaNamedItem *object) {
  TBaseServer *server = GetServerKind();
  if (!server || !object)
    return nullptr;
  const int image = server->GetObjectImgIndex(object, false);
  if (ImageIndexToObjectType(image) <= 0)
    return nullptr;
  const bool part = server->IsSubObject(image) && !server->IsDBObject(image);
  TMetaNamedItem *whole = object;
  if (part && !asWhole) {
    auto *meta = qobject_cast<TMetaObject *>(object);
    whole = meta ? meta->Container() : nullptr;
    if (!whole)
      return nullptr;
  }
  // Reuses a node with the same caption, so two parts of one container share its node. Only a new
  // node gets an image and an explorer object.
  auto place = [&](TTreeListNode *under, TMetaNamedItem *item, const QString &caption) {
    bool created;
    TTreeListNode *node = FindOrInsertSorted(tree, under, caption, created);
    if (created) {
      const int itemImage = server->GetObjectImgIndex(item, false);
      node->SetImageIndex(itemImage);
      node->SetSelectedIndex(itemImage);
      SetNodeObject(node, TExplorerObject::MakeByObj(item));
    }
    return node;
  };
  // Needed only for the display name; place creates a separate explorer object for the node
  // itself.
  std::unique_ptr<TExplorerObject> wholeObject = TExplorerObject::MakeByObj(whole);
  TTreeListNode *node = place(parent, whole, wholeObject->GetDisplayNameWONameSpace());
  if (part && !asWhole)
    node = place(node, object, object->Name());
  return node;
}

void TBaseDependencyFrame::AddEmptyCategories(TManagerDatabase *database) {
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  QList<int> kinds;
  // The same call as in CategoryOrder, so the categories are added in the order that
  // GetCategoryNode later searches by.
  server->FillDBObjectTypes(database, kinds, false, false);
  for (int image : kinds)
    if (server->IsInNameSpace(database, image, false))
      for (TTreeList *tree : {FtlOnObj, FtlObjOn})
        InitNode(tree->Add(), ItemIconToFolderIcon(image), QString());
}

// --- DDL pane, caption, layout ------------------------------------------------

void TBaseDependencyFrame::ShowDDL(TExplorerObject *object) {
  TBaseDDLFrame *ddl = GetDDLFrame();
  TBaseServer *server = GetServerKind();
  // The explorer object is looked up again in its database's metadata. If nothing is found, or the
  // result is not a TMetaObject, the pane is cleared.
  TMetaNamedItem *item = object && object->Database() && server
                             ? server->FindObject(object, object->Database())
                             : nullptr;
  auto *meta = qobject_cast<TMetaObject *>(item);
  if (!meta || !ddl) {
    ClearDDL();
    return;
  }
  ddl->SetDatabase(object->Database());
  // A failure to refresh or read the definition ends up as a note in the DDL pane instead of
  // leaving the focus handler; the caption is set in both cases.
  try {
    meta->RefreshIfNeed();
    ddl->SetText(meta->Definition());
    ddl->Stop(); // an earlier error's note goes
  } catch (const Exception &e) {
    ddl->SetText(QString());
    ddl->Info(e.Message());
  }
  FfrmDDLCapt->setText(GetMessageStringFmt(QStringLiteral("sDepndDDLCapt"), QStringLiteral(" [%s]"),
                                           {object->GetDisplayName()}));
}

void TBaseDependencyFrame::ClearDDL() {
  if (TBaseDDLFrame *ddl = GetDDLFrame())
    ddl->Clear();
  FfrmDDLCapt->clear();
}

void TBaseDependencyFrame::UpdateOwnerCaption() {
  TfmBaseDBDepend *owner = OwnerWindow();
  if (!owner)
    return;
  TBaseServer *server = GetServerKind();
  const QString kind =
      server ? server->GetObjectName(GetObjectTypeImageIndex(FObjectType)) : QString();
  const QString text = TDBDependRules::ObjectCaption(
      kind, owner->IsEditMode(), FObjectName,
      owner->ManagerDatabase() ? owner->ManagerDatabase()->Alias() : QString());
  const bool running = FThread && !FThreadTerminated && ShowProgress();
  // Both values go into one arg call, so a percent sign and digit inside an object name are not
  // taken for a placeholder. At 40 percent the title reads "text - 40%"; the toolbar caption stays
  // without the percentage.
  owner->setWindowTitle(running ? QStringLiteral("%1 - %2%").arg(text, FExecPercent) : text);
  if (TBar *bar = owner->ToolBar())
    bar->SetCaption(text);
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
}

// Applies the stored ratios after a size change: a total width of 900 with factor 3 gives 300 and
// 600. A factor that is not positive leaves its splitter alone, and the widths matter only when
// both trees are visible.
void TBaseDependencyFrame::FrameResize() {
  if (FViewType == dtBoth && FWidthFactor > 0) {
    const int total = FVSplitter->width() - FVSplitter->handleWidth();
    const int left = int(std::lround(total / FWidthFactor));
    FVSplitter->setSizes({left, std::max(0, total - left)});
  }
  if (FHeightFactor > 0) {
    const int total = FHSplitter->height() - FHSplitter->handleWidth();
    const int top = int(std::lround(total / FHeightFactor));
    FHSplitter->setSizes({top, std::max(0, total - top)});
  }
}

void TBaseDependencyFrame::LayoutWaiting() {
  FfrmWaiting->setGeometry(FpaTop->rect());
  if (FfrmWaiting->isVisible())
    FfrmWaiting->raise();
}

void TBaseDependencyFrame::resizeEvent(QResizeEvent *event) {
  TLocalizedFrame::resizeEvent(event);
  FrameResize();
}

bool TBaseDependencyFrame::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FpaTop && event->type() == QEvent::Resize)
    LayoutWaiting();
  // Returning true for a handled Enter keeps the key from the tree itself; other keys go on as
  // usual.
  if (event->type() == QEvent::KeyPress)
    if (auto *tree = qobject_cast<TTreeList *>(watched))
      if (tlOnObjKeyDown(tree, static_cast<QKeyEvent *>(event)))
        return true;
  // Moving between the trees does not change either tree's focused node, so the DDL pane is
  // updated here to follow the tree that has the keyboard.
  if (event->type() == QEvent::FocusIn)
    if (auto *tree = qobject_cast<TTreeList *>(watched))
      tlOnObjChangeNode(tree, tree->FocusedNode());
  return TLocalizedFrame::eventFilter(watched, event);
}

// --- tree handlers ------------------------------------------------------------

void TBaseDependencyFrame::tlOnObjChangeNode(TTreeList *, TTreeListNode *node) {
  // A node without an object of its own shows the definition of its direct parent; if that has
  // none either, the pane is cleared.
  TExplorerObject *object = NodeObject(node);
  if (!object && node && node->Parent())
    object = NodeObject(node->Parent());
  if (object && object->Database())
    ShowDDL(object);
  else
    ClearDDL();
}

void TBaseDependencyFrame::tlOnObjDblClick(TTreeList *, TTreeListNode *node) {
  if (!node)
    return;
  TExplorerObject *object = NodeObject(node);
  // Categories and database nodes have nothing to open, so they fold or unfold instead.
  if (!object) {
    node->SetExpanded(!node->Expanded());
    return;
  }
  if (object->Database() && object->Database()->Active() && FrameExplorerLinks().OpenObject)
    FrameExplorerLinks().OpenObject(object, true);
}

bool TBaseDependencyFrame::tlOnObjKeyDown(TTreeList *tree, QKeyEvent *event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
    return false;
  // Enter acts like a double click. It counts as handled even without a focused node, where the
  // double click handler simply returns.
  tlOnObjDblClick(tree, tree->FocusedNode());
  return true;
}

// Paints nothing and leaves the done flag as it was passed in.
void TBaseDependencyFrame::tlOnObjCustomDrawDataCell(TTreeList *, QPainter *,
                                                     const QStyleOptionViewItem &, TTreeListNode *,
                                                     bool &) {}
