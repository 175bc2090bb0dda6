#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TEditorAutoCorrection;

// The decisions of the SQL editor frame that need no widget: progress of
// the file loader, the go-to-line box, toggling comments, when typing opens
// the completion list, keyboard templates and misprints.

// Letters (with their combining marks), digits and "@#$%_"; with Dot also ".".
bool IsEditWordChar(QChar C, bool Dot = false);

// The loader reports progress about as often as the size has digits: the
// size divided by the integral part of its decimal logarithm (the size
// itself below 10), at least 1.
qint64 LoaderProgressStep(qint64 Size);

// The line the go-to-line box goes to (1-based) for an answer: none for an
// answer that is no number, 1 at or below 0, the last line above the count.
bool GotoLineTarget(const QString &Answer, int LineCount, int &Line);

enum TEditCommentType { ectFull, ectHalf };

struct TEditComment {
  QString StartStr = QStringLiteral("/*");
  QString FinishStr = QStringLiteral("*/");
  TEditCommentType CommentType = ectFull;
};

// The text with its comment toggled. Full comments: a text holding both
// marks loses every start and then every finish mark, one holding neither
// is wrapped in them, one holding only one of them stays. Half comments
// (to the end of a line): each line that begins with the mark after blanks
// loses it, any other gets it in front.
QString ToggleCommentText(const QString &Text, const TEditComment &Comment);

// One change of the editor's text as the completion trigger sees it.
struct TTextChange {
  int Pos = 0;      // where it happened (characters)
  QString Inserted; // the text put in
  int Removed = 0;  // characters taken out
  QChar Before;     // the character before Pos after the change (none at 0)
  QChar After;      // the character after the change (none at the end)
};

enum TCompletionAction { caNone, caOpen, caClose, caExpandTemplate };

struct TCompletionSettings {
  bool CodeCompletion = true;
  int Sensitivity = 0;
  bool KeyboardTemplates = false;
  // A blank typed while the list is open takes its selected entry first.
  bool AcceptBySpace = false;
};

// What a text change does to the completion list: open it (typing at the
// end of a word, once the characters typed since the list last closed reach
// the sensitivity), leave it, or close it (any other change; a single blank
// typed after a word expands a keyboard template instead, when they are on).
// ComplPos is the characters typed or removed since the list closed; the
// change is added to it.
TCompletionAction CompletionOnChange(const TTextChange &Change, const TCompletionSettings &Settings,
                                     bool PopupActive, int &ComplPos);

// The text of a keyboard template with its placeholders filled: "<caret>"
// (where the caret goes, CaretOffset; -1 when none), "<date>", "<time>",
// "<author>", "<paste>" (the clipboard) and "<markerN>" (left out, its
// places in Markers). Old-style texts use "|", "#Date", "#Time",
// "#Author" and "#" and lose their trailing line breaks, new-style texts
// the one line break the templates window ends them with. The template case
// (0 as is, 1 upper, 2 lower, 3 first letters upper) changes the reserved
// words of the template's own text only.
struct TTemplateExpansion {
  QString Text;
  int CaretOffset = -1;
  QList<int> Markers;
};
TTemplateExpansion ExpandKeyTemplate(const QString &Value, bool OldStyle, int TemplateCase,
                                     const QString &Author, const QString &Clipboard,
                                     const QDateTime &Now);

// The misprints of the auto-correction dictionary and the words they
// stand for.
class TMisprintDictionary {
public:
  void Build(const TEditorAutoCorrection *Correction);
  bool IsEmpty() const { return FMisprints.isEmpty(); }
  // The correct words for a misprint, none when the word is no misprint.
  QStringList Suggestions(const QString &Word) const;
  // The correction of a misprint with a single suggestion, in the letter
  // case of the typed word when the case is to be kept; empty otherwise.
  QString Correction(const QString &Word) const;

private:
  QString Key(const QString &Word) const;
  QHash<QString, QStringList> FMisprints;
  bool FIgnoreCase = true;
  bool FMaintainCase = true;
};

// The word in the letter case of a model word: all upper, all lower or
// capitalised like it; otherwise unchanged.
QString MatchLetterCase(const QString &Word, const QString &Model);
