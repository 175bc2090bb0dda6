// Script-to: the two sub-menus "Script to New SQL Editor" and "Script to
// Clipboard" of the operations and database menus, nine buttons each; a
// button writes its statement kind for the focused object and hands it to
// its destination.

#include "explorer/BaseDBExplorerF.h"

#include "foundation/forms/krDialogs.h"
#include "frames/DBDependRules.h"
#include "platform/ui/BarManager.h"

namespace {

struct TScriptButton {
  const char *Name;
  const char *Caption;
  TSqlGenerateType Kind;
  bool BeginGroup;
};

// The name; the object's own scripts; the statements over it.
constexpr TScriptButton ScriptButtons[] = {
    {"bbNameSQLTo", "Name", gtDefault, false},      {"bbCreateSQLTo", "Create", gtCreate, true},
    {"bbAlterSQLTo", "Alter", gtAlter, false},      {"bbDropSQLTo", "Drop", gtDrop, false},
    {"bbSelectSQLTo", "Select", gtSelect, true},    {"bbInsertSQLTo", "Insert", gtInsert, false},
    {"bbUpdateSQLTo", "Update", gtUpdate, false},   {"bbDeleteSQLTo", "Delete", gtDelete, false},
    {"bbExecuteSQLTo", "Execute", gtExecute, false}};

// The sub-menus and the suffix of their buttons' names.
struct TScriptMenu {
  const char *Name;
  const char *Caption;
  const char *Suffix;
  TDestinationType Destination;
};

constexpr TScriptMenu ScriptMenus[] = {
    {"bsiScriptToNewSQLEditor", "Script to New SQL Editor", "", dtEditor},
    {"bsiScriptToCipboard", "Script to Clipboard", "Clipboard", dtClipboard}};

} // namespace

TExplorerObject *TfmBaseDBExplorer::GetScriptObject() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  const TExplorerNodeKind kind = GetNodeKind(node);
  return node && (kind == enkDatabase || kind == enkItem || kind == enkSubItem) ? NodeObject(node)
                                                                                : nullptr;
}

void TfmBaseDBExplorer::ScriptPopup() {
  TExplorerObject *object = GetScriptObject();
  if (!object)
    return;
  const int offered = GetSqlSetForScriptTo(object);
  for (const TScriptMenu &menu : ScriptMenus)
    for (const TScriptButton &button : ScriptButtons)
      if (TBarItem *item =
              FbmDBExplorer->ItemByName(QLatin1String(button.Name) + QLatin1String(menu.Suffix)))
        item->SetVisible((offered >> button.Kind) & 1);
}

void TfmBaseDBExplorer::ScriptTo(TSqlGenerateType kind, TDestinationType destination) {
  TExplorerObject *object = GetScriptObject();
  QString text = GetSQLForScriptTo(object, kind);
  // The statement of a database not connected is read from the server: the
  // user is offered the connect, as the windows of a database offer it,
  // rather than a button that does nothing.
  TManagerDatabase *db = object ? object->Database() : nullptr;
  if (text.isEmpty() && db && !db->Active()) {
    if (!ConfirmYesNo(TDBDependRules::NotActiveQuestion(db->Name())))
      return;
    OpenDatabase(db, false);
    if (!db->Active())
      return;
    text = GetSQLForScriptTo(GetScriptObject(), kind);
  }
  PutScriptTo(text, destination);
}

void TfmBaseDBExplorer::CreateScriptToMenus() {
  TBarManager *bm = FbmDBExplorer;
  QList<TBarSubItem *> menus;
  for (const TScriptMenu &menu : ScriptMenus) {
    TBarSubItem *sub = bm->CreateSubItem(QLatin1String(menu.Name), QLatin1String(menu.Caption));
    for (const TScriptButton &button : ScriptButtons) {
      TBarButton *item = bm->CreateButton(QLatin1String(button.Name) + QLatin1String(menu.Suffix),
                                          QLatin1String(button.Caption));
      item->SetHint(QLatin1String(button.Caption));
      const TSqlGenerateType kind = button.Kind;
      const TDestinationType destination = menu.Destination;
      item->OnClick = [this, kind, destination](TBarItem *) { ScriptTo(kind, destination); };
      sub->ItemLinks()->Add(item, button.BeginGroup);
    }
    menus << sub;
  }
  for (const char *popupName : {"pmOperations", "pmDatabase"}) {
    TBarPopupMenu *popup = PopupMenu(QLatin1String(popupName));
    bool group = true;
    for (TBarSubItem *sub : menus) {
      popup->ItemLinks()->Add(sub, group);
      group = false;
    }
    auto previous = popup->OnPopup;
    popup->OnPopup = [this, previous](TBarPopupMenu *menu) {
      if (previous)
        previous(menu);
      ScriptPopup();
    };
  }
}
