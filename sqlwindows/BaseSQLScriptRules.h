#pragma once

// What the script window decides without a widget: the texts of its status
// panel and caption, the statement that a caret or a selection points at,
// the range that selects a statement, the name proposed for a new file, the
// recent files and the results log. The window (TfmBaseSQLScript) shows
// what these answer.

#include "metadata/BaseSqlParser.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

class QStandardItemModel;
struct TScriptLogLine;
using TScriptLog = QList<TScriptLogLine>;

// The running-status text when the statement has none of its own: its SQL
// up to the first blank at or after the 15th character.
QString ScriptStatusFromSql(const QString &sql);
// "%s... (%d/%d)" while the whole editor text runs and the list is
// complete, else "%s... (%d)".
QString FormatRunningStatus(const QString &text, int index, int count, bool withCount);
// A result text and the time a run or a parse took: "! " before the time
// unless the text ends in "!" already.
QString FormatResultStatus(const QString &result, qint64 milliseconds);
// "4294967296 (0x0000000100000000)": 8 hexadecimal digits below 2^32.
QString FormatErrorPos(qint64 position);

// The place in a statement that the server's error message names: the line
// of "... at line N" (counted from the statement's first line) and on it the
// start of the text quoted after "near" (the end of the line when the quote
// is empty: the statement ended too soon), or where the name first stands
// that "Unknown column" quotes. Line -1 when the message names no place.
struct TErrorPlace {
  int Line = -1; // from 0
  int Column = 0;
};
TErrorPlace ErrorPlaceInStatement(const QString &message, const QString &sql);

// Where a statement of the text ends for the caret and the selection
// (1-based, exclusive): behind the delimiter that cut it. The span of a
// statement cut by a delimiter that a DELIMITER command set ("$$") stops
// before it, while a semicolon is in it.
qint64 StatementEnd(const QString &text, const TBaseStatement &statement);

// The index of the first statement of the text that ends after the 0-based
// offset (whatever white space lies between); -1 when none does.
int StatementIndexAtOffset(const TBaseCompileSequence &statements, const QString &text,
                           qint64 offset);

// The 0-based range that selects a statement in the editor: from its begin
// (from the text's start when only blanks and tabs precede it), less the
// line breaks it starts with, to the end of the white space after it up to
// and including its last line feed (or to the text's end).
struct TTextRange {
  qint64 Start = 0;
  qint64 End = 0;
};
TTextRange StatementSelection(const QString &text, const TBaseStatement &statement);

// The editor's top line that shows a selection of the lines first to last
// (0-based) with `visible` lines on screen, the top now being `top`: a
// selection below the view ends on its bottom line, one above it starts on
// its top line, and one taller than the view starts on its top line.
int StatementTopLine(int first, int last, int top, int visible);

// The file name proposed for a script without one, made from the first
// object of the statement tree (not from its first root); "Script" when
// there is none.
QString ProposedScriptName(const QStandardItemModel &tree);

// The captions of the window: "SQL Script [%s]" with the path shortened to
// what is left of the budget (room kept for " - 100%" during a run), and
// with the run's percentage.
struct TScriptCaption {
  QString Window;
  QString Short; // toolbar and window-bar button: the name without folder
};
TScriptCaption FormatScriptCaption(const QString &fileName, bool running, int percent,
                                   int mainCaptionLength, bool mdi);

// The recent script files, newest first, at most ten; stored as the value
// names of the section "ScriptFiles" below the window's settings key.
class TScriptRecentFiles {
public:
  static constexpr int MaxCount = 10;
  const QStringList &Files() const { return FFiles; }
  // Moves an entry of the same name to the top or inserts it there.
  void Add(const QString &fileName);
  void Load(const QString &settingsKey);
  void Save(const QString &settingsKey) const;
  static bool IsEmpty(const QString &settingsKey);

private:
  QStringList FFiles;
};

// The editor's own commands in the script window: its save (1002) only
// while the script has unsaved changes; the frame decides the rest.
inline bool EditorCommandAllowed(int command, bool modified) {
  return command != 1002 || modified;
}

// The Results page's text and, during a file run, the results file: each
// log line goes to both, after an empty line when the page is not empty;
// the file is UTF-16 with CR LF and no byte-order mark.
class TScriptResults {
public:
  const QStringList &Lines() const { return FLines; }
  void Clear() { FLines.clear(); }
  // False when the file cannot be created.
  bool OpenFile(const QString &fileName);
  void CloseFile();
  // The lines appended.
  QStringList Append(const TScriptLog &log);

private:
  void WriteLine(const QString &line);
  QStringList FLines;
  std::unique_ptr<QFile> FFile;
};
