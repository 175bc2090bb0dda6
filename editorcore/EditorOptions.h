/*
 * Holds the SQL editor's settings as plain values behind inline accessors. TEditorProperties is
 * the root: it owns the general, display, completion, auto-correction and scheme objects, and its
 * group setters copy values into them instead of taking over the pointer passed in. The setters
 * defined here store what they are given, without a range check and without telling anyone, so an
 * editor sees a change only when it reads the settings again. Display and completion also accept
 * their older counterparts through Assign, which is how settings from before colour schemes get
 * in.
 */
#pragma once

#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorSchemes.h"
#include "editorcore/SyntaxMemoTypes.h"

#include "platform/rtl/Classes.h"

#include <QFlags>
#include <QObject>
#include <QString>

// All settings of the SQL editor in one tree: general editing behaviour,
// display, code completion, auto-correction and the two colour schemes. The
// application settings own one instance (as "Preferences\Editor2") and store
// it by published property; every editor reads the live instance, the
// options dialog edits a copy and assigns it back. Each group is created by
// its owner, never replaced, only loaded into or assigned to.

namespace EditorOptionTypes {
// Gives the namespace a meta-object. Q_FLAG_NS below registers the flag set there, which lets a
// published property of that type be read and written by the names of its flags.
Q_NAMESPACE
enum TAddEditorOption {
  // Each value is a bit of its own, so options combine: both together are 0x1 | 0x2 = 0x3. A
  // further option would take the next free bit, 0x4; the value 3 would read as these two.
  kreoFindTextAtCursor = 0x1, // find and replace start at the cursor
  kreoShowHyperlinks = 0x2    // object names in the text are links
};
// The set type is a QFlags, so only these enumerators and sets of them can be put in, not a bare
// int.
Q_DECLARE_FLAGS(TAddEditorOptions, TAddEditorOption)
Q_FLAG_NS(TAddEditorOptions)
} // namespace EditorOptionTypes

// Makes kreoFindTextAtCursor | kreoShowHyperlinks yield a TAddEditorOptions. Without it the result
// is a plain integer, which does not convert to the flag set.
Q_DECLARE_OPERATORS_FOR_FLAGS(EditorOptionTypes::TAddEditorOptions)

using namespace EditorOptionTypes;

// The two pseudo entries of the character-set choice of the file dialogs.
inline const QString AutodetectCharsetName = QStringLiteral("- Autodetect character set -");
// An inline constant is one shared object, however many sources include this header. The open
// dialog's remembered choice can be such a pseudo entry, which is why LastSaveFileCharsetName has
// to tell them from real character sets.
inline const QString SelectCharsetManuallyName =
    QStringLiteral("- Select character set manually -");

