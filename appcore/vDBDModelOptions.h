#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>

// The options of a designer diagram: grid, snapping, page bounds, the
// drawing area and the look of each element kind (the diagram engine's
// model and pages hold them), and the database model's options that the
// application settings hand to the designer (its tool options assign into
// and from them).

class TvDBDCustomModel;
class TvDBDCustomModelPage;

// Errors of the diagram engine (bad zoom, bad option values).
class EvDBDError : public Exception {
public:
  using Exception::Exception;
};

enum TvDBDObjectType {
  vdbdPage,
  vdbdRelation,
  vdbdTable,
  vdbdView,
  vdbdFunction,
  vdbdProcedure,
  vdbdSelected,
  vdbdField,
  vdbdPrimaryKey,
  vdbdForeignKey,
  vdbdAutoIncrement,
  vdbdNotNullField,
  vdbdUniqueField,
  vdbdComment
};
inline constexpr int vdbdObjectTypeCount = 14;

// The background, pen colour and font of one kind of diagram element.
class TvDBDObjectAttr : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
  Q_PROPERTY(int PenColor READ PenColor WRITE SetPenColor)
public:
  explicit TvDBDObjectAttr(QObject *parent = nullptr);

  const TFont *Font() const { return &FFont; }
  // Copies a font in and reports the change.
  void SetFont(const TFont *value);
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor value);
  TColor PenColor() const { return FPenColor; }
  void SetPenColor(TColor value);
  std::function<void()> OnFontChange;
  // Sets the font without reporting (the defaults).
  TFont *MutableFont() { return &FFont; }

protected:
  void AssignTo(TPersistent *dest) override;

private:
  TColor FBackgroundColor = Graphics::clWhite;
  TFont FFont;
  TColor FPenColor = Graphics::clBlack;
};

QString VDBDObjectTypeToStr(TvDBDObjectType item);
bool StrToVDBDObjectType(const QString &str, TvDBDObjectType &item);

// Grid, snapping, page bounds, the maximum drawing area and the look of each
// element kind. The model has one set, every page its own copy; a set can
// also stand alone (the options dialogs edit one).
class TvDBDCustomModelOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
  Q_PROPERTY(bool DrawGrid READ DrawGrid WRITE SetDrawGrid)
  Q_PROPERTY(bool SnapToGrid READ SnapToGrid WRITE SetSnapToGrid)
  Q_PROPERTY(int GridXSize READ GridXSize WRITE SetGridXSize)
  Q_PROPERTY(int GridYSize READ GridYSize WRITE SetGridYSize)
  Q_PROPERTY(bool DrawPageBounds READ DrawPageBounds WRITE SetDrawPageBounds)
  Q_PROPERTY(bool BringFocusedToFront READ BringFocusedToFront WRITE SetBringFocusedToFront)
public:
  // The defaults, then a copy of the model's set when the model has one. A
  // set without model and page stands alone (the options dialogs edit one);
  // a page's set refreshes the page's objects when a look option changes.
  explicit TvDBDCustomModelOptions(TvDBDCustomModel *AModel = nullptr,
                                   TvDBDCustomModelPage *APage = nullptr);

  void Assign(TPersistent *source) override;
  virtual void InitOptionsToDefault(bool AColorsOnly);
  virtual bool ShowDialog() { return false; }

  TvDBDCustomModel *Model() const { return FModel; }
  TvDBDCustomModelPage *Page() const { return FPage; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value) { FHideSelection = value; }
  bool DrawGrid() const { return FDrawGrid; }
  void SetDrawGrid(bool value);
  bool SnapToGrid() const { return FSnapToGrid; }
  void SetSnapToGrid(bool value) { FSnapToGrid = value; }
  int GridXSize() const { return FGridXSize; }
  void SetGridXSize(int value);
  int GridYSize() const { return FGridYSize; }
  void SetGridYSize(int value);
  bool DrawPageBounds() const { return FDrawPageBounds; }
  void SetDrawPageBounds(bool value);
  QSize PageBounds() const { return FPageBounds; }
  void SetPageBounds(QSize value) { FPageBounds = value; }
  const TRect &MaxAreaRect() const { return FMaxAreaRect; }
  void SetMaxAreaRect(const TRect &value) { FMaxAreaRect = value; }
  bool BringFocusedToFront() const { return FBringFocusedToFront; }
  void SetBringFocusedToFront(bool value) { FBringFocusedToFront = value; }
  TvDBDObjectAttr *Attributes(TvDBDObjectType index) const {
    return FAttributes[size_t(index)].get();
  }

  // What a set needs of the diagram it belongs to, given by the diagram
  // engine (which stands above this folder): the set of a model, and the
  // redrawing of a page's objects after a look option changed.
  struct TDiagramLinks {
    std::function<TvDBDCustomModelOptions *(TvDBDCustomModel *)> ModelOptions;
    std::function<void(TvDBDCustomModelPage *)> RefreshObjects;
    // A page's ShowOnlyNames changed: its boxes fold or unfold.
    std::function<void(TvDBDCustomModelPage *)> ShowOnlyNamesChanged;
  };
  static TDiagramLinks &DiagramLinks();

