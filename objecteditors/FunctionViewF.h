#pragma once

// The editor of a stored function: the routine editor with the RETURNS
// type; it runs the function with SELECT and shows the returned values.

#include "objecteditors/StoredObjF.h"

class TfmFunctionView : public TfmStoredObj {
  Q_OBJECT
public:
  explicit TfmFunctionView(QWidget *owner = nullptr);
  ~TfmFunctionView() override;

  QLineEdit *beReturns() const { return FbeReturns; }
  TMyReturnParameter &RetParam() { return FRetParam; }
  QString FuncResult() const { return FFuncResult; }

  int ObjectType() const override { return 9; }
  QString GetLocalizationName() const override { return QStringLiteral("fmFuncView"); }
  QString GetBarsKey() const override;
  TMetaObject *FindObjectByName(const QString &displayName) override;
  TMetaObject *CreateNewObject() override;
  void SetManagerDatabase(TManagerDatabase *database) override;
  void NewObject(const QString &objectNameTemplate, TManagerDatabase *database) override;
  void LoadObjectToFields(TMetaObject *object) override;
  bool ApplyFieldsToObject(TMetaObject *object) override;

  void ExecuteRoutine() override;
  void CreateFromTable() override {}
  TfmEditFuncParam *CreateParamDialog() override;
  QString NewRoutineBody() const override {
    return QStringLiteral("BEGIN\r\n\r\n  RETURN ;\r\nEND");
  }
  // Edits the RETURNS type.
  void beReturnsPropertiesButtonClick();
  // The routine parameter dialog; tests replace it.
  static TRoutineParamsPrompt &RoutineParamsPrompt();

private:
  QLineEdit *FbeReturns;
  TMyReturnParameter FRetParam;
  QString FFuncResult;
};

TfmFunctionView *ShowFunctionEditor(const QString &name, TManagerDatabase *database);
// A designer that asked for the new routine is told once it exists.
TfmFunctionView *NewFunctionEditor(TManagerDatabase *database, QObject *designer = nullptr,
                                   int designerId = 0);
// A new function whose body holds the text, indented, and reads SQL data.
TfmFunctionView *NewFunctionWithBody(TManagerDatabase *database, const QString &text);
