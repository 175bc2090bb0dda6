#include "wizards/export/DataExportFunx.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/db/DB.h"
#include "wizards/export/DataExportF.h"

#include <QSet>

TfmDataExport *ShowDataExportWizard(TManagerDatabase *Database, const QString &ObjectName,
                                    const QString &SQLText, const QString &FileName,
                                    const QStringList *FieldList, int MaxRecCount,
                                    int RecordsetNumber, bool HasExternalCursor) {
  TBaseClassFactory *factory = ClassFactory();
  if (!Database)
    return nullptr;
  TfmDataExport *wizard = factory ? factory->CreateDataExportWizard(nullptr) : nullptr;
  if (!wizard)
    return nullptr;
  wizard->SetManagerDatabase(Database);
  wizard->SetMaxRecCount(MaxRecCount);
  if (FieldList)
    wizard->SetExportedFieldList(*FieldList);
  wizard->SetHasExternalCursor(HasExternalCursor);
  if (!ObjectName.isEmpty() && Database)
    wizard->SetTableName(GetFullObjectNameByDisplayName(Database, ObjectName, 2));
  wizard->SetSQL(SQLText);
  const QString queryResult =
      GetMessageString(QStringLiteral("sQueryResult"), QStringLiteral("Query_Result"));
  wizard->SetIsDataFromQuery(FileName == queryResult || ObjectName == queryResult);
  wizard->SetFileName(FileName);
  wizard->SetRecordsetNumber(RecordsetNumber);
  try {
    wizard->PrepareSource();
  } catch (...) {
    wizard->deleteLater();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return nullptr;
  }
  wizard->show();
  wizard->raise();
  return wizard;
}

int GetVisibleFieldCount(TDataSet *DataSet) {
  int count = 0;
  for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i)
    count += DataSet->Fields()->Fields(i)->Visible() ? 1 : 0;
  return count;
}

void MakeUniqueDisplayLabels(TDataSet *DataSet) {
  if (!DataSet)
    return;
  QSet<QString> given;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField *f = DataSet->Fields()->Fields(i);
    const QString start = f->DisplayLabel();
    QString label = start;
    for (int n = 2; given.contains(label); ++n)
      label = start + QLatin1Char(' ') + QString::number(n);
    if (label != start)
      f->SetDisplayLabel(label);
    given.insert(label);
  }
}

TField *FindFieldByDisplayLabel(TDataSet *DataSet, const QString &Text) {
  for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i)
    if (DataSet->Fields()->Fields(i)->DisplayLabel() == Text)
      return DataSet->Fields()->Fields(i);
  return nullptr;
}