// Editing behaviour. What gets stored is the Q_PROPERTY list and not the private fields, so a new
// setting needs a property entry as well as a field, and a line in Assign to survive the options
// dialog's copy.
class TEditorGeneral : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(SyntaxMemoTypes::TSyntaxMemoOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(EditorOptionTypes::TAddEditorOptions AdditionalOptions READ AdditionalOptions WRITE
                 SetAdditionalOptions)
  Q_PROPERTY(SyntaxMemoTypes::TTabMode TabMode READ TabMode WRITE SetTabMode)
  Q_PROPERTY(QString TabStops READ TabStops WRITE SetTabStops)
  Q_PROPERTY(int UndoLimit READ UndoLimit WRITE SetUndoLimit)
  Q_PROPERTY(int CommentIndex READ CommentIndex WRITE SetCommentIndex)
  Q_PROPERTY(int BlockIndent READ BlockIndent WRITE SetBlockIndent)
  Q_PROPERTY(int CollapseLevel READ CollapseLevel WRITE SetCollapseLevel)
  Q_PROPERTY(bool ShowLineNumbers READ ShowLineNumbers WRITE SetShowLineNumbers)
  Q_PROPERTY(bool CodeFolding READ CodeFolding WRITE SetCodeFolding)
  Q_PROPERTY(SyntaxMemoTypes::TSyntaxMemoOptionsEx OptionsEx READ OptionsEx WRITE SetOptionsEx)
  Q_PROPERTY(bool SelectSearchResult READ SelectSearchResult WRITE SetSelectSearchResult)
  Q_PROPERTY(bool ReplaceMode READ ReplaceMode WRITE SetReplaceMode)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(bool ResolveAliases READ ResolveAliases WRITE SetResolveAliases)
  Q_PROPERTY(bool SeekVariables READ SeekVariables WRITE SetSeekVariables)
  Q_PROPERTY(bool DontAddBOM READ DontAddBOM WRITE SetDontAddBOM)
public:
  // The initialisers of the fields below give every member a definite value from the start; the
  // defaults meant for use come from Init.
  explicit TEditorGeneral(QObject *parent = nullptr);

  // The defaults; CollapseLevel, ReplaceMode and WordWrap stay as they are.
  void Init();
  // Everything but DontAddBOM (the save dialog's own state).
  void Assign(TPersistent *Source) override;

  TSyntaxMemoOptions Options() const { return FOptions; }
  // Replaces the whole set. To switch one option, read Options(), change that flag in the copy and
  // write the copy back; passing a single flag clears all the others.
  void SetOptions(TSyntaxMemoOptions Value) { FOptions = Value; }
  TAddEditorOptions AdditionalOptions() const { return FAdditionalOptions; }
  // Like SetOptions, this overwrites both bits at once: passing kreoShowHyperlinks alone turns
  // kreoFindTextAtCursor off.
  void SetAdditionalOptions(TAddEditorOptions Value) { FAdditionalOptions = Value; }
  TTabMode TabMode() const { return FTabMode; }
  void SetTabMode(TTabMode Value) { FTabMode = Value; }
  QString TabStops() const { return FTabStops; }
  void SetTabStops(const QString &Value) { FTabStops = Value; }
  int UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(int Value) { FUndoLimit = Value; }
  // Index into the server kind's list of comment styles.
  int CommentIndex() const { return FCommentIndex; }
  // Stored as a bare number. The list belongs to the server kind, so the same index can stand for
  // another comment style under another kind.
  void SetCommentIndex(int Value) { FCommentIndex = Value; }
  int BlockIndent() const { return FBlockIndent; }
  void SetBlockIndent(int Value) { FBlockIndent = Value; }
  int CollapseLevel() const { return FCollapseLevel; }
  void SetCollapseLevel(int Value) { FCollapseLevel = Value; }
  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool Value) { FShowLineNumbers = Value; }
  bool CodeFolding() const { return FCodeFolding; }
  void SetCodeFolding(bool Value) { FCodeFolding = Value; }
  TSyntaxMemoOptionsEx OptionsEx() const { return FOptionsEx; }
  // A separate set from Options; neither setter touches the other, so a caller resetting the
  // editor's options has to write both.
  void SetOptionsEx(TSyntaxMemoOptionsEx Value) { FOptionsEx = Value; }
  bool SelectSearchResult() const { return FSelectSearchResult; }
  void SetSelectSearchResult(bool Value) { FSelectSearchResult = Value; }
  bool ReplaceMode() const { return FReplaceMode; }
  void SetReplaceMode(bool Value) { FReplaceMode = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  bool ResolveAliases() const { return FResolveAliases; }
  void SetResolveAliases(bool Value) { FResolveAliases = Value; }
  bool SeekVariables() const { return FSeekVariables; }
  void SetSeekVariables(bool Value) { FSeekVariables = Value; }
  bool DontAddBOM() const { return FDontAddBOM; }
  void SetDontAddBOM(bool Value) { FDontAddBOM = Value; }

  // The option set of a fresh settings tree.
  static TSyntaxMemoOptions DefaultOptions();

private:
  QString FTabStops;
  int FUndoLimit = 0;
  TSyntaxMemoOptions FOptions;
  TAddEditorOptions FAdditionalOptions;
  TTabMode FTabMode = tmTabChar;
  int FCommentIndex = 0;
  int FBlockIndent = 0;
  // Init does not touch this field, FReplaceMode or FWordWrap. On an object already in use they
  // keep their last values: a level of 3 is still 3 after Init.
  int FCollapseLevel = 0;
  bool FShowLineNumbers = false;
  bool FCodeFolding = false;
  TSyntaxMemoOptionsEx FOptionsEx;
  bool FSelectSearchResult = false;
  bool FReplaceMode = false;
  bool FWordWrap = false;
  bool FResolveAliases = false;
  bool FSeekVariables = false;
  // Left out of Assign, so the options dialog can copy the settings and assign them back without
  // disturbing what the save dialog last put here. Code that wants it carried over must copy it by
  // itself.
  bool FDontAddBOM = false;
};

