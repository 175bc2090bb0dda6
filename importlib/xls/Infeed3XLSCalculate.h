#pragma once

#include "importlib/xls/Infeed3XLSFile.h"

#include <QVariant>

// Evaluates the token list of a formula cell for the import wizard's
// preview: the arithmetic and comparison operators, SIN, COS, TAN and COUNT
// to MAX; any other function goes to the workbook's OnFunction handler and
// is empty without one. The importer itself takes cached results.
namespace Infeed3Xls {

struct TXLS_FUNCTION {
  const char *Name;
  quint8 Min;
  quint8 Max; // 99: any number of arguments
};
// The functions by their BIFF8 number 0..367.
const TXLS_FUNCTION &FunctionTable(int number);
constexpr int kFunctionCount = 368;

// The value of the formula of `cell` on worksheet `sheetIndex` of `file`,
// from its token bytes (offset 22 on of the FORMULA record); Null for an
// empty stack. References are read through GetCells.
QVariant CalculateFormula(TxlsFile &file, int sheetIndex, const TbiffCell &cell,
                          const QByteArray &tokens);

} // namespace Infeed3Xls
