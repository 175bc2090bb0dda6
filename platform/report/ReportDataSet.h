#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDataSet;

// The records a data band walks through. The engine asks only for the
// first record, the next one, the end and field values; a range may stop
// the walk after a number of records.
class TReportDataSet : public QObject {
  Q_OBJECT
public:
  enum TRangeEnd { reLast, reCount };

  explicit TReportDataSet(QObject *parent = nullptr);

  // The name templates use in "[Name."field"]".
  QString UserName() const { return FUserName.isEmpty() ? objectName() : FUserName; }
  void SetUserName(const QString &Value) { FUserName = Value; }
  TRangeEnd RangeEnd() const { return FRangeEnd; }
  void SetRangeEnd(TRangeEnd Value) { FRangeEnd = Value; }
  int RangeEndCount() const { return FRangeEndCount; }
  void SetRangeEndCount(int Value) { FRangeEndCount = Value; }

  // The walk as the engine makes it: the range applies here.
  void DoFirst();
  void DoNext();
  bool DoEof();
  // 1 for the first record of the walk.
  int RecNo() const { return FRecNo; }

  virtual QVariant Value(const QString &Field) = 0;
  virtual QStringList FieldNames() { return {}; }
  // Data components open their data here (a query runs); false with a
  // reason when it cannot.
  virtual bool Prepare(QString &Error) { return true; }
  // Before the data are opened and before each walk: a query takes its
  // parameters again.
  virtual void UpdateParams() {}
  // True when Prepare would wait for a server (a query running and sending
  // its rows) and may run on a thread of its own meanwhile; StopPrepare,
  // called from the engine's thread while it runs, makes it end soon.
  virtual bool PrepareWaits() const { return false; }
  virtual void StopPrepare() {}

protected:
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() = 0;

private:
  QString FUserName;
  TRangeEnd FRangeEnd = reLast;
  int FRangeEndCount = 0;
  int FRecNo = 0;
};

// Records that the owner supplies through callbacks.
class TUserDataSet : public TReportDataSet {
  Q_OBJECT
public:
  using TReportDataSet::TReportDataSet;

  std::function<void()> OnFirst;
  std::function<void()> OnNext;
  std::function<bool()> OnCheckEOF;
  std::function<QVariant(const QString &Field)> OnGetValue;
  QStringList Fields;

  QVariant Value(const QString &Field) override;
  QStringList FieldNames() override { return Fields; }

protected:
  void First() override;
  void Next() override;
  bool Eof() override;
};

// The records of a data set of the program's data access layer.
class TDBReportDataSet : public TReportDataSet {
  Q_OBJECT
public:
  explicit TDBReportDataSet(QObject *parent = nullptr) : TReportDataSet(parent) {}
  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value) { FDataSet = Value; }

  QVariant Value(const QString &Field) override;
  QStringList FieldNames() override;
  bool Prepare(QString &Error) override;
  void UpdateParams() override {
    if (OnUpdateParams)
      OnUpdateParams();
  }
  std::function<void()> OnUpdateParams;
  // Set by an owner whose data set may be opened off the engine's thread:
  // how to stop that opening (the server's statement) from the engine's
  // thread.
  std::function<void()> OnStopPrepare;
  bool PrepareWaits() const override;
  void StopPrepare() override {
    if (OnStopPrepare)
      OnStopPrepare();
  }

protected:
  void First() override;
  void Next() override;
  bool Eof() override;

private:
  TDataSet *FDataSet = nullptr;
};
