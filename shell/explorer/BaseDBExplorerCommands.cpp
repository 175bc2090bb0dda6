// The explorer's operations whose work belongs to windows and commands
// built elsewhere (registration, drop, scripts, favorites, tools): each says
// so through the entry points it would start, and does nothing else here.

#include "shell/explorer/BaseDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "frames/CommonFunx.h"
#include "platform/ui/Splitter.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

// True means refused: the caller has to stop, and the user has already heard the beep.
bool TfmBaseDBExplorer::RefusedWhileRefreshing() {
  // A fill lets window messages run; nothing may change the tree under it.
  if (!FRefreshingTree)
    return false;
  QApplication::beep();
  return true;
}

bool TfmBaseDBExplorer::SaveDesktopOption() const {
  TBaseAppSettings *settings = GetAppSettings();
  // Without application settings the desktop is not saved.
  return settings && settings->EnvPreferences()->SaveDesktop();
}

void TfmBaseDBExplorer::SaveFavoriteObjects(TManagerDatabase *) {}

bool TfmBaseDBExplorer::HasObjectProperties(TTreeListNode *node, TExplorerNodeKind) {
  return node && Server()->HasObjProps(node->ImageIndex());
}

// Only plain items qualify; schema items and sub-items are turned down before the server is asked.
bool TfmBaseDBExplorer::CanDuplicateNode(TTreeListNode *node, TExplorerNodeKind kind) {
  return node && kind == enkItem && Server()->CanDuplicateObject(node->ImageIndex());
}

bool TfmBaseDBExplorer::IsMultiEditAllowed(TExplorerTree *) {
  return true;
}

void TfmBaseDBExplorer::ShowFocusedNodeDetails() {
  // A closed panel is not filled, so moving through the tree costs no lookup of details nobody
  // sees.
  if (!FspBottom || !FspBottom->IsOpened())
    return;
  TExplorerTree *tree = CurrentTree();
  if (TTreeListNode *node = tree ? tree->FocusedNode() : nullptr)
    ShowObjectDetails(node);
}

bool TfmBaseDBExplorer::IsCreateButtonEnabled() {
  return CurrentNodeDB() != nullptr;
}

void TfmBaseDBExplorer::RunDataTransfer(int mode) {
  MissingEntry(QStringLiteral("RunDataTransfer"), QString::number(mode));
}

void TfmBaseDBExplorer::GetNodeDatabaseSuffix(TTreeListNode *node, QString &text) {
  TManagerDatabase *db = NodeDatabase(node);
  // The leading space lets the suffix follow the node's text directly: alias Sales gives "
  // [Sales]". Without a database the text is emptied, whatever it held before.
  text = db ? QStringLiteral(" [") + db->Alias() + QLatin1Char(']') : QString();
}

void TfmBaseDBExplorer::OpenFocusedObject(int mode) {
  MissingEntry(QStringLiteral("OpenFocusedObject"), QString::number(mode));
}

void TfmBaseDBExplorer::GetObjectNodeText(TExplorerObject *object, QString &text) {
  text = object ? object->GetExplorerNodeText() : QString();
}

void TfmBaseDBExplorer::GetNodeParentName(TExplorerObject *object, QString &name) {
  name = object ? object->ParentDisplayName() : QString();
}

void TfmBaseDBExplorer::ShowRegisterDBManagerDialog() {
  MissingEntry(QStringLiteral("ShowRegisterDBManagerDialog"), QString());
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
  return object ? Server()->GetObjectSQLText(object, object->Database(), kind) : QString();
}

int TfmBaseDBExplorer::GetSqlSetForScriptTo(TExplorerObject *) {
  // pmOperationsPopup takes 0 as nothing to script and hides both script entries.
  return 0;
}

void TfmBaseDBExplorer::GetCreateScriptTo(TExplorerObject *object, QString &text) {
  // Cleared first, so that a missing object, or one that is no TMetaObject, leaves an empty script
  // and not the caller's old text.
  text.clear();
  if (TMetaNamedItem *item = object ? object->GetObject() : nullptr)
    if (auto *meta = qobject_cast<TMetaObject *>(item))
      meta->GetCreateSQL(text);
}

void TfmBaseDBExplorer::GetAlterScriptTo(TExplorerObject *, QString &text) {
  text.clear();
}

void TfmBaseDBExplorer::GetDropScriptTo(TExplorerObject *object, QString &text) {
  text.clear();
  // The object is taken as GetObject holds it; there is no lookup through the server here, unlike
  // in ShowObjectText.
  if (TMetaNamedItem *item = object ? object->GetObject() : nullptr)
    if (auto *meta = qobject_cast<TMetaObject *>(item))
      text = meta->GetDropSQL();
}

