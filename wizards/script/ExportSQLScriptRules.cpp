/*
 * Holds the rules of a script export that need neither a form nor a connection: destination
 * indexes become dialects and options, names become file names, and a template file keeps the
 * choices. Most destination functions take the position in the caption list, 0 to 5;
 * MultiInsertSupported takes the script type. MyScriptStart and MyScriptEnd are a pair: the first
 * saves sql_mode in a variable that the second reads, so both must run in one session. The
 * template reader and writer use the same keys and must change together.
 */
#include "wizards/script/ExportSQLScriptRules.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QStringList ScriptDestinationCaptions() {
  // The position in this list is the index that the functions below compare with, so an item put
  // between the others would shift the meaning of those numbers.
  return {QStringLiteral("DB2"),    QStringLiteral("InterBase/Firebird"),
          QStringLiteral("MS SQL"), QStringLiteral("MySQL"),
          QStringLiteral("Oracle"), QStringLiteral("PostgreSQL")};
}

TDataScriptType ScriptTypeOfDestination(int destination) {
  switch (destination) {
  case 0:
    return dstDB2;
  case 1:
    return dstIB;
  case 2:
    return dstMS;
  case 4:
    return dstOra;
  case 5:
    return dstPg;
  // MySQL, index 3, has no case of its own: it comes here together with -1 or any index past 5.
  default:
    return dstMy;
  }
}

bool SchemaNameUsed(int destination) {
  return destination != 1 && destination != 3;
}

bool MultiInsertSupported(TDataScriptType type) {
  return type != dstIB && type != dstOra;
}

bool BlobFileOffered(int destination) {
  return destination != 3 && destination != 5;
}

TBlobChoice SuggestedBlobChoice(int destination, TBlobChoice current) {
  // A chosen bcStrings does not stay as bcFile does: with strings set for MySQL (3), a move to
  // Oracle (4) gives bcNone.
  if (current == bcFile)
    return current;
  return destination == 2 || destination == 3 || destination == 5 ? bcStrings : bcNone;
}

QString BlobAsStringsCaption(int destination, int defaultDestination, const QString &formCaption) {
  if (destination == 1 || destination == 4)
    return Msg("sBlobAsStrings", "&Extract BLOB fields as strings (may corrupt your data)");
  if (destination == 3 || destination == 5)
    return formCaption;
  // Indexes 0 and 2 come this far, and for them the caption depends on defaultDestination, not on
  // the destination chosen.
  if (defaultDestination == 2)
    return Msg("sBlobAndBinaryAsStringsNR", "&Extract BLOB and binary fields as strings");
  return Msg("sBlobAsStringsNR", "&Extract BLOB fields as strings (not recommended)");
}

QString NewScriptTableName(int destination, const QString &schema, const QString &table) {
  const QString t = table.trimmed();
  const QString s = schema.trimmed();
  if (!SchemaNameUsed(destination) || s.isEmpty())
    return t;
  return s + QLatin1Char('.') + t;
}

