/*
 * Supplies the process-wide class factory and the base version of its operations. An operation
 * either passes its name and the owner to a class reference such as BaseDDLFrame, or throws an
 * abstract error that names it, until a derived factory provides the product. Tool forms are
 * chosen by number instead: the free functions at the end check the number and the factory's
 * presence, then ask the current factory.
 */
#include "appcore/BaseClassFactory.h"

#include "foundation/localization/BaseVantixAppConsts.h"

namespace {
// Null until SetClassFactory is called, and again once the current factory is destroyed.
TBaseClassFactory *GClassFactory = nullptr;
} // namespace

TBaseClassFactory *ClassFactory() {
  return GClassFactory;
}

void SetClassFactory(TBaseClassFactory *factory) {
  // Only the pointer changes; a factory that was set before is not deleted here.
  GClassFactory = factory;
}

TBaseClassFactory::TBaseClassFactory() = default;

TBaseClassFactory::~TBaseClassFactory() {
  // A factory that has already been replaced must not clear its successor's registration.
  if (GClassFactory == this)
    GClassFactory = nullptr;
}

// Must always throw: the bodies that call it have a result type but no return statement after the
// call. For CreateScript the message reads "Abstract Error: CreateScript".
void TBaseClassFactory::RaiseAbstract(const char *operation) const {
  throw EAbstractError(QStringLiteral("Abstract Error: %1").arg(QLatin1String(operation)));
}

