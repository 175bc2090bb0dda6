#include "reports/MyPrintServObjMetadataF.h"

#include "appcore/BaseServer.h"
#include "reports/MyFRModule.h"
#include "shell/VantixBaseF.h"

#include <QCheckBox>
#include <QSignalBlocker>

using namespace BaseFRModule;

TfmMyPrintServObjMetadata::TfmMyPrintServObjMetadata(QWidget *owner)
    : TfmServObjPrintMetadata(owner) {
  setObjectName(QStringLiteral("fmMyPrintServObjMetadata"));
}

TPrintOptions TfmMyPrintServObjMetadata::GetAllowedPrintOptions(int objectType) const {
  return TPrintMetadataRules::MyAllowedPrintOptions(objectType);
}

TPrintOptions TfmMyPrintServObjMetadata::GetDefaultPrintOptions(int objectType) const {
  return TPrintMetadataRules::MyDefaultPrintOptions(objectType);
}

int TfmMyPrintServObjMetadata::GetServerObjectTypeCount() const {
  TBaseServer *server = GetServerKind();
  return server && Host() ? server->GetServerObjectTypeCount(Host()) : 0;
}

int TfmMyPrintServObjMetadata::GetServerObjectType(int index) const {
  TBaseServer *server = GetServerKind();
  return server && Host() ? server->GetServerObjectTypes(Host(), index) : -1;
}

void TfmMyPrintServObjMetadata::UpdatePrintOptionChecks() {
  const QList<TPrintObject *> selected = SelectedPrintObjects();
  if (selected.isEmpty())
    return; // the panel is hidden; the boxes keep their states
  const QList<int> types = TPrintMetadataRules::DistinctTypes(selected);
  // The enabled states first: a box that was disabled for the previous
  // selection shows the state of this one as well.
  OptionBox(poFields)->setEnabled(TPrintMetadataRules::FieldsEnabled(types));
  OptionBox(poIndices)->setEnabled(TPrintMetadataRules::IndicesEnabled(types));
  OptionBox(poDescription)->setEnabled(TPrintMetadataRules::DescriptionEnabled(types));
  for (TPrintOption option : {poFields, poIndices, poDescription, poDDL}) {
    QCheckBox *box = OptionBox(option);
    const QSignalBlocker blocker(box);
    const Qt::CheckState state = TPrintMetadataRules::CheckStateFromCount(
        TPrintMetadataRules::CountWithOption(selected, option), int(selected.size()));
    box->setTristate(state == Qt::PartiallyChecked);
    box->setCheckState(state);
  }
}

void TfmMyPrintServObjMetadata::RunReport(bool print) {
  TdmMyFastRep module;
  RunReportWith(&module, print);
}

void ShowMyPrintMetadata(TManagerDatabase *database, THost *host) {
  ShowServObjPrintMetadata([] { return CreateForm<TfmMyPrintServObjMetadata>(); }, database,
                           host);
}
