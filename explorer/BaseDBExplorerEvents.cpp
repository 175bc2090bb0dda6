// How the explorer trees answer the user: selection and focus, context
// menus, drawing, double click and the road to opening an object, keys,
// hints, drag and drop, and renaming in place.

#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerTabs.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/ReadableColour.h"
#include "shell/BaseChildF.h"
#include "shell/ShellHooks.h"
#include "shell/WindowBarForm.h"
#include "shell/WindowMessages.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerNode.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <functional>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace {

// Null while there are no application settings. The handlers below test for that and then behave
// as if hints and renaming in place were switched off.
TBaseDBExplorerOptions *Options() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->DBExplorer() : nullptr;
}

// The kinds EditNode opens as objects; it takes project nodes besides these. Multiple selection,
// double click and Enter use the same test, so a kind added here changes all of them at once.
bool IsOpenableKind(TExplorerNodeKind kind) {
  return kind == enkItem || kind == enkSchemaItem || kind == enkSubItem;
}

} // namespace

// --- selection and focus ------------------------------------------------------------

void TfmBaseDBExplorer::MainTreeSelectionChanged(TExplorerTree *tree) {
  // Lets a multiple selection stand only if its nodes share one parent and the first node's kind
  // allows it; otherwise the selection shrinks back to the focused node. The kind is read from the
  // first node alone, the parent from every node.
  const QList<TTreeListNode *> selected = tree->SelectedNodes();
  if (selected.size() >= 2) {
    TTreeListNode *first = selected.first();
    bool keep = true;
    for (TTreeListNode *node : selected)
      if (node->Parent() != first->Parent()) {
        keep = false;
        break;
      }
    if (keep) {
      const TExplorerNodeKind kind = GetNodeKind(first);
      keep = (GetNodeCategory(first) == 29 && kind != enkSubItemCategory) || IsOpenableKind(kind);
    }
    if (!keep) {
      TTreeListNode *focused = tree->FocusedNode();
      // The handler is moved out while the selection is rebuilt, because clearing and selecting
      // would otherwise call this method again from within itself. It has to be put back
      // afterwards, or later selection changes would go unnoticed.
      auto handler = std::move(tree->OnSelectionChanged);
      tree->ClearSelectionOfNodes();
      tree->SelectNode(focused, true);
      tree->OnSelectionChanged = std::move(handler);
    }
  }
  const int count = tree->SelectionCount();
  // Compared after the correction above. With one node selected, adding a second from another
  // parent ends at one again, so the count is reported as unchanged.
  FMainTreeSelectionCountChanged = count != FMainTreePrevSelectionCount;
  FMainTreePrevSelectionCount = count;
}

void TfmBaseDBExplorer::MainTreeFocusedNodeChanged(TExplorerTree *tree, TTreeListNode *previous,
                                                   TTreeListNode *focused) {
  // Remembered before the stop, so that a second call for the same node does not lose a change
  // that was still waiting: the timer is then started again below even though the focus did not
  // move.
  const bool wasActive = FChangeTimer->isActive();
  FChangeTimer->stop();
  // A focus change ends search mode and drops the typed text, except while FIsSearching is set; a
  // focus move made in that state keeps both.
  if (!FIsSearching) {
    FIsSearchMode = false;
    FSearchText.clear();
  }
  if (focused) {
    TExplorerObject *eo = NodeObject(focused);
    TManagerDatabase *db = eo ? eo->Database() : nullptr;
    if (db) {
      // Focusing a node of a closed database leaves the current database as it was. The window
      // title follows the node either way, but not when the explorer sits inside a parent control.
      if (db->Active() && ShellHooks().SetCurrentDatabase)
        ShellHooks().SetCurrentDatabase(db);
      if (!FParentControl)
        setWindowTitle(db->Name());
    } else if (!FParentControl) {
      setWindowTitle(
          GetMessageString(QStringLiteral("sDBExplorer"), QStringLiteral("DB Explorer")));
    }
    FillTasks(focused);
  }
  // The costlier reaction to a new focus waits for the timer, and each further change restarts it,
  // so running through the tree with the arrow keys triggers it once at the end.
  if (focused != previous || wasActive)
    FChangeTimer->start();
  // The keys of the actions work on the new node at once, not after the next idle update.
  if (tree == CurrentTree())
    UpdateActions();
}

// --- context menus ---------------------------------------------------------------------

TBarPopupMenu *TfmBaseDBExplorer::MainTreeContextPopup(TExplorerTree *tree, TTreeListNode *node) {
  // Picks the menu by the first test that fits, so the order matters: a folder among the favorite
  // queries (category 187) gets their menu and not the one for favorite objects further down. Null
  // means no menu, as for placeholders.
  if (!node || QCoreApplication::closingDown())
    return nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (eo && eo->ObjType() == eoPlaceholder)
    return nullptr;
  if (tree == FProjectsTree)
    return PopupMenu(QStringLiteral("pmDBProjects"));
  const TExplorerNodeKind kind = GetNodeKind(node);
  const int category = GetNodeCategory(node);
  const int image = node->ImageIndex();
  if (kind == enkServer || kind == enkServerCategory || kind == enkDatabase)
    return PopupMenu(QStringLiteral("pmDatabase"));
  if (category == 187)
    return PopupMenu(QStringLiteral("pmFavoriteQueries"));
  if ((kind == enkCategory || kind == enkItem) && OneOf(image, {374, 375, 376, 377, 393}))
    return PopupMenu(QStringLiteral("pmScripts"));
  // True when every selected node has the same image as the clicked one. It matters in category 29
  // alone: a mixed selection gets the favorites menu there, while a uniform one can go on to the
  // menu of object operations.
  bool homogeneous = true;
  for (TTreeListNode *selected : tree->SelectedNodes())
    homogeneous = homogeneous && selected->ImageIndex() == image;
  if (kind == enkFolder || (kind == enkCategory && image == 29) || (category == 29 && !homogeneous))
    return PopupMenu(QStringLiteral("pmFavoriteObjects"));
  if (kind == enkWindow)
    return PopupMenu(QStringLiteral("pmWindowList"));
  if (kind != enkSubSubItem)
    return PopupMenu(QStringLiteral("pmOperations"));
  return nullptr;
}

// --- drawing -----------------------------------------------------------------------------

