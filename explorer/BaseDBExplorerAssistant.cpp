// The SQL assistant panel under the explorer's trees: a caption with the
// focused node's path and one of a list of the node's children (columns and
// rows by node kind), a memo with an object's comment, or the DDL frame with
// an object's definition, a favorite query's text or a script's text. Its
// actions open, drop and add the listed objects; GetTableInAssistant lets
// other windows show a table in the explorer.

#include "explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseFavorites.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/DDLFrame.h"
#include "frames/EditFm.h"
#include "metadata/BaseMeta.h"
#include "shell/ActionList.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/UiStrings.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerScripts.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives null while there are no application settings, so a caller has to test the result before
// reading an option, as ShowObjectDDL does.
TBaseDBExplorerOptions *Options() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->DBExplorer() : nullptr;
}

QString Msg(const char *key, const char *text) {
  return GetMessageString(QLatin1String(key), QLatin1String(text));
}

bool IsFavoriteQueryImage(int image) {
  return image == 187 || image == 224;
}

// These are category codes as GetNodeCategory returns them, not image indexes. The edit and drop
// actions use the test to decide that the list's rows must first be traced back to their tree
// nodes.
bool IsScriptCategory(int category) {
  return OneOf(category, {374, 375, 376, 377, 393});
}

} // namespace

// --- caption and columns -----------------------------------------------------------------

void TfmBaseDBExplorer::SetAssistantCaption(TTreeListNode *node) {
  if (!node) {
    FpaObjects->clear();
    FpaObjects->setToolTip(QString());
    return;
  }
  QString path;
  // A database node in a tree that belongs to no tab is shown by its own text, without the names
  // of the nodes above it.
  if (IsDatabaseImageIndex(node->ImageIndex()) && !TabOfTree(node->TreeList())) {
    path = node->Text();
  } else {
    QStringList parts;
    // The walk goes from the node up to its topmost ancestor and prepends each text, so node C
    // under B under A gives "A\B\C".
    for (TTreeListNode *n = node; n; n = n->Parent())
      parts.prepend(n->Text());
    // The tree of a tab starts below the place the tab was opened for, so the tab's own path goes
    // in front. A path entry without a text is named after its image. Tabs of the windows list
    // group get no such prefix.
    if (TTabItem *tab = TabOfTree(node->TreeList()); tab && tab->Group() != FnbgWindowsList) {
      QStringList front;
      for (const TPathEntry &entry : tab->Path())
        front << (entry.Text.isEmpty() ? Server()->GetObjectNames(entry.Image) : entry.Text);
      parts = front + parts;
    }
    path = parts.join(QLatin1Char('\\'));
  }
  // The line is the list's label: an ampersand of a name would be taken for
  // an accelerator and dropped from the text.
  FpaObjects->setText(QLatin1Char(' ') + EscapeAccelerators(path));
  // The tooltip takes the plain path, without the leading space and the escaping that only the
  // label needs.
  FpaObjects->setToolTip(path);
  // A screen reader reads a list by its own name only, not by its label's;
  // while no node is shown the list is the assistant's.
  FtlAssistant->setAccessibleName(path.isEmpty() ? QStringLiteral("SQL assistant") : path);
}

