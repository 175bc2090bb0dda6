// The Create button of the explorer's toolbar and its drop-down. The button
// creates the kind the focused node stands for (a folder's items, a column
// beside the focused column); the drop-down offers the kinds a database
// takes. Each entry carries the kind it creates: the image list does not
// picture every kind, so the kind is not read back from the picture.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "shell/ShellHooks.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"

#include <QAction>
#include <QMenu>

namespace {

struct TCreateEntry {
  const char *Name;
  const char *Caption;
  int Kind;
};

// The base explorer's entries; the server kind's explorer adds its own kinds.
constexpr TCreateEntry CreateEntries[] = {{"bbCreateTable", "Table", 2},
                                          {"bbCreateReport", "Report", 30},
                                          {"bbCreateFavoriteQuery", "Favorite Query", 187},
                                          {"bbCreateLocalScript", "Local Script", 375},
                                          {"bbCreateSharedScript", "Shared Script", 377},
                                          {"bbCreateDatabase", "Database", 0}};

const char *const KindProperty = "CreateKind";

int EntryKind(const TBarItem *item) {
  const QVariant kind = item ? item->property(KindProperty) : QVariant();
  return kind.isValid() ? kind.toInt() : -1;
}

// The picture of a kind: its own object image, else the tree's image of the
// kind (tree images are numbered by kind); reports show the report image.
int KindPicture(int kind) {
  if (kind < 0)
    return -1;
  const int image = GetObjectKindImageIndex(kind == 31 || kind == 32 ? 30 : kind, 0);
  return SharedMenuImages()->HasImage(image) ? image : kind;
}

} // namespace

TBarButton *TfmBaseDBExplorer::AddCreateEntry(const QString &name, const QString &caption,
                                              int kind) {
  TBarButton *button = FbmDBExplorer->CreateButton(name, caption);
  button->setProperty(KindProperty, kind);
  button->SetImageIndex(KindPicture(kind));
  button->OnClick = [this](TBarItem *item) { bbCreateTableClick(item); };
  return button;
}

void TfmBaseDBExplorer::CreateCreateMenu() {
  TBarPopupMenu *menu = PopupMenu(QStringLiteral("pmCreate"));
  for (const TCreateEntry &entry : CreateEntries)
    menu->ItemLinks()->Add(
        AddCreateEntry(QLatin1String(entry.Name), QLatin1String(entry.Caption), entry.Kind),
        entry.Kind == 0);
  TBarButton *create =
      FbmDBExplorer->CreateButton(QStringLiteral("bbCreateObject"), QStringLiteral("Create"));
  create->SetHint(QStringLiteral("Create"));
  create->SetButtonStyle(TBarButton::bsDropDown);
  create->SetDropDownMenu(menu);
  create->OnClick = [this](TBarItem *item) { bbCreateTableClick(item); };
  // The drop-down opens from the button, not through Popup: it is prepared
  // as its menu shows.
  connect(menu->Menu(), &QMenu::aboutToShow, this, [this, menu] {
    pmCreatePopup();
    menu->RebuildMenu();
  });
  // Before New Object, in its group.
  TBarItemLinks *links = FToolBar->ItemLinks();
  int at = links->Count();
  for (int i = 0; i < links->Count(); ++i)
    if (links->Items(i)->Item()->Action() == Action(QStringLiteral("aNewObject")))
      at = i;
  const bool group = at < links->Count() && links->Items(at)->BeginGroup();
  links->Insert(at, create, group);
  if (at + 1 < links->Count())
    links->Items(at + 1)->SetBeginGroup(false);
}

void TfmBaseDBExplorer::pmCreatePopup() {
  TExplorerTree *tree = CurrentTree();
  TManagerDatabase *db = NodeDatabase(tree ? tree->FocusedNode() : nullptr);
  if (!db && ShellHooks().CurrentDatabase)
    db = ShellHooks().CurrentDatabase();
  UpdateCreateMenu(db);
}

