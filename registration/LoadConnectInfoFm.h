#pragma once

#include "shell/LocFm.h"

#include <functional>

class QMenu;
class QPushButton;
class TManagerDatabase;

using TOnLoadConnectInfo = std::function<void(QObject *sender, TManagerDatabase *database)>;

// "Load Connection Info": a button with a menu of the registered databases
// whose connection settings the owning window can copy. With a host caption
// the menu lists that host's databases; without one it has a sub-menu per
// host. The menu is built on first use.
class TLoadConnectInfoFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TLoadConnectInfoFrame(QWidget *parent = nullptr);

  // Builds the menu (once).
  void Load(const QString &fullHostName = QString());
  QPushButton *buLoadInfo() const { return FbuLoadInfo; }
  QMenu *Menu() const { return FMenu; }
  bool Loaded() const { return FLoaded; }

  TOnLoadConnectInfo OnLoadConnectInfo;

private:
  void AddDatabaseItems(QMenu *menu, const QString &hostCaption);

  QPushButton *FbuLoadInfo;
  QMenu *FMenu;
  bool FLoaded = false;
};
