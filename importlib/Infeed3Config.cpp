// Saving and loading the settings of an import component as an INI file.

#include "importlib/Infeed3.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QFileInfo>

namespace {

const QString SBase = QStringLiteral("BASE");
const QString SMap = QStringLiteral("MAP");
const QString SFormats = QStringLiteral("BASE_FORMATS");
const QString STrue = QStringLiteral("BOOLEAN_TRUE");
const QString SFalse = QStringLiteral("BOOLEAN_FALSE");
const QString SNulls = QStringLiteral("NULL_VALUES");
// The prefix is 13 characters long, and ReadReaderSettings cuts a user-defined field's name off
// with mid(13), so DATA_FORMATS_PRICE yields PRICE; the text and that number must change together.
const QString SDataFormats = QStringLiteral("DATA_FORMATS_");
const QString SReplacements = QStringLiteral("REPLACEMENTS_");
const QString SKeyColumns = QStringLiteral("KeyColumns");

// Returns the key names of a section without their values. Lists such as the null values are
// stored as bare keys, so this is also how they are read back; a section that is absent gives an
// empty list.
QStringList SectionKeys(TCustomIniFile &Ini, const QString &Section) {
  TStringList keys;
  Ini.ReadSection(Section, &keys);
  QStringList result;
  for (int i = 0; i < keys.Count(); ++i)
    result.append(keys.Strings(i));
  return result;
}

QStringList AllSections(TCustomIniFile &Ini) {
  TStringList sections;
  Ini.ReadSections(&sections);
  QStringList result;
  for (int i = 0; i < sections.Count(); ++i)
    result.append(sections.Strings(i));
  return result;
}

// The INI reader drops blanks round a value and one pair of enclosing
// quotes; a value that would lose either is written inside double quotes.
void WriteText(TCustomIniFile &Ini, const QString &Section, const QString &Key,
               const QString &Value) {
  // An empty value has no first or last character, hence the test before front(). A value that is
  // "a" with its quotes is written as ""a"", and the reader takes one pair off again.
  const bool wrap = !Value.isEmpty() &&
                    (Value.front().isSpace() || Value.back().isSpace() ||
                     Value.front() == QLatin1Char('"') || Value.front() == QLatin1Char('\'') ||
                     Value.back() == QLatin1Char('"') || Value.back() == QLatin1Char('\''));
  Ini.WriteString(Section, Key, wrap ? QLatin1Char('"') + Value + QLatin1Char('"') : Value);
}

// Stores each entry as a key with an empty value, the form SectionKeys reads. The section is
// erased first, or entries dropped from the list since the last save would come back on the next
// load.
void WriteList(TCustomIniFile &Ini, const QString &Section, const QStringList &List) {
  Ini.EraseSection(Section);
  for (const QString &entry : List)
    Ini.WriteString(Section, entry, QString());
}

// Goes through text because the value takes 64 bits. Text that is missing, not a number or out of
// range makes the conversion fail, and Default is returned instead.
qint64 ReadInt64(TCustomIniFile &Ini, const QString &Section, const QString &Key, qint64 Default) {
  bool ok = false;
  const qint64 value = Ini.ReadString(Section, Key, QString()).trimmed().toLongLong(&ok);
  return ok ? value : Default;
}

int ReadOrdinal(TCustomIniFile &Ini, const QString &Section, const QString &Key, int Count,
                int Default) {
  // Keeps a stored number that names no enumerator from being cast to an enum: with Count 3 the
  // values 0 to 2 pass, and 3 or -1 becomes Default.
  const int value = Ini.ReadInteger(Section, Key, Default);
  return value >= 0 && value < Count ? value : Default;
}

QChar ReadSeparator(TCustomIniFile &Ini, const QString &Key, QChar Current) {
  // Keeps Current when the key is missing or empty, and takes the first character of a longer
  // text. A blank separator reaches this point because WriteText put it in quotes.
  const QString value = Ini.ReadString(SFormats, Key, QString());
  return value.isEmpty() ? Current : value[0];
}

// Fills a newly added format, so a missing key means zero or empty text, not a former value. The
// counts given to ReadOrdinal bound the enums: when one gains a member its count must grow too, or
// the new member loads as 0.
void ReadFieldFormat(TCustomIniFile &Ini, const QString &Section, TInfeedFieldFormat &F) {
  F.SetGeneratorValue(ReadInt64(Ini, Section, QStringLiteral("GeneratorValue"), 0));
  F.SetGeneratorStep(Ini.ReadInteger(Section, QStringLiteral("GeneratorStep"), 0));
  F.SetConstantValue(Ini.ReadString(Section, QStringLiteral("ConstantValue"), QString()));
  F.SetNullValue(Ini.ReadString(Section, QStringLiteral("NullValue"), QString()));
  F.SetDefaultValue(Ini.ReadString(Section, QStringLiteral("DefaultValue"), QString()));
  F.SetLeftQuote(Ini.ReadString(Section, QStringLiteral("LeftQuote"), QString()));
  F.SetRightQuote(Ini.ReadString(Section, QStringLiteral("RightQuote"), QString()));
  F.SetQuoteAction(TQuoteAction(ReadOrdinal(Ini, Section, QStringLiteral("QuoteAction"), 3, 0)));
  F.SetCharCase(TInfeedCharCase(ReadOrdinal(Ini, Section, QStringLiteral("CharCase"), 5, 0)));
  F.SetCharSet(TInfeedCharSet(ReadOrdinal(Ini, Section, QStringLiteral("CharSet"), 3, 0)));
  F.SetFunctions(TInfeedFunctions(ReadOrdinal(Ini, Section, QStringLiteral("Function"), 6, 0)));
}

// The plain text, or the decoded hexadecimal one when the plain text lost
// something on the way (blanks round it, characters of the file's code
// page). The hexadecimal form holds only the low eight bits of each
// character, so a plain text that matches it is kept: it may hold more.
QString ReadReplacementText(TCustomIniFile &Ini, const QString &Section, const QString &Key) {
  // Example: for U+0416 the hexadecimal text is 16. It decodes to U+0016, which differs from the
  // plain text, but the plain text also turns into 16, so the plain text with its full character
  // is kept. A missing or malformed hexadecimal text leaves the plain one too, as do texts that
  // differ in case alone.
  const QString plain = Ini.ReadString(Section, Key, QString());
  const QString hex = Ini.ReadString(Section, Key + QStringLiteral("Hex"), QString());
  QString decoded;
  if (!hex.isEmpty() && HexTextToStr(hex, decoded) &&
      decoded.compare(plain, Qt::CaseInsensitive) != 0 &&
      StrToHexText(plain).compare(hex, Qt::CaseInsensitive) != 0)
    return decoded;
  return plain;
}

} // namespace