QString ProposedScriptFileName(const QString &folder, const QString &schema, const QString &table) {
  const QString raw = schema.isEmpty() ? table : schema + QLatin1Char('_') + table;
  static const QString bad = QStringLiteral("\":/\\?*[]<>|\r\n");
  QString name;
  // True while the last character written stands for a whole run, so that "a: b" gives "a b.sql"
  // with one blank.
  bool blank = false;
  for (const QChar c : raw) {
    if (bad.contains(c) || c == u' ') {
      if (!blank)
        name += u' ';
      blank = true;
      continue;
    }
    name += c;
    blank = false;
  }
  name += QStringLiteral(".sql");
  if (folder.isEmpty())
    return name;
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

TScriptProgress ScriptProgressSteps(int recordCount) {
  TScriptProgress p;
  // A negative count is taken as none and gives step 1 and maximum 1. The one added to the
  // quotient is for the step sent after the last row: 250 records go by 10 and give 250 / 10 + 1 =
  // 26.
  const int count = qMax(0, recordCount);
  p.Step = count <= 100 ? 1 : count <= 1000 ? 10 : 100;
  p.Maximum = count / p.Step + 1;
  return p;
}

namespace {

// Every column of a table: those that * leaves out (invisible ones) named
// after it.
QString AllColumnsOf(const QString &quotedTable, const QStringList &invisibleColumns) {
  // MySQL takes a bare * only as the first item of a select list, so the named columns have to
  // follow it.
  QString columns = QStringLiteral("*");
  for (const QString &column : invisibleColumns)
    columns += QStringLiteral(", ") + column;
  // Both texts go in with one call of arg, which does not look for place markers in what it
  // inserts: a column with %2 in its name stays as it is.
  return QStringLiteral("SELECT %1 FROM %2").arg(columns, quotedTable);
}

} // namespace

QString MyScriptDataSQL(const QString &quotedTable, const QString &query,
                        const QStringList &invisibleColumns) {
  if (!quotedTable.isEmpty())
    return AllColumnsOf(quotedTable, invisibleColumns);
  return query;
}

QString MyScriptStructureSQL(const QString &quotedTable, const QString &query,
                             const QStringList &invisibleColumns) {
  if (!quotedTable.isEmpty())
    return AllColumnsOf(quotedTable, invisibleColumns) + QStringLiteral(" LIMIT 0");
  // the query keeps its own clauses (a LIMIT, an ORDER BY, a literal that
  // reads " LIMIT "): only the outer statement asks for no rows
  QString inner = query;
  // A semicolon inside the brackets of a derived table is a syntax error; several may end a query,
  // with blanks between them.
  while (!inner.isEmpty() && (inner.back().isSpace() || inner.back() == u';'))
    inner.chop(1);
  // The line break before the bracket ends a "-- " comment on the query's last line, which would
  // otherwise swallow the bracket and the LIMIT 0.
  return QStringLiteral("SELECT * FROM (%1\n) AS q LIMIT 0").arg(inner);
}

QString ScriptTableDefinitionText(const QString &definition, TDataScriptType type,
                                  const QString &commitStatement) {
  QString text = definition;
  while (!text.isEmpty() && (text.back().isSpace()))
    text.chop(1);
  // A definition of blanks alone counts as none: no commit and no line breaks are added, and
  // MyScriptStart tests for just this empty text.
  if (text.isEmpty())
    return text;
  // the commit on a line of its own after the definition's last line
  if (type == dstIB || type == dstMy)
    text += kCrLf + commitStatement.trimmed();
  return text + kCrLf + kCrLf;
}

namespace {

// Changes one mode and keeps the rest of sql_mode. To add it, NULLIF turns an empty sql_mode into
// NULL, which CONCAT_WS skips, so no comma leads. To remove it, commas are put around the list so
// that the name matches whole wherever it stands: "ANSI_QUOTES,NO_BACKSLASH_ESCAPES" becomes
// ",ANSI_QUOTES," and TRIM leaves "ANSI_QUOTES".
QString NotationStatement(TMySqlEscapeMode mode) {
  // no backslash in either: they read alike in both notations
  return (mode == emNoBackslashEscapes
              ? QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, "
                               "''), 'NO_BACKSLASH_ESCAPES');")
              : QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', "
                               "@@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','));")) +
         kCrLf + kCrLf;
}

} // namespace

QString MyScriptStart(const QString &definitionText, TMySqlEscapeMode definitionMode) {
  // Saved before the first change, or MyScriptEnd would give back a mode that the script itself
  // had set.
  QString text = QStringLiteral("SET @saved_sql_mode = @@SESSION.sql_mode;") + kCrLf;
  if (!definitionText.isEmpty() && definitionMode == emNoBackslashEscapes)
    text += NotationStatement(emNoBackslashEscapes) + definitionText;
  // Either way the rows after this text find backslash notation. A definition without backslash
  // escapes stands before this statement, under a notation of its own; any other stands after it.
  text += NotationStatement(emBackslashEscapes);
  if (definitionMode != emNoBackslashEscapes)
    text += definitionText;
  return text;
}

QString MyScriptEnd() {
  return QStringLiteral("SET SESSION sql_mode = @saved_sql_mode;") + kCrLf;
}

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kDest = QStringLiteral("Dest");
const QString kBlob = QStringLiteral("Blob");
const QString kFields = QStringLiteral("Fields");
const QString kOptions = QStringLiteral("Options");
const QString kFinish = QStringLiteral("Finish");
} // namespace