void TfmBaseDBExplorer::MainTreeCustomDrawDataCell(TExplorerTree *tree, QPainter *painter,
                                                   const QStyleOptionViewItem &option,
                                                   TTreeListNode *node, bool &done) {
  if (!node)
    return;
  // A copy, so that bold type and colours set for this node do not reach the caller's option.
  QStyleOptionViewItem opt = option;
  TExplorerObject *eo = NodeObject(node);
  if (IsGreyPlaceholder(node)) {
    // The buttons' shadow grey, which the dark skin makes as dark as the
    // tree itself: a shade of it that reads on the tree.
    opt.palette.setColor(QPalette::Text, ReadableColour(opt.palette.color(QPalette::Dark),
                                                        opt.palette.color(QPalette::Base)));
    DrawNodeText(painter, opt, node, opt.text, done);
    return;
  }
  const TExplorerNodeKind kind = GetNodeKind(node);
  if (kind == enkDatabase && node->HasChildren() && eo && eo->Database() &&
      eo->Database()->Active())
    opt.font.setBold(true);
  int count = 0;
  bool showCount = false;
  if (OneOf(kind, {enkServer, enkServerCategory, enkCategory, enkSchemaCategory, enkSubItemCategory,
                   enkFolder}) &&
      node->HasChildren()) {
    // A server row counts its connected databases, other folders count their direct children. The
    // server's count is shown while the row is collapsed, and a count of zero is not shown at all.
    count = kind == enkServer ? CountConnectedDatabases(node) : node->Count();
    opt.font.setBold(IsNodeCaptionBold(node, kind, count));
    showCount = count != 0 && (kind != enkServer || !node->Expanded());
  }
  // The program's own tables are drawn in the shadow colour.
  if (eo && eo->Database() && IsSystemObjectNode(node))
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
      opt.palette.setColor(role, opt.palette.color(QPalette::Disabled, QPalette::Text));
  QString caption = opt.text;
  const QString countText = QStringLiteral("(%1)").arg(count);
  // Taken from the untouched option and not from opt, which may be bold by now. The width reserved
  // for the count below and the drawing of it must use this same font.
  QFont font = option.font;
  font.setBold(false);
  const QRect textRect = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, tree);
  if (showCount) {
    // Where the row is too narrow for both, the caption is cut short and the
    // count stays whole after it (the style keeps a margin on both sides of
    // the text).
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    // The 6 is the gap added again when the count is placed. With a text area 120 wide, a margin
    // of 3 and a count 20 wide, the caption gets 120 - 6 - 6 - 20 = 88 pixels. In a very narrow
    // row the result is negative and qMax makes it 0.
    const int room =
        textRect.width() - 2 * margin - 6 - QFontMetrics(font).horizontalAdvance(countText);
    caption = QFontMetrics(opt.font).elidedText(caption, Qt::ElideRight, qMax(0, room));
  }
  DrawNodeText(painter, opt, node, caption, done);
  if (showCount) {
    // The count follows the caption, not bold, in the count colour.
    const int captionWidth = QFontMetrics(opt.font).horizontalAdvance(caption);
    painter->save();
    painter->setFont(font);
    // On a selected row the count takes the selection's text colour, with the
    // focus in the tree or not: the style keeps the highlight without it, and
    // the count's blue does not read on that.
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->setPen(opt.state & QStyle::State_Selected
                        ? opt.palette.color(group, QPalette::HighlightedText)
                        : CountColorFor(opt.palette));
    QRect countRect = textRect;
    countRect.setLeft(textRect.left() + captionWidth + 6);
    painter->drawText(countRect, Qt::AlignVCenter | Qt::AlignLeft, countText);
    painter->restore();
  }
  if (kind == enkItem || kind == enkSubItem)
    DrawObjectNodeExtras(painter, opt, node);
  done = true;
}

// Stricter than the placeholder test of the context menu: the node must also have no image (-1). A
// placeholder that carries an icon is drawn like an ordinary node.
bool TfmBaseDBExplorer::IsGreyPlaceholder(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  return node && node->ImageIndex() == -1 && eo && eo->ObjType() == eoPlaceholder;
}

// --- double click and opening --------------------------------------------------------

void TfmBaseDBExplorer::MainTreeDblClick(TExplorerTree *tree) {
  // Tries the meanings of a double click in order: activate a window, load a tab still showing its
  // placeholder, open an object, connect a database, and last expand or collapse. Each of the
  // earlier ones returns, so a node that was opened does not also toggle.
  TTreeListNode *node = tree->FocusedNode();
  if (!node || !NodeObject(node) || !tree->IsHitAtNode())
    return;
  FDrag = false;
  TTabItem *tab = TabOfTree(tree);
  // True when the tree of the tab holds one node and that is a placeholder. It is a lambda because
  // it is asked twice: before anything happens, and again after connecting, when the content may
  // have changed.
  auto tabPlaceholder = [&] {
    if (!tab || tree->Count() != 1)
      return false;
    TExplorerObject *eo = NodeObject(tree->Items(0));
    return eo && eo->ObjType() == eoPlaceholder;
  };
  if (tab && tab->Group() == FnbgWindowsList) {
    ActivateWindowOfNode();
    return;
  }
  if (tabPlaceholder()) {
    LoadTabBranch(tab);
    return;
  }
  const TExplorerNodeKind kind = GetNodeKind(node);
  // System objects are kept out here, so a double click on one falls through to the tests below
  // and at most connects, expands or collapses.
  if (Server()->IsObjectEditable(ExplorerNode(node)) && IsOpenableKind(kind) &&
      !IsSystemObjectNode(node)) {
    EditNode(node);
    return;
  }
  if (kind == enkDatabase || kind == enkProject) {
    TManagerDatabase *db = NodeDatabase(node);
    const int image = node->ImageIndex();
    // Image 0 leads to connecting only with a database that is not active. On an active one the
    // double click goes on to the expand and collapse step at the end.
    if (OneOf(image, {1, 399, 330}) || (image == 0 && db && !db->Active())) {
      // Read and cleared by MainTreeEditing, so the edit attempt that follows this double click
      // does not open the name editor on the database.
      FSkipRenamingInPlace = true;
      RunAction(QStringLiteral("aConnectToDb"));
      HideNodeHint();
      // The focus is read afresh because connecting may have rebuilt the tree, and the node
      // fetched at the top may no longer be the focused one.
      if (TTreeListNode *focused = tree->FocusedNode()) {
        QString hint;
        GetNodeHint(focused, hint);
        if (!hint.isEmpty()) {
          // Storing the node along with its hint makes MainTreeMouseMove treat it as already
          // hinted, so moving the mouse over it does not fetch the hint again.
          FHintedNode = focused;
          FMainTreeHint = hint;
        }
      }
      if (tabPlaceholder())
        RefreshTab(tab);
      return;
    }
  }
  if (node->HasChildren())
    node->SetExpanded(!node->Expanded());
}

