/*
 * Converts between a QTextDocument and RTF. Writing goes over the document twice: the first pass
 * gathers fonts and colours, since their tables stand before the text, and the second writes
 * paragraphs and fragments that refer to them by number. Reading is one pass in TRtfReader: Read
 * splits the bytes into braces, control words and characters, ControlWord changes the current
 * state, and Text inserts characters with it. A group's state is pushed at its opening brace and
 * restored at its closing one.
 */
#include "dataview/RichTextRtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cctype>

namespace {

// The upper half of code page 1252; the rest is Latin-1.
const char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F come from the table, the others keep their value as code point: 0x93 is entry
// 19, the left quote U+201C, while 0xE9 stays U+00E9.
QChar Cp1252ToChar(uchar c) {
  return c >= 0x80 && c < 0xA0 ? QChar(Cp1252High[c - 0x80]) : QChar(c);
}

constexpr double TwipsPerPoint = 20.0;

// Takes the first family of the list. An empty result means the format names no font, and
// DocumentToRtf then writes font 0.
QString FontFamily(const QTextCharFormat &f) {
  const QStringList families = f.fontFamilies().toStringList();
  return families.isEmpty() ? QString() : families.first();
}

void AppendText(QByteArray &out, const QString &text) {
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == 0x2028 || u == '\n') {
      out += "\\line ";
    } else if (u >= 0x20 && u < 0x80) {
      out += char(u);
    } else if (u >= 0x20) {
      out += "\\u" + QByteArray::number(int(short(u))) + '?';
    }
  }
}

} // namespace

bool IsRtf(const QByteArray &data) {
  return data.startsWith("{\\rtf");
}

QByteArray DocumentToRtf(const QTextDocument &document) {
  QStringList fonts;
  const QString defaultFamily = document.defaultFont().family();
  // The default family must be entry 0: \deff0 names it, and fragments without a family of their
  // own fall back to it.
  fonts.append(defaultFamily);
  // The text colours; \cf0 is the reader's default colour.
  QList<QRgb> colors;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat cf = it.fragment().charFormat();
      const QString family = FontFamily(cf);
      if (!family.isEmpty() && !fonts.contains(family))
        fonts.append(family);
      if (cf.hasProperty(QTextFormat::ForegroundBrush) && !colors.contains(cf.foreground().color().rgb()))
        colors.append(cf.foreground().color().rgb());
    }
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (int i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + QByteArray::number(i) + "\\fnil ";
    AppendText(out, fonts[i]);
    out += ";}";
  }
  out += "}";
  if (!colors.isEmpty()) {
    // The empty entry before the first semicolon is colour 0, so colors[0] is written as \cf1.
    out += "{\\colortbl;";
    for (QRgb c : colors)
      out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
             "\\blue" + QByteArray::number(qBlue(c)) + ';';
    out += '}';
  }
  out += "\n";
  const double defaultSize =
      document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10.0;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    out += "\\pard";
    switch (bf.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
      out += "\\qc";
      break;
    case Qt::AlignRight:
      out += "\\qr";
      break;
    case Qt::AlignJustify:
      out += "\\qj";
      break;
    default:
      break;
    }
    double left = bf.leftMargin(), first = bf.textIndent();
    const bool bullet = b.textList() != nullptr;
    // A bullet without indents gets a hanging one of 18 points, written as \li360\fi-360, so the
    // bullet stands left of the text.
    if (bullet && left == 0 && first == 0) {
      left = 18;
      first = -18;
    }
    if (left != 0)
      out += "\\li" + QByteArray::number(qRound(left * TwipsPerPoint));
    if (first != 0)
      out += "\\fi" + QByteArray::number(qRound(first * TwipsPerPoint));
    if (bf.rightMargin() != 0)
      out += "\\ri" + QByteArray::number(qRound(bf.rightMargin() * TwipsPerPoint));
    out += ' ';
    // The bullet is given twice: \pntext as plain text for readers that know no lists, and \pn as
    // the list property. ControlWord takes either as the mark of a bullet paragraph.
    if (bullet)
      out += "{\\pntext\\f0\\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\u8226?}}";
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat cf = fragment.charFormat();
      const QString family = FontFamily(cf);
      const double size = cf.fontPointSize() > 0 ? cf.fontPointSize() : defaultSize;
      // A fragment is a group of its own, so its formats end at the brace and need no switching
      // off. Sizes are in half points: 10.5 becomes \fs21. An unset family gives index -1, which
      // is raised to 0.
      out += "{\\f" + QByteArray::number(std::max<qsizetype>(0, fonts.indexOf(family))) + "\\fs" +
             QByteArray::number(qRound(size * 2));
      if (cf.fontWeight() >= QFont::Bold)
        out += "\\b";
      if (cf.fontItalic())
        out += "\\i";
      if (cf.fontUnderline())
        out += "\\ul";
      if (cf.hasProperty(QTextFormat::ForegroundBrush))
        out += "\\cf" + QByteArray::number(colors.indexOf(cf.foreground().color().rgb()) + 1);
      out += ' ';
      AppendText(out, fragment.text());
      out += '}';
    }
    // The last paragraph gets no \par, because reading one back would add an empty paragraph.
    if (b.next().isValid())
      out += "\\par\n";
  }
  out += "}\n";
  return out;
}

