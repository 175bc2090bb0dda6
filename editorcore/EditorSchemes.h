#pragma once

#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/SyntaxFormat.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QObject>
#include <QString>

#include <functional>

// The SQL editor's two colour schemes, "Light" and "Dark": the styles of the
// editor's general elements, of every kind of SQL token, of the debugger's
// line marks and of the completion list. The active scheme is copied into
// the analyzer's styles (by style name), onto every editor control and into
// each editor frame's completion list.

class TEditorColorsGeneral : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorFgFontStyle *BlockStaple READ BlockStaple WRITE SetBlockStaple)
  Q_PROPERTY(TEditorBgFontStyle *CurrentLine READ CurrentLine WRITE SetCurrentLine)
  Q_PROPERTY(TEditorFontStyle *DefaultText READ DefaultText WRITE SetDefaultText)
  Q_PROPERTY(TEditorBgFontStyle *GutterBackground READ GutterBackground WRITE SetGutterBackground)
  Q_PROPERTY(TEditorFgFontStyle *LineNumber READ LineNumber WRITE SetLineNumber)
  Q_PROPERTY(TEditorFgFontStyle *RightMargin READ RightMargin WRITE SetRightMargin)
  Q_PROPERTY(TEditorFgBgFontStyle *SearchMark READ SearchMark WRITE SetSearchMark)
  Q_PROPERTY(TEditorFgBgFontStyle *SelectedText READ SelectedText WRITE SetSelectedText)
public:
  explicit TEditorColorsGeneral(QObject *parent = nullptr);

  TEditorFgFontStyle *BlockStaple() const { return FBlockStaple; }
  void SetBlockStaple(TEditorFgFontStyle *Value) { FBlockStaple->Assign(Value); }
  TEditorBgFontStyle *CurrentLine() const { return FCurrentLine; }
  void SetCurrentLine(TEditorBgFontStyle *Value) { FCurrentLine->Assign(Value); }
  TEditorFontStyle *DefaultText() const { return FDefaultText; }
  void SetDefaultText(TEditorFontStyle *Value) { FDefaultText->Assign(Value); }
  TEditorBgFontStyle *GutterBackground() const { return FGutterBackground; }
  void SetGutterBackground(TEditorBgFontStyle *Value) { FGutterBackground->Assign(Value); }
  TEditorFgFontStyle *LineNumber() const { return FLineNumber; }
  void SetLineNumber(TEditorFgFontStyle *Value) { FLineNumber->Assign(Value); }
  TEditorFgFontStyle *RightMargin() const { return FRightMargin; }
  void SetRightMargin(TEditorFgFontStyle *Value) { FRightMargin->Assign(Value); }
  TEditorFgBgFontStyle *SearchMark() const { return FSearchMark; }
  void SetSearchMark(TEditorFgBgFontStyle *Value) { FSearchMark->Assign(Value); }
  TEditorFgBgFontStyle *SelectedText() const { return FSelectedText; }
  void SetSelectedText(TEditorFgBgFontStyle *Value) { FSelectedText->Assign(Value); }
  // The colour of the completion pop-up's list: the scheme's built-in value,
  // neither stored nor copied.
  TColor AutocompletePopup() const { return FAutocompletePopup; }
  void SetAutocompletePopup(TColor Value) { FAutocompletePopup = Value; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TEditorFgFontStyle *FBlockStaple;
  TEditorBgFontStyle *FCurrentLine;
  TEditorFontStyle *FDefaultText;
  TEditorBgFontStyle *FGutterBackground;
  TEditorFgFontStyle *FLineNumber;
  TEditorFgFontStyle *FRightMargin;
  TEditorFgBgFontStyle *FSelectedText;
  TEditorFgBgFontStyle *FSearchMark;
  TColor FAutocompletePopup = Graphics::clWindow;
};

class TEditorColorsSQL : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorFontStyle *StringToken READ StringToken WRITE SetStringToken)
  Q_PROPERTY(TEditorFontStyle *Number READ Number WRITE SetNumber)
  Q_PROPERTY(TEditorFontStyle *Keyword READ Keyword WRITE SetKeyword)
  Q_PROPERTY(TEditorFontStyle *Symbol READ Symbol WRITE SetSymbol)
  Q_PROPERTY(TEditorFontStyle *Comment READ Comment WRITE SetComment)
  Q_PROPERTY(TEditorFontStyle *Link READ Link WRITE SetLink)
  Q_PROPERTY(TEditorFontStyle *LinkHighlight READ LinkHighlight WRITE SetLinkHighlight)
  Q_PROPERTY(TEditorFontStyle *TableAlias READ TableAlias WRITE SetTableAlias)
  Q_PROPERTY(TEditorFontStyle *Datatype READ Datatype WRITE SetDatatype)
  Q_PROPERTY(TEditorFontStyle *Variable READ Variable WRITE SetVariable)
  Q_PROPERTY(TEditorFontStyle *SQLFunction READ SQLFunction WRITE SetSQLFunction)
  Q_PROPERTY(TEditorFontStyle *Parentheses READ Parentheses WRITE SetParentheses)
  Q_PROPERTY(TEditorFontStyle *WrongSymbol READ WrongSymbol WRITE SetWrongSymbol)
