/*
 * Runs the dialog that adds or edits one table column, around a column editor frame that holds the
 * input. EditField or DesignField loads the column after SetDatabase, and closing with OK goes
 * through done to ApplyOk, which checks the input, saves it into the column object and, outside
 * design mode, commits it. ApplyOk returning false keeps the dialog open. The two show functions
 * at the end wrap this sequence for callers, and the new-column and design flags set while loading
 * decide the path taken on OK.
 */
#include "objecteditors/AddColumnF.h"

#include "appcore/BaseAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "frames/CommonFunx.h"
#include "metadata/MyDefinitionBuilder.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/EditColumnFm.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfmAddColumn::TfmAddColumn(QWidget *owner) : TfmDialog(owner) {
  setObjectName(QStringLiteral("fmAddColumn"));
  setWindowTitle(QStringLiteral("Add Column"));
  FfrmEditColumn = CreateFrame<TfrmEditColumn>(this);
  FfrmOkCancel = CreateFrame<TOkCancelFrame>(this);
  FfrmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(FfrmEditColumn, 1);
  // the button row at the right, as far in as the column frame's boxes
  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 8, 0);
  buttons->addStretch(1);
  buttons->addWidget(FfrmOkCancel);
  layout->addLayout(buttons);
  FfrmOkCancel->buOK()->setDefault(true);
  FfrmEditColumn->OnChange = [this] { UpdateOk(); };
  resize(520, 460);
}

void TfmAddColumn::SetDatabase(TMyDatabase *database) {
  FDatabase = database;
  FfrmEditColumn->SetDatabase(database);
}

// The frame counts the column to follow, so -1 (first) gives index 0 and following column 2 gives
// index 3.
int TfmAddColumn::FieldIndex() const {
  return FfrmEditColumn->InsertAfter() + 1;
}

// As high as the rows of the column's type need: no empty band above the
// buttons. A type with more rows later grows the window by its layout.
void TfmAddColumn::FitHeight() {
  resize(width(), sizeHint().height());
}

// OK needs input that can be saved and differs from what was loaded; the frame's OnChange calls
// this after edits, and both load methods call it once at the start.
void TfmAddColumn::UpdateOk() {
  FfrmOkCancel->buOK()->setEnabled(FfrmEditColumn->IsCanSave() && FfrmEditColumn->IsChanged());
}

bool TfmAddColumn::EditField(const QString &tableName, const QString &fieldName, int insertAfter) {
  FDesignField = false;
  if (!FDatabase)
    return false;
  // The table names are brought up to date before the lookup, so a table created meanwhile can be
  // found.
  FDatabase->Tables()->RefreshNamesIfNeed();
  FTableInfo = FDatabase->Tables()->FindByName(tableName);
  if (!FTableInfo)
    return false;
  FTableInfo->Refresh();
  FNewField = fieldName.isEmpty();
  QString name = fieldName;
  if (FNewField) {
    // The settings object may be absent or its template empty; both cases fall back to the
    // built-in template.
    const QString nameTemplate = GetAppSettings() ? GetAppSettings()->FieldName() : QString();
    name = GenerateUniqueSubObjectName(FTableInfo->Fields(),
                                       nameTemplate.isEmpty() ? QStringLiteral("field[num_for_dup]")
                                                              : nameTemplate,
                                       FTableInfo->Name());
  } else if (!FTableInfo->Fields()->FindByName(fieldName)) {
    return false;
  }
  // A new column has no object yet: ApplyOk inserts it, so a cancelled dialog leaves the table's
  // column list untouched.
  FFieldInfo = FNewField ? nullptr : FTableInfo->Fields()->FindByName(fieldName);
  FfrmEditColumn->EditField(FTableInfo, name, false, FNewField, insertAfter);
  setWindowTitle(FNewField ? QStringLiteral("Add new field")
                           : QStringLiteral("Edit field '%1'").arg(fieldName));
  UpdateOk();
  FitHeight();
  return true;
}

bool TfmAddColumn::DesignField(TMyTable *table, const QString &fieldName, int insertAfter) {
  FDesignField = true;
  FTableInfo = table;
  if (!table)
    return false;
  FNewField = fieldName.isEmpty();
  QString name = fieldName;
  if (FNewField) {
    // Counting starts after the present number of columns: a table with three columns tries field4
    // first, and field5 if that name is taken.
    for (int i = table->Fields()->Count() + 1;; ++i) {
      name = QStringLiteral("field%1").arg(i);
      if (!table->Fields()->FindByName(name))
        break;
    }
  } else if (!table->Fields()->FindByName(fieldName)) {
    return false;
  }
  FFieldInfo = FNewField ? nullptr : table->Fields()->FindByName(fieldName);
  FfrmEditColumn->EditField(table, name, true, FNewField, insertAfter);
  setWindowTitle(FNewField ? QStringLiteral("Add new field")
                           : QStringLiteral("Edit field '%1'").arg(fieldName));
  UpdateOk();
  FitHeight();
  return true;
}

