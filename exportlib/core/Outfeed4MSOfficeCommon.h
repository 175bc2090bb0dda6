#pragma once

#include <QString>

#include <cstdint>

// Names that the Office Open XML writers put into their parts.

enum TMSCellAlignment : uint8_t { caLeft, caRight, caCenter, caJustify };
enum TMSCellVerticalAligment : uint8_t { cvaTop, cvaMiddle, cvaBottom };
enum TMSStripStyleType : uint8_t { ssNone, ssColumn, ssRow };
enum TXlsxBorderStyle : uint8_t {
  xbsThin,
  xbsDashed,
  xbsDashDot,
  xbsDashDotDot,
  xbsDotted,
  xbsHair,
  xbsDouble,
  xbsThick,
  xbsMedium,
  xbsMediumDashed,
  xbsMediumDashDot,
  xbsSlantDashDot,
  xbsMediumDashDotDot
};
enum TDocxBorderStyle : uint8_t {
  dbsSingle,
  dbsThick,
  dbsDouble,
  dbsHairline,
  dbsDot,
  dbsDashLargeGap,
  dbsDotDash,
  dbsDotDotDash,
  dbsTriple,
  dbsThinThickSmallGap,
  dbsThickThinSmallGap,
  dbsThinThickThinSmallGap,
  dbsThinThickMediumGap,
  dbsThickThinMediumGap,
  dbsThinThickThinMediumGap,
  dbsThinThickLargeGap,
  dbsThickThinLargeGap,
  dbsThinThickThinLargeGap,
  dbsWave,
  dbsDoubleWave,
  dbsDashSmallGap,
  dbsDashDotStroker,
  dbsEmboss3D,
  dbsEngrave3D
};
enum TMSHighlightColor : uint8_t {
  hcNone,
  hcYellow,
  hcGreen,
  hcCyan,
  hcMagenta,
  hcBlue,
  hcRed,
  hcDarkBlue,
  hcDarkCyan,
  hcDarkGreen,
  hcDarkMagenta,
  hcDarkRed,
  hcDarkYellow,
  hcDarkGray,
  hcLightGray,
  hcBlack
};

QString HighlightColorName(TMSHighlightColor color);
QString CellAlignmentName(TMSCellAlignment alignment);
QString CellVerticalAlignmentName(TMSCellVerticalAligment alignment);
QString XlsxBorderStyleName(TXlsxBorderStyle style);
QString DocxBorderStyleName(TDocxBorderStyle style);
