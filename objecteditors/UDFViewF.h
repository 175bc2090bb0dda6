#pragma once

// The editor of one user-defined function of a MySQL database: its name,
// result type, library file and whether it is an aggregate function.

#include "objecteditors/DBDependObjF.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TfmUDFView : public TfmDBDependObj {
  Q_OBJECT
public:
  explicit TfmUDFView(QWidget *owner = nullptr);

  QLineEdit *edName() const { return FedName; }
  QComboBox *cbReturns() const { return FcbReturns; }
  QLineEdit *edLibName() const { return FedLibName; }
  QCheckBox *chAggregate() const { return FchAggregate; }

  int ObjectType() const override { return 2; }
  QString GetLocalizationName() const override { return QStringLiteral("fmUDFView"); }
  QString GetBarsKey() const override;
  void ShowSQLHelp() override;
  void NewObject(const QString &objectNameTemplate, TManagerDatabase *database) override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;
  TMetaObject *FindObjectByName(const QString &displayName) override;
  TMetaObject *CreateNewObject() override;

protected:
  void FormCreate() override;

private:
  QLineEdit *FedName;
  QComboBox *FcbReturns;
  QLineEdit *FedLibName;
  QCheckBox *FchAggregate;
};

// Opens the editor of an existing function, or brings its open one to the
// front; none when the database does not list it.
TfmUDFView *ShowUDFEditor(const QString &name, TManagerDatabase *database);
// A new function, proposed as "new_udf" numbered until the name is free.
TfmUDFView *NewUDFEditor(TManagerDatabase *database);
