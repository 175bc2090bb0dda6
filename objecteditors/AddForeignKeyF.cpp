/*
 * Runs the dialog that adds, edits or shows a foreign key, or only collects its parameters. A
 * caller sets the database, then the table, and then one of the Prepare methods loads the boxes
 * and sets the mode; the foreign database, table and field lists each depend on the one before. On
 * OK, done calls SaveForeignKey where the dialog commits the key itself, and a failed save keeps
 * the window open. FLockUpdate marks changes made by the code, so that the signal handlers neither
 * refill lists nor count them as user edits.
 */
#include "objecteditors/AddForeignKeyF.h"

#include "appcore/MyServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLocalizeUtils.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/TablePartRoutines.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"
#include "sqllang/SqlTextRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int ForeignKeySubitemType = 7;

TExtraDualList *PairList(const QString &name, const QString &title, QWidget *parent) {
  auto *list = new TExtraDualList(parent);
  list->setObjectName(name);
  list->SetLeftCaption(title);
  list->SetRightCaption(QStringLiteral("Selected fields"));
  list->SetVisibleBtns(btAddSelected | btRemoveSelected);
  list->SetCenterAlign(true);
  list->SetImages(SharedMenuImages());
  return list;
}

// Column lists travel as comma text, where a name holding a comma, a blank
// or a double quote stands in double quotes (read by CommaTextToNames).
QString CommaNamesText(const QStringList &names) {
  // Each name is converted on its own and then joined with a comma and a blank, so the columns id
  // and "my col" travel as id, "my col" with the quotes only around the second.
  QStringList items;
  for (const QString &name : names)
    items << StringsToCommaText({name});
  return items.join(QStringLiteral(", "));
}

// The first column of every row of a statement's answer.
QStringList FirstColumn(TMyDatabase *db, const QString &sql) {
  QStringList out;
  // A failing statement throws out of here, and the Fill methods that call this turn it into a
  // message. A row without values gives an empty name, because value(0) tolerates a missing entry.
  const TMyRows rows = db->ReadRows(sql);
  for (const QStringList &row : rows.Rows)
    out << row.value(0).trimmed();
  return out;
}

} // namespace

