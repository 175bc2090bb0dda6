#pragma once

// The class factory: the one place that decides the class of the windows,
// wizards, frames, worker threads and engine objects whose class depends on
// the server kind. Every product has one virtual create operation;
// TBaseClassFactory declares them (with the base answers), TMyClassFactory
// (MyClassFactory.h) answers them for MySQL. One instance exists per process
// (ClassFactory()); callers create through it and never name a MySQL class.
//
// The classes themselves live in the window libraries above the core. Each
// product is a slot that the library owning the class fills at start-up
// (the initialization list of the program registers them); asking for a
// product whose class is not built into the program raises
// EClassFactoryError. A create operation only constructs: it does not show
// a window, start a thread or load anything.

#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>

// Raised for a product whose class is not registered with the factory, and
// by CreateToolForm for an unknown tool kind ("not implemented").
class EClassFactoryError : public Exception {
public:
  using Exception::Exception;
};

// One product of the factory: how to create it, as the library that owns
// its class registered it.
template <class T, class... Args> class TClassFactorySlot {
public:
  using TCreator = std::function<T *(Args...)>;

  // Registers the class TProduct (a T): called where T and TProduct are
  // complete.
  template <class TProduct> void Register() {
    static_assert(std::is_base_of_v<T, TProduct>);
    FCreator = [](Args... args) -> T * { return new TProduct(args...); };
    if constexpr (std::is_base_of_v<QObject, T>) {
      FAsObject = [](T *product) -> QObject * { return product; };
      FBaseClass = &T::staticMetaObject;
      FProductClass = &TProduct::staticMetaObject;
    }
  }
  // Registers a creator; asObject answers the product as a QObject (the
  // tool windows need it), productClass its class.
  void Register(TCreator creator, std::function<QObject *(T *)> asObject = {},
                const QMetaObject *productClass = nullptr, const QMetaObject *baseClass = nullptr) {
    FCreator = std::move(creator);
    FAsObject = std::move(asObject);
    FProductClass = productClass;
    FBaseClass = baseClass;
  }
  void Unregister() { *this = TClassFactorySlot(); }
  bool Registered() const { return bool(FCreator); }
  // The class created, and the class the operation answers; nullptr when
  // not known.
  const QMetaObject *ProductClass() const { return FProductClass; }
  const QMetaObject *BaseClass() const { return FBaseClass; }

  T *Create(const char *operation, Args... args) const {
    if (!FCreator)
      throw EClassFactoryError(QStringLiteral("%1: the class is not built into this program.")
                                   .arg(QLatin1String(operation)));
    return FCreator(args...);
  }
  QObject *CreateObject(const char *operation, Args... args) const {
    T *product = Create(operation, args...);
    return product && FAsObject ? FAsObject(product) : nullptr;
  }

private:
  TCreator FCreator;
  std::function<QObject *(T *)> FAsObject;
  const QMetaObject *FProductClass = nullptr;
  const QMetaObject *FBaseClass = nullptr;
};

class TPersistent;
class TMetaRepository;
class TBaseScript;
class TBaseCompileSequence;
class TfmBaseDBManager;
class TfmBaseCreateReport;
class TfmDataExport;
class TBaseDataFrame;
class TfmDataImport;
class TfmDialogTree;
class TBaseDDLFrame;
class TBaseDependencyFrame;
class TfmBaseDepTree;
class TfmServObjDuplicateWizard;
class TfmBaseEditorOptions;
class TfmBaseEditReport;
class TfmBaseOptions;
class TfmBaseObjectTemplates;
class TfmBaseExportSQLScriptWizard;
class TfmBaseHostLogin;
class TfmBaseHTMLReportWizard;
class TfmNewObject;
class TfmOptionsExport;
class TfmBasePrintMetadata;
class TfmBaseProcFromTable;
class TfmBaseRegDBOptions;
class TfmBaseRegDBWizard;
class TfmBaseRegHostOptions;
class TdmBaseReportTool;
class TfmBaseReportViewer;
class TfmBaseMetaSearch;
class TfmBaseSelDBObject;
class TfmBaseSplash;
class TfmBaseSQLBuilder;
class TfmBaseSQLEditor;
class TfmBaseSQLScript;
class TBatchThread;
class TFillTreeThread;
class TParserThread;
class TfmBaseViewReport;
class TfmBaseViewFromTable;
class TfmBaseInstance;
class TBaseSelectObjectsFrame;
class TObjectsComparer;
class TDatabaseComparer;
class TfmBaseVDBD;
class TfmToDo;