// Opens whatever the node stands for and returns whether that worked. The object's type decides
// the way: favorite query, script, report, or the general OpenObject; a node without a database
// goes to the host objects instead. When a database object cannot be opened, its node may be
// removed from the tree.
bool TfmBaseDBExplorer::EditNode(TTreeListNode *node) {
  FSearchText.clear();
  if (!node)
    return false;
  node->TreeList()->viewport()->update();
  // Lets the tree repaint before an opening that may take long. User input is held back until
  // later, so a further click or key cannot start a second opening from inside this one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const TExplorerNodeKind kind = GetNodeKind(node);
  if (!IsOpenableKind(kind) && kind != enkProject)
    return false;
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return false;
  // From here on the work is done on a copy, since the tree may be rebuilt during the opening and
  // take the node's own object with it. For the same reason the failure branch looks the node up
  // again instead of using the one passed in.
  std::unique_ptr<TExplorerObject> clone = TExplorerObject::MakeClone(eo);
  TManagerDatabase *db = clone->Database();
  if (!db) {
    if (!IsHostObjectAvailable(node))
      return false;
    return OpenHostObject(clone->HostName(), clone->HostPort(), clone->HostConnectionType(),
                          clone.get());
  }
  bool opened = false;
  const int image = clone->ObjType();
  // Favorites and scripts count as opened even when no entry point is set and MissingEntry was
  // called instead. Otherwise the end of the method would take them for vanished objects and
  // remove their nodes.
  if (image == 187 || image == 224) {
    if (ExplorerEntryPoints().OpenFavoriteQuery)
      ExplorerEntryPoints().OpenFavoriteQuery(ExplorerNode(TabNodeToMainTreeNode(node)));
    else if (ExplorerEntryPoints().OpenInSQLEditor)
      ExplorerEntryPoints().OpenInSQLEditor(db, clone->FavBody());
    else
      MissingEntry(QStringLiteral("OpenInSQLEditor"), clone->Name());
    opened = true;
  } else if (OneOf(image, {375, 377, 393})) {
    if (ExplorerEntryPoints().OpenScriptFile)
      ExplorerEntryPoints().OpenScriptFile(db, clone->Name());
    else
      MissingEntry(QStringLiteral("OpenScriptFile"), clone->Name());
    opened = true;
  } else if (OneOf(image, {30, 31, 32})) {
    // A report that is no longer found leaves opened false, which leads to the removal of its node
    // below.
    if (TMetaReport *report = db->FindReport(clone->Name(), ObjTypeToReportType(image))) {
      if (ExplorerEntryPoints().ShowStoredReport)
        ExplorerEntryPoints().ShowStoredReport(report->Name(), ObjTypeToReportType(image), db);
      else
        MissingEntry(QStringLiteral("ShowStoredReport"), report->Name());
      opened = true;
    }
  } else {
    opened = OpenObject(clone.get(), true);
  }
  if (opened)
    return true;
  // Only an active database can show that the object is really gone. Without a connection the
  // failure proves nothing about it, so the node stays and just the pending focus work is
  // cancelled.
  if (db->Active()) {
    // The object is gone (dropped elsewhere, broken or not ours to see): its
    // node goes, and so does an editor still open on it.
    if (TTreeListNode *again = GetObjectNode(db, image, clone->NameSpace(), clone->DisplayName()))
      RemoveUnavailableObject(again, clone.get(), image);
  } else {
    FChangeTimer->stop();
  }
  return false;
}

QWidget *TfmBaseDBExplorer::FindWindowOfObject(TExplorerObject *object) {
  // Null stands both for no open window and for no lookup being installed. RenameNodeInPlace
  // treats either as having no editor to close or to open again.
  if (!object || !ExplorerEntryPoints().FindObjectWindow)
    return nullptr;
  return ExplorerEntryPoints().FindObjectWindow(
      object->DisplayName(), ImageIndexToObjectType(object->ObjType()), object->Database());
}

void TfmBaseDBExplorer::OpenDatabaseObject(TManagerDatabase *db, const QString &name,
                                           const QString &parentName, int objectType,
                                           const QString &nameSpace, int subType) {
  if (!db)
    return;
  // Describes the object without needing a node in the tree, so it can be opened even if its
  // branch was not loaded. The description belongs to this method and ends with it.
  auto eo = NewExplorerObject();
  eo->CreateWithInit(db, GetObjectTypeImageIndex(objectType), name, parentName, nameSpace,
                     QString(), QString(), -1);
  eo->SetSubType(subType);
  OpenObject(eo.get(), true);
}

bool TfmBaseDBExplorer::IsSystemObjectNode(TTreeListNode *node) {
  if (!node)
    return false;
  // These two images mark a system node by themselves, whatever its name. Such nodes are drawn in
  // the shadow colour, are not opened by double click and cannot be renamed in place.
  const int image = node->ImageIndex();
  if (image == 398 || image == 399)
    return true;
  QList<int> system;
  GetSystemObjectTypes(system);
  TExplorerObject *eo = NodeObject(node);
  // Without an object behind the node, its image and caption are all there is to judge by. With
  // one, the object's type and display name are used, since the caption may be written
  // differently.
  if (!eo)
    return system.contains(image) && Server()->IsManagerSysObject(node->Text());
  if (system.contains(eo->ObjType()) && Server()->IsManagerSysObject(eo->DisplayName()))
    return true;
  // A part of a system object is one too.
  return system.contains(eo->ParentObjType()) &&
         Server()->IsManagerSysObject(eo->ParentDisplayName());
}

// --- keys, hints, expanding, deletion ---------------------------------------------------

bool TfmBaseDBExplorer::MainTreeKeyDown(TExplorerTree *tree, QKeyEvent *event) {
  // Returns true for the keys it dealt with and false to leave the key to others. Plain characters
  // are also gathered into FSearchText, except while a name is being edited in the tree.
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool editing = tree->IsEditing();
  TBaseDBExplorerOptions *options = Options();
  if (!(mods & (Qt::AltModifier | Qt::ControlModifier)) && !editing) {
    const QString old = FSearchText;
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
      FSearchText.chop(1);
    } else if (text.size() == 1 && text.at(0).unicode() > 31) {
      FSearchText += text;
    }
    if (FSearchText != old && options && options->RenameInPlace()) {
      // Typing while names are edited in place starts no search.
      return text.size() == 1 && text.at(0).unicode() > 31;
    }
  }
  TTreeListNode *node = tree->FocusedNode();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !editing) {
    const TExplorerNodeKind kind = GetNodeKind(node);
    if (node && kind == enkDatabase) {
      RunAction(QStringLiteral("aConnectToDb"));
      return true;
    }
    if (node && IsOpenableKind(kind)) {
      RunAction(QStringLiteral("aEditObject"));
      return true;
    }
    return false;
  }
  if (event->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
    RunAction(QStringLiteral("aRefresh"));
    return true;
  }
  // An exact comparison, so these shortcuts do not fire when Alt or another modifier is held as
  // well.
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    if (event->key() == Qt::Key_C) {
      if (node && node->Parent()) {
        TTreeListNode *parent = node->Parent();
        // The focus goes to the parent before it collapses, so it does not stay on a node that is
        // about to be hidden. On a top-level node nothing happens, but the key still counts as
        // handled.
        tree->SetFocusedNode(parent);
        parent->SetExpanded(false);
      }
      return true;
    }
    if (event->key() == Qt::Key_N || event->key() == Qt::Key_P) {
      // Hidden groups are left out, so stepping cannot land on one. With fewer than two visible
      // groups there is nowhere to go and the key is merely used up.
      QList<TNavBarGroup *> groups;
      for (int i = 0; i < FNavBar->GroupCount(); ++i)
        if (FNavBar->Groups(i)->Visible())
          groups.append(FNavBar->Groups(i));
      if (groups.size() >= 2) {
        int at = groups.indexOf(FNavBar->ActiveGroup());
        // Wraps at both ends: with three groups, next from 2 gives 3 % 3 = 0, and previous from 0
        // gives 2. If the active group is not in the list, indexOf gives -1, and next then goes to
        // the first group, previous to the last.
        at = event->key() == Qt::Key_N ? (at + 1) % groups.size()
                                       : (at <= 0 ? groups.size() - 1 : at - 1);
        FNavBar->SetActiveGroup(groups.at(at));
      }
      return true;
    }
  }
  return false;
}

