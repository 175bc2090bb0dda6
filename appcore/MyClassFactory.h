#pragma once

#include "appcore/BaseClassFactory.h"

// The MySQL answers of the class factory. The products that do not exist
// for MySQL (host properties, host registration options, metadata printing,
// procedure and view from a table) answer nullptr; the DDL frame, the
// options export wizard, the report viewer and the object selection frame
// keep the base answer. Every other product is a slot below, filled with
// its MySQL class by the library that builds it.
class TMyClassFactory : public TBaseClassFactory {
public:
  TMyClassFactory();
  ~TMyClassFactory() override;

  TfmBaseDBManager *CreateDBManagerForm(QObject *Owner) override;
  TBaseCompileSequence *CreateCompileSequence(QObject *Owner) override;
  TfmBaseCreateReport *CreateCreateReportForm(QObject *Owner) override;
  TfmDataExport *CreateDataExportWizard(QObject *Owner) override;
  TBaseDataFrame *CreateDataFrame(QObject *Owner) override;
  TfmDataImport *CreateDataImportWizard(QObject *Owner) override;
  TfmDialogTree *CreateDBPropsOptionsForm(QObject *Owner) override;
  TBaseDependencyFrame *CreateDependencyFrame(QObject *Owner) override;
  TfmBaseDepTree *CreateDepTreeForm(QObject *Owner) override;
  TfmServObjDuplicateWizard *CreateDuplicateWizard(QObject *Owner) override;
  TfmBaseEditorOptions *CreateEditorOptionsForm(QObject *Owner) override;
  TfmBaseEditReport *CreateEditReportForm(QObject *Owner) override;
  TfmBaseOptions *CreateOptionsForm(QObject *Owner) override;
  TfmBaseObjectTemplates *CreateObjectTemplatesForm(QObject *Owner) override;
  TfmBaseExportSQLScriptWizard *CreateExportSQLScriptWizard(QObject *Owner) override;
  TfmBaseHostLogin *CreateHostLoginForm(QObject *Owner) override;
  TfmDialogTree *CreateHostPropsOptionsForm(QObject *Owner) override;
  TfmBaseHTMLReportWizard *CreateHTMLReportWizard(QObject *Owner) override;
  TfmNewObject *CreateNewObjectForm(QObject *Owner) override;
  TfmBasePrintMetadata *CreatePrintMetadataForm(QObject *Owner) override;
  TfmBaseProcFromTable *CreateProcFromTableForm(QObject *Owner) override;
  TfmBaseRegDBOptions *CreateRegDBOptionsForm(QObject *Owner) override;
  TfmBaseRegDBWizard *CreateRegDBWizard(QObject *Owner) override;
  TfmBaseRegHostOptions *CreateRegHostOptionsForm(QObject *Owner) override;
  TdmBaseReportTool *CreateReportToolForm(QObject *Owner) override;
  // A TMyRepository owned by Owner.
  TMetaRepository *CreateRepository(QObject *Owner) override;
  TfmBaseMetaSearch *CreateMetaSearchForm(QObject *Owner) override;
  TBaseScript *CreateScript() override;
  TfmBaseSelDBObject *CreateSelDBObjectForm(QObject *Owner) override;
  TfmBaseSplash *CreateSplashForm(QObject *Owner) override;
  TfmBaseSQLBuilder *CreateSQLBuilderForm(QObject *Owner) override;
  TfmBaseSQLEditor *CreateSQLEditorForm(QObject *Owner) override;
  TBatchThread *CreateSQLScriptBatchThread(TfmBaseSQLScript *Owner,
                                           TBaseCompileSequence *Statements) override;
  TFillTreeThread *CreateSQLScriptFillTreeThread(TfmBaseSQLScript *Owner,
                                                 TBaseCompileSequence *Statements) override;
  TfmBaseSQLScript *CreateSQLScriptForm(QObject *Owner) override;
  TParserThread *CreateSQLScriptParserThread(TfmBaseSQLScript *Owner,
                                             TBaseCompileSequence *Statements) override;
  TfmBaseViewReport *CreateViewReportForm(QObject *Owner) override;
  TfmBaseViewFromTable *CreateViewFromTableForm(QObject *Owner) override;
  TfmBaseInstance *CreateInstanceManagerForm(QObject *Owner) override;
  TObjectsComparer *CreateObjectsComparer() override;
  TDatabaseComparer *CreateDatabaseComparer() override;
  const QMetaObject *GetComparerConstsClass() override;
  TfmServObjDuplicateWizard *CreateServObjDuplicateWizard(QObject *Owner) override;
  TfmBaseVDBD *CreateVDBDForm(QObject *Owner) override;

  QObject *CreateToolObject(int Kind, QObject *Owner) override;
  const QMetaObject *ToolFormClass(int Kind) override;

