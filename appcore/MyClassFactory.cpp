/*
 * Creates the MySQL forms, wizards, threads and comparers that shared code asks for through the
 * base class factory. Most operations only pass the request on to a slot, a public member that
 * holds the class to build. Libraries above this one register their classes in those slots, so
 * none of their headers are needed here, but a class has to be registered before its product is
 * first requested. Products that MySQL does not have answer nullptr, and the two tool methods at
 * the end pick a slot by number.
 */
#include "appcore/MyClassFactory.h"

#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"

TMyClassFactory::TMyClassFactory() {
  // The statement list's class is in a library below this one.
  CompileSequence.Register<TMyCompileSequence>();
}
TMyClassFactory::~TMyClassFactory() = default;

// The dynamic_cast also gives nullptr when the installed factory is of another class, so code that
// fills slots through this pointer must know that the MySQL factory is in place.
TMyClassFactory *MyClassFactory() {
  return dynamic_cast<TMyClassFactory *>(ClassFactory());
}

// Defines one operation that forwards to its slot. #Operation turns the method's name into a
// string, so the slot is told which operation it serves: the CreateDataFrame line becomes a call
// of DataFrame.Create with the text CreateDataFrame and the owner.
#define TESSALY_MY_PRODUCT(Result, Operation, Slot)                                                \
  Result *TMyClassFactory::Operation(QObject *Owner) {                                             \
    return Slot.Create(#Operation, Owner);                                                         \
  }
// Defines an operation without a MySQL product. The owner stays unnamed because nothing is created
// for it, and callers must be ready for the nullptr.
#define TESSALY_NO_PRODUCT(Result, Operation)                                                      \
  Result *TMyClassFactory::Operation(QObject *) {                                                  \
    return nullptr;                                                                                \
  }

// The operation named in a line must be declared in the header with the same result type, or the
// definition does not compile. The DuplicateWizard slot is used by two lines, so one registration
// serves both operations and only the name passed to the slot differs.
TESSALY_MY_PRODUCT(TfmBaseDBManager, CreateDBManagerForm, DBManagerForm)
TESSALY_MY_PRODUCT(TBaseCompileSequence, CreateCompileSequence, CompileSequence)
TESSALY_MY_PRODUCT(TfmBaseCreateReport, CreateCreateReportForm, CreateReportForm)
TESSALY_MY_PRODUCT(TfmDataExport, CreateDataExportWizard, DataExportWizard)
TESSALY_MY_PRODUCT(TBaseDataFrame, CreateDataFrame, DataFrame)
TESSALY_MY_PRODUCT(TfmDataImport, CreateDataImportWizard, DataImportWizard)
TESSALY_MY_PRODUCT(TfmDialogTree, CreateDBPropsOptionsForm, DBPropsOptionsForm)
TESSALY_MY_PRODUCT(TBaseDependencyFrame, CreateDependencyFrame, DependencyFrame)
TESSALY_MY_PRODUCT(TfmBaseDepTree, CreateDepTreeForm, DepTreeForm)
TESSALY_MY_PRODUCT(TfmServObjDuplicateWizard, CreateDuplicateWizard, DuplicateWizard)
TESSALY_MY_PRODUCT(TfmBaseEditorOptions, CreateEditorOptionsForm, EditorOptionsForm)
TESSALY_MY_PRODUCT(TfmBaseEditReport, CreateEditReportForm, EditReportForm)
TESSALY_MY_PRODUCT(TfmBaseOptions, CreateOptionsForm, OptionsForm)
TESSALY_MY_PRODUCT(TfmBaseObjectTemplates, CreateObjectTemplatesForm, ObjectTemplatesForm)
TESSALY_MY_PRODUCT(TfmBaseExportSQLScriptWizard, CreateExportSQLScriptWizard, ExportSQLScriptWizard)
TESSALY_MY_PRODUCT(TfmBaseHostLogin, CreateHostLoginForm, HostLoginForm)
TESSALY_NO_PRODUCT(TfmDialogTree, CreateHostPropsOptionsForm)
TESSALY_MY_PRODUCT(TfmBaseHTMLReportWizard, CreateHTMLReportWizard, HTMLReportWizard)
TESSALY_MY_PRODUCT(TfmNewObject, CreateNewObjectForm, NewObjectForm)
TESSALY_NO_PRODUCT(TfmBasePrintMetadata, CreatePrintMetadataForm)
TESSALY_NO_PRODUCT(TfmBaseProcFromTable, CreateProcFromTableForm)
TESSALY_MY_PRODUCT(TfmBaseRegDBOptions, CreateRegDBOptionsForm, RegDBOptionsForm)
TESSALY_MY_PRODUCT(TfmBaseRegDBWizard, CreateRegDBWizard, RegDBWizard)
TESSALY_NO_PRODUCT(TfmBaseRegHostOptions, CreateRegHostOptionsForm)
TESSALY_MY_PRODUCT(TdmBaseReportTool, CreateReportToolForm, ReportToolForm)
TESSALY_MY_PRODUCT(TfmBaseMetaSearch, CreateMetaSearchForm, MetaSearchForm)
TESSALY_MY_PRODUCT(TfmBaseSelDBObject, CreateSelDBObjectForm, SelDBObjectForm)
TESSALY_MY_PRODUCT(TfmBaseSplash, CreateSplashForm, SplashForm)
TESSALY_MY_PRODUCT(TfmBaseSQLBuilder, CreateSQLBuilderForm, SQLBuilderForm)
TESSALY_MY_PRODUCT(TfmBaseSQLEditor, CreateSQLEditorForm, SQLEditorForm)
TESSALY_MY_PRODUCT(TfmBaseSQLScript, CreateSQLScriptForm, SQLScriptForm)
TESSALY_MY_PRODUCT(TfmBaseViewReport, CreateViewReportForm, ViewReportForm)
TESSALY_NO_PRODUCT(TfmBaseViewFromTable, CreateViewFromTableForm)
TESSALY_MY_PRODUCT(TfmBaseInstance, CreateInstanceManagerForm, InstanceManagerForm)
TESSALY_MY_PRODUCT(TfmServObjDuplicateWizard, CreateServObjDuplicateWizard, DuplicateWizard)
TESSALY_MY_PRODUCT(TfmBaseVDBD, CreateVDBDForm, VDBDForm)

#undef TESSALY_NO_PRODUCT
#undef TESSALY_MY_PRODUCT

TMetaRepository *TMyClassFactory::CreateRepository(QObject *Owner) {
  // Built directly instead of through a slot, so a repository can be made before any library has
  // registered its classes.
  return new TMyRepository(Owner);
}

TBaseScript *TMyClassFactory::CreateScript() {
  return Script.Create("CreateScript");
}

// This and the next two thread operations are written out because the macro covers only a single
// QObject owner, while these slots take the script form and its statement list.
TBatchThread *TMyClassFactory::CreateSQLScriptBatchThread(TfmBaseSQLScript *Owner,
                                                          TBaseCompileSequence *Statements) {
  return SQLScriptBatchThread.Create("CreateSQLScriptBatchThread", Owner, Statements);
}

TFillTreeThread *TMyClassFactory::CreateSQLScriptFillTreeThread(TfmBaseSQLScript *Owner,
                                                                TBaseCompileSequence *Statements) {
  return SQLScriptFillTreeThread.Create("CreateSQLScriptFillTreeThread", Owner, Statements);
}

TParserThread *TMyClassFactory::CreateSQLScriptParserThread(TfmBaseSQLScript *Owner,
                                                            TBaseCompileSequence *Statements) {
  return SQLScriptParserThread.Create("CreateSQLScriptParserThread", Owner, Statements);
}

TObjectsComparer *TMyClassFactory::CreateObjectsComparer() {
  return ObjectsComparer.Create("CreateObjectsComparer");
}

TDatabaseComparer *TMyClassFactory::CreateDatabaseComparer() {
  return DatabaseComparer.Create("CreateDatabaseComparer");
}

const QMetaObject *TMyClassFactory::GetComparerConstsClass() {
  // What is handed out is a class description and not a new object, so a plain pointer does the
  // work of a slot and needs its own check. Until a library sets it, the call throws instead of
  // passing a null class on.
  if (!ComparerConstsClass)
    throw EClassFactoryError(
        QStringLiteral("GetComparerConstsClass: the class is not built into this program."));
  return ComparerConstsClass;
}

// Makes a tool window from its number, as a plain QObject. The operation names are the same
// strings the macros generate, but here they are typed by hand and must be kept in step with the
// method names.
QObject *TMyClassFactory::CreateToolObject(int Kind, QObject *Owner) {
  switch (Kind) {
  case 1:
    return nullptr; // metadata printing has its own window for MySQL
  case 2:
    return SQLBuilderForm.CreateObject("CreateSQLBuilderForm", Owner);
  case 3:
    return SQLEditorForm.CreateObject("CreateSQLEditorForm", Owner);
  case 4:
    return SQLScriptForm.CreateObject("CreateSQLScriptForm", Owner);
  case 6:
    return VDBDForm.CreateObject("CreateVDBDForm", Owner);
  // Numbers without a case of their own, such as 5, are left to the base class.
  default:
    return TBaseClassFactory::CreateToolObject(Kind, Owner);
  }
}

// Tells the class of a tool window without making one. It asks the same slots as CreateToolObject,
// so a number that moves to another slot has to change in both switches.
const QMetaObject *TMyClassFactory::ToolFormClass(int Kind) {
  switch (Kind) {
  case 2:
    return SQLBuilderForm.BaseClass();
  case 3:
    return SQLEditorForm.BaseClass();
  case 4:
    return SQLScriptForm.BaseClass();
  case 6:
    return VDBDForm.BaseClass();
  default:
    return TBaseClassFactory::ToolFormClass(Kind);
  }
}
