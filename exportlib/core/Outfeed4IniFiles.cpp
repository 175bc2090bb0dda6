#include "exportlib/core/Outfeed4IniFiles.h"

#include "foundation/storage/Charsets.h"

#include <QStringDecoder>

namespace {

// Values that the reader would trim or dequote go in quotes.
QString Protected(const QString &value) {
  if (value.isEmpty())
    return value;
  const QChar first = value.front();
  const QChar last = value.back();
  const bool blanks = first.isSpace() || last.isSpace();
  const bool quoted = value.size() >= 2 && (first == u'"' || first == u'\'') && last == first;
  return blanks || quoted ? u'"' + value + u'"' : value;
}

QString DecodeStreamText(const QByteArray &bytes) {
  TEncoding encoding = TEncoding::ANSI();
  const int mark = TEncoding::GetBufferEncoding(bytes, encoding);
  if (mark > 0)
    return encoding.GetString(bytes.mid(mark));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError())
    return text;
  return AnsiToUnicode(bytes);
}

} // namespace

TQIniFile::TQIniFile(const QString &FileName) : FIniFile(std::make_unique<TMemIniFile>(FileName)) {}

TQIniFile::TQIniFile(TStream *Stream)
    : FIniFile(std::make_unique<TMemIniFile>(QString())), FStream(Stream) {}

std::unique_ptr<TQIniFile> TQIniFile::CreateWritingVersion(const QString &FileName, int Version) {
  std::unique_ptr<TQIniFile> ini(new TQIniFile);
  ini->FIniFile = std::make_unique<TMemIniFile>(FileName, TEncoding::UTF8());
  // Files without a mark were ANSI; from now on the file is UTF-8 with its mark.
  ini->FIniFile->SetEncoding(TEncoding::UTF8());
  ini->FVersion = Version;
  ini->WriteVersionSection();
  return ini;
}

std::unique_ptr<TQIniFile> TQIniFile::CreateWritingVersion(TStream *Stream, int Version) {
  std::unique_ptr<TQIniFile> ini(new TQIniFile);
  ini->FIniFile = std::make_unique<TMemIniFile>(QString());
  ini->FStream = Stream;
  ini->FVersion = Version;
  ini->WriteVersionSection();
  return ini;
}

TQIniFile::~TQIniFile() = default;

void TQIniFile::LoadFromStream() {
  if (!FStream)
    return;
  TStringList lines;
  lines.SetText(DecodeStreamText(FStream->ReadAll()));
  FIniFile->SetStrings(&lines);
}

void TQIniFile::SaveToStream() {
  if (!FStream)
    return;
  TStringList lines;
  FIniFile->GetStrings(&lines);
  QByteArray bytes;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = lines.Get(i);
    if (line.trimmed().isEmpty())
      continue;
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  FStream->WriteBuffer(bytes);
}

void TQIniFile::ReadVersionSection() {
  bool ok = false;
  const int v =
      ReadString(QStringLiteral("IniVersion"), QStringLiteral("Number"), QStringLiteral("0"))
          .trimmed()
          .toInt(&ok);
  FVersion = ok ? v : 0;
}

void TQIniFile::WriteVersionSection() {
  WriteInteger(QStringLiteral("IniVersion"), QStringLiteral("Number"), FVersion);
}

QString TQIniFile::ReadString(const QString &Section, const QString &Ident,
                              const QString &Default) {
  return FIniFile->ReadString(Section, Ident, Default);
}
void TQIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  FIniFile->WriteString(Section, Ident, Protected(Value));
}
int TQIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) {
  return FIniFile->ReadInteger(Section, Ident, Default);
}
void TQIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value) {
  FIniFile->WriteInteger(Section, Ident, Value);
}
bool TQIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) {
  return FIniFile->ReadBool(Section, Ident, Default);
}
void TQIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  FIniFile->WriteBool(Section, Ident, Value);
}
double TQIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) {
  return FIniFile->ReadFloat(Section, Ident, Default);
}
void TQIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value) {
  FIniFile->WriteFloat(Section, Ident, Value);
}
QStringList TQIniFile::ReadSection(const QString &Section) {
  TStringList list;
  FIniFile->ReadSection(Section, &list);
  return list.ToStringList();
}
QStringList TQIniFile::ReadSections() {
  TStringList list;
  FIniFile->ReadSections(&list);
  return list.ToStringList();
}
QStringList TQIniFile::ReadSectionValues(const QString &Section) {
  TStringList list;
  FIniFile->ReadSectionValues(Section, &list);
  return list.ToStringList();
}
bool TQIniFile::SectionExists(const QString &Section) {
  return FIniFile->SectionExists(Section);
}
bool TQIniFile::ValueExists(const QString &Section, const QString &Ident) {
  return FIniFile->ValueExists(Section, Ident);
}
void TQIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  FIniFile->DeleteKey(Section, Ident);
}
void TQIniFile::EraseSection(const QString &Section) {
  FIniFile->EraseSection(Section);
}
void TQIniFile::UpdateFile() {
  FIniFile->UpdateFile();
}

void TQIniFile::ReadSectionValuesW(const QString &Section, QStringList &Lines) {
  for (const QString &key : ReadSection(Section))
    Lines << key + u'=' + ReadString(Section, key, QString());
}

QChar TQIniFile::TryReadChar(const QString &Section, const QString &Ident, QChar Default) {
  const QString v = ReadString(Section, Ident, QString());
  return v.isEmpty() ? Default : v.front();
}

void TQIniFile::WriteListSection(const QString &Section, const QString &Prefix,
                                 const QStringList &Lines) {
  EraseSection(Section);
  for (int i = 0; i < Lines.size(); ++i)
    WriteString(Section, QStringLiteral("%1%2").arg(Prefix).arg(i), Lines[i]);
}

QStringList TQIniFile::ReadListValues(const QString &Section) {
  QStringList values;
  for (const QString &key : ReadSection(Section))
    values << ReadString(Section, key, QString());
  return values;
}

QStringList TQIniFile::ReadListSection(const QString &Section, const QString &Prefix) {
  const QStringList keys = ReadSection(Section);
  QStringList values;
  for (int i = 0; i < keys.size(); ++i) {
    const QString v = ReadString(Section, QStringLiteral("%1%2").arg(Prefix).arg(i), QString());
    if (!v.isEmpty())
      values << v;
  }
  if (values.isEmpty())
    for (const QString &key : keys)
      values << key + u'=' + ReadString(Section, key, QString());
  return values;
}

void EraseAllIniSections(TQIniFile *IniFile) {
  for (const QString &section : IniFile->ReadSections())
    IniFile->EraseSection(section);
}

bool IniSectionHasKeys(TQIniFile *IniFile, const QString &Section) {
  return !IniFile->ReadSection(Section).isEmpty();
}
