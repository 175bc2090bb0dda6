#pragma once

// The base of child windows that work on one registered host (a server)
// rather than one database: the host editors of server-level objects. The
// user picks the host among the hosts of the registered databases, in the
// toolbar's host list or the navigation bar's "Servers" box; both lists hold
// the same captions in the same (alphabetical) order.

#include "shell/BaseChildWithNavBarF.h"
#include "shell/HostForm.h"

class QVBoxLayout;
class TAdvancedImageComboBox;
class TBar;
class TBarCombo;
class THost;

class TfmBaseHostDepend : public TfmBaseChildWithNavBar, public IHostForm {
  Q_OBJECT
public:
  explicit TfmBaseHostDepend(QWidget *owner = nullptr);
  ~TfmBaseHostDepend() override;

  TBarManager *bm() const { return BarManager(); }
  TBar *bmToolBar() const { return FToolBar; }
  TBarCombo *bcbHosts() const { return FbcbHosts; }
  TAdvancedImageComboBox *cbServers() const { return FcbServers; }
  QWidget *ngDatabaseControl() const { return FngDatabaseControl; }
  QVBoxLayout *ngDatabaseControlLayout() const { return FngDatabaseControlLayout; }
  TNavBarGroup *ngGeneral() const { return FngGeneral; }
  QAction *aRefresh() const { return FaRefresh; }

  // IHostForm.
  THost *GetHost() const override { return Host(); }
  void HostConnectionChanged(THost *) override {}

  virtual THost *Host() const { return FHost; }
  virtual void SetHost(THost *host);
  bool Refreshing() const { return FRefreshing; }

  // Rebuilds both host lists: the fixed entries, then the hosts of the
  // registered databases in alphabetical order; the selected caption stays.
  virtual void FillHostsCombo();
  // The entries before the hosts (caption and image), e.g. "(Select the server)".
  virtual QList<QPair<QString, int>> FixedHostItems() const { return {}; }
  int GetFixedHostItemCount() const { return int(FixedHostItems().size()); }
  virtual bool CanChangeHost() const { return true; }
  virtual bool CanRefresh() const { return true; }
  virtual void DoRefresh() {}

  // The caption selected in the lists ("" when none).
  QString SelectedHostCaption() const;
  // Selects the caption in both lists without running their change handlers.
  void SelectHostCaption(const QString &caption);

  TBar *ToolBar() const override { return FToolBar; }
  void DBListChanged() override;

protected:
  void FormCreate() override;
  // The lists selected another host: the window follows it (or goes back).
  virtual void ChangeHostFromCombo() = 0;
  void aRefreshExecute();
  // A host image for each caption; 121 for a host that is not connected.
  virtual int HostCaptionImage(const QString &caption, int registeredImage) const;
  void SetHostCaptionImage(const QString &caption, int image);

private:
  void ServersChanged();
  void BarHostsChanged();
  // The bar's list as the servers box has it.
  void SyncBarHosts();

  THost *FHost = nullptr;
  bool FRefreshing = false;
  bool FChangeHostLocked = false;
  TBar *FToolBar;
  TBarCombo *FbcbHosts;
  TAdvancedImageComboBox *FcbServers;
  QWidget *FngDatabaseControl;
  QVBoxLayout *FngDatabaseControlLayout;
  TNavBarGroup *FngGeneral;
  QAction *FaRefresh;
};
