#include "exportlib/package/Outfeed4PackageText.h"

void TOutfeed4PackageText::Execute() {
  // The display of the previous run uses that run's name.
  WaitForShowResult(5000);
  StampFileName();
  try {
    CheckSettings();
    FShownFileName = FileName();
    RunExport();
    // As a text file's run: only a file to be opened or printed needs the
    // main thread afterwards.
    if (ShowFile() || PrintFile())
      StartShowResult();
  } catch (...) {
    DropPackage();
    RestoreFileName();
    throw;
  }
  RestoreFileName();
}
