#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>

// Kind of value of an exported column: decides the format string that applies,
// the alignment default and how a text of a non-dataset source is read.
enum TOutfeedColType : uint8_t {
  ectInteger,
  ectBigint,
  ectFloat,
  ectCurrency,
  ectDate,
  ectTime,
  ectDateTime,
  ectString,
  ectBoolean,
  ectUnknown,
  ectNumeric
};

enum TOutfeedColAlign : uint8_t { ecaLeft, ecaCenter, ecaRight };

// The options that settings objects publish as enumerations, kept in one
// meta-object namespace so that a stored setting names its member
// ("htOlive", "usExternal") rather than its number. Each is also known
// under its plain name where the library declares it.
namespace Outfeed4Enums {
Q_NAMESPACE

enum TOutfeedPageOrientation : uint8_t { poPortrait, poLandscape };
Q_ENUM_NS(TOutfeedPageOrientation)

enum TOutfeedPageFormat {
  pfLetter,
  pfLegal,
  pfA3,
  pfA4,
  pfA5,
  pfB5_JIS,
  pfUS_Std_Fanfold,
  pfFanfold,
  pfUser
};
Q_ENUM_NS(TOutfeedPageFormat)

enum TOutfeedUnits { unInch, unMillimeter, unDot };
Q_ENUM_NS(TOutfeedUnits)

enum TUsingCSS : uint8_t { usInternal, usExternal };
Q_ENUM_NS(TUsingCSS)

enum THTMLTemplate : uint8_t {
  htCustom,
  htBW,
  htClassic,
  htColorFul,
  htGray,
  htMS_Money,
  htMurky,
  htOlive,
  htPlain,
  htSimple
};
Q_ENUM_NS(THTMLTemplate)

enum TPDFFontName : uint8_t {
  poHelvetica,
  poHelveticaBold,
  poHelveticaOblique,
  poHelveticaBoldOblique,
  poCourier,
  poCourierBold,
  poCourierOblique,
  poCourierBoldOblique,
  poTimesRoman,
  poTimesBold,
  poTimesItalic,
  poTimesBoldItalic,
  poSymbol,
  poZapfDingbats
};
Q_ENUM_NS(TPDFFontName)

enum TPDFFontEncoding : uint8_t {
  poStandardEncoding,
  poWinAnsiEncoding,
  poMacRomanEncoding,
  poPDFDocEncoding
};
Q_ENUM_NS(TPDFFontEncoding)

enum TxlsStripType { xstNone, xstCol, xstRow };
Q_ENUM_NS(TxlsStripType)

} // namespace Outfeed4Enums

using Outfeed4Enums::TOutfeedPageOrientation;
using enum Outfeed4Enums::TOutfeedPageOrientation;

// Which source reference an exporter reads. The window-bound sources (list
// view, data-aware grid, string grid) have no counterpart in the core library:
// a window exports through a dataset or a custom source.
enum TOutfeedSource : uint8_t { esDataSet, esListView, esDBGrid, esStringGrid, esCustom };

enum TOutfeedCharsetType : uint8_t {
  ectLocalANSI,
  ectLocalOEM,
  ectLocalMAC,
  ectUTF8,
  ectUTF16,
  ectUTF32
};