// The code is the kind times 1000 plus an image index, so code % 1000 gives the image back as long
// as image indexes stay below 1000. It must be called before FAssistantKindTag takes the new code,
// because the first test compares the code with that of the previous fill.
void TfmBaseDBExplorer::CreateAssistantColumnsFor(int code, int category, TExplorerNodeKind kind) {
  TTreeList *list = FtlAssistant;
  // Moving between two items of image 2 keeps the columns as they are. Any other image, another
  // kind or a changed language builds them again, since the captions are localized. ClearAssistant
  // resets the tag to 0, which can't equal a code ending in 2, so the first fill after it always
  // builds.
  if (code == FAssistantKindTag && kind == enkItem && code % 1000 == 2 && !FLangChanged)
    return;
  list->SetShowHeader(false);
  // The list keeps its column objects: unused ones are hidden.
  struct TColumn {
    QString Caption;
    int Width;
  };
  QList<TColumn> columns;
  TBaseServer *server = Server();
  const int image = code % 1000;
  // This test comes before the switch because it overrides the node's kind: such a node gets the
  // single Objects column whatever its kind is.
  if (category == 29 && OneOf(image, {29, fvFolder})) {
    columns = {{Msg("sObjects", "Objects"), 160}};
  } else {
    switch (kind) {
    case enkServer:
    case enkServerCategory:
      columns = {{Msg("sDatabases", "Databases"), 160}};
      break;
    case enkDatabase:
      columns = {{Msg("sObjects", "Objects"), 160}, {Msg("sCount", "Count"), 50}};
      break;
    case enkCategory:
    case enkSchemaCategory:
    case enkProject:
      columns = {{server->GetObjectNames(image), 200}};
      break;
    // For this kind FillAssistantList has already turned the folder's image into that of its
    // items, so the name is asked for with GetObjectName and not with GetObjectNames as above.
    case enkSubItemCategory:
      columns = {{server->GetObjectName(image), 200}};
      break;
    case enkItem:
    case enkSchemaItem:
      // Columns hidden by an earlier fill are shown again before CreateAssistantColumns sets them
      // up. Afterwards those left without a caption are hidden, except the first one. This branch
      // returns early because the loop below would overwrite the captions with the empty column
      // set.
      for (int i = 0; i < list->ColumnCount(); ++i)
        list->Columns(i)->SetVisible(true);
      CreateAssistantColumns(image);
      for (int i = 0; i < list->ColumnCount(); ++i)
        list->Columns(i)->SetVisible(!list->Columns(i)->Caption().isEmpty() || i == 0);
      list->SetShowHeader(list->ColumnCount() > 0);
      return;
    default:
      break;
    }
  }
  // Columns are added but never removed. If the list has five and two are wanted now, the first
  // two get captions and widths while the other three lose their captions and are hidden.
  while (list->ColumnCount() < columns.size())
    list->CreateColumn();
  for (int i = 0; i < list->ColumnCount(); ++i) {
    TTreeListColumn *column = list->Columns(i);
    const bool used = i < columns.size();
    column->SetCaption(used ? columns[i].Caption : QString());
    if (used)
      column->SetWidth(columns[i].Width);
    // The first column stays visible even when no columns are wanted, so rows still have a place
    // to show their text; in that case only the header goes.
    column->SetVisible(used || i == 0);
  }
  list->SetShowHeader(!columns.isEmpty());
}

// --- rows ---------------------------------------------------------------------------------