// Defines an operation whose base version only throws. #Operation turns the method's name into the
// text for the error, so the two cannot drift apart. Params is written with its own parentheses,
// which lets a list containing a comma pass as one macro argument.
#define TESSALY_ABSTRACT_PRODUCT(Result, Operation, Params)                                        \
  Result *TBaseClassFactory::Operation Params {                                                    \
    RaiseAbstract(#Operation);                                                                     \
  }

TfmBaseDBManager *TBaseClassFactory::CreateDBManagerForm(QObject *Owner) {
  // The name is typed by hand here and in the similar methods below, so renaming a method means
  // changing its text too.
  return BaseDBManagerForm.Create("CreateDBManagerForm", Owner);
}
// A factory that offers one of these products must override its operation; calling the base
// version ends in EAbstractError.
TESSALY_ABSTRACT_PRODUCT(TBaseCompileSequence, CreateCompileSequence, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseCreateReport, CreateCreateReportForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmDataExport, CreateDataExportWizard, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TBaseDataFrame, CreateDataFrame, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmDataImport, CreateDataImportWizard, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmDialogTree, CreateDBPropsOptionsForm, (QObject *))
TBaseDDLFrame *TBaseClassFactory::CreateDDLFrame(QObject *Owner) {
  return BaseDDLFrame.Create("CreateDDLFrame", Owner);
}
TESSALY_ABSTRACT_PRODUCT(TBaseDependencyFrame, CreateDependencyFrame, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseDepTree, CreateDepTreeForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmServObjDuplicateWizard, CreateDuplicateWizard, (QObject *))
TfmBaseEditorOptions *TBaseClassFactory::CreateEditorOptionsForm(QObject *Owner) {
  return BaseEditorOptionsForm.Create("CreateEditorOptionsForm", Owner);
}
TESSALY_ABSTRACT_PRODUCT(TfmBaseEditReport, CreateEditReportForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseOptions, CreateOptionsForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseObjectTemplates, CreateObjectTemplatesForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseExportSQLScriptWizard, CreateExportSQLScriptWizard, (QObject *))
TfmBaseHostLogin *TBaseClassFactory::CreateHostLoginForm(QObject *Owner) {
  return BaseHostLoginForm.Create("CreateHostLoginForm", Owner);
}
TESSALY_ABSTRACT_PRODUCT(TfmDialogTree, CreateHostPropsOptionsForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseHTMLReportWizard, CreateHTMLReportWizard, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmNewObject, CreateNewObjectForm, (QObject *))
TfmOptionsExport *TBaseClassFactory::CreateOptionsExportWizard(QObject *Owner) {
  return BaseOptionsExportWizard.Create("CreateOptionsExportWizard", Owner);
}
TESSALY_ABSTRACT_PRODUCT(TfmBasePrintMetadata, CreatePrintMetadataForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseProcFromTable, CreateProcFromTableForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseRegDBOptions, CreateRegDBOptionsForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseRegDBWizard, CreateRegDBWizard, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseRegHostOptions, CreateRegHostOptionsForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TdmBaseReportTool, CreateReportToolForm, (QObject *))
TfmBaseReportViewer *TBaseClassFactory::CreateReportViewerForm(QObject *Owner) {
  return BaseReportViewerForm.Create("CreateReportViewerForm", Owner);
}
// The parameter lists differ in this group: CreateScript takes none, so its Params is an empty
// pair of parentheses, and the script threads take the script form and a compile sequence instead
// of an owner.
TESSALY_ABSTRACT_PRODUCT(TMetaRepository, CreateRepository, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseMetaSearch, CreateMetaSearchForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TBaseScript, CreateScript, ())
TESSALY_ABSTRACT_PRODUCT(TfmBaseSelDBObject, CreateSelDBObjectForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseSplash, CreateSplashForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseSQLBuilder, CreateSQLBuilderForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseSQLEditor, CreateSQLEditorForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TBatchThread, CreateSQLScriptBatchThread,
                         (TfmBaseSQLScript *, TBaseCompileSequence *))
TESSALY_ABSTRACT_PRODUCT(TFillTreeThread, CreateSQLScriptFillTreeThread,
                         (TfmBaseSQLScript *, TBaseCompileSequence *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseSQLScript, CreateSQLScriptForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TParserThread, CreateSQLScriptParserThread,
                         (TfmBaseSQLScript *, TBaseCompileSequence *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseViewReport, CreateViewReportForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseViewFromTable, CreateViewFromTableForm, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseInstance, CreateInstanceManagerForm, (QObject *))
TBaseSelectObjectsFrame *TBaseClassFactory::CreateSelectObjectsFrame(QObject *Owner) {
  return BaseSelectObjectsFrame.Create("CreateSelectObjectsFrame", Owner);
}
TESSALY_ABSTRACT_PRODUCT(TObjectsComparer, CreateObjectsComparer, ())
TESSALY_ABSTRACT_PRODUCT(TDatabaseComparer, CreateDatabaseComparer, ())
const QMetaObject *TBaseClassFactory::GetComparerConstsClass() {
  // The product here is a class description, not an object, but the base version throws in the
  // same way.
  RaiseAbstract("GetComparerConstsClass");
}
TESSALY_ABSTRACT_PRODUCT(TfmServObjDuplicateWizard, CreateServObjDuplicateWizard, (QObject *))
TESSALY_ABSTRACT_PRODUCT(TfmBaseVDBD, CreateVDBDForm, (QObject *))

#undef TESSALY_ABSTRACT_PRODUCT

QObject *TBaseClassFactory::CreateToolObject(int Kind, QObject *Owner) {
  // Kind 5 is the one tool form with a class reference in the base factory. Kinds 1 to 4 and 6 are
  // known but left to derived factories, so they raise the abstract error. The text names
  // CreateToolForm, the free function that callers use.
  if (Kind == 5)
    return ToDoForm.CreateObject("CreateToolForm", Owner);
  if (Kind >= 1 && Kind <= 6)
    RaiseAbstract("CreateToolForm");
  // Reached only by a direct call with a kind outside 1 to 6, since CreateToolForm refuses those
  // first.
  throw EClassFactoryError(QStringLiteral("not implemented"));
}

const QMetaObject *TBaseClassFactory::ToolFormClass(int Kind) {
  // A kind without a base class gives null rather than an exception, so it can be queried without
  // a try block.
  return Kind == 5 ? ToDoForm.BaseClass() : nullptr;
}

const QMetaObject *GetToolFormClass(int Kind) {
  // Null means either that no factory is set or that it knows no class for this kind; the caller
  // cannot tell which.
  return GClassFactory ? GClassFactory->ToolFormClass(Kind) : nullptr;
}

QObject *CreateToolForm(int Kind, QObject *Owner) {
  // The number is checked before the factory, so kind 7 always reports "not implemented". Kind 2
  // reports the absent factory if none is set, and otherwise goes on to the factory's own
  // CreateToolObject.
  if (Kind < 1 || Kind > 6)
    throw EClassFactoryError(QStringLiteral("not implemented"));
  if (!GClassFactory)
    throw EClassFactoryError(QStringLiteral("The class factory does not exist."));
  return GClassFactory->CreateToolObject(Kind, Owner);
}
