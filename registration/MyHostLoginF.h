#pragma once

#include "registration/BaseHostLoginF.h"

// The host login of MySQL servers: the host's port and client character set.
class TfmMyHostLogin : public TfmBaseHostLogin {
  Q_OBJECT
public:
  explicit TfmMyHostLogin(QWidget *owner = nullptr);

  void LoadFromHost(THost *host) override;
  void SaveToHost(THost *host) override;
  void GetHostPort(THost *host, QString &port) const override;
  void SetHostPort(THost *host, const QString &port) const override;

protected:
  void FormCreate() override;
};
