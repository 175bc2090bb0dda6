/*
 * Holds the editor's settings in groups for general behaviour, display and code completion, and
 * ties them together in TEditorProperties, which creates the groups as its children. Init puts the
 * defaults into existing objects, and the constructors of the three groups use it too. Copying a
 * whole tree starts at TEditorProperties::Assign, reaches AssignTo of the source and goes on group
 * by group. Display and code completion also accept objects of the older PreSchemes classes. The
 * active scheme is stored as a name and looked up when asked for.
 */
#include "editorcore/EditorOptions.h"

#include "editorcore/EditorOptionsPreSchemes.h"

#include "foundation/core/AppSettingsClasses.h"

// ---------------------------------------------------------------------------
// TEditorGeneral

TEditorGeneral::TEditorGeneral(QObject *parent) : TPersistent(parent) {
  // Construction and a later reset share Init, so a default is changed in one place.
  Init();
}

TSyntaxMemoOptions TEditorGeneral::DefaultOptions() {
  return soOverwriteBlocks | soEnableBlockSel | soKeepCaretInText | soHideDynamic |
         soAutoIndentMode | soBackUnindent | soDragText | soAlwaysShowCaret | soScrollLastLine;
}

void TEditorGeneral::Init() {
  FOptions = DefaultOptions();
  FAdditionalOptions = kreoFindTextAtCursor | kreoShowHyperlinks;
  FTabMode = tmTabChar;
  // The tab stops are kept as text, unlike the numeric block indent below.
  FTabStops = QStringLiteral("4");
  FUndoLimit = 50;
  FCommentIndex = 0;
  FBlockIndent = 2;
  FShowLineNumbers = true;
  FCodeFolding = true;
  FOptionsEx = soSmartPaste | soAutoLineNumGutter;
  FSelectSearchResult = true;
  FResolveAliases = true;
  FSeekVariables = true;
  FDontAddBOM = false;
}

// Copies by pulling the fields from Source. Any other class, or null, is ignored without passing
// the call to the base class, so a wrong source goes unnoticed here.
void TEditorGeneral::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TEditorGeneral *>(Source);
  if (!other)
    return;
  FTabStops = other->FTabStops;
  FUndoLimit = other->FUndoLimit;
  FOptions = other->FOptions;
  FAdditionalOptions = other->FAdditionalOptions;
  FTabMode = other->FTabMode;
  FCommentIndex = other->FCommentIndex;
  FBlockIndent = other->FBlockIndent;
  FCollapseLevel = other->FCollapseLevel;
  FShowLineNumbers = other->FShowLineNumbers;
  FCodeFolding = other->FCodeFolding;
  FOptionsEx = other->FOptionsEx;
  FSelectSearchResult = other->FSelectSearchResult;
  FReplaceMode = other->FReplaceMode;
  FWordWrap = other->FWordWrap;
  FResolveAliases = other->FResolveAliases;
  FSeekVariables = other->FSeekVariables;
}

// ---------------------------------------------------------------------------
// TEditorDisplay

TEditorDisplay::TEditorDisplay(QObject *parent) : TPersistent(parent) {
  Init();
}

void TEditorDisplay::Init() {
  FVisibleRightMargin = false;
  FRightMargin = 80;
  FGutterWidth = 30;
  FFont = QStringLiteral("Courier New");
  FFontSize = 10;
  FNumberFont = QStringLiteral("Courier New");
  FNumberFontSize = 8;
  FNumberingStyle = lsDefault;
  FDisplayLineState = true;
  FStaplesOffset = 2;
  FVisibleStaples = true;
  FRandomStapleColors = true;
  FDisableLexer = false;
}

