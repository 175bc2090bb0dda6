/*
 * Reads a sectioned key=value language file into memory, answers lookups from there and writes the
 * whole file back on changes. TQLocalIniFile parses the text into ordered sections with
 * case-insensitive indexes and works on raw values. TQLanguageFile decodes values on reading,
 * encodes them on writing, and rewrites the file after each stored string or erased section.
 * TQLanguageSource opens one TQLanguageFile per active language and guards the shared FLangFile
 * pointer with FFileLock, because the file classes do no locking of their own. Without an open
 * file, lookups fall through to TQFileLanguageSource.
 */
#include "foundation/localization/QLanguageSource.h"

#include "foundation/storage/Charsets.h"
#include "foundation/localization/LanguageSourceHook.h"
#include "foundation/localization/QLocalizeUtils.h"
#include "platform/rtl/SaveFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {
QString DecodeAnsi(const QByteArray &bytes) {
  return AnsiToUnicode(bytes);
}

QByteArray EncodeAnsi(const QString &text) {
  return UnicodeToAnsi(text);
}

// Picks the decoding from the byte order mark and cuts the mark off, since otherwise it would stay
// as a character before the first "[" and that line would not be seen as a section.
QString DecodeFileBytes(const QByteArray &bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder(QByteArrayView(bytes).sliced(2));
  }
  if (bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(QStringDecoder::Utf16BE);
    return decoder(QByteArrayView(bytes).sliced(2));
  }
  // Without a mark, text that reads as UTF-8 is taken as UTF-8, as a text
  // editor of this system writes it and as the language list reads the
  // file's name; any other text is in the ANSI code page.
  QStringDecoder utf8(QStringDecoder::Utf8);
  // Converting to QString here is what runs the decoder, as decode() returns a lazy object. With
  // auto instead, hasError() below would be asked before a single byte was looked at.
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError())
    return text;
  return DecodeAnsi(bytes);
}

// The one folding used for index keys. Each insert into and lookup in FSectionIndex or a section's
// Index must go through it, while the stored names keep their spelling for writing back.
QString Lower(const QString &s) {
  return s.toLower();
}
} // namespace

// --- TQLocalIniFile --------------------------------------------------------

TQLocalIniFile::TQLocalIniFile(const QString &fileName) : FFileName(fileName) {
  // Needed before the early return, so that a file that doesn't exist yet still has an encoding.
  // Such a file simply starts with no sections; one that exists but can't be opened raises
  // EFOpenError.
  ChangeEncoding();
  if (fileName.isEmpty() || !QFileInfo::exists(fileName))
    return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  SetText(DecodeFileBytes(file.readAll()));
}

TQLocalIniFile::~TQLocalIniFile() = default;

void TQLocalIniFile::SetUseUnicodeLngFile(bool value) {
  if (value == FUseUnicodeLngFile)
    return;
  FUseUnicodeLngFile = value;
  ChangeEncoding();
}

// The encoding for writing follows the flag alone, not the mark found on reading: a UTF-8 file is
// written back as UTF-16LE or in the ANSI code page. Nothing is written until the next UpdateFile.
void TQLocalIniFile::ChangeEncoding() {
  FEncoding = FUseUnicodeLngFile ? encUtf16LE : encAnsi;
}

// Builds the text from the parsed entries, so comment lines, blank lines and anything before the
// first section don't survive a read and write. A key without a value is written without "=",
// which keeps it distinct from an empty value.
QString TQLocalIniFile::Text() const {
  QString text;
  for (const TSection &section : FSections) {
    text += QLatin1Char('[') + section.Name + QStringLiteral("]\r\n");
    for (const TEntry &entry : section.Entries) {
      text += entry.Key;
      if (entry.HasValue)
        text += QLatin1Char('=') + entry.Value;
      text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n");
  }
  return text;
}

// Replaces the whole content. Splitting at "\n" and trimming handles both line endings, as
// trimming also takes off the "\r".
void TQLocalIniFile::SetText(const QString &text) {
  FSections.clear();
  FSectionIndex.clear();
  TSection *current = nullptr;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString &rawLine : lines) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      // A section name that turns up again continues the earlier section. The pointer stays valid
      // while entries are read, because FSections grows only here and current is set anew at that
      // moment.
      current = FindSection(name);
      if (!current)
        current = &AddSection(name);
      continue;
    }
    if (!current)
      continue; // lines before the first section
    TEntry entry;
    // Only the first "=" separates: "Hint = a=b" gives the key "Hint" and the value "a=b".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
      entry.Key = line.left(eq).trimmed();
      entry.Value = line.mid(eq + 1).trimmed();
    } else {
      entry.Key = line;
      entry.HasValue = false;
    }
    // For a new key the default, the present entry count, is the position the entry is about to
    // take, so this must come before the append. For "A=1" then "a=2" both inserts store 0:
    // lookups give 1, yet both lines stay in Entries.
    const QString lower = Lower(entry.Key);
    // A repeated key keeps its first line for lookups, as the file is read top down.
    current->Index.insert(lower, current->Index.value(lower, current->Entries.size()));
    current->Entries.append(entry);
  }
}

