#pragma once

// The MySQL registration manager: its working host is a MySQL host, a new
// host is asked for with "Connect to New Host", and choosing a host takes
// the login of the window's own database or of the registration that fits
// the host best.

#include "frames/BaseDBManagerF.h"

class TfmDBManager : public TfmBaseDBManager {
  Q_OBJECT
public:
  explicit TfmDBManager(QWidget *owner = nullptr);

  std::unique_ptr<THost> CreateHostObject() override;
  bool PrepareHost(const QString &hostCaption) override;
  bool AskNewHost(THost *host) override;
};

// Makes the class factory create TfmDBManager for the registration manager.
void RegisterDBManagerWindow();
