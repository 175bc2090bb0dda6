#include "app/EntryPoints.h"

#include "admin/AdminWindows.h"

#include "app/Main.h"
#include "registration/RegistrationWindows.h"
#include "shell/StartupF.h"
#include "shell/SplashF.h"
#include "mainwindow/Main.h"
#include "shell/BaseSplashF.h"
#include "dataview/TimerDm.h"
#include "appcore/DesktopOpenRoutines.h"
#include "appcore/MyClassFactory.h"
#include "sqlwindows/MySQLBuilderF.h"
#include "sqlwindows/VDBDF.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ServObjServer.h"
#include "dataview/MyDataFm.h"
#include "dataview/RichTextRtf.h"
#include "editor/EditorCommandHooks.h"
#include "editor/SQLRtfCopy.h"
#include "shell/AppHelp.h"
#include "sqllang/MySqlSupportedFeatures.h"
#include "exportlib/forms/Outfeed4PDFMeasure.h"
#include "exportlib/forms/Outfeed4Shell.h"
#include "exportlib/forms/XlsGuiServices.h"
#include "frames/BaseDBDependF.h"
#include "frames/BaseHostWithListF.h"
#include "frames/BaseSelObjectF.h"
#include "frames/DBManagerF.h"
#include "frames/MyDepTreeF.h"
#include "frames/MyHostDatabaseF.h"
#include "frames/MySelObjectF.h"
#include "frames/ServObjNewObjectF.h"
#include "frames/SearchMetaDataF.h"
#include "frames/ToDoF.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaDatabase.h"
#include "objecteditors/CreateDatabaseF.h"
#include "objecteditors/CreateTableF.h"
#include "objecteditors/DatabasePropertiesF.h"
#include "objecteditors/SetTableEngineF.h"
#include "objecteditors/TablePropF.h"
#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/AddVirtualForeignKeyF.h"
#include "objecteditors/AddIndexF.h"
#include "objecteditors/EventViewF.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/RoutineDebugAction.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/AddColumnF.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/UDFViewF.h"
#include "objecteditors/VViewF.h"
#include "objecteditors/serverobjects/FedServersViewF.h"
#include "objecteditors/serverobjects/MyDuplicateWizardF.h"
#include "objecteditors/serverobjects/TableSpaceViewF.h"
#include "options/MyEditorOptionsF.h"
#include "options/OptionWindows.h"
#include "shell/ExternalToolsF.h"
#include "shell/InstanceManagerF.h"
#include "editor/KeyTempltsF.h"
#include "shell/MainEntryPoints.h"
#include "shell/MissingWindows.h"
#include "shell/VantixDirectF.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ServObjDBExplorerF.h"
#include "registration/BaseHostLoginF.h"
#include "editor/SQLUniMemo.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/DebugF.h"
#include "sqlwindows/InputParamsF.h"
#include "sqlwindows/MySQLEditorF.h"
#include "frames/BaseDepTreeF.h"
#include "app/DiagramPrintSetup.h"
#include "reports/DepTreePrintPreviewF.h"
#include "reports/FRCommon.h"
#include "reports/MyHTMLReportWizardF.h"
#include "reports/MyPrintServObjMetadataF.h"
#include "reports/ReportWindows.h"
#include "reports/UserReportWindows.h"
#include "reports/MyPrintParamsF.h"
#include "objecteditors/serverobjects/BaseHostDependObjectF.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "editor/BaseEditFrame.h"
#include "dataview/BaseDataFm.h"
#include "wizards/export/DataExportFunx.h"
#include "wizards/compare/CompareWindows.h"
#include "wizards/compare/DragCopyDatabaseF.h"
#include "wizards/export/MyDataExportF.h"
#include "wizards/export/MyExportPHPPageWizardF.h"
#include "wizards/export/MyExportSQLScriptWizardF.h"
#include "wizards/import/DataImportF.h"
#include "wizards/import/MyDataImportF.h"
#include "foundation/forms/krDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

