#pragma once

#include "platform/rtl/Classes.h"

#include <QObject>

// The options of a designer diagram that the application settings hand to
// the designer (its tool options assign into and from them). The designer
// itself adds the drawing area and the element looks.
namespace vDBDModelTypes {
Q_NAMESPACE
enum TvdModelNotation { mnIDEF1x, mnIE };
Q_ENUM_NS(TvdModelNotation)
} // namespace vDBDModelTypes

using namespace vDBDModelTypes;

class TvDBDCustomModelOptions : public TPersistent {
  Q_OBJECT
public:
  explicit TvDBDCustomModelOptions(QObject *parent = nullptr) : TPersistent(parent) {}

  bool DrawGrid() const { return FDrawGrid; }
  void SetDrawGrid(bool Value) { FDrawGrid = Value; }
  bool SnapToGrid() const { return FSnapToGrid; }
  void SetSnapToGrid(bool Value) { FSnapToGrid = Value; }
  int GridXSize() const { return FGridXSize; }
  void SetGridXSize(int Value) { FGridXSize = Value; }
  int GridYSize() const { return FGridYSize; }
  void SetGridYSize(int Value) { FGridYSize = Value; }
  bool DrawPageBounds() const { return FDrawPageBounds; }
  void SetDrawPageBounds(bool Value) { FDrawPageBounds = Value; }

private:
  bool FDrawGrid = true;
  bool FSnapToGrid = true;
  int FGridXSize = 10;
  int FGridYSize = 10;
  bool FDrawPageBounds = true;
};

class TvDBDModelOptions : public TvDBDCustomModelOptions {
  Q_OBJECT
public:
  explicit TvDBDModelOptions(QObject *parent = nullptr) : TvDBDCustomModelOptions(parent) {}

  TvdModelNotation Notation() const { return FNotation; }
  void SetNotation(TvdModelNotation Value) { FNotation = Value; }
  bool ShowEntIcons() const { return FShowEntIcons; }
  void SetShowEntIcons(bool Value) { FShowEntIcons = Value; }
  bool ShowAttrIcons() const { return FShowAttrIcons; }
  void SetShowAttrIcons(bool Value) { FShowAttrIcons = Value; }
  bool DrawPKFirst() const { return FDrawPKFirst; }
  void SetDrawPKFirst(bool Value) { FDrawPKFirst = Value; }
  bool ShowOnlyNames() const { return FShowOnlyNames; }
  void SetShowOnlyNames(bool Value) { FShowOnlyNames = Value; }
  bool DrawFKNames() const { return FDrawFKNames; }
  void SetDrawFKNames(bool Value) { FDrawFKNames = Value; }
  bool ShowAttrInfo() const { return FShowAttrInfo; }
  void SetShowAttrInfo(bool Value) { FShowAttrInfo = Value; }

private:
  TvdModelNotation FNotation = mnIDEF1x;
  bool FShowEntIcons = true;
  bool FShowAttrIcons = true;
  bool FDrawPKFirst = true;
  bool FShowOnlyNames = false;
  bool FDrawFKNames = false;
  bool FShowAttrInfo = true;
};
