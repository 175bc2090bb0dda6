// The favorite tabs of the SQL editor: opened from the explorer, added from
// the editor's text, saved back to their favorite, checked before the
// queries are stored, and kept in step by the favorites observer.

#include "sqlwindows/BaseSQLEditorF.h"

#include "appcore/BaseFavorites.h"
#include "appcore/BaseServer.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/GlobalDm.h"
#include "appcore/ToolOptions.h"
#include "editor/SQLUniMemo.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/EditFm.h"
#include "platform/ui/ImageList.h"
#include "shell/ImagesDm.h"
#include "sqlwindows/FavoriteObserver.h"
#include "sqlwindows/SQLEditorRules.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

namespace {

const auto Msg = EditorMsg;
const auto Fmt = EditorFmt;

const QString kYes = QStringLiteral("&Yes");
const QString kNo = QStringLiteral("&No");

// Null when no server kind is set, so callers test the result before they use it and do nothing
// without a store.
TBaseFavorites *Favorites() {
  TBaseServer *server = GetServerKind();
  return server ? server->Favorite() : nullptr;
}

// An index below 0 or past the end of the image list gives an empty icon, so a query without an
// image (-1) shows just its caption.
QIcon TabIcon(int image) {
  if (image < 0)
    return QIcon();
  TImageList *images = dmImages()->ImageList();
  return images && image < images->Count() ? images->Icon(image) : QIcon();
}

} // namespace

// ---------------------------------------------------------------------------
// Opening

