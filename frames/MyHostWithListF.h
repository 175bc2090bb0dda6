#pragma once

// The MySQL host window with a list: the working host is a MySQL host, and
// choosing a host takes the connection of the window's own database when it
// is on that host, else that of the registration that fits the host best.

#include "frames/BaseHostWithListF.h"

class TMyDatabase;
class TMyHost;

class TfmMyHostWithList : public TfmBaseHostWithList {
  Q_OBJECT
public:
  explicit TfmMyHostWithList(QWidget *owner = nullptr);

  TMyDatabase *Database() const;
  TMyHost *MyHost() const;

  std::unique_ptr<THost> CreateHostObject() override;
  bool PrepareHost(const QString &hostCaption) override;
};
