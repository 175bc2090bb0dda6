#include "reports/ReportWindows.h"

#include "appcore/MyClassFactory.h"
#include "reports/BaseReportViewerF.h"
#include "reports/MyEditReportF.h"

void RegisterReportWindows() {
  TBaseClassFactory *base = ClassFactory();
  if (!base)
    return;
  base->BaseReportViewerForm.Register<TfmBaseReportViewer>();
  if (TMyClassFactory *factory = MyClassFactory())
    factory->EditReportForm.Register<TfmMyEditReport>();
}