// Leaves the hint empty when there is nothing to show, which callers take as no hint. Database
// nodes get one if the database is registered; favorite queries show their stored text.
void TfmBaseDBExplorer::GetNodeHint(TTreeListNode *node, QString &hint) {
  hint.clear();
  TExplorerObject *eo = NodeObject(node);
  if (!eo || !eo->Database())
    return;
  const int image = node->ImageIndex();
  if (OneOf(image, {0, 1, 330})) {
    if (IsRegistered(eo->Database()))
      GetDatabaseInfo(eo->Database(), hint);
  } else if (OneOf(image, {187, 224})) {
    hint = eo->FavBody();
  }
}

void TfmBaseDBExplorer::MainTreeMouseMove(TExplorerTree *tree, const QPoint &pos) {
  TBaseDBExplorerOptions *options = Options();
  if (!options || !options->ShowHint())
    return;
  TTreeListNode *node = tree->GetNodeAt(pos);
  if (FHintedNode && node != FHintedNode)
    HideNodeHint();
  // Staying on the hinted node ends here, so small mouse moves neither fetch the text again nor
  // restart the timer that hides it.
  if (!node || node == FHintedNode)
    return;
  QString hint;
  GetNodeHint(node, hint);
  if (hint.isEmpty())
    return;
  FHintedNode = node;
  FMainTreeHint = hint;
  // A widget without a duration of its own reports -1, so 15000 ms is used and the hint is hidden
  // after 15500. The extra half second lets the tooltip run its full time before the stored node
  // and text are dropped.
  int pause = tree->toolTipDuration();
  if (pause <= 0)
    pause = 3 * 5000;
  SetHintTimer(pause + 500, true, [this] { HideNodeHint(); });
}

void TfmBaseDBExplorer::MainTreeExpanded(TExplorerTree *tree, TTreeListNode *node) {
  TTreeListNode *focused = tree->FocusedNode();
  // Handles one case: the expanded node has the focus while the sole selected node is one of its
  // children. The selection is then brought back to the focused node, so that commands working on
  // either of them mean the same node.
  if (node != focused)
    return;
  const QList<TTreeListNode *> selected = tree->SelectedNodes();
  if (selected.size() == 1 && selected.first() != focused && selected.first()->Parent() == node) {
    tree->ClearSelectionOfNodes();
    tree->SelectNode(focused, true);
  }
}

void TfmBaseDBExplorer::MainTreeDeletion(TTreeListNode *node) {
  // Both fields hold bare node pointers that would dangle once the node is freed. A pending rename
  // is dropped too when an ancestor goes, since its node goes with it.
  if (FPendingRename.Node &&
      (FPendingRename.Node == node || FPendingRename.Node->HasAsParent(node)))
    FPendingRename = {};
  if (node == FHintedNode) {
    FHintedNode = nullptr;
    FMainTreeHint.clear();
  }
}

// --- drag and drop ------------------------------------------------------------------------

bool TfmBaseDBExplorer::DragOverRules(TExplorerTree *tree, TTreeListNode *dragged,
                                      TTreeListNode *target, bool onTarget, bool textDrag) {
  // Answers whether the drop may take place, the narrow cases first. Text from outside is accepted
  // over the favorite queries (category 187) alone, and the node under the mouse takes the focus
  // to show where it would land.
  if (textDrag) {
    if (!target || GetNodeCategory(target) != 187)
      return false;
    tree->setFocus();
    tree->SetFocusedNode(target);
    return true;
  }
  TTreeListNode *d = dragged;
  TTreeListNode *t = target;
  if (d && t) {
    const int dImage = d->ImageIndex();
    // Favorite queries and their folders are settled completely here: the target must lie in the
    // same database, be a folder or the root of that branch, and be hit on its icon or label. The
    // general rules below are not asked, even on refusal.
    if (GetNodeCategory(d) == 187 && OneOf(dImage, {8, 187, 224})) {
      const bool ok = NodeDatabase(d) == NodeDatabase(t) && GetNodeCategory(t) == 187 &&
                      OneOf(t->ImageIndex(), {8, 186}) && onTarget;
      if (ok)
        tree->SetFocusedNode(t);
      return ok;
    }
    if (dImage == 375) {
      const bool ok = NodeDatabase(d) == NodeDatabase(t) && GetNodeCategory(t) == 375 &&
                      t->ImageIndex() == 374 && onTarget;
      if (ok)
        tree->SetFocusedNode(t);
      return ok;
    }
  }
  if (!d || !t || d == t)
    return false;
  const TExplorerNodeKind dKind = GetNodeKind(d);
  const TExplorerNodeKind tKind = GetNodeKind(t);
  // Databases may be reordered among their siblings, or moved onto a database elsewhere if hosts
  // can be changed. Server rows follow the same rule as long as hosts have no registration of
  // their own.
  if (dKind == enkDatabase || (dKind == enkServer && !IsHostRegistrationSupported()))
    return t->Parent() == d->Parent() ||
           (CanMoveDatabaseToOtherHost() && IsDatabaseImageIndex(t->ImageIndex()));
  const int tCategory = GetNodeCategory(t);
  // A target outside the favorite folders can only mean a copy to another database. That takes a
  // single ordinary object, two different databases, a live connection at the target and a type
  // the server can duplicate.
  if (tCategory != 29 || (tKind != enkCategory && tKind != enkFolder)) {
    TManagerDatabase *dDB = NodeDatabase(d);
    TManagerDatabase *tDB = NodeDatabase(t);
    return dKind == enkItem && dDB && tDB && dDB != tDB && tree->SelectionCount() == 1 &&
           tDB->Active() && IsConnected(tDB) && Server()->CanDuplicateObject(d->ImageIndex());
  }
  // Into favorites the move stays within one database. A folder cannot go into its own descendant,
  // which would cut the branch off from the tree, and dropping onto the present parent would
  // change nothing.
  if (NodeDatabase(d) != NodeDatabase(t) || !onTarget || t->HasAsParent(d) || t == d->Parent())
    return false;
  // The top favorites node takes folders only; objects must be dropped on one of the folders.
  if (tKind == enkCategory)
    return dKind == enkFolder;
  return OneOf(dKind, {enkItem, enkSchemaItem, enkSubItem, enkFolder}) &&
         CanMoveToFavoriteFolder(d->ImageIndex());
}

void TfmBaseDBExplorer::MainTreeDragOver(TExplorerTree *tree, TTreeList *source,
                                         TTreeListNode *target, const QPoint &pos, bool &accept) {
  TTreeListNode *dragged = nullptr;
  if (source) {
    const QList<TTreeListNode *> nodes = source->DragNodes();
    // The first dragged node speaks for all of them; the rules do not look at the others. Without
    // a source tree dragged stays null, and then only a text drag can be accepted.
    dragged = nodes.isEmpty() ? source->FocusedNode() : nodes.first();
  }
  const TTreeListHitTest hit = tree->HitTest(pos);
  // Hitting the icon or label means into this node. The empty part of the row does not count,
  // which the favorites and script rules insist on.
  const bool onTarget = hit.Node == target && (hit.Area == thaIcon || hit.Area == thaLabel);
  accept = DragOverRules(tree, dragged, target, onTarget, !source && tree->DragHasText());
}

