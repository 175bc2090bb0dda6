/*
 * Works out editing decisions from plain values and hands the result back, so the caller applies
 * it to the editor. Apart from the misprint dictionary, the functions keep nothing between calls;
 * the completion trigger's running count lives with the caller and is updated through a reference.
 * A keyboard template passes through a fixed chain: line breaks trimmed, old marks rewritten,
 * reserved words recased, placeholders filled. The dictionary has to be built from the
 * auto-correction options before its lookups find anything.
 */
#include "editorcore/EditFrameRules.h"

#include "editorcore/EditorAutoCorrection.h"
#include "sqllang/uTokenizer.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

bool IsEditWordChar(QChar C, bool Dot) {
  // A combining mark belongs to the letter before it (a decomposed ï).
  if (C.isLetterOrNumber() || C.isMark())
    return true;
  switch (C.unicode()) {
  case u'@':
  case u'#':
  case u'$':
  case u'%':
  case u'_':
    return true;
  case u'.':
    return Dot;
  default:
    return false;
  }
}

qint64 LoaderProgressStep(qint64 Size) {
  if (Size <= 0)
    return 1;
  // Sizes 1 to 9 give 0 here, which must not become the divisor. A size of 1000 gives 3 and so a
  // step of 333.
  const int digits = int(std::floor(std::log10(double(Size))));
  const qint64 step = digits < 1 ? Size : Size / digits;
  return std::max<qint64>(step, 1);
}

bool GotoLineTarget(const QString &Answer, int LineCount, int &Line) {
  bool ok = false;
  const qint64 value = Answer.trimmed().toLongLong(&ok);
  if (!ok)
    return false;
  // The inner max keeps the range valid for a count of 0, since std::clamp needs its low bound not
  // above its high one. With 120 lines, "500" gives 120 and "-3" gives 1; Line stays untouched
  // when the answer is no number.
  Line = int(std::clamp<qint64>(value, 1, std::max(LineCount, 1)));
  return true;
}

QString ToggleCommentText(const QString &Text, const TEditComment &Comment) {
  if (Comment.CommentType == ectFull) {
    const bool hasStart = Text.contains(Comment.StartStr);
    const bool hasFinish = !Comment.FinishStr.isEmpty() && Text.contains(Comment.FinishStr);
    if (hasStart && hasFinish) {
      QString s = Text;
      s.remove(Comment.StartStr);
      s.remove(Comment.FinishStr);
      return s;
    }
    if (!hasStart && !hasFinish)
      return Comment.StartStr + Text + Comment.FinishStr;
    return Text;
  }
  // Each line is decided on its own, so a mixed block swaps its marks. Removal keeps the
  // indentation, while adding puts the mark before it: with "--", "  a" becomes "--  a" and
  // toggles back to "  a".
  auto toggleLine = [&](const QString &line) {
    int i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
      ++i;
    if (QStringView(line).mid(i).startsWith(Comment.StartStr))
      return line.left(i) + line.mid(i + Comment.StartStr.size());
    return Comment.StartStr + line;
  };
  // Lines keep their own line breaks (CR LF or LF).
  static const QRegularExpression breaks(QStringLiteral("(\\r\\n|\\n|\\r)"));
  QString result;
  qsizetype at = 0;
  // CR LF comes first in the pattern so that it matches as one break; taken as two, it would leave
  // an empty line between them to be marked.
  auto it = breaks.globalMatch(Text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    result += toggleLine(Text.mid(at, m.capturedStart() - at)) + m.captured();
    at = m.capturedEnd();
  }
  // A text ending in a line break gets no mark after that break: "a\n" becomes "--a\n". The second
  // test lets an empty text still receive the mark.
  if (at < Text.size() || result.isEmpty())
    result += toggleLine(Text.mid(at));
  return result;
}