// A path that is not an existing file leaves the settings as they are and raises nothing. A
// failure while reading is logged under the LoadConf stage and raised again; settings assigned
// before that point stay assigned.
void TInfeed3::LoadConfiguration(const QString &FileName) {
  if (!QFileInfo(FileName).isFile())
    return;
  try {
    TMemIniFile ini(FileName);
    ReadReaderSettings(ini);
  } catch (const std::exception &e) {
    WriteErrorLine(WideFormatText(QStringLiteral("%s - %s"), {TimeText(), ExceptionMessage(e)}),
                   TInfeedStage::LoadConf);
    throw;
  }
}

void TInfeed3::SaveConfiguration(const QString &FileName) {
  if (FileName.trimmed().isEmpty())
    return;
  try {
    // TMemIniFile starts from the file's present content and keeps changes in memory, so sections
    // not written here survive, and the file is not touched until UpdateFile. The encoding must
    // therefore be set before that call.
    TMemIniFile ini(FileName);
    WriteReaderSettings(ini);
    // Texts of any script survive in UTF-8.
    ini.SetEncoding(TEncoding::UTF8());
    ini.UpdateFile();
  } catch (const std::exception &e) {
    WriteErrorLine(WideFormatText(QStringLiteral("%s - %s"), {TimeText(), ExceptionMessage(e)}),
                   TInfeedStage::SaveConf);
    throw;
  }
}

