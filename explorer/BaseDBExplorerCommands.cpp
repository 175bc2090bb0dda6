// The explorer's operations whose work belongs to windows and commands
// built elsewhere (registration, drop, scripts, favorites, tools): each says
// so through the entry points it would start, and does nothing else here.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ObjectTypeImages.h"
#include "platform/rtl/Classes.h"
#include "frames/CommonFunx.h"
#include "platform/ui/Splitter.h"
#include "explorer/ExplorerDatabase.h"
#include "shell/ShellHooks.h"
#include "explorer/ExplorerDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>

// Answers what the explorer's menus and windows ask about a tree node: whether it has properties,
// can be duplicated or edited, and which host or database it belongs to. It also builds SQL
// scripts for a node's object and hands a finished script to the clipboard or the SQL editor.
// Script requests enter through one dispatcher, which leaves the statements to the server kind and
// the create, alter and drop texts to helpers here. The queries read the trees without changing
// them, and a node that does not fit yields false, null or an empty text.
bool TfmBaseDBExplorer::RefusedWhileRefreshing() {
  // A fill lets window messages run; nothing may change the tree under it.
  if (!FRefreshingTree)
    return false;
  QApplication::beep();
  return true;
}

bool TfmBaseDBExplorer::SaveDesktopOption() const {
  // Without application settings the option counts as off, so callers need no check of their own.
  TBaseAppSettings *settings = GetAppSettings();
  return settings && settings->EnvPreferences()->SaveDesktop();
}

bool TfmBaseDBExplorer::HasObjectProperties(TTreeListNode *node, TExplorerNodeKind kind) {
  if (!node)
    return false;
  // A project qualifies by its kind alone. Servers and databases are judged by the node's image,
  // and items by their object's type, so an item node without an object has no properties.
  if (kind == enkProject)
    return true;
  if (kind == enkServer || kind == enkDatabase)
    return Server()->HasObjProps(node->ImageIndex());
  TExplorerObject *eo = NodeObject(node);
  return (kind == enkItem || kind == enkSchemaItem) && eo && Server()->HasObjProps(eo->ObjType());
}

bool TfmBaseDBExplorer::CanDuplicateNode(TTreeListNode *node, TExplorerNodeKind kind) {
  TExplorerObject *eo = NodeObject(node);
  // The object test must come first, since the later conditions read its type. System objects are
  // refused even where the server kind can duplicate their type.
  return eo && OneOf(kind, {enkItem, enkSchemaItem, enkSubItem, enkProject}) &&
         Server()->CanDuplicateObject(eo->ObjType()) && !IsSystemObjectNode(node) &&
         Server()->IsObjectCreatable(ExplorerNode(node));
}

bool TfmBaseDBExplorer::IsMultiEditAllowed(TTreeList *tree) {
  if (!tree)
    return false;
  TBaseServer *server = Server();
  auto editableObject = [this, server](TTreeListNode *node) {
    const int image = node->ImageIndex();
    return (server->IsSubObject(image) || server->IsDBObject(image)) &&
           server->IsObjectEditable(ExplorerNode(node));
  };
  // A selection and a mere focus follow different rules. Every selected node, even a single one,
  // must be editable and have a non-modal editor, and one misfit refuses the whole selection. With
  // nothing selected, the focused node only has to be editable.
  const QList<TTreeListNode *> selected = tree->SelectedNodes();
  if (!selected.isEmpty()) {
    for (TTreeListNode *node : selected)
      if (!editableObject(node) || !server->IsObjEditorNonModal(node->ImageIndex()))
        return false;
    return true;
  }
  TTreeListNode *focused = tree->FocusedNode();
  return focused && editableObject(focused);
}

