/*
 * Stores the host before the base module shows or prints the general report, so that Host()
 * already answers during the run.
 */
#include "reports/ServObjFRModule.h"

#include "metadata/BaseMeta.h"

TdmServObjFastRep::TdmServObjFastRep(QObject *owner) : TdmBaseFastRep(owner) {}

bool TdmServObjFastRep::ShowGeneralReport(THost *host, TManagerDatabase *DB) {
  FHost = host;
  return TdmBaseFastRep::ShowGeneralReport(DB);
}

bool TdmServObjFastRep::PrintGeneralReport(THost *host, TManagerDatabase *DB) {
  FHost = host;
  return TdmBaseFastRep::PrintGeneralReport(DB);
}
