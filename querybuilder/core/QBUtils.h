#pragma once

#include <QChar>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// Small text routines of the query builder, shared by the scanner, the query
// model and the builder's windows.

// S enclosed in Open and Close. When the two are the same character every
// Open inside is doubled; otherwise the inside is left as it is.
QString QuoteWith(const QString &S, QChar Open, QChar Close);
// S when it is already enclosed in Open ... Close, otherwise QuoteWith.
QString EnsureQuoted(const QString &S, QChar Open, QChar Close);
// S without one enclosing pair of quotes (doubled inner quotes made single
// when Open = Close); S itself when it is not quoted.
QString Dequote(const QString &S, QChar Open, QChar Close);

// The qualifier of a dotted name: everything before the last "." outside
// Open ... Close quotes, "" when there is none.
QString ExtractTablePart(const QString &S, QChar Open, QChar Close);
// The part after that dot; S itself when the qualifier is empty.
QString ExtractFieldPart(const QString &S, QChar Open, QChar Close);

// 1-based position of Sub in S (0 when absent).
int PosText(const QString &Sub, const QString &S, bool CaseSensitive);
// S is not blank and holds one of "+-*/|,(".
bool HasOperatorChar(const QString &S);
bool IsIntegerText(const QString &S);
// Some name of Names is called in S: its first occurrence is followed, after
// blanks, by "(" and stands at the start or after an operator character or a
// blank.
bool ContainsFunctionCall(const QString &S, const QStringList &Names);
void UpperCaseStrings(QStringList &List);

// One-line form of a multi-line text: control characters become Escape and
// their decimal code outside the quotes ("a"#13#10"b"), and the whole is
// enclosed in one more pair of quotes for stores that strip one pair.
QString EncodeQuotedText(const QString &S, QChar Quote, QChar Escape);
// The inverse of the inner form of EncodeQuotedText.
QString DecodeQuotedText(const QString &S, QChar Quote, QChar Escape);

// Every line break made a blank, runs of blanks made one, one trailing blank
// removed: the one-line form of an expression.
QString SingleLine(const QString &S);

// Whether Text uses Qualifier as the qualifier of a name ("o." in o.id):
// outside string literals and quoted names, and not as the end of a longer
// name.
bool TextRefersToQualifier(const QString &Text, const QString &Qualifier, bool CaseSensitive,
                           QChar IdentOpen, QChar IdentClose, QChar StringQuote);
// Text with every such use of Qualifier made a use of NewQualifier.
QString ReplaceQualifier(const QString &Text, const QString &Qualifier, const QString &NewQualifier,
                         bool CaseSensitive, QChar IdentOpen, QChar IdentClose, QChar StringQuote);

// The index of the first segment (its first point) of the polyline that
// passes within Tolerance of P, or -1 (also for fewer than two points).
// Upright segments are measured across, others by the Manhattan distance of
// their nearest point. The links between table boxes are hit-tested so.
int HitTestPolyline(const QList<QPoint> &Points, QPoint P, int Tolerance);
