/*
 * Keeps an INI file in memory as ordered sections of entries and builds typed access and
 * numbered-list reading on top of it. Loading decodes the bytes, and Parse sorts the lines into
 * FPreamble, key entries and raw entries; reads and changes work on those lists, and GetStrings
 * turns them back into lines for UpdateFile. The typed readers and writers go through the virtual
 * ReadString and WriteString, so TIniFile saves typed writes too by overriding the string one. In
 * a plain TMemIniFile changes stay in memory, marked by FModified, until UpdateFile is called.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/SaveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>

// Both ends must carry the same quote character: "abc' stays as it is, and so does a lone quote,
// which the size test keeps from counting as its own partner. Two quotes with nothing between them
// give an empty string.
QString IniDequote(const QString &Value) {
  if (Value.size() >= 2) {
    const QChar first = Value.at(0);
    if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) &&
        Value.at(Value.size() - 1) == first)
      return Value.mid(1, Value.size() - 2);
  }
  return Value;
}

// Tests the round trip itself: a value that trimming and IniDequote both leave alone needs no
// quotes. Inner quotes need no escaping, since the reader takes off one pair only: "x" is written
// as ""x"" and comes back as "x". WriteString does not call this, so a caller whose value may have
// outer blanks or quotes has to.
QString IniQuote(const QString &Value) {
  if (Trim(Value) == Value && IniDequote(Value) == Value)
    return Value;
  return QLatin1Char('"') + Value + QLatin1Char('"');
}

QStringList NumberedIdents(TCustomIniFile &Ini, const QString &Section, const QString &Prefix,
                           const QString &Suffix, int Count) {
  if (Count <= 0)
    return {};
  TStringList keys;
  Ini.ReadSection(Section, &keys);
  std::map<int, QString> found; // the first of equal idents, as reading finds it
  for (int k = 0; k < keys.Count(); ++k) {
    const QString key = keys.Get(k);
    // What is left for the number once both affixes are taken off: "Item_12" with prefix "Item_"
    // and no suffix leaves 7 - 5 - 0 = 2. Asking for at least 1 also keeps prefix and suffix from
    // overlapping in a short key; 10 is the length of the largest int, 2147483647.
    const qsizetype digits = key.size() - Prefix.size() - Suffix.size();
    if (digits < 1 || digits > 10 || !key.startsWith(Prefix, Qt::CaseInsensitive) ||
        !key.endsWith(Suffix, Qt::CaseInsensitive))
      continue;
    const QStringView number = QStringView(key).mid(Prefix.size(), digits);
    bool ok = false;
    const int i = number.toInt(&ok);
    // The decimal form of i only: "Item_01" is no ident of the loop.
    if (!ok || i < 0 || i >= Count || number != QString::number(i))
      continue;
    // emplace leaves an existing entry alone, so the first of two equal idents stays.
    found.emplace(i, key);
  }
  QStringList idents;
  // The map is ordered by number, so Item_10 follows Item_9 whatever their order in the file.
  for (const auto &[i, key] : found)
    idents << key;
  return idents;
}

TCountedIdents CountedIdents(TCustomIniFile &Ini, const QString &Section, const QString &CountIdent,
                             const QString &Prefix, const QString &Suffix) {
  return CountedIdents(Ini, Section, CountIdent, Section, Prefix, Suffix);
}

TCountedIdents CountedIdents(TCustomIniFile &Ini, const QString &CountSection,
                             const QString &CountIdent, const QString &Section,
                             const QString &Prefix, const QString &Suffix) {
  TCountedIdents result;
  // Tested separately because a missing count is no damage, while a count that is present but
  // empty is no number and sets Damaged.
  if (!Ini.ValueExists(CountSection, CountIdent))
    return result;
  // Read as ReadInteger reads it.
  int count = 0;
  const bool number = TryStrToInt(Ini.ReadString(CountSection, CountIdent, QString()), count);
  result.Idents = NumberedIdents(Ini, Section, Prefix, Suffix, number ? count : 0);
  // A count of 5 over Item_0 to Item_2 finds 3 idents, and 5 > 3 means damage; a gap in the
  // numbering shows the same way. Items beyond the count are no damage: a count of 2 over the same
  // keys finds 2.
  result.Damaged = !number || count < 0 || count > result.Idents.size();
  return result;
}

TCountedValues CountedValues(TCustomIniFile &Ini, const QString &CountSection,
                             const QString &CountIdent, const QString &Section,
                             const QString &Prefix, const QString &Suffix) {
  const TCountedIdents idents = CountedIdents(Ini, CountSection, CountIdent, Section, Prefix, Suffix);
  TCountedValues result;
  result.Damaged = idents.Damaged;
  // Empty values are left out without setting Damaged, so a position in Values need not equal the
  // number in the ident.
  for (const QString &ident : idents.Idents)
    if (const QString value = Ini.ReadString(Section, ident, QString()); !value.isEmpty())
      result.Values << value;
  return result;
}

// ---------------------------------------------------------------------------
// TCustomIniFile

TCustomIniFile::TCustomIniFile(const QString &FileName) : FFileName(FileName) {}

TCustomIniFile::~TCustomIniFile() = default;

// A missing key reads as an empty string, which is no number, so it ends in Default just as
// unreadable text does.
int TCustomIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) {
  return StrToIntDef(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) {
  const QString s = ReadString(Section, Ident, QString());
  return s.isEmpty() ? Default : StrToFloatDef(s, Default);
}

void TCustomIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

// Here a section exists only if it has a key; TMemIniFile overrides this and also accepts a bare
// header.
bool TCustomIniFile::SectionExists(const QString &Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const QString &Section, const QString &Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const QString &FileName)
    : TCustomIniFile(FileName), FEncoding(TEncoding::ANSI()) {
  LoadValues();
}

TMemIniFile::TMemIniFile(const QString &FileName, TEncoding Encoding)
    : TCustomIniFile(FileName), FEncoding(Encoding), FEncodingGiven(true) {
  LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::LoadValues() {
  // Cleared before the file is touched, so a missing file or a failed read leaves the object
  // empty, not with the old contents.
  Clear();
  if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
    return;
  QFile f(FFileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, f.errorString()));
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw EReadError(
        QStringLiteral("Error reading file \"%1\". %2").arg(FFileName, f.errorString()));
  TEncoding bom = TEncoding::ANSI();
  const int skip = TEncoding::GetBufferEncoding(data, bom);
  // A byte-order mark wins over the encoding given to the constructor, and UpdateFile will then
  // write in that encoding too. The mark is skipped before decoding so that it does not become
  // part of the first line.
  if (skip > 0)
    FEncoding = bom;
  Parse(FEncoding.GetString(data.mid(skip)));
  FModified = false;
}

void TMemIniFile::Parse(const QString &Text) {
  TStringList lines;
  lines.SetText(Text);
  TSection *current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString raw = lines.Get(i);
    const QString line = Trim(raw);
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = Trim(line.mid(1, line.size() - 2));
      // A section named twice is one section, as the system reads it.
      const int existing = FindSection(name);
      if (existing >= 0) {
        current = &FSections[existing];
      } else {
        // Appending may move the list's storage, so current is taken afresh right after it.
        FSections.append({name, {}});
        current = &FSections.last();
      }
      continue;
    }
    if (!current) {
      FPreamble.append(raw);
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    // An eq of -1 (no "=") or 0 (no key before it) makes a line that cannot be an entry; it is
    // kept raw, with its indentation. Blank lines within a section are dropped, because GetStrings
    // adds one after each section and they would otherwise pile up with each load and save.
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || eq <= 0) {
      if (!line.isEmpty())
        current->Entries.append({QString(), QString(), raw});
      continue;
    }
    // Split at the first "=", so "a=b=c" is key "a" with value "b=c".
    current->Entries.append({Trim(line.left(eq)), Trim(line.mid(eq + 1)), QString()});
  }
}

void TMemIniFile::Clear() {
  FPreamble.clear();
  FSections.clear();
  FModified = false;
}

int TMemIniFile::FindSection(const QString &Section) const {
  for (int i = 0; i < FSections.size(); ++i)
    if (FSections.at(i).Name.compare(Section, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Raw lines have an empty key and are skipped, so an empty Ident finds nothing. Of equal keys the
// first one counts.
int TMemIniFile::FindKey(const TSection &Section, const QString &Ident) const {
  for (int i = 0; i < Section.Entries.size(); ++i) {
    const TEntry &e = Section.Entries.at(i);
    if (!e.Key.isEmpty() && e.Key.compare(Ident, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

// Found tells a missing key from one with an empty value; the value still has its quotes.
QString TMemIniFile::RawValue(const QString &Section, const QString &Ident, bool &Found) const {
  Found = false;
  const int s = FindSection(Section);
  if (s < 0)
    return QString();
  const int k = FindKey(FSections.at(s), Trim(Ident));
  if (k < 0)
    return QString();
  Found = true;
  return FSections.at(s).Entries.at(k).Value;
}

QString TMemIniFile::ReadString(const QString &Section, const QString &Ident,
                                const QString &Default) {
  bool found;
  const QString v = RawValue(Section, Ident, found);
  return found ? IniDequote(v) : Default;
}

void TMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  const QString key = Trim(Ident);
  // An empty key marks a raw line in the entry list, so such an entry would be written out as its
  // empty Raw and its value lost.
  if (key.isEmpty())
    throw EInOutError(QStringLiteral("Empty key name in section \"%1\"").arg(Section));
  int s = FindSection(Section);
  if (s < 0) {
    FSections.append({Trim(Section), {}});
    s = int(FSections.size()) - 1;
  }
  // Taken only after the append above, which could have moved the sections.
  TSection &sec = FSections[s];
  const int k = FindKey(sec, key);
  // Line breaks would split the line on the next read; they become blanks.
  QString value = Value;
  // Each character is replaced by itself, so a CR LF pair becomes two blanks.
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // An existing entry keeps its place and the spelling of its key; only the value changes.
  if (k >= 0)
    sec.Entries[k].Value = value;
  else
    sec.Entries.append({key, value, QString()});
  FModified = true;
}

void TMemIniFile::ReadSection(const QString &Section, TStrings *Strings) {
  // BeginUpdate and EndUpdate must pair up, hence the EndUpdate in the catch block before the
  // exception goes on.
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    const int s = FindSection(Section);
    if (s >= 0)
      for (const TEntry &e : FSections.at(s).Entries)
        if (!e.Key.isEmpty())
          Strings->Add(e.Key);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings *Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const TSection &s : FSections)
      Strings->Add(s.Name);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

// Values come as stored, quotes included, unlike those from ReadString.
void TMemIniFile::ReadSectionValues(const QString &Section, TStrings *Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    const int s = FindSection(Section);
    if (s >= 0)
      for (const TEntry &e : FSections.at(s).Entries)
        if (!e.Key.isEmpty())
          Strings->Add(e.Key + QLatin1Char('=') + e.Value);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const QString &Section) {
  const int s = FindSection(Section);
  if (s >= 0) {
    FSections.removeAt(s);
    // Set only when something was removed; TIniFile relies on this to skip needless saves.
    FModified = true;
  }
}

void TMemIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  const int s = FindSection(Section);
  if (s < 0)
    return;
  const int k = FindKey(FSections.at(s), Trim(Ident));
  if (k >= 0) {
    FSections[s].Entries.removeAt(k);
    FModified = true;
  }
}

bool TMemIniFile::SectionExists(const QString &Section) {
  return FindSection(Section) >= 0;
}

bool TMemIniFile::ValueExists(const QString &Section, const QString &Ident) {
  bool found;
  RawValue(Section, Ident, found);
  return found;
}

// The text is normalised: blanks around "=" are gone, and an empty line follows each section, the
// last one too.
void TMemIniFile::GetStrings(TStrings *List) const {
  List->BeginUpdate();
  try {
    List->Clear();
    for (const QString &l : FPreamble)
      List->Add(l);
    for (const TSection &s : FSections) {
      List->Add(QLatin1Char('[') + s.Name + QLatin1Char(']'));
      for (const TEntry &e : s.Entries)
        List->Add(e.Key.isEmpty() ? e.Raw : e.Key + QLatin1Char('=') + e.Value);
      List->Add(QString());
    }
  } catch (...) {
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings *List) {
  Clear();
  Parse(List->Text());
  // Must come after Clear, which resets the flag.
  FModified = true;
}

// Without Reload the contents stay, and the next UpdateFile writes them under the new name; with
// it, unsaved changes are dropped.
void TMemIniFile::Rename(const QString &FileName, bool Reload) {
  FFileName = FileName;
  if (Reload)
    LoadValues();
}

void TMemIniFile::UpdateFile() {
  TStringList lines;
  GetStrings(&lines);
  const QString dir = QFileInfo(FFileName).absolutePath();
  if (!QDir().mkpath(dir))
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(FFileName));
  // QSaveFile writes to a temporary file, so when an exception leaves this method before the
  // commit, the old file is still in place.
  QSaveFile f(FFileName);
  if (!f.open(QIODevice::WriteOnly))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, f.errorString()));
  QByteArray data = FEncoding.GetPreamble();
  data += FEncoding.GetBytes(lines.Text());
  if (f.write(data) != data.size() || !CommitSaveFile(f))
    throw EWriteError(
        QStringLiteral("Error writing file \"%1\". %2").arg(FFileName, f.errorString()));
  // Reached only after a successful commit, so a failed save leaves an earlier Modified state
  // standing.
  FModified = false;
}

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(const QString &FileName) : TMemIniFile(FileName) {}

// Each call rewrites the whole file. If saving throws, the new value is already in memory and
// Modified() stays true.
void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  TMemIniFile::WriteString(Section, Ident, Value);
  UpdateFile();
}

void TIniFile::EraseSection(const QString &Section) {
  TMemIniFile::EraseSection(Section);
  // Erasing a section that is not there writes nothing, unless an earlier change is still unsaved;
  // then this call saves it.
  if (Modified())
    UpdateFile();
}

void TIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  TMemIniFile::DeleteKey(Section, Ident);
  if (Modified())
    UpdateFile();
}
