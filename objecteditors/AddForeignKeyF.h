#pragma once

// The dialog that adds, edits or shows one foreign key of a table and
// commits it at once: own columns paired with the columns of a table of
// this or another database, and the ON DELETE / ON UPDATE rules. The
// designer uses it with preset values and reads back what was chosen.

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "shell/DialogF.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class TExtraDualList;
class TManagerDatabase;
class TOkCancelFrame;

enum TForeignEditMode { emAdd, emEdit, emView };

struct TForeignKeyParams {
  // Comma text: a name holding a comma, a blank or a double quote stands in
  // double quotes.
  QString FieldNames; // own columns
  QString RefDatabaseName;
  QString RefTableName;
  QString RefFieldNames; // referenced columns, the same way
  TMyForeignAction DeleteRule = myfaRestrict;
  TMyForeignAction UpdateRule = myfaRestrict;
};

class TfmAddForeignKey : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddForeignKey(QWidget *owner = nullptr);

  QLineEdit *edTableName() const { return FedTableName; }
  QWidget *paName() const { return FpaName; }
  QLineEdit *edName() const { return FedName; }
  QComboBox *cbForeignDatabase() const { return FcbForeignDatabase; }
  QComboBox *cbForeignTable() const { return FcbForeignTable; }
  TExtraDualList *dlFields() const { return FdlFields; }
  TExtraDualList *dlForeignFields() const { return FdlForeignFields; }
  QWidget *paDeleteRule() const { return FpaDeleteRule; }
  QComboBox *cbDeleteRule() const { return FcbDeleteRule; }
  QComboBox *cbUpdateRule() const { return FcbUpdateRule; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database);
  QString TableName() const { return FTableName; }
  void SetTableName(const QString &name);
  TForeignEditMode Mode() const { return FMode; }
  void SetMode(TForeignEditMode mode) { FMode = mode; }
  bool IsChanged() const { return FIsChanged; }
  void SetIsChanged(bool value) { FIsChanged = value; }

  // Prepare the dialog; RunModalDialog then shows it. Add, AddEx and Edit
  // do both.
  void PrepareAdd();
  void PrepareAddEx(const TForeignKeyParams &params);
  bool PrepareEdit(const QString &keyName, bool readOnly);
  bool Add();
  bool AddEx(TForeignKeyParams &params);
  bool Edit(const QString &keyName, bool readOnly);
  // What AddEx hands back on OK.
  TForeignKeyParams ChosenParams() const;

  void FillForeignDatabases();
  void FillForeignTables();
  void FillForeignFields();
  void SetDefaultName();
  // Writes the dialog into the key (new in add mode) and commits it; false
  // keeps the dialog open (the error was shown).
  bool SaveForeignKey();
  // Offers an index over the referenced columns when the table has none
  // with exactly these columns in this order.
  void EnsureReferencedKey(TMyTable *table, const QStringList &columns);
  // Adds a key as it was before a change the server refused.
  void RestoreForeignKey(TMyTable *table, TMyForeignKey *saved);

  QString GetLocalizationName() const override { return QStringLiteral("fmAddForeignKey"); }
  void done(int result) override;

protected:
  // The designer's virtual keys never reach the server.
  virtual bool CommitsKey() const { return true; }
  void FillRules(QComboBox *list, int clause);
  QStringList RightItems(const TExtraDualList *list) const;
  void Changed();

  bool FLockUpdate = false;

private:
  void FillFields();
  QString OwnDatabaseName() const;
  static TMyForeignAction RuleOf(const QComboBox *list);
  static void SelectRule(QComboBox *list, TMyForeignAction rule);

  QLineEdit *FedTableName;
  QWidget *FpaName;
  QLineEdit *FedName;
  QComboBox *FcbForeignDatabase;
  QComboBox *FcbForeignTable;
  TExtraDualList *FdlFields;
  TExtraDualList *FdlForeignFields;
  QWidget *FpaDeleteRule;
  QComboBox *FcbDeleteRule;
  QComboBox *FcbUpdateRule;
  TOkCancelFrame *FfrmOkCancel;

  QString FKeyName;
  bool FNameChangedByUser = false;
  bool FIsChanged = false;
  QPointer<TMyDatabase> FDatabase;
  QString FTableName;
  TForeignEditMode FMode = emAdd;
};

bool ShowAddForeignKeyDialog(const QString &tableName, TManagerDatabase *database);
// The key name argument is not used.
bool ShowAddForeignKeyParamsDialog(const QString &tableName, TManagerDatabase *database,
                                   QString &keyName, TForeignKeyParams &params);
bool ShowForeignKeyDialog(const QString &tableName, TManagerDatabase *database,
                          const QString &keyName, bool readOnly);
