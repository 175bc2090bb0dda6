#pragma once

// The Print Metadata window of MySQL servers: the parts each object type
// may print, the server object types of the host, and Preview and Print
// through the MySQL metadata report module.

#include "reports/ServObjPrintMetadataF.h"

#include <QHash>

class TfmMyPrintServObjMetadata : public TfmServObjPrintMetadata {
  Q_OBJECT
public:
  explicit TfmMyPrintServObjMetadata(QWidget *owner = nullptr);

protected:
  void UpdatePrintOptionChecks() override;
  BaseFRModule::TPrintOptions GetAllowedPrintOptions(int objectType) const override;
  BaseFRModule::TPrintOptions GetDefaultPrintOptions(int objectType) const override;
  int GetServerObjectTypeCount() const override;
  int GetServerObjectType(int index) const override;
  void RunReport(bool print) override;
  // Tables, routines and events: their comments, which the names do not bring.
  void ReadDescriptions(int objectType, TRefreshableMetaCollection *collection) override;
  QString GetObjectDescription(TMetaNamedItem *item) const override;

private:
  // The comments the list of the type being filled gave, by name.
  QHash<QString, QString> FListedComments;
};

// The main window's Print Metadata: the window for the database or host
// (the current ones when both are nullptr).
void ShowMyPrintMetadata(TManagerDatabase *database, THost *host);
