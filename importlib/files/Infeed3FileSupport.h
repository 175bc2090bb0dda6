#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class TInfeed3;

// Services the file readers share: files named in any letter case, the
// checks of a source file name, and decoding bytes in a named character
// set through iconv.

// The existing file of that path, the exact name first, else the first
// entry of its folder whose name matches in any case (the Windows-born
// formats name DATA.DBF beside data.dbt); empty when none.
QString FindFileAnyCase(const QString &Path);

// Raises EInfeedError "File name is not defined" for an empty name and
// "File %s not found" for a file that does not exist in any case.
void CheckSourceFile(const QString &FileName);

// A map line whose destination the import row holds: its position in the
// row (the index of the map line), the destination name and the source
// part as written. A name mapped twice counts by its first line.
struct TMappedLine {
  int RowIndex;
  QString MapName;
  QString Source;
};
std::vector<TMappedLine> MappedLines(const TInfeed3 &Importer);

// Decodes bytes of one character set, named as iconv knows it
// ("CP866", "windows-1251"). Bytes the set does not define, and a
// sequence cut at the end, become "?". It keeps its converter open: one
// decoder per run and thread.
class TIconvDecoder {
public:
  // Raises EConversionError for a name iconv does not know.
  explicit TIconvDecoder(const char *Name);
  ~TIconvDecoder();
  TIconvDecoder(const TIconvDecoder &) = delete;
  TIconvDecoder &operator=(const TIconvDecoder &) = delete;

  // False when iconv does not know the name (no decoder is made).
  static bool Known(const char *Name);
  QString Decode(const QByteArray &Bytes) const;

private:
  void *FIconv;
};
