#include "platform/rtl/SaveFiles.h"

#include <QSaveFile>

bool CommitSaveFile(QSaveFile &file) {
  if (!file.isOpen())
    return false;
  // A failed flush is not seen by commit(); left uncommitted, the temporary
  // file is removed when the QSaveFile is destroyed.
  if (!file.flush())
    return false;
  return file.commit();
}