namespace {

void OpenHostObjectEditorOfKind(THost *host, int objectType, const QString &name) {
  switch (objectType) {
  case 43:
    ShowTablespaceEditor(name, host);
    break;
  case 160:
    ShowFederatedServerEditor(name, host);
    break;
  case 169:
    ShowLogFileGroupEditor(name, host);
    break;
  default:
    break;
  }
}

void NewHostObjectEditorOfKind(THost *host, int objectType) {
  switch (objectType) {
  case 43:
    NewTablespaceEditor(host);
    break;
  case 160:
    NewFederatedServerEditor(host);
    break;
  case 169:
    NewLogFileGroupEditor(host);
    break;
  default:
    break;
  }
}

void BindHostObjectEditors() {
  TExplorerEntryPoints &explorer = ExplorerEntryPoints();
  explorer.ShowHostObjectEditor = [](QObject *host, int image, const QString &name) {
    OpenHostObjectEditorOfKind(qobject_cast<THost *>(host), ImageIndexToObjectType(image), name);
  };
  explorer.NewHostObjectEditor = [](QObject *host, int image) {
    NewHostObjectEditorOfKind(qobject_cast<THost *>(host), ImageIndexToObjectType(image));
  };
  explorer.NewFederatedServerEditor = [](QObject *host) {
    NewFederatedServerEditor(qobject_cast<THost *>(host));
  };
  explorer.NewLogFileGroupEditor = [](QObject *host) {
    NewLogFileGroupEditor(qobject_cast<THost *>(host));
  };
  explorer.NewTablespaceEditor = [](QObject *host) {
    NewTablespaceEditor(qobject_cast<THost *>(host));
  };
  DesktopOpenRoutines().OpenHostObject = &OpenHostObjectEditorOfKind;

  // The duplication wizard for the explorer's Duplicate command and for
  // objects dragged to another database.
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DuplicateWizard.Register<TfmMyDuplicateWizard>();
  explorer.ShowDuplicateWizard = [](TManagerDatabase *db, int objectType, const QString &fullName) {
    DuplicateObject(db, objectType, fullName);
  };
  explorer.ShowHostDuplicateWizard = [](QObject *host, int objectType, const QString &name) {
    DuplicateServObject(nullptr, qobject_cast<THost *>(host), objectType, nullptr, name);
  };
  explorer.DragCopyObject = [](TManagerDatabase *from, TManagerDatabase *to, int objectType,
                               const QString &name) {
    DuplicateObjectTo(from, to, objectType, name);
  };
  explorer.DragCopyDatabase = [](TManagerDatabase *from, TManagerDatabase *to, QObject *host,
                                 const QString &hostCaption, int itemImage, bool folder,
                                 const QStringList &names) {
    TDragCopyRequest request;
    request.Source = from;
    request.Target = to;
    request.DatabaseToHost = !to;
    request.Host = host;
    request.HostCaption = hostCaption;
    request.Image = itemImage;
    request.Folder = folder;
    request.Names = names;
    ShowDragCopyWizard(request);
  };
  TDuplicateWizardLinks &duplicates = DuplicateWizardLinks();
  duplicates.RefreshObjects = [](TManagerDatabase *db, int objectType) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RefreshObjects(objectType, db, false, true, true, true);
  };
  duplicates.OpenObject = [](TManagerDatabase *db, int objectType, const QString &name) {
    const auto &routines = DesktopOpenRoutines().ShowObjectEditor;
    if (routines.contains(objectType))
      routines.value(objectType)(name, db);
  };
  duplicates.OpenHostObject = &OpenHostObjectEditorOfKind;

  // The host-object windows tell the explorer what they saved.
  THostObjectLinks &links = HostObjectLinks();
  links.AddRecent = [](QWidget *window) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->AddRecent(window);
  };
  links.CascadeRefresh = [](const QString &name, int objectType, int subObjectType,
                            QWidget *cause) {
    if (TWindowsManager *manager = WindowsManager())
      manager->PostNeedRefresh(name, QString(), QString(), nullptr, cause, subObjectType,
                               objectType);
  };
  // ... and keep its host branches in step.
  links.ConnectHost = [](THost *host) {
    if (TfmServObjDBExplorer *explorer = TfmServObjDBExplorer::GetServObjExplorer())
      explorer->OpenServObjHost(host, false);
  };
  links.AddObject = [](const QString &name, int objectType, THost *host) {
    TfmServObjDBExplorer *explorer = TfmServObjDBExplorer::GetServObjExplorer();
    auto *server = qobject_cast<TServObjServer *>(GetServerKind());
    if (!explorer || !server)
      return;
    const int kindImage = GetObjectTypeImageIndex(objectType);
    auto *object = qobject_cast<TMetaObject *>(server->FindHostObject(host, kindImage, name));
    const int image =
        object ? server->GetServerObjectAdapterClass()->GetImageIndex(object, true) : kindImage;
    explorer->AddServerObjectToTree(name, objectType, host, image);
  };
  links.RemoveObject = [](const QString &name, int objectType, THost *host) {
    if (TfmServObjDBExplorer *explorer = TfmServObjDBExplorer::GetServObjExplorer())
      explorer->RemoveServerObjectFromTree(name, objectType, host);
  };
  links.UpdateObject = [](const QString &name, int objectType, THost *host) {
    TfmServObjDBExplorer *explorer = TfmServObjDBExplorer::GetServObjExplorer();
    auto *server = qobject_cast<TServObjServer *>(GetServerKind());
    if (explorer && server)
      explorer->UpdateServerObjectState(
          server->FindHostObject(host, GetObjectTypeImageIndex(objectType), name));
  };
  // The host-or-database windows ask for a host's login in the server kind's dialog.
  TfmMyHostDatabase::HostLoginHook() = [](THost *host) { return ShowHostLogin(host); };
}

} // namespace

