#include "app/EntryPoints.h"

#include "appcore/MyClassFactory.h"
#include "frames/BaseDBDependF.h"
#include "metadata/BaseMeta.h"
#include "shell/ExternalToolsF.h"
#include "shell/KeyTempltsF.h"
#include "shell/MainEntryPoints.h"
#include "shell/explorer/BaseDBExplorerF.h"
#include "editor/SQLUniMemo.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/MySQLEditorF.h"

#include <QApplication>

void BindMainEntryPoints() {
  TMainEntryPoints &entries = MainEntryPoints();
  if (TMyClassFactory *factory = MyClassFactory())
    factory->SQLEditorForm.Register<TfmMySQLEditor>();
  entries.OpenSQLScript = [](const QString &fileName, bool newWindow) -> QWidget * {
    // The character set is found from the file; an open script window is
    // reused unless a new one is asked for.
    return OpenSQLScript(fileName, ctUndefined, false, nullptr, false, newWindow, false);
  };
  entries.RecentScripts = [] { return RecentScriptFiles(); };
  entries.KeyboardTemplates = [] { ShowKeyTemplates(QApplication::activeWindow()); };
  entries.ExternalTools = [] { return ShowExternalTools(QApplication::activeWindow()); };

  // The database-bound windows connect through the explorer, which fills
  // its tree and restores the database's desktop.
  DBDependLinks().OpenDatabase = [](TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      return explorer->OpenDatabase(db, true);
    return db->Connect();
  };
  DBDependLinks().AddRecent = [](QWidget *window) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->AddRecent(window);
  };

  // Tool windows by kind: 3 is the SQL editor, reused per database unless a
  // new one is asked for; the other kinds go to the window bound before,
  // when there is one.
  // Favorite queries and generated scripts go to the database's editor: a
  // new query tab, or the text of an editor that holds none yet.
  ExplorerEntryPoints().OpenInSQLEditor = [](TManagerDatabase *db, const QString &sql) {
    if (auto *editor = qobject_cast<TfmBaseSQLEditor *>(OpenToolWindowEx(3, 0, db)))
      editor->NewQuery(sql);
  };
  ExplorerEntryPoints().ScriptToSQLEditor = [](TManagerDatabase *db, const QString &sql) {
    auto *editor = qobject_cast<TfmBaseSQLEditor *>(OpenToolWindowEx(3, 0, db));
    if (!editor)
      return;
    if (editor->smmEdit()->text().trimmed().isEmpty())
      editor->smmEdit()->SetText(sql);
    else
      editor->NewQuery(sql);
  };

  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *database,
                                                               bool newWindow) {
    if (kind == 3)
      OpenToolWindowEx(3, newWindow ? 1 : 0, database);
    else if (previous)
      previous(kind, database, newWindow);
  };
}
