/*
 * Carries editor settings kept before colour schemes into the current settings and the Light
 * scheme. UpgradePreSchemesEditorSettings drives it: for each of three registry subkeys it builds
 * a fresh older group, lets the reader fill it and assigns it to the current objects. Fresh groups
 * hold usable values already, so a partly filled key still gives a complete group. Older
 * attributes are found by index, by display name or by tag, depending on the class. An existing
 * Schemes key ends the upgrade, so it has to run before anything writes that key.
 */
#include "editorcore/EditorOptionsPreSchemes.h"

#include "editorcore/EditorOptions.h"

#include "foundation/storage/RegistryStorage.h"

// ---------------------------------------------------------------------------
// TEditorDisplayPreSchemes

TEditorDisplayPreSchemes::TEditorDisplayPreSchemes(QObject *parent)
    : TPersistent(parent), FEditorFont(new TFont(this)), FNumberFont(new TFont(this)) {
  // Init dereferences both fonts, so it can run only after the initialiser list has created them.
  Init();
}

void TEditorDisplayPreSchemes::Init() {
  for (TFont *font : {FEditorFont, FNumberFont}) {
    font->SetName(QStringLiteral("Courier New"));
    // Cleared explicitly because Init may also run on a group whose fonts were already changed.
    font->SetStyle({});
    font->SetColor(Graphics::clWindowText);
  }
  FEditorFont->SetSize(10);
  FNumberFont->SetSize(8);
  // These four colours repeat the field initialisers in the class; as the constructor calls Init,
  // the values here are the ones that count.
  FBGColor = Graphics::clWindow;
  FGutterColor = Graphics::clBtnFace;
  FRightMarginColor = Graphics::clGray;
  FStaplesColor = Graphics::clGray;
}

void TEditorDisplayPreSchemes::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TEditorDisplayPreSchemes *>(Source)) {
    // Copies the font's contents. Sharing the pointer would tie this group to a font the other one
    // owns.
    FEditorFont->Assign(other->FEditorFont);
    FNumberFont->Assign(other->FNumberFont);
    FGutterColor = other->FGutterColor;
    FBGColor = other->FBGColor;
    FRightMarginColor = other->FRightMarginColor;
    FStaplesColor = other->FStaplesColor;
    return;
  }
  // Sources of another class end up here, and so does a null Source, for which qobject_cast gives
  // null.
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TEditorColorAttribute, TEditorColorCollection

void TEditorColorAttribute::Assign(TPersistent *Source) {
  // Runs for every source. A plain TSyntaxFormat therefore brings its style, while the tag and the
  // two default switches here keep their values.
  TSyntaxFormat::Assign(Source);
  if (auto *other = qobject_cast<TEditorColorAttribute *>(Source)) {
    FUseDefForeground = other->FUseDefForeground;
    FUseDefBackground = other->FUseDefBackground;
    FTag = other->FTag;
  }
}

// The item class decides what Add creates. The static casts in Add and GetItem rely on each item
// being a TEditorColorAttribute.
TEditorColorCollection::TEditorColorCollection(QObject *parent)
    : TStylesCollection(CollectionItemClassOf<TEditorColorAttribute>(), parent) {}

void TEditorColorCollection::AddNewAttributesByTag(TEditorColorCollection *Source) {
  if (!Source || Source == this)
    return;
  for (int i = 0; i < Source->Count(); ++i) {
    TEditorColorAttribute *attr = Source->GetItem(i);
    bool present = false;
    // Count() grows as attributes are appended, so a tag repeated in Source is taken once: tags 3,
    // 3, 7 into an empty list leave 3 and 7, with the first 3 winning.
    for (int j = 0; j < Count() && !present; ++j)
      present = GetItem(j)->Tag() == attr->Tag();
    if (!present)
      Add()->Assign(attr);
  }
}

int TEditorColorCollection::Synchronize(TStylesCollection *Source) {
  if (!Source)
    return 0;
  // Counts matches, not changes: a style equal to the one already here counts too.
  int assigned = 0;
  for (int i = 0; i < Count(); ++i)
    if (TSyntaxFormat *style = Source->StyleByName(GetItem(i)->DisplayName())) {
      GetItem(i)->Assign(style);
      ++assigned;
    }
  return assigned;
}

