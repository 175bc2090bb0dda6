#pragma once

// The metadata report module: the objects to print, each with the parts to
// print of it, become one report. Every object kind has a report whose
// layout comes from a template in the "Reports" folder ("Tables.fr3", with
// a Letter variant "TablesLt.fr3"); the module feeds the templates through
// user data sets and variables, prepares the kinds one after another and
// joins their pages into the composite report, which it shows or prints.
//
// Templates bind their data bands to the data sets by name: "frxdTables"
// (one record per table), "frxdFields", "frxdFieldAdd", "frxdIndices",
// "frxuOne" (one record), and the section data sets that hold one record
// while their part is to be printed: "frxuDescription", "frxuFields",
// "frxuIndices", "frxuDDL". The table-DDL rich view is named "TABLEDDL".
//
// This base knows tables; the MySQL module (MyFRModule.h) adds the other
// kinds. The module works on the main thread; a caller's Cancel sets
// CancelGeneration, which every record loop and the run itself read.

#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TField;
class TManagerDatabase;
class TMetaIndex;
class TMetaItemsCollection;
class TReportProgress;
class TSQLUniMemo;

namespace BaseFRModule {

enum TPrintOption {
  poFields,
  poIndices,
  poDescription,
  poDDL,
  poForeignKeys,
  poChecks,
  poTriggers,
  poRules,
  poKeys
};
// A set of TPrintOption, one bit per option.
using TPrintOptions = quint16;
constexpr TPrintOptions PrintOptionBit(TPrintOption option) {
  return TPrintOptions(1u << int(option));
}
constexpr bool HasPrintOption(TPrintOptions options, TPrintOption option) {
  return (options & PrintOptionBit(option)) != 0;
}
constexpr TPrintOptions AllPrintOptions = 0x1FF;

} // namespace BaseFRModule

enum TAddType { adtDefSource, adtCompSource, adtDescription, adtCheckSource, adtFK, adtUDRules };

struct TPrFieldAdd {
  TAddType AddType = adtDefSource;
  QString AddSource;
};

// One foreign-key line of a table.
struct TPrConstraint {
  QString ConName, ConType, OnField, FKTable, FKField, UpdateRule, DeleteRule;
};

// One index line of a table.
struct TPrIndex {
  QString IndexName, OnField, Unique, Fulltext, Collation;
};

// A named object to print with its options.
struct TPrintEntry {
  QString Name;
  BaseFRModule::TPrintOptions Options = 0;
};
using TPrintEntries = QList<TPrintEntry>;

// A user data set whose records the module counts: at its end when the
// index reaches Count() or the run is cancelled.
class TCountedDataSet : public TUserDataSet {
  Q_OBJECT
public:
  TCountedDataSet(const QString &name, QObject *parent);
  int Index() const { return FIndex; }
  std::function<int()> Count;
  std::function<bool()> Cancelled;
  // Called with the index of the record moved to.
  std::function<void(int index)> OnSelect;

private:
  int FIndex = 0;
};

class TdmBaseFastRep : public QObject {
  Q_OBJECT
public:
  explicit TdmBaseFastRep(QObject *owner = nullptr);
  ~TdmBaseFastRep() override;

  // --- components
  TReport *frxTableRep() const { return FfrxTableRep; }
  TReport *frxCompositeRep() const { return FfrxCompositeRep; }
  TCountedDataSet *frxdTables() const { return FfrxdTables; }
  TCountedDataSet *frxdFields() const { return FfrxdFields; }
  TCountedDataSet *frxdFieldAdd() const { return FfrxdFieldAdd; }
  TCountedDataSet *frxdIndices() const { return FfrxdIndices; }
  TUserDataSet *frxuOne() const { return FfrxuOne; }

