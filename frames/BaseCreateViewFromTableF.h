#pragma once

// "Create View From Table": a view over the chosen columns and, on pages
// of their own, its BEFORE INSERT, UPDATE and DELETE triggers. The texts
// come from a server kind's subclass.

#include "frames/CreateObjFromTableF.h"

class QGroupBox;
class QLineEdit;

enum TViewType { vtView, vtInsert, vtUpdate, vtDelete };

class TfmBaseViewFromTable : public TfmObjFromTable {
  Q_OBJECT
public:
  explicit TfmBaseViewFromTable(QWidget *Owner = nullptr);

  QCheckBox *chBeforeInsert() const { return FchBeforeInsert; }
  QCheckBox *chBeforeUpdate() const { return FchBeforeUpdate; }
  QCheckBox *chBeforeDelete() const { return FchBeforeDelete; }
  TTabSheet *tsInfo() const { return FtsInfo; }
  TTabSheet *tsInsert() const { return FtsInsert; }
  TTabSheet *tsUpdate() const { return FtsUpdate; }
  TTabSheet *tsDelete() const { return FtsDelete; }
  QLineEdit *edViewName() const { return FedViewName; }
  QTreeWidget *tlFields() const { return FtlFields; }
  TEditFrame *frmViewText() const { return FfrmViewText; }
  TViewType CurrentType() const { return FCurrentType; }

  void SetDatabase(TManagerDatabase *Value) override;
  void SetTableName(const QString &Value) override;

  // The checked columns, each as four blanks, the formatted name and ","
  // CR LF, without the last "," CR LF.
  virtual QString GetFieldList();

protected:
  virtual void GenerateBeforeDeleteText() = 0;
  virtual void GenerateBeforeInsertText() = 0;
  virtual void GenerateBeforeUpdateText() = 0;
  virtual void GenerateViewText() = 0;

  TEditFrame *GetCurrentEditFrame() override;
  TTabSheet *GetCurrentPage() override;
  void SetFieldsChecked(TFieldsCheckMode Mode) override;
  void AddField(TMetaNamedItem *Field, int LastIndex) override;
  void GenerateTexts() override { GenerateViewText(); }
  void FieldsChanged(QTreeWidget *List) override;
  void FormCreate() override;

  TEditFrame *frmBeforeInsert() const { return FfrmBeforeInsert; }
  TEditFrame *frmBeforeUpdate() const { return FfrmBeforeUpdate; }
  TEditFrame *frmBeforeDelete() const { return FfrmBeforeDelete; }

private:
  void TriggerChoiceChanged(int Tag);
  void PageChanged();

  QCheckBox *FchBeforeInsert;
  QCheckBox *FchBeforeUpdate;
  QCheckBox *FchBeforeDelete;
  TTabSheet *FtsInfo;
  TTabSheet *FtsInsert;
  TTabSheet *FtsUpdate;
  TTabSheet *FtsDelete;
  QLineEdit *FedViewName;
  QTreeWidget *FtlFields;
  TEditFrame *FfrmViewText;
  TEditFrame *FfrmBeforeInsert;
  TEditFrame *FfrmBeforeUpdate;
  TEditFrame *FfrmBeforeDelete;
  TViewType FCurrentType = vtView;
};
