#pragma once

// The metadata report module with the host whose server-level objects it
// prints (federated servers, log file groups, tablespaces).

#include "reports/BaseFRModule.h"

class THost;

class TdmServObjFastRep : public TdmBaseFastRep {
  Q_OBJECT
public:
  explicit TdmServObjFastRep(QObject *owner = nullptr);

  THost *Host() const { return FHost; }
  void SetHost(THost *host) { FHost = host; }

  using TdmBaseFastRep::PrintGeneralReport;
  using TdmBaseFastRep::ShowGeneralReport;
  bool ShowGeneralReport(THost *host, TManagerDatabase *DB);
  bool PrintGeneralReport(THost *host, TManagerDatabase *DB);

private:
  QPointer<THost> FHost;
};