bool TfmBaseDBExplorer::GetNodeHost(TTreeListNode *node, QString &hostName, QString &hostPort,
                                    TDBConnectionType &connectionType) {
  // A node of the assistant list stands for whatever is focused in the current tree, so the search
  // starts from that node instead.
  if (node && node->TreeList() == FtlAssistant)
    node = CurrentTree() ? CurrentTree()->FocusedNode() : nullptr;
  // Climbs from the matching main tree node towards the root until a host node turns up. The
  // output arguments are written only on success; after false they hold what the caller put in.
  for (node = TabNodeToMainTreeNode(node); node; node = node->Parent())
    if (IsHostImageIndex(node->ImageIndex())) {
      TExplorerObject *eo = NodeObject(node);
      if (!eo)
        return false;
      hostName = eo->HostName();
      hostPort = eo->HostPort();
      connectionType = eo->HostConnectionType();
      return true;
    }
  return false;
}

bool TfmBaseDBExplorer::IsHostObject(TTreeListNode *node) {
  // Host-level objects: items and sub-items whose object has no database.
  TExplorerObject *eo = NodeObject(node);
  const TExplorerNodeKind kind = GetNodeKind(node);
  return eo && !eo->Database() && (kind == enkItem || kind == enkSubItem);
}

void TfmBaseDBExplorer::GetNodeDatabaseSuffix(TTreeListNode *node, QString &text) {
  TManagerDatabase *db = NodeDatabase(node);
  // The text starts with a space so that it can be appended directly to a caption: alias Sales
  // gives " [Sales]". A node without a database clears the text.
  text = db ? QStringLiteral(" [") + db->Alias() + QLatin1Char(']') : QString();
}

void TfmBaseDBExplorer::GetObjectNodeText(TExplorerObject *object, QString &text) {
  text = object ? object->GetExplorerNodeText() : QString();
}

void TfmBaseDBExplorer::GetNodeParentName(TExplorerObject *object, QString &name) {
  name = object ? object->ParentDisplayName() : QString();
}

void TfmBaseDBExplorer::ShowHostRegistrationPropsEx() {
  MissingEntry(QStringLiteral("ShowHostRegistrationPropsEx"), QString());
}

bool TfmBaseDBExplorer::OpenHostObject(const QString &, const QString &, TDBConnectionType,
                                       TExplorerObject *) {
  return true;
}

void TfmBaseDBExplorer::CreateObject(TManagerDatabase *, int, int, const QString &,
                                     TExplorerObject *) {}

void TfmBaseDBExplorer::CreateHostObject(const QString &, const QString &, TDBConnectionType, int) {
}

QString TfmBaseDBExplorer::GetSQLForScriptTo(TExplorerObject *object, TSqlGenerateType kind) {
  QString text;
  if (!object)
    return text;
  // The server kind writes the data statements, and may be handed a null database for a host-level
  // object. The definition scripts come from the helpers below; an unlisted kind gives an empty
  // text.
  switch (kind) {
  case gtDefault:
  case gtSelect:
  case gtInsert:
  case gtUpdate:
  case gtDelete:
  case gtExecute:
    return Server()->GetObjectSQLText(object, object->Database(), kind);
  case gtCreate:
    GetCreateScriptTo(object, text);
    return text;
  case gtAlter:
    GetAlterScriptTo(object, text);
    return text;
  case gtDrop:
    GetDropScriptTo(object, text);
    return text;
  default:
    return text;
  }
}

int TfmBaseDBExplorer::GetSqlSetForScriptTo(TExplorerObject *object) {
  if (!object)
    return 0;
  // The result is a bit mask of the script choices on offer. 1281 is 1024 + 256 + 1, one bit for
  // each of its three choices, and all three bits are also set in 12147. Databases are put into
  // case 0 directly, without the image lookup; 0 as a result means nothing can be scripted.
  switch (object->ObjType() == eoDatabase ? 0 : ImageIndexToObjectType(object->ObjType())) {
  case 0:
    return 1281; // name, create, drop
  case 1:
  case 30:
    return 12147; // name, the four statements, create, alter, drop, fields, name and type
  default:
    return 0;
  }
}

