#pragma once

// The dependency tree of MySQL databases: the model's dependencies of
// every object of the database (from the loaded definitions), objects of
// other databases with their database in blue when the tools option asks
// for them.

#include "frames/BaseDepTreeF.h"
#include "metadata/MySQLMetaObjects.h"

// The image of a dependency kind (-1 for none).
int MyDepKindImage(TMyDepObjType kind);

class TMyDepTreeThread : public TDepTreeThread {
  Q_OBJECT
public:
  using TDepTreeThread::TDepTreeThread;

protected:
  std::unique_ptr<TMetaRepository> CreateRepository() override;
  void Analyse(QList<TDepTreeEntry> &objects, QList<TDepTreeEntry> &dependsOn,
               bool showSubObjects) override;
};

class TfmMyDepTree : public TfmBaseDepTree {
  Q_OBJECT
public:
  explicit TfmMyDepTree(QWidget *owner = nullptr);

protected:
  TDepTreeThread *CreateThread() override;
  bool ShowProgress() const override { return true; }
};

// The class factory makes the MySQL dependency tree from now on.
void RegisterDepTreeWindow();