void TfmBaseDBExplorer::MainTreeDragDrop(TExplorerTree *tree, TTreeList *source,
                                         TTreeListNode *target, const QPoint &pos) {
  Q_UNUSED(pos);
  FDragProcessed = false;
  // Moves within the tree are offered to MainTreeMoveTo first. If it reports done, the drop is
  // finished and FDragProcessed records that.
  if (source == tree) {
    bool isCopy = false;
    bool done = false;
    MainTreeMoveTo(tree, target, tree->DragNodes(), isCopy, done);
    if (done) {
      FDragProcessed = true;
      return;
    }
  }
  if (!target)
    return;
  if (!source && tree->DragHasText()) {
    const QString text = tree->DragText();
    // The drop may land in a tab, but the favorite is created or extended at the matching node of
    // the main tree. Without such a node the text is dropped silently.
    TTreeListNode *main = TabNodeToMainTreeNode(target);
    // Creates a query from the dropped text and saves the favorites of that database only if the
    // creation succeeded. Errors are shown here, so they do not escape into the drag and drop
    // handling.
    auto create = [&](TTreeListNode *parent) {
      try {
        if (FFavorites->CreateFavorite(
                parent, QString(), text,
                (ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr), -1,
                true))
          FFavorites->SaveRegistryFavorites(NodeDatabase(parent));
      } catch (const std::exception &) {
        ShowError(ExceptionMessage(std::current_exception()));
      }
    };
    if (!main)
      return;
    if (OneOf(GetNodeKind(main), {enkCategory, enkFolder})) {
      create(main);
    } else if (OneOf(main->ImageIndex(), {187, 224})) {
      // Yes adds the text to the query that was hit, No makes a new query beside it under the same
      // parent, and Cancel leaves everything as it was.
      const int answer = ConfirmYesNoCancel(
          GetMessageString(QStringLiteral("sAppendToFavorite"),
                           QStringLiteral("Append to existing Favorite Query?")));
      if (answer == mrYes)
        FFavorites->AppendFavorite(main, text);
      else if (answer == mrNo)
        create(main->Parent());
    }
    return;
  }
  if (source != tree)
    return;
  const QList<TTreeListNode *> nodes = tree->DragNodes();
  TTreeListNode *dragged = nodes.isEmpty() ? tree->FocusedNode() : nodes.first();
  if (!dragged)
    return;
  if ((dragged->ImageIndex() == 375 && target->ImageIndex() == 374) ||
      (OneOf(dragged->ImageIndex(), {377, 393}) && target->ImageIndex() == 376)) {
    MoveScript(target, dragged);
    return;
  }
}

void TfmBaseDBExplorer::MainTreeMoveTo(TExplorerTree *tree, TTreeListNode *attachNode,
                                       const QList<TTreeListNode *> &nodes, bool &isCopy,
                                       bool &done) {
  isCopy = false;
  done = false;
  if (nodes.isEmpty() || !attachNode) {
    done = true;
    return;
  }
  TTreeListNode *first = nodes.first();
  if (OneOf(first->ImageIndex(), {375, 377, 393})) {
    done = true;
    return;
  }
  TManagerDatabase *from = NodeDatabase(first);
  TManagerDatabase *to = NodeDatabase(attachNode);
  // Within one database the favorites get the first try. If they do not take the nodes, the method
  // goes on, since the same drop may still be a reordering of databases.
  if (from == to && MoveIntoFavorites(attachNode, nodes)) {
    done = true;
    return;
  }
  // A single object dropped on another database is copied, not moved: the node stays where it is,
  // and isCopy tells the caller so.
  if (nodes.size() == 1 && GetNodeKind(first) == enkItem && from && to && from != to) {
    TExplorerObject *eo = NodeObject(first);
    if (ExplorerEntryPoints().DragCopyObject)
      ExplorerEntryPoints().DragCopyObject(from, to, ImageIndexToObjectType(first->ImageIndex()),
                                           eo ? eo->FullName() : first->Text());
    else
      MissingEntry(QStringLiteral("DragCopyObject"),
                   QStringLiteral("%1 -> %2: %3").arg(from->Alias(), to->Alias(), first->Text()));
    isCopy = true;
    done = true;
    return;
  }
  const TExplorerNodeKind targetKind = GetNodeKind(attachNode);
  if (targetKind == enkDatabase || (targetKind == enkServer && !IsHostRegistrationSupported())) {
    // Dropping a selection on one of its own nodes gives no new position, so it counts as finished
    // without a change.
    if (nodes.contains(attachNode)) {
      done = true;
      return;
    }
    // A node coming from above lands after the target, one from below lands before it. In A B C D,
    // dragging A onto C gives B C A D, and dragging D onto B gives A D B C. Without this, moving
    // down by one place would have no effect.
    const bool after = first->Index() < attachNode->Index();
    TManagerDatabases *dbs = Server()->Repository()->Databases();
    // A database node carries its database itself; a server row has none, so its first child with
    // a database stands in for it when the registered order is changed.
    auto firstDB = [](TTreeListNode *node) -> TManagerDatabase * {
      if (TExplorerObject *eo = NodeObject(node); eo && eo->Database())
        return eo->Database();
      for (int i = 0; i < node->Count(); ++i)
        if (TExplorerObject *eo = NodeObject(node->Items(i)); eo && eo->Database())
          return eo->Database();
      return nullptr;
    };
    TManagerDatabase *targetDB = firstDB(attachNode);
    tree->BeginUpdate();
    for (TTreeListNode *node : nodes) {
      // Reordering works among siblings only, so selected nodes from another parent are skipped.
      if (node->Parent() != attachNode->Parent())
        continue;
      if (after) {
        TTreeListNode *next = attachNode->GetNextSibling();
        if (next)
          node->MoveTo(next, tlamInsert);
        else
          node->MoveTo(attachNode, tlamAdd);
      } else {
        node->MoveTo(attachNode, tlamInsert);
      }
      // The registered order follows the tree's.
      TManagerDatabase *moved = firstDB(node);
      if (moved && targetDB && moved != targetDB)
        dbs->Move(dbs->IndexOf(moved), dbs->IndexOf(targetDB));
    }
    tree->EndUpdate();
    // The tabs show their own copies of the tree, which still have the old order, so they are
    // built again. The tab listing windows has no databases to reorder.
    for (int i = 0; i < FTabs->Count(); ++i)
      if (FTabs->Items(i)->Group() != FnbgWindowsList)
        InitTabTree(FTabs->Items(i));
    done = true;
  }
}

// --- renaming in place -------------------------------------------------------------------

