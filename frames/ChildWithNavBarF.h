#pragma once

// A child window with a navigation bar that works on one MySQL database
// (the server properties window).

#include "shell/BaseChildWithNavBarF.h"

class TMyDatabase;

class TfmChildWithNavBar : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  explicit TfmChildWithNavBar(QWidget *owner = nullptr);

  // The window's database when it is a MySQL one, else none.
  TMyDatabase *Database() const;
};
