#pragma once

// The INI file of query layouts: read whole (its encoding from the
// byte-order mark), always written back as UTF-16 little-endian with its
// byte-order mark. Sections keep the order of the file; a section that is
// erased and written again moves to the end; sections nobody touches stay
// as they were.

#include "platform/rtl/IniFiles.h"

class TVantixIniFile : public TMemIniFile {
public:
  explicit TVantixIniFile(const QString &FileName);
  // Writes the file when it changed; a failure is not raised here (call
  // UpdateFile first to learn of it).
  ~TVantixIniFile() override;
};
