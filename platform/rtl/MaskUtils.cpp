/*
 * Parses an edit mask once, in the constructor, into FPlaces, which holds one entry for each
 * character position of the edited text. The other methods only read the parsed mask, so a
 * position in the text and in the mask is the same number, literals included. EmptyText builds the
 * starting text, Fit brings a text to the mask's length, and IsComplete tests a text place by
 * place through IsRequired and CharFits.
 */
#include "platform/rtl/MaskUtils.h"

TEditMask::TEditMask(const QString &mask, QChar timeSeparator, QChar dateSeparator) : FMask(mask) {
  // The fields after the mask part are split at the last two ";" so that a
  // mask may hold an escaped ";".
  QString body = mask;
  const int last = body.lastIndexOf(QLatin1Char(';'));
  // "00:00:00.000;1;0" has its last ";" two from the end, which gives the blank "0"; the same test
  // on the rest gives the flag "1" and leaves 12 places.
  if (last >= 0 && last == body.size() - 2) {
    FBlank = body.at(last + 1);
    body.truncate(last);
    const int flag = body.lastIndexOf(QLatin1Char(';'));
    if (flag >= 0 && flag == body.size() - 2) {
      FSaveLiterals = body.at(flag + 1) != QLatin1Char('0');
      body.truncate(flag);
    }
  } else if (last >= 0 && last == body.size() - 1) {
    // "...;" with an empty blank field: the blank is a space.
    FBlank = QLatin1Char(' ');
    body.truncate(last);
  }
  for (int i = 0; i < body.size(); ++i) {
    const QChar c = body.at(i);
    switch (c.unicode()) {
    case '!':
    case '>':
    case '<':
      break;
    case '\\':
      // A backslash at the very end has nothing to escape and takes no place.
      if (i + 1 < body.size())
        FPlaces.append({body.at(++i), true});
      break;
    case ':':
      FPlaces.append({timeSeparator, true});
      break;
    case '/':
      FPlaces.append({dateSeparator, true});
      break;
    case '0':
    case '9':
    case '#':
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
      FPlaces.append({c, false});
      break;
    default:
      FPlaces.append({c, true});
    }
  }
}

bool TEditMask::IsLiteral(int pos) const {
  // Positions outside the mask count as literals, which keeps IsRequired and CharFits from
  // indexing FPlaces out of range.
  return pos < 0 || pos >= FPlaces.size() || FPlaces[pos].Literal;
}

QChar TEditMask::PlaceChar(int pos) const {
  return pos >= 0 && pos < FPlaces.size() ? FPlaces[pos].Char : QChar();
}

bool TEditMask::IsRequired(int pos) const {
  if (IsLiteral(pos))
    return false;
  const QChar c = FPlaces[pos].Char;
  return c == QLatin1Char('0') || c == QLatin1Char('L') || c == QLatin1Char('A') ||
         c == QLatin1Char('C');
}

bool TEditMask::CharFits(int pos, QChar c) const {
  if (IsLiteral(pos))
    return false;
  switch (FPlaces[pos].Char.unicode()) {
  case '0':
  case '9':
    return c.isDigit();
  case '#':
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
  case 'L':
  case 'l':
    return c.isLetter();
  case 'A':
  case 'a':
    return c.isLetterOrNumber();
  default:
    return !c.isNull();
  }
}

QString TEditMask::EmptyText() const {
  QString s;
  s.reserve(FPlaces.size());
  for (const TPlace &p : FPlaces)
    s.append(p.Literal ? p.Char : FBlank);
  return s;
}

QString TEditMask::Fit(const QString &text) const {
  QString s = EmptyText();
  // Characters are matched by position and not moved past literals: "1234" on "00:00" loses its
  // "3" to the colon and gives "12:4_".
  for (int i = 0; i < s.size() && i < text.size(); ++i)
    if (!FPlaces[i].Literal)
      s[i] = text.at(i);
  return s;
}

bool TEditMask::IsComplete(const QString &text) const {
  for (int i = 0; i < FPlaces.size(); ++i)
    if (IsRequired(i) && (i >= text.size() || !CharFits(i, text.at(i))))
      return false;
  return true;
}

int TEditMask::NextEditPlace(int pos) const {
  for (int i = std::max(pos, 0); i < FPlaces.size(); ++i)
    if (!FPlaces[i].Literal)
      return i;
  return -1;
}

int TEditMask::PriorEditPlace(int pos) const {
  for (int i = std::min(pos, int(FPlaces.size())) - 1; i >= 0; --i)
    if (!FPlaces[i].Literal)
      return i;
  return -1;
}