// Raises EFCreateError when opening, writing or committing fails. QSaveFile collects the bytes
// apart from the target, so a short write, which stops before the commit, leaves the previous file
// in place.
void TQLocalIniFile::UpdateFile() {
  ChangeEncoding();
  if (FFileName.isEmpty())
    return;
  const QString text = Text();
  QByteArray bytes;
  if (FEncoding == encUtf16LE) {
    // The mark is added by hand because the encoder writes none unless asked to. DecodeFileBytes
    // recognises the file by it on the next read.
    bytes = QByteArray("\xFF\xFE", 2);
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    bytes += encoder(text);
  } else {
    bytes = EncodeAnsi(text);
  }
  QSaveFile file(FFileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
      !CommitSaveFile(file))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, file.errorString()));
}

// Gives nullptr for an unknown section. The pointer goes into FSections, so adding or removing a
// section makes it invalid.
TQLocalIniFile::TSection *TQLocalIniFile::FindSection(const QString &name) {
  const auto it = FSectionIndex.constFind(Lower(name));
  return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

const TQLocalIniFile::TSection *TQLocalIniFile::FindSection(const QString &name) const {
  const auto it = FSectionIndex.constFind(Lower(name));
  return it == FSectionIndex.constEnd() ? nullptr : &FSections.at(*it);
}

// Call only after FindSection has found nothing: a second section of the same name would take over
// the index entry and hide the first.
TQLocalIniFile::TSection &TQLocalIniFile::AddSection(const QString &name) {
  TSection section;
  section.Name = name;
  FSections.append(section);
  FSectionIndex.insert(Lower(name), FSections.size() - 1);
  return FSections.last();
}

// Needed after a removal, because the index holds positions: with section 1 of 0, 1, 2 gone, the
// former 2 is found at 1.
void TQLocalIniFile::RebuildSectionIndex() {
  FSectionIndex.clear();
  for (qsizetype i = 0; i < FSections.size(); ++i)
    FSectionIndex.insert(Lower(FSections.at(i).Name), i);
}

// Leaves value untouched when it returns false. An empty value after "=" counts as found.
bool TQLocalIniFile::FindValue(const QString &section, const QString &ident, QString &value) const {
  const TSection *s = FindSection(section);
  if (!s)
    return false;
  const auto it = s->Index.constFind(Lower(ident));
  // A line without "=" names a key but gives it no value.
  if (it == s->Index.constEnd() || !s->Entries.at(*it).HasValue)
    return false;
  value = s->Entries.at(*it).Value;
  return true;
}

// Creates the section when needed. An existing key keeps its place and spelling and only gets the
// new value, also when its line had no "=" before; a new key goes to the end. Changes memory only.
void TQLocalIniFile::StoreValue(const QString &section, const QString &ident,
                                const QString &value) {
  TSection *s = FindSection(section);
  if (!s)
    s = &AddSection(section);
  const auto it = s->Index.constFind(Lower(ident));
  if (it != s->Index.constEnd()) {
    TEntry &entry = s->Entries[*it];
    entry.Value = value;
    entry.HasValue = true;
    return;
  }
  TEntry entry;
  entry.Key = ident;
  entry.Value = value;
  s->Index.insert(Lower(ident), s->Entries.size());
  s->Entries.append(entry);
}

void TQLocalIniFile::RemoveSection(const QString &section) {
  const auto it = FSectionIndex.constFind(Lower(section));
  if (it == FSectionIndex.constEnd())
    return;
  FSections.removeAt(*it);
  RebuildSectionIndex();
}

QString TQLocalIniFile::ReadString(const QString &section, const QString &ident,
                                   const QString &defaultValue) {
  QString value;
  return FindValue(section, ident, value) ? value : defaultValue;
}

void TQLocalIniFile::WriteString(const QString &section, const QString &ident,
                                 const QString &value) {
  StoreValue(section, ident, value);
}

void TQLocalIniFile::ReadSectionValues(const QString &section, QStringList &strings) {
  strings.clear();
  if (const TSection *s = FindSection(section))
    for (const TEntry &entry : s->Entries)
      strings.append(entry.HasValue ? entry.Key + QLatin1Char('=') + entry.Value : entry.Key);
}

void TQLocalIniFile::EraseSection(const QString &section) {
  RemoveSection(section);
}

void TQLocalIniFile::ReadSection(const QString &section, QStringList &keys) const {
  keys.clear();
  if (const TSection *s = FindSection(section))
    for (const TEntry &entry : s->Entries)
      keys.append(entry.Key);
}

void TQLocalIniFile::ReadSections(QStringList &sections) const {
  sections.clear();
  for (const TSection &s : FSections)
    sections.append(s.Name);
}

bool TQLocalIniFile::SectionExists(const QString &section) const {
  return FindSection(section) != nullptr;
}

bool TQLocalIniFile::ValueExists(const QString &section, const QString &ident) const {
  QString value;
  return FindValue(section, ident, value);
}

void TQLocalIniFile::DeleteKey(const QString &section, const QString &ident) {
  TSection *s = FindSection(section);
  if (!s)
    return;
  const auto it = s->Index.constFind(Lower(ident));
  if (it == s->Index.constEnd())
    return;
  s->Entries.removeAt(*it);
  s->Index.clear();
  // Runs backwards so that the first of several equal keys is inserted last and wins, the same
  // rule SetText keeps. Rebuilding is needed because the entries after the removed one have moved
  // up.
  for (qsizetype i = s->Entries.size() - 1; i >= 0; --i)
    s->Index.insert(Lower(s->Entries.at(i).Key), i);
}

void TQLocalIniFile::ClearSections() {
  FSections.clear();
  FSectionIndex.clear();
}

// --- TQLanguageFile --------------------------------------------------------

QString TQLanguageFile::ReadString(const QString &section, const QString &ident,
                                   const QString &defaultValue) {
  // The default is decoded too, so callers pass it in the file's value syntax. Either text can
  // raise EConvertError.
  return DecodeLanguageValue(TQLocalIniFile::ReadString(section, ident, defaultValue));
}

void TQLanguageFile::WriteString(const QString &section, const QString &ident,
                                 const QString &value) {
  StoreValue(section, ident, EncodeLanguageValue(value));
  UpdateFile();
}

void TQLanguageFile::ReadSectionValues(const QString &section, QStringList &strings) {
  QStringList keys;
  ReadSection(section, keys);
  for (const QString &key : keys)
    SetValueOfName(strings, key, ReadString(section, key, QString()));
}

void TQLanguageFile::EraseSection(const QString &section) {
  RemoveSection(section);
  UpdateFile();
}

// Tries each entry without changing anything. It asks FindValue rather than ReadString, which
// would hide a line without "=" behind the default.
QStringList TQLanguageFile::UnreadableEntries() const {
  QStringList unreadable;
  QStringList sections;
  ReadSections(sections);
  for (const QString &section : sections) {
    QStringList keys;
    ReadSection(section, keys);
    for (const QString &key : keys) {
      QString value;
      if (!FindValue(section, key, value)) {
        unreadable.append(QStringLiteral("[%1] %2: the line has no \"=\"").arg(section, key));
        continue;
      }
      try {
        DecodeLanguageValue(value);
      } catch (const EConvertError &e) {
        unreadable.append(QStringLiteral("[%1] %2: %3").arg(section, key, e.Message()));
      }
    }
  }
  return unreadable;
}

// --- TQLanguageSource ------------------------------------------------------

TQLanguageSource::TQLanguageSource(QObject *owner) : TQFileLanguageSource(owner) {}

TQLanguageSource::~TQLanguageSource() {
  // No lookup may reach this source once its file part is going away.
  UnhookLanguageSource(this);
  // Inside a destructor this runs this class's own DoLanguageClose, which deletes the file.
  if (ActiveLanguage() >= 0)
    DoLanguageClose();
}

void TQLanguageSource::DoLanguageOpen() {
  TQFileLanguageSource::DoLanguageOpen();
  DoLanguageClose();
  if (ActiveLanguage() < 0)
    return;
  TQLanguageFile *file = nullptr;
  try {
    // Reading and parsing happen before the lock is taken. Until the pointer is set below, lookups
    // find no file and get the base class's answer.
    file = new TQLanguageFile(GetLanguageFile(ActiveLanguage()));
  } catch (const EFOpenError &e) {
    // With someone to tell, a file that cannot be read is told of and
    // answers as a missing one: every text is the program's own.
    if (!OnUnreadableTexts)
      throw;
    OnUnreadableTexts(this, GetLanguageFile(ActiveLanguage()), {e.Message()});
    return;
  }
  file->SetUseUnicodeLngFile(FUseUnicodeLngFile);
  {
    QWriteLocker locker(&FFileLock);
    FLangFile = file;
  }
  // Called with the lock released, so a handler may look up strings itself without blocking on
  // FFileLock.
  if (OnUnreadableTexts)
    if (const QStringList unreadable = file->UnreadableEntries(); !unreadable.isEmpty())
      OnUnreadableTexts(this, file->FileName(), unreadable);
}

void TQLanguageSource::DoLanguageClose() {
  TQFileLanguageSource::DoLanguageClose();
  TQLanguageFile *file = nullptr;
  {
    // Lookups hold the read lock for as long as they use the file. Once the write lock is granted
    // and the pointer cleared, no lookup can still be using it, and it can be deleted outside the
    // lock.
    QWriteLocker locker(&FFileLock);
    file = FLangFile;
    FLangFile = nullptr;
  }
  delete file;
}

QString TQLanguageSource::LoadString(const QString &stringName, const QString &defaultValue) {
  return LoadStringFrom(GetFormSection(), stringName, defaultValue);
}

QString TQLanguageSource::LoadStringFrom(const QString &section, const QString &stringName,
                                         const QString &defaultValue) {
  {
    QReadLocker locker(&FFileLock);
    if (FLangFile && !stringName.isEmpty()) {
      try {
        return FLangFile->ReadString(section, stringName, defaultValue);
      } catch (const EConvertError &) {
        // A translation that cannot be decoded: the built-in text, decoded
        // as a default is, or as it stands when that fails too.
        try {
          return DecodeLanguageValue(defaultValue);
        } catch (const EConvertError &) {
          return defaultValue;
        }
      }
    }
  }
  return TQFileLanguageSource::LoadStringFrom(section, stringName, defaultValue);
}

void TQLanguageSource::SaveString(const QString &stringName, const QString &value) {
  TQFileLanguageSource::SaveString(stringName, value);
  QWriteLocker locker(&FFileLock);
  if (FLangFile && !stringName.isEmpty()) {
    // Passed on before each write because UpdateFile takes the encoding from the file object,
    // whose copy of the flag dates from opening.
    FLangFile->SetUseUnicodeLngFile(FUseUnicodeLngFile);
    FLangFile->WriteString(GetFormSection(), stringName, value);
  }
}

void TQLanguageSource::LoadStrings(QStringList *strings) {
  TQFileLanguageSource::LoadStrings(strings);
  QReadLocker locker(&FFileLock);
  if (strings && FLangFile) {
    strings->clear();
    // Entries that cannot be decoded are left out, as empty ones are.
    const QString section = GetFormSection();
    QStringList keys;
    FLangFile->ReadSection(section, keys);
    for (const QString &key : keys) {
      QString value;
      try {
        value = FLangFile->ReadString(section, key, QString());
      } catch (const EConvertError &) {
        continue;
      }
      SetValueOfName(*strings, key, value);
    }
    // Compares whole lines, "=" and value included: "A1=x" comes before "A=x", since "1" sorts
    // before "=".
    if (FSortSections)
      std::sort(strings->begin(), strings->end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
      });
  }
}