QString TfmAddColumn::ColumnDefinition(TMyField *field) const {
  // Without a database, or without its feature set, the text is built against an empty feature
  // set, so the reference below always has an object to bind to.
  static const TMySQLSupportedFeatures none(0);
  const IMySqlSupportedFeatures &features =
      FDatabase && FDatabase->SupportedFeatures() ? *FDatabase->SupportedFeatures() : none;
  TMyFieldDefOptions options = TMyFieldDefOptions::ForDatabase(FDatabase);
  if (FDatabase)
    options.EscapeMode = FDatabase->EscapeMode();
  return TMyDefinitionBuilder::GetAlterFieldScript(*field, features, options);
}

bool TfmAddColumn::ApplyOk() {
  if (!FTableInfo)
    return false;
  // No change, no statement.
  if (!FNewField && !FfrmEditColumn->IsChanged())
    return true;
  // The check comes before the insertion, so rejected input never puts a column into the table.
  if (!FfrmEditColumn->CheckFieldInfo())
    return false;
  TMyField *field = FFieldInfo;
  if (FNewField)
    field = FTableInfo->Fields()->Insert(FieldIndex());
  // The column as the dialog found it, to tell a box ticked and unticked
  // again from a change.
  const QString before = FNewField ? QString() : ColumnDefinition(field);
  const TMyFieldFlags flagsBefore = FNewField ? TMyFieldFlags(0) : field->Flags();
  if (!FfrmEditColumn->SaveFieldInfo(field)) {
    // A stopped save leaves no pending column behind for the next OK.
    if (FNewField)
      delete field;
    else
      field->Rollback();
    return false;
  }
  // Design mode ends here: the filled column stays in the table object, and no statement is sent.
  if (FDesignField) {
    FFieldInfo = field;
    return true;
  }
  if (!field->Modified() && !FNewField)
    return true;
  // Each condition guards a change that must still reach the server: a new name, a new position,
  // other flags, another definition or a script of more than one line. Only when none of them
  // holds is the edit dropped.
  if (!FNewField && field->Name() == field->GetOldName() && !field->Moved() &&
      field->Flags() == flagsBefore && ColumnDefinition(field) == before &&
      !field->Script().contains(QLatin1Char('\n'))) {
    // The same column in other words (a size the server does not report,
    // say): no statement.
    field->Rollback();
    return true;
  }
  try {
    field->Commit();
  } catch (...) {
    // A new column is freed; the model rolls a changed one back.
    HandleObjectException(std::current_exception(), FNewField ? field : nullptr, FNewField);
    return false;
  }
  // The refresh links are optional callbacks, so they are tested before the call.
  if (TfmDBDependObj::ExplorerLinks().RefreshSubObjects)
    TfmDBDependObj::ExplorerLinks().RefreshSubObjects(FTableInfo->Name(), FDatabase);
  return true;
}

// Closing a changed dialog without OK asks first. Cancel keeps it open, Yes takes the same path as
// OK including its checks, and No closes it without saving.
void TfmAddColumn::done(int result) {
  if (result != mrOk && FfrmEditColumn->IsChanged()) {
    const int answer =
        ConfirmYesNoCancel(QStringLiteral("The column '%1' has been changed. Save changes?")
                               .arg(FfrmEditColumn->edField()->text()));
    if (answer == mrCancel)
      return;
    if (answer == mrYes)
      result = mrOk;
  }
  if (result == mrOk && !ApplyOk())
    return;
  TfmDialog::done(result);
}

void TfmAddColumn::showEvent(QShowEvent *event) {
  TfmDialog::showEvent(event);
  FfrmEditColumn->edField()->setFocus();
}

bool ShowColumnDialog(const QString &tableName, const QString &fieldName,
                      TManagerDatabase *database, int insertPosition) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return false;
  std::unique_ptr<TfmAddColumn> dialog(CreateForm<TfmAddColumn>(QApplication::activeWindow()));
  dialog->SetDatabase(db);
  // Loading reads the table from the server and may throw; the error is reported here, and the
  // caller just gets false.
  try {
    if (!dialog->EditField(tableName, fieldName, insertPosition))
      return false;
  } catch (...) {
    HandleObjectException(std::current_exception());
    return false;
  }
  if (RunModalDialog(dialog.get()) != mrOk)
    return false;
  if (TfmDBDependObj::ExplorerLinks().CascadeRefreshSubObject)
    TfmDBDependObj::ExplorerLinks().CascadeRefreshSubObject(tableName, QString(), 4, nullptr, db);
  return true;
}

int ShowColumnDesignDialog(TMyTable *table, QString &fieldName, TManagerDatabase *database,
                           int insertPosition) {
  std::unique_ptr<TfmAddColumn> dialog(CreateForm<TfmAddColumn>(QApplication::activeWindow()));
  dialog->SetDatabase(qobject_cast<TMyDatabase *>(database));
  if (!dialog->DesignField(table, fieldName, insertPosition))
    return -1;
  if (RunModalDialog(dialog.get()) != mrOk)
    return -1;
  // The name is read back from the edit box while the dialog still exists. On the earlier exits
  // fieldName stays as it was, and -1 cannot be mistaken for a position, since a column placed
  // first returns 0.
  fieldName = dialog->frmEditColumn()->edField()->text().trimmed();
  return dialog->FieldIndex();
}
