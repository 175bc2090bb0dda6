#pragma once

#include <QString>
#include <QStringList>

// Text helpers of the localization engine: the value syntax of language
// files, comma lists as list properties are written in them, and the name=value
// lines the engine passes sections around in.

// Language-file value syntax: the text in double quotes (inner quotes
// doubled), control characters outside the quotes as "#" and their decimal
// code: two lines become "first"#13#10"second".
QString EncodeLanguageValue(const QString &text);

// Reverse of EncodeLanguageValue. A value that is not a literal is taken as
// it is; one that only opens a quote loses the opening quote. Raises
// EConvertError when the digits of a "#" code do not form a valid integer.
QString DecodeLanguageValue(const QString &value);

// True when the value is a literal of the value syntax: at least two
// characters, beginning with a double quote or "#", ending with a double
// quote or a digit.
bool IsLanguageLiteral(const QString &value);

// Comma lists in the platform's form: items separated by commas, items with
// blanks, commas or quotes enclosed in double quotes.
QString StringsToCommaText(const QStringList &items);
QStringList CommaTextToStrings(const QString &text);
// The items that are not empty (lists of names).
QStringList CommaTextToNames(const QString &text);

// Splits at commas outside double quotes; an element written as a literal is
// decoded and quoted again, so that list items may carry line breaks and
// other control characters.
QString NormalizeCommaList(const QString &text);

// name=value lines (the names compared without regard to case).
QString NameOfLine(const QString &line);
QString ValueOfLine(const QString &line);
int IndexOfName(const QStringList &lines, const QString &name);
QString ValueOfName(const QStringList &lines, const QString &name);
// Sets the value of a name; an empty value removes the name.
void SetValueOfName(QStringList &lines, const QString &name, const QString &value);
