#pragma once

// The editor window of an object that belongs to a table (a trigger): its
// name and table on the edit page, opened by table and name, with a name
// the editor proposes until the user types one.

#include "objecteditors/DBDependObjF.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TfmDBDependSubObj : public TfmDBDependObj {
  Q_OBJECT
public:
  explicit TfmDBDependSubObj(QWidget *owner = nullptr);

  QWidget *paEdit() const { return FpaEdit; }
  QWidget *paProps() const { return FpaProps; }
  QLineEdit *edName() const { return FedName; }
  QComboBox *cbTableName() const { return FcbTableName; }
  QLabel *laTableName() const { return FlaTableName; }

  bool EditSubObject(const QString &tableName, const QString &objectName,
                     TManagerDatabase *database);
  void NewSubObject(const QString &tableName, const QString &objectName,
                    TManagerDatabase *database);
  // Proposes a name for a new object whose name the user has not typed.
  void GenerateNewName();
  // The table: the parent part of the display name in edit mode, else the
  // chosen one.
  QString TableName() const;

  QString ObjectNameFromDisplayName(const QString &displayName) const override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void SetIsEditMode(bool value) override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  void AfterCommit() override;
  void AfterApply() override;

protected:
  // The name an editor proposes; nothing in the base.
  virtual void GenerateName() {}
  void edNamePropertiesChange();

private:
  QWidget *FpaEdit;
  QWidget *FpaProps;
  QLabel *FlaName;
  QLineEdit *FedName;
  QLabel *FlaTableName;
  QComboBox *FcbTableName;
  bool FGeneratingName = false;
  bool FNameChangedByUser = false;
};