// The older settings supply only the two fonts with their sizes; margin, gutter, numbering and
// staple settings keep their present values. Another TEditorDisplay goes through the base class to
// AssignTo of the source.
void TEditorDisplay::Assign(TPersistent *Source) {
  if (auto *older = qobject_cast<TEditorDisplayPreSchemes *>(Source)) {
    FFont = older->EditorFont()->Name();
    FFontSize = older->EditorFont()->Size();
    FNumberFont = older->NumberFont()->Name();
    FNumberFontSize = older->NumberFont()->Size();
    return;
  }
  TPersistent::Assign(Source);
}

void TEditorDisplay::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TEditorDisplay *>(Dest);
  // A target of another class is left to the base class, whereas TEditorProperties::AssignTo
  // simply returns.
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->FVisibleRightMargin = FVisibleRightMargin;
  other->FRightMargin = FRightMargin;
  other->FGutterWidth = FGutterWidth;
  other->FFont = FFont;
  other->FFontSize = FFontSize;
  other->FNumberFont = FNumberFont;
  other->FNumberFontSize = FNumberFontSize;
  other->FNumberingStyle = FNumberingStyle;
  other->FDisplayLineState = FDisplayLineState;
  other->FStaplesOffset = FStaplesOffset;
  other->FVisibleStaples = FVisibleStaples;
  other->FRandomStapleColors = FRandomStapleColors;
  other->FDisableLexer = FDisableLexer;
}

// Only the size is stored; the height is worked out on each call, so there is no second value to
// keep in step when the size changes.
int TEditorDisplay::GetFontHeight() const {
  return TAppFonts::CalcScaledHeightFromSize(FFontSize);
}

int TEditorDisplay::GetNumberFontHeight() const {
  return TAppFonts::CalcScaledHeightFromSize(FNumberFontSize);
}

// ---------------------------------------------------------------------------
// TEditorCodeCompletion

TEditorCodeCompletion::TEditorCodeCompletion(QObject *parent) : TPersistent(parent) {
  Init();
}

void TEditorCodeCompletion::Init() {
  FAcceptBySpace = false;
  FCodeCompletion = true;
  FDelay = 1000;
  FGroupByType = false;
  FHeight = 100;
  FParametersCompletion = true;
  FRefreshCodeCompletionNames = true;
  FSensitivity = 2;
  FShowHint = true;
  FSortColumns = true;
  FUseKeyboardTemplate = false;
  FWidth = 200;
}

// The older object fills every field that Init sets, under partly different names (CodeDelay
// becomes FDelay, ShowInfoHint becomes FShowHint), so nothing of the previous settings remains
// after the conversion.
void TEditorCodeCompletion::Assign(TPersistent *Source) {
  if (auto *older = qobject_cast<TEditorQuickCodePreSchemes *>(Source)) {
    FAcceptBySpace = older->AcceptBySpace();
    FCodeCompletion = older->CodeCompletion();
    FDelay = older->CodeDelay();
    FGroupByType = older->ListSort() == qsByName;
    FHeight = older->Height();
    FParametersCompletion = older->CodeParameters();
    FRefreshCodeCompletionNames = older->RefreshCodeComplitionsNames();
    FSensitivity = older->CodeSensitivity();
    FShowHint = older->ShowInfoHint();
    FSortColumns = older->CodeComplSortFields();
    FUseKeyboardTemplate = older->UseKeyboardTemplate();
    FWidth = older->Width();
    return;
  }
  TPersistent::Assign(Source);
}

// Reached when another TEditorCodeCompletion is the source of Assign; a new setting has to be
// added here as well as in Init, or copies of the tree will lack it.
void TEditorCodeCompletion::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TEditorCodeCompletion *>(Dest);
  if (!other) {
    TPersistent::AssignTo(Dest);
    return;
  }
  other->FAcceptBySpace = FAcceptBySpace;
  other->FCodeCompletion = FCodeCompletion;
  other->FDelay = FDelay;
  other->FGroupByType = FGroupByType;
  other->FHeight = FHeight;
  other->FParametersCompletion = FParametersCompletion;
  other->FRefreshCodeCompletionNames = FRefreshCodeCompletionNames;
  other->FSensitivity = FSensitivity;
  other->FShowHint = FShowHint;
  other->FSortColumns = FSortColumns;
  other->FUseKeyboardTemplate = FUseKeyboardTemplate;
  other->FWidth = FWidth;
}

