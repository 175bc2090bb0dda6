#pragma once

#include "editorcore/SyntaxFormat.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QObject>
#include <QString>

#include <functional>

// The editor settings as they were kept before colour schemes existed: the
// colours as analyzer styles under "Colors", the completion settings and
// colours under "QuickCode" and the fonts and a few colours under "Display".
// A settings file written by such a program (or imported from one) is read
// once through these classes and carried into the current settings and the
// Light scheme; nothing is written back.

class TEditorProperties;

class TEditorDisplayPreSchemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TFont *EditorFont READ EditorFont WRITE SetEditorFont)
  Q_PROPERTY(TFont *NumberFont READ NumberFont WRITE SetNumberFont)
  Q_PROPERTY(int GutterColor READ GutterColor WRITE SetGutterColor)
  Q_PROPERTY(int BGColor READ BGColor WRITE SetBGColor)
  Q_PROPERTY(int RightMarginColor READ RightMarginColor WRITE SetRightMarginColor)
  Q_PROPERTY(int StaplesColor READ StaplesColor WRITE SetStaplesColor)
public:
  // Holds the defaults of Init.
  explicit TEditorDisplayPreSchemes(QObject *parent = nullptr);

  void Init();
  void Assign(TPersistent *Source) override;

  TFont *EditorFont() const { return FEditorFont; }
  void SetEditorFont(TFont *Value) { FEditorFont->Assign(Value); }
  TFont *NumberFont() const { return FNumberFont; }
  void SetNumberFont(TFont *Value) { FNumberFont->Assign(Value); }
  TColor GutterColor() const { return FGutterColor; }
  void SetGutterColor(TColor Value) { FGutterColor = Value; }
  TColor BGColor() const { return FBGColor; }
  void SetBGColor(TColor Value) { FBGColor = Value; }
  TColor RightMarginColor() const { return FRightMarginColor; }
  void SetRightMarginColor(TColor Value) { FRightMarginColor = Value; }
  TColor StaplesColor() const { return FStaplesColor; }
  void SetStaplesColor(TColor Value) { FStaplesColor = Value; }

private:
  TFont *FEditorFont;
  TFont *FNumberFont;
  TColor FGutterColor = Graphics::clBtnFace;
  TColor FBGColor = Graphics::clWindow;
  TColor FRightMarginColor = Graphics::clGray;
  TColor FStaplesColor = Graphics::clGray;
};

// An analyzer style with the older settings' extras: the tag (for
// completion colours, the kind's image index) and whether the default
// colours are used.
class TEditorColorAttribute : public TSyntaxFormat {
  Q_OBJECT
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_PROPERTY(bool UseDefForeground READ UseDefForeground WRITE SetUseDefForeground)
  Q_PROPERTY(bool UseDefBackground READ UseDefBackground WRITE SetUseDefBackground)
public:
  explicit TEditorColorAttribute(TCollection *Collection = nullptr) : TSyntaxFormat(Collection) {}
  void Assign(TPersistent *Source) override;

  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  bool UseDefForeground() const { return FUseDefForeground; }
  void SetUseDefForeground(bool Value) { FUseDefForeground = Value; }
  bool UseDefBackground() const { return FUseDefBackground; }
  void SetUseDefBackground(bool Value) { FUseDefBackground = Value; }

private:
  int FTag = 0;
  bool FUseDefBackground = false;
  bool FUseDefForeground = false;
};

class TEditorColorCollection : public TStylesCollection {
  Q_OBJECT
public:
  explicit TEditorColorCollection(QObject *parent = nullptr);
  TEditorColorAttribute *Add() {
    return static_cast<TEditorColorAttribute *>(TStylesCollection::Add());
  }
  TEditorColorAttribute *GetItem(int Index) const {
    return static_cast<TEditorColorAttribute *>(Items(Index));
  }
  // Appends a copy of every source attribute whose tag no attribute here has.
  void AddNewAttributesByTag(TEditorColorCollection *Source);
  // Each attribute here takes the source style of its display name; the
  // number taken.
  int Synchronize(TStylesCollection *Source);
};

// Loads the analyzer's styles for a server kind and dialect into a style
// list (the older colours' defaults came from the lexer definition).
using TInitLexerStylesEvent =
    std::function<void(TStylesCollection *Styles, int ServerType, int SQLDialect)>;

class TEditorColorsPreSchemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorColorAttribute *DefaultAttri READ DefaultAttri WRITE SetDefaultAttri)
  Q_PROPERTY(TEditorColorAttribute *CommentAttri READ CommentAttri WRITE SetCommentAttri)
  Q_PROPERTY(TEditorColorAttribute *KeyAttri READ KeyAttri WRITE SetKeyAttri)
  Q_PROPERTY(TEditorColorAttribute *LinkAttri READ LinkAttri WRITE SetLinkAttri)
  Q_PROPERTY(TEditorColorAttribute *NumberAttri READ NumberAttri WRITE SetNumberAttri)
  Q_PROPERTY(TEditorColorAttribute *StringAttri READ StringAttri WRITE SetStringAttri)
  Q_PROPERTY(TEditorColorAttribute *SymbolAttri READ SymbolAttri WRITE SetSymbolAttri)
  Q_PROPERTY(TEditorColorAttribute *WrongAttri READ WrongAttri WRITE SetWrongAttri)
  Q_PROPERTY(TEditorColorAttribute *SelectedAttri READ SelectedAttri WRITE SetSelectedAttri)
  Q_PROPERTY(TEditorColorAttribute *FunctionAttri READ FunctionAttri WRITE SetFunctionAttri)
  Q_PROPERTY(TEditorColorAttribute *DataTypeAttri READ DataTypeAttri WRITE SetDataTypeAttri)
  Q_PROPERTY(TEditorColorAttribute *TblAliasAttri READ TblAliasAttri WRITE SetTblAliasAttri)
  Q_PROPERTY(TEditorColorAttribute *VariableAttri READ VariableAttri WRITE SetVariableAttri)
  Q_PROPERTY(TEditorColorAttribute *ExceptionAttri READ ExceptionAttri WRITE SetExceptionAttri)
  Q_PROPERTY(
      TEditorColorAttribute *ParenthesisAttri READ ParenthesisAttri WRITE SetParenthesisAttri)
  Q_PROPERTY(TEditorColorAttribute *HighlightedLinkAttri READ HighlightedLinkAttri WRITE
                 SetHighlightedLinkAttri)
  Q_PROPERTY(TEditorColorAttribute *DebugAttri READ DebugAttri WRITE SetDebugAttri)
  Q_PROPERTY(TEditorColorAttribute *BreakpointAttri READ BreakpointAttri WRITE SetBreakpointAttri)
  Q_PROPERTY(TEditorColorAttribute *DisabledBreakpointAttri READ DisabledBreakpointAttri WRITE
                 SetDisabledBreakpointAttri)
  Q_PROPERTY(TEditorColorAttribute *AvailableBreakpointAttri READ AvailableBreakpointAttri WRITE
                 SetAvailableBreakpointAttri)
  Q_PROPERTY(TEditorColorAttribute *SearchAttri READ SearchAttri WRITE SetSearchAttri)
  Q_PROPERTY(TEditorColorAttribute *CurLineAttri READ CurLineAttri WRITE SetCurLineAttri)
  Q_PROPERTY(TEditorColorAttribute *DirectiveAttri READ DirectiveAttri WRITE SetDirectiveAttri)
  Q_PROPERTY(TEditorColorAttribute *CollationAttri READ CollationAttri WRITE SetCollationAttri)
  Q_PROPERTY(int SQLDialect READ SQLDialect WRITE SetSQLDialect)
public:
  // The 24 attributes, named as the analyzer's styles, by index.
  explicit TEditorColorsPreSchemes(QObject *parent = nullptr);

  void Init() { ResetColors(nullptr); }
  // With OnInitLexer: Attr (or every attribute) takes the lexer style of its
  // display name and no longer uses the default colours.
  void ResetColors(TEditorColorAttribute *Attr);
  void Assign(TPersistent *Source) override;

  TEditorColorCollection *AttrCollection() const { return FAttrCollection; }
  TEditorColorAttribute *GetDefaultAttri(int I) const { return FAttrCollection->GetItem(I); }
  void SetDefaultAttri(int I, TEditorColorAttribute *Value) { GetDefaultAttri(I)->Assign(Value); }

