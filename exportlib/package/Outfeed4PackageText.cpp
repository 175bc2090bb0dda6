#include "exportlib/package/Outfeed4PackageText.h"

void TOutfeed4PackageText::Execute() {
  // The display of the previous run uses that run's name.
  WaitForShowResult(5000);
  StampFileName();
  try {
    CheckSettings();
    FShownFileName = FileName();
    RunExport();
    StartShowResult();
  } catch (...) {
    DropPackage();
    RestoreFileName();
    throw;
  }
  RestoreFileName();
}
