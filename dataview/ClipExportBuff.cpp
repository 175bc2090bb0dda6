/*
 * Writes records as tab-separated clipboard text and reads such text back field by field. AddValue
 * quotes and escapes a value into the buffer, with AddSeparator and AddLineEnd between fields and
 * lines, and ReadField undoes both steps. An empty string is written as two quotes and a null as
 * nothing, which is how the reader tells them apart. At the end of the text ReadField still
 * reports a null field, so a caller checks AtEnd before it starts a line.
 */
#include "dataview/ClipExportBuff.h"

// FStr is the storage and FIndex the length in use, so FIndex never passes FStr.size(). With 3
// characters free, Needed 5 and Step 2560, the storage grows by 2560, which spares the next
// appends a resize.
void TClipExportBuff::Grow(qsizetype Needed, qsizetype Step) {
  if (FStr.size() - FIndex >= Needed)
    return;
  FStr.resize(FStr.size() + qMax(Needed, Step));
}

void TClipExportBuff::AddLineEnd() {
  Grow(2, 2560);
  FStr[FIndex++] = QLatin1Char('\r');
  FStr[FIndex++] = QLatin1Char('\n');
}

void TClipExportBuff::AddSeparator() {
  Grow(1, 2560);
  FStr[FIndex++] = QLatin1Char('\t');
}

void TClipExportBuff::AddString(const QString &Text) {
  AddString(Text, 0, Text.size());
}

void TClipExportBuff::AddString(const QString &Text, qsizetype FromPos, qsizetype ToPos) {
  FromPos = qMax<qsizetype>(0, FromPos);
  ToPos = qMin(ToPos, Text.size());
  if (FromPos >= ToPos)
    return;
  const qsizetype n = ToPos - FromPos;
  Grow(n, 10240);
  std::copy(Text.constData() + FromPos, Text.constData() + ToPos, FStr.data() + FIndex);
  FIndex += n;
}

// Cuts the storage to the used length, so the next append has to grow it again.
QString TClipExportBuff::GetStr() {
  FStr.truncate(FIndex);
  return FStr;
}

void TClipExportBuff::SetStr(const QString &Value) {
  FStr = Value;
  FIndex = Value.size();
}

namespace ClipText {

namespace {
const QString Prefix = QStringLiteral("#$");
}

// Escapes a "#" only where UnescapeNul would decode it: "#$00" becomes "#$23$00", while "#$41"
// stays as it is.
QString EscapeNul(const QString &Text) {
  if (!Text.contains(QChar(0)) && !Text.contains(QLatin1String("#$00")) &&
      !Text.contains(QLatin1String("#$23")))
    return Text;
  QString out;
  out.reserve(Text.size() + 8);
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    const QStringView at = QStringView(Text).mid(i, 4);
    if (c == QChar(0)) {
      out += QStringLiteral("#$00");
    } else if (c == QLatin1Char('#') &&
               (at == QLatin1String("#$00") || at == QLatin1String("#$23"))) {
      // Both read back as escapes (UnescapeNul): their "#" is one itself.
      out += QStringLiteral("#$23");
    } else {
      out += c;
    }
  }
  return out;
}

QString UnescapeNul(const QString &Text) {
  if (!Text.contains(Prefix))
    return Text;
  QString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == QLatin1Char('#') && i + 3 < Text.size() && Text[i + 1] == QLatin1Char('$')) {
      const QStringView code = QStringView(Text).mid(i + 2, 2);
      if (code == QLatin1String("00")) {
        out += QChar(0);
        i += 3;
        continue;
      }
      if (code == QLatin1String("23")) {
        out += QLatin1Char('#');
        // With the loop's own increment this passes the whole escape, so in "#$23$00" the "$00"
        // after it is copied as plain text.
        i += 3;
        continue;
      }
    }
    out += Text[i];
  }
  return out;
}

QString QuoteValue(const QString &Text) {
  QString t = EscapeNul(Text);
  t.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

void AddValue(TClipExportBuff &Buffer, const QString &Text, bool IsNull) {
  if (!IsNull)
    Buffer.AddString(QuoteValue(Text));
}

qsizetype TReader::LineEndAt(qsizetype Pos) const {
  // CR LF, or a line feed alone: the text of a spreadsheet or of any other
  // program here ends its lines so. A lone CR stays part of the value.
  if (Pos >= FText.size())
    return 0;
  if (FText[Pos] == QLatin1Char('\n'))
    return 1;
  return Pos + 1 < FText.size() && FText[Pos] == QLatin1Char('\r') &&
                 FText[Pos + 1] == QLatin1Char('\n')
             ? 2
             : 0;
}

bool TReader::EndsWithLineEnd() const {
  return FText.endsWith(QLatin1Char('\n'));
}

TReader::TResult TReader::ReadField(QString &Value, bool &LineEnded) {
  Value.clear();
  LineEnded = false;
  if (FPos >= FText.size()) {
    LineEnded = true;
    return rNull;
  }
  if (FText[FPos] == QLatin1Char('"')) {
    qsizetype i = FPos + 1;
    QString raw;
    for (;;) {
      if (i >= FText.size()) {
        FPos = i;
        LineEnded = true;
        return rError; // no closing quote
      }
      if (FText[i] == QLatin1Char('"')) {
        // A doubled quote stands for one and a single quote closes the value; tabs and line ends
        // before that belong to the value.
        if (i + 1 < FText.size() && FText[i + 1] == QLatin1Char('"')) {
          raw += QLatin1Char('"');
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      raw += FText[i++];
    }
    if (i >= FText.size()) {
      LineEnded = true;
      FPos = i;
    } else if (FText[i] == QLatin1Char('\t')) {
      FPos = i + 1;
    } else if (const qsizetype end = LineEndAt(i)) {
      FPos = i + end;
      LineEnded = true;
    } else {
      // Stays on the stray character after the closing quote with LineEnded false, so SkipLine can
      // drop the rest of the line.
      FPos = i;
      return rError;
    }
    Value = UnescapeNul(raw);
    return rValue;
  }
  qsizetype i = FPos;
  while (i < FText.size() && FText[i] != QLatin1Char('\t') && !LineEndAt(i))
    ++i;
  Value = UnescapeNul(FText.mid(FPos, i - FPos));
  if (i >= FText.size()) {
    FPos = i;
    LineEnded = true;
  } else if (FText[i] == QLatin1Char('\t')) {
    FPos = i + 1;
  } else {
    FPos = i + LineEndAt(i);
    LineEnded = true;
  }
  return Value.isEmpty() ? rNull : rValue;
}

bool TReader::ReadHeader(QStringList &Names) {
  Names.clear();
  bool ended = false;
  while (!ended) {
    QString name;
    // A null field fails the header too, so a tab just before the line end makes it invalid.
    if (ReadField(name, ended) != rValue)
      return false;
    Names << name;
  }
  return !Names.isEmpty();
}

// Looks for line ends without regard to quotes, so within a quoted value it stops after the first
// line break. At the end of the text LineEndAt gives 0 and FPos stays put.
void TReader::SkipLine() {
  while (FPos < FText.size() && !LineEndAt(FPos))
    ++FPos;
  FPos += LineEndAt(FPos);
}

} // namespace ClipText