namespace {

class TRtfReader {
public:
  TRtfReader(const QByteArray &rtf, QTextDocument &document)
      : FRtf(rtf), FDocument(document), FCursor(&document) {}

  bool Read(QString &error);

private:
  // The state saved at an opening brace and brought back at its closing one, so Skip, FontTable
  // and BulletText end with their group. 24 half points are 12 points.
  struct TState {
    bool Bold = false, Italic = false, Underline = false;
    int Font = 0;
    int HalfPoints = 24;
    bool Skip = false;
    bool FontTable = false;
    bool BulletText = false;
    int UcSkip = 1;
  };
  // Kept outside the stack, so a bullet noted inside the \pntext group still holds after its
  // brace.
  struct TParagraph {
    Qt::Alignment Align = Qt::AlignLeft;
    int Left = 0, First = 0, Right = 0; // twips
    bool Bullet = false;
  };

  void ControlWord(const QByteArray &word, bool hasParam, int param);
  void Text(QChar c);
  void EndParagraph(bool last);
  QTextCharFormat CharFormat() const;

  const QByteArray &FRtf;
  QTextDocument &FDocument;
  QTextCursor FCursor;
  QList<TState> FStack;
  TState FState;
  TParagraph FParagraph;
  QMap<int, QString> FFonts;
  QString FFontName;
  int FFontNumber = 0;
  int FPendingSkip = 0;
  QTextList *FList = nullptr;
  bool FDestinationNext = false;
};

QTextCharFormat TRtfReader::CharFormat() const {
  QTextCharFormat f;
  f.setFontWeight(FState.Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(FState.Italic);
  f.setFontUnderline(FState.Underline);
  f.setFontPointSize(FState.HalfPoints / 2.0);
  const QString family = FFonts.value(FState.Font);
  if (!family.isEmpty())
    f.setFontFamilies({family});
  return f;
}

void TRtfReader::Text(QChar c) {
  if (FPendingSkip > 0) {
    --FPendingSkip;
    return;
  }
  if (FState.FontTable) {
    if (c == QLatin1Char(';')) {
      FFonts.insert(FFontNumber, FFontName.trimmed());
      FFontName.clear();
    } else {
      FFontName.append(c);
    }
    return;
  }
  if (FState.Skip || FState.BulletText)
    return;
  FCursor.insertText(QString(c), CharFormat());
}

void TRtfReader::EndParagraph(bool last) {
  QTextBlockFormat bf;
  bf.setAlignment(FParagraph.Align);
  bf.setLeftMargin(FParagraph.Left / TwipsPerPoint);
  bf.setTextIndent(FParagraph.First / TwipsPerPoint);
  bf.setRightMargin(FParagraph.Right / TwipsPerPoint);
  // Applied at the paragraph's end, when its control words have been read. FParagraph is not reset
  // here, so the next paragraph keeps the settings until \pard.
  FCursor.setBlockFormat(bf);
  if (FParagraph.Bullet) {
    if (FList)
      FList->add(FCursor.block());
    else
      FList = FCursor.createList(QTextListFormat::ListDisc);
  } else {
    // A paragraph without a bullet ends the list; the next bullet starts a new one.
    FList = nullptr;
  }
  if (!last)
    FCursor.insertBlock(bf, CharFormat());
}

void TRtfReader::ControlWord(const QByteArray &word, bool hasParam, int param) {
  const bool on = !hasParam || param != 0;
  // After \* the rest of the group is skipped unless the word is pn, which a branch below also
  // reads for the bullet.
  if (FDestinationNext) {
    FDestinationNext = false;
    if (word != "pn")
      FState.Skip = true;
  }
  if (word == "fonttbl") {
    FState.FontTable = true;
  } else if (word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
             word == "header" || word == "footer" || word == "object" || word == "field" ||
             word == "listtable" || word == "listoverridetable" || word == "themedata" ||
             word == "datastore" || word == "latentstyles" || word == "generator") {
    FState.Skip = true;
  } else if (word == "pntext" || word == "listtext") {
    FState.BulletText = true;
    FParagraph.Bullet = true;
  } else if (word == "pn" || word == "pnlvlblt") {
    FState.Skip = true;
    FParagraph.Bullet = true;
  } else if (FState.FontTable && word == "f") {
    // Inside the font table \f names the entry being defined; elsewhere it selects a font. This
    // test must therefore come before the plain one.
    FFontNumber = param;
    FFontName.clear();
  } else if (word == "par") {
    EndParagraph(false);
  } else if (word == "pard") {
    FParagraph = TParagraph();
  } else if (word == "plain") {
    // \plain resets the character formats alone. Losing the other four would let text of a skipped
    // group into the document.
    const bool skip = FState.Skip, table = FState.FontTable, bullet = FState.BulletText;
    const int uc = FState.UcSkip;
    FState = TState();
    FState.Skip = skip;
    FState.FontTable = table;
    FState.BulletText = bullet;
    FState.UcSkip = uc;
  } else if (word == "b") {
    FState.Bold = on;
  } else if (word == "i") {
    FState.Italic = on;
  } else if (word == "ul") {
    FState.Underline = on;
  } else if (word == "ulnone") {
    FState.Underline = false;
  } else if (word == "f") {
    FState.Font = param;
  } else if (word == "fs") {
    FState.HalfPoints = hasParam && param > 0 ? param : 24;
  } else if (word == "ql") {
    FParagraph.Align = Qt::AlignLeft;
  } else if (word == "qc") {
    FParagraph.Align = Qt::AlignHCenter;
  } else if (word == "qr") {
    FParagraph.Align = Qt::AlignRight;
  } else if (word == "qj") {
    FParagraph.Align = Qt::AlignJustify;
  } else if (word == "li") {
    FParagraph.Left = param;
  } else if (word == "fi") {
    FParagraph.First = param;
  } else if (word == "ri") {
    FParagraph.Right = param;
  } else if (word == "uc") {
    FState.UcSkip = std::max(0, param);
  } else if (word == "u") {
    if (FPendingSkip == 0) {
      const int pending = FState.UcSkip;
      // A parameter of -3913 stands for 61623, the code U+F0B7. The skip is set after Text, which
      // would otherwise drop the character itself.
      Text(QChar(char16_t(param < 0 ? param + 65536 : param)));
      FPendingSkip = pending;
    }
    return;
  } else if (word == "tab") {
    Text(QLatin1Char('\t'));
  } else if (word == "line") {
    Text(QChar(0x2028));
  } else if (word == "emdash") {
    Text(QChar(0x2014));
  } else if (word == "endash") {
    Text(QChar(0x2013));
  } else if (word == "bullet") {
    Text(QChar(0x2022));
  }
  // Any other control word ends the fallback, so a leftover count cannot eat later text.
  FPendingSkip = 0;
}

bool TRtfReader::Read(QString &error) {
  int i = 0;
  const int n = int(FRtf.size());
  bool closed = false;
  while (i < n) {
    const char c = FRtf[i];
    if (c == '{') {
      FStack.append(FState);
      ++i;
    } else if (c == '}') {
      if (FStack.isEmpty()) {
        error = QStringLiteral("The rich text has more closing than opening braces");
        return false;
      }
      FState = FStack.takeLast();
      ++i;
      // The outermost group is closed; whatever follows it is ignored.
      if (FStack.isEmpty()) {
        closed = true;
        break;
      }
    } else if (c == '\\') {
      ++i;
      if (i >= n)
        break;
      const char d = FRtf[i];
      if (std::isalpha(uchar(d))) {
        int start = i;
        while (i < n && std::isalpha(uchar(FRtf[i])))
          ++i;
        const QByteArray word = FRtf.mid(start, i - start);
        bool hasParam = false;
        int param = 0;
        if (i < n && (FRtf[i] == '-' || std::isdigit(uchar(FRtf[i])))) {
          const int p = i;
          ++i;
          while (i < n && std::isdigit(uchar(FRtf[i])))
            ++i;
          // A number too large for int, or a lone minus sign, leaves hasParam false and param 0.
          param = FRtf.mid(p, i - p).toInt(&hasParam);
        }
        // One space belongs to the control word; a second one is text.
        if (i < n && FRtf[i] == ' ')
          ++i;
        ControlWord(word, hasParam, param);
      } else if (d == '\'') {
        bool ok = false;
        const int v = FRtf.mid(i + 1, 2).toInt(&ok, 16);
        // Passes the quote and two digits; if they are not hexadecimal, nothing is inserted.
        i += 3;
        if (ok)
          Text(Cp1252ToChar(uchar(v)));
      } else if (d == '*') {
        FDestinationNext = true;
        ++i;
      } else if (d == '\n' || d == '\r') {
        EndParagraph(false);
        ++i;
      } else {
        if (d == '~')
          Text(QChar(0xA0));
        else if (d == '_')
          Text(QChar(0x2011));
        else if (d != '-')
          Text(QLatin1Char(d));
        ++i;
      }
    } else if (c == '\r' || c == '\n') {
      ++i;
    } else {
      Text(Cp1252ToChar(uchar(c)));
      ++i;
    }
  }
  // Runs for cut-off input too, so the last paragraph read keeps its format.
  EndParagraph(true);
  if (!closed) {
    error = QStringLiteral("The rich text is cut off: a group is not closed");
    return false;
  }
  return true;
}

} // namespace

bool RtfToDocument(const QByteArray &rtf, QTextDocument &document, QString &error) {
  error.clear();
  document.clear();
  if (!IsRtf(rtf)) {
    // Plain text is decoded with the locale's encoding and never reported as damaged.
    document.setPlainText(QString::fromLocal8Bit(rtf));
    return true;
  }
  TRtfReader reader(rtf, document);
  return reader.Read(error);
}
