#include "exportlib/core/Outfeed4MSOfficeCommon.h"

#include <QStringList>

namespace {
QString Pick(const QStringList &names, int index) {
  return names.value(index);
}
} // namespace

QString HighlightColorName(TMSHighlightColor color) {
  static const QStringList names = {QString(),
                                    QStringLiteral("yellow"),
                                    QStringLiteral("green"),
                                    QStringLiteral("cyan"),
                                    QStringLiteral("magenta"),
                                    QStringLiteral("blue"),
                                    QStringLiteral("red"),
                                    QStringLiteral("darkBlue"),
                                    QStringLiteral("darkCyan"),
                                    QStringLiteral("darkGreen"),
                                    QStringLiteral("darkMagenta"),
                                    QStringLiteral("darkRed"),
                                    QStringLiteral("darkYellow"),
                                    QStringLiteral("darkGray"),
                                    QStringLiteral("lightGray"),
                                    QStringLiteral("black")};
  return Pick(names, color);
}

QString CellAlignmentName(TMSCellAlignment alignment) {
  static const QStringList names = {QStringLiteral("left"), QStringLiteral("right"),
                                    QStringLiteral("center"), QString()};
  return Pick(names, alignment);
}

QString CellVerticalAlignmentName(TMSCellVerticalAligment alignment) {
  static const QStringList names = {QStringLiteral("top"), QStringLiteral("center"),
                                    QStringLiteral("bottom")};
  return Pick(names, alignment);
}

QString XlsxBorderStyleName(TXlsxBorderStyle style) {
  static const QStringList names = {QStringLiteral("thin"),
                                    QStringLiteral("dashed"),
                                    QStringLiteral("dashDot"),
                                    QStringLiteral("dashDotDot"),
                                    QStringLiteral("dotted"),
                                    QStringLiteral("hair"),
                                    QStringLiteral("double"),
                                    QStringLiteral("thick"),
                                    QStringLiteral("medium"),
                                    QStringLiteral("mediumDashed"),
                                    QStringLiteral("mediumDashDot"),
                                    QStringLiteral("slantDashDot"),
                                    QStringLiteral("mediumDashDotDot")};
  return Pick(names, style);
}

QString DocxBorderStyleName(TDocxBorderStyle style) {
  static const QStringList names = {QStringLiteral("single"),
                                    QStringLiteral("thick"),
                                    QStringLiteral("double"),
                                    QStringLiteral("hairline"),
                                    QStringLiteral("dot"),
                                    QStringLiteral("dashLargeGap"),
                                    QStringLiteral("dotDash"),
                                    QStringLiteral("dotDotDash"),
                                    QStringLiteral("triple"),
                                    QStringLiteral("thinThickSmallGap"),
                                    QStringLiteral("thickThinSmallGap"),
                                    QStringLiteral("thinThickThinSmallGap"),
                                    QStringLiteral("thinThickMediumGap"),
                                    QStringLiteral("thickThinMediumGap"),
                                    QStringLiteral("thinThickThinMediumGap"),
                                    QStringLiteral("thinThickLargeGap"),
                                    QStringLiteral("thickThinLargeGap"),
                                    QStringLiteral("thinThickThinLargeGap"),
                                    QStringLiteral("wave"),
                                    QStringLiteral("doubleWave"),
                                    QStringLiteral("dashSmallGap"),
                                    QStringLiteral("dashDotStroker"),
                                    QStringLiteral("emboss3D"),
                                    QStringLiteral("engrave3D")};
  return Pick(names, style);
}
