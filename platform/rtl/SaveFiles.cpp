#include "platform/rtl/SaveFiles.h"

#include <QSaveFile>

bool FlushWholeFile(QFileDevice &file) {
  if (file.flush())
    return true;
  // A partial write leaves no reason behind; the rest, tried again, fails
  // with the system's own (no space left, file too large).
  file.flush();
  return false;
}

bool CommitSaveFile(QSaveFile &file) {
  if (!file.isOpen())
    return false;
  // A failed flush is not seen by commit(); left uncommitted, the temporary
  // file is removed when the QSaveFile is destroyed.
  if (!FlushWholeFile(file))
    return false;
  return file.commit();
}
