/*
 * Generates a PHP page that lists the rows of one SELECT and lets a visitor view, add, edit and
 * delete records, together with a config file for the logins and a folder of icons. Execute drives
 * it: the statement is opened for no rows, Analyse turns its fields into FFields, key fields and
 * post names, and the Write methods emit the page through one writer. The emitted PHP functions
 * call one another by name, so a renamed one changes in every method that writes a call.
 * PhpLiteral, HtmlText and Quoted fit a text to the place it lands in: a PHP string, HTML or SQL.
 */
#include "wizards/script/MySQLExportPHPPage.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/SqlParser.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/storage/Charsets.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"
#include "sqllang/SimpleSqlParser.h"
#include "sqllang/SqlTextRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <argon2.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Names both the folder that WriteIcons creates and the one in the image addresses of the list;
// the two must agree or the icons do not load.
const QString kImages = QStringLiteral("vantix_php_images");

// Cuts blanks, semicolons and control characters from the end only: "SELECT 1 ; " becomes "SELECT
// 1". The statement is later put into brackets as a derived table, where a closing semicolon is a
// syntax error.
QString Trimmed(const QString &sql) {
  QString s = sql;
  while (!s.isEmpty() && (s.back().isSpace() || s.back() == u';' || s.back() < u' '))
    s.chop(1);
  return s;
}

} // namespace

QStringList ShowPageNavCaptions() {
  return {QStringLiteral("On top and bottom"), QStringLiteral("On top only"),
          QStringLiteral("On bottom only"), QStringLiteral("Never")};
}

QStringList TableFuncCaptions() {
  return {QStringLiteral("Viewing records"), QStringLiteral("Adding records"),
          QStringLiteral("Editing records"), QStringLiteral("Deleting records")};
}

QStringList SecurityTypeCaptions() {
  return {QStringLiteral("No security"), QStringLiteral("Use MySQL server authorization"),
          QStringLiteral("Use PHP Page authorization")};
}

// --- TPHPPageWriter ---------------------------------------------------------------

TPHPPageWriter::TPHPPageWriter(const QString &AFileName) : FStream(AFileName) {
  if (!FStream.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(AFileName), FStream.errorString()));
}

void TPHPPageWriter::Print(const QString &AValue, int AIndent) {
  // Bytes are compared, not characters, as UTF-8 takes two or more bytes for a character outside
  // ASCII. A short write raises, so Execute does not go on with half a page.
  const QByteArray bytes = (QString(AIndent, u' ') + AValue).toUtf8();
  if (FStream.write(bytes) != bytes.size())
    throw Exception(QStringLiteral("File write error: %1").arg(FStream.errorString()));
}

void TPHPPageWriter::PrintLn(const QString &AValue, int AIndent) {
  Print(AValue + kCrLf, AIndent);
}

void TPHPPageWriter::PHPFmt(const QString &AValue, int AIndent) {
  PrintLn(QStringLiteral("<?php ") + AValue + QStringLiteral(" ?>"), AIndent);
}

void TPHPPageWriter::Close() {
  if (!FStream.isOpen())
    return;
  // Data may still wait in the file's buffer, so a full disk can show as late as this. The result
  // is kept while the file is closed and raised only then. A second call finds the file closed and
  // does nothing.
  const bool flushed = FStream.flush();
  FStream.close();
  if (!flushed)
    throw Exception(QStringLiteral("File write error: %1").arg(FStream.fileName()));
}

// --- TPHPLocalizer ----------------------------------------------------------------

TPHPLocalizer::TPHPLocalizer() {
  FLines = {"Add record=Add record",
            "View record hint=View record",
            "Edit record hint=Edit record",
            "Delete record hint=Delete record",
            "Edit record=Edit record",
            "Delete record=Delete record",
            "Post=Post",
            "Index page=Index Page",
            "Prior record=Prior Record",
            "Next record=Next Record",
            "Prev=Prev",
            "Next=Next",
            "Delete row question=Do you really want to delete row?",
            "Login/Password Invalid=Sorry, the login/password combination you've entered is "
            "invalid",
            "Logout=[ Logout ]"};
  // Sorted by name without regard to case. The lookups go through the lines one by one and do not
  // rely on the order, so SetLines may bring any.
  std::sort(FLines.begin(), FLines.end(), [](const QString &a, const QString &b) {
    return a.section(u'=', 0, 0).compare(b.section(u'=', 0, 0), Qt::CaseInsensitive) < 0;
  });
}

void TPHPLocalizer::SetLines(const QStringList &Value) {
  FLines = Value;
}

QString TPHPLocalizer::Value(const QString &Name) const {
  // The equals sign belongs to the search: without it "Edit record" would also match "Edit record
  // hint". The first line wins when a name stands twice, and a name not found gives an empty text.
  const QString prefix = Name + u'=';
  for (const QString &line : FLines)
    if (line.startsWith(prefix))
      return line.mid(prefix.size());
  return QString();
}

void TPHPLocalizer::SetValue(const QString &Name, const QString &Value) {
  // A name that no line has is ignored, not added.
  const QString prefix = Name + u'=';
  for (QString &line : FLines)
    if (line.startsWith(prefix)) {
      line = prefix + Value;
      return;
    }
}

// --- TCSSOptions ------------------------------------------------------------------

TCSSOptions::TCSSOptions() {
  SetTemplate(csstPlain);
}

void TCSSOptions::Assign(const TCSSOptions &Source) {
  *this = Source;
}

void TCSSOptions::SetTemplate(TCSSTemplate Value) {
  // The same template chosen again changes nothing, so colours edited since then stay. csstCustom
  // only changes the mark and leaves the present colours as they are.
  if (Value == FTemplate)
    return;
  FTemplate = Value;
  if (Value == csstCustom)
    return;
  const RPHPTemplate t = PHPTemplate(Value);
  BackgroundColor = t.RBackgroundColor;
  LinkColor = t.RLinkColor;
  VLinkColor = t.RVLinkColor;
  ALinkColor = t.RALinkColor;
  TextFontColor = t.RDefaultTextColor;
  TextFontName = t.RTextFontName;
  TextFontSize = t.RTextFontSize;
  CaptionsRowBgColor = t.RCaptionsRowBgColor;
  CaptionsRowFontColor = t.RCaptionsRowFontColor;
  TableBgColor = t.RTableBgColor;
  TableFontColor = t.RTableFontColor;
  OddRowBgColor = t.ROddRowBgColor;
}

namespace {
const QString kCSSSection = QStringLiteral("CSSOptions");
struct TColorKey {
  const char *Key;
  quint32 TCSSOptions::*Member;
};
// One table serves saving and loading, so a key reads into the member it was written from. The
// keys are the file format; TableBgColor is the one stored as Even_row-bgcolor.
const TColorKey kColorKeys[] = {
    {"Background-color", &TCSSOptions::BackgroundColor},
    {"Font-color", &TCSSOptions::TextFontColor},
    {"LinkColor", &TCSSOptions::LinkColor},
    {"VLinkColor", &TCSSOptions::VLinkColor},
    {"ALinkColor", &TCSSOptions::ALinkColor},
    {"Caption-bgcolor", &TCSSOptions::CaptionsRowBgColor},
    {"Caption-color", &TCSSOptions::CaptionsRowFontColor},
    {"Table-color", &TCSSOptions::TableFontColor},
    {"Even_row-bgcolor", &TCSSOptions::TableBgColor},
    {"Odd_row-bgcolor", &TCSSOptions::OddRowBgColor},
    {"Border-color", &TCSSOptions::BorderColor},
};
} // namespace

void TCSSOptions::SaveCSSTemplateToFile(const QString &FileName) const {
  // The file holds the scheme alone: nothing of what it held is read in. It
  // is written whole beside its place and takes it only then, so that a
  // write that fails keeps the old file.
  TMemIniFile ini{QString()};
  ini.Rename(FileName, false);
  ini.WriteString(kCSSSection, QStringLiteral("Font-family"), TextFontName);
  // A colour is stored as a signed number: 0xFFFFFFFF goes out as -1, and the cast to quint32 on
  // loading gives the same 32 bits back.
  for (const TColorKey &k : kColorKeys)
    ini.WriteInteger(kCSSSection, QLatin1String(k.Key), int(this->*k.Member));
  ini.UpdateFile();
}

void TCSSOptions::LoadCSSTemplateFromFile(const QString &FileName) {
  TMemIniFile ini(FileName);
  // The present value is the default for its key, here and in the loop, so a file with a few of
  // the keys changes only those.
  TextFontName = ini.ReadString(kCSSSection, QStringLiteral("Font-family"), TextFontName);
  for (const TColorKey &k : kColorKeys)
    this->*k.Member =
        quint32(ini.ReadInteger(kCSSSection, QLatin1String(k.Key), int(this->*k.Member)));
}

// --- password hash ----------------------------------------------------------------

