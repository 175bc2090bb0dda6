#pragma once

// Search in metadata for MySQL databases: the thread searches a MySQL copy
// of the registration and can be stopped; the window shows its progress.

#include "frames/BaseMetaSearchF.h"

class TMySearchMetadataThread : public TSearchMetadataThread {
  Q_OBJECT
public:
  using TSearchMetadataThread::TSearchMetadataThread;

protected:
  std::unique_ptr<TMetaRepository> CreateRepository() override;
  // A trigger of the database's trigger list is searched in its trigger's
  // definition: the list entry itself holds only its name.
  QString GetSearchText(TMetaNamedItem *object) override;
  void SearchCollection(TRefreshableMetaCollection *collection) override;
};

class TfmMyMetaSearch : public TfmBaseMetaSearch {
  Q_OBJECT
public:
  explicit TfmMyMetaSearch(QWidget *owner = nullptr);
  bool IsToolForm() const override { return true; }

protected:
  TSearchMetadataThread *CreateThread() override;
  bool ShowProgress() const override { return true; }
};

// The class factory makes the MySQL search window from now on.
void RegisterMetaSearchWindow();
