/*
 * Parses the text form of an object tree into linked TObjectTextNode values. One reader walks the
 * text from front to back: ReadObject reads the header and ReadBody the properties up to the
 * closing word, calling ReadObject again for nested objects. Blanks and comments are skipped
 * between tokens, which is also where lines are counted for the error messages. An error raises
 * EObjectTextError and no tree is returned.
 */
#include "editorcore/ObjectText.h"

namespace {

class TObjectTextReader {
public:
  explicit TObjectTextReader(const QString &Text) : FText(Text) {}

  std::shared_ptr<TObjectTextNode> ReadObject() {
    ExpectWord(u"object");
    auto node = std::make_shared<TObjectTextNode>();
    node->Name = ReadIdent();
    Expect(u':');
    node->ClassName = ReadIdent();
    ReadBody(*node, /*InObject=*/true);
    return node;
  }

  void ExpectEnd() {
    SkipBlanks();
    if (FPos < FText.size())
      Fail(QStringLiteral("text after the end of the object"));
  }

private:
  [[noreturn]] void Fail(const QString &What) const {
    throw EObjectTextError(QStringLiteral("Line %1: %2").arg(FLine).arg(What));
  }

  void SkipBlanks() {
    while (FPos < FText.size()) {
      const QChar c = FText[FPos];
      if (c == u'\n') {
        ++FLine;
        ++FPos;
      } else if (c.isSpace()) {
        ++FPos;
      } else if (c == u'/' && FPos + 1 < FText.size() && FText[FPos + 1] == u'/') {
        // The line break itself is left for the next round, which counts it.
        while (FPos < FText.size() && FText[FPos] != u'\n')
          ++FPos;
      } else {
        break;
      }
    }
  }

  QChar Peek() {
    SkipBlanks();
    return FPos < FText.size() ? FText[FPos] : QChar();
  }

  void Expect(QChar c) {
    if (Peek() != c)
      Fail(QStringLiteral("\"%1\" expected").arg(c));
    ++FPos;
  }

  static bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

  QString ReadIdent() {
    SkipBlanks();
    const qsizetype start = FPos;
    while (FPos < FText.size() && IsIdentChar(FText[FPos]))
      ++FPos;
    if (FPos == start)
      Fail(QStringLiteral("name expected"));
    return FText.mid(start, FPos - start);
  }

  bool AtWord(QStringView Word) {
    SkipBlanks();
    if (FText.mid(FPos, Word.size()).compare(Word, Qt::CaseInsensitive) != 0)
      return false;
    // The word must end here, so a property called Ending is not taken for "end". Nothing is
    // consumed, which lets ReadBody test for "object" and ReadObject then read the same word.
    const qsizetype after = FPos + Word.size();
    return after >= FText.size() || !IsIdentChar(FText[after]);
  }

  void ExpectWord(QStringView Word) {
    if (!AtWord(Word))
      Fail(QStringLiteral("\"%1\" expected").arg(Word));
    FPos += Word.size();
  }

  QString ReadQuoted() {
    // 'text' with '' for a quote; pieces may be joined with "+".
    QString result;
    for (;;) {
      Expect(u'\'');
      for (;;) {
        // Blanks and slashes inside the quotes are kept as text. A line break is refused, which
        // also keeps FLine right, as only SkipBlanks counts lines.
        if (FPos >= FText.size() || FText[FPos] == u'\n')
          Fail(QStringLiteral("unterminated text"));
        const QChar c = FText[FPos++];
        if (c != u'\'') {
          result += c;
        } else if (FPos < FText.size() && FText[FPos] == u'\'') {
          result += c;
          ++FPos;
        } else {
          break;
        }
      }
      // 'It''s' + ' on' gives It's on. The plus sign may stand on the next line, since Peek passes
      // over line breaks.
      if (Peek() != u'+')
        return result;
      ++FPos;
    }
  }

  // Reads properties (and, in an object, nested objects) up to "end".
  void ReadBody(TObjectTextNode &Node, bool InObject) {
    for (;;) {
      if (AtWord(u"end")) {
        FPos += 3;
        return;
      }
      if (InObject && AtWord(u"object")) {
        Node.Children.push_back(ReadObject());
        continue;
      }
      const QString name = ReadIdent();
      Expect(u'=');
      Node.Properties.append({name, ReadValue()});
    }
  }

  TObjectTextValue ReadValue() {
    TObjectTextValue value;
    const QChar c = Peek();
    // Peek has already moved past the blanks, so this is the line where the value starts, not that
    // of the name.
    value.Line = FLine;
    if (c == u'\'') {
      value.Kind = TObjectTextValue::vkString;
      value.Text = ReadQuoted();
    } else if (c == u'(') {
      ++FPos;
      value.Kind = TObjectTextValue::vkStrings;
      while (Peek() != u')') {
        if (FPos >= FText.size())
          Fail(QStringLiteral("\")\" expected"));
        // Pieces side by side are separate entries: ('a' 'b') gives two, ('a' + 'b') gives one.
        value.Items << ReadQuoted();
      }
      ++FPos;
    } else if (c == u'[') {
      ++FPos;
      value.Kind = TObjectTextValue::vkSet;
      while (Peek() != u']') {
        value.Items << ReadIdent();
        if (Peek() == u',')
          ++FPos;
        else if (Peek() != u']')
          Fail(QStringLiteral("\"]\" expected"));
      }
      ++FPos;
    } else if (c == u'<') {
      ++FPos;
      value.Kind = TObjectTextValue::vkCollection;
      while (Peek() != u'>') {
        ExpectWord(u"item");
        auto item = std::make_shared<TObjectTextNode>();
        ReadBody(*item, /*InObject=*/false);
        value.Nodes.push_back(std::move(item));
      }
      ++FPos;
    } else if (c == u'-' || c.isDigit()) {
      value.Kind = TObjectTextValue::vkNumber;
      const qsizetype start = FPos++;
      while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.'))
        ++FPos;
      value.Text = FText.mid(start, FPos - start);
    } else {
      value.Kind = TObjectTextValue::vkIdent;
      value.Text = ReadIdent();
    }
    return value;
  }

  // Held by reference, so the string must outlive the reader.
  const QString &FText;
  qsizetype FPos = 0;
  int FLine = 1;
};

} // namespace

int TObjectTextValue::ToInt() const {
  bool ok = false;
  const int result = Text.toInt(&ok);
  // The kind is checked as well, so a quoted '12' is refused although it converts. The conversion
  // itself refuses 1.5 and values outside the range of int.
  if (Kind != vkNumber || !ok)
    throw EObjectTextError(QStringLiteral("Line %1: a whole number expected").arg(Line));
  return result;
}

const TObjectTextValue *TObjectTextNode::Find(const QString &Property) const {
  // The first match in text order wins. The pointer leads into the node's own list, so it is valid
  // only while the node lives and that list is unchanged.
  for (const auto &[name, value] : Properties)
    if (name.compare(Property, Qt::CaseInsensitive) == 0)
      return &value;
  return nullptr;
}

std::shared_ptr<TObjectTextNode> ReadObjectText(const QString &Text) {
  TObjectTextReader reader(Text);
  auto node = reader.ReadObject();
  reader.ExpectEnd();
  return node;
}
