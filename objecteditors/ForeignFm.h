#pragma once

// The Foreign Keys page of the table editor: the table's foreign keys with
// their columns, referenced table and rules; new and edit open the foreign
// key dialog, drop drops the chosen ones at once.

#include "objecteditors/SubitemListFm.h"

#include <QPointer>

class TMyForeignKeys;

class TForeignFrame : public TfrmSubitemList {
  Q_OBJECT
public:
  explicit TForeignFrame(QWidget *parent = nullptr);

  TMyForeignKeys *ForeignKeys() const { return FForeignKeys; }

  // Also shows the name column only where keys have names.
  void SetDatabase(TMyDatabase *database) override;
  void FillItems(bool refresh) override;
  bool DoAdd() override;
  bool DoEdit() override;
  bool DoDrop() override;
  void UpdateItemActions() override;
  // Export List: the rows into a CSV file.
  void ExportMetadata() override;
  bool IsEditEnabled() const override;
  bool IsDropEnabled() const override;
  int GetSubitemType() const override { return 7; }

private:
  QPointer<TMyForeignKeys> FForeignKeys;
};

// CreateSubitemListFrame for this page.
TForeignFrame *CreateForeignFrame(TForeignFrame *&frame, QWidget *owner, QWidget *parent,
                                  TBarManager *barManager, const QString &tableName,
                                  TMyDatabase *database);
