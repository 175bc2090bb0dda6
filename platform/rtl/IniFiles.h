#pragma once

#include "platform/rtl/Classes.h"

#include <QList>
#include <QString>
#include <QStringList>

// INI files with the Windows rules: section and key names compared without
// regard to case, sections and keys kept in file order, blanks round names and
// values ignored, one pair of enclosing quotes (double or single) stripped from
// a value on reading, lines that begin with ";" kept as comments.

class TCustomIniFile {
public:
  explicit TCustomIniFile(const QString &FileName);
  virtual ~TCustomIniFile();

  const QString &FileName() const { return FFileName; }

  virtual QString ReadString(const QString &Section, const QString &Ident,
                             const QString &Default) = 0;
  virtual void WriteString(const QString &Section, const QString &Ident, const QString &Value) = 0;
  // Decimal text, "0x"/"$" for hexadecimal; anything else gives the default.
  virtual int ReadInteger(const QString &Section, const QString &Ident, int Default);
  virtual void WriteInteger(const QString &Section, const QString &Ident, int Value);
  // Written as "1"/"0"; read as an integer, non-zero being true.
  virtual bool ReadBool(const QString &Section, const QString &Ident, bool Default);
  virtual void WriteBool(const QString &Section, const QString &Ident, bool Value);
  // In the user's locale number format (FormatSettings).
  virtual double ReadFloat(const QString &Section, const QString &Ident, double Default);
  virtual void WriteFloat(const QString &Section, const QString &Ident, double Value);

  // Fills Strings with the key names of a section, in file order.
  virtual void ReadSection(const QString &Section, TStrings *Strings) = 0;
  virtual void ReadSections(TStrings *Strings) = 0;
  // Fills Strings with the section's "key=value" lines.
  virtual void ReadSectionValues(const QString &Section, TStrings *Strings) = 0;
  virtual void EraseSection(const QString &Section) = 0;
  virtual void DeleteKey(const QString &Section, const QString &Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual bool SectionExists(const QString &Section);
  virtual bool ValueExists(const QString &Section, const QString &Ident);

protected:
  QString FFileName;
};

// The whole file in memory; UpdateFile writes it back (atomically: a new file
// replaces the old one). A missing file reads as an empty file.
class TMemIniFile : public TCustomIniFile {
public:
  // Reads FileName; the encoding comes from a byte-order mark, else ANSI.
  explicit TMemIniFile(const QString &FileName);
  // Reads FileName, taking Encoding when the file has no byte-order mark; it is
  // also the encoding UpdateFile writes (with its byte-order mark).
  TMemIniFile(const QString &FileName, TEncoding Encoding);
  ~TMemIniFile() override;

  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) override;
  void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
  void ReadSection(const QString &Section, TStrings *Strings) override;
  void ReadSections(TStrings *Strings) override;
  void ReadSectionValues(const QString &Section, TStrings *Strings) override;
  void EraseSection(const QString &Section) override;
  void DeleteKey(const QString &Section, const QString &Ident) override;
  void UpdateFile() override;
  bool SectionExists(const QString &Section) override;
  bool ValueExists(const QString &Section, const QString &Ident) override;

  // The file's lines as UpdateFile writes them (CR LF breaks).
  void GetStrings(TStrings *List) const;
  void SetStrings(const TStrings *List);
  void Clear();
  void Rename(const QString &FileName, bool Reload);

  TEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TEncoding Encoding) { FEncoding = Encoding; }
  bool Modified() const { return FModified; }

protected:
  struct TEntry {
    QString Key; // empty for a comment or other kept line
    QString Value;
    QString Raw;
  };
  struct TSection {
    QString Name;
    QList<TEntry> Entries;
  };

  void LoadValues();
  void Parse(const QString &Text);
  int FindSection(const QString &Section) const;
  int FindKey(const TSection &Section, const QString &Ident) const;
  QString RawValue(const QString &Section, const QString &Ident, bool &Found) const;

  QList<QString> FPreamble; // lines before the first section
  QList<TSection> FSections;
  TEncoding FEncoding;
  bool FEncodingGiven = false;
  bool FModified = false;
};

// Writes go to the file at once, as the system's INI calls do.
class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(const QString &FileName);

  void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
  void EraseSection(const QString &Section) override;
  void DeleteKey(const QString &Section, const QString &Ident) override;
};

// The idents Prefix + i + Suffix (i in decimal) of a section that exist, for
// i from 0 to Count - 1, in the order of i: what a loop over a count key
// reads, found among the keys the section holds, so that a count larger
// than the file holds costs nothing.
QStringList NumberedIdents(TCustomIniFile &Ini, const QString &Section, const QString &Prefix,
                           const QString &Suffix, int Count);

// The numbered idents below the value of a count key (as NumberedIdents,
// 0 when the key is missing or no number), and whether the section is
// damaged: its count is no number, below zero, or counts more items than
// the section holds. A missing count is no damage.
struct TCountedIdents {
  QStringList Idents;
  bool Damaged = false;
};
TCountedIdents CountedIdents(TCustomIniFile &Ini, const QString &Section, const QString &CountIdent,
                             const QString &Prefix, const QString &Suffix);
// The same for a count kept in another section than its items (a count in
// "General" of the items of "Tables").
TCountedIdents CountedIdents(TCustomIniFile &Ini, const QString &CountSection,
                             const QString &CountIdent, const QString &Section,
                             const QString &Prefix, const QString &Suffix);

// The non-empty values of the counted idents of Section, in their order, and
// whether the section is damaged (as CountedIdents).
struct TCountedValues {
  QStringList Values;
  bool Damaged = false;
};
TCountedValues CountedValues(TCustomIniFile &Ini, const QString &CountSection,
                             const QString &CountIdent, const QString &Section,
                             const QString &Prefix, const QString &Suffix);

// Strips one pair of enclosing double or single quotes, as the INI reader does.
QString IniDequote(const QString &Value);
// The value as it is to be written so that the reader, which trims the
// blanks around a value and takes one pair of quotes off it, gives it back
// unchanged: in double quotes when it has blanks at either end or stands
// in quotes itself, else as it stands.
QString IniQuote(const QString &Value);