void TfmBaseDBExplorer::UpdateCreateMenu(TManagerDatabase *db) {
  const bool on = db && db->Active();
  for (const char *name :
       {"bbCreateTable", "bbCreateReport", "bbCreateFavoriteQuery", "bbCreateLocalScript"})
    FbmDBExplorer->ItemByName(QLatin1String(name))->SetEnabled(on);
  TBarItem *shared = FbmDBExplorer->ItemByName(QStringLiteral("bbCreateSharedScript"));
  shared->SetEnabled(on && db->VCEnabled());
  SetPopupItemVisible(PopupMenu(QStringLiteral("pmCreate")), shared, !db || db->VCEnabled());
}

void TfmBaseDBExplorer::UpdateCreateButton(TTreeListNode *node, TExplorerNodeKind kind,
                                           int category) {
  TExplorerObject *eo = NodeObject(node);
  const int image = node ? node->ImageIndex() : -1;
  int create = image;
  if (!node || kind < enkCategory) {
    create = 0;
  } else if (kind == enkWindow) {
    create = eo && eo->ObjType() >= 0 ? eo->ObjType() : -1;
  } else if (image == 8 && (category == 29 || category == 187)) {
    create = category;
  } else if (kind == enkSubItemCategory) {
    create = FolderIconToItemIcon(image);
    if (create < 0)
      create = 2;
  } else if (kind == enkItem || kind == enkSubItem) {
    create = eo && eo->ObjType() >= 0 ? eo->ObjType() : image;
  } else if (kind == enkCategory || kind == enkSchemaCategory || kind == enkFolder) {
    // A folder creates its items (a user folder, image 8, stands for no kind).
    const int item = image == 8 ? -1 : FolderIconToItemIcon(image);
    if (item >= 0)
      create = item;
  }
  FCreateButtonKind = create;
  if (auto *button =
          qobject_cast<TBarButton *>(FbmDBExplorer->ItemByName(QStringLiteral("bbCreateObject")))) {
    if (button->ImageIndex() != KindPicture(create))
      button->SetImageIndex(KindPicture(create));
    button->setProperty(KindProperty, create);
    button->SetEnabled(IsCreateButtonEnabled());
  }
}

bool TfmBaseDBExplorer::IsCreateButtonEnabled() {
  // Project objects are created in the projects tree, not here.
  return FCreateButtonKind >= 0 && !OneOf(FCreateButtonKind, {398, 399});
}

void TfmBaseDBExplorer::bbCreateTableClick(TBarItem *sender) {
  const int kind = EntryKind(sender);
  if (kind < 0 || OneOf(kind, {398, 399}))
    return;
  if (IsDatabaseImageIndex(kind) || IsHostImageIndex(kind) || kind == 185 ||
      ImageIndexToObjectType(kind) == 0 || ImageIndexToObjectType(kind) == 6) {
    CreateDB();
    return;
  }
  if (kind == 8 || kind == 29) {
    RunAction(QStringLiteral("aNewSubFolder"));
    return;
  }
  TManagerDatabase *current =
      ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr;
  if (kind == 187) {
    // Always the current database, whatever the focused node belongs to.
    if (!current)
      return;
    try {
      FFavorites->CreateFavorite(nullptr, QString(), QString(), current, -1, true);
      FFavorites->SaveRegistryFavorites(current);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
    return;
  }
  if ((kind >= 374 && kind <= 377) || kind == 393) {
    RunAction(QStringLiteral("aCreateScript"));
    return;
  }
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  TExplorerObject *eo = NodeObject(node);
  TManagerDatabase *db = eo && eo->Database() ? eo->Database() : current;
  if (!db)
    return;
  TBaseServer *server = Server();
  if (sender && sender->Name() == QLatin1String("bbCreateObject") && eo &&
      server->IsSubObject(kind)) {
    const int image = node->ImageIndex();
    const bool part = server->IsSubObject(image) || server->IsSubObjFolder(image);
    if (part && eo->ParentObjType() >= 0) {
      CreateObject(db, eo->ParentObjType(), kind, eo->ParentDisplayName(), nullptr);
      return;
    }
  }
  CreateObject(db, kind, -1, QString(), nullptr);
}
