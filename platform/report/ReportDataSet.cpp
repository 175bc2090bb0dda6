/*
 * Walks records for a report, counting them so that a range can end the walk early. DoFirst
 * restarts the count and DoNext raises it, so DoEof is right only after them. The records come
 * from callbacks or a database data set.
 */
#include "platform/report/ReportDataSet.h"

#include "platform/db/DB.h"

TReportDataSet::TReportDataSet(QObject *parent) : QObject(parent) {}

void TReportDataSet::DoFirst() {
  FRecNo = 1;
  First();
}

void TReportDataSet::DoNext() {
  ++FRecNo;
  Next();
}

bool TReportDataSet::DoEof() {
  // With a count of 3, records 1 to 3 pass and the walk ends at 4; a count of 0 ends it at once.
  if (FRangeEnd == reCount && FRecNo > FRangeEndCount)
    return true;
  return Eof();
}

QVariant TUserDataSet::Value(const QString &Field) {
  return OnGetValue ? OnGetValue(Field) : QVariant();
}

void TUserDataSet::First() {
  if (OnFirst)
    OnFirst();
}

void TUserDataSet::Next() {
  if (OnNext)
    OnNext();
}

bool TUserDataSet::Eof() {
  // Without an end-of-data check the range alone ends the walk.
  return OnCheckEOF ? OnCheckEOF() : RangeEnd() != reCount;
}

QVariant TDBReportDataSet::Value(const QString &Field) {
  if (!FDataSet)
    return {};
  TField *field = FDataSet->FindField(Field);
  return field ? field->Value() : QVariant();
}

QStringList TDBReportDataSet::FieldNames() {
  QStringList names;
  if (FDataSet)
    for (int i = 0; i < FDataSet->Fields()->Count(); ++i)
      names << FDataSet->Fields()->Fields(i)->FieldName();
  return names;
}

bool TDBReportDataSet::Prepare(QString &Error) {
  if (!FDataSet) {
    Error = QStringLiteral("The data set %1 is not linked to any data").arg(UserName());
    return false;
  }
  try {
    if (!FDataSet->Active())
      FDataSet->Open();
  } catch (const Exception &e) {
    Error = e.Message();
    return false;
  }
  return true;
}

bool TDBReportDataSet::PrepareWaits() const {
  return OnStopPrepare && FDataSet && !FDataSet->Active();
}

void TDBReportDataSet::First() {
  if (FDataSet && FDataSet->Active())
    FDataSet->First();
}

void TDBReportDataSet::Next() {
  if (FDataSet && FDataSet->Active())
    FDataSet->Next();
}

bool TDBReportDataSet::Eof() {
  // A missing or closed data set counts as ended, so nothing tries to read it.
  return !FDataSet || !FDataSet->Active() || FDataSet->Eof();
}
