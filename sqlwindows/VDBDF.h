#pragma once

// The designer window of MySQL: tables come from the metadata model of the
// window's database (the worker's own copy for reverse engineering), with
// their columns, primary, unique and plain keys and their foreign keys.

#include "sqlwindows/BaseVDBDF.h"

class TMyTable;

// The diagram's description of a table.
TvDBDEntityMetadata EntityOfMyTable(const TMyTable &table);

class TMyREThread : public TREThread {
  Q_OBJECT
public:
  using TREThread::TREThread;

protected:
  std::unique_ptr<TMetaRepository> CreateRepository() override;
  QStringList ReadNames() override;
  bool ReadEntity(const QString &name, TvDBDEntityMetadata &entity) override;
};

class TfmVDBD : public TfmBaseVDBD {
  Q_OBJECT
public:
  // The owner is the class factory's argument: a window or nothing.
  explicit TfmVDBD(QObject *owner = nullptr);

protected:
  TREThread *CreateREThread() override;
  QStringList GetObjectNames() override;
  bool ReadEntity(const QString &name, TvDBDEntityMetadata &entity) override;
  void BeginMetadataCache() override;
};

// Binds the Visual Database Designer command at start-up: the class factory
// makes the MySQL window, and tool windows of kind 6 open it.
void RegisterDesignerWindows();