// The object's definition as the server kind reads it (an object not read
// yet is read first), a line break after each line.
void TfmBaseDBExplorer::GetCreateScriptTo(TExplorerObject *object, QString &text) {
  // Cleared first, so each early return below leaves an empty text rather than the caller's old
  // one.
  text.clear();
  if (!object)
    return;
  // A database writes its own create statement; the other objects have theirs read through the
  // server kind.
  if (object->ObjType() == eoDatabase) {
    if (TMetaObject *db = object->Database())
      db->GetCreateSQL(text);
    return;
  }
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  TStringList lines;
  // Must be set before Text() joins the lines, as the list would otherwise use its own default
  // break.
  lines.SetLineBreak(QStringLiteral("\n"));
  server->RefreshDDL(&lines, object, true);
  text = lines.Text();
}

// The database for a database node, else the node's object.
static TMetaObject *ScriptMetaObject(TExplorerObject *object) {
  if (!object)
    return nullptr;
  if (object->ObjType() == eoDatabase)
    return object->Database();
  // An object that has not been loaded is looked up through the server kind. The cast then gives
  // null for a named item that is no TMetaObject, and the alter and drop scripts come out empty.
  TMetaNamedItem *item = object->GetObject();
  if (!item)
    if (TBaseServer *server = GetServerKind())
      item = server->FindObject(object, object->Database());
  return qobject_cast<TMetaObject *>(item);
}

void TfmBaseDBExplorer::GetAlterScriptTo(TExplorerObject *object, QString &text) {
  TMetaObject *meta = ScriptMetaObject(object);
  text = meta ? meta->GetAlterSQL() : QString();
}

void TfmBaseDBExplorer::GetDropScriptTo(TExplorerObject *object, QString &text) {
  TMetaObject *meta = ScriptMetaObject(object);
  text = meta ? meta->GetDropSQL() : QString();
}

void TfmBaseDBExplorer::PutScriptTo(const QString &script, int destination) {
  // The database is taken from the focused node, not from the script, so the focus must still be
  // on the object the script was made for. Without a focused object nothing is delivered, not even
  // to the clipboard.
  TExplorerTree *tree = CurrentTree();
  TExplorerObject *eo = NodeObject(tree ? tree->FocusedNode() : nullptr);
  if (!eo || script.isEmpty())
    return;
  TManagerDatabase *db = eo->Database();
  // Host-level objects have no database, so the shell's current one serves for the editor. It may
  // still be null.
  if (!db && ShellHooks().CurrentDatabase)
    db = ShellHooks().CurrentDatabase();
  if (destination == dtClipboard) {
    QGuiApplication::clipboard()->setText(script);
  } else if (destination == dtEditor) {
    if (ExplorerEntryPoints().ScriptToSQLEditor)
      ExplorerEntryPoints().ScriptToSQLEditor(db, script);
    else
      MissingEntry(QStringLiteral("ScriptToSQLEditor"),
                   (db ? db->Alias() : QString()) + QStringLiteral(": ") + script);
  }
}

void TfmBaseDBExplorer::DeleteCollectionItem(TMetaNamedItem *) {}

TTreeListNode *TfmBaseDBExplorer::GetHostRootNode(const QString &hostName, const QString &hostPort,
                                                  TDBConnectionType connectionType) {
  const QString caption = FormatHostDisplayName(hostName, hostPort, connectionType);
  // Only top-level nodes are compared, by caption and without regard to case. The captions of host
  // nodes must therefore come from the same formatting as the one used here, or a host is not
  // found.
  for (int i = 0; i < FMainTree->Count(); ++i)
    if (IsHostImageIndex(FMainTree->Items(i)->ImageIndex()) &&
        FMainTree->Items(i)->Text().compare(caption, Qt::CaseInsensitive) == 0)
      return FMainTree->Items(i);
  return nullptr;
}