QString PhpPasswordHash(const QString &Password) {
  // The result is an Argon2id hash in its encoded form, which holds the method, the costs and the
  // salt beside the hash. PHP's password_verify takes all of them from this one text; the PHP that
  // runs the page needs Argon2 support for it.
  const QByteArray pass = Password.toUtf8();
  // Four 32-bit numbers make 16 bytes of salt. They are new on each call, so the same password
  // gives a different text every time.
  quint32 salt[4];
  QRandomGenerator::system()->fillRange(salt);
  // Four passes over 65536 KiB, thus 64 MiB, in one lane. password_verify repeats the same work,
  // so higher numbers also make each login on the web server slower.
  constexpr uint32_t t = 4, m = 65536, p = 1;
  constexpr size_t hashLen = 32;
  const size_t encodedLen = argon2_encodedlen(t, m, p, sizeof salt, hashLen, Argon2_id);
  QByteArray encoded(int(encodedLen), '\0');
  if (argon2id_hash_encoded(t, m, p, pass.constData(), size_t(pass.size()), salt, sizeof salt,
                            hashLen, encoded.data(), encodedLen) != ARGON2_OK)
    throw Exception(QStringLiteral("The password cannot be hashed."));
  // encodedLen counts the closing null byte; reading from a plain pointer stops there, so the null
  // does not become part of the text.
  return QString::fromLatin1(encoded.constData());
}

// --- TExportPHPPage ---------------------------------------------------------------

TExportPHPPage::TExportPHPPage() = default;
TExportPHPPage::~TExportPHPPage() = default;

void TExportPHPPage::SetSQL(const QString &Value) {
  // The statement is kept without its closing semicolon, as the methods below put it into brackets
  // or append clauses to it.
  FSQL = Trimmed(Value);
}

void TExportPHPPage::SetFileName(const QString &Value) {
  FFileName = Value;
  // The name without its folder serves the title and the links, which therefore stay relative to
  // wherever the page is put.
  FShortName = QFileInfo(Value.trimmed()).fileName().trimmed();
}

QString TExportPHPPage::ConfigFileName() const {
  if (!FConfigFileName.isEmpty())
    return FConfigFileName;
  // completeBaseName drops only the last suffix: shop.old.php gives shop.old.config.php in the
  // folder of the page.
  const QFileInfo page(FFileName.trimmed());
  return page.dir().filePath(page.completeBaseName() + QStringLiteral(".config.php"));
}

QString TExportPHPPage::PhpLiteral(const QString &Text) {
  QString s = Text;
  // Backslashes come first, or the ones put before the quotes would be doubled too. A
  // single-quoted PHP string expands no $ names and knows only these two escapes, so it's becomes
  // 'it\'s'. Callers that continue a string already open cut the outer quotes off with
  // chopped(1).mid(1).
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'\'', QStringLiteral("\\'"));
  return u'\'' + s + u'\'';
}

QString TExportPHPPage::HtmlText(const QString &Text) {
  // toHtmlEscaped leaves the single quote alone. It is replaced afterwards, because the ampersand
  // of its entity would otherwise be escaped again.
  QString s = Text.toHtmlEscaped();
  s.replace(u'\'', QStringLiteral("&#039;"));
  return s;
}

QString TExportPHPPage::Mark(const TPageField &Field) const {
  // The placeholder fits the form in which the value travels. Bytes come as hex text, which the
  // server turns back. A BIT value comes as decimal text, which a BIT column would take as
  // character bytes without the cast: "5" would be stored as 53.
  if (Field.Binary)
    return QStringLiteral("UNHEX(?)");
  return Field.Bits ? QStringLiteral("CAST(? AS UNSIGNED)") : QStringLiteral("?");
}

bool TExportPHPPage::IsBinary(const QString &Name) const {
  return std::any_of(FFields.begin(), FFields.end(),
                     [&Name](const TPageField &f) { return f.Name == Name && f.Binary; });
}

QString TExportPHPPage::Quoted(const QString &Name) const {
  return QuoteMySqlIdentifier(Name);
}

QString TExportPHPPage::Link(const QString &Query) const {
  // Without a query the link leads to the page itself, which shows the list; Link("a=add") gives
  // shop.php?a=add. The callers escape the result for HTML.
  return Query.isEmpty() ? FShortName : FShortName + u'?' + Query;
}

void TExportPHPPage::L(const QString &Line, int Indent) {
  FWriter->PrintLn(Line, Indent);
}

void TExportPHPPage::Analyse(TDataSet *Query) {
  // the tables the statement reads: one of them makes a table page
  QString selectList, fromText;
  TSqlParser::SplitSelectStatement(FSQL, selectList, fromText);
  TZTableList tables;
  if (!fromText.trimmed().isEmpty())
    TSqlParser::ParseFromClause(fromText, tables);
  // The name stays empty for a join, for a table of another schema and, further down, for a table
  // that the metadata does not know.
  FTableName.clear();
  if (tables.Count() == 1) {
    const TZTableInfo *t = tables.GetItems(0);
    const QString schema = DequoteName(t->NameSpace().trimmed(), u'`');
    if (schema.isEmpty() || schema.compare(FDatabase->SchemaName(), Qt::CaseInsensitive) == 0)
      FTableName = DequoteName(t->TableName().trimmed(), u'`');
  }
  TMyTable *table = nullptr;
  if (!FTableName.isEmpty()) {
    FDatabase->Tables()->RefreshNamesIfNeed();
    table = FDatabase->Tables()->FindByName(FTableName);
    if (table)
      table->RefreshIfNeed();
    else
      FTableName.clear();
  }
  FFields.clear();
  for (int i = 0; i < Query->FieldCount(); ++i) {
    ::TField *f = Query->Fields()->Fields(i);
    TPageField field;
    field.Name = f->FieldName();
    // Texts are edited in a text area: a one-line input drops the line
    // breaks of a value when the form is posted.
    const TFieldType type = f->DataType();
    field.Memo = type == ftString || type == ftWideString || type == ftMemo ||
                 type == ftWideMemo || type == ftFmtMemo;
    // Bytes do not survive a text input: a browser sends its text as
    // characters of the page, without line breaks.
    field.Binary = type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes ||
                   type == ftTypedBinary || type == ftOraBlob;
    if (table) {
      const TMyFields *columns = table->Fields();
      // A field of a table page counts as a column only when the table has one of its name; a
      // computed field finds none and is shown without being posted.
      field.Column = false;
      for (int c = 0; c < columns->Count(); ++c) {
        const TMyField *column = columns->GetItems(c);
        if (column->Name().compare(field.Name, Qt::CaseInsensitive) != 0)
          continue;
        // The server fills generated columns and period columns itself, so they stay out of INSERT
        // and UPDATE as well.
        field.Column = column->GeneratedType() == mgftUnknown && column->RowPeriod() == mrpNone;
        field.Bits = column->FieldType() == myftBit;
        break;
      }
      TMyForeignKeys *keys = table->ForeignKeys();
      for (int k = 0; k < keys->Count(); ++k) {
        const TMyForeignKey *fk = keys->GetItems(k);
        // The place within the key pairs the columns: in a key (a, b) that refers to (x, y), field
        // b stands at 1 and gets y. The first key that holds the field wins.
        const qsizetype at = fk->FieldNames().indexOf(field.Name);
        if (at >= 0 && at < fk->RefFieldNames().size()) {
          field.FKTable = fk->RefTableName();
          field.FKField = fk->RefFieldNames().at(at);
          break;
        }
      }
    }
    FFields << field;
  }
  // the key: the table's primary key when the statement holds all of it,
  // else every field of the statement
  FKeyFields.clear();
  FHasPrimaryKey = false;
  if (table) {
    QStringList primary;
    const TMyFields *all = table->Fields();
    for (int i = 0; i < all->Count(); ++i)
      if (all->GetItems(i)->Flags() & myffPriKey)
        primary << all->GetItems(i)->Name();
    // A table without a primary key has to start as false here: the loop would find no missing
    // column and an empty key would pass for a complete one.
    bool held = !primary.isEmpty();
    for (const QString &p : primary)
      held = held && std::any_of(FFields.begin(), FFields.end(),
                                 [&p](const TPageField &f) { return f.Name == p; });
    if (held) {
      FKeyFields = primary;
      FHasPrimaryKey = true;
    }
  }
  // What serves as the key without a complete primary key: the fields that are columns, or every
  // field when there are none. FHasPrimaryKey stays false, and UPDATE and DELETE then end in LIMIT
  // 1.
  if (FKeyFields.isEmpty())
    for (const TPageField &f : FFields)
      if (f.Column)
        FKeyFields << f.Name;
  if (FKeyFields.isEmpty())
    for (const TPageField &f : FFields)
      FKeyFields << f.Name;
  // Comes last, because the names depend on both FFields and FKeyFields.
  AssignPostNames();
}

