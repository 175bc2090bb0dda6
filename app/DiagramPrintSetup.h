#pragma once

// Binds the designer's print setup (its Print Setup, Print, Print All and
// the preview's setup button) and the query builder's (its Print setup and
// its preview's) to the report library's print setup dialog and the
// program's printer.
void BindDiagramPrintSetup();