class TBaseClassFactory {
public:
  TBaseClassFactory();
  virtual ~TBaseClassFactory();
  TBaseClassFactory(const TBaseClassFactory &) = delete;
  TBaseClassFactory &operator=(const TBaseClassFactory &) = delete;

  // --- the create operations, in slot order. "Abstract" ones raise
  // EAbstractError here; the others create the base class of the product.
  virtual TfmBaseDBManager *CreateDBManagerForm(QObject *Owner);
  virtual TBaseCompileSequence *CreateCompileSequence(QObject *Owner);
  virtual TfmBaseCreateReport *CreateCreateReportForm(QObject *Owner);
  virtual TfmDataExport *CreateDataExportWizard(QObject *Owner);
  virtual TBaseDataFrame *CreateDataFrame(QObject *Owner);
  virtual TfmDataImport *CreateDataImportWizard(QObject *Owner);
  virtual TfmDialogTree *CreateDBPropsOptionsForm(QObject *Owner);
  virtual TBaseDDLFrame *CreateDDLFrame(QObject *Owner);
  virtual TBaseDependencyFrame *CreateDependencyFrame(QObject *Owner);
  virtual TfmBaseDepTree *CreateDepTreeForm(QObject *Owner);
  // The duplicate wizard of database and host objects: the MySQL factory
  // answers the one class for this and CreateServObjDuplicateWizard.
  virtual TfmServObjDuplicateWizard *CreateDuplicateWizard(QObject *Owner);
  virtual TfmBaseEditorOptions *CreateEditorOptionsForm(QObject *Owner);
  virtual TfmBaseEditReport *CreateEditReportForm(QObject *Owner);
  virtual TfmBaseOptions *CreateOptionsForm(QObject *Owner);
  virtual TfmBaseObjectTemplates *CreateObjectTemplatesForm(QObject *Owner);
  virtual TfmBaseExportSQLScriptWizard *CreateExportSQLScriptWizard(QObject *Owner);
  virtual TfmBaseHostLogin *CreateHostLoginForm(QObject *Owner);
  virtual TfmDialogTree *CreateHostPropsOptionsForm(QObject *Owner);
  virtual TfmBaseHTMLReportWizard *CreateHTMLReportWizard(QObject *Owner);
  virtual TfmNewObject *CreateNewObjectForm(QObject *Owner);
  virtual TfmOptionsExport *CreateOptionsExportWizard(QObject *Owner);
  virtual TfmBasePrintMetadata *CreatePrintMetadataForm(QObject *Owner);
  virtual TfmBaseProcFromTable *CreateProcFromTableForm(QObject *Owner);
  virtual TfmBaseRegDBOptions *CreateRegDBOptionsForm(QObject *Owner);
  virtual TfmBaseRegDBWizard *CreateRegDBWizard(QObject *Owner);
  virtual TfmBaseRegHostOptions *CreateRegHostOptionsForm(QObject *Owner);
  virtual TdmBaseReportTool *CreateReportToolForm(QObject *Owner);
  virtual TfmBaseReportViewer *CreateReportViewerForm(QObject *Owner);
  virtual TMetaRepository *CreateRepository(QObject *Owner);
  virtual TfmBaseMetaSearch *CreateMetaSearchForm(QObject *Owner);
  virtual TBaseScript *CreateScript();
  virtual TfmBaseSelDBObject *CreateSelDBObjectForm(QObject *Owner);
  virtual TfmBaseSplash *CreateSplashForm(QObject *Owner);
  virtual TfmBaseSQLBuilder *CreateSQLBuilderForm(QObject *Owner);
  virtual TfmBaseSQLEditor *CreateSQLEditorForm(QObject *Owner);
  virtual TBatchThread *CreateSQLScriptBatchThread(TfmBaseSQLScript *Owner,
                                                   TBaseCompileSequence *Statements);
  virtual TFillTreeThread *CreateSQLScriptFillTreeThread(TfmBaseSQLScript *Owner,
                                                         TBaseCompileSequence *Statements);
  virtual TfmBaseSQLScript *CreateSQLScriptForm(QObject *Owner);
  virtual TParserThread *CreateSQLScriptParserThread(TfmBaseSQLScript *Owner,
                                                     TBaseCompileSequence *Statements);
  virtual TfmBaseViewReport *CreateViewReportForm(QObject *Owner);
  virtual TfmBaseViewFromTable *CreateViewFromTableForm(QObject *Owner);
  virtual TfmBaseInstance *CreateInstanceManagerForm(QObject *Owner);
  virtual TBaseSelectObjectsFrame *CreateSelectObjectsFrame(QObject *Owner);
  virtual TObjectsComparer *CreateObjectsComparer();
  virtual TDatabaseComparer *CreateDatabaseComparer();
  // The comparer-constants class (a class, not an instance).
  virtual const QMetaObject *GetComparerConstsClass();
  virtual TfmServObjDuplicateWizard *CreateServObjDuplicateWizard(QObject *Owner);
  virtual TfmBaseVDBD *CreateVDBDForm(QObject *Owner);