void TfmBaseDBExplorer::FillAssistantList(TExplorerTree *tree, TExplorerNodeKind kind, int image,
                                          TTreeListNode *node) {
  if (!node)
    return;
  SetAssistantCaption(node);
  TTreeList *list = FtlAssistant;
  const int category = GetNodeCategory(node);
  const int codeImage =
      kind == enkSubItemCategory ? FolderIconToItemIcon(node->ImageIndex()) : node->ImageIndex();
  // Both the kind and the image go into the code, since nodes with the same image can need
  // different columns when their kinds differ.
  const int code = int(kind) * 1000 + codeImage;
  list->BeginUpdate();
  list->Clear();
  CreateAssistantColumnsFor(code, category, kind);
  // The tag is stored only after the columns are built, because CreateAssistantColumnsFor compares
  // the new code with the old tag.
  FAssistantKindTag = code;
  // A row copies the text and image of its tree node and gets a clone of the node's object, so the
  // list and the tree don't share one object. The returned row lets the caller fill further
  // columns.
  auto addRow = [list](TTreeListNode *from, bool withObject) {
    TTreeListNode *row = list->Add();
    row->SetText(from->Text());
    SetNodeImage(row, from->ImageIndex());
    if (withObject)
      if (TExplorerObject *eo = NodeObject(from))
        SetNodeObject(row, TExplorerObject::MakeClone(eo));
    return row;
  };
  const bool favoritesFolder = node->ImageIndex() == fvFolder && OneOf(category, {29, 111, 187});
  switch (kind) {
  case enkServer:
  case enkServerCategory: {
    TExplorerObject *eo = NodeObject(node);
    // A server node is matched to a database through the host's display name, and the rows are
    // then taken from the nodes around that database's root node. Without an object, a matching
    // database or a node for it in this tree, the container stays null and the list stays empty.
    TManagerDatabase *db = eo ? FindDatabaseByHostDisplayName(FormatHostDisplayName(
                                    eo->HostName(), eo->HostPort(), eo->HostConnectionType()))
                              : nullptr;
    TTreeListNode *dbNode = db ? GetDBRootNode(tree, db) : nullptr;
    // A database node at the top level has no parent, so its siblings are found under the tree's
    // root.
    TTreeListNode *container =
        dbNode ? (dbNode->Parent() ? dbNode->Parent() : tree->Root()) : nullptr;
    for (int i = 0; container && i < container->Count(); ++i)
      if (!Server()->IsFolder(container->Items(i)->ImageIndex()))
        addRow(container->Items(i), true);
    break;
  }
  case enkDatabase:
    for (int i = 0; i < node->Count(); ++i) {
      TTreeListNode *row = addRow(node->Items(i), true);
      TTreeListNode *child = node->Items(i);
      // The count is that of the child nodes loaded in the tree; the server isn't asked. A filled
      // folder with 12 children shows 12, while one not filled yet shows "Unknown", because a 0
      // would read as an empty folder.
      row->SetTexts(1, IsNodeFilled(child) ? QString::number(child->Count())
                                           : Msg("sUnknown", "Unknown"));
    }
    break;
  case enkCategory:
  case enkSchemaCategory:
  case enkSubItemCategory:
  case enkProject:
  case enkFolder:
    for (int i = 0; i < node->Count(); ++i)
      addRow(node->Items(i), true);
    break;
  default:
    if (favoritesFolder) {
      for (int i = 0; i < node->Count(); ++i) {
        TTreeListNode *row = addRow(node->Items(i), true);
        // Folders of category 29 were given one column only, so there is no second one to hold a
        // count.
        if (category != 29) {
          TTreeListNode *child = node->Items(i);
          row->SetTexts(1, IsNodeFilled(child) ? QString::number(child->Count())
                                               : Msg("sUnknown", "Unknown"));
        }
      }
    } else if (TExplorerObject *eo = NodeObject(node)) {
      // Catching here also lets the method go on to EndUpdate, which has to match the BeginUpdate
      // above. The list is cleared in the handler because the fill may have added rows before it
      // failed, and the line breaks of the message become spaces because it has to fit one row.
      try {
        FillAssistantObjectList(eo->Database(), eo->DisplayName(), image);
      } catch (const std::exception &) {
        // An object that cannot be read (dropped elsewhere, no rights, a lost
        // connection) shows why in place of its details.
        list->Clear();
        TTreeListNode *row = list->Add();
        row->SetText(GetMessageStringFmt(
                         QStringLiteral("sRefreshObjectErrorFmt"),
                         QStringLiteral("Can't refresh %s '%s'.\r\n%s"),
                         {TVarRec(QLocale().toLower(Server()->GetObjectName(image))),
                          TVarRec(eo->DisplayName()),
                          TVarRec(ExceptionMessage(std::current_exception()))})
                         .replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
      }
    }
    break;
  }
  list->EndUpdate();
  // An object's details fit their columns once the rows are in.
  if (OneOf(kind, {enkItem, enkSchemaItem}) && list->Count() > 0)
    for (int i = 0; i < list->ColumnCount(); ++i)
      if (list->Columns(i)->Visible())
        list->resizeColumnToContents(i);
}

// --- the display modes ---------------------------------------------------------------------

TBaseDDLFrame *TfmBaseDBExplorer::DDLFrame(bool create) {
  // The frame is created on first demand. With create false the result can be null. The cast below
  // requires the panel's layout to be a QVBoxLayout; the stretch of 1 lets the frame take the free
  // height.
  if (!FDDLFm && create) {
    FDDLFm = CreateFrame<TDDLFrame>(FpaAssistant);
    FDDLFm->setObjectName(QStringLiteral("DDLFm"));
    static_cast<QVBoxLayout *>(FpaAssistant->layout())->addWidget(FDDLFm, 1);
  }
  return FDDLFm;
}

void TfmBaseDBExplorer::FreeDDLFrame() {
  // The frame is hidden at once but destroyed only when control is back in the event loop, so code
  // of the frame that is still running can finish. Clearing the pointer now makes the next
  // DDLFrame(true) build a new frame rather than reuse the dying one.
  if (FDDLFm) {
    FDDLFm->hide();
    FDDLFm->deleteLater();
    FDDLFm = nullptr;
  }
}

void TfmBaseDBExplorer::ClearAssistant() {
  SetAssistantCaption(nullptr);
  FtlAssistant->Clear();
  FtlAssistant->SetShowHeader(false);
  for (int i = 0; i < FtlAssistant->ColumnCount(); ++i) {
    FtlAssistant->Columns(i)->SetCaption(QString());
    FtlAssistant->Columns(i)->SetVisible(i == 0);
  }
  // Since the captions were just emptied, the tag must not match the next node's code, or
  // CreateAssistantColumnsFor could skip building the columns.
  FAssistantKindTag = 0;
  FreeDDLFrame();
  FmmComment->clear();
  FmmComment->hide();
  FtlAssistant->show();
}

// Switches the panel to its list mode: the DDL frame is discarded and the memo hidden before the
// list is filled. A null node leaves the panel as it is.
void TfmBaseDBExplorer::ShowChildList(TTreeListNode *node, int image) {
  if (!node)
    return;
  FreeDDLFrame();
  FmmComment->hide();
  FtlAssistant->show();
  TExplorerNodeKind kind = GetNodeKind(node);
  // CreateAssistantColumnsFor has no case for a folder kind, so a folder passes as a category and
  // gets a column captioned after its image.
  if (kind == enkFolder)
    kind = enkCategory;
  FillAssistantList(CurrentTree(), kind, image, node);
}

// Switches the panel to the memo. The metadata is refreshed if needed before its comment is read.
// A node without an object, or an object that isn't found, leaves the memo empty, and a failure
// puts its message where the comment would be.
void TfmBaseDBExplorer::ShowObjectComment(TTreeListNode *node) {
  SetAssistantCaption(node);
  FreeDDLFrame();
  FtlAssistant->hide();
  FmmComment->show();
  TExplorerObject *eo = NodeObject(node);
  QString text;
  try {
    if (auto *meta =
            qobject_cast<TMetaObject *>(eo ? Server()->FindObject(eo, eo->Database()) : nullptr)) {
      meta->RefreshIfNeed();
      text = meta->Comment();
    }
  } catch (const std::exception &) {
    text = ExceptionMessage(std::current_exception());
  }
  FmmComment->setPlainText(text);
}

// Switches the panel to the DDL frame and is the common first step of the three methods below. An
// existing frame is reused, so it may still hold the previous node's text and each caller has to
// replace or clear it.
TBaseDDLFrame *TfmBaseDBExplorer::ShowDDLFrame(TTreeListNode *node) {
  SetAssistantCaption(node);
  FmmComment->hide();
  FtlAssistant->hide();
  TBaseDDLFrame *frame = DDLFrame(true);
  frame->show();
  return frame;
}

void TfmBaseDBExplorer::ShowObjectDDL(TTreeListNode *node) {
  TBaseDDLFrame *frame = ShowDDLFrame(node);
  TExplorerObject *eo = NodeObject(node);
  frame->SetDatabase(eo ? eo->Database() : nullptr);
  try {
    // A host's object (a federated server) belongs to no database.
    TMetaNamedItem *item = !eo ? nullptr
                           : Server()->IsHostObject(eo->ObjType())
                               ? Server()->FindHostObject(eo, false)
                               : Server()->FindObject(eo, eo->Database());
    auto *meta = qobject_cast<TMetaObject *>(item);
    // The frame is reused between nodes, so without this clearing the definition of the object
    // shown before would stay under the new caption.
    if (!meta) {
      frame->Clear();
      return;
    }
    TBaseDBExplorerOptions *options = Options();
    // With the option on, each showing reads the object from the server again; with it off, or
    // without settings, only when the metadata asks for it. Either way this comes before
    // RefreshDDL, so that the text is built from current metadata.
    if (options && options->RefreshOnShowInSQLAssistant())
      meta->Refresh();
    else
      meta->RefreshIfNeed();
    frame->RefreshDDL(eo, false);
  } catch (const std::exception &) {
    frame->ShowRefreshError(eo, ExceptionMessage(std::current_exception()));
  }
}

// The text comes from the favorite's own object and not from metadata. An error is written into
// the frame as its text, naming the favorite by its full name or, without an object, by the node's
// text.
void TfmBaseDBExplorer::ShowFavoriteQueryText(TTreeListNode *node) {
  TBaseDDLFrame *frame = ShowDDLFrame(node);
  TExplorerObject *eo = NodeObject(node);
  try {
    frame->SetDatabase(NodeDatabase(node));
    frame->SetText(eo ? eo->FavBody() : QString());
  } catch (const std::exception &) {
    frame->SetText(GetMessageStringFmt(
        QStringLiteral("sRefreshObjectErrorFmt"), QStringLiteral("Can't refresh %s '%s'.\r\n%s"),
        {TVarRec(QLocale().toLower(Server()->GetObjectName(node->ImageIndex()))),
         TVarRec(eo ? eo->FullName() : node->Text()),
         TVarRec(ExceptionMessage(std::current_exception()))}));
  }
}

void TfmBaseDBExplorer::ShowScriptPreview(TTreeListNode *node) {
  TBaseDDLFrame *frame = ShowDDLFrame(node);
  frame->SetDatabase(NodeDatabase(node));
  TEditFrame *editor = frame->EditFrame();
  if (editor->IsLoadingFile())
    return;
  QString path = TScriptFolders::NodePath(node);
  // The tree node can outlast the file it stands for, so the path is checked first and a message
  // takes the place of the text. A directory at that path counts as missing too.
  if (!QFileInfo(path).isFile()) {
    frame->SetText(GetMessageStringFmt(QStringLiteral("sCouldNotFindScript"),
                                       QStringLiteral("Could not find the script file '%s'!"),
                                       {path}));
    return;
  }
  editor->LoadFromFile(path, false, QString());
}

// --- choosing what the panel shows -----------------------------------------------------------

void TfmBaseDBExplorer::ShowFocusedNodeDetails() {
  // Chooses the display mode for the focused node: the text of a favorite query, the preview of a
  // script, or ShowObjectDetails for everything else. Before that, a database object that no
  // longer exists is removed from the tree.
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  // A collapsed panel asks nothing of the server; opening it shows the node again.
  if (!node || !NodeObject(node) || !FspBottom || !FspBottom->IsOpened()) {
    ClearAssistant();
    return;
  }
  // A copy of the node's object is used from here on, because RemoveUnavailableObject deletes the
  // node and still needs the object's name for the message and for finding its window.
  auto eo = NewExplorerObject();
  eo->Assign(NodeObject(node));
  const int image = node->ImageIndex();
  const bool favorite = IsFavoriteQueryImage(image);
  const bool script = OneOf(image, {375, 377, 393});
  TManagerDatabase *db = eo->Database();
  // The look-up is limited to plain items that are database objects with a known type. An object
  // whose database isn't active is left alone, since failing to find it there would not mean that
  // it was dropped.
  if (GetNodeKind(node) == enkItem && !favorite && !script && (!db || db->Active()) &&
      eo->ObjType() >= 0 && Server()->IsDBObject(image)) {
    bool found = true;
    try {
      found = Server()->FindObject(eo.get(), db) != nullptr;
    } catch (const std::exception &) {
      found = true; // a failing look-up is no proof that the object went
    }
    if (!found) {
      // The object went behind our back: its node goes, and its editor.
      if (TTreeListNode *stale = FindObjectNode(image, db, eo->NameSpace(), eo->DisplayName()))
        RemoveUnavailableObject(stale, eo.get(), image);
      return;
    }
  }
  if (favorite)
    ShowFavoriteQueryText(node);
  else if (script)
    ShowScriptPreview(node);
  else
    ShowObjectDetails(node);
}

QString TfmBaseDBExplorer::ObjectUnavailableText(TExplorerObject *object, int image) {
  return GetMessageStringFmt(
      QStringLiteral("sObjectUnavailable"),
      QStringLiteral("%s '%s' is unavailable in the database.\r\nPossibly the object was "
                     "dropped or it's broken or you don't have permissions for it.\r\nPush "
                     "the Refresh button or F5 key to refresh the database tree."),
      {Server()->GetObjectName(image), object->DisplayName()});
}

void TfmBaseDBExplorer::RemoveUnavailableObject(TTreeListNode *node, TExplorerObject *object,
                                                int image) {
  // The node goes first, then the user is told, then an open window of the object is closed. The
  // object is read after the node is deleted, so the caller passes one that doesn't belong to the
  // node.
  NodeDeleted(node, true);
  ShowInformation(ObjectUnavailableText(object, image));
  if (QWidget *window = FindWindowOfObject(object))
    window->close();
}

// --- list events ------------------------------------------------------------------------------

void TfmBaseDBExplorer::tlAssistantDrawExtras(QPainter *painter, const QStyleOptionViewItem &option,
                                              TTreeListNode *row) {
  if (!row || !OneOf(row->ImageIndex(), {376, 377, 393}))
    return;
  // The style tells where the cell's icon lies, so image 383 lands exactly on top of it. This
  // works only after the cell itself has been drawn.
  const QRect icon = FtlAssistant->style()->subElementRect(QStyle::SE_ItemViewItemDecoration,
                                                           &option, FtlAssistant);
  SharedMenuImages()->Draw(painter, icon.left(), icon.top(), 383);
}

void TfmBaseDBExplorer::tlAssistantDblClick() {
  TTreeListNode *focused = FtlAssistant->FocusedNode();
  if (!focused)
    return;
  if (IsDatabaseImageIndex(focused->ImageIndex())) {
    // Two or more selected rows are all taken; otherwise the focused row alone. With three rows
    // selected, each one is tested by itself below, and those with another image or an
    // unregistered name are passed over without a message.
    QList<TTreeListNode *> rows = FtlAssistant->SelectedNodes();
    if (rows.size() < 2)
      rows = {focused};
    for (TTreeListNode *row : rows) {
      TManagerDatabase *db = RegisteredDatabase(row->Text());
      if (row->ImageIndex() == 1 && db)
        OpenDatabase(db, true);
    }
    return;
  }
  aEditObjectsExecute();
}

// --- the panel's actions ----------------------------------------------------------------------

namespace {

// The tree nodes the list's rows were copied from (the rows of a node's
// children keep their order).
QList<TTreeListNode *> SourcesOfRows(TTreeListNode *parent, const QList<TTreeListNode *> &rows) {
  QList<TTreeListNode *> sources;
  for (TTreeListNode *row : rows)
    if (parent && row->Index() < parent->Count() &&
        parent->Items(row->Index())->Text() == row->Text())
      sources << parent->Items(row->Index());
  return sources;
}

} // namespace

void TfmBaseDBExplorer::aEditObjectsExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focusedNode = tree ? tree->FocusedNode() : nullptr;
  TTreeListNode *focusedRow = FtlAssistant->FocusedNode();
  if (!focusedNode || !focusedRow)
    return;
  QList<TTreeListNode *> rows = FtlAssistant->SelectedNodes();
  const int category = GetNodeCategory(focusedNode);
  TBaseServer *server = Server();
  // Favorites are edited one at a time, through the focused row only. The row leads to its node in
  // the current tree and from there to the node in the main tree, which is the one edited; the
  // favorites are saved only if EditFavorite reports success.
  if (category == 187) {
    if (!IsFavoriteQueryImage(focusedRow->ImageIndex()))
      return;
    const QList<TTreeListNode *> sources = SourcesOfRows(focusedNode, {focusedRow});
    TTreeListNode *main = sources.isEmpty() ? nullptr : TabNodeToMainTreeNode(sources.first());
    try {
      if (main && FFavorites->EditFavorite(main, QString(), QString(), fsRegistry, false))
        FFavorites->SaveRegistryFavorites(NodeDatabase(main));
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
    return;
  }
  if (IsScriptCategory(category)) {
    if (rows.size() < 2)
      rows = {focusedRow};
    for (TTreeListNode *source : SourcesOfRows(focusedNode, rows))
      EditNode(source);
    // For these two categories the folder of type 170 in the main tree is filled again after
    // editing, provided that the focused node has a database and the folder exists.
    if (OneOf(category, {374, 375}))
      if (TManagerDatabase *db = NodeDatabase(focusedNode))
        if (TTreeListNode *root = GetObjectRootNode(FMainTree, db, 170, QString()))
          FillUserFolder(root, 170, db);
    return;
  }
  // Tells whether a row's object can be edited; with nonModal set, its editor must also be one
  // that doesn't block the others.
  auto editable = [server](TTreeListNode *row, bool nonModal) {
    const int image = row->ImageIndex();
    return (server->IsSubObject(image) || server->IsDBObject(image)) &&
           (!nonModal || server->IsObjEditorNonModal(image)) &&
           server->IsObjectEditable(ExplorerNode(row));
  };
  bool all = !rows.isEmpty();
  for (TTreeListNode *row : rows)
    all = all && editable(row, true);
  if (rows.isEmpty())
    all = editable(focusedRow, false);
  // The selected rows are opened together only if every one of them passed the test. If one of
  // three fails, just the focused row's object is opened.
  if (all && !rows.isEmpty()) {
    for (TTreeListNode *row : rows)
      if (TExplorerObject *eo = NodeObject(row))
        OpenObject(eo, true);
  } else if (TExplorerObject *eo = NodeObject(focusedRow)) {
    OpenObject(eo, true);
  }
}

void TfmBaseDBExplorer::aDropObjectsExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focusedNode = tree ? tree->FocusedNode() : nullptr;
  TTreeListNode *focusedRow = FtlAssistant->FocusedNode();
  if (!focusedNode || !focusedRow)
    return;
  const int category = GetNodeCategory(focusedNode);
  QList<TTreeListNode *> rows = FtlAssistant->SelectedNodes();
  if (rows.isEmpty())
    rows = {focusedRow};
  if (category == 187 || IsScriptCategory(category)) {
    // The tree's own commands work on its selection: the rows' sources
    // become it for the time of the command.
    const QList<TTreeListNode *> sources =
        SourcesOfRows(focusedNode, category == 187 ? QList<TTreeListNode *>{focusedRow} : rows);
    if (sources.isEmpty())
      return;
    // The old selection has to go first, or the command would also drop nodes that were selected
    // in the tree before. Focus is set before the sources are selected, so that the selection made
    // last is the one the command sees.
    tree->ClearSelectionOfNodes();
    tree->SetFocusedNode(sources.first());
    for (TTreeListNode *source : sources)
      tree->SelectNode(source, true);
    if (category == 187)
      RemoveFavoriteSelection(true);
    else
      DropScripts();
  } else {
    try {
      DropSelNodes(FtlAssistant, true);
    } catch (const std::exception &) {
      ShowError(ExceptionMessage(std::current_exception()));
    }
  }
  // Reached after a caught error as well as after a successful drop; only the early returns above
  // skip it.
  FChangeTimer->start();
}

