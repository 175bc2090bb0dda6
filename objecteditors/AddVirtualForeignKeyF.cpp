/*
 * Reuses the foreign key form to edit a key that is described by strings the caller owns. Edit
 * lets Prepare load the strings into the controls, runs the form modally and, on OK, has Collect
 * copy the controls back. The two Show functions differ in the mode alone, which picks the title
 * and decides whether a name is proposed.
 */
#include "objecteditors/AddVirtualForeignKeyF.h"

#include "appcore/MyServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLocalizeUtils.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/OkCancelFr.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TfmAddVirtualForeignKey::TfmAddVirtualForeignKey(QWidget *owner) : TfmAddForeignKey(owner) {
  setObjectName(QStringLiteral("fmAddVirtualForeignKey"));
  paDeleteRule()->hide();
}

bool TfmAddVirtualForeignKey::Prepare(QString &name, const QString &ownColumns,
                                      const QString &refColumns, const QString &refTable,
                                      const QString &refDatabase) {
  TMyDatabase *db = Database();
  // The database and table name must be set before this call. A null database makes Edit return
  // false without showing the form, the same answer the caller gets for a cancel.
  if (!db)
    return false;
  TMyTable *table = db->Tables()->FindByName(TableName());
  const QString quotedTable = QLatin1Char('\'') + TableName() + QLatin1Char('\'');
  // Held while the name, database and table are filled one after another, and released before the
  // column lists are read. The early return stands above it, so it cannot leave the flag set.
  FLockUpdate = true;
  if (Mode() == emAdd) {
    setWindowTitle(GetMessageStringFmt(QStringLiteral("sAddVirtualForeignKeyFor"),
                                       QStringLiteral("Add Virtual Foreign Key For %s"),
                                       {quotedTable}));
    if (table) {
      try {
        // A failed refresh is swallowed, and the name is then proposed from the foreign keys the
        // table object already holds.
        table->Refresh();
      } catch (const std::exception &) {
      }
      QString proposed;
      FormatForeignKeyName(table->Name(), refTable, table->ForeignKeys(), proposed);
      // A proposal of fk_1 becomes vk_fk_1. The string is the caller's own, so in add mode it is
      // replaced here, before OK is pressed.
      name = QStringLiteral("vk_") + proposed;
    }
  } else {
    setWindowTitle(
        GetMessageStringFmt(QStringLiteral("sEditVirtualForeignKeyFor"),
                            QStringLiteral("Edit Virtual Foreign Key %s For %s"),
                            {QLatin1Char('\'') + name + QLatin1Char('\''), quotedTable}));
  }
  // Relies on the order of the enum: a mode whose result may be confirmed has to stand before
  // emView.
  frmOkCancel()->buOK()->setEnabled(Mode() < emView);
  edName()->setText(name);
  // The order counts: tables are filled once the database is set, and fields once the table is
  // chosen. A table that is not in the list gives index -1, which selects nothing.
  cbForeignDatabase()->setCurrentText(refDatabase);
  FillForeignTables();
  cbForeignTable()->setCurrentIndex(cbForeignTable()->findText(refTable));
  FillForeignFields();
  FLockUpdate = false;
  // a name may hold a comma: the lists are comma text
  dlFields()->ReadRightList(CommaTextToStrings(ownColumns));
  dlForeignFields()->ReadRightList(CommaTextToStrings(refColumns));
  // Comes last, because filling the controls is not a change made by the user.
  SetIsChanged(false);
  return true;
}

void TfmAddVirtualForeignKey::Collect(QString &name, QString &ownColumns, QString &refColumns,
                                      QString &refTable, QString &refDatabase) const {
  name = edName()->text();
  ownColumns = StringsToCommaText(RightItems(dlFields()));
  refDatabase = cbForeignDatabase()->currentText();
  refTable = cbForeignTable()->currentText();
  refColumns = StringsToCommaText(RightItems(dlForeignFields()));
}

bool TfmAddVirtualForeignKey::Edit(QString &name, QString &ownColumns, bool readOnly,
                                   QString &refColumns, QString &refTable, QString &refDatabase) {
  // Overrides the mode set earlier, so Prepare uses the edit title and disables OK.
  if (readOnly)
    SetMode(emView);
  if (!Prepare(name, ownColumns, refColumns, refTable, refDatabase))
    return false;
  if (RunModalDialog(this) != mrOk)
    return false;
  // Reached on OK only, so after a cancel the column, table and database strings are as they were
  // passed in.
  Collect(name, ownColumns, refColumns, refTable, refDatabase);
  return true;
}

namespace {

bool RunVirtual(TForeignEditMode mode, TManagerDatabase *database, QString &name,
                const QString &tableName, QString &refColumns, QString &refTable,
                QString &refDatabase, QString &ownColumns) {
  auto *dialog = CreateForm<TfmAddVirtualForeignKey>(QApplication::activeWindow());
  // The cast gives null for a database of another class, which Prepare then turns down.
  dialog->SetDatabase(qobject_cast<TMyDatabase *>(database));
  dialog->SetTableName(tableName);
  dialog->SetMode(mode);
  const bool result = dialog->Edit(name, ownColumns, false, refColumns, refTable, refDatabase);
  dialog->Free();
  return result;
}

} // namespace

bool ShowAddVirtualForeignKeyDialog(TManagerDatabase *database, QString &name,
                                    const QString &tableName, QString &refColumns,
                                    QString &refTable, QString &refDatabase, QString &ownColumns) {
  return RunVirtual(emAdd, database, name, tableName, refColumns, refTable, refDatabase,
                    ownColumns);
}

bool ShowEditVirtualForeignKeyDialog(TManagerDatabase *database, QString &name,
                                     const QString &tableName, QString &refColumns,
                                     QString &refTable, QString &refDatabase, QString &ownColumns) {
  return RunVirtual(emEdit, database, name, tableName, refColumns, refTable, refDatabase,
                    ownColumns);
}
