#pragma once

#include <QMetaType>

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

enum TOutfeedPageOrientation : uint8_t { poPortrait, poLandscape };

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
