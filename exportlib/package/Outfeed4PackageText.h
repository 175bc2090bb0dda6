#pragma once

#include "exportlib/core/Outfeed4.h"

// The branch of the package formats (XLSX, DOCX, ODS, ODT): the run writes
// no stream of its own; the format builds its package and zips it into the
// target file at the end of the run, so no file exists before that.
class TOutfeed4PackageText : public TOutfeed4FormatText {
  Q_OBJECT
public:
  using TOutfeed4FormatText::TOutfeed4FormatText;

  void Execute() override;

protected:
  // Raises when a setting forbids the run (before anything is written).
  virtual void CheckSettings() {}
  // Called when the run failed: the format drops what it was building.
  virtual void DropPackage() {}
  QString GetShownFileName() override { return FShownFileName; }
  QString GetPrintedFileName() override { return FShownFileName; }

private:
  QString FShownFileName;
};