public:
  explicit TEditorColorsSQL(QObject *parent = nullptr);

  enum TToken {
    tStringToken,
    tNumber,
    tKeyword,
    tSymbol,
    tComment,
    tLink,
    tLinkHighlight,
    tTableAlias,
    tDatatype,
    tVariable,
    tSQLFunction,
    tParentheses,
    tWrongSymbol,
    TokenCount
  };

  TEditorFontStyle *StringToken() const { return FStyles[tStringToken]; }
  void SetStringToken(TEditorFontStyle *Value) { FStyles[tStringToken]->Assign(Value); }
  TEditorFontStyle *Number() const { return FStyles[tNumber]; }
  void SetNumber(TEditorFontStyle *Value) { FStyles[tNumber]->Assign(Value); }
  TEditorFontStyle *Keyword() const { return FStyles[tKeyword]; }
  void SetKeyword(TEditorFontStyle *Value) { FStyles[tKeyword]->Assign(Value); }
  TEditorFontStyle *Symbol() const { return FStyles[tSymbol]; }
  void SetSymbol(TEditorFontStyle *Value) { FStyles[tSymbol]->Assign(Value); }
  TEditorFontStyle *Comment() const { return FStyles[tComment]; }
  void SetComment(TEditorFontStyle *Value) { FStyles[tComment]->Assign(Value); }
  TEditorFontStyle *Link() const { return FStyles[tLink]; }
  void SetLink(TEditorFontStyle *Value) { FStyles[tLink]->Assign(Value); }
  TEditorFontStyle *LinkHighlight() const { return FStyles[tLinkHighlight]; }
  void SetLinkHighlight(TEditorFontStyle *Value) { FStyles[tLinkHighlight]->Assign(Value); }
  TEditorFontStyle *TableAlias() const { return FStyles[tTableAlias]; }
  void SetTableAlias(TEditorFontStyle *Value) { FStyles[tTableAlias]->Assign(Value); }
  TEditorFontStyle *Datatype() const { return FStyles[tDatatype]; }
  void SetDatatype(TEditorFontStyle *Value) { FStyles[tDatatype]->Assign(Value); }
  TEditorFontStyle *Variable() const { return FStyles[tVariable]; }
  void SetVariable(TEditorFontStyle *Value) { FStyles[tVariable]->Assign(Value); }
  TEditorFontStyle *SQLFunction() const { return FStyles[tSQLFunction]; }
  void SetSQLFunction(TEditorFontStyle *Value) { FStyles[tSQLFunction]->Assign(Value); }
  TEditorFontStyle *Parentheses() const { return FStyles[tParentheses]; }
  void SetParentheses(TEditorFontStyle *Value) { FStyles[tParentheses]->Assign(Value); }
  TEditorFontStyle *WrongSymbol() const { return FStyles[tWrongSymbol]; }
  void SetWrongSymbol(TEditorFontStyle *Value) { FStyles[tWrongSymbol]->Assign(Value); }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TEditorFontStyle *FStyles[TokenCount];
};

class TEditorColorsDebugger : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorFgBgFontStyle *Breakpoint READ Breakpoint WRITE SetBreakpoint)
  Q_PROPERTY(
      TEditorFgBgFontStyle *DisabledBreakpoint READ DisabledBreakpoint WRITE SetDisabledBreakpoint)
  Q_PROPERTY(TEditorFgBgFontStyle *ExecutionPoint READ ExecutionPoint WRITE SetExecutionPoint)
  Q_PROPERTY(TEditorFgBgFontStyle *ErrorLine READ ErrorLine WRITE SetErrorLine)
