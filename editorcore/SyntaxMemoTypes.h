#pragma once

#include <QFlags>
#include <QObject>

// The editing options of the SQL editor control as the editor settings store
// them (by member name). The control follows each that it can on QScintilla;
// the others are kept and stored so that settings survive a round trip
// through other copies of the program, and the options page shows their
// boxes disabled.
namespace SyntaxMemoTypes {
Q_NAMESPACE

enum TSyntaxMemoOption : quint32 {
  soOverwriteBlocks = 1u << 0,        // typing replaces the selection
  soEnableBlockSel = 1u << 1,         // column (block) selection
  soKeepCaretInText = 1u << 2,        // the caret may not go beyond the end of a line
  soHideDynamic = 1u << 3,            // dynamic highlights hidden without the focus
  soAutoIndentMode = 1u << 4,         // a new line takes the indent of the previous one
  soBackUnindent = 1u << 5,           // Backspace in the indent removes one indent step
  soDragText = 1u << 6,               // selected text can be dragged
  soAlwaysShowCaret = 1u << 7,        // the caret shows in read-only mode
  soScrollLastLine = 1u << 8,         // scrolling may go past the last line
  soCopyAsRTF = 1u << 9,              // copies also as rich text
  soGroupUndo = 1u << 10,             // one undo step per run of typing
  soGroupRedo = 1u << 11,             // one redo step per run
  soKeepTrailingBlanks = 1u << 12,    // trailing blanks are kept
  soDoubleClickLine = 1u << 13,       // a double click selects the line
  soFixedLineHeight = 1u << 14,       // every line has the height of the base font
  soPersistentBlocks = 1u << 15,      // the selection stays when the caret moves
  soFixedColumnMove = 1u << 16,       // vertical moves keep the column
  soHideSelection = 1u << 17,         // the selection is hidden without the focus
  soCallapseEmptyLines = 1u << 18,    // folding also hides empty lines
  soVariableHorzScrollBar = 1u << 19, // the horizontal range follows the longest line
  soFloatMarkers = 1u << 20,          // markers follow edits
  soUndoAfterSave = 1u << 21,         // undo reaches past a save
  soDisableSelection = 1u << 22,      // no selection at all
  soDrawCurLineFocus = 1u << 23,      // the current line is marked only with the focus
  soHideCursorOnType = 1u << 24,      // the mouse pointer hides while typing
  soGreedySelect = 1u << 25,          // word selection takes trailing blanks
  soKeepSelMode = 1u << 26,           // the selection mode stays after a selection
  soSmartCaret = 1u << 27,            // vertical moves follow the visual column
  soOptimalFill = 1u << 28,           // indents are filled with tabs as far as possible
  soAutoSelect = 1u << 29,            // a found text is selected
  soBreakOnRightMargin = 1u << 30,    // word wrap breaks at the right margin
  soUnindentKeepAlign = 1u << 31,     // unindenting keeps the alignment of the line above
};
Q_DECLARE_FLAGS(TSyntaxMemoOptions, TSyntaxMemoOption)
Q_FLAG_NS(TSyntaxMemoOptions)

enum TSyntaxMemoOptionEx {
  soSmartPaste = 0x1,       // pasted lines are re-indented
  soAutoLineNumGutter = 0x2 // the line-number band sizes itself
};
Q_DECLARE_FLAGS(TSyntaxMemoOptionsEx, TSyntaxMemoOptionEx)
Q_FLAG_NS(TSyntaxMemoOptionsEx)

enum TTabMode { tmTabChar, tmSpaces, tmDialog, tmSmartTab };
Q_ENUM_NS(TTabMode)

enum TLineNumberingStyle { lsDefault, lsBDS, lsEach5, lsOnlyCurent, lsUser1, lsUser2, lsUser3 };
Q_ENUM_NS(TLineNumberingStyle)

} // namespace SyntaxMemoTypes

Q_DECLARE_OPERATORS_FOR_FLAGS(SyntaxMemoTypes::TSyntaxMemoOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(SyntaxMemoTypes::TSyntaxMemoOptionsEx)

using namespace SyntaxMemoTypes;