// The names under which the forms post the fields and the record's key.
// PHP changes blanks, dots and brackets of a posted name (it reads brackets
// as arrays), and the page posts fields of its own ("sql", "action", the
// token, the login); a key travels as "x" and its field's name, which may
// be another field's name. Such a field posts as "f_" and the hex of its
// UTF-8 bytes; when names still meet, every field does.
void TExportPHPPage::AssignPostNames() {
  // Printable ASCII but for the dot and the brackets: PHP keeps such a name.
  const auto plain = [](const QString &name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
      return c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'.' && c != u'[' && c != u']';
    });
  };
  const QStringList own{QStringLiteral("sql"), QStringLiteral("action"),
                        QStringLiteral("page_token"), QStringLiteral("login"),
                        QStringLiteral("password")};
  const auto encoded = [](const QString &name) {
    return QStringLiteral("f_") + QString::fromLatin1(name.toUtf8().toHex());
  };
  // Gives the names and tells whether they all differ. Take fields id and xid with the key id: the
  // key posts as xid too, so 5 names of the page, 2 fields and 1 key make 8, but only 7 remain
  // without duplicates. The second round then posts f_6964, f_786964 and, for the key, xf_6964,
  // which no longer meet.
  const auto assign = [&](bool all) {
    FPostNames.clear();
    for (const TPageField &f : FFields)
      FPostNames.insert(f.Name,
                        all || !plain(f.Name) || own.contains(f.Name) ? encoded(f.Name) : f.Name);
    QStringList used = own;
    for (const TPageField &f : FFields)
      used << FPostNames.value(f.Name);
    for (const QString &k : FKeyFields)
      used << KeyPostName(k);
    used.removeDuplicates();
    return used.size() == own.size() + FFields.size() + FKeyFields.size();
  };
  if (!assign(false))
    assign(true);
}

QString TExportPHPPage::PostName(const QString &Field) const {
  // The forms and the PHP that reads the post both take their names from here, which keeps the two
  // sides equal.
  return FPostNames.value(Field, Field);
}

QString TExportPHPPage::KeyPostName(const QString &Field) const {
  return QStringLiteral("x") + PostName(Field);
}

// Errors before the try block, such as a folder that cannot be made or a statement the server
// refuses, go out without any event. From there on OnAfterExport gets 1 when page, config file and
// icons are all written, else 0 before the exception goes on to the caller.
void TExportPHPPage::Execute() {
  if (!FDatabase)
    throw Exception(QStringLiteral("Not assigned FDatabase!"));
  const QFileInfo page(FFileName.trimmed());
  // mkdir makes only the last folder of the path; when its parent is missing too, this raises.
  if (!page.dir().exists() && !QDir().mkdir(page.absolutePath()))
    throw Exception(QStringLiteral("Cannot create the folder %1.")
                        .arg(QDir::toNativeSeparators(page.absolutePath())));
  // the structure alone: the statement as a derived table read for no rows
  TZMySqlQuery query;
  query.SetDatabase(FDatabase->Connection());
  query.SetTransaction(FDatabase->Transaction());
  // The line break before the bracket ends a comment on the statement's last line, which would
  // otherwise take the bracket with it.
  query.SetSql(QStringLiteral("SELECT * FROM (%1\n) AS q LIMIT 0").arg(FSQL));
  query.Open();
  Analyse(&query);
  query.Close();
  // An empty choice means every field. It is filled here, so OnBeforeExport and the Write methods
  // already find names in it.
  if (ExportedFields.isEmpty())
    for (const TPageField &f : FFields)
      ExportedFields << f.Name;
  int result = 0;
  try {
    if (OnBeforeExport)
      OnBeforeExport(this);
    FWriter = std::make_unique<TPHPPageWriter>(page.absoluteFilePath());
    WritePage();
    FWriter->Close();
    FWriter.reset();
    WriteConfigFile();
    WriteIcons();
    result = 1;
  } catch (...) {
    // The writer goes before the handler is called, so the handler does not meet the page file
    // still open.
    FWriter.reset();
    if (OnAfterExport)
      OnAfterExport(this, result);
    throw;
  }
  if (OnAfterExport)
    OnAfterExport(this, result);
}

void TExportPHPPage::WriteIcons() {
  const QDir folder(QFileInfo(FFileName.trimmed()).absolutePath());
  const QString images = folder.filePath(kImages);
  struct Icon {
    TTableFunc Func;
    const char *Name;
    bool Table;
  };
  for (const Icon &icon : {Icon{tfViewRec, "phpview.jpg", false}, Icon{tfEditRec, "phpedit.jpg", true},
                           Icon{tfDelRec, "phpdrop.jpg", true}}) {
    // The edit and delete icons belong to table pages only; the view icon is copied for the page
    // of a query too.
    if (!Func(icon.Func) || (icon.Table && IsQuery()))
      continue;
    if (!QDir().mkpath(images))
      throw Exception(QStringLiteral("Cannot create the folder %1.")
                          .arg(QDir::toNativeSeparators(images)));
    const QString target = QDir(images).filePath(QLatin1String(icon.Name));
    QFile::remove(target);
    QFile source(QStringLiteral(":/php/") + QLatin1String(icon.Name));
    QFile out(target);
    // An icon is small enough to stay in the file's buffer: a full disk
    // shows only when it is flushed.
    if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        !WriteWholeBytes(out, source.readAll()) || !FlushWholeFile(out))
      throw Exception(
          QStringLiteral("Cannot write the icon %1. %2").arg(target, out.errorString()));
  }
}

void TExportPHPPage::WriteConfigFile() {
  const QString name = ConfigFileName();
  QFile::remove(name);
  TPHPPageWriter w(name);
  const TPHPPageSecurity &s = Options.Security;
  w.PrintLn(QStringLiteral("<?php"));
  // A line comment of PHP ends at a line break and at "?>": a page called
  // "a?>b.php" would end the code there and show the logins below as text.
  QString shown = FShortName;
  shown.replace(u'\r', u' ')
      .replace(u'\n', u' ')
      .replace(QStringLiteral("?>"), QStringLiteral("? >"));
  w.PrintLn(QStringLiteral("// The logins of %1. Included by the page only: requested itself it "
                           "answers nothing.")
                .arg(shown));
  // get_included_files counts the running script as well: 1 means that this file was requested
  // itself, 2 or more that a page included it. The check stands before the variables, so a direct
  // request ends before they are set.
  w.PrintLn(QStringLiteral("if (count(get_included_files()) < 2) {"));
  w.PrintLn(QStringLiteral("http_response_code(404);"), 4);
  w.PrintLn(QStringLiteral("exit;"), 4);
  w.PrintLn(QStringLiteral("}"));
  // With server authorization each visitor brings a database login, which login() keeps in the
  // session. The two variables are then still written, but empty.
  const bool dbLogin = s.SecurityType != stMySqlAuth;
  w.PrintLn(QStringLiteral("$page_db_login = %1;").arg(PhpLiteral(dbLogin ? s.MySqlLogin : QString())));
  w.PrintLn(
      QStringLiteral("$page_db_password = %1;").arg(PhpLiteral(dbLogin ? s.MySqlPass : QString())));
  if (s.SecurityType == stPhpAuth) {
    w.PrintLn(QStringLiteral("$page_login = %1;").arg(PhpLiteral(s.PhpLogin)));
    // The page login goes into the file as a hash, against which login() checks the password
    // typed.
    w.PrintLn(QStringLiteral("$page_password_hash = %1;").arg(PhpLiteral(PhpPasswordHash(s.PhpPass))));
  }
  // Closed here because Close raises when the last bytes cannot be written; the file's own
  // destructor would pass over that.
  w.Close();
  // only the owner reads the logins
  QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup);
}

void TExportPHPPage::WritePage() {
  WriteHeadCSS();
  // The body calls functions that are written after it. This works because PHP defines the
  // top-level functions of a file before it runs the first line, so none of them may be moved into
  // a condition. The head comes before the body, as it starts the session.
  WriteBody();
  FWriter->PHPStart();
  WriteTokenFuncs();
  WriteConnectFunc();
  WriteGetRecCountFunc();
  WriteSelectFunc();
  WritePageNavFunc();
  WriteRecNavFunc();
  WriteShowRowFunc();
  WriteSelectFKFunc();
  WriteShowRowEditorFunc();
  WriteAddRecFunc();
  WriteViewRecFunc();
  WriteEditRecFunc();
  WriteDeleteRecFunc();
  WriteKeyConditionFunc();
  WriteInsertPost();
  WriteUpdatePost();
  WriteDeletPost();
  // The same condition as for the call in WriteBody, or the page would call a function it does not
  // have.
  if (LoginRequired())
    WriteLoginFunc();
  FWriter->PHPEnd();
}

namespace {

// The font of the style sheet as the page writes it: the letters, digits,
// blanks, quotes and the , . - _ of a list of font families. A font name
// read from a ".ctf" file goes into the page as it stands, and a "<" or a
// "}" in it would end the rule or the style sheet there, or start PHP code
// that the web server runs.
QString CSSFontFamily(const QString &Family) {
  QString s;
  for (const QChar c : Family)
    if (c.isLetterOrNumber() || c == u' ' || c == u',' || c == u'.' || c == u'-' || c == u'_' ||
        c == u'"' || c == u'\'')
      s += c;
  return s;
}

} // namespace