  // --- run state
  TManagerDatabase *ManagerDatabase() const { return FManagerDatabase; }
  virtual void SetManagerDatabase(TManagerDatabase *database);
  const TPrintEntries &Tables() const { return FTables; }
  TMetaItemsCollection *Fields() const { return FFields; }
  const QList<TPrIndex> &Indices() const { return FIndices; }
  BaseFRModule::TPrintOptions ObjectsForPrint() const { return FObjectsForPrint; }
  QString TableDescription() const { return FTableDescription; }
  // Pages prepared before the kind report now running.
  int PageNumber() const { return FPageNumber; }
  // The template folder (ends with a slash).
  QString ReportsDir() const { return FReportsDir; }
  void SetReportsDir(const QString &dir);
  bool CancelGeneration() const { return FCancelGeneration; }
  void SetCancelGeneration(bool value) { FCancelGeneration = value; }
  // The paper-size option (0 A4, else Letter); the settings' when not set.
  int PaperSize() const;
  void SetPaperSize(int value) { FPaperSize = value; }

  // --- interface
  // Adds an object: tables here, the other kinds through AddKindObject.
  void AddObject(const QString &ObjectName, int ObjectType, BaseFRModule::TPrintOptions Options);
  // The composite report of everything added, shown in the viewer or
  // printed (printing goes to Printer when one is set, else the printer
  // dialog asks). False when nothing was shown or printed.
  bool ShowGeneralReport(TManagerDatabase *DB);
  bool PrintGeneralReport(TManagerDatabase *DB);
  // Builds the composite report (the common part of show and print); false
  // when cancelled.
  bool BuildGeneralReport(TManagerDatabase *DB, bool checkCancel);
  bool LoadReportTemplate(int ObjectType);
  void DesignKindReport(int ObjectType);
  void ShowKindReport(int ObjectType);
  bool PrintKindReport(int ObjectType);
  void SetReportFont(TReport *AReport, const QString &AFontName, int AFontSize);
  QString CurFontName() const { return FCurFontName; }
  int CurFontSize() const { return FCurFontSize; }

  // Where printing goes: a file name prints to that PDF file without a
  // dialog (also used by tests); empty asks with the printer dialog.
  QString PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(const QString &fileName) { FPrintToFile = fileName; }

  // The variables of the table report and the common ones of every kind.
  QVariant TableValue(const QString &VarName);
  QVariant CommonValue(const QString &VarName);

  // The data-set report's cell text of a field of a data set.
  static QVariant DataCellValue(TField *field);

  // --- the data-set report: the rows of a data set as a table, one column
  // per field ("DataSet.fr3", "DataSetLt.fr3")
  TReport *frxData() const { return FfrxData; }
  TDBReportDataSet *fdsxTest() const { return FfdsxTest; }
  TCountedDataSet *frxuHeader() const { return FfrxuHeader; }
  TCountedDataSet *frxuCell() const { return FfrxuCell; }
  TDataSet *DataSet() const;
  void SetDataSet(TDataSet *value);
  // The column widths in pixels, one a line, in field order; a missing or
  // bad one shares the rest of the line.
  QStringList ColWidth() const { return FColWidth; }
  void SetColWidth(const QStringList &value) { FColWidth = value; }
  QStringList Lines() const { return FLines; }
  void SetLines(const QStringList &value) { FLines = value; }
  QString DataRepTableName() const { return FDataRepTableName; }
  void SetDataRepTableName(const QString &value) { FDataRepTableName = value; }
  QVariant DataValue(const QString &VarName);
  // Loads the template into frxData and lays out a header and a cell per
  // field; false (with the reason shown) when the template is missing or
  // broken.
  bool LoadDataSetTemplate();
  // The report of DataSet prepared; false when it failed (the reason is
  // shown) or there is no open data set.
  bool PrepareDataSetReport();
  void ShowDataSetReport();
  bool PrintDataSetReport();

  // Fills a rich view with the lines highlighted as SQL.
  void LoadRichDDL(TReportRichView *view, const QString &lines);