  // --- the MySQL classes, registered by the libraries that build them
  TClassFactorySlot<TfmBaseDBManager, QObject *> DBManagerForm;       // TfmDBManager
  TClassFactorySlot<TBaseCompileSequence, QObject *> CompileSequence; // TMyCompileSequence
  TClassFactorySlot<TfmBaseCreateReport, QObject *> CreateReportForm; // TfmMyCreateReport
  TClassFactorySlot<TfmDataExport, QObject *> DataExportWizard;       // TfmMyDataExport
  TClassFactorySlot<TBaseDataFrame, QObject *> DataFrame;             // TMyDataFrame
  TClassFactorySlot<TfmDataImport, QObject *> DataImportWizard;       // TfmMyDataImport
  TClassFactorySlot<TfmDialogTree, QObject *> DBPropsOptionsForm;     // TfmDatabaseProperties
  TClassFactorySlot<TBaseDependencyFrame, QObject *> DependencyFrame; // TDependencyFrame
  TClassFactorySlot<TfmBaseDepTree, QObject *> DepTreeForm;           // TfmMyDepTree
  // TfmMyDuplicateWizard, for both duplicate wizard operations.
  TClassFactorySlot<TfmServObjDuplicateWizard, QObject *> DuplicateWizard;
  TClassFactorySlot<TfmBaseEditorOptions, QObject *> EditorOptionsForm;     // TfmMyEditorOptions
  TClassFactorySlot<TfmBaseEditReport, QObject *> EditReportForm;           // TfmMyEditReport
  TClassFactorySlot<TfmBaseOptions, QObject *> OptionsForm;                 // TfmMyOptions
  TClassFactorySlot<TfmBaseObjectTemplates, QObject *> ObjectTemplatesForm; // TfmObjectTemplates
  // TfmMyExportSQLScriptWizard
  TClassFactorySlot<TfmBaseExportSQLScriptWizard, QObject *> ExportSQLScriptWizard;
  TClassFactorySlot<TfmBaseHostLogin, QObject *> HostLoginForm;           // TfmMyHostLogin
  TClassFactorySlot<TfmBaseHTMLReportWizard, QObject *> HTMLReportWizard; // TfmMyHTMLReportWizard
  TClassFactorySlot<TfmNewObject, QObject *> NewObjectForm;               // TfmMyNewObject
  TClassFactorySlot<TfmBaseRegDBOptions, QObject *> RegDBOptionsForm;     // TfmMyRegDBOptions
  TClassFactorySlot<TfmBaseRegDBWizard, QObject *> RegDBWizard;           // TfmMyRegDBWizard
  TClassFactorySlot<TdmBaseReportTool, QObject *> ReportToolForm;         // TdmMyReportTool
  TClassFactorySlot<TfmBaseMetaSearch, QObject *> MetaSearchForm;         // TfmMyMetaSearch
  TClassFactorySlot<TBaseScript> Script;                                  // TMySqlScript
  TClassFactorySlot<TfmBaseSelDBObject, QObject *> SelDBObjectForm;       // TfmMySelDBObject
  TClassFactorySlot<TfmBaseSplash, QObject *> SplashForm;                 // TfmSplash
  TClassFactorySlot<TfmBaseSQLBuilder, QObject *> SQLBuilderForm;         // TfmMySQLBuilder
  TClassFactorySlot<TfmBaseSQLEditor, QObject *> SQLEditorForm;           // TfmMySQLEditor
  TClassFactorySlot<TBatchThread, TfmBaseSQLScript *, TBaseCompileSequence *>
      SQLScriptBatchThread; // TMyBatchThread
  TClassFactorySlot<TFillTreeThread, TfmBaseSQLScript *, TBaseCompileSequence *>
      SQLScriptFillTreeThread;                                  // TMyFillThread
  TClassFactorySlot<TfmBaseSQLScript, QObject *> SQLScriptForm; // TfmMySQLScript
  TClassFactorySlot<TParserThread, TfmBaseSQLScript *, TBaseCompileSequence *>
      SQLScriptParserThread;                                         // TMyParserThread
  TClassFactorySlot<TfmBaseViewReport, QObject *> ViewReportForm;    // TfmMyViewReport
  TClassFactorySlot<TfmBaseInstance, QObject *> InstanceManagerForm; // TfmInstanceManager
  TClassFactorySlot<TObjectsComparer> ObjectsComparer;               // TMyObjectsComparer
  TClassFactorySlot<TDatabaseComparer> DatabaseComparer;             // TMyDatabaseComparer
  TClassFactorySlot<TfmBaseVDBD, QObject *> VDBDForm;                // TfmVDBD
  // The class TMyCompareConsts.
  const QMetaObject *ComparerConstsClass = nullptr;
};

// The process-wide factory as the MySQL one; nullptr when there is none.
TMyClassFactory *MyClassFactory();
