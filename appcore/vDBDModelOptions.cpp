#include "appcore/vDBDModelOptions.h"

namespace {
struct TypeInfo {
  const char *Name;
  bool Yellow;
  bool Bold;
};
const TypeInfo kTypes[vdbdObjectTypeCount] = {
    {"Page", false, false},       {"Relation", false, false},      {"Table", false, true},
    {"View", false, true},        {"Function", false, true},       {"Procedure", false, true},
    {"Selected", true, false},    {"Field", false, false},         {"PrimaryKey", false, true},
    {"ForeignKey", false, false}, {"AutoIncrement", false, false}, {"NotNullField", false, false},
    {"UniqueField", false, true}, {"Comment", true, false},
};
} // namespace

QString VDBDObjectTypeToStr(TvDBDObjectType item) {
  return QString::fromLatin1(kTypes[item].Name);
}

bool StrToVDBDObjectType(const QString &str, TvDBDObjectType &item) {
  for (int i = 0; i < vdbdObjectTypeCount; ++i)
    if (str.compare(QLatin1String(kTypes[i].Name), Qt::CaseInsensitive) == 0) {
      item = TvDBDObjectType(i);
      return true;
    }
  item = vdbdPage;
  return false;
}

// ---------------------------------------------------------------------------

TvDBDObjectAttr::TvDBDObjectAttr(QObject *parent) : TPersistent(parent) {}

void TvDBDObjectAttr::SetFont(const TFont *value) {
  FFont.Assign(const_cast<TFont *>(value));
  if (OnFontChange)
    OnFontChange();
}

void TvDBDObjectAttr::SetBackgroundColor(TColor value) {
  if (value == FBackgroundColor)
    return;
  FBackgroundColor = value;
  if (OnFontChange)
    OnFontChange();
}

void TvDBDObjectAttr::SetPenColor(TColor value) {
  if (value == FPenColor)
    return;
  FPenColor = value;
  if (OnFontChange)
    OnFontChange();
}

void TvDBDObjectAttr::AssignTo(TPersistent *dest) {
  auto *attr = qobject_cast<TvDBDObjectAttr *>(dest);
  if (!attr)
    return;
  std::function<void()> handler = std::move(attr->OnFontChange);
  attr->OnFontChange = nullptr;
  attr->SetBackgroundColor(FBackgroundColor);
  attr->SetPenColor(FPenColor);
  attr->FFont.Assign(&FFont);
  attr->OnFontChange = std::move(handler);
}

// ---------------------------------------------------------------------------

TvDBDCustomModelOptions::TvDBDCustomModelOptions(TvDBDCustomModel *AModel,
                                                 TvDBDCustomModelPage *APage)
    : FModel(AModel), FPage(APage) {
  for (auto &attr : FAttributes)
    attr = std::make_unique<TvDBDObjectAttr>();
  InitOptionsToDefault(false);
  if (FModel && DiagramLinks().ModelOptions) {
    TvDBDCustomModelOptions *modelOptions = DiagramLinks().ModelOptions(FModel);
    if (modelOptions && modelOptions != this)
      Assign(modelOptions);
  }
}

TvDBDCustomModelOptions::TDiagramLinks &TvDBDCustomModelOptions::DiagramLinks() {
  static TDiagramLinks links;
  return links;
}

void TvDBDCustomModelOptions::InitOptionsToDefault(bool AColorsOnly) {
  for (int i = 0; i < vdbdObjectTypeCount; ++i) {
    TvDBDObjectAttr *attr = FAttributes[size_t(i)].get();
    attr->OnFontChange = nullptr;
    attr->SetBackgroundColor(kTypes[i].Yellow ? RGB(0xFF, 0xFF, 0xC0) : Graphics::clWhite);
    attr->SetPenColor(Graphics::clBlack);
    TFont *font = attr->MutableFont();
    font->SetColor(Graphics::clBlack);
    font->SetSize(10);
    font->SetCharset(1);
    font->SetStyle(kTypes[i].Bold ? TFontStyles(fsBold) : TFontStyles());
    font->SetName(QStringLiteral("Verdana"));
    if (i != vdbdSelected)
      attr->OnFontChange = [this] { RefreshPage(); };
  }
  if (!AColorsOnly) {
    FDrawGrid = true;
    FSnapToGrid = true;
    FGridXSize = 10;
    FGridYSize = 10;
    FDrawPageBounds = true;
    FPageBounds = QSize(0, 0);
  }
  FMaxAreaRect = TRect(0, 0, 10000, 10000);
  FHideSelection = false;
}

void TvDBDCustomModelOptions::Assign(TPersistent *source) {
  auto *other = qobject_cast<TvDBDCustomModelOptions *>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FHideSelection = other->FHideSelection;
  FBringFocusedToFront = other->FBringFocusedToFront;
  FDrawGrid = other->FDrawGrid;
  FSnapToGrid = other->FSnapToGrid;
  FGridXSize = other->FGridXSize;
  FGridYSize = other->FGridYSize;
  FDrawPageBounds = other->FDrawPageBounds;
  for (size_t i = 0; i < FAttributes.size(); ++i)
    FAttributes[i]->Assign(other->FAttributes[i].get());
  FMaxAreaRect = other->FMaxAreaRect;
}

void TvDBDCustomModelOptions::RefreshPage() {
  if (FPage && DiagramLinks().RefreshObjects)
    DiagramLinks().RefreshObjects(FPage);
}

void TvDBDCustomModelOptions::SetDrawGrid(bool value) {
  if (value == FDrawGrid)
    return;
  FDrawGrid = value;
  RefreshPage();
}

void TvDBDCustomModelOptions::SetDrawPageBounds(bool value) {
  if (value == FDrawPageBounds)
    return;
  FDrawPageBounds = value;
  RefreshPage();
}

void TvDBDCustomModelOptions::SetGridSize(int &field, int value, const char *name) {
  if (value < 0)
    throw EvDBDError(QStringLiteral("%1 must be >=0").arg(QLatin1String(name)));
  if (value > 200)
    throw EvDBDError(QStringLiteral("%1 must be <=200").arg(QLatin1String(name)));
  if (value == field)
    return;
  field = value;
  RefreshPage();
}

void TvDBDCustomModelOptions::SetGridXSize(int value) {
  SetGridSize(FGridXSize, value, "GridXSize");
}

void TvDBDCustomModelOptions::SetGridYSize(int value) {
  SetGridSize(FGridYSize, value, "GridYSize");
}

// ---------------------------------------------------------------------------

void TvDBDModelOptions::Assign(TPersistent *source) {
  TvDBDCustomModelOptions::Assign(source);
  auto *other = qobject_cast<TvDBDModelOptions *>(source);
  if (!other)
    return;
  FNotation = other->FNotation;
  FShowEntIcons = other->FShowEntIcons;
  FShowAttrIcons = other->FShowAttrIcons;
  FDrawPKFirst = other->FDrawPKFirst;
  FShowOnlyNames = other->FShowOnlyNames;
  FDrawFKNames = other->FDrawFKNames;
  FShowAttrInfo = other->FShowAttrInfo;
}

void TvDBDModelOptions::SetShowOnlyNames(bool Value) {
  if (Value == FShowOnlyNames)
    return;
  FShowOnlyNames = Value;
  if (Page() && DiagramLinks().ShowOnlyNamesChanged)
    DiagramLinks().ShowOnlyNamesChanged(Page());
}