void TfmBaseDBExplorer::PutScriptTo(const QString &script, int destination) {
  MissingEntry(QStringLiteral("PutScriptTo"), QString::number(destination) + ": " + script);
}

void TfmBaseDBExplorer::DeleteCollectionItem(TMetaNamedItem *) {}

TTreeListNode *TfmBaseDBExplorer::GetHostRootNode(const QString &hostName, const QString &hostPort,
                                                  TDBConnectionType connectionType) {
  // A host is recognized by its caption alone, ignoring case, so host nodes must get their text in
  // the same format or they are not found. The image test keeps out other nodes with an equal
  // text.
  const QString caption = FormatHostDisplayName(hostName, hostPort, connectionType);
  for (int i = 0; i < FMainTree->Count(); ++i)
    if (IsHostImageIndex(FMainTree->Items(i)->ImageIndex()) &&
        FMainTree->Items(i)->Text().compare(caption, Qt::CaseInsensitive) == 0)
      return FMainTree->Items(i);
  return nullptr;
}

// --- the panel under the tree ---------------------------------------------------------

void TfmBaseDBExplorer::ClearAssistant() {
  // Besides emptying both views this goes back to the list view, which matters after a comment or
  // a DDL text was shown.
  FtlAssistant->Clear();
  FmmComment->clear();
  FmmComment->hide();
  FtlAssistant->show();
  FpaObjects->clear();
}

// Fills the panel in one of two ways: for image 2 with a database, a two-column list with a
// header; for other nodes, a plain copy of the child nodes. A null node leaves the panel as it is.
void TfmBaseDBExplorer::ShowChildList(TTreeListNode *node, int image) {
  if (!node)
    return;
  FmmComment->hide();
  FtlAssistant->show();
  FpaObjects->setText(node->Text());
  TExplorerObject *eo = NodeObject(node);
  // Must be matched by the EndUpdate at the end, so a new branch in between may not return early.
  FtlAssistant->BeginUpdate();
  FtlAssistant->Clear();
  if (image == 2 && eo && eo->Database()) {
    // The tag remembers which column layout stands. Going from one node with image 2 to another
    // refills the rows and leaves the columns alone.
    if (FAssistantKindTag != 2) {
      // Only adds what is missing: a list left with one column by the other branch gets one more.
      while (FtlAssistant->ColumnCount() < 2)
        FtlAssistant->CreateColumn();
      CreateAssistantColumns(2);
      FAssistantKindTag = 2;
    }
    FtlAssistant->SetShowHeader(true);
    FillAssistantObjectList(eo->Database(), eo->Name(), 2);
  } else {
    // Makes the next node with image 2 set up its columns again.
    FAssistantKindTag = -1;
    if (FtlAssistant->ColumnCount() == 0)
      FtlAssistant->CreateColumn();
    FtlAssistant->SetShowHeader(false);
    // Copies the children the node has in the tree at this moment; nothing is fetched for it.
    for (int i = 0; i < node->Count(); ++i) {
      TTreeListNode *child = node->Items(i);
      TTreeListNode *row = FtlAssistant->Add();
      row->SetText(child->Text());
      SetNodeImage(row, child->ImageIndex());
    }
  }
  FtlAssistant->EndUpdate();
}

// The common first half of the comment and the DDL view: it switches the panel from the list to
// the text and finds the object. It does not touch the text itself, and the result may be null.
TMetaObject *TfmBaseDBExplorer::ShowObjectText(TTreeListNode *node) {
  TExplorerObject *eo = NodeObject(node);
  TMetaNamedItem *item = eo ? Server()->FindObject(eo, eo->Database()) : nullptr;
  FpaObjects->setText(node ? node->Text() : QString());
  FtlAssistant->hide();
  FmmComment->show();
  return qobject_cast<TMetaObject *>(item);
}

void TfmBaseDBExplorer::ShowObjectComment(TTreeListNode *node) {
  TMetaObject *meta = ShowObjectText(node);
  // Set even without an object, or the text of the previous node would stay under the new title.
  FmmComment->setPlainText(meta ? meta->Comment() : QString());
}

void TfmBaseDBExplorer::ShowObjectDDL(TTreeListNode *node) {
  TMetaObject *meta = ShowObjectText(node);
  QString text;
  if (meta)
    try {
      // Has to come before Definition is read, so that the text is taken from refreshed data. If
      // either call throws, the error message takes the place of the DDL in the panel.
      meta->RefreshIfNeed();
      text = meta->Definition();
    } catch (const std::exception &) {
      text = ExceptionMessage(std::current_exception());
    }
  FmmComment->setPlainText(text);
}
