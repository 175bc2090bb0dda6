#pragma once

// The small part of the platform's dataset vocabulary that the data-access
// layer shares with its callers: the field types of dataset columns, the
// bookmark flag of a buffered row and the database error class.

#include "platform/rtl/SysUtils.h"

#include <QString>

// Field types of a dataset column, in the platform's order (the order is
// part of stored layouts, so new values go at the end only).
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,
  ftOraInterval,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,
  ftConnection,
  ftParams,
  ftStream,
  ftTimeStampOffset,
  ftObject,
  ftSingle
};

// Where a buffered row stands relative to the data set.
enum TBookmarkFlag : unsigned char { bfCurrent, bfBOF, bfEOF, bfInserted };

// A failure of a database component: misuse (not connected, no database)
// or a server error reported by a component.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

// Raises EDatabaseError with the given text.
[[noreturn]] void DatabaseError(const QString &message);
