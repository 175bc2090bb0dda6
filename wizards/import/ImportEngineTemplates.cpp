// The engine's template files (".imt"): the current layout with one section
// for the engine and one each for its formats, options and field formats,
// and the older FIRST_STEP .. LAST_STEP layout, which is only read.

#include "wizards/import/ImportEngine.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Names the engine's own section and prefixes the other sections of the current layout.
// LoadTemplateFile also recognizes the layout by it, so with another text here the templates
// already saved would no longer be accepted.
const QString kRoot = QStringLiteral("Import");

// Sub("Options") gives the section Import\Options. The nesting exists in the section names alone;
// to the ini file these are flat, unrelated sections.
QString Sub(const QString &name) {
  return kRoot + QLatin1Char('\\') + name;
}

// What the file's reader trims from both ends of a value: blanks and
// control characters.
bool Trimmed(QChar c) {
  // The first test takes the blank and all control characters below it, tabs and line breaks
  // included; isSpace adds the Unicode spaces above that range, such as the no-break space.
  return c.unicode() <= u' ' || c.isSpace();
}

// A list as one text: entries separated by commas, an entry that holds a
// blank or control character, a comma or a quote in double quotes with
// inner quotes doubled.
QString CommaText(const QStringList &list) {
  QStringList parts;
  for (const QString &item : list) {
    // An empty entry is quoted as well, so that a list with one empty entry (a pair of quotes)
    // stays distinct from an empty list (no text at all).
    const bool quote = item.isEmpty() || std::any_of(item.begin(), item.end(), Trimmed) ||
                       item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"'));
    // The entries a, b c and d"e become a,"b c","d""e". FromCommaText undoes exactly this form, so
    // the two have to change together.
    parts << (quote ? QLatin1Char('"') +
                          QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                          QLatin1Char('"')
                    : item);
  }
  return parts.join(QLatin1Char(','));
}