// The data export wizard for the data grids' and the explorer's Export Data.
static void BindExportWizards() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DataExportWizard.Register<TfmMyDataExport>();
  DataFrameWizards().ShowDataExportWizard = [](TManagerDatabase *db, const QString &table,
                                               const QString &sql, const QString &fileName) {
    ShowDataExportWizard(db, table, sql, fileName);
  };
  DataFrameWizards().ShowGridExportWizard = [](TManagerDatabase *db, const QString &table,
                                               const QString &sql, const QString &fileName,
                                               TDataGridTableView *view) {
    ShowDataExportWizard(db, table, sql, fileName, nullptr, -1, 0, false, view);
  };
  ExplorerEntryPoints().ShowExportWizard = [](TManagerDatabase *db, const QString &objectName,
                                              const QString &fileName) {
    ShowDataExportWizard(db, objectName, QString(), fileName);
  };
  // The host lists' Export List: the rows of the list.
  TfmBaseHostWithList::ExportListHook() = [](TTreeList *list, TManagerDatabase *db,
                                             const QString &caption, const QString &fileName) {
    ShowTreeListExportWizard(db, list, -1, fileName, caption, false);
  };
  // The query builder's Export Plan: the rows of the plan list.
  TQueryBuilderFrame::ExportPlanHook() = [](TManagerDatabase *db, TTreeList *list,
                                            const QString &fileName) {
    ShowTreeListExportWizard(db, list, -1, fileName, QString(), true);
  };
}

// The export as SQL script wizard for the explorer's and the data grids'
// Export as SQL Script.
static void BindExportSQLScriptWizard() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->ExportSQLScriptWizard.Register<TfmMyExportSQLScriptWizard>();
  ExplorerEntryPoints().ShowExportAsSQLWizard = [](TManagerDatabase *db, const QString &table) {
    ShowExportSQLScriptWizard(table, QString(), db);
  };
  DataFrameWizards().ShowExportSQLScriptWizard = [](TManagerDatabase *db, const QString &table,
                                                    const QString &sql, int recordCount) {
    ShowExportSQLScriptWizard(table, sql, db, recordCount);
  };
  DataFrameWizards().ShowGridExportSQLScriptWizard =
      [](TManagerDatabase *db, const QString &table, const QString &sql, TDataGridTableView *view) {
        ShowExportSQLScriptWizard(table, sql, db, 0, view);
      };
  // The explorer's and the data grids' Export as PHP Page.
  ExplorerEntryPoints().ShowExportPHPPageWizard = [](const QString &sql, const QString &name,
                                                     TManagerDatabase *db) {
    ShowExportPHPPageWizard(sql, name, db);
  };
  DataFrameWizards().ShowExportPHPPageWizard = ExplorerEntryPoints().ShowExportPHPPageWizard;
}

// The HTML report wizard for the main window's HTML Report and the
// explorer's HTML Report...
static void BindHTMLReportWizard() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->HTMLReportWizard.Register<TfmMyHTMLReportWizard>();
  MainEntryPoints().ShowHTMLReportWizard = [](TManagerDatabase *db, QObject *host) {
    ShowServHTMLReportWizard(db, qobject_cast<THost *>(host));
  };
  ExplorerEntryPoints().ShowHTMLReportWizard = [](TManagerDatabase *db) {
    ShowHTMLReportWizard(db, nullptr);
  };
}