void TfmBaseDBExplorer::MainTreeEditing(TExplorerTree *tree, TTreeListNode *node, bool &allow) {
  TBaseDBExplorerOptions *options = Options();
  TExplorerObject *eo = NodeObject(node);
  // Every condition must hold before the editor opens: the option is on, the active group shows
  // neither windows nor projects, no double click has just asked to skip, and the node is a
  // renamable object of the user. In category 29 only folders (image 8) qualify.
  allow = options && options->RenameInPlace() && FNavBar->ActiveGroup() != FnbgWindowsList &&
          FNavBar->ActiveGroup() != FnbgProjects && !FSkipRenamingInPlace && eo &&
          !(GetNodeCategory(node) == 29 && node->ImageIndex() != 8) && IsRenameAllowed(node) &&
          !IsSystemObjectNode(node);
  // Cleared whether or not editing was allowed, so the flag suppresses one attempt and the next
  // works as usual.
  FSkipRenamingInPlace = false;
  if (!allow)
    return;
  // The caption and the bare name are kept apart because they can differ. The editor starts with
  // the bare name and MainTreeEdited compares against it, while a failed rename puts the full
  // caption back.
  FOldObjName = node->Text();
  TManagerDatabase *db = eo->Database();
  const QString bare = eo->ObjType() == eoDatabase && db ? db->Name() : eo->Name();
  FEditStartText = bare;
  tree->SetEditorText(bare);
}

void TfmBaseDBExplorer::MainTreeEdited(TExplorerTree *tree, TTreeListNode *node,
                                       const QString &text) {
  if (text == FEditStartText) {
    // Left as it was: the caption comes back.
    node->SetText(FOldObjName);
    return;
  }
  // RenameNodeInPlace is not told which node to rename; it takes the focused node of the current
  // tree. Both must be set here first, or the new name would go to another object.
  if (tree->FocusedNode() != node)
    tree->SetFocusedNode(node);
  SetCurrentTree(tree);
  RenameNodeInPlace(text);
  FObjSignature.clear();
}

int TfmBaseDBExplorer::CountSiblingsNamed(TTreeListNode *node, const QString &caption,
                                          int image) const {
  // Counts the node itself too, so a unique caption gives 1 and a clash 2 or more. The image must
  // match as well, so a folder and a query may share a name. Top-level nodes are counted under the
  // tree's root.
  TTreeListNode *parent = node ? node->Parent() : nullptr;
  TTreeListNode *root = parent ? parent : (node ? node->TreeList()->Root() : nullptr);
  int count = 0;
  for (int i = 0; root && i < root->Count(); ++i)
    if (root->Items(i)->Text() == caption && root->Items(i)->ImageIndex() == image)
      ++count;
  return count;
}

// Renames the object of the focused node and returns true once that is done. FOldObjName must
// already hold the old caption, as it is what gets restored on failure. The server is changed
// first, and trees, tabs, assistant list and windows follow after it has accepted the name.
bool TfmBaseDBExplorer::RenameNodeInPlace(const QString &caption) {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return false;
  if (caption == FOldObjName)
    return false;
  const int image = node->ImageIndex();
  // Blanks are no name for a favorite or its folder, which are not stored under one.
  if (caption.isEmpty() || (OneOf(image, {8, 187, 224}) && caption.trimmed().isEmpty())) {
    ShowInformation(GetMessageString(QStringLiteral("sObjNameNotSpecified"),
                                     QStringLiteral("Object name is not specified.")));
    node->SetText(FOldObjName);
    return false;
  }
  if (image == fvFolder &&
      !TExplorerFavorites::IsStorableFolderName(caption, GetNodeCategory(node))) {
    node->SetText(FOldObjName);
    return false;
  }
  if (OneOf(image, {8, 187, 224})) {
    // Nothing on the server: the caption is the name.
    node->SetText(caption);
    if (CountSiblingsNamed(node, caption, image) < 2) {
      ApplyNodeRename(node, caption, FOldObjName);
      if (GetNodeCategory(node) == 187)
        FavoriteRenamed(node, FOldObjName);
      return true;
    }
    node->SetText(FOldObjName);
    QApplication::beep();
    return false;
  }
  TManagerDatabase *db = eo->Database();
  // The editor is asked first about text not compiled; cancelled, it keeps
  // the object under its name. It closes only once the rename went through:
  // a draft given up for the rename stays while the server refuses the name.
  QPointer<QWidget> window = FindWindowOfObject(eo);
  const bool hadWindow = window != nullptr;
  auto *child = qobject_cast<TfmBaseChild *>(window.data());
  // A window that is not a TfmBaseChild has no separate question to ask, so it is really closed at
  // this point. This flag is what makes the error branch open it again.
  const bool closedFirst = hadWindow && !child;
  if (child ? !child->CloseQuery() : window && !window->close()) {
    node->SetText(FOldObjName);
    return false;
  }
  // The user has already answered, so the editor closes without asking twice. The pointer is cast
  // again because the window may have gone during the rename, and the flag is taken back if the
  // window refuses to close.
  const auto closeAsked = [&] {
    auto *asked = qobject_cast<TfmBaseChild *>(window.data());
    if (!child || !asked)
      return;
    asked->SetCloseWithoutQuestions(true);
    if (!asked->close())
      asked->SetCloseWithoutQuestions(false);
  };
  TMetaNamedItem *object = nullptr;
  if (eo->ObjType() == 31 || eo->ObjType() == 32)
    object = db ? db->FindReport(eo->DisplayName(), eo->ObjType()) : nullptr;
  else if (eo->ObjType() == eoDatabase)
    object = db;
  else
    object = Server()->FindObject(eo, db);
  if (!object) {
    node->SetText(FOldObjName);
    return false;
  }
  QString newName = caption;
  // A part of a table (a trigger) is renamed from its bare name, which the
  // prompt and the in-place editor start with: the text typed is all name,
  // " on " included, and not "name on table".
  if (eo->ObjType() != eoDatabase && eo->ObjType() != 31 && eo->ObjType() != 32 &&
      !Server()->IsSubObject(eo->ObjType())) {
    QString args, parentName, nameSpace, parentNameSpace;
    int parentImgIndex = -1;
    Server()->GetDisplayNameParts(db, eo->ObjType(), caption, newName, args, parentName, nameSpace,
                                  parentNameSpace, parentImgIndex);
  }
  const QString oldName = object->Name();
  // Taken while eo still has the old name. The notification and the searches for other nodes below
  // need the former identity, which eo loses at SetName.
  auto oldEO = TExplorerObject::MakeClone(eo);
  // A trigger's commit reads its table again, also when the server refused
  // it, and that frees the trigger: what is left of it is the table's new one.
  const QPointer<TMetaNamedItem> renamed = object;
  try {
    // Stopped so that delayed focus work does not start in the middle of the rename; it is started
    // again at the end. FRenamingObject falls back to its former value even when the commit
    // throws.
    FChangeTimer->stop();
    const QScopedValueRollback renaming(FRenamingObject, true);
    RenameMetaObject(object, newName);
  } catch (const std::exception &) {
    // Kept before the clean-up, because the error must outlast the rollback and the name reset,
    // which run first so that the message appears with the old state restored.
    const std::exception_ptr error = std::current_exception();
    node->SetText(FOldObjName);
    // The guarded pointer is asked first, as the object may have been freed by the failed commit.
    // After a rollback the name is checked once more and set back by hand if it is still the new
    // one.
    if (renamed && object->Name() != oldName) {
      if (auto *meta = qobject_cast<TMetaObject *>(object); meta && meta->Modified())
        meta->Rollback();
      if (object->Name() != oldName)
        object->SetName(oldName);
    }
    try {
      // Thrown again merely to sort it by type: an ETransactionRollback ends quietly, other
      // standard exceptions are shown to the user.
      std::rethrow_exception(error);
    } catch (const ETransactionRollback &) {
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(error));
    }
    // The object kept its name: its editor is back under it (still open
    // when it was only asked).
    if (closedFirst)
      OpenObject(eo, true);
    return false;
  }
  closeAsked();
  eo->SetName(newName);
  RenameNotification(oldEO.get(), eo);
  TBaseServer *server = Server();
  const bool subObject = server->IsSubObject(eo->ObjType());
  if (subObject)
    CascadeRefresh(eo->ParentDisplayName(), ImageIndexToObjectType(eo->ParentObjType()),
                   ImageIndexToObjectType(eo->ObjType()));
  const TExplorerNodeKind kind = GetNodeKind(node);
  QString newCaption;
  // The caption depends on where the node stands: favorites show the display name, parts under
  // their table the bare name, databases the text as typed, and all others the node text built
  // from the object.
  if (GetNodeCategory(node) == 29)
    newCaption = eo->DisplayName();
  else if (kind == enkSubItem)
    newCaption = eo->Name();
  else if (eo->ObjType() == eoDatabase)
    newCaption = caption;
  else
    newCaption = eo->GetExplorerNodeText();
  ApplyNodeRename(node, newCaption, FOldObjName);
  // In its folder, and in the tabs' copies of the folder, the object goes to
  // its place in name order.
  // (A node of a tab rooted at the folder stands at the tab's top level.)
  TTreeListNode *mainNode = TabNodeToMainTreeNode(node);
  // Sub-objects and databases keep their position, and so does a node whose parent in the main
  // tree is not an object folder, because order there does not follow the name.
  if (!subObject && eo->ObjType() != eoDatabase && mainNode && mainNode->Parent() &&
      server->IsObjFolder(mainNode->Parent()->ImageIndex())) {
    QList<TTreeListNode *> places = GetNodeCopies(node);
    if (!places.contains(node))
      places.prepend(node);
    for (TTreeListNode *place : places)
      MoveNodeToItsNamePlace(place);
  }
  if (subObject)
    RenameOtherNodesOfObject(node, oldEO.get(), eo);
  RenameInAssistantList(oldEO.get(), eo);
  if (server->HasSubObjects(eo->ObjType(), false))
    RefreshSubObjects(eo->DisplayName(), eo->ObjType(), db);
  FChangeTimer->stop();
  FChangeTimer->start();
  // Any editor that was open before is closed by now, either at the start or by closeAsked, and
  // comes back under the new name.
  if (hadWindow)
    OpenObject(eo, true);
  if (isVisible())
    tree->setFocus();
  return true;
}