public:
  explicit TEditorColorsDebugger(QObject *parent = nullptr);

  TEditorFgBgFontStyle *Breakpoint() const { return FBreakpoint; }
  void SetBreakpoint(TEditorFgBgFontStyle *Value) { FBreakpoint->Assign(Value); }
  TEditorFgBgFontStyle *DisabledBreakpoint() const { return FDisabledBreakpoint; }
  void SetDisabledBreakpoint(TEditorFgBgFontStyle *Value) { FDisabledBreakpoint->Assign(Value); }
  TEditorFgBgFontStyle *ExecutionPoint() const { return FExecutionPoint; }
  void SetExecutionPoint(TEditorFgBgFontStyle *Value) { FExecutionPoint->Assign(Value); }
  TEditorFgBgFontStyle *ErrorLine() const { return FErrorLine; }
  void SetErrorLine(TEditorFgBgFontStyle *Value) { FErrorLine->Assign(Value); }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TEditorFgBgFontStyle *FBreakpoint;
  TEditorFgBgFontStyle *FDisabledBreakpoint;
  TEditorFgBgFontStyle *FExecutionPoint;
  TEditorFgBgFontStyle *FErrorLine;
};

class TEditorScheme : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(TEditorColorsDebugger *Debugger READ Debugger WRITE SetDebugger)
  Q_PROPERTY(TEditorColorsGeneral *General READ General WRITE SetGeneral)
  Q_PROPERTY(TEditorColorsSQL *SQL READ SQL WRITE SetSQL)
  Q_PROPERTY(
      TEditorCodeCompletionStyles *CodeCompletion READ CodeCompletion WRITE SetCodeCompletion)
public:
  explicit TEditorScheme(QObject *parent = nullptr);

  // From the older colour settings (each analyzer attribute into its style)
  // or the older completion settings (each attribute into the completion
  // style of its tag); any other source is asked to assign itself.
  void Assign(TPersistent *Source) override;

  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  TEditorColorsDebugger *Debugger() const { return FDebugger; }
  void SetDebugger(TEditorColorsDebugger *Value) { FDebugger->Assign(Value); }
  TEditorColorsGeneral *General() const { return FGeneral; }
  void SetGeneral(TEditorColorsGeneral *Value) { FGeneral->Assign(Value); }
  TEditorColorsSQL *SQL() const { return FSQL; }
  void SetSQL(TEditorColorsSQL *Value) { FSQL->Assign(Value); }
  TEditorCodeCompletionStyles *CodeCompletion() const { return FCodeCompletion; }
  void SetCodeCompletion(TEditorCodeCompletionStyles *Value) { FCodeCompletion->Assign(Value); }

protected:
  // To another scheme, or into an analyzer's style list: each of the
  // seventeen styles the list has by name receives its scheme style.
  void AssignTo(TPersistent *Dest) override;

private:
  void AssignToStyles(TStylesCollection &Styles) const;

  QString FName;
  TEditorColorsDebugger *FDebugger;
  TEditorColorsGeneral *FGeneral;
  TEditorColorsSQL *FSQL;
  TEditorCodeCompletionStyles *FCodeCompletion;
};

// Fills a completion style list with the defaults of the server kind.
using TInitCodeCompletionStylesEvent = std::function<void(TEditorCodeCompletionStyles *Styles)>;

class TEditorSchemes : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorScheme *Dark READ Dark WRITE SetDark)
  Q_PROPERTY(TEditorScheme *Light READ Light WRITE SetLight)
public:
  // Both schemes with their built-in colours.
  explicit TEditorSchemes(QObject *parent = nullptr);

  TEditorScheme *Dark() const { return FDark; }
  void SetDark(TEditorScheme *Value) { FDark->Assign(Value); }
  TEditorScheme *Light() const { return FLight; }
  void SetLight(TEditorScheme *Value) { FLight->Assign(Value); }
  int Count() const { return 2; }
  // 0 Light, 1 Dark; any other index raises EListError.
  TEditorScheme *GetItems(int Index) const;
  // The scheme of exactly that name (letter case counts), else nullptr.
  TEditorScheme *FindByName(const QString &Name) const;
  // The handler for Light, then for Dark; every Dark style then gets the
  // foreground "#F0F0F0".
  void InitCodeCompletionStyles();

  TInitCodeCompletionStylesEvent OnInitCodeCompletionStyles;

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  TEditorScheme *FDark;
  TEditorScheme *FLight;
};

// Runs Load (a load of the settings, which replaces stored completion style
// lists wholesale) and then adds back to each scheme every completion style
// it had before whose image index the loaded list lacks, so that kinds that
// a stored list does not know yet keep their default style.
void MergeCodeCompletionStylesOnLoad(TEditorSchemes *Schemes, const std::function<void()> &Load);

inline const QString LightSchemeName = QStringLiteral("Light");
inline const QString DarkSchemeName = QStringLiteral("Dark");