// Layout and fonts of the editor. Fonts are kept as a name and a size only; the background,
// gutter, margin and staple colours belong to the schemes, so the older display settings are split
// between this class and the Light scheme.
class TEditorDisplay : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool VisibleRightMargin READ VisibleRightMargin WRITE SetVisibleRightMargin)
  Q_PROPERTY(int RightMargin READ RightMargin WRITE SetRightMargin)
  Q_PROPERTY(int GutterWidth READ GutterWidth WRITE SetGutterWidth)
  Q_PROPERTY(QString Font READ Font WRITE SetFont)
  Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
  Q_PROPERTY(QString NumberFont READ NumberFont WRITE SetNumberFont)
  Q_PROPERTY(int NumberFontSize READ NumberFontSize WRITE SetNumberFontSize)
  Q_PROPERTY(SyntaxMemoTypes::TLineNumberingStyle NumberingStyle READ NumberingStyle WRITE
                 SetNumberingStyle)
  Q_PROPERTY(bool DisplayLineState READ DisplayLineState WRITE SetDisplayLineState)
  Q_PROPERTY(int StaplesOffset READ StaplesOffset WRITE SetStaplesOffset)
  Q_PROPERTY(bool VisibleStaples READ VisibleStaples WRITE SetVisibleStaples)
  Q_PROPERTY(bool RandomStapleColors READ RandomStapleColors WRITE SetRandomStapleColors)
  Q_PROPERTY(bool DisableLexer READ DisableLexer WRITE SetDisableLexer)
public:
  explicit TEditorDisplay(QObject *parent = nullptr);

  void Init();
  // From the older display settings: the two fonts' names and sizes; any
  // other source is asked to assign itself.
  void Assign(TPersistent *Source) override;
  // Pixel heights of the two font sizes on the main window's screen
  // (negative: chosen by character height).
  int GetFontHeight() const;
  // The height holds for the screen it was worked out on. Code that keeps the result has to ask
  // again once the main window is on a screen of another resolution; the stored size itself does
  // not change.
  int GetNumberFontHeight() const;

  bool VisibleRightMargin() const { return FVisibleRightMargin; }
  void SetVisibleRightMargin(bool Value) { FVisibleRightMargin = Value; }
  int RightMargin() const { return FRightMargin; }
  void SetRightMargin(int Value) { FRightMargin = Value; }
  int GutterWidth() const { return FGutterWidth; }
  void SetGutterWidth(int Value) { FGutterWidth = Value; }
  QString Font() const { return FFont; }
  // Sets the name alone. The size has its own setter, so changing the font keeps the current
  // FontSize.
  void SetFont(const QString &Value) { FFont = Value; }
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value) { FFontSize = Value; }
  QString NumberFont() const { return FNumberFont; }
  void SetNumberFont(const QString &Value) { FNumberFont = Value; }
  int NumberFontSize() const { return FNumberFontSize; }
  void SetNumberFontSize(int Value) { FNumberFontSize = Value; }
  TLineNumberingStyle NumberingStyle() const { return FNumberingStyle; }
  void SetNumberingStyle(TLineNumberingStyle Value) { FNumberingStyle = Value; }
  bool DisplayLineState() const { return FDisplayLineState; }
  void SetDisplayLineState(bool Value) { FDisplayLineState = Value; }
  int StaplesOffset() const { return FStaplesOffset; }
  void SetStaplesOffset(int Value) { FStaplesOffset = Value; }
  bool VisibleStaples() const { return FVisibleStaples; }
  void SetVisibleStaples(bool Value) { FVisibleStaples = Value; }
  // True draws every staple in the one staple colour (the options dialog's
  // "Single color").
  bool RandomStapleColors() const { return FRandomStapleColors; }
  void SetRandomStapleColors(bool Value) { FRandomStapleColors = Value; }
  bool DisableLexer() const { return FDisableLexer; }
  void SetDisableLexer(bool Value) { FDisableLexer = Value; }

protected:
  // The other half of Assign, which itself handles only the older settings. Any other source,
  // another TEditorDisplay included, is asked to assign itself and so arrives here with the
  // receiver as Dest. A field added to this class has to be copied here to reach the options
  // dialog's copy and come back.
  void AssignTo(TPersistent *Dest) override;