// Applies the file to this object group by group. The map, the word lists and the field formats
// are replaced as a whole. Field formats have to be loaded before the replacements, which attach
// themselves to them by name.
void TInfeed3::ReadReaderSettings(TCustomIniFile &Ini) {
  SetFileName(Ini.ReadString(SBase, QStringLiteral("FileName"), FFileName));

  FMap.clear();
  for (const QString &key : SectionKeys(Ini, SMap))
    SetMapValue(FMap, key, Ini.ReadString(SMap, key, QString()));

  TInfeedFormatSettings s = FFormats.Settings();
  s.DecimalSeparator = ReadSeparator(Ini, QStringLiteral("DecimalSeparator"), s.DecimalSeparator);
  s.ThousandSeparator =
      ReadSeparator(Ini, QStringLiteral("ThousandSeparator"), s.ThousandSeparator);
  s.ShortDateFormat =
      Ini.ReadString(SFormats, QStringLiteral("ShortDateFormat"), s.ShortDateFormat);
  s.LongDateFormat = Ini.ReadString(SFormats, QStringLiteral("LongDateFormat"), s.LongDateFormat);
  s.ShortTimeFormat =
      Ini.ReadString(SFormats, QStringLiteral("ShortTimeFormat"), s.ShortTimeFormat);
  s.LongTimeFormat = Ini.ReadString(SFormats, QStringLiteral("LongTimeFormat"), s.LongTimeFormat);
  FFormats.SetSettings(s);
  FFormats.SetBooleanTrue(SectionKeys(Ini, STrue));
  FFormats.SetBooleanFalse(SectionKeys(Ini, SFalse));
  FFormats.SetNullValues(SectionKeys(Ini, SNulls));

  FFieldFormats.Clear();
  // Adds a format for a field if its section holds any key. The test keeps columns without stored
  // settings from getting an empty entry.
  auto readFormat = [&](const QString &Section, const QString &FieldName) {
    if (SectionKeys(Ini, Section).isEmpty())
      return;
    TInfeedFieldFormat *f = FFieldFormats.Add();
    f->SetFieldName(FieldName);
    ReadFieldFormat(Ini, Section, *f);
  };
  const QStringList sections = AllSections(Ini);
  if (FImportDestination == TInfeedDestination::UserDefined) {
    for (const QString &section : sections)
      if (section.contains(SDataFormats))
        readFormat(section, section.mid(13));
  } else {
    for (int i = 0; i < DestinationColumnCount(); ++i)
      readFormat(SDataFormats + DestinationColumnName(i), DestinationColumnName(i));
  }

  for (const QString &section : sections) {
    if (!section.startsWith(SReplacements, Qt::CaseInsensitive))
      continue;
    const QString rest = section.mid(SReplacements.size());
    // Walks back over the digits of the suffix. For REPLACEMENTS_PRICE_10 the rest is PRICE_10 and
    // end goes from 8 to 6; left(5) then drops the underscore and gives PRICE. The scan stops at
    // the last underscore, so a field called COL_2 keeps its own digit in COL_2_0.
    qsizetype end = rest.size();
    while (end > 0 && rest[end - 1].isDigit())
      --end;
    if (end == rest.size() || end < 1)
      continue; // no "_n" suffix: not a replacement section of ours
    const QString fieldName = rest.left(end - 1);
    const int index = FFieldFormats.IndexByName(fieldName);
    const bool existed = index >= 0;
    TInfeedFieldFormat *f = existed ? FFieldFormats.Items(index) : FFieldFormats.Add();
    if (!existed)
      f->SetFieldName(fieldName);
    const QString find = ReadReplacementText(Ini, section, QStringLiteral("TextToFind"));
    const QString with = ReadReplacementText(Ini, section, QStringLiteral("ReplaceWith"));
    const bool ignoreCase = Ini.ReadBool(section, QStringLiteral("IgnoreCase"), false);
    // An equal triple of search text, new text and case flag is taken once, so repeated sections
    // do not apply the same replacement twice.
    if (existed && f->Replacements().ItemExists(find, with, ignoreCase))
      continue;
    TInfeedReplacement *r = f->Replacements().Add();
    r->SetTextToFind(find);
    r->SetReplaceWith(with);
    r->SetIgnoreCase(ignoreCase);
  }

  FCommitAfterDone = Ini.ReadBool(SBase, QStringLiteral("CommitAfterDone"), FCommitAfterDone);
  FCommitRecCount = Ini.ReadInteger(SBase, QStringLiteral("CommitRecCount"), FCommitRecCount);
  FImportRecCount = Ini.ReadInteger(SBase, QStringLiteral("ImportRecCount"), FImportRecCount);
  FErrorLog = Ini.ReadBool(SBase, QStringLiteral("EnableErrorLog"), FErrorLog);
  FErrorLogFileName = Ini.ReadString(SBase, QStringLiteral("ErrorLogFileName"), FErrorLogFileName);
  FRewriteErrorLogFile =
      Ini.ReadBool(SBase, QStringLiteral("RewriteErrorLogFile"), FRewriteErrorLogFile);
  FShowErrorLog = Ini.ReadBool(SBase, QStringLiteral("ShowErrorLog"), FShowErrorLog);
  FImportDestination =
      TInfeedDestination(ReadOrdinal(Ini, SBase, QStringLiteral("ImportDestination"), 5, 0));
  FImportMode = TInfeedMode(ReadOrdinal(Ini, SBase, QStringLiteral("ImportMode"), 6, 0));
  FKeyColumns = SectionKeys(Ini, SKeyColumns);
  // Missing keys do not keep the present value from here on: the two rows go back to -1, empty
  // rows to true and trimming to false.
  FGridCaptionRow = Ini.ReadInteger(SBase, QStringLiteral("GridCaptionRow"), -1);
  FGridStartRow = Ini.ReadInteger(SBase, QStringLiteral("GridStartRow"), -1);
  FImportEmptyRows = Ini.ReadBool(SBase, QStringLiteral("ImportEmptyRows"), true);
  FAutoTrimValue = Ini.ReadBool(SBase, QStringLiteral("AutoTrimValue"), false);
}

