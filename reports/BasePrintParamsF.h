#pragma once

// The "Printing options" dialog of an object editor's Print command: the
// parts of the object to print, then Preview, Design or Print of its
// metadata report (the dialog stays open until Cancel).

#include "reports/BaseFRModule.h"
#include "shell/BaseF.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TManagerDatabase;

class TfmBasePrintParams : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmBasePrintParams(QObject *owner = nullptr);

  QGroupBox *gbCategories() const { return FgbCategories; }
  QCheckBox *cbFields() const { return FcbFields; }
  QCheckBox *cbIndices() const { return FcbIndices; }
  QCheckBox *cbDescription() const { return FcbDescription; }
  QCheckBox *cbDDL() const { return FcbDDL; }
  QPushButton *buOk() const { return FbuOk; }
  QPushButton *buDesign() const { return FbuDesign; }
  QPushButton *buCancel() const { return FbuCancel; }
  QPushButton *buPrint() const { return FbuPrint; }

  QString ObjectName() const { return FObjectName; }
  void SetObjectName(const QString &value) { FObjectName = value; }
  int ObjectType() const { return FObjectType; }
  void SetObjectType(int value);
  BaseFRModule::TPrintOptions ObjectsForPrint() const { return FObjectsForPrint; }
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  void SetManagerDatabase(TManagerDatabase *value) { FManagerDatabase = value; }

  virtual void CollectPrintOptions();
  virtual void ObjectTypeChanged(int objectType) = 0;

  // Preview, Design and Print collect the options, then report.
  virtual void buOkClick() { CollectPrintOptions(); }
  virtual void buDesignClick() { CollectPrintOptions(); }
  virtual void buPrintClick() { CollectPrintOptions(); }

protected:
  QGroupBox *FgbCategories;
  QCheckBox *FcbFields, *FcbIndices, *FcbDescription, *FcbDDL;
  BaseFRModule::TPrintOptions FObjectsForPrint = 0;

private:
  QPushButton *FbuOk, *FbuDesign, *FbuCancel, *FbuPrint;
  QString FObjectName;
  int FObjectType = 0;
  QPointer<TManagerDatabase> FManagerDatabase;
};
