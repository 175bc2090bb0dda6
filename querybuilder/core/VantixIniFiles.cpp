#include "querybuilder/core/VantixIniFiles.h"

TVantixIniFile::TVantixIniFile(const QString &FileName) : TMemIniFile(FileName) {
  SetEncoding(TEncoding::Unicode());
}

TVantixIniFile::~TVantixIniFile() {
  if (!Modified())
    return;
  try {
    UpdateFile();
  } catch (...) {
    // A destructor does not raise; the callers that care write first.
  }
}
