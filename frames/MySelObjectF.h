#pragma once

// The MySQL "Select Object" dialog: tables, triggers, views, procedures,
// functions, user-defined functions and scheduled events, without the kinds
// the database's server lacks.

#include "frames/BaseSelObjectF.h"

class TMyDatabase;

class TfmMySelDBObject : public TfmBaseSelDBObject {
  Q_OBJECT
public:
  explicit TfmMySelDBObject(QWidget *owner = nullptr);

  TMyDatabase *MyDatabase() const;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void GetSelObject(QString &objName, int &objType) const override;

protected:
  void AddKindButtons() override;
  void FillObjectList(TRefreshableMetaCollection *collection, int imageIndex) override;
  void HideSubObjectKinds() override;
};

// The class factory makes the MySQL selection dialog and the new-object
// dialog from now on.
void RegisterSelectionWindows();
