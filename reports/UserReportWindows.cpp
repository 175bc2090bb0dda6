#include "reports/UserReportWindows.h"

#include "appcore/MyClassFactory.h"
#include "explorer/BaseDBExplorerF.h"
#include "shell/MainEntryPoints.h"
#include "reports/BaseReportDesignerToolF.h"
#include "reports/MyCreateReportF.h"
#include "reports/MyViewReportF.h"

void RegisterUserReportWindows() {
  if (TMyClassFactory *factory = MyClassFactory()) {
    factory->CreateReportForm.Register<TfmMyCreateReport>();
    factory->ViewReportForm.Register<TfmMyViewReport>();
    factory->ReportToolForm.Register<TdmMyReportTool>();
  }
  MainEntryPoints().ShowReportDesigner = [] { ShowReportDesignerTool(); };
  TExplorerEntryPoints &explorer = ExplorerEntryPoints();
  explorer.ShowCreateReportDialog = [](TManagerDatabase *db, int) { CreateMyReport(db, true); };
  explorer.ShowStoredReport = [](const QString &name, int kind, TManagerDatabase *db) {
    ShowStoredReport(name, kind, db);
  };
}