TCompletionAction CompletionOnChange(const TTextChange &Change, const TCompletionSettings &Settings,
                                     bool PopupActive, int &ComplPos) {
  const int inserted = int(Change.Inserted.size());
  // Counted before any decision, so changes that open nothing still bring the count nearer the
  // sensitivity. Nothing here sets it back to 0; that is left to the caller.
  ComplPos += inserted + Change.Removed;
  auto word = [](QChar c) { return !c.isNull() && !c.isSpace() && IsEditWordChar(c, true); };
  const bool removal = Change.Removed > 0 && inserted == 0;
  // A pure removal is judged by the character left before it, so one at position 0 has nothing to
  // continue and ends up closing the list. An insertion, replacing text or not, is judged by its
  // first character alone.
  bool inWord = Change.Pos >= 0 && !(removal && Change.Pos == 0);
  if (inWord && removal)
    inWord = word(Change.Before);
  if (inWord && inserted > 0)
    inWord = word(Change.Inserted[0]);
  if (inWord) {
    // An open list gets caNone, not caOpen, so typing on in a word leaves it as it is.
    if (!Settings.CodeCompletion || ComplPos < Settings.Sensitivity || PopupActive)
      return caNone;
    // A null After counts as no word character, so the end of the text is a word end. With
    // sensitivity 2, "s" typed at position 0 counts 1 and does nothing; "e" at position 1 counts 2
    // and opens the list.
    const bool atWordEnd = removal ? word(Change.Before) && !word(Change.After)
                                   : Change.Pos > 0 && !word(Change.After);
    return atWordEnd ? caOpen : caNone;
  }
  if (Settings.KeyboardTemplates && Change.Pos > 0 && Change.Inserted == QStringLiteral(" ") &&
      Change.Removed == 0)
    return caExpandTemplate;
  return caClose;
}

// ---------------------------------------------------------------------------
// Keyboard templates

namespace {

QString ApplyTemplateCase(const QString &Text, int TemplateCase) {
  switch (TemplateCase) {
  case 1:
    return Text.toUpper();
  case 2:
    return Text.toLower();
  // Lowers everything first, then raises a letter that starts a word. Digits and "_" continue a
  // word, so "ORDER_ID" becomes "Order_id".
  case 3: {
    QString s = Text.toLower();
    bool start = true;
    for (QChar &c : s) {
      if (start && c.isLetter())
        c = c.toUpper();
      start = !c.isLetterOrNumber() && c != u'_';
    }
    return s;
  }
  default:
    return Text;
  }
}

QString OldToNewStyle(QString Text) {
  // The order matters: the bare "#" must come last, or "#Date" would turn into "<paste>Date".
  const std::pair<const char *, const char *> table[] = {{"#Time", "<time>"},
                                                         {"#Date", "<date>"},
                                                         {"#Author", "<author>"},
                                                         {"|", "<caret>"},
                                                         {"#", "<paste>"}};
  for (const auto &[from, to] : table)
    Text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseInsensitive);
  return Text;
}

// The template's reserved words in the template case; names, strings,
// quoted names, comments and the other words stay as typed, since a table
// name or a value in another case is another table or another value.
QString CaseReservedWords(const QString &Text, int TemplateCase) {
  if (TemplateCase <= 0)
    return Text;
  // Tokens are read from Text while the changes go into this copy. Token positions are 1-based and
  // refer to Text, so a replacement must keep its token's length or the later ones would land in
  // the wrong place.
  QString result = Text;
  TMySQLTokenizer tokenizer;
  tokenizer.SetText(Text);
  for (; !tokenizer.Token().IsEnd(); tokenizer.NextToken()) {
    const TToken &token = tokenizer.Token();
    if (token.IsWord() && token.IsReserved())
      result.replace(token.Pos - 1, token.Length,
                     ApplyTemplateCase(token.Text.toString(), TemplateCase));
  }
  return result;
}

} // namespace

