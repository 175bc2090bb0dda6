#pragma once

// A host-bound window with a working host object of its own: choosing a host
// in the lists copies that host's connection settings (from a registered
// database of it) into the working host and connects it; the first entry,
// "(Select the server)", leaves the window without a connection.

#include "frames/BaseHostDependF.h"

#include <memory>

class TfmBaseHost : public TfmBaseHostDepend {
  Q_OBJECT
public:
  explicit TfmBaseHost(QWidget *owner = nullptr);
  ~TfmBaseHost() override;

  // The working host exists and is connected.
  virtual bool IsHostActive() const;
  virtual bool HasSelectServerItem() const { return true; }
  // The working host of the server kind's host class (the window owns it).
  virtual std::unique_ptr<THost> CreateHostObject();
  // Fills the working host's connection settings for a host caption; raises
  // "Can't find the host '%s' in the tree." for a caption no registration has.
  virtual bool PrepareHost(const QString &hostCaption);
  // Runs at the end of every host switch.
  virtual void AfterHostChange();
  virtual bool IsRefreshEnabled() const;
  virtual QString GetSelectedHostCaption() const;
  QString SelectServerCaption() const { return FSelectServerCaption; }

  QList<QPair<QString, int>> FixedHostItems() const override;
  // A database given to the window shows its host and keeps the database.
  void SetManagerDatabase(TManagerDatabase *database) override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void LocalizerLanguageChanged() override;
  void ObjectActionsUpdate() override;
  void ChangeHostFromCombo() override;

private:
  void BuildSelectServerCaption();

  std::unique_ptr<THost> FOwnHost;
  bool FLockingDatabase = false;
  QString FSelectServerCaption;
};