#define TESSALY_PRESCHEME_ATTR(NAME, INDEX)                                                        \
  TEditorColorAttribute *NAME() const {                                                            \
    return GetDefaultAttri(INDEX);                                                                 \
  }                                                                                                \
  void Set##NAME(TEditorColorAttribute *Value) {                                                   \
    SetDefaultAttri(INDEX, Value);                                                                 \
  }
  TESSALY_PRESCHEME_ATTR(DefaultAttri, 0)
  TESSALY_PRESCHEME_ATTR(CommentAttri, 5)
  TESSALY_PRESCHEME_ATTR(KeyAttri, 3)
  TESSALY_PRESCHEME_ATTR(LinkAttri, 6)
  TESSALY_PRESCHEME_ATTR(NumberAttri, 2)
  TESSALY_PRESCHEME_ATTR(StringAttri, 1)
  TESSALY_PRESCHEME_ATTR(SymbolAttri, 4)
  TESSALY_PRESCHEME_ATTR(WrongAttri, 12)
  TESSALY_PRESCHEME_ATTR(SelectedAttri, 16)
  TESSALY_PRESCHEME_ATTR(FunctionAttri, 11)
  TESSALY_PRESCHEME_ATTR(DataTypeAttri, 9)
  TESSALY_PRESCHEME_ATTR(TblAliasAttri, 8)
  TESSALY_PRESCHEME_ATTR(VariableAttri, 10)
  TESSALY_PRESCHEME_ATTR(ExceptionAttri, 13)
  TESSALY_PRESCHEME_ATTR(ParenthesisAttri, 14)
  TESSALY_PRESCHEME_ATTR(HighlightedLinkAttri, 7)
  TESSALY_PRESCHEME_ATTR(DebugAttri, 21)
  TESSALY_PRESCHEME_ATTR(BreakpointAttri, 18)
  TESSALY_PRESCHEME_ATTR(DisabledBreakpointAttri, 19)
  TESSALY_PRESCHEME_ATTR(AvailableBreakpointAttri, 20)
  TESSALY_PRESCHEME_ATTR(SearchAttri, 17)
  TESSALY_PRESCHEME_ATTR(CurLineAttri, 15)
  TESSALY_PRESCHEME_ATTR(DirectiveAttri, 22)
  TESSALY_PRESCHEME_ATTR(CollationAttri, 23)
#undef TESSALY_PRESCHEME_ATTR

  // The server kind the defaults are taken for (a TServerType; not stored:
  // the enumeration has no names to store by).
  int ServerType() const {
    return FServerType;
  }
  void SetServerType(int Value) {
    FServerType = Value;
  }
  int SQLDialect() const {
    return FSQLDialect;
  }
  void SetSQLDialect(int Value) {
    FSQLDialect = Value;
  }

  TInitLexerStylesEvent OnInitLexer;

private:
  TEditorColorCollection *FAttrCollection;
  int FServerType = 0; // sqlUnknown, the standard dialect
  int FSQLDialect = 0;
};

namespace EditorPreSchemesTypes {
Q_NAMESPACE
enum TEditorQuickCodeSort { qsByScope, qsByName };
Q_ENUM_NS(TEditorQuickCodeSort)
} // namespace EditorPreSchemesTypes

using namespace EditorPreSchemesTypes;

class TEditorQuickCodePreSchemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorColorCollection *AttrCollection READ AttrCollection WRITE SetAttrCollection)
  Q_PROPERTY(bool CodeComplSortFields READ CodeComplSortFields WRITE SetCodeComplSortFields)
  Q_PROPERTY(bool CodeCompletion READ CodeCompletion WRITE SetCodeCompletion)
  Q_PROPERTY(bool CodeParameters READ CodeParameters WRITE SetCodeParameters)
  Q_PROPERTY(int CodeDelay READ CodeDelay WRITE SetCodeDelay)
  Q_PROPERTY(int CodeSensitivity READ CodeSensitivity WRITE SetCodeSensitivity)
  Q_PROPERTY(bool UseKeyboardTemplate READ UseKeyboardTemplate WRITE SetUseKeyboardTemplate)
  Q_PROPERTY(EditorPreSchemesTypes::TEditorQuickCodeSort ListSort READ ListSort WRITE SetListSort)
  Q_PROPERTY(bool ShowInfoHint READ ShowInfoHint WRITE SetShowInfoHint)
  Q_PROPERTY(bool AcceptBySpace READ AcceptBySpace WRITE SetAcceptBySpace)
  Q_PROPERTY(bool RefreshCodeComplitionsNames READ RefreshCodeComplitionsNames WRITE
                 SetRefreshCodeComplitionsNames)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
  explicit TEditorQuickCodePreSchemes(QObject *parent = nullptr);

  void Init();
  void Assign(TPersistent *Source) override;
  // The first attribute of that tag, nullptr when none has it.
  TEditorColorAttribute *GetColorAttri(int Index) const;
  void SetColorAttri(int Index, TEditorColorAttribute *Value);
  void ResetColors(TEditorColorAttribute *Attr);

  TEditorColorCollection *AttrCollection() const { return FAttrCollection; }
  void SetAttrCollection(TEditorColorCollection *Value) { FAttrCollection->Assign(Value); }
  bool CodeComplSortFields() const { return FCodeComplSortFields; }
  void SetCodeComplSortFields(bool Value) { FCodeComplSortFields = Value; }
  bool CodeCompletion() const { return FCodeCompletion; }
  void SetCodeCompletion(bool Value) { FCodeCompletion = Value; }
  bool CodeParameters() const { return FCodeParameters; }
  void SetCodeParameters(bool Value) { FCodeParameters = Value; }
  int CodeDelay() const { return FCodeDelay; }
  void SetCodeDelay(int Value) { FCodeDelay = Value; }
  int CodeSensitivity() const { return FCodeSensitivity; }
  void SetCodeSensitivity(int Value) { FCodeSensitivity = Value; }
  bool UseKeyboardTemplate() const { return FUseKeyboardTemplate; }
  void SetUseKeyboardTemplate(bool Value) { FUseKeyboardTemplate = Value; }
  TEditorQuickCodeSort ListSort() const { return FListSort; }
  void SetListSort(TEditorQuickCodeSort Value) { FListSort = Value; }
  bool ShowInfoHint() const { return FShowInfoHint; }
  void SetShowInfoHint(bool Value) { FShowInfoHint = Value; }
  bool AcceptBySpace() const { return FAcceptBySpace; }
  void SetAcceptBySpace(bool Value) { FAcceptBySpace = Value; }
  bool RefreshCodeComplitionsNames() const { return FRefreshCodeComplitionsNames; }
  void SetRefreshCodeComplitionsNames(bool Value) { FRefreshCodeComplitionsNames = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }

  TNotifyEvent OnGetAttributes;
  std::function<void(QObject *Sender, TEditorColorAttribute *Attr)> OnResetColors;

private:
  TEditorColorCollection *FAttrCollection;
  // A fresh object holds the defaults of Init, so that a value missing from
  // an older key reads as the default.
  bool FCodeParameters = true;
  bool FCodeCompletion = true;
  int FWidth = 200;
  int FHeight = 100;
  bool FCodeComplSortFields = true;
  int FCodeDelay = 1000;
  int FCodeSensitivity = 2;
  bool FUseKeyboardTemplate = false;
  TEditorQuickCodeSort FListSort = qsByName;
  bool FShowInfoHint = true;
  bool FRefreshCodeComplitionsNames = true;
  bool FAcceptBySpace = false;
};

// Reads one older group from its key below HKEY_CURRENT_USER; raises when
// the key cannot be read.
using TOlderGroupReader = std::function<void(QObject *Group, const QString &KeyPath)>;
// The storage's own reader (a missing key reads nothing).
void ReadOlderGroupFromRegistry(QObject *Group, const QString &KeyPath);

// Carries the editor settings of a program without colour schemes into
// Editor, once: only while "<Editor2Key>\Schemes" does not exist, and each of
// the three steps (display, colours, completion) only when its older key
// exists and reading it raised nothing. Editor2Key is the key path of the
// editor settings below HKEY_CURRENT_USER.
void UpgradePreSchemesEditorSettings(TEditorProperties *Editor, const QString &Editor2Key,
                                     const TOlderGroupReader &Reader = ReadOlderGroupFromRegistry);