TTemplateExpansion ExpandKeyTemplate(const QString &Value, bool OldStyle, int TemplateCase,
                                     const QString &Author, const QString &Clipboard,
                                     const QDateTime &Now) {
  QString source = Value;
  if (OldStyle) {
    while (source.endsWith(u'\n') || source.endsWith(u'\r'))
      source.chop(1);
    source = OldToNewStyle(source);
  } else if (source.endsWith(QLatin1String("\r\n"))) {
    // The line break the templates window ends every text with is not the
    // template's: the expansion stays on the line it is typed in.
    source.chop(2);
  } else if (source.endsWith(u'\n') || source.endsWith(u'\r')) {
    source.chop(1);
  }
  // Done before the placeholders are filled, so the author and the clipboard text keep their case.
  // It may recase a placeholder's own name, which is why the pattern ignores case and the name is
  // lowered before it is compared.
  source = CaseReservedWords(source, TemplateCase);
  static const QRegularExpression placeholder(
      QStringLiteral("<(caret|date|time|author|paste|marker\\d+)>"),
      QRegularExpression::CaseInsensitiveOption);
  // Offsets count characters of the expanded text: "SELECT <caret> FROM <marker1>" gives "SELECT
  // FROM ", CaretOffset 7 and Markers {13}.
  TTemplateExpansion result;
  qsizetype at = 0;
  auto it = placeholder.globalMatch(source);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    result.Text += source.mid(at, m.capturedStart() - at);
    const QString name = m.captured(1).toLower();
    if (name == u"caret") {
      // The first caret mark wins; later ones are dropped from the text without effect.
      if (result.CaretOffset < 0)
        result.CaretOffset = int(result.Text.size());
    } else if (name == u"date") {
      result.Text += QLocale().toString(Now.date(), QLocale::ShortFormat);
    } else if (name == u"time") {
      result.Text += QLocale().toString(Now.time(), QLocale::ShortFormat);
    } else if (name == u"author") {
      result.Text += Author;
    } else if (name == u"paste") {
      // Matching runs over the template source, so a "<date>" inside the clipboard text is
      // inserted as it stands.
      result.Text += Clipboard;
    } else {
      // Markers are listed in order of appearance; their numbers are not kept.
      result.Markers << int(result.Text.size());
    }
    at = m.capturedEnd();
  }
  result.Text += source.mid(at);
  return result;
}

// ---------------------------------------------------------------------------
// Misprints

QString MatchLetterCase(const QString &Word, const QString &Model) {
  if (Model.isEmpty())
    return Word;
  // The second test keeps a model without letters from counting as upper case; such a model falls
  // to the lower-case branch below. For the word "select", "SELCT" gives "SELECT", "Selct" gives
  // "Select" and "sElct" leaves it unchanged.
  if (Model == Model.toUpper() && Model != Model.toLower())
    return Word.toUpper();
  if (Model == Model.toLower())
    return Word.toLower();
  if (Model[0].isUpper() && Model.mid(1) == Model.mid(1).toLower())
    return Word.left(1).toUpper() + Word.mid(1).toLower();
  return Word;
}

// Building and looking up must fold the word alike, so both go through here.
QString TMisprintDictionary::Key(const QString &Word) const {
  return FIgnoreCase ? Word.toLower() : Word;
}

void TMisprintDictionary::Build(const TEditorAutoCorrection *Correction) {
  // The dictionary is a snapshot: later changes to the options or substitutions show only after
  // another Build. A null source leaves it empty with the previous case options.
  FMisprints.clear();
  if (!Correction)
    return;
  // Must be set before the loop, because Key depends on it.
  FIgnoreCase = Correction->IgnoreCase();
  FMaintainCase = Correction->MaintainCase();
  for (int i = 0; i < Correction->Count(); ++i) {
    const TSubstitution *s = Correction->GetSubstitution(i);
    for (int j = 0; j < s->Misprints()->Count(); ++j) {
      const TMisprint *m = s->Misprints()->GetItems(j);
      if (m->Ignore() || m->Name().isEmpty())
        continue;
      // One misprint may belong to several substitutions; each correct word is listed once.
      QStringList &words = FMisprints[Key(m->Name())];
      if (!words.contains(s->Name()))
        words << s->Name();
    }
  }
}

QStringList TMisprintDictionary::Suggestions(const QString &Word) const {
  return FMisprints.value(Key(Word));
}

QString TMisprintDictionary::Correction(const QString &Word) const {
  const QStringList words = Suggestions(Word);
  // With two or more candidates the choice is the user's, so no automatic correction is given.
  if (words.size() != 1)
    return QString();
  return FMaintainCase ? MatchLetterCase(words.first(), Word) : words.first();
}
