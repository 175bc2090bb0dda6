#pragma once

// The byte-size input: an edit that holds a number of bytes or "DEFAULT",
// and the calculator that splits it into giga-, mega-, kilobytes and bytes.

#include <QString>

struct TByteParts {
  int Gigabytes = 0;
  int Megabytes = 0;
  int Kilobytes = 0;
  int Bytes = 0;
};

// The text the edit shows for a value: "DEFAULT" for -1.
QString ByteValueText(int Value);
// The edit's text as a value: -1 for anything that is no 32-bit number
// ("DEFAULT", a total of 2^31 or more).
int ByteValueOf(const QString &Text);
// The calculator's parts of the edit's text ("DEFAULT" and an empty text
// are 0); false for a text that is no number.
bool SplitBytes(const QString &Text, TByteParts &Parts);
// The calculator's result.
qint64 TotalBytes(const TByteParts &Parts);