// The Print Metadata window for the main window's Print Metadata.
static void BindPrintMetadataWindow() {
  TMainEntryPoints &entries = MainEntryPoints();
  entries.PrintMetadata = [](TManagerDatabase *db, QObject *host) {
    ShowMyPrintMetadata(db, qobject_cast<THost *>(host));
  };
  // tool window kind 1 (also the desktop restore's)
  entries.ToolWindowKinds.insert(1);
  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *db,
                                                               bool newWindow) {
    if (kind == 1)
      ShowMyPrintMetadata(db, nullptr);
    else if (previous)
      previous(kind, db, newWindow);
    else
      ReportMissingEntry(QStringLiteral("OpenToolWindow(%1)").arg(kind));
  };
}

// The data import wizard for the data grids' and the explorer's Import Data.
static void BindImportWizards() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DataImportWizard.Register<TfmMyDataImport>();
  DataFrameWizards().ShowDataImportWizard = [](TManagerDatabase *db, const QString &table,
                                               const QString &sql, bool isQuery) {
    ShowDataImportWizard(db, table, sql, isQuery);
  };
  ExplorerEntryPoints().ShowImportWizard = [](TManagerDatabase *db, const QString &objectName) {
    ShowDataImportWizard(db, objectName);
  };
}

void BindMainEntryPoints() {
  BindExportWizards();
  BindExportSQLScriptWizard();
  BindImportWizards();
  BindHTMLReportWizard();
  BindPrintMetadataWindow();
  // The modal report designer and viewer, and the print-metadata windows.
  RegisterReportWindows();
  RegisterUserReportWindows();
  // The object editors' Print: the printing options of the object.
  TfmDBDependObj::PrintHook() = [](TfmDBDependObj *window) {
    auto *db = qobject_cast<TMyDatabase *>(window->ManagerDatabase());
    const int kind = GetObjectTypeImageIndex(window->ObjectType());
    if (kind == 2)
      ShowPrintTableParams(window->ObjectName(), db);
    else
      ShowPrintObjectParams(window->ObjectName(), kind, db);
  };
  // The server-object editors' Print: the printing options of the object,
  // reported through its host.
  TfmBaseHostDependObject::PrintHook() = [](TfmBaseHostDependObject *window) {
    ShowPrintServerObjectParams(window->ObjectName(), GetObjectTypeImageIndex(window->ObjectType()),
                                qobject_cast<TMyHost *>(window->Host()));
  };
  TMainEntryPoints &entries = MainEntryPoints();
  if (TMyClassFactory *factory = MyClassFactory())
    factory->SQLEditorForm.Register<TfmMySQLEditor>();
  entries.OpenSQLScript = [](const QString &fileName, bool newWindow) -> QWidget * {
    // The character set is found from the file; an open script window is
    // reused unless a new one is asked for.
    return OpenSQLScript(fileName, ctUndefined, false, nullptr, false, newWindow, false);
  };
  entries.RecentScripts = [] { return RecentScriptFiles(); };
  // A script of the explorer opens in the script window of its file and
  // database (a new one unless one is open); renaming or deleting the file
  // takes its windows along.
  ExplorerEntryPoints().OpenScriptFile = [](TManagerDatabase *db, const QString &fileName) {
    if (TfmBaseSQLScript *window =
            OpenSQLScript(fileName, ctUndefined, false, db, true, true, false))
      window->activateWindow();
  };
  ExplorerEntryPoints().CloseScriptWindows = [](const QString &fileName) {
    if (!CloseSQLScriptsOfFile(fileName))
      return false;
    TfmBaseSQLEditor::FileDeleted(fileName);
    return true;
  };
  ExplorerEntryPoints().ScriptFileRenamed = [](const QString &oldFileName,
                                               const QString &newFileName) {
    RenameSQLScriptsOfFile(oldFileName, newFileName);
    TfmBaseSQLEditor::FileRenamed(oldFileName, newFileName);
  };
  ExplorerEntryPoints().ShowTableProperties = [](const QString &table, TManagerDatabase *db) {
    ShowTablePropertiesDialog(table, db);
  };
  entries.DuplicateObject = [](TManagerDatabase *db, QObject *host) {
    auto *server = qobject_cast<TServObjServer *>(GetServerKind());
    auto *chosen = qobject_cast<THost *>(host);
    DuplicateFromMainWindow(db, chosen || !server ? chosen : server->CurrentHost());
  };
  // The export library's windows side: pictures and font measures of the
  // spreadsheet writer, opening, printing and the clipboard of exported files.
  // The editors' Properties opens the editor options; Original Help (Ctrl+F1)
  // the server's reference for the word, of the server's kind when connected.
  EditorPropertiesHook() = [](TBaseEditFrame *) { ShowEditorOptionsDialog(); };
  OriginalHelpHook() = [](TBaseEditFrame *frame, const QString &word) {
    auto *db = qobject_cast<TMyDatabase *>(frame->Database());
    const bool mySQL = db && db->Active() && db->SupportedFeatures() &&
                       db->SupportedFeatures()->ServerType() == TMyServerType::mystMySQL;
    OpenHelpAddress(QUrl(SqlReferenceAddress(word, !mySQL)));
  };
  // The SQL editors' Copy As RTF writes through the rich-text editor's writer.
  SQLRtfWriter() = [](const QTextDocument &document) { return DocumentToRtf(document); };
  Outfeed4Xls::InstallXlsGuiServices();
  InstallExportShellHandlers();
  InstallPdfSystemFontMeasure();
  entries.KeyboardTemplates = [] { ShowKeyTemplates(QApplication::activeWindow()); };
  entries.ExternalTools = [] { return ShowExternalTools(QApplication::activeWindow()); };
  entries.ChangeTablesEngine = [](TManagerDatabase *db) { ShowSetTableEngineWizard(db); };
  // The main window's Create Table.
  ShellHooks().CreateTable = [](TManagerDatabase *db) { NewTableEditor(db, true); };
  // The editor frames' Print and Preview: the SQL text reports.
  EditFramePrintHook() = [](TBaseEditFrame *frame, bool preview) {
    TBaseAppSettings *settings = GetAppSettings();
    QString error;
    if (!PrintSQLText(frame->smmEdit(), frame->PrintingCaption, frame->Database(), preview, error,
                      settings ? settings->Reports()->PaperSize() : 0))
      QMessageBox::critical(frame, QStringLiteral("Print"), error);
  };
  // The dependency tree's Print and Print Setup.
  DepTreePrintHooks().Print = [](TfmBaseDepTree *window) { ShowDepTreePrintPreview(window); };
  DepTreePrintHooks().PrintSetup = [](TfmBaseDepTree *window) { EditDepTreePrintOptions(window); };
  // The designer's Print Setup, Print and Print All, and its preview's setup;
  // the query builder's Print setup and its preview's.
  BindDiagramPrintSetup();
  // The routine editors' Debug action opens the routine debugger.
  RoutineDebuggerHook() = [](TManagerDatabase *db, TMetaObject *object, const QString &editor) {
    ShowRoutineDebugger(db, object, editor);
  };
  RegisterOptionWindows();
  RegisterAdminWindows();
  RegisterCompareWindows();
  RegisterInstanceManager();
  RegisterSelectionWindows();
  RegisterMetaSearchWindow();
  RegisterToDoWindow();
  RegisterDepTreeWindow();
  RegisterDBManagerWindow();
  // The menu's Dependency Tree acts on the object focused in the explorer,
  // as the explorer's own command does.
  entries.ShowDependencyTree = [](TManagerDatabase *database) {
    TfmBaseDBExplorer *explorer = DBExplorer();
    TExplorerObject *eo = explorer ? explorer->CurrentNodeEO() : nullptr;
    if (eo && eo->Database() && (!database || eo->Database() == database))
      ShowDependencyTree(eo->Database(), eo->DisplayName(), eo->ObjType());
    else
      ShowDependencyTree(database, QString(), 0);
  };
  entries.ShowMetaSearch = [] { SearchInMetadata(QString()); };
  // Without a host from the caller the dialog offers the current one.
  entries.NewObject = [](TManagerDatabase *database, QObject *host) {
    auto *server = qobject_cast<TServObjServer *>(GetServerKind());
    auto *chosen = qobject_cast<THost *>(host);
    ShowNewObjectDialog(database, chosen || !server ? chosen : server->CurrentHost());
  };
  ExplorerEntryPoints().SelectObjects = [](TManagerDatabase *db,
                                           QList<QPair<int, QString>> &chosen) {
    return AddObjectsToFolder(db, chosen);
  };
  RegisterNewsWindow();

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
  // A statement with parameters asks for their values before it runs.
  SetQueryParamsPrompt([](TParams *params) { return ShowQueryParamsDialog(*params); });
  ExplorerEntryPoints().OpenFavoriteQuery = [](IExplorerTreeNode *node) {
    TfmBaseSQLEditor::OpenFavoriteQuery(node);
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

  entries.ToolWindowKinds.insert(3);
  entries.ToolWindowKinds.insert(4);
  entries.ToolWindowKinds.insert(5);
  entries.OpenToolWindow = [previous = entries.OpenToolWindow](int kind, TManagerDatabase *database,
                                                               bool newWindow) {
    if (kind == 3 || kind == 5)
      OpenToolWindowEx(kind, newWindow ? 1 : 0, database);
    else if (kind == 4)
      OpenSQLScript(QString(), ctUndefined, false, database, false, newWindow, false);
    else if (previous)
      previous(kind, database, newWindow);
    else
      ReportMissingEntry(QStringLiteral("OpenToolWindow(%1)").arg(kind));
  };

  // The Query Builder: kind 2, through the window bound before for the others.
  RegisterQueryBuilderWindows();
  // Its Create View opens a new view editor on the query.
  TfmMySQLBuilder::NewViewEditorOpener() = [](TManagerDatabase *db, const QString &query) {
    return NewViewEditor(db, query) != nullptr;
  };

  // The Visual Database Designer: kind 6; its new views and routines are
  // made in their editors, which report back to the designer.
  RegisterDesignerWindows();
  TfmBaseVDBD::RelationDialogs().AddForeignKey =
      [](TManagerDatabase *db, const QString &table, QString &keyName, const QString &fieldNames,
         const QString &refTable, const QString &refFieldNames) {
        TForeignKeyParams params;
        params.FieldNames = fieldNames;
        params.RefDatabaseName = db ? db->Name() : QString();
        params.RefTableName = refTable;
        params.RefFieldNames = refFieldNames;
        return ShowAddForeignKeyParamsDialog(table, db, keyName, params);
      };
  TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey = ShowAddVirtualForeignKeyDialog;
  TfmBaseVDBD::RelationDialogs().EditForeignKey = [](TManagerDatabase *db, const QString &table,
                                                     const QString &keyName) {
    return ShowForeignKeyDialog(table, db, keyName, false);
  };
  TfmBaseVDBD::RelationDialogs().EditVirtualForeignKey = ShowEditVirtualForeignKeyDialog;
  TfmBaseVDBD::CreateTableDialog() = [](TManagerDatabase *db, QString &name) {
    return ShowCreateTableDialog(db, name);
  };
  TfmBaseVDBD::ColumnDialog() = [](TManagerDatabase *db, const QString &table,
                                   const QString &column) {
    return ShowColumnDialog(table, column, db, -2);
  };
  TfmBaseVDBD::NewObjectEditorOpener() = [](int objectType, TManagerDatabase *db, QObject *designer,
                                            int editorId) -> bool {
    switch (objectType) {
    case 8:
      return NewProcedureEditor(db, designer, editorId) != nullptr;
    case 9:
      return NewFunctionEditor(db, designer, editorId) != nullptr;
    case 30:
      if (TfmViewView *view = NewViewEditor(db)) {
        view->SetDesignerRequest(designer, editorId);
        return true;
      }
      return false;
    default:
      return false;
    }
  };

  // The desktop restore reopens the tool windows a database had open.
  // A tool window the database's Disconnect left open is taken up again
  // rather than opening a second one beside it.
  DesktopOpenRoutines().OpenToolWindow = [](int kind, TMetaDatabase *db) {
    auto *database = qobject_cast<TManagerDatabase *>(db);
    if (TakeUpReleasedToolWindow(kind, database))
      return;
    const TMainEntryPoints &main = MainEntryPoints();
    if (main.CanOpenToolWindow(kind))
      main.OpenToolWindow(kind, database, false);
  };

  // The object editors tell the explorer what they applied.
  TfmDBDependObj::TExplorerLinks &links = TfmDBDependObj::ExplorerLinks();
  links.CascadeRefresh = [](const QString &name, int objectType, QWidget *cause,
                            TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->CascadeRefresh(name, objectType, 0, QString(), cause, db);
  };
  links.AddObject = [](const QString &name, int objectType, TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->AddObjectToObjectsTree(name, objectType, QString(),
                                       GetObjectTypeImageIndex(objectType), QString(), db);
  };
  links.CascadeRefreshSubObject = [](const QString &table, const QString &subName, int subType,
                                     QWidget *cause, TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->CascadeRefresh(table, 1, subType, subName, cause, db);
  };
  links.RefreshSubObjects = [](const QString &table, TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RefreshSubObjects(table, GetObjectTypeImageIndex(1), db);
  };
  links.RemoveObject = [](const QString &name, int objectType, TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RemoveObjectFromObjectsTree(name, GetObjectTypeImageIndex(objectType), db);
  };
  links.RenameObject = [](const QString &oldName, const QString &newName, int objectType,
                          TManagerDatabase *db) {
    if (TfmBaseDBExplorer *explorer = DBExplorer()) {
      // the windows first: what the tree's change makes them look up has
      // the new name
      explorer->RenameNotification(db, oldName, newName, QString(),
                                   GetObjectTypeImageIndex(objectType));
      explorer->RenameObjectInObjectsTree(oldName, newName, objectType, db);
    }
  };

  // The editors of host-level objects by their kind's image (65
  // tablespaces, 343 federated servers, 363 log-file groups).
  BindHostObjectEditors();

  // The editors the explorer and the desktop restore open.
  TExplorerEntryPoints &explorer = ExplorerEntryPoints();
  explorer.ShowUDFEditor = [](const QString &name, TManagerDatabase *db) {
    ShowUDFEditor(name, db);
  };
  explorer.NewUDFEditor = [](TManagerDatabase *db) { NewUDFEditor(db); };
  explorer.ShowProcedureEditor = [](const QString &name, TManagerDatabase *db) {
    ShowProcedureEditor(name, db);
  };
  explorer.NewProcedureEditor = [](TManagerDatabase *db) { NewProcedureEditor(db); };
  explorer.ShowFunctionEditor = [](const QString &name, TManagerDatabase *db) {
    ShowFunctionEditor(name, db);
  };
  explorer.NewFunctionEditor = [](TManagerDatabase *db) { NewFunctionEditor(db); };
  explorer.ShowEventEditor = [](const QString &name, TManagerDatabase *db) {
    ShowEventEditor(name, db);
  };
  explorer.NewEventEditor = [](TManagerDatabase *db) { NewEventEditor(db); };
  explorer.ShowViewEditor = [](const QString &name, TManagerDatabase *db) {
    return ShowViewEditor(name, db);
  };
  explorer.NewViewEditor = [](TManagerDatabase *db) { NewViewEditor(db); };
  explorer.NewTableEditor = [](TManagerDatabase *db, bool) { NewTableEditor(db, true); };
  // The database properties dialog also opens at an option Find Option found.
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DBPropsOptionsForm.Register(
        [](QObject *owner) -> TfmDialogTree * {
          return new TfmDatabaseProperties(qobject_cast<QWidget *>(owner));
        },
        [](TfmDialogTree *product) -> QObject * { return product; },
        &TfmDatabaseProperties::staticMetaObject, &TfmDialogTree::staticMetaObject);
  explorer.ShowDatabaseProperties = [](TManagerDatabase *db, QString &name) {
    auto *my = qobject_cast<TMyDatabase *>(db);
    return my && ShowDatabaseProperties(my, name);
  };
  explorer.ShowCreateDatabaseDialog = [](TManagerDatabase *db, bool &registerIt) {
    return ShowCreateDatabaseWizard(qobject_cast<TMyDatabase *>(db), registerIt);
  };
  explorer.ShowIndexDialog = [](const QString &table, const QString &index, TManagerDatabase *db) {
    return ShowEditIndexDialog(table, index, db);
  };
  explorer.NewIndexDialog = [](const QString &table, TManagerDatabase *db) {
    ShowAddIndexDialog(table, QString(), db);
  };
  explorer.ShowForeignKeyDialog = [](const QString &table, TManagerDatabase *db, const QString &key,
                                     bool readOnly) {
    return ShowForeignKeyDialog(table, db, key, readOnly);
  };
  explorer.NewForeignKeyDialog = [](const QString &table, TManagerDatabase *db) {
    ShowAddForeignKeyDialog(table, db);
  };
  explorer.ShowTriggerEditor = [](const QString &table, const QString &name, TManagerDatabase *db) {
    ShowTriggerEditor(table, name, db);
  };
  explorer.NewTriggerEditor = [](const QString &table, TManagerDatabase *db) {
    NewTriggerEditor(table, db);
  };
  // The statement kinds 1, 4, 5, 6 are the procedure's operations.
  explorer.CreateObjectFromTable = [](TManagerDatabase *db, const QString &table, int objectType,
                                      TSqlGenerateType kind) {
    if (auto *my = qobject_cast<TMyDatabase *>(db))
      CreateObjectFromTable(my->Tables()->FindByName(table), objectType, int(kind));
  };
  explorer.ShowTableEditor = [](const QString &name, TManagerDatabase *db) {
    return ShowTableEditor(name, db);
  };
  explorer.ShowColumnDialog = [](const QString &table, const QString &column, TManagerDatabase *db,
                                 int position) {
    return ShowColumnDialog(table, column, db, position);
  };
  explorer.FindObjectWindow = [](const QString &name, int objectType, TManagerDatabase *db) {
    return FindObjectWindow(name, objectType, db, false);
  };
  DesktopOpenRoutines().ShowObjectEditor.insert(1, [](const QString &name, TMetaDatabase *db) {
    ShowTableEditor(name, qobject_cast<TManagerDatabase *>(db));
  });
  DesktopOpenRoutines().ShowObjectEditor.insert(2, [](const QString &name, TMetaDatabase *db) {
    ShowUDFEditor(name, qobject_cast<TManagerDatabase *>(db));
  });
  DesktopOpenRoutines().ShowObjectEditor.insert(8, [](const QString &name, TMetaDatabase *db) {
    ShowProcedureEditor(name, qobject_cast<TManagerDatabase *>(db));
  });
  DesktopOpenRoutines().ShowObjectEditor.insert(9, [](const QString &name, TMetaDatabase *db) {
    ShowFunctionEditor(name, qobject_cast<TManagerDatabase *>(db));
  });
  DesktopOpenRoutines().ShowObjectEditor.insert(30, [](const QString &name, TMetaDatabase *db) {
    ShowViewEditor(name, qobject_cast<TManagerDatabase *>(db));
  });
  DesktopOpenRoutines().ShowObjectEditor.insert(85, [](const QString &name, TMetaDatabase *db) {
    ShowEventEditor(name, qobject_cast<TManagerDatabase *>(db));
  });
  DesktopOpenRoutines().ShowObjectEditor.insert(39, [](const QString &name, TMetaDatabase *db) {
    ShowTriggerEditorByDisplayName(name, qobject_cast<TManagerDatabase *>(db));
  });
}

namespace {

// The windows of the start-up: the first-run dialog, the splash window of
// this program's class and the main window; the registration and login
// windows.
void InstallStartupWindows() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->SplashForm.Register<TfmSplash>();
  RegisterRegistrationWindows();
  BindMainEntryPoints();
  TMainBlockHooks &hooks = MainBlockHooks();
  hooks.ShowFirstRunPreferences = [] { return ShowFirstRunPreferences(); };
  hooks.ShowStartFailure = [](const QString &reason) {
    QTextStream(stderr) << reason << Qt::endl;
    ShowErrorMessage(reason);
  };
  hooks.ShowSplash = [](int closeDelayMs, int gaugeSteps) {
    ShowSplash(closeDelayMs);
    SetCaptionCount(gaugeSteps);
  };
  hooks.CreateMainWindow = []() -> QObject * {
    auto *main = CreateForm<TfmMain>();
    main->show();
    return main;
  };
}

// The data frame that table and query windows show their rows in, and the
// timer module that ticks its asynchronous runs.
void InstallDataFrames() {
  if (TMyClassFactory *factory = MyClassFactory())
    factory->DataFrame.Register<TMyDataFrame>();
  TMainBlockHooks &hooks = MainBlockHooks();
  hooks.CreateDataModules = [] { dmTimer = new TdmTimer(); };
  hooks.FreeDataModules = [] {
    delete dmTimer;
    dmTimer = nullptr;
  };
}

} // namespace

void InstallProgramWindows() {
  InstallStartupWindows();
  InstallDataFrames();
}