namespace {
// Whether a node's object is the object described (before its rename).
bool IsSameObject(const TExplorerObject *a, const TExplorerObject *b) {
  // The parent's name and the name space belong to the identity: two tables may each have a field
  // of the same name. A missing object on either side matches nothing.
  return a && b && a->Database() == b->Database() && a->ObjType() == b->ObjType() &&
         a->Name() == b->Name() && a->ParentName() == b->ParentName() &&
         a->NameSpace() == b->NameSpace();
}
} // namespace

void TfmBaseDBExplorer::RenameOtherNodesOfObject(TTreeListNode *node,
                                                 const TExplorerObject *oldObject,
                                                 const TExplorerObject *newObject) {
  TTreeListNode *dbNode = GetDBRootNode(FMainTree, oldObject->Database());
  if (!dbNode)
    return;
  // Matches are collected first and renamed in a second loop, so the walk does not run over nodes
  // while their captions and objects are being changed.
  QList<TTreeListNode *> others;
  std::function<void(TTreeListNode *)> walk = [&](TTreeListNode *parent) {
    for (int i = 0; i < parent->Count(); ++i) {
      TTreeListNode *child = parent->Items(i);
      if (child != node && IsSameObject(NodeObject(child), oldObject))
        others << child;
      walk(child);
    }
  };
  walk(dbNode);
  for (TTreeListNode *other : others) {
    TExplorerObject *eo = NodeObject(other);
    // The object is renamed before the caption is formed, because the node text is built from it.
    // The test for a bare caption still compares with the old name, which the node shows until
    // ApplyNodeRename.
    eo->SetName(newObject->Name());
    // Under its table a part shows its bare name, elsewhere its node text.
    const QString caption =
        other->Text() == oldObject->Name() ? eo->Name() : eo->GetExplorerNodeText();
    ApplyNodeRename(other, caption, other->Text());
  }
}

void TfmBaseDBExplorer::RenameInAssistantList(const TExplorerObject *oldObject,
                                              const TExplorerObject *newObject) {
  // The panel may list the object while another node is focused (a field's
  // node leaves the list of its table's fields shown).
  const QString oldText = oldObject->GetExplorerNodeText();
  TTreeListNode *root = FtlAssistant->Root();
  for (int i = 0; i < root->Count(); ++i) {
    TTreeListNode *row = root->Items(i);
    TExplorerObject *eo = NodeObject(row);
    if (!IsSameObject(eo, oldObject))
      continue;
    eo->SetName(newObject->Name());
    // The row keeps its style: one that showed the full node text gets the new one, one with the
    // bare name gets the bare name. A row with some other caption has just its object renamed.
    if (row->Text() == oldText)
      row->SetText(eo->GetExplorerNodeText());
    else if (row->Text() == oldObject->Name())
      row->SetText(eo->Name());
  }
}

void TfmBaseDBExplorer::RenameNotification(TExplorerObject *oldObject, TExplorerObject *newObject) {
  // Every window hears of the new name at once, in the screen's order.
  const QList<QWidget *> windows =
      ExplorerWindowLinks().Windows ? ExplorerWindowLinks().Windows() : QList<QWidget *>();
  for (QWidget *window : windows)
    SendWindowMessage(window, wmObjectRenamed, reinterpret_cast<qintptr>(oldObject),
                      reinterpret_cast<qintptr>(newObject));
}