void TInfeed3::WriteReaderSettings(TCustomIniFile &Ini) {
  WriteText(Ini, SBase, QStringLiteral("FileName"), FFileName);

  Ini.EraseSection(SMap);
  for (const QString &line : FMap)
    WriteText(Ini, SMap, MapLineName(line), MapLineValue(line));

  const TInfeedFormatSettings &s = FFormats.Settings();
  // A null QChar would otherwise become a one-character string holding U+0000; an empty text is
  // written in its place.
  auto separator = [](QChar c) { return c.isNull() ? QString() : QString(c); };
  WriteText(Ini, SFormats, QStringLiteral("DecimalSeparator"), separator(s.DecimalSeparator));
  WriteText(Ini, SFormats, QStringLiteral("ThousandSeparator"), separator(s.ThousandSeparator));
  WriteText(Ini, SFormats, QStringLiteral("ShortDateFormat"), s.ShortDateFormat);
  WriteText(Ini, SFormats, QStringLiteral("LongDateFormat"), s.LongDateFormat);
  WriteText(Ini, SFormats, QStringLiteral("ShortTimeFormat"), s.ShortTimeFormat);
  WriteText(Ini, SFormats, QStringLiteral("LongTimeFormat"), s.LongTimeFormat);
  WriteList(Ini, STrue, FFormats.BooleanTrue());
  WriteList(Ini, SFalse, FFormats.BooleanFalse());
  WriteList(Ini, SNulls, FFormats.NullValues());

  for (int i = 0; i < FFieldFormats.Count(); ++i) {
    const TInfeedFieldFormat &f = *FFieldFormats.Items(i);
    const QString section = SDataFormats + f.FieldName();
    // The whole 64-bit value: a generator may start beyond 2^31.
    Ini.WriteString(section, QStringLiteral("GeneratorValue"), QString::number(f.GeneratorValue()));
    Ini.WriteInteger(section, QStringLiteral("GeneratorStep"), f.GeneratorStep());
    WriteText(Ini, section, QStringLiteral("ConstantValue"), f.ConstantValue());
    WriteText(Ini, section, QStringLiteral("NullValue"), f.NullValue());
    WriteText(Ini, section, QStringLiteral("DefaultValue"), f.DefaultValue());
    WriteText(Ini, section, QStringLiteral("LeftQuote"), f.LeftQuote());
    WriteText(Ini, section, QStringLiteral("RightQuote"), f.RightQuote());
    // Enums are stored by ordinal, so reordering their members would change the meaning of files
    // already saved.
    Ini.WriteInteger(section, QStringLiteral("QuoteAction"), f.QuoteAction());
    Ini.WriteInteger(section, QStringLiteral("CharCase"), f.CharCase());
    Ini.WriteInteger(section, QStringLiteral("CharSet"), f.CharSet());
    Ini.WriteInteger(section, QStringLiteral("Function"), f.Functions());
    for (int n = 0; n < f.Replacements().Count(); ++n) {
      const TInfeedReplacement &r = *f.Replacements().Items(n);
      // Gives names such as REPLACEMENTS_PRICE_0. The number has to stay last, since the loader
      // finds the field name by cutting trailing digits and one more character.
      const QString rs =
          WideFormatText(QStringLiteral("%s_%d"), {SReplacements + f.FieldName().toUpper(), n});
      WriteText(Ini, rs, QStringLiteral("TextToFind"), r.TextToFind());
      WriteText(Ini, rs, QStringLiteral("ReplaceWith"), r.ReplaceWith());
      // The hexadecimal copies go beside the plain texts and hold two digits per character, so
      // blanks and control characters survive the INI format in them; ReadReplacementText chooses
      // between the two.
      Ini.WriteString(rs, QStringLiteral("TextToFindHex"), StrToHexText(r.TextToFind()));
      Ini.WriteString(rs, QStringLiteral("ReplaceWithHex"), StrToHexText(r.ReplaceWith()));
      Ini.WriteBool(rs, QStringLiteral("IgnoreCase"), r.IgnoreCase());
    }
  }

  Ini.WriteBool(SBase, QStringLiteral("CommitAfterDone"), FCommitAfterDone);
  Ini.WriteInteger(SBase, QStringLiteral("CommitRecCount"), FCommitRecCount);
  Ini.WriteInteger(SBase, QStringLiteral("ImportRecCount"), FImportRecCount);
  Ini.WriteBool(SBase, QStringLiteral("EnableErrorLog"), FErrorLog);
  WriteText(Ini, SBase, QStringLiteral("ErrorLogFileName"), FErrorLogFileName);
  Ini.WriteBool(SBase, QStringLiteral("RewriteErrorLogFile"), FRewriteErrorLogFile);
  Ini.WriteBool(SBase, QStringLiteral("ShowErrorLog"), FShowErrorLog);
  Ini.WriteInteger(SBase, QStringLiteral("ImportDestination"), int(FImportDestination));
  Ini.WriteInteger(SBase, QStringLiteral("ImportMode"), int(FImportMode));
  WriteList(Ini, SKeyColumns, FKeyColumns);
  Ini.WriteInteger(SBase, QStringLiteral("GridCaptionRow"), FGridCaptionRow);
  Ini.WriteInteger(SBase, QStringLiteral("GridStartRow"), FGridStartRow);
  Ini.WriteBool(SBase, QStringLiteral("ImportEmptyRows"), FImportEmptyRows);
  Ini.WriteBool(SBase, QStringLiteral("AutoTrimValue"), FAutoTrimValue);
}
