#pragma once

// The duplication wizard with host-level objects: the first page chooses
// between a database object and a server object, with the source and
// target servers among the connected hosts.

#include "objecteditors/serverobjects/DuplicateWizardF.h"

class TfmServObjDuplicateWizard : public TfmDuplicateWizard {
  Q_OBJECT
public:
  explicit TfmServObjDuplicateWizard(QWidget *owner = nullptr);

  QRadioButton *rbDBObject() const { return FrbDBObject; }
  QRadioButton *rbServerObject() const { return FrbServerObject; }
  TAdvancedImageComboBox *cbSourceServer() const { return FcbSourceServer; }
  TAdvancedImageComboBox *cbTargetServer() const { return FcbTargetServer; }
  bool IsServerObject() const;
  THost *SourceHost() const { return FSourceHost; }
  THost *TargetHost() const { return FTargetHost; }

  // Host and ToHost (or the source) in the server lists, the server button
  // for a host-level kind, then the database part.
  void DuplicateServObject(TManagerDatabase *db, THost *host, int objectType, THost *toHost,
                           const QString &name, bool modal = true);

  bool ApplySourceChoice() override;
  bool ApplyObjectChoice() override;
  void FillSourceObjects() override;
  TRefreshableMetaCollection *TargetCollection() override;
  QString MakeUniqueName(const QString &name, const QString &suffix) override;
  void RefreshAfterDuplicate() override;
  bool SameSourceAndTarget() const override;
  QString GetNameSuffix() const override;

protected:
  void InitWizard() override;
  void UpdateButtons() override;

private:
  void KindButtonsChanged();

  QRadioButton *FrbDBObject;
  QRadioButton *FrbServerObject;
  TAdvancedImageComboBox *FcbSourceServer;
  TAdvancedImageComboBox *FcbTargetServer;
  QLabel *FlaTargetServer;
  THost *FSourceHost = nullptr;
  THost *FTargetHost = nullptr;
};
