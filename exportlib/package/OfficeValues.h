#pragma once

#include <QString>
#include <QVariant>

// Value checks that the package formats share: whether a text is a number a
// reader takes as one, and the exact digits of an integer value.
namespace OfficeValues {

// An optional sign, digits, a fraction and an exponent ("-1.5E+20").
bool IsNumberText(const QString &s);
// The exact decimal digits of an integer value; empty when it is none.
QString IntegerDigits(const QVariant &data);
// Integers beyond 2^53 do not survive a reader's double.
bool FitsDouble(const QString &digits);
// Whether the integer part of a decimal text survives a reader's double as
// FitsDouble has it (the 35 integer digits of a DECIMAL(65,30) do not);
// fraction digits beyond a double's precision round as any number's do. A
// text that is no decimal fits.
bool IntegerPartFitsDouble(const QString &text);
// The text without the characters XML 1.0 forbids (controls other than
// TAB, LF and CR, lone surrogates, U+FFFE and U+FFFF).
QString DropXmlForbidden(const QString &s);
// An export date or number mask ("nn" minutes, "zzz" milliseconds, "ampm")
// as a spreadsheet number format code.
QString SpreadsheetFormatCode(const QString &format);

} // namespace OfficeValues

#include "exportlib/core/Outfeed4Common.h"

namespace OfficeValues {

// The pixel size of a picture from its header (the window layer decodes
// pictures; the export library only needs their size). Metafiles give the
// size of their frame at 96 dots per inch. False when the header does not
// give one.
bool PicturePixelSize(const QByteArray &bytes, Outfeed4Common::TImagePictureType kind, int &width,
                      int &height);

} // namespace OfficeValues
