#pragma once

// The editor of a stored procedure: it runs the procedure with CALL, keeps
// the OUT and INOUT values in user variables of the data page's session and
// shows result rows on the data page; a new one can be made from a table.

#include "objecteditors/StoredObjF.h"

#include <memory>
#include <vector>

class TMyTable;
class TMyDataFrame;
class TZMySqlQuery;

// The shape of one procedure parameter for which the value list was built.
class TMyParamInfo {
public:
  QString Name;
  TParamType ParamType = ptInput;
  TFieldType DataType = ftUnknown;
};

class TfmProcedureView : public TfmStoredObj {
  Q_OBJECT
public:
  explicit TfmProcedureView(QWidget *owner = nullptr);
  ~TfmProcedureView() override;

  const QStringList &OutProcParams() const { return FOutProcParams; }

  int ObjectType() const override { return 8; }
  QString GetLocalizationName() const override { return QStringLiteral("fmProcView"); }
  QString GetBarsKey() const override;
  TMetaObject *FindObjectByName(const QString &displayName) override;
  TMetaObject *CreateNewObject() override;
  void CreateDataFrame() override;
  void OnDataExecuted(bool cancelled, const QString &error) override;

  void ExecuteRoutine() override;
  void CreateFromTable() override;
  TfmEditFuncParam *CreateParamDialog() override;
  QString NewRoutineBody() const override { return QStringLiteral("BEGIN\r\n\r\nEND"); }
  bool OffersCreateFromTable() const override { return true; }

  // Parameters and body for the operation on the table.
  void FillFromTable(TMyTable *table, int operation);
  // The SET of the INOUT values on the data page's session, before CALL.
  void PrepareOutParams();
  // The routine parameter dialog; tests replace it.
  static TRoutineParamsPrompt &RoutineParamsPrompt();

private:
  QString ReadOutValues();
  // The registration connects through the HTTP tunnel, whose statements each
  // run in a session of their own.
  bool ThroughHttpTunnel() const;
  // The query on the data page's session that sets and reads the user variables.
  TZMySqlQuery &ParamQuery(TMyDataFrame *frame, const QString &sql);
  TMyProcedure *EditedProcedure();

  QStringList FOutProcParams;
  std::vector<TMyParamInfo> FParamInfo;
  std::unique_ptr<TZMySqlQuery> FParamQuery;
  TMyParameters FCallParams;
};

TfmProcedureView *ShowProcedureEditor(const QString &name, TManagerDatabase *database);
// A designer that asked for the new routine is told once it exists.
TfmProcedureView *NewProcedureEditor(TManagerDatabase *database, QObject *designer = nullptr,
                                     int designerId = 0);
// A new procedure for the operation (1 Select, 4 Insert, 5 Update, 6 Delete)
// on the table.
TfmProcedureView *NewProcedureFromTable(TMyTable *table, int operation);