// ---------------------------------------------------------------------------
// TEditorColorsPreSchemes

namespace {

// The order is fixed by the accessors, which use the index: "Comment" is entry 5 and CommentAttri
// reads item 5. An entry put in the middle would shift all later ones. The texts are also the keys
// by which ResetColors finds lexer styles.
const char *const kPreSchemeAttributeNames[] = {"Default",
                                                "String",
                                                "Number",
                                                "SQL keyword",
                                                "Symbol",
                                                "Comment",
                                                "Identifier link",
                                                "Highlighted link",
                                                "Table alias",
                                                "SQL datatype",
                                                "SQL variable",
                                                "SQL function",
                                                "Wrong symbol",
                                                "Exception",
                                                "Parenthesis matching",
                                                "Current line",
                                                "Selected text",
                                                "Search mark",
                                                "Breakpoint",
                                                "Disabled breakpoint",
                                                "Available breakpoint",
                                                "Debug line",
                                                "Conditional directive",
                                                "Collation"};

} // namespace

TEditorColorsPreSchemes::TEditorColorsPreSchemes(QObject *parent)
    : TPersistent(parent), FAttrCollection(new TEditorColorCollection(this)) {
  // The items must exist before a reader touches the published attributes, since their accessors
  // index straight into this list.
  for (const char *name : kPreSchemeAttributeNames)
    FAttrCollection->Add()->SetDisplayNameText(QLatin1String(name));
}

void TEditorColorsPreSchemes::ResetColors(TEditorColorAttribute *Attr) {
  if (!OnInitLexer)
    return;
  TStylesCollection lexerStyles;
  OnInitLexer(&lexerStyles, FServerType, FSQLDialect);
  auto reset = [&lexerStyles](TEditorColorAttribute *a) {
    // Taken before the style is assigned, which may overwrite the name; it is restored below
    // because the next lookup depends on it.
    const QString name = a->DisplayName();
    if (TSyntaxFormat *style = lexerStyles.StyleByName(name)) {
      a->TSyntaxFormat::Assign(style);
      a->SetDisplayNameText(name);
    }
    // Outside the test on purpose of the rule that a reset attribute uses its own colours, even
    // when the lexer has no style of its name.
    a->SetUseDefForeground(false);
    a->SetUseDefBackground(false);
  };
  if (Attr) {
    reset(Attr);
    return;
  }
  for (int i = 0; i < FAttrCollection->Count(); ++i)
    reset(FAttrCollection->GetItem(i));
}

void TEditorColorsPreSchemes::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TEditorColorsPreSchemes *>(Source)) {
    // Only the attributes are copied; server type, dialect and OnInitLexer remain those of the
    // receiver.
    FAttrCollection->Assign(other->FAttrCollection);
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TEditorQuickCodePreSchemes

TEditorQuickCodePreSchemes::TEditorQuickCodePreSchemes(QObject *parent)
    : TPersistent(parent), FAttrCollection(new TEditorColorCollection(this)) {}

void TEditorQuickCodePreSchemes::Init() {
  FCodeParameters = true;
  FCodeCompletion = true;
  FWidth = 200;
  FHeight = 100;
  FCodeDelay = 1000;
  FCodeSensitivity = 2;
  FUseKeyboardTemplate = false;
  FListSort = qsByName;
  FCodeComplSortFields = true;
  FRefreshCodeComplitionsNames = true;
  FShowInfoHint = true;
  FAcceptBySpace = false;
  // Comes last, so the handler finds the plain defaults in place and may change them.
  if (OnGetAttributes)
    OnGetAttributes(this);
}

void TEditorQuickCodePreSchemes::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TEditorQuickCodePreSchemes *>(Source)) {
    FAttrCollection->Assign(other->FAttrCollection);
    FCodeComplSortFields = other->FCodeComplSortFields;
    FCodeCompletion = other->FCodeCompletion;
    FCodeParameters = other->FCodeParameters;
    FCodeDelay = other->FCodeDelay;
    FCodeSensitivity = other->FCodeSensitivity;
    FUseKeyboardTemplate = other->FUseKeyboardTemplate;
    FListSort = other->FListSort;
    FShowInfoHint = other->FShowInfoHint;
    FAcceptBySpace = other->FAcceptBySpace;
    FRefreshCodeComplitionsNames = other->FRefreshCodeComplitionsNames;
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    return;
  }
  TPersistent::Assign(Source);
}

