/*
 * Narrows the window's database with qobject_cast, which gives null for other types.
 */
#include "frames/ChildWithNavBarF.h"

#include "metadata/MySQLMeta.h"

TfmChildWithNavBar::TfmChildWithNavBar(QWidget *owner) : TfmBaseChildWithNavBar(owner) {}

TMyDatabase *TfmChildWithNavBar::Database() const {
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}