void TfmBaseDBExplorer::aAddObjectsExecute() {
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *focusedNode = tree ? tree->FocusedNode() : nullptr;
  TTreeListNode *focusedRow = FtlAssistant->FocusedNode();
  // Without a selected row there is nothing to take a type from, so the general command for a new
  // object runs instead.
  if (FtlAssistant->SelectionCount() == 0 || !focusedRow) {
    RunAction(QStringLiteral("aNewObject"));
    return;
  }
  if (focusedNode && GetNodeCategory(focusedNode) == 187) {
    RunAction(QStringLiteral("aCreateFavorite"));
    return;
  }
  TExplorerObject *eo = NodeObject(focusedRow);
  if (!eo)
    return;
  TBaseServer *server = Server();
  // An object without a type of its own, marked by a negative value, takes the row's image index
  // as its type.
  int objectType = eo->ObjType() < 0 ? focusedRow->ImageIndex() : eo->ObjType();
  int subObjectType = -1;
  QString parentName;
  const bool listOfSubObjects = focusedNode && server->IsSubObjFolder(focusedNode->ImageIndex());
  // A sub-object listed among its parent's details is created through the parent: the parent's
  // type and name are passed, with the row's type as the sub-type. When the focused node is itself
  // a folder of sub-objects, the row's type is passed as the main type and the parent name stays
  // empty.
  if (server->IsSubObject(objectType) && !listOfSubObjects) {
    subObjectType = objectType;
    objectType = eo->ParentObjType();
    parentName = eo->ParentDisplayName();
  }
  if (TManagerDatabase *db = eo->Database()) {
    CreateObject(db, objectType, subObjectType, parentName, eo);
    return;
  }
  // An object without a database belongs to a host, so the connection data comes from the focused
  // node. If no host can be found for it, nothing is created.
  QString hostName, hostPort;
  TDBConnectionType connectionType{};
  if (GetNodeHost(focusedNode, hostName, hostPort, connectionType))
    CreateHostObject(hostName, hostPort, connectionType, objectType);
}

