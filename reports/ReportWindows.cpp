/*
 * Registers the report components, then the viewer and editor forms; without a base class factory
 * neither form is registered.
 */
#include "reports/ReportWindows.h"

#include "appcore/MyClassFactory.h"
#include "reports/BaseReportViewerF.h"
#include "reports/MyEditReportF.h"
#include "reports/frx_ZMyComponents.h"

void RegisterReportWindows() {
  RegisterZMyReportComponents();
  TBaseClassFactory *base = ClassFactory();
  if (!base)
    return;
  base->BaseReportViewerForm.Register<TfmBaseReportViewer>();
  if (TMyClassFactory *factory = MyClassFactory())
    factory->EditReportForm.Register<TfmMyEditReport>();
}
