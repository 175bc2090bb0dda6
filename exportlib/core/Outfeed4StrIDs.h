#pragma once

// Identifiers of the export library's messages (see LoadExportString).
constexpr int sYrtM_ExportSourceNotAssigned = 34014;
constexpr int sYrtM_DefineSheetError = 34015;
constexpr int sYrtM_ExportSourceNotActive = 34016;
constexpr int sYrtM_ExportSourceEmpty = 34017;
constexpr int sYrtM_FileNotPresent = 34023;
constexpr int sYrtM_ExportAccessOleError = 34024;
constexpr int sYrtM_DirNotFound = 34025;
