#include "app/EntryPoints.h"

#include "shell/MainEntryPoints.h"
#include "sqlwindows/BaseSQLScriptF.h"

void BindMainEntryPoints() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.OpenSQLScript = [](const QString &fileName, bool newWindow) -> QWidget * {
    // The character set is found from the file; an open script window is
    // reused unless a new one is asked for.
    return OpenSQLScript(fileName, ctUndefined, false, nullptr, false, newWindow, false);
  };
  entries.RecentScripts = [] { return RecentScriptFiles(); };
}
