#include "reports/UserReportWindows.h"

#include "appcore/MyClassFactory.h"
#include "explorer/BaseDBExplorerF.h"
#include "reports/MyCreateReportF.h"
#include "reports/MyViewReportF.h"

void RegisterUserReportWindows() {
  if (TMyClassFactory *factory = MyClassFactory()) {
    factory->CreateReportForm.Register<TfmMyCreateReport>();
    factory->ViewReportForm.Register<TfmMyViewReport>();
  }
  TExplorerEntryPoints &explorer = ExplorerEntryPoints();
  explorer.ShowCreateReportDialog = [](TManagerDatabase *db, int) { CreateMyReport(db, true); };
  explorer.ShowStoredReport = [](const QString &name, int kind, TManagerDatabase *db) {
    ShowStoredReport(name, kind, db);
  };
}
