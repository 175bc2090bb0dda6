#pragma once

// The DDL page of the object editors: a read-only SQL view of an object's
// definition with a line that says what it is busy with.

#include "shell/BaseFm.h"

class QLabel;
class TEditFrame;
class TManagerDatabase;

class TBaseDDLFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TBaseDDLFrame(QWidget *parent = nullptr);

  TEditFrame *EditFrame() const { return FEditFrame; }
  QString Text() const;
  void SetText(const QString &text);
  TManagerDatabase *Database() const { return FDatabase; }
  void SetDatabase(TManagerDatabase *database);
  void Clear();
  // The waiting line: shown with the message until Stop.
  void Start(const QString &message);
  void Stop();
  void Info(const QString &message);
  QString Status() const;

private:
  TEditFrame *FEditFrame;
  QLabel *FStatus;
  TManagerDatabase *FDatabase = nullptr;
};

// The MySQL DDL page.
class TDDLFrame : public TBaseDDLFrame {
  Q_OBJECT
public:
  using TBaseDDLFrame::TBaseDDLFrame;
};