TSQLScriptTemplate ReadSQLScriptTemplate(const QString &fileName) {
  TMemIniFile ini(fileName);
  TSQLScriptTemplate t;
  t.Server = ini.ReadInteger(kGeneral, QStringLiteral("Server"), 0);
  t.CreateTable = ini.ReadBool(kGeneral, QStringLiteral("CreateTable"), false);
  t.SaveToFile = ini.ReadBool(kDest, QStringLiteral("SaveToFile"), false);
  if (t.SaveToFile)
    t.FileName = ini.ReadString(kDest, QStringLiteral("FileName"), QString());
  t.Charset = ini.ReadInteger(kDest, QStringLiteral("Charset"), 0);
  t.TableName = ini.ReadString(kDest, QStringLiteral("TableName"), QString());
  t.Schema = ini.ReadString(kDest, QStringLiteral("Schema"), QString());
  // The spelling of this key, like CommitAfterBock and CloseAfterComplite below, is part of the
  // file format: with another one, the values in saved templates would not be found.
  t.DontExtractBlob = ini.ReadBool(kBlob, QStringLiteral("DontExtarctBlob"), false);
  t.BlobAsString = ini.ReadBool(kBlob, QStringLiteral("ExtrBlobAsString"), true);
  t.BlobIntoFile = ini.ReadBool(kBlob, QStringLiteral("ExtrBlobIntoFile"), false);
  if (t.BlobIntoFile) {
    t.BlobFile = ini.ReadString(kBlob, QStringLiteral("BlobFile"), QString());
    t.Compress = ini.ReadBool(kBlob, QStringLiteral("Compress"), false);
    if (t.Compress)
      t.CompressLevel = ini.ReadInteger(kBlob, QStringLiteral("CompressLevel"), 0);
    t.ArrayIntoFile = ini.ReadBool(kBlob, QStringLiteral("ArrayIntoFile"), false);
  }
  // Only the fields there: a count of 2000000000 costs nothing.
  const TCountedIdents fields =
      CountedIdents(ini, kFields, QStringLiteral("Count"), QStringLiteral("Field"), QString());
  for (const QString &ident : fields.Idents)
    t.Fields << ini.ReadString(kFields, ident, QString());
  if (fields.Damaged)
    t.DamagedSections << kFields;
  t.ReplaceNonPrint = ini.ReadBool(kOptions, QStringLiteral("ReplaceNonPrint"), false);
  t.QuoteIdentifiers = ini.ReadBool(kOptions, QStringLiteral("QuoteIdentifiers"), true);
  t.Block = ini.ReadInteger(kOptions, QStringLiteral("Block"), 500);
  t.CommitAfterBlock = ini.ReadBool(kOptions, QStringLiteral("CommitAfterBock"), false);
  // Tells a stored 0 from a missing key, as both read as 0 in the next line.
  t.HasExtractForVersion = ini.ValueExists(kOptions, QStringLiteral("ExtractForVersionIndex"));
  t.ExtractForVersionIndex = ini.ReadInteger(kOptions, QStringLiteral("ExtractForVersionIndex"), 0);
  t.LoadIntoEditor = ini.ReadBool(kFinish, QStringLiteral("LoadIntoEditor"), true);
  t.CloseAfterComplete = ini.ReadBool(kFinish, QStringLiteral("CloseAfterComplite"), false);
  return t;
}

void WriteSQLScriptTemplate(const QString &fileName, const TSQLScriptTemplate &t) {
  const QString fileWriteError = Msg("sFileWriteError", "File write error!");
  // The old content has to go before the file is opened as an ini file, or keys not written this
  // time would stay, such as BlobFile once BlobIntoFile is off, or Field5 of a longer list.
  if (QFile::exists(fileName) && !QFile::remove(fileName))
    throw Exception(fileWriteError);
  TMemIniFile ini(fileName);
  ini.WriteInteger(kGeneral, QStringLiteral("Server"), t.Server);
  ini.WriteBool(kGeneral, QStringLiteral("CreateTable"), t.CreateTable);
  ini.WriteBool(kDest, QStringLiteral("SaveToFile"), t.SaveToFile);
  if (t.SaveToFile)
    ini.WriteString(kDest, QStringLiteral("FileName"), t.FileName);
  ini.WriteInteger(kDest, QStringLiteral("Charset"), t.Charset);
  ini.WriteString(kDest, QStringLiteral("TableName"), t.TableName);
  ini.WriteString(kDest, QStringLiteral("Schema"), t.Schema);
  ini.WriteBool(kBlob, QStringLiteral("DontExtarctBlob"), t.DontExtractBlob);
  ini.WriteBool(kBlob, QStringLiteral("ExtrBlobAsString"), t.BlobAsString);
  ini.WriteBool(kBlob, QStringLiteral("ExtrBlobIntoFile"), t.BlobIntoFile);
  if (t.BlobIntoFile) {
    ini.WriteString(kBlob, QStringLiteral("BlobFile"), t.BlobFile);
    ini.WriteBool(kBlob, QStringLiteral("Compress"), t.Compress);
    if (t.Compress)
      ini.WriteInteger(kBlob, QStringLiteral("CompressLevel"), t.CompressLevel);
    ini.WriteBool(kBlob, QStringLiteral("ArrayIntoFile"), t.ArrayIntoFile);
  }
  ini.WriteInteger(kFields, QStringLiteral("Count"), int(t.Fields.size()));
  for (int i = 0; i < t.Fields.size(); ++i)
    ini.WriteString(kFields, QStringLiteral("Field%1").arg(i), t.Fields[i]);
  ini.WriteBool(kOptions, QStringLiteral("ReplaceNonPrint"), t.ReplaceNonPrint);
  ini.WriteBool(kOptions, QStringLiteral("QuoteIdentifiers"), t.QuoteIdentifiers);
  ini.WriteInteger(kOptions, QStringLiteral("Block"), t.Block);
  ini.WriteBool(kOptions, QStringLiteral("CommitAfterBock"), t.CommitAfterBlock);
  if (t.HasExtractForVersion)
    ini.WriteInteger(kOptions, QStringLiteral("ExtractForVersionIndex"), t.ExtractForVersionIndex);
  ini.WriteBool(kFinish, QStringLiteral("LoadIntoEditor"), t.LoadIntoEditor);
  ini.WriteBool(kFinish, QStringLiteral("CloseAfterComplite"), t.CloseAfterComplete);
  try {
    ini.UpdateFile();
  } catch (const std::exception &) {
    throw Exception(fileWriteError);
  }
  // Covers a write that ends without an exception but leaves no file.
  if (!QFile::exists(fileName))
    throw Exception(fileWriteError);
}
