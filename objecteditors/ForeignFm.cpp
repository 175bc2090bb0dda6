/*
 * Shows a table's foreign keys as grid rows and passes the new, edit and drop commands to the
 * shared routines for table parts. FillItems fetches the table, keeps its key list in FForeignKeys
 * and lets FillSubitemRows ask for one row at a time. Keys are edited and dropped by name, so
 * where the server's foreign keys have no names the name column is hidden and both commands are
 * disabled.
 */
#include "objecteditors/ForeignFm.h"

#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/TreeList.h"

#include <QAction>

TForeignFrame::TForeignFrame(QWidget *parent) : TfrmSubitemList(parent) {
  setObjectName(QStringLiteral("ForeignFrame"));
  CreateNameColumn(QStringLiteral("Key Name"));
  tlItems()->CreateColumn(QStringLiteral("Field Names"));
  tlItems()->CreateColumn(QStringLiteral("Foreign Database Name"));
  tlItems()->CreateColumn(QStringLiteral("Foreign Table Name"));
  tlItems()->CreateColumn(QStringLiteral("Foreign Field Names"));
  tlItems()->CreateColumn(QStringLiteral("Delete Rule"));
  tlItems()->CreateColumn(QStringLiteral("Update Rule"));
  aNewItem()->setText(QStringLiteral("&New Foreign Key..."));
  aNewItem()->setToolTip(QStringLiteral("New Foreign Key"));
  aEditItem()->setText(QStringLiteral("&Edit Foreign Key..."));
  aEditItem()->setToolTip(QStringLiteral("Edit Foreign Key"));
  aDropItem()->setText(QStringLiteral("&Drop Foreign Key"));
  aDropItem()->setToolTip(QStringLiteral("Drop Foreign Key"));
}

void TForeignFrame::SetDatabase(TMyDatabase *database) {
  TfrmSubitemList::SetDatabase(database);
  tlItemsName()->SetVisible(TablePartFeatures(database).IsForeignNamesSupported());
}

// DoEdit finds the key by ItemName(), so a key without a name could not be addressed.
bool TForeignFrame::IsEditEnabled() const {
  return TfrmSubitemList::IsEditEnabled() &&
         TablePartFeatures(Database()).IsForeignNamesSupported();
}

bool TForeignFrame::IsDropEnabled() const {
  return TfrmSubitemList::IsDropEnabled() &&
         TablePartFeatures(Database()).IsForeignNamesSupported();
}

// The strings of a row must follow the column order set in the constructor. Without a table the
// row count is 0, so the row function never runs and never touches the null key list.
void TForeignFrame::FillItems(bool refresh) {
  TMyTable *table = SubitemTable(this, refresh);
  FForeignKeys = table ? table->ForeignKeys() : nullptr;
  // A key that names no referenced database is shown with the current database's name.
  const QString own = Database() ? Database()->Name() : QString();
  // an action the model does not know shows as the server wrote it
  auto action = [](const QString &text, TMyForeignAction value) {
    // The server's own text goes first; the enum value is turned into text only when that is
    // empty.
    return text.isEmpty() ? TMyForeignKey::GetForeignActionAsString(value) : text;
  };
  FillSubitemRows(this, FForeignKeys ? FForeignKeys->Count() : 0, [&](int i) {
    TMyForeignKey *key = FForeignKeys->GetItems(i);
    return QStringList{key->Name(),
                       key->FieldNames().join(QStringLiteral(", ")),
                       key->RefDatabaseName().isEmpty() ? own : key->RefDatabaseName(),
                       key->RefTableName(),
                       key->RefFieldNames().join(QStringLiteral(", ")),
                       action(key->DeleteActionText(), key->DeleteAction()),
                       action(key->UpdateActionText(), key->UpdateAction())};
  });
}

// The dialog's result goes through SubitemChanged, as it does for DoEdit, so both report a change
// in the same way.
bool TForeignFrame::DoAdd() {
  return SubitemChanged(this, ShowAddForeignKeyDialog(TableName(), Database()));
}

bool TForeignFrame::DoEdit() {
  return SubitemChanged(this, ShowForeignKeyDialog(TableName(), Database(), ItemName(), false));
}

bool TForeignFrame::DoDrop() {
  return DropSubitems(this);
}

// Runs the base class first, then puts the current key's name into the captions. Both drop
// captions are built here, the one naming the key and the one for a selection, and
// SubitemDropCaption picks between them.
void TForeignFrame::UpdateItemActions() {
  TfrmSubitemList::UpdateItemActions();
  aEditItem()->setText(GetMessageStringFmt(QStringLiteral("sEditForeignKey"),
                                           QStringLiteral("Edit Foreign Key %s..."), {ItemName()}));
  aDropItem()->setText(
      SubitemDropCaption(this,
                         GetMessageStringFmt(QStringLiteral("sDropForeignKey"),
                                             QStringLiteral("Drop Foreign Key %s"), {ItemName()}),
                         GetMessageString(QStringLiteral("sDropSelectedForeignKeys"),
                                          QStringLiteral("Drop Selected Foreign Key(s)"))));
}

TForeignFrame *CreateForeignFrame(TForeignFrame *&frame, QWidget *owner, QWidget *parent,
                                  TBarManager *barManager, const QString &tableName,
                                  TMyDatabase *database) {
  return CreateSubitemListFrame(frame, owner, barManager, tableName, database, parent);
}

void TForeignFrame::ExportMetadata() {
  ExportSubitemList(this,
                    GetMessageString(QStringLiteral("sExportForeignFrom"),
                                     QStringLiteral("Export foreign keys from [%s]")),
                    QStringLiteral("_foreignkeys"));
}