private:
  bool FVisibleRightMargin = false;
  int FRightMargin = 0;
  int FGutterWidth = 0;
  QString FFont;
  int FFontSize = 0;
  QString FNumberFont;
  int FNumberFontSize = 0;
  TLineNumberingStyle FNumberingStyle = lsDefault;
  bool FDisplayLineState = false;
  int FStaplesOffset = 0;
  bool FVisibleStaples = false;
  bool FRandomStapleColors = false;
  bool FDisableLexer = false;
};

// Behaviour and size of the completion list. The colours of its entries are not here: the older
// completion settings held both, and the upgrade assigns them once to this group and once to the
// Light scheme.
class TEditorCodeCompletion : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool AcceptBySpace READ AcceptBySpace WRITE SetAcceptBySpace)
  Q_PROPERTY(bool CodeCompletion READ CodeCompletion WRITE SetCodeCompletion)
  Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
  Q_PROPERTY(bool GroupByType READ GroupByType WRITE SetGroupByType)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(bool ParametersCompletion READ ParametersCompletion WRITE SetParametersCompletion)
  Q_PROPERTY(bool RefreshCodeCompletionNames READ RefreshCodeCompletionNames WRITE
                 SetRefreshCodeCompletionNames)
  Q_PROPERTY(int Sensitivity READ Sensitivity WRITE SetSensitivity)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(bool SortColumns READ SortColumns WRITE SetSortColumns)
  Q_PROPERTY(bool UseKeyboardTemplate READ UseKeyboardTemplate WRITE SetUseKeyboardTemplate)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
  explicit TEditorCodeCompletion(QObject *parent = nullptr);

  void Init();
  // From the older completion settings: their behaviour values; any other
  // source is asked to assign itself.
  void Assign(TPersistent *Source) override;

  bool AcceptBySpace() const { return FAcceptBySpace; }
  void SetAcceptBySpace(bool Value) { FAcceptBySpace = Value; }
  // A switch, while TEditorProperties::CodeCompletion answers this whole group. From the root the
  // switch is therefore reached as CodeCompletion()->CodeCompletion().
  bool CodeCompletion() const { return FCodeCompletion; }
  void SetCodeCompletion(bool Value) { FCodeCompletion = Value; }
  // Milliseconds before the list opens by itself (0 acts as 1).
  int Delay() const { return FDelay; }
  // Keeps 0 as 0. Treating it as 1 is left to whoever starts the wait, so Delay() can answer 0.
  void SetDelay(int Value) { FDelay = Value; }
  bool GroupByType() const { return FGroupByType; }
  void SetGroupByType(bool Value) { FGroupByType = Value; }
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  bool ParametersCompletion() const { return FParametersCompletion; }
  void SetParametersCompletion(bool Value) { FParametersCompletion = Value; }
  bool RefreshCodeCompletionNames() const { return FRefreshCodeCompletionNames; }
  void SetRefreshCodeCompletionNames(bool Value) { FRefreshCodeCompletionNames = Value; }
  int Sensitivity() const { return FSensitivity; }
  void SetSensitivity(int Value) { FSensitivity = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  bool SortColumns() const { return FSortColumns; }
  void SetSortColumns(bool Value) { FSortColumns = Value; }
  bool UseKeyboardTemplate() const { return FUseKeyboardTemplate; }
  void SetUseKeyboardTemplate(bool Value) { FUseKeyboardTemplate = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }

protected:
  // Works with Assign as in TEditorDisplay: copying between two completion groups happens here,
  // and a new field must be added here to take part.
  void AssignTo(TPersistent *Dest) override;

private:
  bool FAcceptBySpace = false;
  bool FCodeCompletion = false;
  int FDelay = 0;
  bool FGroupByType = false;
  int FHeight = 0;
  bool FParametersCompletion = false;
  bool FRefreshCodeCompletionNames = false;
  int FSensitivity = 0;
  bool FShowHint = false;
  bool FSortColumns = false;
  bool FUseKeyboardTemplate = false;
  int FWidth = 0;
};