protected:
  // Redraws the objects of the page the set belongs to.
  void RefreshPage();

private:
  void SetGridSize(int &field, int value, const char *name);

  TvDBDCustomModel *FModel = nullptr;
  TvDBDCustomModelPage *FPage = nullptr;
  bool FHideSelection = false;
  bool FDrawGrid = true;
  bool FSnapToGrid = true;
  int FGridXSize = 10;
  int FGridYSize = 10;
  bool FDrawPageBounds = true;
  QSize FPageBounds{0, 0};
  TRect FMaxAreaRect{0, 0, 10000, 10000};
  bool FBringFocusedToFront = false;
  std::array<std::unique_ptr<TvDBDObjectAttr>, vdbdObjectTypeCount> FAttributes;
};

namespace vDBDModelTypes {
Q_NAMESPACE
enum TvdModelNotation { mnIDEF1x, mnIE };
Q_ENUM_NS(TvdModelNotation)
} // namespace vDBDModelTypes

using namespace vDBDModelTypes;

class TvDBDModelOptions : public TvDBDCustomModelOptions {
  Q_OBJECT
public:
  explicit TvDBDModelOptions(TvDBDCustomModel *AModel = nullptr,
                             TvDBDCustomModelPage *APage = nullptr)
      : TvDBDCustomModelOptions(AModel, APage) {
    // A page's set copies the model's database options too.
    if (AModel && DiagramLinks().ModelOptions)
      if (auto *model = qobject_cast<TvDBDModelOptions *>(DiagramLinks().ModelOptions(AModel));
          model && model != this)
        Assign(model);
  }

  void Assign(TPersistent *source) override;

  // A change of a drawing switch redraws the page's objects; ShowOnlyNames
  // folds or unfolds every box of the page instead.
  TvdModelNotation Notation() const { return FNotation; }
  void SetNotation(TvdModelNotation Value) { SetSwitch(FNotation, Value); }
  bool ShowEntIcons() const { return FShowEntIcons; }
  void SetShowEntIcons(bool Value) { SetSwitch(FShowEntIcons, Value); }
  bool ShowAttrIcons() const { return FShowAttrIcons; }
  void SetShowAttrIcons(bool Value) { SetSwitch(FShowAttrIcons, Value); }
  bool DrawPKFirst() const { return FDrawPKFirst; }
  void SetDrawPKFirst(bool Value) { SetSwitch(FDrawPKFirst, Value); }
  bool ShowOnlyNames() const { return FShowOnlyNames; }
  void SetShowOnlyNames(bool Value);
  bool DrawFKNames() const { return FDrawFKNames; }
  void SetDrawFKNames(bool Value) { SetSwitch(FDrawFKNames, Value); }
  bool ShowAttrInfo() const { return FShowAttrInfo; }
  void SetShowAttrInfo(bool Value) { SetSwitch(FShowAttrInfo, Value); }

private:
  template <class T> void SetSwitch(T &field, T value) {
    if (field == value)
      return;
    field = value;
    RefreshPage();
  }

  TvdModelNotation FNotation = mnIDEF1x;
  bool FShowEntIcons = true;
  bool FShowAttrIcons = true;
  bool FDrawPKFirst = true;
  bool FShowOnlyNames = false;
  bool FDrawFKNames = false;
  bool FShowAttrInfo = true;
};