void TfmBaseDBExplorer::pmAssistantPopup(TBarPopupMenu *) {
  // The actions are updated first so that the visibility set below is the last word. All three
  // work on the list's rows and are hidden while the memo or the DDL frame takes the list's place.
  UpdateActions();
  const bool list = FtlAssistant->isVisible();
  for (const char *name : {"aEditObjects", "aDropObjects", "aAddObjects"})
    Action(QLatin1String(name))->setVisible(list);
}

// --- showing a table -----------------------------------------------------------------------------

bool TfmBaseDBExplorer::GetTableInAssistant(TManagerDatabase *db, const QString &fullTableName) {
  // Returns true only if a node for the table was found and focused. The name is first resolved to
  // a table and a schema, then searched in the current tree and after that in the main tree.
  if (!db || fullTableName.isEmpty())
    return false;
  TBaseServer *server = Server();
  QString table, schema;
  TMetaDatabase::GetNameParts(fullTableName, table, QStringLiteral("."), schema);
  auto *tables = server->GetItemsByQDOType(1, db);
  if (server->IsSchema(db)) {
    if (schema.isEmpty())
      schema = server->GetDefaultSchema(db);
    // The table's name is compared without regard to case, but the schema has to match exactly.
    bool inSchema = false;
    for (int i = 0; tables && !schema.isEmpty() && i < tables->Count(); ++i) {
      auto *item = tables->Items(i);
      inSchema = inSchema || (item->Name().compare(table, Qt::CaseInsensitive) == 0 &&
                              item->NameSpace() == schema);
    }
    // The table isn't in the given or default schema, so any schema will do. A match in exact case
    // wins over an earlier one that differs in case: for "orders", a list of "Orders" in sales and
    // "orders" in hr gives hr. Without a match the schema stays as it was.
    if (!inSchema) {
      TMetaNamedItem *match = nullptr;
      for (int i = 0; tables && i < tables->Count(); ++i) {
        auto *item = tables->Items(i);
        if (item->Name() == table ||
            (!match && item->Name().compare(table, Qt::CaseInsensitive) == 0))
          match = item;
        if (match && match->Name() == table)
          break;
      }
      if (match)
        schema = match->NameSpace();
    }
  } else if (!schema.isEmpty()) {
    // Without schemas a dot belongs to the table's own name (`a.b`) when
    // the database has a table of that name; otherwise the qualifier can
    // only name the database itself.
    bool whole = false;
    // For "a.b" a table of that full name wins. Failing that, in a database named "a" the search
    // goes on for table "b", while in a database named "x" the method gives up.
    for (int i = 0; tables && i < tables->Count() && !whole; ++i)
      whole = tables->Items(i)->Name().compare(fullTableName, Qt::CaseInsensitive) == 0;
    if (whole)
      table = fullTableName;
    else if (schema.compare(db->Name(), Qt::CaseInsensitive) != 0)
      return false;
    schema.clear();
  }
  auto findIn = [&](TExplorerTree *tree) -> TTreeListNode * {
    TTreeListNode *folder = GetObjectRootNode(tree, db, 1, schema);
    TTreeListNode *container = folder;
    // A tab's tree may list the tables directly, with no folder above them. Its first node, by
    // image and database, shows whether that is so, and the search then runs over the tree's top
    // level.
    if (!container && tree->Count() > 0 && tree->Items(0)->ImageIndex() == 2 &&
        NodeDatabase(tree->Items(0)) == db)
      container = tree->Root();
    TTreeListNode *found = nullptr;
    for (int i = 0; container && i < container->Count(); ++i) {
      TTreeListNode *child = container->Items(i);
      // An exact match ends the search at once, while a match that differs only in case is kept
      // and returned if no exact one follows.
      if (child->Text() == table)
        return child;
      if (!found && child->Text().compare(table, Qt::CaseInsensitive) == 0)
        found = child;
    }
    return found;
  };
  auto show = [this](TTreeListNode *node) {
    FocusAndSelectNode(node);
    raise();
    auto *tree = static_cast<TExplorerTree *>(node->TreeList());
    // Keyboard focus moves only if the tree is the one on display and the window is visible.
    if (tree == CurrentTree() && isVisible())
      tree->setFocus();
  };
  TExplorerTree *current = CurrentTree();
  if (TTreeListNode *node = findIn(current)) {
    show(node);
    return true;
  }
  if (current != FMainTree)
    if (TTreeListNode *node = findIn(FMainTree)) {
      // The group is switched before the node is shown, because show gives the keyboard focus only
      // to the current tree.
      FNavBar->SetActiveGroup(FnbgAllDB);
      show(node);
      return true;
    }
  return false;
}