TfmBaseSQLEditor *TfmBaseSQLEditor::OpenFavoriteQuery(IExplorerTreeNode *node) {
  // The static flag is shared by all windows: a call that arrives while another favorite is still
  // being opened returns nullptr instead of creating a second editor.
  static bool opening = false;
  TExplorerObject *eo = node ? node->Data() : nullptr;
  if (opening || !eo || !eo->Database())
    return nullptr;
  opening = true;
  TfmBaseSQLEditor *editor = nullptr;
  try {
    const QList<TfmBaseSQLEditor *> open = OpenEditors(eo->Database());
    if (!open.isEmpty()) {
      editor = open.first();
      if (QMdiSubWindow *sub = editor->SubWindow(); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
      editor->raise();
      editor->activateWindow();
    } else {
      // The cast leaves nullptr when the window made is not an SQL editor, and the favorite is
      // then not opened.
      editor = qobject_cast<TfmBaseSQLEditor *>(OpenToolWindowEx(3, 0, eo->Database()));
    }
    if (editor)
      editor->NewFavoriteQuery(node);
  } catch (...) {
    // Without this reset an exception would leave the flag set, and no favorite could be opened
    // again until the program restarts.
    opening = false;
    throw;
  }
  opening = false;
  return editor;
}

int TfmBaseSQLEditor::FindFavoriteQueryTab(int image, const QString &regName,
                                           const QString &path) const {
  // Image, name and path must all match: two favorites with the same name in different folders, or
  // in different storages, get separate tabs.
  for (int i = 0; i < FQueries->Count(); ++i) {
    const TEditorQuery *q = FQueries->Items(i);
    if (q->ImageIndex() == image && q->RegName() == regName && q->FavPath() == path)
      return i;
  }
  return -1;
}

void TfmBaseSQLEditor::GoToTab(int index) {
  if (index < 0 || index >= FtcHistory->count())
    return;
  if (index != CurrentTab()) {
    // This has to come before the index changes, because it takes the editor's text into the query
    // of the tab being left. FChangingTab marks the index change as the window's own, since the
    // tab entry is done explicitly below.
    LeaveTab();
    FChangingTab = true;
    FtcHistory->setCurrentIndex(index);
    FChangingTab = false;
  }
  EnterTab();
}

// The query must already be in FQueries at the position the new tab will get, because RefreshTab
// and EnterTab pair tabs and queries by index. The caller has also called LeaveTab, or the text of
// the tab shown before would not be kept.
int TfmBaseSQLEditor::AppendQueryTab(TEditorQuery *query) {
  // Set before addTab, not just before setCurrentIndex: the first tab added to an empty QTabBar
  // becomes current at once and signals it.
  FChangingTab = true;
  const int index = FtcHistory->addTab(query->Name());
  RefreshTab(index);
  FtcHistory->setCurrentIndex(index);
  FChangingTab = false;
  PadTabCaption(index);
  EnterTab();
  FPages->setCurrentWidget(FtsEdit);
  return index;
}

void TfmBaseSQLEditor::FavoriteTextChanged(int index, const QString &text) {
  if (index < 0 || index >= FQueries->Count() || index >= FtcHistory->count())
    return;
  TEditorQuery *q = FQueries->Items(index);
  const bool current = index == CurrentTab();
  // The current tab's text is the editor's.
  const QString shown = current ? smmEdit()->text() : q->SQL();
  // Takes the new text only if the tab still holds what was loaded and the text really differs.
  // Loaded "select 1", shown "select 1", new "select 2": replaced. Shown "select 1, 2": the user's
  // edit stays. Both sides go through StoredQueryText, so differences it removes do not count as
  // edits.
  if (StoredQueryText(shown) != q->LoadedSQL() || StoredQueryText(text) == q->LoadedSQL())
    return;
  q->SetSQL(text);
  q->SetLoadedSQL(text);
  if (!current)
    return; // entering the tab puts the new text in
  TSQLUniMemo *memo = smmEdit();
  const int top = memo->FirstVisibleLine();
  FChangingTab = true;
  memo->SetText(text);
  // With the undo history kept, Undo could bring back the old text, which would then count as a
  // user's change against the new loaded text.
  memo->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  FChangingTab = false;
  memo->SetFirstVisibleLine(top);
  FfrmEdit->SetModified(false);
  UpdateModifiedState();
}

void TfmBaseSQLEditor::RefreshTab(int index) {
  if (index < 0 || index >= FQueries->Count() || index >= FtcHistory->count())
    return;
  const TEditorQuery *q = FQueries->Items(index);
  const QString was = FtcHistory->tabText(index);
  FtcHistory->setTabText(index, q->Name());
  FtcHistory->setTabIcon(index, TabIcon(q->ImageIndex()));
  // Padding can alter the caption, so the new one is read back from the tab bar, not taken from
  // the query's name.
  PadTabCaption(index);
  // The run, its paused batch and its error mark know their tab by its
  // caption: a renamed tab keeps them.
  const QString now = FtcHistory->tabText(index);
  // If the batch is paused in a tab captioned "A" and it becomes "B", FDebugTab follows to "B".
  // The test for an empty old caption keeps a new unnamed tab from claiming fields that hold no
  // tab.
  for (QString *tab : {&FExecTab, &FDebugTab, &FErrorTab})
    if (!was.isEmpty() && *tab == was)
      *tab = now;
}

void TfmBaseSQLEditor::NewFavoriteQuery(IExplorerTreeNode *node) {
  TBaseFavorites *store = Favorites();
  TExplorerObject *eo = node ? node->Data() : nullptr;
  if (!store || !eo)
    return;
  const QString path = store->GetPathEx(node);
  const int found = FindFavoriteQueryTab(node->ImageIndex(), node->Text(), path);
  if (found >= 0) {
    GoToTab(found);
    FPages->setCurrentWidget(FtsEdit);
    return;
  }
  // The current tab's text must reach its query before AppendQueryTab puts the new query into the
  // editor.
  LeaveTab();
  TEditorQuery *q = FQueries->Add(eo->FavBody(), node->Text(), node->Text());
  q->SetLoadedProps();
  q->SetImageIndex(node->ImageIndex());
  q->SetFavPath(path);
  AppendQueryTab(q);
}

// ---------------------------------------------------------------------------
// Adding and saving

void TfmBaseSQLEditor::FavoriteAdded(IExplorerTreeNode *node, bool selectionOnly) {
  TBaseFavorites *store = Favorites();
  const int index = CurrentTab();
  if (!node || !store || index < 0 || index >= FQueries->Count())
    return;
  FfrmEdit->SetModified(false);
  KeepRegistryFavorite(node);
  // A selection is just part of the tab's text, and a tab already linked to a favorite keeps that
  // link, so in both cases the new favorite is offered as a separate tab.
  if (selectionOnly || FQueries->Items(index)->IsFavorite()) {
    if (YesNo(Msg("sShowNewFavQuery", "Open added Favorite Query as new query in SQL Editor?")))
      NewFavoriteQuery(node);
    return;
  }
  // The current tab becomes the favorite's, in the same place.
  TEditorQuery replacement;
  replacement.SetSQL(smmEdit()->text());
  replacement.Rename(node->Text(), node->Text());
  replacement.SetImageIndex(node->ImageIndex());
  replacement.SetFavPath(store->GetPathEx(node));
  replacement.SetLoadedProps();
  // Delete and insert at the same index leave the tab bar untouched and tabs and queries still
  // paired. Pointers to the old query are invalid from here on.
  FQueries->Delete(index);
  FQueries->Insert(index, replacement);
  // A query never stored goes to the end of the stored ones when the store
  // merges in the stored order; this one takes the place of the query it
  // replaces, so the store keeps the order of the tabs.
  FQueries->SetReordered(true);
  RefreshTab(index);
  UpdateModifiedState();
}

void TfmBaseSQLEditor::SaveChangesToFavorite() {
  const int index = CurrentTab();
  IExplorerTreeNode *root = FavoritesRoot();
  if (index < 0 || index >= FQueries->Count() || !root)
    return;
  TEditorQuery *q = FQueries->Items(index);
  if (!q->IsFavorite())
    return;
  // Both ways of saving below read the query's SQL, which for the current tab may lag behind the
  // editor.
  q->SetSQL(smmEdit()->text());
  if (IExplorerTreeNode *node = FindFavoriteNode(q))
    StoreFavorite(q, node);
  else if (!AskRecreateFavorite(q, root))
    return;
  FfrmEdit->SetModified(false);
  UpdateModifiedState();
}

void TfmBaseSQLEditor::KeepRegistryFavorite(IExplorerTreeNode *node) {
  // The explorer would write registry favorites only when their database
  // closes; a crash until then would lose this one.
  TdmGlobal *dm = dmGlobal();
  if (node && node->ImageIndex() == fiRegistry && dm && dm->Hooks().SaveRegistryFavorites)
    dm->Hooks().SaveRegistryFavorites(ManagerDatabase());
}

IExplorerTreeNode *TfmBaseSQLEditor::FavoritesRoot() const {
  TBaseFavorites *store = Favorites();
  return store && ManagerDatabase() ? store->GetFavoriteRootNode(ManagerDatabase()) : nullptr;
}

IExplorerTreeNode *TfmBaseSQLEditor::FindFavoriteNode(const TEditorQuery *query) const {
  IExplorerTreeNode *root = FavoritesRoot();
  // Searches by RegName, not Name, so a tab whose shown name has changed can still find the
  // favorite it was linked to.
  return root ? TBaseFavorites::GetFavoriteNodeEx(root, query->RegName(), query->ImageIndex(),
                                                  query->FavPath())
              : nullptr;
}

bool TfmBaseSQLEditor::AskRecreateFavorite(TEditorQuery *query, IExplorerTreeNode *root) {
  if (!YesNo(Fmt("sFavoriteRecreate", "Favorite Query '%s' has been deleted or moved.\r\nRecreate?",
                 query->Name())))
    return false;
  RecreateFavorite(query, root);
  return true;
}

void TfmBaseSQLEditor::RecreateFavorite(TEditorQuery *query, IExplorerTreeNode *root) {
  TBaseFavorites *store = Favorites();
  if (!store || !root)
    return;
  // Marks a favorites change as in progress until the method returns; CheckFavoriteQuery gives up
  // while the observer reports one, so adding the node cannot start another question.
  const TFavoriteObserver::TInProgress busy;
  IExplorerTreeNode *folder = store->SetPahtEx(root, query->FavPath());
  if (!folder)
    return;
  const int storage = query->ImageIndex() == fiDatabase ? int(fsDatabaseNew) : int(fsRegistry);
  IExplorerTreeNode *node =
      store->AddFavorite(folder, query->Name(), query->SQL(), ManagerDatabase(), storage);
  if (!node)
    return;
  // The explorer may have given it another name or storage.
  query->Rename(node->Text(), node->Text(), true);
  query->SetImageIndex(node->ImageIndex());
  // The path is taken from the node, as NewFavoriteQuery does, so opening this favorite later
  // finds this tab instead of adding another.
  query->SetFavPath(store->GetPathEx(node));
  query->SetLoadedProps();
  KeepRegistryFavorite(node);
  // The query may belong to a tab other than the current one, so its index is looked up;
  // RefreshTab ignores -1.
  RefreshTab(FQueries->IndexOf(query));
}

void TfmBaseSQLEditor::StoreFavorite(TEditorQuery *query, IExplorerTreeNode *node) {
  const TFavoriteObserver::TInProgress busy;
  const int storage = query->ImageIndex() == fiDatabase ? 0 : int(fsRegistry);
  TdmGlobal *dm = dmGlobal();
  if (dm && dm->Hooks().EditFavorite) {
    // When the hook refuses, the query is not marked as loaded: it still counts as modified and
    // the next check asks again.
    if (!dm->Hooks().EditFavorite(node, query->Name(), query->SQL(), storage))
      return;
  } else if (TBaseFavorites *store = Favorites()) {
    // No explorer: the store alone keeps the text.
    if (TExplorerObject *eo = node->Data())
      eo->SetFavBody(query->SQL());
    store->Change(node, node->Text(), true, node->ImageIndex());
  }
  query->SetLoadedProps();
}

// ---------------------------------------------------------------------------
// Checks

void TfmBaseSQLEditor::CheckFavoriteQuery(int index) {
  if (index < 0 || index >= FQueries->Count() || TFavoriteObserver::Instance().InProgress())
    return;
  TEditorQuery *q = FQueries->Items(index);
  IExplorerTreeNode *root = FavoritesRoot();
  if (!q->IsFavorite() || !root)
    return;
  // Other tabs had their text taken in when they were left; only the current one can hold newer
  // text in the editor.
  if (index == CurrentTab())
    q->SetSQL(smmEdit()->text());
  IExplorerTreeNode *node = FindFavoriteNode(q);
  // A vanished favorite is asked about even if its text is unchanged, because the tab may hold the
  // last copy.
  if (!node) {
    AskRecreateFavorite(q, root);
    return;
  }
  if (!q->Modified())
    return;
  TBaseSQLEditorOptions *options = EditorOptions();
  if (!options->AlwaysSaveFavorite()) {
    bool always = false;
    // Only Yes, index 0, goes on. No (1) or closing the box (-1) returns before the option is set,
    // so a ticked check box counts only together with Yes.
    if (Question(Fmt("sFavoriteSave", "Favorite Query '%s' has been changed.\r\nSave changes?",
                     q->Name()),
                 {kYes, kNo},
                 Msg("sAlwaysSaveFavQueries", "Do not ask me again. Always save changes in "
                                              "Favorite Queries before closing."),
                 always) != 0)
      return;
    options->SetAlwaysSaveFavorite(always);
  }
  StoreFavorite(q, node);
  // The editor's modified flag describes the tab shown, so saving a favorite in another tab must
  // leave it alone.
  if (index == CurrentTab())
    FfrmEdit->SetModified(false);
}

void TfmBaseSQLEditor::CheckFavoriteQueries() {
  for (int i = 0; i < FQueries->Count(); ++i)
    CheckFavoriteQuery(i);
}

void TfmBaseSQLEditor::DeleteFavoriteQueries() {
  // Runs backwards because each deletion moves the later queries down: with favorites at 1 and 2,
  // a forward loop would delete 1, find the second now at 1 and skip it.
  for (int i = FQueries->Count() - 1; i >= 0; --i)
    if (FQueries->Items(i)->IsFavorite())
      DeleteQuery(i);
}
