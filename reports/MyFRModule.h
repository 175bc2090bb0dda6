#pragma once

// The metadata report module of MySQL databases: tables with their field
// flags, index parts and foreign keys, and the kinds views, procedures,
// functions, user-defined functions, triggers, events, federated servers,
// log file groups and tablespaces, each from its own template ("Views.fr3",
// "ViewsLt.fr3", ...). Kind codes are the object-type images of the
// server kind: 2 table, 28 view, 26 procedure, 27 function, 3 user-defined
// function, 60 trigger, 137 event, 343/344 federated server, 363/364 log
// file group, 65/79 tablespace.
//
// A kind template binds its master band to the kind's data set
// ("frxdViews", "frxdProcedures", "frxdFunctions", "frxdUDFs",
// "frxdTriggers", "frxdEvents", "frxdFederateServers", "frxdLogFileGroups",
// "frxdTablespaces"), names its DDL rich view as the kind does
// ("VIEW_DDL", "PROCEDURE_DDL", "FUNCTION_DDL", "UDF_DDL", else
// "OBJECT_DDL") and may use "frxdParams", "frxdForeignKeys" and the section
// data sets "frxuParams" and "frxuForeignKeys" besides those of the base.

#include "reports/ServObjFRModule.h"

class TMyDatabase;
class TMyHost;
class TMyParameters;
class TMetaObject;

class TdmMyFastRep : public TdmServObjFastRep {
  Q_OBJECT
public:
  explicit TdmMyFastRep(QObject *owner = nullptr);
  ~TdmMyFastRep() override;

  TMyDatabase *Database() const;
  void SetDatabase(TMyDatabase *database);

  // The entries of a kind (by any of its codes); empty for unknown codes.
  TPrintEntries KindEntries(int objectType) const;
  const QList<TPrConstraint> &ForeignKeys() const { return FForeignKeys; }
  TMyParameters *Params() const { return FParams; }
  TReport *KindReport(int objectType) const;
  TCountedDataSet *KindDataSet(int objectType) const;
  TCountedDataSet *frxdParams() const { return FfrxdParams; }
  TCountedDataSet *frxdForeignKeys() const { return FfrxdForeignKeys; }
  // The variables of a kind's report as its template reads them.
  QVariant KindReportValue(int objectType, const QString &varName);

protected:
  void PrintTableDDL(TReportRichView *view) override;
  QString GetTableDescription() override;
  bool GetKindTemplate(int ObjectType, TReport *&report, QString &fileName) override;
  void AddKindObject(const QString &name, int objectType,
                     BaseFRModule::TPrintOptions options) override;
  bool AppendKindReports(TReport *composite, QList<int> &missing) override;
  bool HasDatabaseKindObjects() const override;
  void FillIndices(const QString &tableName) override;
  QVariant GetKindValue(int fieldNum, const QString &varName) override;
  void FillTableExtras(BaseFRModule::TPrintOptions options) override;
  TReport *GetKindReport(int ObjectType) override;
  TMetaItemsCollection *FindTableFields(const QString &tableName) override;
  int LeaveOutGoneObject(TReport *report, QString &name) override;
  bool ObjectGone(int objectType, const QString &name) override;

private:
  struct TKind;
  TKind *KindOf(int objectType) const;
  void SelectKindObject(TKind &kind, int index);
  void FillKindDDL(TKind &kind, TReportRichView *view);
  // Fresh reads the kind's names anew (an object dropped is not found).
  TMetaObject *FindKindObject(TKind &kind, const QString &name, bool fresh = false);
  QString CurrentTableName() const;

  std::vector<std::unique_ptr<TKind>> FKinds;
  QList<TPrConstraint> FForeignKeys;
  TMyParameters *FParams = nullptr;
  TCountedDataSet *FfrxdParams;
  TCountedDataSet *FfrxdForeignKeys;
};

// The report of one object, as the print-parameters dialog asks for it:
// printed, previewed (the viewer prepares it) or opened in the designer.
// Printing goes to the printer the user picks, or to the PDF file when
// one is given.
void PrintObjectReport(const QString &ObjectName, int ObjectType,
                       BaseFRModule::TPrintOptions PrintOptions, TMyDatabase *Database,
                       const QString &pdfFile = QString());
void PreviewObjectReport(const QString &ObjectName, int ObjectType,
                         BaseFRModule::TPrintOptions PrintOptions, TMyDatabase *Database);
void DesignObjectReport(const QString &ObjectName, int ObjectType,
                        BaseFRModule::TPrintOptions PrintOptions, TMyDatabase *Database);
// Mode 0 designs, 1 previews, 2 prints; any other mode does nothing.
void HostObjectReport(const QString &ObjectName, int ObjectType,
                      BaseFRModule::TPrintOptions PrintOptions, int Mode, TMyHost *Host,
                      const QString &pdfFile = QString());
