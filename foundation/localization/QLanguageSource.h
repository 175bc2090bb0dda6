#pragma once

#include "foundation/localization/QCustomLanguageSource.h"

#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <functional>

// An INI text held in memory, read whole when created and written whole on
// UpdateFile. Reads any of its encodings (UTF-8, UTF-16 LE or BE by their
// byte-order mark, else the system ANSI code page); writes UTF-16 LE with a
// byte-order mark when UseUnicodeLngFile is set, else ANSI. Sections and keys
// are compared without regard to case and found through hashes.
class TQLocalIniFile {
public:
  enum TEncoding { encAnsi, encUtf16LE };

  // A missing file gives no sections; one that exists but cannot be read
  // raises EFOpenError.
  explicit TQLocalIniFile(const QString &fileName);
  virtual ~TQLocalIniFile();

  const QString &FileName() const { return FFileName; }
  bool UseUnicodeLngFile() const { return FUseUnicodeLngFile; }
  void SetUseUnicodeLngFile(bool value);
  TEncoding Encoding() const { return FEncoding; }
  virtual void ChangeEncoding();
  // Writes the whole text; EFCreateError when the file cannot be written.
  virtual void UpdateFile();

  virtual QString ReadString(const QString &section, const QString &ident,
                             const QString &defaultValue);
  virtual void WriteString(const QString &section, const QString &ident, const QString &value);
  // key=value lines of a section, raw.
  virtual void ReadSectionValues(const QString &section, QStringList &strings);
  virtual void EraseSection(const QString &section);
  void ReadSection(const QString &section, QStringList &keys) const;
  void ReadSections(QStringList &sections) const;
  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &ident) const;
  void DeleteKey(const QString &section, const QString &ident);
  // Removes every section from memory (the file changes with the next write).
  void ClearSections();

  // The text as it would be written.
  QString Text() const;
  void SetText(const QString &text);

protected:
  bool FindValue(const QString &section, const QString &ident, QString &value) const;
  void StoreValue(const QString &section, const QString &ident, const QString &value);
  void RemoveSection(const QString &section);

private:
  struct TEntry {
    QString Key;
    QString Value;
    bool HasValue = true;
  };
  struct TSection {
    QString Name;
    QList<TEntry> Entries;
    QHash<QString, qsizetype> Index; // lower-cased key -> entry
  };

  TSection *FindSection(const QString &name);
  const TSection *FindSection(const QString &name) const;
  TSection &AddSection(const QString &name);
  void RebuildSectionIndex();

  QString FFileName;
  bool FUseUnicodeLngFile = false;
  TEncoding FEncoding = encAnsi;
  QList<TSection> FSections;
  QHash<QString, qsizetype> FSectionIndex; // lower-cased name -> section
};

// A language file: every value read is decoded from the value syntax (the
// default too), every value written is encoded and the file rewritten at once.
class TQLanguageFile : public TQLocalIniFile {
public:
  using TQLocalIniFile::TQLocalIniFile;

  QString ReadString(const QString &section, const QString &ident,
                     const QString &defaultValue) override;
  void WriteString(const QString &section, const QString &ident, const QString &value) override;
  // Decoded key=value lines; keys whose value decodes to an empty text are left out.
  void ReadSectionValues(const QString &section, QStringList &strings) override;
  void EraseSection(const QString &section) override;
  // The entries whose value cannot be decoded (a character code that is no
  // number), as "[section] key: reason", in file order.
  QStringList UnreadableEntries() const;
};

// The file-backed language source: the active language's file is read whole
// when the language is opened and answers every lookup from memory.
class TQLanguageSource : public TQFileLanguageSource {
  Q_OBJECT
public:
  explicit TQLanguageSource(QObject *owner = nullptr);
  ~TQLanguageSource() override;

  bool SortSections() const { return FSortSections; }
  void SetSortSections(bool value) { FSortSections = value; }
  bool UseUnicodeLngFile() const { return FUseUnicodeLngFile; }
  void SetUseUnicodeLngFile(bool value) { FUseUnicodeLngFile = value; }
  // The open language file (none while the built-in language is active).
  TQLanguageFile *LangFile() const { return FLangFile; }
  // A text of the open file that cannot be decoded is answered with the
  // built-in text, and left out of a section's entries (so a window shows
  // its own text there). When a language opens with such texts, this hears
  // of them: the file's name and the entries ("[section] key: reason").
  // When it is set, a file that cannot be opened is told of here too (the
  // reason as the one entry) and the language shows the built-in texts;
  // without it the opening raises EFOpenError.
  std::function<void(TQLanguageSource *sender, const QString &fileName, const QStringList &entries)>
      OnUnreadableTexts;

  void DoLanguageOpen() override;
  void DoLanguageClose() override;
  QString LoadString(const QString &stringName, const QString &defaultValue) override;
  QString LoadStringFrom(const QString &section, const QString &stringName,
                         const QString &defaultValue) override;
  void SaveString(const QString &stringName, const QString &value) override;
  void LoadStrings(QStringList *strings) override;
  void SaveStrings(QStringList *strings) override;
  bool GetReadOnly() override { return false; }
  void Clear() override;
  void ClearAll() override;
  void Assign(const TQCustomLanguageSource &source) override;

private:
  TQLanguageFile *FLangFile = nullptr;
  bool FSortSections = false;
  bool FUseUnicodeLngFile = true;
  // Guards the open file: lookups come from worker threads too, while the
  // main thread opens, closes and writes languages.
  mutable QReadWriteLock FFileLock{QReadWriteLock::Recursive};
};