void TExportPHPPage::WriteHeadCSS() {
  // output waits in a buffer, so that a login may still renew the session cookie
  FWriter->PrintLn(QStringLiteral(
      "<?php ob_start(); session_set_cookie_params(['httponly' => true, 'samesite' => 'Strict']); "
      "session_start(); ?>"));
  // The page finds its config file relative to its own folder, so the two can be copied to a
  // server together as long as their places relative to each other stay.
  const QString config =
      QDir(QFileInfo(FFileName.trimmed()).absolutePath()).relativeFilePath(ConfigFileName());
  FWriter->PHPFmt(QStringLiteral("require_once(__DIR__ . '/' . %1);").arg(PhpLiteral(config)));
  const TCSSOptions &c = Options.CSS;
  L("<html>");
  L("<head>");
  L("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");
  L("<title>" + HtmlText(FShortName) + "</title>");
  L("<style type=\"text/css\">");
  L("body {");
  L("background: " + CSSColor(c.BackgroundColor) + ";", 4);
  L("color: " + CSSColor(c.TextFontColor) + ";", 4);
  const QString family = CSSFontFamily(c.TextFontName);
  L("font-family: " + family + ";", 4);
  L(QStringLiteral("font-size: %1pt;").arg(c.TextFontSize), 4);
  if (!c.BackgroundFileName.isEmpty())
    L("background-image: url(" + c.BackgroundFileName + ");", 4);
  L("}");
  L("A:link { color: " + CSSColor(c.LinkColor) + "; }");
  L("A:visited { color: " + CSSColor(c.VLinkColor) + "; }");
  L("A:active { color: " + CSSColor(c.ALinkColor) + "; }");
  // A chained arg call would also replace a place marker inside the family name, but CSSFontFamily
  // lets no percent sign through.
  const QString font =
      QStringLiteral("font-family: %1; font-size: %2pt;").arg(family).arg(c.TextFontSize);
  L(".ThRows {");
  L("background-color: " + CSSColor(c.CaptionsRowBgColor) + ";", 4);
  L("color: " + CSSColor(c.CaptionsRowFontColor) + ";", 4);
  L("font-weight: bold; text-align: center;", 4);
  L(font, 4);
  L("}");
  L(".TrRows {");
  L("background-color: " + CSSColor(c.TableBgColor) + ";", 4);
  L("color: " + CSSColor(c.TableFontColor) + ";", 4);
  L(font, 4);
  L("}");
  L(".TrOdd  {");
  L("background-color: " + CSSColor(c.OddRowBgColor) + ";", 4);
  L("color: " + CSSColor(c.TableFontColor) + ";", 4);
  L(font, 4);
  L("}");
  // The background of the table shows in the gaps between its cells, so with a cell spacing above
  // 0 this colour draws the grid lines.
  L(".TrBC { background-color: " + CSSColor(c.BorderColor) + "; }");
  L("</style>");
  L("</head>");
}

void TExportPHPPage::WriteBody() {
  L("<body>");
  if (LoginRequired()) {
    // Stands before the header lines and before connect(): a visitor who is not logged in gets the
    // form that login() prints, and the request ends there.
    FWriter->PHPFmt(QStringLiteral("if (!login()) exit;"));
    L("<div style=\"float: right\"><a href=\"" + HtmlText(Link("a=logout")) + "\">" +
      HtmlText(Local.Logout()) + "</a></div>");
  }
  for (const QString &line : Header)
    L(line);
  FWriter->PHPStart();
  L("$conn = connect();");
  // Both numbers are divisors in the page's PHP, so zero and negative settings are raised to 1.
  L(QStringLiteral("$showrecs = %1;").arg(qMax(1, Options.RecordsPerPage)));
  L(QStringLiteral("$pagerange = %1;").arg(qMax(1, Options.PageRange)));
  L("$a = isset($_GET['a']) ? (string)$_GET['a'] : '';");
  L("$recid = isset($_GET['recid']) ? intval($_GET['recid']) : 0;");
  L("$page = isset($_GET['page']) ? intval($_GET['page']) : 1;");
  L("if ($page < 1) $page = 1;");
  // A posted change runs before the view is chosen, so the list that follows already shows it.
  // Without a matching token the change is skipped and the page answers as if nothing had been
  // posted.
  L("$sql = isset($_POST['sql']) ? (string)$_POST['sql'] : '';");
  // A change the server refuses ends the request with its reason instead
  // of the page asked for.
  L("$refused = null;");
  L("if ($sql != '' && token_posted()) {");
  L("try {", 2);
  L("switch ($sql) {", 4);
  // Only the operations the page offers get a case, here and in the switch on $a below. Any other
  // posted operation does nothing, and any other $a shows the list.
  if (Editable(tfAddRec))
    L("case 'insert': sql_insert(); break;", 6);
  if (Editable(tfEditRec))
    L("case 'update': sql_update(); break;", 6);
  if (Editable(tfDelRec))
    L("case 'delete': sql_delete(); break;", 6);
  L("}", 4);
  // PDOException and the RuntimeException of posted_file() both derive from Exception, so a
  // statement the server refuses and a file that did not arrive are shown the same way.
  L("} catch (Exception $e) {", 2);
  L("$refused = $e;", 4);
  L("}", 2);
  L("}");
  L("if ($refused !== null) {");
  // The status can still be set this late because ob_start() at the top of the page holds the
  // output back, and with it the headers.
  L("http_response_code(500);", 2);
  L("showrefusal($refused);", 2);
  L("} else {");
  L("switch ($a) {", 2);
  if (Editable(tfAddRec))
    L("case 'add': addrec(); break;", 4);
  if (Func(tfViewRec))
    L("case 'view': viewrec($recid); break;", 4);
  if (Editable(tfEditRec))
    L("case 'edit': editrec($recid); break;", 4);
  if (Editable(tfDelRec))
    L("case 'del': deleterec($recid); break;", 4);
  L("default: select(); break;", 4);
  L("}", 2);
  L("}");
  L("$conn = null;");
  FWriter->PHPEnd();
  for (const QString &line : Footer)
    L(line);
  L("</body>");
  L("</html>");
}