// The root of the tree. No setter replaces a group's pointer, so Display() and its siblings may be
// held across an assignment; the values behind the pointer change, the object does not. Schemes
// has no WRITE part and can only be changed in place.
class TEditorProperties : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TEditorGeneral *General READ General WRITE SetGeneral)
  Q_PROPERTY(TEditorDisplay *Display READ Display WRITE SetDisplay)
  Q_PROPERTY(TEditorCodeCompletion *CodeCompletion READ CodeCompletion WRITE SetCodeCompletion)
  Q_PROPERTY(TEditorAutoCorrection *AutoCorrection READ AutoCorrection WRITE SetAutoCorrection)
  Q_PROPERTY(
      QString LastOpenFileCharsetName READ LastOpenFileCharsetName WRITE SetLastOpenFileCharsetName)
  Q_PROPERTY(
      QString LastSaveFileCharsetName READ LastSaveFileCharsetName WRITE SetLastSaveFileCharsetName)
  Q_PROPERTY(bool LastSaveByteOrderMark READ LastSaveByteOrderMark WRITE SetLastSaveByteOrderMark)
  Q_PROPERTY(TEditorSchemes *Schemes READ Schemes)
  Q_PROPERTY(QString Scheme READ Scheme WRITE SetScheme)
public:
  explicit TEditorProperties(QObject *parent = nullptr);

  // Every group to its defaults and the completion styles built anew; the
  // scheme colours keep their values.
  void Init();
  void Assign(TPersistent *Source) override;
  // The scheme named exactly Scheme, else Light.
  TEditorScheme *GetActiveScheme() const;

  TEditorGeneral *General() const { return FGeneral; }
  // Value remains the caller's and is only read. Because TEditorGeneral::Assign does the copying,
  // the DontAddBOM of the own group survives this call.
  void SetGeneral(TEditorGeneral *Value) { FGeneral->Assign(Value); }
  TEditorDisplay *Display() const { return FDisplay; }
  // Takes the current class only. The older display settings go through Display()->Assign, whose
  // parameter is any TPersistent.
  void SetDisplay(TEditorDisplay *Value) { FDisplay->Assign(Value); }
  TEditorCodeCompletion *CodeCompletion() const { return FCodeCompletion; }
  // Copies into the own group in the same way; the older completion settings likewise have to use
  // CodeCompletion()->Assign directly.
  void SetCodeCompletion(TEditorCodeCompletion *Value) { FCodeCompletion->Assign(Value); }
  TEditorAutoCorrection *AutoCorrection() const { return FAutoCorrection; }
  void SetAutoCorrection(TEditorAutoCorrection *Value) { FAutoCorrection->Assign(Value); }
  // The open dialog's last choice, or the last save character set when
  // there is none. Saved settings hold what these accessors answer.
  QString LastOpenFileCharsetName() const;
  // Stores the text untouched; the fallback is applied on reading. With no open choice and a last
  // save set of UTF-8, the accessor answers UTF-8, that is what gets saved, and after loading the
  // open choice holds UTF-8 as a value of its own.
  void SetLastOpenFileCharsetName(const QString &Value) { FLastOpenFileCharsetName = Value; }
  // The last save character set, or the open dialog's last choice when that
  // is a real character set.
  QString LastSaveFileCharsetName() const;
  void SetLastSaveFileCharsetName(const QString &Value) { FLastSaveFileCharsetName = Value; }
  bool LastSaveByteOrderMark() const { return FLastSaveByteOrderMark; }
  // Independent of TEditorGeneral::DontAddBOM, whose name has the opposite sense. Setting one does
  // not change the other.
  void SetLastSaveByteOrderMark(bool Value) { FLastSaveByteOrderMark = Value; }
  TEditorSchemes *Schemes() const { return FSchemes; }
  QString Scheme() const { return FScheme; }
  // The name is not checked against the schemes. One that matches none makes GetActiveScheme
  // answer Light, while Scheme() still returns the text given here.
  void SetScheme(const QString &Value) { FScheme = Value; }

protected:
  void AssignTo(TPersistent *Dest) override;

private:
  // The object pointers have no initialiser, and the group setters dereference theirs without a
  // test. The constructor therefore has to create every group before anything can assign to it.
  TEditorGeneral *FGeneral;
  TEditorDisplay *FDisplay;
  TEditorCodeCompletion *FCodeCompletion;
  TEditorAutoCorrection *FAutoCorrection;
  // Raw values, which may differ from what the accessors answer. Each accessor can fall back on
  // the other name; going through the other accessor instead of its field would recurse without
  // end when both names are missing.
  QString FLastOpenFileCharsetName;
  QString FLastSaveFileCharsetName;
  bool FLastSaveByteOrderMark = false;
  TEditorSchemes *FSchemes;
  QString FScheme;
};