void TQLanguageSource::SaveStrings(QStringList *strings) {
  TQFileLanguageSource::SaveStrings(strings);
  QWriteLocker locker(&FFileLock);
  if (!strings || !FLangFile)
    return;
  // Sorts the caller's own list. In the file this orders only keys that are new, as StoreValue
  // leaves existing ones where they are.
  if (FSortSections)
    std::sort(strings->begin(), strings->end(), [](const QString &a, const QString &b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
  const QString section = GetFormSection();
  for (const QString &line : *strings) {
    FLangFile->SetUseUnicodeLngFile(FUseUnicodeLngFile);
    FLangFile->WriteString(section, NameOfLine(line), ValueOfLine(line));
  }
}

void TQLanguageSource::Clear() {
  TQFileLanguageSource::Clear();
  QWriteLocker locker(&FFileLock);
  const QString section = GetFormSection();
  // Without a section name nothing is erased; otherwise the file is rewritten at once.
  if (FLangFile && !section.isEmpty())
    FLangFile->EraseSection(section);
}

void TQLanguageSource::ClearAll() {
  TQFileLanguageSource::ClearAll();
  QWriteLocker locker(&FFileLock);
  if (FLangFile)
    FLangFile->ClearSections();
}

void TQLanguageSource::Assign(const TQCustomLanguageSource &source) {
  TQFileLanguageSource::Assign(source);
  // The cast gives nullptr for another kind of source, and the sorting choice then stays as it
  // was.
  if (auto *other = qobject_cast<const TQLanguageSource *>(&source))
    FSortSections = other->FSortSections;
}
