#include "app/EntryPoints.h"
#include "app/Main.h"
#include "exportlib/formats/Outfeed4PDF.h"
#include "explorer/BaseDBExplorerF.h"
#include "shell/MainEntryPoints.h"

#include <gtest/gtest.h>

namespace {

// A PDF export that names a system font measures it once the program's
// entry points are bound; before, every font is measured as Helvetica.
TEST(EntryPointsPdfMeasure, PdfExportsMeasureSystemFontsOnceTheEntryPointsAreBound) {
  auto monospaced = [] {
    TPDFFont font;
    font.UseUserFont = true;
    font.UserFont.Name = QStringLiteral("DejaVu Sans Mono");
    font.UserFont.Size = 100;
    font.CalcFontWidth();
    return font.GetWidth('i') == font.GetWidth('W') && font.GetWidth('W') > 0;
  };
  TPDFFont::SetSystemFontMeasure(nullptr);
  EXPECT_FALSE(monospaced());
  BindMainEntryPoints();
  EXPECT_TRUE(monospaced());
  TPDFFont::SetSystemFontMeasure(nullptr);
  MainBlockHooks() = TMainBlockHooks();
  MainEntryPoints() = TMainEntryPoints();
  ExplorerEntryPoints() = TExplorerEntryPoints();
}

} // namespace
