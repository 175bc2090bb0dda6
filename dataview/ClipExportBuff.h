#pragma once

// The clipboard text of copied records: a growing buffer, the encoding of
// one value (in double quotes, inner quotes doubled, NUL as "#$00" and a
// literal "#$00" as "#$2300"; NULL as nothing), and the reader of such text
// when records are pasted.

#include <QString>
#include <QStringList>

class TClipExportBuff {
public:
  void Clear() { FIndex = 0; }
  void AddLineEnd();
  void AddSeparator();
  void AddString(const QString &Text);
  // The characters from FromPos up to, not including, ToPos (0-based).
  void AddString(const QString &Text, qsizetype FromPos, qsizetype ToPos);
  qsizetype GetLength() const { return FIndex; }
  QString AsString() const { return FStr.left(FIndex); }
  QString GetStr();
  void SetStr(const QString &Value);
  qsizetype Capacity() const { return FStr.size(); }

private:
  void Grow(qsizetype Needed, qsizetype Step);
  QString FStr;
  qsizetype FIndex = 0;
};

namespace ClipText {

// The maximum of characters Copy All puts on the clipboard (10 MB).
constexpr qsizetype MaxCopyLength = 10485760;

// A NUL as "#$00"; a "#$00" already in the text as "#$2300".
QString EscapeNul(const QString &Text);
QString UnescapeNul(const QString &Text);
// A value (or field name) as it is written: quoted, quotes doubled, NULs
// escaped.
QString QuoteValue(const QString &Text);
void AddValue(TClipExportBuff &Buffer, const QString &Text, bool IsNull);

// Reads pasted text field by field.
class TReader {
public:
  explicit TReader(const QString &Text) : FText(Text) {}
  enum TResult { rValue, rNull, rError };
  // The next field of the line; LineEnded is set when the field ended the
  // line (a line end or the end of the text).
  TResult ReadField(QString &Value, bool &LineEnded);
  // The fields up to the end of the line; false for a field in error or
  // an empty one (a header needs names).
  bool ReadHeader(QStringList &Names);
  // Skips the rest of the line.
  void SkipLine();
  bool AtEnd() const { return FPos >= FText.size(); }
  // Whether the last line ends with a line end (CR LF or a line feed).
  bool EndsWithLineEnd() const;
  void Restart() { FPos = 0; }

private:
  // The length of the line end at Pos: 2 for CR LF, 1 for a line feed
  // alone, 0 for none.
  qsizetype LineEndAt(qsizetype Pos) const;
  QString FText;
  qsizetype FPos = 0;
};

} // namespace ClipText