  // Appends the prepared pages of one report to another.
  static void AppendPreparedPages(TReport *target, TReport *source);

protected:
  // --- operations of the server kind
  virtual void PrintTableDDL(TReportRichView *view) = 0;
  virtual QString GetTableDescription() = 0;
  virtual void CreateKindLists() {}
  virtual void FreeKindLists() {}
  virtual bool GetKindTemplate(int ObjectType, TReport *&report, QString &fileName) = 0;
  virtual void AddKindObject(const QString &name, int objectType,
                             BaseFRModule::TPrintOptions options) = 0;
  // False when the run was cancelled.
  virtual bool AppendKindReports(TReport *composite, QList<int> &missing) = 0;
  // Whether a kind object added needs the database (not only the host).
  virtual bool HasDatabaseKindObjects() const { return false; }
  virtual void FillIndices(const QString &tableName) = 0;
  virtual QString GetUserName();
  virtual QVariant GetKindValue(int fieldNum, const QString &varName) = 0;
  virtual void FillTableExtras(BaseFRModule::TPrintOptions options) = 0;
  virtual void BeforeGenerate() {}
  virtual TReport *GetKindReport(int ObjectType);
  virtual QString GetMissingKindNames(const QList<int> &missing);
  virtual QString GetDatabaseName();
  virtual TMetaItemsCollection *FindTableFields(const QString &tableName) = 0;

  // Makes a kind report with the module's handlers: the variables go to
  // getValue, the views to beforePrint.
  TReport *NewKindReport(const QString &name, std::function<QVariant(const QString &)> getValue,
                         std::function<void(TReportComponent *)> beforePrint);
  // A data set added to every report of the module.
  TCountedDataSet *NewDataSet(const QString &name);
  // A section data set: one record while the condition holds.
  TUserDataSet *NewSection(const QString &name, std::function<bool()> condition);
  // The file of a template: the Letter variant when the paper option asks
  // for it and it exists.
  QString TemplateFile(const QString &baseName) const;
  // Prepares one kind report and appends its pages; false when it failed
  // (the reason is shown) or was cancelled. An object dropped on the server
  // since it was picked is told and left out, and the rest of its kind
  // prints.
  bool PrepareAndAppend(TReport *report, TReport *composite);
  // When the report failed at an object the server no longer has: takes
  // its entry out and answers how many the kind still holds, with the
  // object's name; -1 when the failure is not of a dropped object.
  virtual int LeaveOutGoneObject(TReport *report, QString &name);
  // Whether the server no longer has the object (its names read anew).
  virtual bool ObjectGone(int objectType, const QString &name);
  // Takes the entry the data set is at out of the entries when the server
  // no longer has its object; as LeaveOutGoneObject answers.
  int LeaveOutGoneEntry(int objectType, TPrintEntries &entries, const TCountedDataSet *dataSet,
                        QString &name);
  QList<TReport *> Reports() const { return FReports; }
  bool IsCancelled() const { return FCancelGeneration; }
  void ShowError(const QString &text);

  TMetaItemsCollection *FFields = nullptr;
  int FFieldNum = 0;
  QList<TPrFieldAdd> FFieldAdd;
  QList<TPrIndex> FIndices;
  BaseFRModule::TPrintOptions FObjectsForPrint = 0;
  QPointer<TReport> FRunning;
  // The progress window of the general report being built.
  TReportProgress *FProgress = nullptr;

private:
  void SelectTable(int index);

  QPointer<TManagerDatabase> FManagerDatabase;
  TReport *FfrxTableRep;
  TReport *FfrxCompositeRep;
  TCountedDataSet *FfrxdTables;
  TCountedDataSet *FfrxdFields;
  TCountedDataSet *FfrxdFieldAdd;
  TCountedDataSet *FfrxdIndices;
  TUserDataSet *FfrxuOne;
  TReport *FfrxData;
  TDBReportDataSet *FfdsxTest;
  TCountedDataSet *FfrxuHeader;
  TCountedDataSet *FfrxuCell;
  int FHeaderIndex = 0;
  int FCellIndex = 0;
  QStringList FColWidth, FLines;
  QString FDataRepTableName;
  void LayOutDataColumns();
  QList<TReport *> FReports;
  QList<TReportDataSet *> FDataSets;
  TPrintEntries FTables;
  QString FTableDescription;
  int FPageNumber = 0;
  QString FReportsDir;
  bool FCancelGeneration = false;
  bool FCancellableRun = false;
  int FPaperSize = -1;
  QString FCurFontName;
  int FCurFontSize = 0;
  QString FPrintToFile;
  std::unique_ptr<TSQLUniMemo> FmDDL;
};
