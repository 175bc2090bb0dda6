#pragma once

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Streams.h"

#include <QString>
#include <QStringList>

#include <memory>

// The INI reader and writer of the export library: option files of the
// exporters, style and template files. An in-memory INI object with a format
// version, a stream form and list sections.
//
// Files and streams are written in UTF-8 (files with a byte-order mark); a
// file without a mark is read in the system's ANSI code page, a stream
// without a mark as UTF-8 when it is valid UTF-8 and as ANSI otherwise. A
// value that the INI reader would change (blanks at its ends, enclosing
// quotes) is written in quotes, so every text reads back as it was written.
class TQIniFile {
public:
  // Reads the file (a missing file reads as empty); Version 0.
  explicit TQIniFile(const QString &FileName);
  // Over a stream: the content is read by LoadFromStream.
  explicit TQIniFile(TStream *Stream);
  // Writing forms: UTF-8, and the version section written at once. The file
  // form reads the existing file first, so that other sections are kept.
  static std::unique_ptr<TQIniFile> CreateWritingVersion(const QString &FileName, int Version);
  static std::unique_ptr<TQIniFile> CreateWritingVersion(TStream *Stream, int Version);
  // Writes nothing: a caller that saves calls UpdateFile, which raises when
  // the file cannot be written, so no failed or half-done save goes unseen.
  ~TQIniFile();

  TMemIniFile *InnerIniFile() const { return FIniFile.get(); }
  int Version() const { return FVersion; }
  void SetVersion(int value) { FVersion = value; }
  QString FileName() const { return FIniFile->FileName(); }

  void LoadFromStream();
  void SaveToStream();
  void ReadVersionSection();
  void WriteVersionSection();

  QString ReadString(const QString &Section, const QString &Ident, const QString &Default);
  void WriteString(const QString &Section, const QString &Ident, const QString &Value);
  int ReadInteger(const QString &Section, const QString &Ident, int Default);
  void WriteInteger(const QString &Section, const QString &Ident, int Value);
  bool ReadBool(const QString &Section, const QString &Ident, bool Default);
  void WriteBool(const QString &Section, const QString &Ident, bool Value);
  double ReadFloat(const QString &Section, const QString &Ident, double Default);
  void WriteFloat(const QString &Section, const QString &Ident, double Value);
  QStringList ReadSection(const QString &Section);
  QStringList ReadSections();
  // The section's lines "key=value" as the file holds them.
  QStringList ReadSectionValues(const QString &Section);
  bool SectionExists(const QString &Section);
  bool ValueExists(const QString &Section, const QString &Ident);
  void DeleteKey(const QString &Section, const QString &Ident);
  void EraseSection(const QString &Section);
  void UpdateFile();

  // The same texts (every string is wide here).
  QString ReadStringW(const QString &Section, const QString &Ident, const QString &Default) {
    return ReadString(Section, Ident, Default);
  }
  void WriteStringW(const QString &Section, const QString &Ident, const QString &Value) {
    WriteString(Section, Ident, Value);
  }
  void ReadSectionValuesW(const QString &Section, QStringList &Lines);
  QChar TryReadChar(const QString &Section, const QString &Ident, QChar Default);

  // A list as keys Prefix0, Prefix1, ... after erasing the section.
  void WriteListSection(const QString &Section, const QString &Prefix, const QStringList &Lines);
  // Every value of the section in order (the text after the key and "=").
  QStringList ReadListValues(const QString &Section);
  // The values of the keys Prefix0 .. Prefix(count-1), empty ones skipped;
  // when that gives nothing, the section's own "name=value" lines.
  QStringList ReadListSection(const QString &Section, const QString &Prefix);

private:
  TQIniFile() = default;

  std::unique_ptr<TMemIniFile> FIniFile;
  TStream *FStream = nullptr;
  int FVersion = 0;
};

// Erases every section.
void EraseAllIniSections(TQIniFile *IniFile);
bool IniSectionHasKeys(TQIniFile *IniFile, const QString &Section);
