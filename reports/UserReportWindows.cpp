/*
 * Fills the class factory's report slots and the entry-point tables with lambdas that forward to
 * the report windows; no window opens until one of those hooks is called.
 */
#include "reports/UserReportWindows.h"

#include "appcore/DesktopOpenRoutines.h"
#include "appcore/MyClassFactory.h"
#include "explorer/BaseDBExplorerF.h"
#include "shell/MainEntryPoints.h"
#include "reports/BaseReportDesignerToolF.h"
#include "reports/MyCreateReportF.h"
#include "reports/MyViewReportF.h"

#include <QApplication>
#include <QPointer>

void RegisterUserReportWindows() {
  // Without a factory only the class registration is skipped; the entry points below are bound all
  // the same.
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
  // The desktop restore reopens the stored reports open at exit.
  DesktopOpenRoutines().OpenReport = [](const QString &name, int kind, TMetaDatabase *db) {
    // The cast gives null for a database that is not a TManagerDatabase, and the call is still
    // made with that null.
    ShowStoredReport(name, kind, qobject_cast<TManagerDatabase *>(db));
  };
  explorer.FindReportWindow = [](const QString &name, int kind,
                                 TManagerDatabase *db) -> QWidget * {
    return FindReportWindow(name, kind, db);
  };
  explorer.ReleaseReportWindows = [](TManagerDatabase *db) {
    // Matches are gathered before any is closed, since closing can delete widgets; a window
    // destroyed meanwhile turns its QPointer null and is skipped. Reports of other kinds stay
    // open.
    QList<QPointer<TfmBaseViewReport>> windows;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *window = qobject_cast<TfmBaseViewReport *>(w))
        if (window->ManagerDatabase() == db &&
            window->ReportType() == TMetaReport::DatabaseReportKind)
          windows << window;
    for (const QPointer<TfmBaseViewReport> &window : windows)
      if (window) {
        window->SetCloseWithoutQuestions(true);
        window->close();
      }
  };
}