// Meant to run once, when the action list, the bar manager and the panel's widgets exist: a second
// call would add the menu's items and the signal connections again.
void TfmBaseDBExplorer::CreateAssistantActions() {
  auto add = [this](const char *name, const char *caption, void (TfmBaseDBExplorer::*handler)()) {
    QAction *action = FActionList->AddAction(QLatin1String(name), QLatin1String(caption));
    connect(action, &QAction::triggered, this, handler);
    PopupMenu(QStringLiteral("pmAssistant"))
        ->ItemLinks()
        ->Add(FbmDBExplorer->CreateActionButton(action), false);
  };
  add("aEditObjects", "Edit Objects", &TfmBaseDBExplorer::aEditObjectsExecute);
  add("aDropObjects", "Drop Objects", &TfmBaseDBExplorer::aDropObjectsExecute);
  add("aAddObjects", "Add Objects", &TfmBaseDBExplorer::aAddObjectsExecute);
  PopupMenu(QStringLiteral("pmAssistant"))->OnPopup = [this](TBarPopupMenu *menu) {
    pmAssistantPopup(menu);
  };
  FtlAssistant->SetMultiSelect(true);
  FtlAssistant->SetShowHeader(false);
  FtlAssistant->SetImages(SharedMenuImages());
  FtlAssistant->OnNodeDblClick = [this](TTreeListNode *) { tlAssistantDblClick(); };
  FtlAssistant->OnCustomDrawCell = [this](QPainter *painter, const QStyleOptionViewItem &option,
                                          TTreeListNode *node, int column, bool &done) {
    // Other columns return with done untouched and are drawn as usual. For the first column the
    // normal cell is painted before the extra image, and done then reports it as drawn, so that a
    // second drawing doesn't cover the image.
    if (column != 0)
      return;
    FtlAssistant->DefaultDrawCell(painter, option, FtlAssistant->Model()->IndexOf(node, column));
    tlAssistantDrawExtras(painter, option, node);
    done = true;
  };
  FtlAssistant->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FtlAssistant, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    // The list reports the position relative to its viewport, as Qt's scrolling views do, so the
    // viewport maps it to the screen. The label below has no viewport and maps its own.
    PopupMenu(QStringLiteral("pmAssistant"))->Popup(FtlAssistant->viewport()->mapToGlobal(pos));
  });
  FpaObjects->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FpaObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    PopupMenu(QStringLiteral("pmAssistant"))->Popup(FpaObjects->mapToGlobal(pos));
  });
}