void TfmBaseDBExplorer::ApplyNodeRename(TTreeListNode *node, const QString &newText,
                                        const QString &oldText) {
  // Gives a node and its copies in all trees the new caption, then corrects the saved paths of
  // tabs that lead through it. It changes nothing on the server.
  if (!node)
    return;
  // The copies in the tabs are found by the caption they still show.
  node->SetText(oldText);
  const QList<TTreeListNode *> copies = GetNodeCopies(node);
  node->SetText(newText);
  TExplorerObject *eo = NodeObject(node);
  int mainLevel = -1;
  int dbLevel = -1;
  for (TTreeListNode *copy : copies) {
    if (copy == node)
      continue;
    copy->TreeList()->BeginUpdate();
    copy->SetText(newText);
    if (TExplorerObject *copyEO = NodeObject(copy); copyEO && eo)
      copyEO->SetName(eo->Name());
    copy->TreeList()->EndUpdate();
  }
  // The copy in the main tree tells how deep the node lies below its database. Both levels are
  // needed to find the matching step in a tab's path; if either is missing there is no path to
  // correct.
  for (TTreeListNode *copy : copies) {
    if (copy->TreeList() != FMainTree)
      continue;
    mainLevel = copy->Level();
    for (TTreeListNode *p = copy; p && dbLevel < 0; p = p->Parent())
      if (IsDatabaseNodeImage(p->ImageIndex()))
        dbLevel = p->Level();
  }
  if (mainLevel < 0 || dbLevel < 0)
    return;
  TBaseServer *server = Server();
  for (TTreeListNode *copy : copies) {
    TTabItem *tab = TabOfTree(copy->TreeList());
    if (!tab || tab->Path().isEmpty())
      continue;
    const int base = std::max(0, tab->DBAliasIndexInPath());
    // The distance from database to node is the same in the tree and in the path. With the
    // database at level 1, the node at level 3 and the database first in the path (0), the entry
    // is 0 - 1 + 3 = 2. Paths too short for that are skipped.
    const int at = base - dbLevel + mainLevel;
    if (at < 0 || at >= tab->Path().size())
      continue;
    TPathEntry &entry = tab->Path()[at];
    // The entry must still show the old name, so a path through another branch is left alone. For
    // folders of sub-objects the image may differ and the text decides.
    if (entry.Text == oldText &&
        (server->IsSubObjFolder(node->ImageIndex()) || entry.Image == node->ImageIndex()))
      entry.Text = newText;
  }
  RenameInTabPaths(copies, oldText);
}

void TfmBaseDBExplorer::RenameInTabPaths(const QList<TTreeListNode *> &copies,
                                         const QString &oldText) {
  // A tab rooted at the node, or below it, holds no copy of it: its path
  // names the node, and would find no root after the rename.
  TTreeListNode *main = nullptr;
  for (TTreeListNode *copy : copies)
    if (copy->TreeList() == FMainTree)
      main = copy;
  if (!main)
    return;
  // Built after the node got its new caption, so the last entry already has the new name and the
  // ones above it are unchanged.
  const QList<TPathEntry> renamed = TExplorerTabs::BuildNodePath(main, true, Server());
  int nodeDb = -1;
  for (int i = 0; i < renamed.size() && nodeDb < 0; ++i)
    if (IsDatabaseNodeImage(renamed.at(i).Image) && !renamed.at(i).Text.isEmpty())
      nodeDb = i;
  if (nodeDb < 0 || renamed.last().Text.isEmpty())
    return;
  bool changed = false;
  for (int t = 0; t < FTabs->Count(); ++t) {
    TTabItem *tab = FTabs->Items(t);
    const int tabDb = tab->DBAliasIndexInPath();
    if (tabDb < 0)
      continue;
    // The node's place in this tab's path, counted from the database. If the built path has 4
    // entries with the database at 1, and the tab has it at 0, the place is 0 + 4 - 1 - 1 = 2. A
    // shorter path ends above the node and does not name it.
    const int at = tabDb + int(renamed.size()) - 1 - nodeDb;
    if (at >= tab->Path().size())
      continue;
    bool same = true;
    // Every step from the database down to the node must agree in image and text, the last one
    // against the old name. That keeps an object of the same name in another database or folder
    // from being renamed along with it.
    for (int k = 0; k <= at - tabDb && same; ++k) {
      const TPathEntry &mine = tab->Path().at(tabDb + k);
      const TPathEntry &theirs = renamed.at(nodeDb + k);
      same = mine.Image == theirs.Image && mine.Text == (tabDb + k == at ? oldText : theirs.Text);
    }
    if (same) {
      tab->Path()[at].Text = renamed.last().Text;
      changed = true;
    }
  }
  if (changed)
    StoreTabs();
}

// Reports failure by exception alone: an error from the commit passes to RenameNodeInPlace, which
// restores the old name.
void TfmBaseDBExplorer::RenameMetaObject(TMetaNamedItem *object, const QString &newName) {
  auto *meta = qobject_cast<TMetaObject *>(object);
  if (!meta)
    return;
  meta->SetName(newName);
  // A registration is no server object: nothing to commit.
  if (!qobject_cast<TMetaDatabase *>(meta))
    meta->Commit();
}

// --- node actions -------------------------------------------------------------------------

void TfmBaseDBExplorer::aEditObjectExecute() {
  TExplorerTree *tree = CurrentTree();
  if (!tree)
    return;
  const QList<TTreeListNode *> selected = tree->SelectedNodes();
  // Where editing several objects at once is not allowed, a multiple selection opens just the
  // focused node.
  if (selected.size() > 1 && IsMultiEditAllowed(tree)) {
    for (TTreeListNode *node : selected)
      EditNode(node);
    return;
  }
  EditNode(tree->FocusedNode());
}

void TfmBaseDBExplorer::aDropObjectExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  // The category is asked before the kind, so favorites and scripts take their own way of removal
  // and do not reach the deletion of server objects.
  const int category = GetNodeCategory(node);
  if (category == 187)
    RemoveFavoriteSelection(true);
  else if (category == 375 || category == 377)
    DropScripts();
  else if (GetNodeKind(node) == enkDatabase)
    DropDB();
  else
    try {
      DropSelNodes(tree, true);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
  // Runs after a failed or cancelled removal as well, so whatever follows the focused node is
  // brought up to date in each case.
  FChangeTimer->stop();
  FChangeTimer->start();
  if (isVisible())
    tree->setFocus();
}

void TfmBaseDBExplorer::aNewObjectExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  if (!node)
    return;
  const TExplorerNodeKind kind = GetNodeKind(node);
  if (kind == enkFolder)
    return;
  if (kind == enkServer || kind == enkDatabase) {
    CreateDB();
    return;
  }
  TExplorerObject *eo = NodeObject(node);
  if (!eo)
    return;
  TBaseServer *server = Server();
  // A node whose object has no type of its own is judged by its image. If that is a folder's icon,
  // it is turned into the icon of the items inside, so New on a folder creates what the folder
  // holds.
  int type = eo->ObjType() < 0 ? node->ImageIndex() : eo->ObjType();
  if (server->IsFolder(type) || server->IsObjFolder(type) || server->IsSubObjFolder(type))
    type = FolderIconToItemIcon(type);
  int subType = -1;
  QString parentName;
  const int category = GetNodeCategory(node);
  // A part, such as a field, is created within its parent: type becomes the parent's and subType
  // the part's. If the object names no parent type, the node's category is used instead. Otherwise
  // subType stays -1 and a whole object is created.
  if (server->IsSubObject(type) && !server->IsSubObject(category)) {
    subType = type;
    type = eo->ParentObjType() >= 0 ? eo->ParentObjType() : category;
    parentName = eo->ParentDisplayName();
  }
  if (eo->Database())
    CreateObject(eo->Database(), type, subType, parentName, eo);
  else
    CreateHostObject(eo->HostName(), eo->HostPort(), eo->HostConnectionType(), type);
}