// The inverse of CommaText. Each pass of the outer loop reads one entry, quoted or plain, and
// leaves i on the comma behind it or at the end of the text.
QStringList FromCommaText(const QString &text) {
  QStringList list;
  // Without this test the loop below would run once for an empty text and give a list with one
  // empty entry.
  if (text.isEmpty())
    return list;
  int i = 0;
  const int n = int(text.size());
  // The bound includes n, so a trailing comma yields a last empty entry: for "a," the first pass
  // ends on the comma at 1, i becomes 2, which equals n, and the second pass adds the empty entry.
  while (i <= n) {
    QString item;
    if (i < n && text[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('"')) {
          // Two quotes in a row inside a quoted entry stand for one quote character; a single one
          // closes the entry.
          if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      // Text between the closing quote and the next comma is skipped, not added to the entry.
      while (i < n && text[i] != QLatin1Char(','))
        ++i;
    } else {
      while (i < n && text[i] != QLatin1Char(','))
        item += text[i++];
    }
    list << item;
    // Steps over the comma. After the last entry i is already n, so this moves it to n + 1 and
    // ends the loop.
    ++i;
  }
  return list;
}

// The reader takes a value in quotes (or with blanks or control characters
// around it) apart, so such a value goes in one more pair of quotes.
void WriteText(TCustomIniFile &ini, const QString &section, const QString &key,
               const QString &value) {
  // A value that starts and ends with the same quote character gets an outer pair too: "a" is
  // written as ""a"", the reader takes off one pair and "a" is left. CommaText often produces such
  // values, for instance when its first and last entries are both quoted. A lone quote character
  // is no pair and goes out as it is.
  const bool wrap = !value.isEmpty() &&
                    (Trimmed(value.front()) || Trimmed(value.back()) ||
                     ((value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                      value.back() == value.front() && value.size() >= 2));
  ini.WriteString(section, key, wrap ? QLatin1Char('"') + value + QLatin1Char('"') : value);
}

// A text of several lines kept whole: its lines as one comma text.
QString LinesText(const QString &text) {
  // Line ends are brought to a bare line feed first, otherwise each entry would keep a carriage
  // return at its end. Texts read back therefore have line feeds only.
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // An empty text splits into one empty line and is stored as a pair of quotes, not as an empty
  // value.
  return CommaText(t.split(QLatin1Char('\n')));
}

// The inverse of LinesText, except that the line ends come back as line feeds whatever they were
// before.
QString FromLinesText(const QString &text) {
  return FromCommaText(text).join(QLatin1Char('\n'));
}

// The name tables are indexed by the numeric value of their enumeration when writing, and
// NameIndex casts the position found back when reading. Their order must follow the enumeration; a
// name moved or inserted out of step would store one setting under the name of another.
const char *const kModes[] = {"InsertAll",      "InsertNew", "Update",
                              "UpdateOrInsert", "Delete",    "DeleteOrInsert"};
const char *const kModeTypes[] = {"imtUniversal", "imtBatchInsert", "imtSingleCommands"};
const char *const kCommitTypes[] = {"ctCommitWhenDone", "ctCommitEachBlock", "ctCommitManually"};
const char *const kAddTypes[] = {"Append", "Insert"};
const char *const kQuoteActions[] = {"qaNone", "qaAdd", "qaRemove"};
const char *const kCharCases[] = {"iccNone", "iccUpper", "iccLower", "iccUpperFirst",
                                  "iccUpperFirstWord"};
const char *const kCharSets[] = {"icsNone", "icsAnsi", "icsOem"};
// The DBF character sets by their names, in the order of TDBFCharSet.
const char *const kDBFCharsets[] = {
    "dcsNone", "dcsLatin1", "dcsArmscii8", "dcsAscii", "dcsCp850", "dcsCp852", "dcsCp866",
    "dcsCp1250", "dcsCp1251", "dcsCp1256", "dcsCp1257", "dcsDec8", "dcsGeostd8", "dcsGreek",
    "dcsHebrew", "dcsHp8", "dcsKeybcs2", "dcsKoi8r", "dcsKoi8u", "dcsLatin2", "dcsLatin5",
    "dcsLatin7", "dcsMacce", "dcsMacroman", "dcsSwe7", "dcsUtf8", "dcsLatin3", "dcsLatin4",
    "dcsLatin6", "dcsLatin8", "dcsIso8859_5", "dcsIso8859_6", "dcsCp1026", "dcsCp1254",
    "dcsCp1255", "dcsCp1258", "dcsCp437", "dcsCp500", "dcsCp737", "dcsCp855", "dcsCp856",
    "dcsCp857", "dcsCp860", "dcsCp862", "dcsCp863", "dcsCp864", "dcsCp865", "dcsCp869",
    "dcsCp874", "dcsCp875", "dcsIceland", "dcsBig5", "dcsKSC5601", "dcsEUC", "dcsGB2312",
    "dcsSJIS_0208", "dcsLatin9", "dcsLatin13", "dcsCp1252", "dcsCp1253", "dcsCp775", "dcsCp858"};
// WriteTemplate indexes the table with the character set unchecked, so a missing name would mean a
// read past its end. The assertion compares the counts only; the order still has to be kept by
// hand.
static_assert(std::size(kDBFCharsets) == DBFCharSetCount);

// Gives the position of a name in its table, letter case ignored, and falls back to current. With
// kModes, "update" gives 2, "5" gives 5, and "6", "abc" or an empty text give current, so the
// result fits the enumeration whenever current does.
template <size_t N> int NameIndex(const char *const (&names)[N], const QString &text, int current) {
  for (size_t i = 0; i < N; ++i)
    if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
      return int(i);
  bool ok = false;
  // A number is accepted in place of a name, but only within the table; an empty or non-numeric
  // text fails the conversion and leaves ok false.
  const int n = text.toInt(&ok);
  return ok && n >= 0 && n < int(N) ? n : current;
}

// A flag as the template keeps it: "True" or "False". Reading takes either
// name in any letter case, or a number (0 is false); anything else keeps
// the current value.
void WriteFlag(TCustomIniFile &ini, const QString &section, const QString &key, bool value) {
  ini.WriteString(section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool ReadFlag(TCustomIniFile &ini, const QString &section, const QString &key, bool current) {
  // A missing key reads as an empty text, which is neither a name nor a number and so ends at the
  // current value in the last line.
  const QString text = ini.ReadString(section, key, QString()).trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? n != 0 : current;
}

// Reads a character stored as its decimal UTF-16 code, 44 for a comma. A blank used as a separator
// survives as 32, where as plain text the reader would trim it away. A missing key, or a code
// outside 0 to 65535, keeps the current character.
QChar CodeChar(TCustomIniFile &ini, const QString &section, const char *key, QChar current) {
  const int code = ini.ReadInteger(section, QLatin1String(key), current.unicode());
  return code >= 0 && code <= 0xFFFF ? QChar(char16_t(code)) : current;
}

// Text to a character by the older layout's rule: empty keeps the current
// one, one character gives itself, "#n" gives code n, else current.
QChar TextChar(const QString &text, QChar current) {
  if (text.isEmpty())
    return current;
  // Tested before the "#n" form, so that a single "#" means itself. "#9" goes on to the next
  // branch and gives the tab, while "#x" has no number and keeps the current character.
  if (text.size() == 1)
    return text[0];
  if (text.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    const int code = text.mid(1).toInt(&ok);
    if (ok && code >= 0 && code <= 0xFFFF)
      return QChar(char16_t(code));
  }
  return current;
}

// The "name=value" lines of a section, in file order.
QStringList SectionLines(TCustomIniFile &ini, const QString &section) {
  // The list class of the ini reader is turned into a QStringList here, so the callers work with
  // Qt types only.
  TStringList lines;
  ini.ReadSectionValues(section, &lines);
  QStringList out;
  for (int i = 0; i < lines.Count(); ++i)
    out << lines.Get(i);
  return out;
}

// The counterpart of SectionLines that returns the key names alone. It is used where the keys form
// a list: numbered items, SQL lines, or entries whose key is itself the value.
QStringList SectionKeys(TCustomIniFile &ini, const QString &section) {
  TStringList keys;
  ini.ReadSection(section, &keys);
  QStringList out;
  for (int i = 0; i < keys.Count(); ++i)
    out << keys.Get(i);
  return out;
}

} // namespace

// Every exception from building or writing the file ends here as false, without its reason. True
// means that nothing was raised and that a file of this name exists afterwards.
bool TImportEngine::SaveTemplateFile(const QString &FileName) const {
  try {
    // The ini object works in memory: WriteTemplate changes only that copy, and nothing reaches
    // the disk before UpdateFile. If writing a setting raises, the file is left as it was.
    TMemIniFile ini(FileName, TEncoding::UTF8());
    ini.SetEncoding(TEncoding::UTF8());
    WriteTemplate(ini);
    ini.UpdateFile();
  } catch (...) {
    return false;
  }
  return QFileInfo(FileName).isFile();
}

// Writes the settings that ReadTemplate reads, under the same keys, so a new setting needs a line
// in both. Texts go through WriteText, which protects them from the reader's trimming and
// unquoting; numbers are written directly. RewriteErrorLogFile has no key in this layout.
void TImportEngine::WriteTemplate(TCustomIniFile &ini) const {
  const QString &s = kRoot;
  WriteText(ini, s, QStringLiteral("ImportType"), QLatin1String(ImportTypeName(FImportType)));
  WriteText(ini, s, QStringLiteral("FileName"), FFileName);
  // The cast keeps the code positive where char is signed: a character with code 167 is held as
  // -89 there and would otherwise be written as a negative number.
  ini.WriteInteger(s, QStringLiteral("Delimiter"), quint8(FDelimiter));
  ini.WriteInteger(s, QStringLiteral("Quote"), quint8(FQuote));
  ini.WriteInteger(s, QStringLiteral("XLSSkipCols"), XLSSkipCols);
  ini.WriteInteger(s, QStringLiteral("XLSSkipRows"), XLSSkipRows);
  WriteText(ini, s, QStringLiteral("AccessSourceType"),
            AccessSourceType == isSQL ? QStringLiteral("isSQL") : QStringLiteral("isTable"));
  WriteText(ini, s, QStringLiteral("AccessTableName"), AccessTableName);
  WriteText(ini, s, QStringLiteral("AccessSQL"), CommaText(AccessSQL));
  // Both keys get the one shared count, so the two agree in every template written here.
  ini.WriteInteger(s, QStringLiteral("TXTSkipLines"), FTextSkipLines);
  ini.WriteInteger(s, QStringLiteral("CSVSkipLines"), FTextSkipLines);
  WriteFlag(ini, s, QStringLiteral("DBFSkipDeleted"), DBFSkipDeleted);
  WriteText(ini, s, QStringLiteral("DBFCharset"), QLatin1String(kDBFCharsets[int(DBFCharset)]));
  ini.WriteInteger(s, QStringLiteral("HTMLSkipLines"), HTMLSkipLines);
  ini.WriteInteger(s, QStringLiteral("HTMLTableNumber"), HTMLTableNumber);
  ini.WriteInteger(s, QStringLiteral("XMLDocSkipLines"), XMLDocSkipLines);
  WriteText(ini, s, QStringLiteral("XMLDocXPath"), XMLDocXPath);
  WriteText(ini, s, QStringLiteral("XMLDocDataLocation"),
            XMLDocDataLocation == tlSubNodes ? QStringLiteral("tlSubNodes")
                                             : QStringLiteral("tlAttributes"));
  ini.WriteInteger(s, QStringLiteral("XlsxSkipLines"), XlsxSkipLines);
  WriteText(ini, s, QStringLiteral("XlsxSheetName"), XlsxSheetName);
  ini.WriteInteger(s, QStringLiteral("DocxSkipLines"), DocxSkipLines);
  ini.WriteInteger(s, QStringLiteral("DocxTableNumber"), DocxTableNumber);
  ini.WriteInteger(s, QStringLiteral("ODSSkipLines"), ODSSkipLines);
  WriteText(ini, s, QStringLiteral("ODSSheetName"), ODSSheetName);
  ini.WriteInteger(s, QStringLiteral("ODTSkipLines"), ODTSkipLines);
  WriteText(ini, s, QStringLiteral("ODTSheetName"), ODTSheetName);
  // The map's lines hold "=" and may hold commas or blanks, so the whole list is packed into a
  // single value instead of one key for each line.
  WriteText(ini, s, QStringLiteral("Map"), CommaText(FMap));
  WriteText(ini, s, QStringLiteral("ImportModeType"), QLatin1String(kModeTypes[FImportModeType]));

  const QString f = Sub(QStringLiteral("Formats"));
  const TInfeedFormatSettings &fs = FFormats.Settings;
  // Separators are stored as character codes, the form CodeChar reads.
  ini.WriteInteger(f, QStringLiteral("DecimalSeparator"), fs.DecimalSeparator.unicode());
  ini.WriteInteger(f, QStringLiteral("ThousandSeparator"), fs.ThousandSeparator.unicode());
  WriteText(ini, f, QStringLiteral("ShortDateFormat"), fs.ShortDateFormat);
  WriteText(ini, f, QStringLiteral("LongDateFormat"), fs.LongDateFormat);
  ini.WriteInteger(f, QStringLiteral("DateSeparator"), fs.DateSeparator.unicode());
  WriteText(ini, f, QStringLiteral("ShortTimeFormat"), fs.ShortTimeFormat);
  WriteText(ini, f, QStringLiteral("LongTimeFormat"), fs.LongTimeFormat);
  ini.WriteInteger(f, QStringLiteral("TimeSeparator"), fs.TimeSeparator.unicode());
  // Every line of the lists is kept (the list as one comma text).
  WriteText(ini, f, QStringLiteral("BooleanTrue"), LinesText(FFormats.BooleanTrue));
  WriteText(ini, f, QStringLiteral("BooleanFalse"), LinesText(FFormats.BooleanFalse));
  WriteText(ini, f, QStringLiteral("NullValues"), LinesText(FFormats.NullValues));

  const QString o = Sub(QStringLiteral("Options"));
  const TImportOptions &op = FOptions;
  ini.WriteInteger(o, QStringLiteral("CommitRecCount"), op.CommitRecCount);
  WriteFlag(ini, o, QStringLiteral("ImportAllRecords"), op.ImportAllRecords);
  ini.WriteInteger(o, QStringLiteral("ImportRecCount"), op.ImportRecCount);
  WriteFlag(ini, o, QStringLiteral("EnableSQLLog"), op.EnableSQLLog);
  WriteText(ini, o, QStringLiteral("SQLLogFileName"), op.SQLLogFileName);
  // Stored by name, so a template doesn't depend on the numeric values of the enumeration. The
  // value is used as an index without a check and must lie within the table.
  WriteText(ini, o, QStringLiteral("ImportMode"), QLatin1String(kModes[int(op.ImportMode)]));
  WriteText(ini, o, QStringLiteral("AddType"), QLatin1String(kAddTypes[int(op.AddType)]));
  WriteText(ini, o, QStringLiteral("KeyColumns"), CommaText(op.KeyColumns()));
  WriteText(ini, o, QStringLiteral("CommitType"), QLatin1String(kCommitTypes[op.CommitType]));
  WriteFlag(ini, o, QStringLiteral("RollbackOnError"), op.RollbackOnError);
  WriteFlag(ini, o, QStringLiteral("KeepIdentity"), op.KeepIdentity);
  WriteFlag(ini, o, QStringLiteral("KeepNulls"), op.KeepNulls);
  WriteFlag(ini, o, QStringLiteral("FireTrigger"), op.FireTrigger);
  WriteText(ini, o, QStringLiteral("BulkFileName"), op.BulkFileName);
  WriteText(ini, o, QStringLiteral("BulkTerminator"), op.BulkTerminator);

  // The field formats: the list section and every item's sections are
  // written anew, so no item of an earlier save stays behind.
  const QString ff = Sub(QStringLiteral("FieldFormats"));
  TStringList sections;
  // The section names are collected before the first one is erased, so the loop runs over a fixed
  // list while the file's own sections change.
  ini.ReadSections(&sections);
  // The prefix test covers the list section, each item's section and the replacement sections
  // below the items, since all their names start with Import\FieldFormats.
  for (int i = 0; i < sections.Count(); ++i)
    if (sections.Get(i).startsWith(ff, Qt::CaseInsensitive))
      ini.EraseSection(sections.Get(i));
  for (int i = 0; i < FFieldFormats.Count(); ++i) {
    const TInfeedFieldFormat *x = FFieldFormats.Items(i);
    const QString item = ff + QStringLiteral("\\Item") + QString::number(i);
    // The list section holds one key for each item, whose value is the full name of the item's
    // section. ReadTemplate follows these values and does not build the names itself.
    WriteText(ini, ff, QStringLiteral("Item") + QString::number(i), item);
    WriteText(ini, item, QStringLiteral("FieldName"), x->FieldName());
    // Written as text because the value is wider than the int that the integer calls of this file
    // work with; ReadTemplate converts it with toLongLong.
    WriteText(ini, item, QStringLiteral("GeneratorValue"), QString::number(x->GeneratorValue()));
    ini.WriteInteger(item, QStringLiteral("GeneratorStep"), x->GeneratorStep());
    WriteText(ini, item, QStringLiteral("ConstantValue"), x->ConstantValue());
    WriteText(ini, item, QStringLiteral("NullValue"), x->NullValue());
    WriteText(ini, item, QStringLiteral("DefaultValue"), x->DefaultValue());
    WriteText(ini, item, QStringLiteral("LeftQuote"), x->LeftQuote());
    WriteText(ini, item, QStringLiteral("RightQuote"), x->RightQuote());
    WriteText(ini, item, QStringLiteral("QuoteAction"),
              QLatin1String(kQuoteActions[x->QuoteAction()]));
    WriteText(ini, item, QStringLiteral("CharCase"), QLatin1String(kCharCases[x->CharCase()]));
    WriteText(ini, item, QStringLiteral("CharSet"), QLatin1String(kCharSets[x->CharSet()]));
    // Replacements repeat the same scheme one level down: the second replacement of the first
    // field is in Import\FieldFormats\Item0\Replacements\Item1 and is listed under the key Item1
    // of its parent section.
    const QString reps = item + QStringLiteral("\\Replacements");
    for (int r = 0; r < x->Replacements().Count(); ++r) {
      const TInfeedReplacement *rep = x->Replacements().Items(r);
      const QString rs = reps + QStringLiteral("\\Item") + QString::number(r);
      WriteText(ini, reps, QStringLiteral("Item") + QString::number(r), rs);
      WriteText(ini, rs, QStringLiteral("TextToFind"), rep->TextToFind());
      WriteText(ini, rs, QStringLiteral("ReplaceWith"), rep->ReplaceWith());
      WriteFlag(ini, rs, QStringLiteral("IgnoreCase"), rep->IgnoreCase());
    }
  }
}

void TImportEngine::LoadTemplateFile(const QString &FileName) {
  // Tested before the ini object is created, so a missing file is reported by name and not as a
  // file of the wrong kind.
  if (!QFileInfo(FileName).isFile())
    throw Exception(GetMessageStringFmt(QStringLiteral("sFileNotFound"),
                                        QStringLiteral("File %s not found"), {FileName}));
  TMemIniFile ini(FileName, TEncoding::UTF8());
  // The copy starts with this engine's present settings, because both readers fall back on the
  // present value for many missing keys. If a reader raises halfway, the half-read copy is
  // discarded with the exception.
  TImportEngine copy;
  copy.Assign(*this);
  // The section names alone decide the layout; no version number is read. FIRST_STEP is looked for
  // first, and a file with neither section is refused.
  if (ini.SectionExists(QStringLiteral("FIRST_STEP")))
    copy.ReadLegacyTemplate(ini);
  else if (ini.SectionExists(kRoot))
    copy.ReadTemplate(ini);
  else
    throw Exception(ImportMessage("sWrongImportTemplate", "The file is no import template."));
  // The password of the file being imported is never taken from a template.
  copy.AccessPassword = AccessPassword;
  // The only step that changes this engine, reached when the whole template has been read without
  // an exception.
  Assign(copy);
}

// Fills the engine from the current layout. Most settings pass their present value as the default,
// so a key missing from the template leaves them alone; the SQL text, the map, the key columns and
// the field formats are replaced in any case. It can raise partway, which is why LoadTemplateFile
// calls it on a copy.
void TImportEngine::ReadTemplate(TCustomIniFile &ini) {
  const QString &s = kRoot;
  auto str = [&](const QString &sec, const char *key, const QString &cur) {
    return ini.ReadString(sec, QLatin1String(key), cur);
  };
  auto num = [&](const QString &sec, const char *key, int cur) {
    return ini.ReadInteger(sec, QLatin1String(key), cur);
  };
  // The type decides how every other setting is read: a template whose
  // type is no type of this wizard is refused, not opened on another type.
  const QString typeName = str(s, "ImportType", QString());
  // Gives -1 for an unknown name and for a missing key. The branches below tell the two apart: a
  // missing or blank type keeps the present one, any other unknown text raises.
  const int type = ImportTypeFromName(typeName);
  if (type >= 0)
    FImportType = TImportType(type);
  else if (!typeName.trimmed().isEmpty())
    throw Exception(GetMessageStringFmt(QStringLiteral("sUnknownTemplateImportType"),
                                        QStringLiteral("The template's import type %s is unknown."),
                                        {typeName}));
  FFileName = str(s, "FileName", FFileName);
  // Turns the stored code back into a char: 167 gives the same character that was written, also
  // where char is signed.
  FDelimiter = char(num(s, "Delimiter", quint8(FDelimiter)));
  FQuote = char(num(s, "Quote", quint8(FQuote)));
  XLSSkipCols = num(s, "XLSSkipCols", XLSSkipCols);
  XLSSkipRows = num(s, "XLSSkipRows", XLSSkipRows);
  // The empty default marks a missing key, which keeps the present source type. Any text other
  // than isSQL selects the table.
  const QString src = str(s, "AccessSourceType", QString());
  if (!src.isEmpty())
    AccessSourceType =
        src.compare(QLatin1String("isSQL"), Qt::CaseInsensitive) == 0 ? isSQL : isTable;
  AccessTableName = str(s, "AccessTableName", AccessTableName);
  // The default is empty and not the present text, so a template without this key clears the SQL.
  AccessSQL = FromCommaText(str(s, "AccessSQL", QString()));
  // Both keys fill the one shared count. The CSV key is read second and wins where the two differ;
  // if it is missing, its default is the count just read from the TXT key.
  FTextSkipLines = num(s, "TXTSkipLines", FTextSkipLines);
  FTextSkipLines = num(s, "CSVSkipLines", FTextSkipLines);
  DBFSkipDeleted = ReadFlag(ini, s, QStringLiteral("DBFSkipDeleted"), DBFSkipDeleted);
  DBFCharset =
      TDBFCharSet(NameIndex(kDBFCharsets, str(s, "DBFCharset", QString()), int(DBFCharset)));
  HTMLSkipLines = num(s, "HTMLSkipLines", HTMLSkipLines);
  HTMLTableNumber = num(s, "HTMLTableNumber", HTMLTableNumber);
  XMLDocSkipLines = num(s, "XMLDocSkipLines", XMLDocSkipLines);
  XMLDocXPath = str(s, "XMLDocXPath", XMLDocXPath);
  // Follows the same rule as the Access source type: a missing key changes nothing, and any text
  // but tlSubNodes means attributes.
  const QString loc = str(s, "XMLDocDataLocation", QString());
  if (!loc.isEmpty())
    XMLDocDataLocation = loc.compare(QLatin1String("tlSubNodes"), Qt::CaseInsensitive) == 0
                             ? tlSubNodes
                             : tlAttributes;
  XlsxSkipLines = num(s, "XlsxSkipLines", XlsxSkipLines);
  XlsxSheetName = str(s, "XlsxSheetName", XlsxSheetName);
  DocxSkipLines = num(s, "DocxSkipLines", DocxSkipLines);
  DocxTableNumber = num(s, "DocxTableNumber", DocxTableNumber);
  ODSSkipLines = num(s, "ODSSkipLines", ODSSkipLines);
  ODSSheetName = str(s, "ODSSheetName", ODSSheetName);
  ODTSkipLines = num(s, "ODTSkipLines", ODTSkipLines);
  ODTSheetName = str(s, "ODTSheetName", ODTSheetName);
  // A map belongs to its template as a whole: without the key it becomes empty, and no lines of an
  // earlier map are mixed in.
  FMap = FromCommaText(str(s, "Map", QString()));
  FImportModeType =
      TImportModeType(NameIndex(kModeTypes, str(s, "ImportModeType", QString()), FImportModeType));

  const QString f = Sub(QStringLiteral("Formats"));
  TInfeedFormatSettings &fs = FFormats.Settings;
  fs.DecimalSeparator = CodeChar(ini, f, "DecimalSeparator", fs.DecimalSeparator);
  fs.ThousandSeparator = CodeChar(ini, f, "ThousandSeparator", fs.ThousandSeparator);
  fs.DateSeparator = CodeChar(ini, f, "DateSeparator", fs.DateSeparator);
  fs.TimeSeparator = CodeChar(ini, f, "TimeSeparator", fs.TimeSeparator);
  fs.ShortDateFormat = str(f, "ShortDateFormat", fs.ShortDateFormat);
  fs.LongDateFormat = str(f, "LongDateFormat", fs.LongDateFormat);
  fs.ShortTimeFormat = str(f, "ShortTimeFormat", fs.ShortTimeFormat);
  fs.LongTimeFormat = str(f, "LongTimeFormat", fs.LongTimeFormat);
  // The three lists are read only if their key exists. A missing key would otherwise read as an
  // empty text and wipe the present list, whereas a stored empty list is meant to replace it.
  if (ini.ValueExists(f, QStringLiteral("BooleanTrue")))
    FFormats.BooleanTrue = FromLinesText(str(f, "BooleanTrue", QString()));
  if (ini.ValueExists(f, QStringLiteral("BooleanFalse")))
    FFormats.BooleanFalse = FromLinesText(str(f, "BooleanFalse", QString()));
  if (ini.ValueExists(f, QStringLiteral("NullValues")))
    FFormats.NullValues = FromLinesText(str(f, "NullValues", QString()));

  const QString o = Sub(QStringLiteral("Options"));
  TImportOptions &op = FOptions;
  op.CommitRecCount = num(o, "CommitRecCount", op.CommitRecCount);
  op.ImportAllRecords = ReadFlag(ini, o, QStringLiteral("ImportAllRecords"), op.ImportAllRecords);
  op.ImportRecCount = num(o, "ImportRecCount", op.ImportRecCount);
  op.EnableSQLLog = ReadFlag(ini, o, QStringLiteral("EnableSQLLog"), op.EnableSQLLog);
  op.SQLLogFileName = str(o, "SQLLogFileName", op.SQLLogFileName);
  // An unknown or missing name keeps the present mode, so the cast gets no position outside the
  // table.
  op.ImportMode =
      TInfeedMode(NameIndex(kModes, str(o, "ImportMode", QString()), int(op.ImportMode)));
  op.AddType = TInfeedAddType(NameIndex(kAddTypes, str(o, "AddType", QString()), int(op.AddType)));
  // The list goes through the setter, which restores the sorting and drops duplicates even if the
  // template was edited by hand. A missing key leaves no key columns.
  op.SetKeyColumns(FromCommaText(str(o, "KeyColumns", QString())));
  op.CommitType =
      TCommitType(NameIndex(kCommitTypes, str(o, "CommitType", QString()), op.CommitType));
  op.RollbackOnError = ReadFlag(ini, o, QStringLiteral("RollbackOnError"), op.RollbackOnError);
  op.KeepIdentity = ReadFlag(ini, o, QStringLiteral("KeepIdentity"), op.KeepIdentity);
  op.KeepNulls = ReadFlag(ini, o, QStringLiteral("KeepNulls"), op.KeepNulls);
  op.FireTrigger = ReadFlag(ini, o, QStringLiteral("FireTrigger"), op.FireTrigger);
  op.BulkFileName = str(o, "BulkFileName", op.BulkFileName);
  op.BulkTerminator = str(o, "BulkTerminator", op.BulkTerminator);

  const QString ff = Sub(QStringLiteral("FieldFormats"));
  // Field formats are rebuilt from the template and not merged. Without this the items would be
  // added to those copied from the engine, and a field could end up with two formats.
  FFieldFormats.Clear();
  // The keys only give the order of the items; their values name the sections to read. Below,
  // defaults are fixed values and not present ones, since each item is new.
  for (const QString &key : SectionKeys(ini, ff)) {
    const QString item = ini.ReadString(ff, key, QString());
    TInfeedFieldFormat *x = FFieldFormats.Add();
    x->SetFieldName(str(item, "FieldName", QString()));
    // A text that is no number gives 0, the same as a missing key.
    x->SetGeneratorValue(str(item, "GeneratorValue", QStringLiteral("0")).toLongLong());
    x->SetGeneratorStep(num(item, "GeneratorStep", 0));
    x->SetConstantValue(str(item, "ConstantValue", QString()));
    x->SetNullValue(str(item, "NullValue", QString()));
    x->SetDefaultValue(str(item, "DefaultValue", QString()));
    x->SetLeftQuote(str(item, "LeftQuote", QString()));
    x->SetRightQuote(str(item, "RightQuote", QString()));
    // The fallback 0 is the first name of the table, here qaNone; the letter case and character
    // set below fall back to iccNone and icsNone in the same way.
    x->SetQuoteAction(
        TQuoteAction(NameIndex(kQuoteActions, str(item, "QuoteAction", QString()), 0)));
    x->SetCharCase(TInfeedCharCase(NameIndex(kCharCases, str(item, "CharCase", QString()), 0)));
    x->SetCharSet(TInfeedCharSet(NameIndex(kCharSets, str(item, "CharSet", QString()), 0)));
    const QString reps = item + QStringLiteral("\\Replacements");
    for (const QString &rkey : SectionKeys(ini, reps)) {
      const QString rs = ini.ReadString(reps, rkey, QString());
      TInfeedReplacement *r = x->Replacements().Add();
      r->SetTextToFind(str(rs, "TextToFind", QString()));
      r->SetReplaceWith(str(rs, "ReplaceWith", QString()));
      r->SetIgnoreCase(ReadFlag(ini, rs, QStringLiteral("IgnoreCase"), false));
    }
  }
}

// Reads the step-based layout, in which numbers stand where the current layout has names. Field
// rules are applied to formats that already exist and none are created, so the field list must be
// loaded before the template; rules for other fields are passed over.
void TImportEngine::ReadLegacyTemplate(TCustomIniFile &ini) {
  const QString first = QStringLiteral("FIRST_STEP");
  FFileName = ini.ReadString(first, QStringLiteral("FileName"), QString());
  // The stored number follows the older numbering, so it is translated and not cast. The type has
  // to be known before the switch below, which picks the sections to read by it.
  FImportType = LegacyImportType(ini.ReadInteger(first, QStringLiteral("ImportType"), 0));

  // Takes a section's "name=value" lines as they stand for the map, since the older layout keeps
  // one line for each mapped field.
  auto mapFrom = [&](const char *section) { FMap = SectionLines(ini, QLatin1String(section)); };
  switch (FImportType) {
  case itACCDB:
  case itMDB: {
    const QString a = QStringLiteral("ACCESS_OPTIONS");
    // 0, also the value for a missing key, means a table; any other number means SQL. Only the
    // setting that belongs to the chosen source is then read.
    AccessSourceType = ini.ReadInteger(a, QStringLiteral("SourceType"), 0) == 0 ? isTable : isSQL;
    if (AccessSourceType == isSQL) {
      AccessSQL.clear();
      const QString sql = QStringLiteral("ACCESS_SQL");
      // Each key of the section holds one line of the statement, and the lines are joined in the
      // order of the keys.
      for (const QString &key : SectionKeys(ini, sql))
        AccessSQL << ini.ReadString(sql, key, QString());
    } else {
      AccessTableName = ini.ReadString(a, QStringLiteral("TableName"), QString());
    }
    mapFrom("ACCESS_MAP");
    break;
  }
  case itTXT:
    mapFrom("TXT_MAP");
    FTextSkipLines =
        ini.ReadInteger(QStringLiteral("ASCII_OPTIONS"), QStringLiteral("SkipLines"), 0);
    break;
  case itCSV: {
    const QString c = QStringLiteral("CSV_OPTIONS");
    // Without a stored delimiter the list separator of the format settings applies, or a comma if
    // that is the null character.
    const QChar list = ListSeparatorChar().isNull() ? QLatin1Char(',') : ListSeparatorChar();
    // A delimiter can be stored as a character or as a code: "#9" gives the tab. A longer text
    // that is no valid code keeps the present delimiter.
    FDelimiter = char(TextChar(ini.ReadString(c, QStringLiteral("Delimiter"), QString(list)),
                               QLatin1Char(FDelimiter))
                          .unicode());
    FQuote = char(TextChar(ini.ReadString(c, QStringLiteral("Quote"), QStringLiteral("\"")),
                           QLatin1Char(FQuote))
                      .unicode());
    FTextSkipLines = ini.ReadInteger(c, QStringLiteral("SkipLines"), 0);
    mapFrom("CSV_MAP");
    break;
  }
  case itXLS:
    mapFrom("XLS_MAP");
    XLSSkipCols = ini.ReadInteger(QStringLiteral("XLS_OPTIONS"), QStringLiteral("SkipCols"), 0);
    XLSSkipRows = ini.ReadInteger(QStringLiteral("XLS_OPTIONS"), QStringLiteral("SkipRows"), 0);
    break;
  case itDBF:
    DBFSkipDeleted =
        ini.ReadBool(QStringLiteral("DBF_OPTIONS"), QStringLiteral("SkipDeleted"), DBFSkipDeleted);
    mapFrom("DBF_MAP");
    break;
  default:
    break;
  }

  const QString b = QStringLiteral("BASE_FORMATS");
  TInfeedFormatSettings &fs = FFormats.Settings;
  // The present separator serves twice, as the default for a missing key and as the fallback for a
  // text TextChar can't turn into a character.
  auto sep = [&](const char *key, QChar &target) {
    target = TextChar(ini.ReadString(b, QLatin1String(key), QString(target)), target);
  };
  sep("DecimalSeparator", fs.DecimalSeparator);
  sep("ThousandSeparator", fs.ThousandSeparator);
  sep("DateSeparator", fs.DateSeparator);
  sep("TimeSeparator", fs.TimeSeparator);
  fs.ShortDateFormat = ini.ReadString(b, QStringLiteral("ShortDateFormat"), fs.ShortDateFormat);
  fs.LongDateFormat = ini.ReadString(b, QStringLiteral("LongDateFormat"), fs.LongDateFormat);
  fs.ShortTimeFormat = ini.ReadString(b, QStringLiteral("ShortTimeFormat"), fs.ShortTimeFormat);
  fs.LongTimeFormat = ini.ReadString(b, QStringLiteral("LongTimeFormat"), fs.LongTimeFormat);
  // In these sections the key itself is the text and its value is ignored. Only the first key is
  // taken, and an empty or missing section leaves the present text.
  auto firstKey = [&](const char *section, QString &target) {
    const QStringList keys = SectionKeys(ini, QLatin1String(section));
    if (!keys.isEmpty())
      target = keys.first();
  };
  firstKey("BOOLEAN_TRUE", FFormats.BooleanTrue);
  firstKey("BOOLEAN_FALSE", FFormats.BooleanFalse);
  firstKey("NULL_VALUES", FFormats.NullValues);

  // Field rules are spread over sections that carry the field name in their own name, so all
  // sections are listed and picked by prefix.
  TStringList sections;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const QString name = sections.Get(i);
    const int at = name.indexOf(QLatin1String("DATA_FORMATS_"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
      // 13 is the length of DATA_FORMATS_, so DATA_FORMATS_PRICE gives the field PRICE.
      const QString field = name.mid(at + 13);
      for (int k = 0; k < FFieldFormats.Count(); ++k) {
        TInfeedFieldFormat *x = FFieldFormats.Items(k);
        // Field names are compared without letter case. The loop has no break, so every format
        // with that name receives the values; a key missing from the section keeps what the format
        // has.
        if (x->FieldName().compare(field, Qt::CaseInsensitive) != 0)
          continue;
        x->SetGeneratorValue(
            ini.ReadInteger(name, QStringLiteral("GeneratorValue"), int(x->GeneratorValue())));
        x->SetGeneratorStep(
            ini.ReadInteger(name, QStringLiteral("GeneratorStep"), x->GeneratorStep()));
        x->SetConstantValue(
            ini.ReadString(name, QStringLiteral("ConstantValue"), x->ConstantValue()));
        x->SetNullValue(ini.ReadString(name, QStringLiteral("NullValue"), x->NullValue()));
        x->SetDefaultValue(ini.ReadString(name, QStringLiteral("DefaultValue"), x->DefaultValue()));
        x->SetLeftQuote(ini.ReadString(name, QStringLiteral("LeftQuote"), x->LeftQuote()));
        x->SetRightQuote(ini.ReadString(name, QStringLiteral("RightQuote"), x->RightQuote()));
        // The clamps here and below hold a stored number within the enumeration before the cast: 7
        // becomes 2 and -1 becomes 0. Unlike NameIndex, a number out of range moves to the nearest
        // bound instead of keeping the present value.
        x->SetQuoteAction(TQuoteAction(std::clamp(
            ini.ReadInteger(name, QStringLiteral("QuoteAction"), x->QuoteAction()), 0, 2)));
        x->SetCharCase(TInfeedCharCase(
            std::clamp(ini.ReadInteger(name, QStringLiteral("CharCase"), x->CharCase()), 0, 4)));
        x->SetCharSet(TInfeedCharSet(
            std::clamp(ini.ReadInteger(name, QStringLiteral("CharSet"), x->CharSet()), 0, 2)));
      }
    } else if (name.startsWith(QLatin1String("REPLACEMENTS_"), Qt::CaseInsensitive)) {
      // Walks back over the running number at the end of the section name. For
      // REPLACEMENTS_NAME_12 it stops at the underscore at position 17, and the field is the 4
      // characters from position 13, NAME. Digits within the field survive, since the underscore
      // stops the walk: REPLACEMENTS_F1_0 gives F1.
      int end = name.size() - 1;
      while (end >= 13 && name[end].isDigit())
        --end;
      const QString field = name.mid(13, end - 13);
      for (int k = 0; k < FFieldFormats.Count(); ++k) {
        TInfeedFieldFormat *x = FFieldFormats.Items(k);
        if (x->FieldName().compare(field, Qt::CaseInsensitive) != 0)
          continue;
        TInfeedReplacement *r = x->Replacements().Add();
        r->SetTextToFind(ini.ReadString(name, QStringLiteral("TextToFind"), QString()));
        r->SetReplaceWith(ini.ReadString(name, QStringLiteral("ReplaceWith"), QString()));
        r->SetIgnoreCase(ini.ReadBool(name, QStringLiteral("IgnoreCase"), false));
      }
    }
  }

  const QString last = QStringLiteral("LAST_STEP");
  TImportOptions &op = FOptions;
  // No commit type is read from this layout, so it is set to block commits whatever the engine had
  // before; CommitRecCount below then gives the block size.
  op.CommitType = ctCommitEachBlock;
  // These defaults are fixed numbers, so a missing key resets the count instead of keeping the
  // present one.
  op.CommitRecCount = ini.ReadInteger(last, QStringLiteral("CommitRecCount"), 100);
  op.ImportRecCount = ini.ReadInteger(last, QStringLiteral("ImportRecCount"), 0);
  op.RewriteErrorLogFile =
      ini.ReadBool(last, QStringLiteral("RewriteErrorLogFile"), op.RewriteErrorLogFile);
  op.EnableSQLLog = ini.ReadBool(last, QStringLiteral("EnableSQLLog"), false);
  // The default name differs from the import.sql that new options start with, so a template
  // without this key ends up with importlog.sql.
  op.SQLLogFileName =
      ini.ReadString(last, QStringLiteral("SQLLogFileName"), QStringLiteral("importlog.sql"));
  // The bounds match the six modes and, below, the two add types; a missing key keeps the present
  // value.
  op.ImportMode = TInfeedMode(
      std::clamp(ini.ReadInteger(last, QStringLiteral("ImportMode"), int(op.ImportMode)), 0, 5));
  op.AddType = TInfeedAddType(
      std::clamp(ini.ReadInteger(last, QStringLiteral("AddType"), int(op.AddType)), 0, 1));
  // The column names are the keys of the section. The section is tested first, so a template
  // without it keeps the present key columns, while an empty section clears them.
  if (ini.SectionExists(QStringLiteral("KeyColumns")))
    op.SetKeyColumns(SectionKeys(ini, QStringLiteral("KeyColumns")));
}