// ---------------------------------------------------------------------------
// TEditorProperties

TEditorProperties::TEditorProperties(QObject *parent)
    : TPersistent(parent), FGeneral(new TEditorGeneral(this)), FDisplay(new TEditorDisplay(this)),
      FCodeCompletion(new TEditorCodeCompletion(this)),
      FAutoCorrection(new TEditorAutoCorrection(this)),
      FLastOpenFileCharsetName(AutodetectCharsetName), FLastSaveByteOrderMark(true),
      FSchemes(new TEditorSchemes(this)), FScheme(LightSchemeName) {}

// Resets the groups in place, so pointers to them held elsewhere stay valid. The scheme collection
// is kept too; of it, only InitCodeCompletionStyles is called.
void TEditorProperties::Init() {
  FGeneral->Init();
  FDisplay->Init();
  FCodeCompletion->Init();
  FAutoCorrection->Init();
  FLastOpenFileCharsetName = AutodetectCharsetName;
  // With no name of its own, saving follows the opening charset through LastSaveFileCharsetName.
  FLastSaveFileCharsetName.clear();
  FLastSaveByteOrderMark = true;
  FScheme = LightSchemeName;
  FSchemes->InitCodeCompletionStyles();
}

void TEditorProperties::Assign(TPersistent *Source) {
  // only another editor settings tree assigns itself; anything else is ignored
  if (qobject_cast<TEditorProperties *>(Source))
    TPersistent::Assign(Source);
}

void TEditorProperties::AssignTo(TPersistent *Dest) {
  auto *other = qobject_cast<TEditorProperties *>(Dest);
  if (!other)
    return;
  // Each group is copied into the object Dest already owns; the two trees never share a group, and
  // each stays responsible for its own children.
  other->FGeneral->Assign(FGeneral);
  other->FDisplay->Assign(FDisplay);
  other->FCodeCompletion->Assign(FCodeCompletion);
  other->FAutoCorrection->Assign(FAutoCorrection);
  // The raw fields are copied, not the results of the getters, so an empty name stays empty and a
  // fallback value does not turn into a stored choice.
  other->FLastOpenFileCharsetName = FLastOpenFileCharsetName;
  other->FLastSaveFileCharsetName = FLastSaveFileCharsetName;
  other->FLastSaveByteOrderMark = FLastSaveByteOrderMark;
  other->FSchemes->Assign(FSchemes);
  other->FScheme = FScheme;
}

// An unknown scheme name falls back to the light scheme without changing FScheme, so the chosen
// scheme becomes active again once the collection holds one of that name.
TEditorScheme *TEditorProperties::GetActiveScheme() const {
  if (TEditorScheme *scheme = FSchemes->FindByName(FScheme))
    return scheme;
  return FSchemes->Light();
}

// Falls back to the save name when no opening name is stored. Both this getter and the next read
// the fields directly; calling each other, they could recurse without end when both names are
// empty.
QString TEditorProperties::LastOpenFileCharsetName() const {
  return FLastOpenFileCharsetName.isEmpty() ? FLastSaveFileCharsetName : FLastOpenFileCharsetName;
}

QString TEditorProperties::LastSaveFileCharsetName() const {
  // The opening name serves for saving only if it names a real charset; autodetection and manual
  // selection are ways of choosing one. With no save name, opening as "UTF-8" gives "UTF-8" here,
  // while after Init, with autodetection set, the result is the empty save name.
  if (FLastSaveFileCharsetName.isEmpty() && FLastOpenFileCharsetName != AutodetectCharsetName &&
      FLastOpenFileCharsetName != SelectCharsetManuallyName)
    return FLastOpenFileCharsetName;
  return FLastSaveFileCharsetName;
}
