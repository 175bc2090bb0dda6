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

bool WriteWholeBytes(QFileDevice &file, const QByteArray &bytes) {
  const char *data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    // The rest of a short write, tried again, fails with the system's own
    // reason (no space left, file too large).
    const qint64 n = file.write(data, left);
    if (n <= 0)
      return false;
    data += n;
    left -= n;
  }
  return true;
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