void TExportPHPPage::WriteTokenFuncs() {
  L("// The token of the session that every posted operation carries.");
  L("function page_token()");
  L("{");
  // Made on first use and then kept for the session, so several forms open at once all stay valid.
  // 16 random bytes give 32 hex digits.
  L("if (empty($_SESSION['page_token'])) $_SESSION['page_token'] = bin2hex(random_bytes(16));", 2);
  L("return $_SESSION['page_token'];", 2);
  L("}");
  L("");
  L("function token_posted()");
  L("{");
  // A session that has shown no form has no token yet; the check for empty answers false before
  // hash_equals gets a missing value.
  L("return isset($_POST['page_token']) && !empty($_SESSION['page_token']) &&", 2);
  L("hash_equals($_SESSION['page_token'], (string)$_POST['page_token']);", 4);
  L("}");
  L("");
  L("function token_field()");
  L("{");
  L("echo '<input type=\"hidden\" name=\"page_token\" value=\"' . page_token() . '\">';", 2);
  L("}");
  L("");
  // The server's reason for refusing a change, in the form the program
  // shows a server error; nothing of the connection is in it.
  L("function showrefusal($e)");
  L("{");
  // errorInfo holds the SQLSTATE, the server's error number and its message, in this order. A
  // duplicate key thus reads as ERROR 1062 (23000): and the message. Any other exception has no
  // such array and gives its own message.
  L("$info = $e instanceof PDOException ? $e->errorInfo : null;", 2);
  L("$text = is_array($info) && isset($info[2])", 2);
  L("? 'ERROR ' . $info[1] . ' (' . $info[0] . '): ' . $info[2] : $e->getMessage();", 4);
  L("echo " +
        PhpLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\"><tr><td><a href=\"" +
                   HtmlText(Link()) + "\">" + HtmlText(Local.IndexPage()) +
                   "</a></td></tr></table><hr size=\"1\" noshade>") +
        ";",
    2);
  L("echo '<p><b>' . html($text) . '</b></p>';", 2);
  L("}");
  L("");
  L("function html($value)");
  L("{");
  // With ENT_SUBSTITUTE, bytes that are no valid UTF-8 are replaced one by one; without it the
  // whole value would come back empty. The cast makes an empty text of null.
  L("return htmlspecialchars((string)$value, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteConnectFunc() {
  QString dsn = QStringLiteral("mysql:host=%1;port=%2;dbname=%3")
                    .arg(FDatabase->Host(),
                         FDatabase->Port().isEmpty() ? QStringLiteral("3306") : FDatabase->Port(),
                         FDatabase->SchemaName());
  // Encoding 0 is written as utf8mb4; an encoding that has no server name leaves the charset part
  // out of the DSN.
  const QString charset = FDatabase->ClientEncoding() == 0
                              ? QStringLiteral("utf8mb4")
                              : GetMySqlServerCharsetName(FDatabase->ClientEncoding());
  if (!charset.isEmpty())
    dsn += QStringLiteral(";charset=") + charset;
  L("function page_dsn()");
  L("{");
  L("return " + PhpLiteral(dsn) + ";", 2);
  L("}");
  L("");
  L("function connect()");
  L("{");
  // With server authorization the login comes from the session, where login() put it after a trial
  // connection. Otherwise it comes from the config file, whose variables are global because the
  // page includes it at its top level.
  if (Options.Security.SecurityType == stMySqlAuth)
    L("$conn = new PDO(page_dsn(), $_SESSION['my_user'], $_SESSION['my_pass']);", 2);
  else
    L("$conn = new PDO(page_dsn(), $GLOBALS['page_db_login'], $GLOBALS['page_db_password']);", 2);
  L("$conn->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);", 2);
  // A floating-point value reads with as many digits as tell it from its
  // neighbours: with PHP's default of 14 a DOUBLE was shown rounded, and an
  // edit of any field of its record wrote the rounded value back.
  L("ini_set('precision', '-1');", 2);
  // The server prepares the statements: PDO's own reading of them takes a
  // quote in a quoted name for the start of a string and miscounts the
  // placeholders after it.
  L("$conn->setAttribute(PDO::ATTR_EMULATE_PREPARES, false);", 2);
  L("return $conn;", 2);
  L("}");
  L("");
  // Every statement of the page runs here. PDO still reads a statement for
  // named placeholders and takes a colon followed by a letter, a digit or
  // an underscore for one, inside a quoted name too. A statement with such
  // a colon goes to the server as hex bytes, is prepared there and runs with
  // its values in session variables, which PDO does not read.
  L("function page_query($sql, $params = array())");
  L("{");
  L("global $conn;", 2);
  // A column named a:b is such a case, and so is a time like '12:30' in the statement: both match
  // and take the longer way below.
  L("if (!preg_match('/:[A-Za-z0-9_]/', $sql)) {", 2);
  L("$stmt = $conn->prepare($sql);", 4);
  L("$stmt->execute($params);", 4);
  L("return $stmt;", 4);
  L("}", 2);
  L("$conn->exec('SET @page_sql = 0x' . bin2hex($sql));", 2);
  L("$conn->exec('PREPARE page_stmt FROM @page_sql');", 2);
  L("$vars = array();", 2);
  // Two values give SET @page_p0 = ?, @page_p1 = ? and then EXECUTE page_stmt USING @page_p0,
  // @page_p1. Without values both SET and USING are left out, as neither can stand with an empty
  // list.
  L("for ($i = 0; $i < count($params); ++$i) $vars[] = '@page_p' . $i;", 2);
  L("if (count($vars) > 0) {", 2);
  L("$stmt = $conn->prepare('SET ' . implode(' = ?, ', $vars) . ' = ?');", 4);
  L("$stmt->execute(array_values($params));", 4);
  L("}", 2);
  L("return $conn->query('EXECUTE page_stmt' . (count($vars) > 0 ? ' USING ' . implode(', ', "
    "$vars) : ''));",
    2);
  L("}");
  L("");
}

void TExportPHPPage::WriteGetRecCountFunc() {
  // The rows the statement reads, also for a table: a condition of the
  // statement limits the pages and records as it limits the list.
  const QString sql = QStringLiteral("select count(*) from (%1\n) q").arg(FSQL);
  L("function sql_getrecordcount()");
  L("{");
  L("$res = page_query(" + PhpLiteral(sql) + ");", 2);
  L("$row = $res->fetch(PDO::FETCH_NUM);", 2);
  L("return intval($row[0]);", 2);
  L("}");
  L("");
}

namespace {

// The clauses of the statement itself (those inside brackets do not count):
// a LIMIT of its own, which the page's own LIMIT then goes around, and an
// ORDER BY, which is its last clause when nothing follows it.
struct TOwnClauses {
  bool Limit = false;
  bool OrderBy = false;
  bool OrderByLast = false;
};

TOwnClauses OwnClauses(const QString &Sql) {
  TOwnClauses own;
  TSimpleSqlParser parser;
  parser.SetText(Sql);
  while (parser.NextRec()) {
    const TTokenSection section = parser.Token().Section;
    own.Limit = own.Limit || section == tsLimit;
    own.OrderBy = own.OrderBy || section == tsOrderBy;
    // Overwritten at each section, so after the loop it speaks of the last one: ORDER BY a LIMIT 5
    // ends with OrderBy true and OrderByLast false.
    own.OrderByLast = section == tsOrderBy;
  }
  return own;
}

} // namespace

// The rows of one page in an order that every page and every record
// position shares: the statement's own ORDER BY (a derived table would
// drop it), the table's key after it, else the key alone. Without one,
// the server may give a row on two pages and another on none.
QString TExportPHPPage::PageSelectSQL() const {
  // (each clause on a line of its own: a comment at the end of the
  // statement ends with its line)
  const QString derived = QStringLiteral("SELECT * FROM (%1\n) tbl").arg(FSQL);
  const TOwnClauses own = OwnClauses(FSQL);
  QStringList keys;
  for (const QString &k : FKeyFields)
    keys << Quoted(k);
  const QString order = keys.join(QStringLiteral(", "));
  // With a LIMIT of its own, or with anything after its ORDER BY, the statement cannot be
  // continued at its end. It goes whole into a derived table, and the page's LIMIT is put around
  // it.
  if (own.Limit || (own.OrderBy && !own.OrderByLast) || order.isEmpty())
    return derived + u'\n';
  // On a table page the key is added to the statement's order: ORDER BY name with the key id goes
  // on with a comma and id, which settles the order of rows with equal names. A query keeps its
  // order as written.
  if (own.OrderBy)
    return FSQL + (IsQuery() ? QString() : QStringLiteral("\n, ") + order) + u'\n';
  // For a query the key names are the output columns of the derived table, so the order is put
  // outside it. The closing line break, here as in the other results, keeps a comment at the end
  // of the statement from swallowing the LIMIT that sql_select() appends.
  return (IsQuery() ? derived : FSQL) + QStringLiteral("\nORDER BY ") + order + u'\n';
}