TEditorColorAttribute *TEditorQuickCodePreSchemes::GetColorAttri(int Index) const {
  for (int i = 0; i < FAttrCollection->Count(); ++i)
    if (FAttrCollection->GetItem(i)->Tag() == Index)
      return FAttrCollection->GetItem(i);
  return nullptr;
}

void TEditorQuickCodePreSchemes::SetColorAttri(int Index, TEditorColorAttribute *Value) {
  // An unknown tag is ignored. Assign copies the tag as well, so Value must carry the tag Index
  // for the attribute to be found under it again.
  if (TEditorColorAttribute *attr = GetColorAttri(Index))
    attr->Assign(Value);
}

void TEditorQuickCodePreSchemes::ResetColors(TEditorColorAttribute *Attr) {
  if (OnResetColors)
    OnResetColors(this, Attr);
}

// ---------------------------------------------------------------------------
// The upgrade

void ReadOlderGroupFromRegistry(QObject *Group, const QString &KeyPath) {
  TRegistryStorage storage;
  storage.SetRootKey(HKEY_CURRENT_USER);
  storage.SetKeyPath(KeyPath);
  // Group is the object whose published properties Load fills; root, path and object all have to
  // be set first.
  storage.SetSource(Group);
  storage.Load();
}

namespace {

// Reads a fresh older group; false when its key is missing or reading raised.
bool ReadOlderGroup(const TOlderGroupReader &Reader, QObject *Group, const QString &KeyPath) {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  // A reader may accept a missing key and read nothing. Without this test the group's defaults
  // would pass for stored settings and overwrite the current ones.
  if (!reg.KeyExists(KeyPath))
    return false;
  try {
    Reader(Group, KeyPath);
  } catch (const std::exception &) {
    // The group may be half filled by now; false makes the caller drop it, and the remaining steps
    // still run.
    return false;
  }
  return true;
}

} // namespace

void UpgradePreSchemesEditorSettings(TEditorProperties *Editor, const QString &Editor2Key,
                                     const TOlderGroupReader &Reader) {
  if (!Editor)
    return;
  // Both spellings of the path lead to the same key: "A\Editor2" becomes "\A\Editor2", and a path
  // that already starts with a backslash is kept.
  const QString key =
      Editor2Key.startsWith(QLatin1Char('\\')) ? Editor2Key : QLatin1Char('\\') + Editor2Key;
  {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.KeyExists(key + QStringLiteral("\\Schemes")))
      return;
  }
  TEditorScheme *light = Editor->Schemes()->Light();

  TEditorDisplayPreSchemes display;
  if (ReadOlderGroup(Reader, &display, key + QStringLiteral("\\Display"))) {
    // Takes over the fonts only; the four colours have no place in the display group and go to the
    // scheme one by one.
    Editor->Display()->Assign(&display);
    TEditorColorsGeneral *general = light->General();
    general->DefaultText()->SetBackgroundColor(ColorToEditorColorText(display.BGColor()));
    general->GutterBackground()->SetBackgroundColor(ColorToEditorColorText(display.GutterColor()));
    general->RightMargin()->SetForegroundColor(ColorToEditorColorText(display.RightMarginColor()));
    general->BlockStaple()->SetForegroundColor(ColorToEditorColorText(display.StaplesColor()));
  }

  TEditorColorsPreSchemes colors;
  // Follows the display step, so where both set the same scheme colour, this one stays.
  if (ReadOlderGroup(Reader, &colors, key + QStringLiteral("\\Colors")))
    light->Assign(&colors);

  TEditorQuickCodePreSchemes quickCode;
  if (ReadOlderGroup(Reader, &quickCode, key + QStringLiteral("\\QuickCode"))) {
    // One older group feeds two targets: behaviour goes to the completion settings, colours to the
    // scheme.
    Editor->CodeCompletion()->Assign(&quickCode);
    light->Assign(&quickCode);
  }
}