  // The tool window of a database tool kind as an object, and the class to
  // look for an open one by (see CreateToolForm); kind 5 is the to-do list.
  virtual QObject *CreateToolObject(int Kind, QObject *Owner);
  virtual const QMetaObject *ToolFormClass(int Kind);

  // --- the base classes of the products the base factory creates
  TClassFactorySlot<TfmBaseDBManager, QObject *> BaseDBManagerForm;
  TClassFactorySlot<TBaseDDLFrame, QObject *> BaseDDLFrame;
  TClassFactorySlot<TfmBaseEditorOptions, QObject *> BaseEditorOptionsForm;
  TClassFactorySlot<TfmBaseHostLogin, QObject *> BaseHostLoginForm;
  TClassFactorySlot<TfmOptionsExport, QObject *> BaseOptionsExportWizard;
  TClassFactorySlot<TfmBaseReportViewer, QObject *> BaseReportViewerForm;
  TClassFactorySlot<TBaseSelectObjectsFrame, QObject *> BaseSelectObjectsFrame;
  // The to-do list window, which CreateToolForm makes directly (kind 5).
  TClassFactorySlot<TfmToDo, QObject *> ToDoForm;

protected:
  [[noreturn]] void RaiseAbstract(const char *operation) const;
};

// The process-wide factory (nullptr before start-up creates it and after it
// is freed); the newest one created wins.
TBaseClassFactory *ClassFactory();
void SetClassFactory(TBaseClassFactory *factory);

// A window the factory's maker creates (owned by the application),
// constructed; nullptr without a factory or when this program has no window
// of the kind.
template <class TForm>
TForm *NewFactoryWindow(TForm *(TBaseClassFactory::*make)(QObject *Owner)) {
  TBaseClassFactory *factory = ClassFactory();
  TForm *window = nullptr;
  try {
    window = factory ? (factory->*make)(QCoreApplication::instance()) : nullptr;
  } catch (const EClassFactoryError &) {
    return nullptr;
  }
  if (window && !window->Constructed())
    window->AfterConstruction();
  return window;
}

// Database tool kinds: 1 print metadata, 2 query builder, 3 SQL editor,
// 4 SQL script, 5 to-do list, 6 visual designer.
// The class of the tool windows of a kind, to look for an open one before
// creating; nullptr for another kind or a class not registered.
const QMetaObject *GetToolFormClass(int Kind);
// A new tool window of the kind, through ClassFactory(); nullptr when the
// server kind has no such window (print metadata for MySQL). Any other kind
// raises EClassFactoryError "not implemented".
QObject *CreateToolForm(int Kind, QObject *Owner);
