#pragma once

// The Triggers page of the table editor: the table's triggers with their
// timing and event. New and edit open the trigger editor window; only
// drop changes the server from here.

#include "objecteditors/SubitemListFm.h"

#include <QPointer>

class TMyTriggers;

class TTriggersFrame : public TfrmSubitemList {
  Q_OBJECT
public:
  explicit TTriggersFrame(QWidget *parent = nullptr);

  TMyTriggers *Triggers() const { return FTriggers; }

  void FillItems(bool refresh) override;
  bool DoAdd() override;
  bool DoEdit() override;
  bool DoDrop() override;
  void UpdateItemActions() override;
  // Export List: the rows into a CSV file.
  void ExportMetadata() override;
  int GetSubitemType() const override { return 39; }

private:
  QPointer<TMyTriggers> FTriggers;
};