void TExportPHPPage::WriteSelectFunc() {
  const QString sql = PageSelectSQL();
  L("function sql_select($offset, $limit)");
  L("{");
  // a position before the first record reads none, as one past the last does
  L("$offset = intval($offset);", 2);
  // Both values are pasted into the statement as text, so each is made an integer first.
  L("$limit = intval($limit);", 2);
  L("if ($offset < 0 || $limit < 1) return array();", 2);
  L("$res = page_query(" + PhpLiteral(sql) + " . ' LIMIT ' . $offset . ', ' . $limit);", 2);
  L("return $res->fetchAll(PDO::FETCH_ASSOC);", 2);
  L("}");
  L("");
  // the list page
  const bool top = Options.ShowPageNavigation == spnTopAndBottom ||
                   Options.ShowPageNavigation == spnTop;
  const bool bottom = Options.ShowPageNavigation == spnTopAndBottom ||
                      Options.ShowPageNavigation == spnBottom;
  L("function select()");
  L("{");
  L("global $showrecs, $page;", 2);
  L("$count = sql_getrecordcount();", 2);
  // 45 records at 20 a page give 3 pages; page 3 starts at 40 and shows min(60, 45) - 40 = 5 rows.
  // Page 4 would give min(80, 45) - 60 = -15, so no rows are asked for and the list is empty.
  L("$pagecount = intval(ceil($count / $showrecs));", 2);
  L("$startrec = $showrecs * ($page - 1);", 2);
  L("$reccount = min($showrecs * $page, $count) - $startrec;", 2);
  L("$rows = $reccount > 0 ? sql_select($startrec, $reccount) : array();", 2);
  if (top)
    L("showpagenav($page, $pagecount);", 2);
  L(QStringLiteral("echo '<table class=\"TrBC\" border=\"%1\" cellspacing=\"%2\" cellpadding=\"%3\" "
                   "width=\"100%\">';")
        .arg(Options.Border)
        .arg(Options.CellSpacing)
        .arg(Options.CellPadding),
    2);
  QString caption = QStringLiteral("<tr>");
  // One blank caption for each icon column. The three conditions are those of the icon cells below
  // and must stay equal to them, or captions and values shift against each other.
  int funcs = 0;
  if (Func(tfViewRec))
    ++funcs;
  if (Editable(tfEditRec))
    ++funcs;
  if (Editable(tfDelRec))
    ++funcs;
  for (int i = 0; i < funcs; ++i)
    caption += QStringLiteral("<td class=\"ThRows\">&nbsp;</td>");
  for (const QString &f : ExportedFields)
    caption += QStringLiteral("<td class=\"ThRows\">") + HtmlText(f) + QStringLiteral("</td>");
  caption += QStringLiteral("</tr>");
  L("echo " + PhpLiteral(caption) + ";", 2);
  L("foreach ($rows as $i => $row) {", 2);
  // The position in the whole result, counted from 0, not the place on the page. The icon links
  // carry it and sql_select() finds the record by it again, which relies on the order that
  // PageSelectSQL sets.
  L("$recid = $startrec + $i;", 4);
  L("$style = ($recid % 2 == 0) ? 'TrRows' : 'TrOdd';", 4);
  L("echo '<tr>';", 4);
  // Writes one icon cell. The question is escaped from the inside out: for the JavaScript string,
  // then for the HTML attribute, then for the PHP string around the line. Another order would
  // leave marks of one language inside another. A question answered with no only stops the link;
  // the deletion itself waits for the form of deleterec().
  auto icon = [&](const char *action, const char *image, const QString &hint, bool confirm) {
    QString onclick;
    if (confirm)
      onclick = QStringLiteral(" onclick=\"return confirm(") +
                HtmlText(QStringLiteral("'") +
                         QString(Local.DeleteRowQuestion())
                             .replace(u'\\', QStringLiteral("\\\\"))
                             .replace(u'\'', QStringLiteral("\\'")) +
                         QStringLiteral("'")) +
                QStringLiteral(");\"");
    L("echo '<td class=\"' . $style . '\" width=\"16\"><a href=\"" +
          PhpLiteral(HtmlText(Link(QStringLiteral("a=") + QLatin1String(action) + "&recid=")))
              .chopped(1)
              .mid(1) +
          "' . $recid . '\"" + PhpLiteral(onclick).chopped(1).mid(1) + "><img src=\"" + kImages +
          "/" + QLatin1String(image) + "\" border=\"0\" width=\"16\" height=\"16\" alt=\"" +
          PhpLiteral(HtmlText(hint)).chopped(1).mid(1) + "\" title=\"" +
          PhpLiteral(HtmlText(hint)).chopped(1).mid(1) + "\"></a></td>';",
      4);
  };
  if (Func(tfViewRec))
    icon("view", "phpview.jpg", Local.ViewRecordHint(), false);
  if (Editable(tfEditRec))
    icon("edit", "phpedit.jpg", Local.EditRecordHint(), false);
  if (Editable(tfDelRec))
    icon("del", "phpdrop.jpg", Local.DeleteRecordHint(), true);
  for (const QString &f : ExportedFields)
    L("echo '<td class=\"' . $style . '\">' . html($row[" + PhpLiteral(f) + "]) . '</td>';", 4);
  L("echo '</tr>';", 4);
  L("}", 2);
  L("echo '</table>';", 2);
  if (bottom)
    L("showpagenav($page, $pagecount);", 2);
  L("}");
  L("");
}

