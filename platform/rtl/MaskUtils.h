#pragma once
// Edit masks in the classic notation: "00:00:00.000;1;0" is a mask part, a
// flag whether literals are kept in the text, and the blank character.
// Mask characters: 0 digit, 9 optional digit, # optional digit or sign,
// L/l letter, A/a letter or digit, C/c any character (upper case: required),
// ":" and "/" the time and date separators, "\" takes the next character as a
// literal; "!", ">", "<" are accepted and take no place. Editors apply a mask
// with their own key handling; this class only says what each place takes.
#include <QChar>
#include <QString>
#include <QVector>

class TEditMask {
public:
  TEditMask() = default;
  explicit TEditMask(const QString &mask, QChar timeSeparator = QLatin1Char(':'),
                     QChar dateSeparator = QLatin1Char('/'));

  const QString &Mask() const { return FMask; }
  int Length() const { return int(FPlaces.size()); }
  bool IsEmpty() const { return FPlaces.isEmpty(); }
  QChar BlankChar() const { return FBlank; }
  bool SaveLiterals() const { return FSaveLiterals; }

  bool IsLiteral(int pos) const;
  // The mask character of an edit place, or the literal itself.
  QChar PlaceChar(int pos) const;
  bool IsRequired(int pos) const;
  // Whether a typed character may stand at an edit place.
  bool CharFits(int pos, QChar c) const;

  // Literals in their places, blanks elsewhere.
  QString EmptyText() const;
  // A text laid over the mask: literals put in, missing places blank, extra
  // characters cut off.
  QString Fit(const QString &text) const;
  // Every required place holds a character it takes.
  bool IsComplete(const QString &text) const;
  // The edit place at or after (forward) / before (backward) a position; -1
  // when there is none.
  int NextEditPlace(int pos) const;
  int PriorEditPlace(int pos) const;

private:
  struct TPlace {
    QChar Char;
    bool Literal = false;
  };
  QString FMask;
  QVector<TPlace> FPlaces;
  QChar FBlank = QLatin1Char('_');
  bool FSaveLiterals = true;
};