TfmAddForeignKey::TfmAddForeignKey(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmAddForeignKey"));
  setWindowTitle(QStringLiteral("Add Foreign Key"));
  AssignHelpContext(5461);
  auto *layout = new QVBoxLayout(this);
  auto *head = new QFormLayout;
  FedTableName = new QLineEdit(this);
  FedTableName->setObjectName(QStringLiteral("edTableName"));
  FedTableName->setEnabled(false);
  auto *laTableName = new QLabel(QStringLiteral("Table name"), this);
  laTableName->setBuddy(FedTableName);
  head->addRow(laTableName, FedTableName);
  layout->addLayout(head);

  FpaName = new QWidget(this);
  FpaName->setObjectName(QStringLiteral("paName"));
  auto *nameRow = new QFormLayout(FpaName);
  nameRow->setContentsMargins(0, 0, 0, 0);
  FedName = new QLineEdit(FpaName);
  FedName->setObjectName(QStringLiteral("edName"));
  FedName->setMaxLength(64);
  auto *laName = new QLabel(QStringLiteral("Foreign key name"), FpaName);
  laName->setBuddy(FedName);
  nameRow->addRow(laName, FedName);
  layout->addWidget(FpaName);

  auto *refs = new QFormLayout;
  auto *databases = new TPopupComboBox(this);
  databases->setObjectName(QStringLiteral("cbForeignDatabase"));
  databases->setEditable(true);
  // The database and table lists are filled through the popup hook, so building the dialog sends
  // no query.
  databases->OnInitPopup = [this] { FillForeignDatabases(); };
  FcbForeignDatabase = databases;
  auto *laDatabase = new QLabel(QStringLiteral("Foreign &database"), this);
  laDatabase->setBuddy(FcbForeignDatabase);
  refs->addRow(laDatabase, FcbForeignDatabase);
  auto *tables = new TPopupComboBox(this);
  tables->setObjectName(QStringLiteral("cbForeignTable"));
  tables->OnInitPopup = [this] { FillForeignTables(); };
  FcbForeignTable = tables;
  auto *laTable = new QLabel(QStringLiteral("&Foreign table name"), this);
  laTable->setBuddy(FcbForeignTable);
  refs->addRow(laTable, FcbForeignTable);
  layout->addLayout(refs);

  auto *lists = new QGridLayout;
  FdlFields = PairList(QStringLiteral("dlFields"), QStringLiteral("Table fields"), this);
  FdlForeignFields =
      PairList(QStringLiteral("dlForeignFields"), QStringLiteral("Foreign table fields"), this);
  lists->addWidget(FdlFields, 0, 0);
  lists->addWidget(FdlForeignFields, 0, 1);
  layout->addLayout(lists, 1);

  FpaDeleteRule = new QWidget(this);
  FpaDeleteRule->setObjectName(QStringLiteral("paDeleteRule"));
  auto *rules = new QFormLayout(FpaDeleteRule);
  rules->setContentsMargins(0, 0, 0, 0);
  FcbDeleteRule = new QComboBox(FpaDeleteRule);
  FcbDeleteRule->setObjectName(QStringLiteral("cbDeleteRule"));
  FcbUpdateRule = new QComboBox(FpaDeleteRule);
  FcbUpdateRule->setObjectName(QStringLiteral("cbUpdateRule"));
  auto *laDeleteRule = new QLabel(QStringLiteral("On delete rule"), FpaDeleteRule);
  laDeleteRule->setBuddy(FcbDeleteRule);
  auto *laUpdateRule = new QLabel(QStringLiteral("On update rule"), FpaDeleteRule);
  laUpdateRule->setBuddy(FcbUpdateRule);
  rules->addRow(laDeleteRule, FcbDeleteRule);
  rules->addRow(laUpdateRule, FcbUpdateRule);
  // the label column of the separate panels lines up
  const QList<QLabel *> labels{laTableName, laName,       laDatabase,
                               laTable,     laDeleteRule, laUpdateRule};
  int labelWidth = 0;
  for (QLabel *label : labels)
    labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel *label : labels)
    label->setMinimumWidth(labelWidth);
  layout->addWidget(FpaDeleteRule);

  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  FfrmOkCancel->buOK()->setDefault(true);
  layout->addWidget(FfrmOkCancel, 0, Qt::AlignRight);

  // textEdited fires for typing but not for setText, so a generated name never counts as the
  // user's. Once the user has typed a name, SetDefaultName leaves it alone.
  connect(FedName, &QLineEdit::textEdited, this, [this] {
    if (!FLockUpdate)
      FNameChangedByUser = true;
    Changed();
  });
  // A table chosen in the former database means nothing in the new one. Clearing the choice fires
  // the table handler below, which empties the foreign field list as well.
  connect(FcbForeignDatabase, &QComboBox::currentTextChanged, this, [this] {
    if (!FLockUpdate)
      FcbForeignTable->setCurrentIndex(-1);
    Changed();
  });
  // The default name is built from the foreign table's name, so it follows each new choice. Under
  // the lock the fields are not refilled, and the code that holds the lock does that itself where
  // needed.
  connect(FcbForeignTable, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLockUpdate)
      FillForeignFields();
    SetDefaultName();
    Changed();
  });
  connect(FcbDeleteRule, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  connect(FcbUpdateRule, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  for (TExtraDualList *list : {FdlFields, FdlForeignFields}) {
    list->OnAfterAddition = [this](QObject *) { Changed(); };
    list->OnAfterDeletion = [this](QObject *) { Changed(); };
  }
  resize(680, 480);
}

// Filling the boxes from code under the lock leaves the flag alone; the Prepare methods also reset
// it at their end, because some of their steps run unlocked.
void TfmAddForeignKey::Changed() {
  if (!FLockUpdate)
    FIsChanged = true;
}

QString TfmAddForeignKey::OwnDatabaseName() const {
  return FDatabase ? FDatabase->Name() : QString();
}

void TfmAddForeignKey::SetDatabase(TMyDatabase *database) {
  // A repeated database needs no work, but a null one goes on, so that the name panel and the rule
  // boxes are also set up when there is no database.
  if (database == FDatabase && database)
    return;
  FDatabase = database;
  const bool names = TablePartFeatures(database).IsForeignNamesSupported();
  // isHidden tells whether the panel itself was hidden, even before the window is shown, where
  // isVisible would still be false. The panel and the window height change only when the state
  // differs from the wanted one, so repeated calls do not keep shrinking the window.
  if (FpaName->isHidden() != !names) {
    FpaName->setVisible(names);
    // no gap where the name was
    resize(width(), height() + (names ? 1 : -1) * FpaName->sizeHint().height());
  }
  {
    // Without the blocker the text handler would clear the foreign table and mark the key as
    // changed.
    const QSignalBlocker blocker(FcbForeignDatabase);
    FcbForeignDatabase->setCurrentText(OwnDatabaseName());
  }
  FillRules(FcbDeleteRule, 0);
  FillRules(FcbUpdateRule, 1);
}

// Clause 0 stands for the delete rule and 1 for the update rule. The action is stored as item
// data, which RuleOf and SelectRule use instead of the shown text. A clause the server does not
// support leaves the box empty and disabled, and RuleOf then gives myfaRestrict.
void TfmAddForeignKey::FillRules(QComboBox *list, int clause) {
  const QSignalBlocker blocker(list);
  list->clear();
  const IMySqlSupportedFeatures &features = TablePartFeatures(FDatabase);
  const bool enabled = FDatabase && (clause == 0 ? features.IsForeignOnDeleteSupported()
                                                 : features.IsForeignOnUpdateSupported());
  list->setEnabled(enabled);
  if (!enabled)
    return;
  for (TMyForeignAction action : GetSupportedForeignActions(clause, features))
    list->addItem(TMyForeignKey::GetForeignActionAsString(action), int(action));
  list->setCurrentIndex(0);
}

// The database has to be set first, because FillFields looks the table up in it. Setting the same
// name again does nothing, so columns already moved to the right stay there.
void TfmAddForeignKey::SetTableName(const QString &name) {
  if (name == FTableName)
    return;
  FTableName = name;
  FedTableName->setText(name);
  FillFields();
  SetDefaultName();
}

void TfmAddForeignKey::FillFields() {
  FdlFields->BeginUpdate();
  FdlFields->Clear();
  TMyTable *table = FDatabase && !FTableName.trimmed().isEmpty()
                        ? FDatabase->Tables()->FindByName(FTableName)
                        : nullptr;
  if (table) {
    try {
      table->Refresh();
    } catch (const std::exception &) {
      // the columns known so far
    }
    for (int i = 0; i < table->Fields()->Count(); ++i)
      FdlFields->AddItemToLeft(table->Fields()->GetItems(i)->Name(), 4, i);
  }
  FdlFields->EndUpdate();
}

void TfmAddForeignKey::FillForeignDatabases() {
  // The former lock state is saved and put back instead of simply cleared; FillForeignTables does
  // the same because PrepareAddEx and PrepareEdit call it while they hold the lock.
  const bool locked = FLockUpdate;
  FLockUpdate = true;
  const QString text = FcbForeignDatabase->currentText();
  FcbForeignDatabase->clear();
  if (FDatabase) {
    try {
      FcbForeignDatabase->addItems(FirstColumn(FDatabase, QStringLiteral("SHOW DATABASES")));
    } catch (...) {
      ShowErrorMessage(GetMessageString(QStringLiteral("sCannotObtainDatabases"),
                                        QStringLiteral("Can't obtain database list from the "
                                                       "server.")) +
                       QStringLiteral("\r\n") + ExceptionMessage(std::current_exception()));
    }
  }
  // Clearing an editable box also wipes its text, so the typed name is put back even when the
  // server does not list it or the query failed.
  FcbForeignDatabase->setCurrentText(text);
  FLockUpdate = locked;
}

void TfmAddForeignKey::FillForeignTables() {
  const bool locked = FLockUpdate;
  FLockUpdate = true;
  const QString text = FcbForeignTable->currentText();
  FcbForeignTable->clear();
  const QString foreign = FcbForeignDatabase->currentText().trimmed();
  if (FDatabase) {
    // Tables of the own database come from the model, while those of another database have to be
    // asked from the server. An empty database box counts as the own one.
    if (!foreign.isEmpty() && foreign != OwnDatabaseName()) {
      try {
        FcbForeignTable->addItems(FirstColumn(
            FDatabase, QStringLiteral("SHOW TABLES FROM ") +
                           QuoteMySqlIdentifierIfNeeded(foreign, FDatabase->UseQuotes())));
      } catch (...) {
        ShowErrorMessage(GetMessageString(QStringLiteral("sCannotObtainTables"),
                                          QStringLiteral("Can't obtain table list from the "
                                                         "foreign database.")) +
                         QStringLiteral("\r\n") + ExceptionMessage(std::current_exception()));
      }
    } else {
      TMyTables *tables = FDatabase->Tables();
      tables->RefreshNamesIfNeed();
      for (int i = 0; i < tables->Count(); ++i)
        FcbForeignTable->addItem(tables->GetItems(i)->Name());
    }
  }
  // findText gives -1 for a table that is not in the new list, which leaves nothing selected.
  // Selecting under the lock keeps the field list as it is, so opening the popup does not undo
  // columns already picked.
  FcbForeignTable->setCurrentIndex(FcbForeignTable->findText(text));
  FLockUpdate = locked;
}

void TfmAddForeignKey::FillForeignFields() {
  FdlForeignFields->BeginUpdate();
  FdlForeignFields->Clear();
  const QString table = FcbForeignTable->currentText().trimmed();
  // With no table selected the list just stays empty; this is how dropping the table choice clears
  // the fields.
  if (FDatabase && FcbForeignTable->currentIndex() >= 0 && !table.isEmpty()) {
    const bool quotes = FDatabase->UseQuotes();
    QString sql =
        QStringLiteral("SHOW COLUMNS FROM ") + QuoteMySqlIdentifierIfNeeded(table, quotes);
    // The database clause is added only for a foreign one: table orders in database shop gives
    // SHOW COLUMNS FROM orders FROM shop, and in the own database the statement ends after orders.
    const QString foreign = FcbForeignDatabase->currentText().trimmed();
    if (!foreign.isEmpty() && foreign != OwnDatabaseName())
      sql += QStringLiteral(" FROM ") + QuoteMySqlIdentifierIfNeeded(foreign, quotes);
    try {
      const QStringList columns = FirstColumn(FDatabase, sql);
      for (int i = 0; i < columns.size(); ++i)
        FdlForeignFields->AddItemToLeft(columns[i], 4, i);
    } catch (...) {
      ShowErrorMessage(GetMessageString(QStringLiteral("sCannotObtainColumns"),
                                        QStringLiteral("Can't obtain field list from the foreign "
                                                       "table.")) +
                       QStringLiteral("\r\n") + ExceptionMessage(std::current_exception()));
    }
  }
  FdlForeignFields->EndUpdate();
}

void TfmAddForeignKey::SetDefaultName() {
  // A name is proposed only for a new key, outside a locked fill, and until the user types one; an
  // existing key's name is never replaced.
  if (FMode != emAdd || FLockUpdate || FNameChangedByUser || !FDatabase)
    return;
  TMyTable *table = FDatabase->Tables()->FindByName(FedTableName->text());
  if (!table)
    return;
  try {
    table->Refresh();
  } catch (const std::exception &) {
    // the names known so far still make the name unique
  }
  QString name;
  // The table's existing keys are passed along so that the proposed name can avoid theirs, which
  // is why the table is refreshed just before.
  FormatForeignKeyName(table->Name(), FcbForeignTable->currentText(), table->ForeignKeys(), name);
  const QSignalBlocker blocker(FedName);
  FedName->setText(name);
}

void TfmAddForeignKey::PrepareAdd() {
  // The mode comes first, because SetDefaultName does nothing unless it is emAdd.
  FMode = emAdd;
  setWindowTitle(GetMessageStringFmt(QStringLiteral("sAddForeignKeyFor"),
                                     QStringLiteral("Add Foreign Key For %s"),
                                     {QLatin1Char('\'') + FTableName + QLatin1Char('\'')}));
  SetDefaultName();
  FIsChanged = false;
}

bool TfmAddForeignKey::Add() {
  PrepareAdd();
  return RunModalDialog(this) == mrOk;
}

void TfmAddForeignKey::PrepareAddEx(const TForeignKeyParams &params) {
  FMode = emAdd;
  setWindowTitle(GetMessageStringFmt(QStringLiteral("sAddForeignKeyFor"),
                                     QStringLiteral("Add Foreign Key For %s"),
                                     {QLatin1Char('\'') + FTableName + QLatin1Char('\'')}));
  // Under the lock, selecting the table neither loads the fields nor proposes a name, so both are
  // done explicitly: the fields before columns are moved, the name once the lock is off.
  FLockUpdate = true;
  FcbForeignDatabase->setCurrentText(OwnDatabaseName());
  FillForeignTables();
  FcbForeignTable->setCurrentIndex(FcbForeignTable->findText(params.RefTableName));
  if (FcbForeignTable->currentIndex() >= 0)
    FillForeignFields();
  // Names can be moved only after both left lists are filled. They go in the given order, because
  // a foreign key pairs its columns by position: a, b referencing x, y means a to x and b to y.
  for (const QString &name : CommaTextToNames(params.FieldNames))
    FdlFields->MoveToRight(name);
  for (const QString &name : CommaTextToNames(params.RefFieldNames))
    FdlForeignFields->MoveToRight(name);
  FLockUpdate = false;
  SelectRule(FcbDeleteRule, params.DeleteRule);
  SelectRule(FcbUpdateRule, params.UpdateRule);
  SetDefaultName();
  // Selecting the rules above runs unlocked and may set the flag, so it is cleared last; otherwise
  // closing an untouched dialog would ask about changes.
  FIsChanged = false;
}

bool TfmAddForeignKey::AddEx(TForeignKeyParams &params) {
  PrepareAddEx(params);
  if (RunModalDialog(this) != mrOk)
    return false;
  // The caller's parameters are overwritten only after OK; a cancelled dialog leaves them as they
  // came in.
  params = ChosenParams();
  return true;
}

TForeignKeyParams TfmAddForeignKey::ChosenParams() const {
  TForeignKeyParams params;
  params.FieldNames = CommaNamesText(RightItems(FdlFields));
  params.RefDatabaseName = OwnDatabaseName();
  params.RefTableName =
      FcbForeignTable->currentIndex() >= 0 ? FcbForeignTable->currentText() : QString();
  params.RefFieldNames = CommaNamesText(RightItems(FdlForeignFields));
  params.DeleteRule = RuleOf(FcbDeleteRule);
  params.UpdateRule = RuleOf(FcbUpdateRule);
  return params;
}

bool TfmAddForeignKey::PrepareEdit(const QString &keyName, bool readOnly) {
  // An empty key name is let through for viewing only, and the lookup below must still find a key
  // for it.
  if (!FDatabase || FTableName.trimmed().isEmpty() || (keyName.trimmed().isEmpty() && !readOnly))
    return false;
  // The name under which the key was opened is kept apart from the edit box, so SaveForeignKey
  // still finds the key after the user has renamed it.
  FKeyName = keyName;
  TMyTable *table = FDatabase->Tables()->FindByName(FTableName);
  if (!table)
    return false;
  table->Refresh();
  TMyForeignKey *key = table->ForeignKeys()->FindByName(keyName);
  if (!key)
    return false;
  FMode = readOnly ? emView : emEdit;
  const QString quotedKey = QLatin1Char('\'') + keyName + QLatin1Char('\'');
  const QString quotedTable = QLatin1Char('\'') + FTableName + QLatin1Char('\'');
  setWindowTitle(readOnly ? GetMessageStringFmt(QStringLiteral("sViewForeignKeyFor"),
                                                QStringLiteral("View Foreign Key %s For %s"),
                                                {quotedKey, quotedTable})
                          : GetMessageStringFmt(QStringLiteral("sEditForeignKeyFor"),
                                                QStringLiteral("Edit Foreign Key %s For %s"),
                                                {quotedKey, quotedTable}));
  // In view mode OK stays disabled, and done saves nothing for that mode.
  FfrmOkCancel->buOK()->setEnabled(FMode == emEdit);
  FLockUpdate = true;
  FedName->setText(key->Name());
  // The model stores an empty database name for a reference inside the own database, so the box
  // gets the real name; SaveForeignKey turns it back.
  FcbForeignDatabase->setCurrentText(key->RefDatabaseName().isEmpty() ? OwnDatabaseName()
                                                                      : key->RefDatabaseName());
  FillForeignTables();
  FcbForeignTable->setCurrentIndex(FcbForeignTable->findText(key->RefTableName()));
  // A key whose referenced table is not in the list cannot be shown properly, so the load fails.
  // The lock is released first, or later edits would go unnoticed.
  if (FcbForeignTable->currentIndex() < 0) {
    FLockUpdate = false;
    return false;
  }
  FLockUpdate = false;
  // The table was selected under the lock, so its handler loaded no fields; they must be in the
  // left list before the key's columns can be moved.
  FillForeignFields();
  for (const QString &name : key->FieldNames())
    FdlFields->MoveToRight(name);
  for (const QString &name : key->RefFieldNames())
    FdlForeignFields->MoveToRight(name);
  if (FcbDeleteRule->count() > 0)
    SelectRule(FcbDeleteRule, key->DeleteAction());
  if (FcbUpdateRule->count() > 0)
    SelectRule(FcbUpdateRule, key->UpdateAction());
  // Moving the columns and selecting the rules count as changes, so the flag is reset once
  // everything is loaded.
  FIsChanged = false;
  return true;
}

bool TfmAddForeignKey::Edit(const QString &keyName, bool readOnly) {
  if (!PrepareEdit(keyName, readOnly))
    return false;
  return RunModalDialog(this) == mrOk;
}

// Names come back in the order of the right-hand list, and that order pairs the own columns with
// the referenced ones.
QStringList TfmAddForeignKey::RightItems(const TExtraDualList *list) const {
  QStringList names;
  TTreeList *right = list->RightListView();
  for (int i = 0; i < right->Count(); ++i)
    names << right->Items(i)->Texts(0);
  return names;
}

TMyForeignAction TfmAddForeignKey::RuleOf(const QComboBox *list) {
  // A box without a selection, such as one disabled for an unsupported clause, stands for
  // myfaRestrict.
  return list->currentIndex() >= 0 ? TMyForeignAction(list->currentData().toInt()) : myfaRestrict;
}

void TfmAddForeignKey::SelectRule(QComboBox *list, TMyForeignAction rule) {
  // A rule the box does not offer falls back to its first entry, and an empty box stays without a
  // selection.
  const int at = list->findData(int(rule));
  list->setCurrentIndex(at >= 0 ? at : (list->count() > 0 ? 0 : -1));
}

// MySQL needs an index on the referenced columns, so this offers to create one before the key is
// committed. Declining, or a failure to create it, does not stop the save: the key is still sent,
// and the server decides.
void TfmAddForeignKey::EnsureReferencedKey(TMyTable *table, const QStringList &columns) {
  if (columns.isEmpty())
    return;
  try {
    table->RefreshIfNeed();
  } catch (const std::exception &) {
  }
  if (table->Indices()->FindByFieldNames(columns))
    return;
  if (MessageDlgEx(GetMessageStringFmt(
                       QStringLiteral("sTableFieldsNotKey"),
                       QStringLiteral(
                           "Selected fields of the `%s` table are not key fields. Create new key?"),
                       {table->Name()}),
                   mtConfirmation, mbYesNo, 0) != mrYes)
    return;
  auto *index = qobject_cast<TMyIndex *>(table->Indices()->Add());
  // The guard turns null if the index object is deleted during the commit, so the error handler is
  // asked to free it only while it still exists.
  QPointer<TMyIndex> guard(index);
  QList<TMyIndexPart> parts;
  for (const QString &column : columns) {
    TMyIndexPart part;
    part.FieldName = column;
    parts << part;
  }
  index->SetParts(parts);
  try {
    index->Commit();
  } catch (...) {
    HandleObjectException(std::current_exception(), guard.data(), bool(guard));
  }
}

// Adds the saved definition as a fresh key and commits it. On failure the unfinished object is
// removed from the model, and the error goes on to SaveForeignKey, which reports it.
void TfmAddForeignKey::RestoreForeignKey(TMyTable *table, TMyForeignKey *saved) {
  auto *key = qobject_cast<TMyForeignKey *>(table->ForeignKeys()->Add());
  QPointer<TMyForeignKey> guard(key);
  key->Assign(saved);
  try {
    key->Commit();
  } catch (...) {
    if (guard)
      delete guard.data();
    throw;
  }
}

bool TfmAddForeignKey::SaveForeignKey() {
  TMyTable *table = FDatabase && !FTableName.trimmed().isEmpty()
                        ? FDatabase->Tables()->FindByName(FTableName)
                        : nullptr;
  if (!table)
    return true;
  table->Refresh();
  const bool isNew = FMode == emAdd;
  // After the refresh the key is fetched anew by the name it was opened under, not by the text in
  // the name box, which may already hold a new one.
  TMyForeignKey *key = isNew ? qobject_cast<TMyForeignKey *>(table->ForeignKeys()->Add())
                             : table->ForeignKeys()->FindByName(FKeyName);
  if (!key)
    return true;
  QPointer<TMyForeignKey> guard(key);
  // The server changes a key by dropping and adding it again; a new
  // definition it refuses must not leave the table without the old key.
  std::unique_ptr<TMyForeignKey> before;
  if (!isNew) {
    // The copy has to be taken before the setters below overwrite the old definition.
    before = std::make_unique<TMyForeignKey>();
    before->Assign(key);
  }
  // The name box is used only where its panel is shown; otherwise the key keeps the name it has in
  // the model.
  if (!FpaName->isHidden())
    key->SetName(FedName->text().trimmed());
  key->SetFieldNames(RightItems(FdlFields));
  // the model leaves the own database out of the reference
  const QString refDatabase = FcbForeignDatabase->currentText().trimmed();
  const bool own = refDatabase.isEmpty() || refDatabase == OwnDatabaseName();
  key->SetRefDatabaseName(own ? QString() : refDatabase);
  key->SetRefTableName(FcbForeignTable->currentText().trimmed());
  key->SetRefFieldNames(RightItems(FdlForeignFields));
  key->SetDeleteAction(RuleOf(FcbDeleteRule));
  key->SetUpdateAction(RuleOf(FcbUpdateRule));
  // Only tables of the own database are in the model, so the index check is limited to them. It
  // comes before the commit, because the key may depend on the index it creates.
  if (own)
    if (TMyTable *referenced = FDatabase->Tables()->FindByName(key->RefTableName()))
      EnsureReferencedKey(referenced, key->RefFieldNames());
  try {
    key->Commit();
  } catch (...) {
    // A new key that failed is handed over to be freed, so the next OK starts with a fresh one; an
    // edited key stays in the model.
    HandleObjectException(std::current_exception(), guard.data(), isNew && guard);
    try {
      // The refresh shows what the server really holds. If the old key fk_a was dropped and its
      // new form refused, fk_a is missing now and is put back from the copy; if it is still
      // listed, nothing is restored.
      table->Refresh();
      if (before && !table->ForeignKeys()->FindByName(before->Name()))
        RestoreForeignKey(table, before.get());
    } catch (...) {
      // A failed restore is reported separately, after the message about the refused change.
      HandleObjectException(std::current_exception(), nullptr, false);
    }
    return false;
  }
  // Observers are told only after a successful commit.
  NotifyTablePartChanged(FTableName, FedName->text().trimmed(), ForeignKeySubitemType, this,
                         FDatabase);
  return true;
}

void TfmAddForeignKey::done(int result) {
  // FormClose: closing by other means asks about changes
  if (result != mrOk && FIsChanged) {
    const int answer = MessageDlgEx(
        GetMessageStringFmt(QStringLiteral("sAskCompileFK"),
                            QStringLiteral("The foreign key '%s' has been changed. Save changes?"),
                            {FedName->text()}),
        mtConfirmation, mbYesNoCancel, 0);
    // Cancel keeps the dialog open. Yes turns the close into an OK and so into a save, and No goes
    // on to close without one.
    if (answer == mrCancel)
      return;
    if (answer == mrYes)
      result = mrOk;
  }
  // The key is saved only where CommitsKey allows it and only when adding or editing; in the other
  // cases OK just closes the dialog and the caller reads the result. A failed save returns before
  // the base call, so the window and its input remain.
  if (result == mrOk && CommitsKey() && (FMode == emAdd || FMode == emEdit) && !SaveForeignKey())
    return;
  TfmDialog::done(result);
}

// --- show routines -------------------------------------------------------------

namespace {

// Shared frame of the show functions: it creates the dialog, sets the database before the table as
// SetTableName requires, and leaves the rest to the given function. That function must take out
// all it needs, since the dialog is freed right after it.
template <class TRun>
bool RunForeignKeyDialog(const QString &tableName, TManagerDatabase *database, TRun run) {
  auto *dialog = CreateForm<TfmAddForeignKey>(QApplication::activeWindow());
  // A database of another kind becomes null here; the dialog then has no columns to offer, and
  // PrepareEdit refuses to open a key.
  dialog->SetDatabase(qobject_cast<TMyDatabase *>(database));
  dialog->SetTableName(tableName);
  const bool result = run(dialog);
  dialog->Free();
  return result;
}

} // namespace

bool ShowAddForeignKeyDialog(const QString &tableName, TManagerDatabase *database) {
  return RunForeignKeyDialog(tableName, database,
                             [](TfmAddForeignKey *dialog) { return dialog->Add(); });
}

bool ShowAddForeignKeyParamsDialog(const QString &tableName, TManagerDatabase *database, QString &,
                                   TForeignKeyParams &params) {
  // The parameters are captured by reference, so AddEx reads the caller's values as the starting
  // choice and writes the confirmed ones straight back.
  return RunForeignKeyDialog(tableName, database,
                             [&params](TfmAddForeignKey *dialog) { return dialog->AddEx(params); });
}

bool ShowForeignKeyDialog(const QString &tableName, TManagerDatabase *database,
                          const QString &keyName, bool readOnly) {
  // False covers both a key that could not be loaded and a dialog closed without OK.
  return RunForeignKeyDialog(tableName, database, [&](TfmAddForeignKey *dialog) {
    return dialog->Edit(keyName, readOnly);
  });
}