void TExportPHPPage::WritePageNavFunc() {
  auto href = [this](const QString &query) { return HtmlText(Link(query)); };
  L("function showpagenav($page, $pagecount)");
  L("{");
  L("global $pagerange;", 2);
  L("echo '<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\" width=\"100%\"><tr>';", 2);
  if (Editable(tfAddRec))
    L("echo " +
          PhpLiteral("<td><a href=\"" + href("a=add") + "\">" + HtmlText(Local.AddRecord()) +
                     "</a>&nbsp;</td>") +
          ";",
      2);
  L("if ($page > 1)", 2);
  L("echo '<td><a href=\"" + PhpLiteral(href("page=")).chopped(1).mid(1) +
        "' . ($page - 1) . '\">&lt;&lt;&nbsp;" + PhpLiteral(HtmlText(Local.Prev())).chopped(1).mid(1) +
        "</a>&nbsp;</td>';",
    4);
  L("if ($pagecount > 1) {", 2);
  // The pages are shown in blocks. With 25 pages, a range of 10 and page 12 there are intval(24 /
  // 10) + 1 = 3 blocks, and the current one is intval(11 / 10) + 1 = 2. Pages 11 to 20 then get a
  // link each, while 1...10 and 21...25 are one link to their first page.
  L("$rangecount = intval(($pagecount - 1) / $pagerange) + 1;", 4);
  L("$currange = intval(($page - 1) / $pagerange) + 1;", 4);
  L("for ($i = 1; $i <= $rangecount; $i++) {", 4);
  L("$first = ($i - 1) * $pagerange + 1;", 6);
  L("$last = min($i * $pagerange, $pagecount);", 6);
  L("if ($i == $currange) {", 6);
  L("for ($j = $first; $j <= $last; $j++) {", 8);
  L("if ($j == $page)", 10);
  L("echo '<td><b>' . $j . '</b></td>';", 12);
  L("else", 10);
  L("echo '<td><a href=\"" + PhpLiteral(href("page=")).chopped(1).mid(1) +
        "' . $j . '\">' . $j . '</a></td>';",
    12);
  L("}", 8);
  L("} else {", 6);
  L("echo '<td><a href=\"" + PhpLiteral(href("page=")).chopped(1).mid(1) +
        "' . $first . '\">' . $first . '...' . $last . '</a></td>';",
    8);
  L("}", 6);
  L("}", 4);
  L("}", 2);
  L("if ($page < $pagecount)", 2);
  L("echo '<td>&nbsp;<a href=\"" + PhpLiteral(href("page=")).chopped(1).mid(1) +
        "' . ($page + 1) . '\">" + PhpLiteral(HtmlText(Local.Next())).chopped(1).mid(1) +
        "&nbsp;&gt;&gt;</a></td>';",
    4);
  L("echo '</tr></table>';", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteRecNavFunc() {
  L("function showrecnav($a, $recid, $count)");
  L("{");
  L("echo " +
        PhpLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\"><tr><td><a href=\"" +
                   HtmlText(Link()) + "\">" + HtmlText(Local.IndexPage()) + "</a></td>") +
        ";",
    2);
  // The address stops after "a=", so that the page can add the action it was called with and the
  // position.
  const QString base = PhpLiteral(HtmlText(Link("a="))).chopped(1).mid(1);
  // Positions count from 0, so the first record has no link to a prior one and the record at
  // $count - 1 none to a next one.
  L("if ($recid > 0)", 2);
  L("echo '<td><a href=\"" + base + "' . urlencode($a) . '&amp;recid=' . ($recid - 1) . '\">" +
        PhpLiteral(HtmlText(Local.PriorRecord())).chopped(1).mid(1) + "</a></td>';",
    4);
  L("if ($recid < $count - 1)", 2);
  L("echo '<td><a href=\"" + base + "' . urlencode($a) . '&amp;recid=' . ($recid + 1) . '\">" +
        PhpLiteral(HtmlText(Local.NextRecord())).chopped(1).mid(1) + "</a></td>';",
    4);
  L("echo '</tr></table><hr size=\"1\" noshade>';", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteShowRowFunc() {
  L("function showrow($row, $recid)");
  L("{");
  L(QStringLiteral("echo '<table class=\"TrBC\" border=\"%1\" cellspacing=\"%2\" cellpadding=\"%3\" "
                   "width=\"50%\">';")
        .arg(Options.Border)
        .arg(Options.CellSpacing)
        .arg(Options.CellPadding),
    2);
  for (int i = 0; i < ExportedFields.size(); ++i) {
    const QString &f = ExportedFields[i];
    // isset is false for null and for a column that is not in the row, so both show as an empty
    // cell. That also covers a position past the end, for which the callers pass an empty array.
    L("echo " +
          PhpLiteral("<tr><td class=\"ThRows\">" + HtmlText(f) + "</td><td class=\"" +
                     (i % 2 == 0 ? "TrRows" : "TrOdd") + "\">") +
          " . html(isset($row[" + PhpLiteral(f) + "]) ? $row[" + PhpLiteral(f) +
          "] : '') . '</td></tr>';",
      2);
  }
  L("echo '</table>';", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteSelectFKFunc() {
  L("function select_fk_keys($tablename, $fieldname)");
  L("{");
  // PHP expands the two names inside the double quotes. They are identifiers, for which a
  // placeholder cannot stand, and showroweditor() passes them already quoted.
  L("$res = page_query(\"SELECT $fieldname FROM $tablename\");", 2);
  L("return $res->fetchAll(PDO::FETCH_COLUMN, 0);", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteShowRowEditorFunc() {
  L("function showroweditor($row, $iseditmode)");
  L("{");
  L(QStringLiteral("echo '<table class=\"TrBC\" border=\"%1\" cellspacing=\"%2\" cellpadding=\"%3\" "
                   "width=\"50%\">';")
        .arg(Options.Border)
        .arg(Options.CellSpacing)
        .arg(Options.CellPadding),
    2);
  for (const QString &name : ExportedFields) {
    // ExportedFields can hold a name that the statement does not have; such a field gets the
    // defaults of TPageField.
    const auto it = std::find_if(FFields.begin(), FFields.end(),
                                 [&name](const TPageField &f) { return f.Name == name; });
    const TPageField field = it == FFields.end() ? TPageField{name} : *it;
    const QString key = PhpLiteral(name);
    // The input carries the posted name, which the insert and update code looks up, not the
    // caption of the field.
    const QString attr = PhpLiteral(HtmlText(PostName(name))).chopped(1).mid(1);
    L("$value = isset($row[" + key + "]) ? (string)$row[" + key + "] : '';", 2);
    L("echo " + PhpLiteral("<tr><td class=\"ThRows\">" + HtmlText(name) + "</td><td class=\"TrRows\">") +
          ";",
      2);
    // The order of the cases counts: a computed field gets no input at all, and a foreign key gets
    // its list of values even when its type would lead to a text area or a file input.
    if (!field.Column) {
      // computed by the statement: shown, not posted
      L("echo html($value);", 2);
    } else if (!field.FKTable.isEmpty() && !IsQuery()) {
      // the values of the referenced column in a list of their own, the
      // record's value chosen
      L("$keys = select_fk_keys(" + PhpLiteral(Quoted(field.FKTable)) + ", " +
            PhpLiteral(Quoted(field.FKField)) + ");",
        2);
      L("echo '<select name=\"" + attr + "\">';", 2);
      L("foreach ($keys as $key) {", 2);
      L("$selected = ((string)$key === $value) ? ' selected' : '';", 4);
      L("echo '<option value=\"' . html($key) . '\"' . $selected . '>' . html($key) . '</option>';", 4);
      L("}", 2);
      L("echo '</select>';", 2);
    } else if (field.Binary) {
      // The present bytes are not shown. When no file is chosen, an update leaves them as they
      // are.
      L("echo '<input type=\"file\" name=\"" + attr + "\">';", 2);
    } else if (field.Memo) {
      // A browser drops one line break after the opening tag: the value's
      // own first line break is kept behind the one written here.
      L("echo '<textarea cols=\"36\" rows=\"4\" name=\"" + attr +
            "\">' . \"\\n\" . html($value) . '</textarea>';",
        2);
    } else {
      L("echo '<input type=\"text\" name=\"" + attr + "\" value=\"' . html($value) . '\">';", 2);
    }
    L("echo '</td></tr>';", 2);
  }
  L("echo '</table>';", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteAddRecFunc() {
  L("function addrec()");
  L("{");
  L("echo " +
        PhpLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\"><tr><td><a href=\"" +
                   HtmlText(Link()) + "\">" + HtmlText(Local.IndexPage()) +
                   "</a></td></tr></table><hr size=\"1\" noshade>") +
        ";",
    2);
  // The form goes to the page without an action in its address, so the list appears after the
  // insert. The file inputs need multipart/form-data; without it a browser sends only the names of
  // the files.
  L("echo " +
        PhpLiteral("<form enctype=\"multipart/form-data\" action=\"" + HtmlText(Link()) +
                   "\" method=\"post\"><input type=\"hidden\" name=\"sql\" value=\"insert\">") +
        ";",
    2);
  L("token_field();", 2);
  L("showroweditor(array(), false);", 2);
  L("echo " +
        PhpLiteral("<p><input type=\"submit\" name=\"action\" value=\"" + HtmlText(Local.Post()) +
                   "\"></p></form>") +
        ";",
    2);
  L("}");
  L("");
}

void TExportPHPPage::WriteViewRecFunc() {
  L("function viewrec($recid)");
  L("{");
  L("$rows = sql_select($recid, 1);", 2);
  L("$row = count($rows) > 0 ? $rows[0] : array();", 2);
  L("$count = sql_getrecordcount();", 2);
  L("showrecnav('view', $recid, $count);", 2);
  L("showrow($row, $recid);", 2);
  L("echo '<hr size=\"1\" noshade><table border=\"0\" cellspacing=\"1\" cellpadding=\"4\"><tr>';",
    2);
  auto link = [&](TTableFunc f, const char *action, const QString &text) {
    if (!Editable(f))
      return;
    // A new record has no position yet, so this link goes without recid.
    if (f == tfAddRec)
      L("echo " +
            PhpLiteral("<td><a href=\"" + HtmlText(Link("a=add")) + "\">" + HtmlText(text) +
                       "</a></td>") +
            ";",
        2);
    else
      L("echo '<td><a href=\"" +
            PhpLiteral(HtmlText(Link(QStringLiteral("a=") + QLatin1String(action) + "&recid=")))
                .chopped(1)
                .mid(1) +
            "' . $recid . '\">" + PhpLiteral(HtmlText(text)).chopped(1).mid(1) + "</a></td>';",
        2);
  };
  link(tfAddRec, "add", Local.AddRecord());
  link(tfEditRec, "edit", Local.EditRecord());
  link(tfDelRec, "del", Local.DeleteRecord());
  L("echo '</tr></table>';", 2);
  L("}");
  L("");
}

namespace {
// The hidden fields of the record's key; bytes in hex.
void WriteKeyFields(const QStringList &keys, const std::function<bool(const QString &)> &binary,
                    const std::function<QString(const QString &)> &postName,
                    const std::function<void(const QString &, int)> &line) {
  // Carries the key as it was read, under names of its own: the visitor may change the key columns
  // in the same form, and the WHERE needs their old values. Bytes travel as hex and meet the UNHEX
  // that Mark puts into the condition.
  for (const QString &k : keys) {
    const QString value = "isset($row[" + TExportPHPPage::PhpLiteral(k) + "]) ? $row[" +
                          TExportPHPPage::PhpLiteral(k) + "] : ''";
    line("echo '<input type=\"hidden\" name=\"" +
             TExportPHPPage::PhpLiteral(TExportPHPPage::HtmlText(postName(k))).chopped(1).mid(1) +
             "\" value=\"' . html(" + (binary(k) ? "bin2hex(" + value + ")" : value) + ") . '\">';",
         2);
  }
}
} // namespace

void TExportPHPPage::WriteEditRecFunc() {
  L("function editrec($recid)");
  L("{");
  L("$rows = sql_select($recid, 1);", 2);
  L("$row = count($rows) > 0 ? $rows[0] : array();", 2);
  L("$count = sql_getrecordcount();", 2);
  L("showrecnav('edit', $recid, $count);", 2);
  L("echo " +
        PhpLiteral("<form enctype=\"multipart/form-data\" action=\"" + HtmlText(Link()) +
                   "\" method=\"post\"><input type=\"hidden\" name=\"sql\" value=\"update\">") +
        ";",
    2);
  // The position only finds the row to show. The post carries the key instead, so rows added or
  // deleted in the meantime do not lead the update to whatever record now has that position.
  WriteKeyFields(
      FKeyFields, [this](const QString &k) { return IsBinary(k); },
      [this](const QString &k) { return KeyPostName(k); },
      [this](const QString &l, int i) { L(l, i); });
  L("token_field();", 2);
  L("showroweditor($row, true);", 2);
  L("echo " +
        PhpLiteral("<p><input type=\"submit\" name=\"action\" value=\"" + HtmlText(Local.Post()) +
                   "\"></p></form>") +
        ";",
    2);
  L("}");
  L("");
}

void TExportPHPPage::WriteDeleteRecFunc() {
  // the record and a form that asks before it is deleted
  L("function deleterec($recid)");
  L("{");
  L("$rows = sql_select($recid, 1);", 2);
  L("$row = count($rows) > 0 ? $rows[0] : array();", 2);
  L("$count = sql_getrecordcount();", 2);
  L("showrecnav('del', $recid, $count);", 2);
  L("showrow($row, $recid);", 2);
  L("echo " +
        PhpLiteral("<form name=\"delete_form\" action=\"" + HtmlText(Link()) +
                   "\" method=\"post\"><input type=\"hidden\" name=\"sql\" value=\"delete\">") +
        ";",
    2);
  // The same key fields as in the edit form, since sql_delete() reads them through the same
  // primarykeycondition().
  WriteKeyFields(
      FKeyFields, [this](const QString &k) { return IsBinary(k); },
      [this](const QString &k) { return KeyPostName(k); },
      [this](const QString &l, int i) { L(l, i); });
  L("token_field();", 2);
  L("echo " +
        PhpLiteral("<p>" + HtmlText(Local.DeleteRowQuestion()) +
                   "</p><p><input type=\"submit\" name=\"action\" value=\"" +
                   HtmlText(Local.DeleteRecord()) + "\"></p></form>") +
        ";",
    2);
  L("}");
  L("");
}

void TExportPHPPage::WriteKeyConditionFunc() {
  // $params is taken by reference and appended to. In an UPDATE it already holds the new values,
  // and the key values must follow them just as WHERE follows SET.
  L("function primarykeycondition(&$params)");
  L("{");
  L("$conditions = array();", 2);
  // The condition is written out field by field when the page is made. A key posted empty is
  // tested with IS NULL, because = finds no row with NULL; that branch adds no value, so
  // placeholders and $params stay equal in number.
  for (const QString &k : FKeyFields) {
    const QString posted = PhpLiteral(KeyPostName(k));
    L("$value = isset($_POST[" + posted + "]) ? (string)$_POST[" + posted + "] : '';", 2);
    L("if ($value === '') {", 2);
    L("$conditions[] = " + PhpLiteral("(" + Quoted(k) + " IS NULL)") + ";", 4);
    L("} else {", 2);
    const auto it = std::find_if(FFields.begin(), FFields.end(),
                                 [&k](const TPageField &f) { return f.Name == k; });
    L("$conditions[] = " +
          PhpLiteral("(" + Quoted(k) + " = " +
                     (it == FFields.end() ? QStringLiteral("?") : Mark(*it)) + ")") +
          ";",
      4);
    L("$params[] = $value;", 4);
    L("}", 2);
  }
  L("return implode(' and ', $conditions);", 2);
  L("}");
  L("");
  L("function posted_value($name)");
  L("{");
  // An input left empty arrives as an empty text and becomes NULL, as does a field that was not
  // posted.
  L("if (!isset($_POST[$name]) || (string)$_POST[$name] === '') return null;", 2);
  L("return (string)$_POST[$name];", 2);
  L("}");
  L("");
  // the bytes of a file sent for a field, in hex; null when none was chosen
  L("function posted_file($name)");
  L("{");
  L("$file = isset($_FILES[$name]) ? $_FILES[$name] : null;", 2);
  // No file chosen is no error: an insert then stores NULL, as UNHEX(NULL) is NULL, and an update
  // skips the column. Other upload errors raise below, and the page shows them through
  // showrefusal().
  L("if ($file === null || $file['error'] === UPLOAD_ERR_NO_FILE) return null;", 2);
  L("if ($file['error'] !== UPLOAD_ERR_OK || !is_uploaded_file($file['tmp_name']))", 2);
  L("throw new RuntimeException('The file for ' . $name . ' did not arrive (error ' . "
    "$file['error'] . ')');",
    4);
  L("$bytes = file_get_contents($file['tmp_name']);", 2);
  L("if ($bytes === false) throw new RuntimeException('The file for ' . $name . ' cannot be read');",
    2);
  L("return bin2hex($bytes);", 2);
  L("}");
  L("");
}

void TExportPHPPage::WriteInsertPost() {
  L("function sql_insert()");
  L("{");
  if (Editable(tfAddRec)) {
    QStringList columns, marks;
    // The columns, the marks and the $params lines below must go through FFields in the same order
    // with the same condition, or values land in the wrong columns. An ordinary, a BIT and a
    // binary column give the marks ?, CAST(? AS UNSIGNED) and UNHEX(?).
    for (const TPageField &f : FFields) {
      if (!f.Column)
        continue;
      columns << Quoted(f.Name);
      marks << Mark(f);
    }
    L("$params = array();", 2);
    for (const TPageField &f : FFields)
      if (f.Column)
        L(QStringLiteral("$params[] = %1(%2);")
              .arg(f.Binary ? QStringLiteral("posted_file") : QStringLiteral("posted_value"),
                   PhpLiteral(PostName(f.Name))),
          2);
    L("page_query(" +
          PhpLiteral(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(Quoted(FTableName), columns.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", ")))) +
          ", $params);",
      2);
  }
  L("}");
  L("");
}

void TExportPHPPage::WriteUpdatePost() {
  L("function sql_update()");
  L("{");
  if (Editable(tfEditRec)) {
    L("$sets = array();", 2);
    L("$params = array();", 2);
    for (const TPageField &f : FFields) {
      if (!f.Column)
        continue;
      if (f.Binary) {
        // bytes change only when a file was sent for them
        L("$bytes = posted_file(" + PhpLiteral(PostName(f.Name)) + ");", 2);
        L("if ($bytes !== null) {", 2);
        L("$sets[] = " + PhpLiteral(Quoted(f.Name) + " = UNHEX(?)") + ";", 4);
        L("$params[] = $bytes;", 4);
        L("}", 2);
      } else {
        L("$sets[] = " + PhpLiteral(Quoted(f.Name) + " = " + Mark(f)) + ";", 2);
        L("$params[] = posted_value(" + PhpLiteral(PostName(f.Name)) + ");", 2);
      }
    }
    // Nothing is left to set when the columns all hold bytes and no file was sent; an UPDATE with
    // an empty SET list would be a syntax error.
    L("if (count($sets) === 0) return;", 2);
    // Has to run after the new values are in $params, because its own values belong to the
    // placeholders behind them.
    L("$where = primarykeycondition($params);", 2);
    // Without a primary key, several equal rows can match the whole condition, and LIMIT 1 keeps
    // the change to one of them. sql_delete() does the same.
    L("page_query(" + PhpLiteral(QStringLiteral("UPDATE %1 SET ").arg(Quoted(FTableName))) +
          " . implode(', ', $sets) . ' WHERE ' . $where" +
          (FHasPrimaryKey ? QString() : QStringLiteral(" . ' LIMIT 1'")) + ", $params);",
      2);
  }
  L("}");
  L("");
}

void TExportPHPPage::WriteDeletPost() {
  L("function sql_delete()");
  L("{");
  if (Editable(tfDelRec)) {
    L("$params = array();", 2);
    // $params is still empty here, so it holds the key values alone.
    L("$where = primarykeycondition($params);", 2);
    L("page_query(" + PhpLiteral(QStringLiteral("DELETE FROM %1 WHERE ").arg(Quoted(FTableName))) +
          " . $where" + (FHasPrimaryKey ? QString() : QStringLiteral(" . ' LIMIT 1'")) +
          ", $params);",
      2);
  }
  L("}");
  L("");
}

void TExportPHPPage::WriteLoginFunc() {
  const bool php = Options.Security.SecurityType == stPhpAuth;
  L("function login()");
  L("{");
  // Logout is handled first, so the same request goes on as not logged in and shows the login
  // form.
  L("if (isset($_GET['a']) && $_GET['a'] == 'logout') {", 2);
  L("$_SESSION['logged_in'] = false;", 4);
  L("unset($_SESSION['my_user'], $_SESSION['my_pass']);", 4);
  L("session_regenerate_id(true);", 4);
  L("}", 2);
  L("$logged = isset($_SESSION['logged_in']) && $_SESSION['logged_in'] === true;", 2);
  L("$login = isset($_POST['login']) ? (string)$_POST['login'] : '';", 2);
  L("$password = isset($_POST['password']) ? (string)$_POST['password'] : '';", 2);
  L("if (!$logged && $login != '') {", 2);
  if (php) {
    L("if (hash_equals((string)$GLOBALS['page_login'], $login) &&", 4);
    L("password_verify($password, $GLOBALS['page_password_hash'])) {", 8);
    // A new session id means a new cookie, thus a header. It can still be sent after the HTML head
    // because the output waits in the buffer that WriteHeadCSS starts.
    L("session_regenerate_id(true);", 6);
    L("$_SESSION['logged_in'] = true;", 6);
    L("$logged = true;", 6);
    L("}", 4);
  } else {
    L("try {", 4);
    // The server decides on the login: when the trial connection opens, name and password are kept
    // in the session, from which connect() takes them on each later request. The exception of a
    // refused one is swallowed and leaves $logged false.
    L("$test = new PDO(page_dsn(), $login, $password);", 6);
    L("$test = null;", 6);
    L("session_regenerate_id(true);", 6);
    L("$_SESSION['logged_in'] = true;", 6);
    L("$_SESSION['my_user'] = $login;", 6);
    L("$_SESSION['my_pass'] = $password;", 6);
    L("$logged = true;", 6);
    L("} catch (PDOException $e) {", 4);
    L("}", 4);
  }
  L("if (!$logged)", 4);
  L("echo " + PhpLiteral("<p><b>" + HtmlText(Local.LoginPasswordInvalid()) + "</b></p>") + ";", 6);
  L("}", 2);
  L("if (!$logged) {", 2);
  // The login typed before is put back into the form, the password is not. AssignPostNames
  // reserves the names login, password and action, so no field of the statement posts under them.
  L("echo " +
        PhpLiteral("<form action=\"" + HtmlText(Link()) +
                   "\" method=\"post\"><table class=\"bd\" border=\"0\" cellspacing=\"1\" "
                   "cellpadding=\"4\"><tr><td>Login</td><td><input type=\"text\" name=\"login\" "
                   "value=\"") +
        " . html($login) . " +
        PhpLiteral("\"></td></tr><tr><td>Password</td><td><input type=\"password\" "
                   "name=\"password\" value=\"\"></td></tr><tr><td>&nbsp;</td><td><input "
                   "type=\"submit\" name=\"action\" value=\"Login\"></td></tr></table></form>") +
        ";",
    4);
  L("}", 2);
  L("return $logged;", 2);
  L("}");
  L("");
}
