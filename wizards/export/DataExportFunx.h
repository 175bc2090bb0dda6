#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TDataSet;
class TField;
class TManagerDatabase;
class TfmDataExport;

// Opens the data export wizard non-modally for a table (ObjectName) or a
// query (SQLText): the class factory's wizard, bound to the database, its
// source prepared and its file name proposed. None when the source cannot
// be prepared (the error is shown) or no wizard is registered.
TfmDataExport *ShowDataExportWizard(TManagerDatabase *Database, const QString &ObjectName,
                                    const QString &SQLText, const QString &FileName,
                                    const QStringList *FieldList = nullptr, int MaxRecCount = -1,
                                    int RecordsetNumber = 0, bool HasExternalCursor = false);

int GetVisibleFieldCount(TDataSet *DataSet);
// A second field labelled as an earlier one gets " 2", " 3" ... appended.
void MakeUniqueDisplayLabels(TDataSet *DataSet);
TField *FindFieldByDisplayLabel(TDataSet *DataSet, const QString &Text);
