#pragma once

// The PHP page generator: a table or query of a MySQL database written as
// one PHP page that lists the rows in pages, shows a record and, for a
// statement of one table, adds, edits and deletes records through PDO with
// prepared statements, optionally behind a login; with its icon folder and a
// configuration file that holds the logins and outputs nothing when it is
// requested itself. Every posted operation carries a token of the session,
// a delete asks on a page of its own, the session id is renewed at login.

#include "wizards/script/PHPPageTemplates.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TMyDatabase;
class TDataSet;

enum TShowPageNav { spnTopAndBottom, spnTop, spnBottom, spnNever };
QStringList ShowPageNavCaptions();

enum TTableFunc { tfViewRec, tfAddRec, tfEditRec, tfDelRec };
using TTableFuncs = unsigned; // bit (1 << TTableFunc)
constexpr TTableFuncs TableFunc(TTableFunc f) {
  return 1u << f;
}
constexpr TTableFuncs AllTableFuncs = 0xF;
QStringList TableFuncCaptions();

enum TSecurityType { stNoSecurity, stMySqlAuth, stPhpAuth };
QStringList SecurityTypeCaptions();

// The page file: UTF-8 text with CR LF line ends, replacing an older file.
class TPHPPageWriter {
public:
  explicit TPHPPageWriter(const QString &AFileName);
  void Print(const QString &AValue, int AIndent = 0);
  void PrintLn(const QString &AValue = QString(), int AIndent = 0);
  void PHPStart() { PrintLn(QStringLiteral("<?php")); }
  void PHPEnd() { PrintLn(QStringLiteral("?>")); }
  // One line "<?php text ?>".
  void PHPFmt(const QString &AValue, int AIndent = 0);
  void Close();

private:
  QFile FStream;
};

// The texts of the page, as "name=value" lines sorted by name.
class TPHPLocalizer {
public:
  TPHPLocalizer();
  const QStringList &Lines() const { return FLines; }
  void SetLines(const QStringList &Value);
  // The value of a name (empty when it is not listed).
  QString Value(const QString &Name) const;
  void SetValue(const QString &Name, const QString &Value);

  QString AddRecord() const { return Value(QStringLiteral("Add record")); }
  QString ViewRecordHint() const { return Value(QStringLiteral("View record hint")); }
  QString EditRecordHint() const { return Value(QStringLiteral("Edit record hint")); }
  QString DeleteRecordHint() const { return Value(QStringLiteral("Delete record hint")); }
  QString EditRecord() const { return Value(QStringLiteral("Edit record")); }
  QString DeleteRecord() const { return Value(QStringLiteral("Delete record")); }
  QString Post() const { return Value(QStringLiteral("Post")); }
  QString IndexPage() const { return Value(QStringLiteral("Index page")); }
  QString PriorRecord() const { return Value(QStringLiteral("Prior record")); }
  QString NextRecord() const { return Value(QStringLiteral("Next record")); }
  QString Prev() const { return Value(QStringLiteral("Prev")); }
  QString Next() const { return Value(QStringLiteral("Next")); }
  QString DeleteRowQuestion() const { return Value(QStringLiteral("Delete row question")); }
  QString LoginPasswordInvalid() const { return Value(QStringLiteral("Login/Password Invalid")); }
  QString Logout() const { return Value(QStringLiteral("Logout")); }

private:
  QStringList FLines;
};

// The page's colours and font.
class TCSSOptions {
public:
  TCSSOptions();
  void Assign(const TCSSOptions &Source);

  TCSSTemplate Template() const { return FTemplate; }
  // A new template other than csstCustom puts its colours and font in.
  void SetTemplate(TCSSTemplate Value);

  quint32 BackgroundColor = 0, LinkColor = 0, VLinkColor = 0, ALinkColor = 0;
  quint32 BorderColor = 0;
  quint32 TableBgColor = 0, OddRowBgColor = 0, CaptionsRowFontColor = 0,
          CaptionsRowBgColor = 0, TableFontColor = 0;
  QString TextFontName = QStringLiteral("Arial");
  int TextFontSize = 12;
  quint32 TextFontColor = 0;
  QString BackgroundFileName;
  QStringList AdvancedAttributes;

  // The colours as a ".ctf" file (section "CSSOptions"); a key the file
  // lacks keeps its colour.
  void SaveCSSTemplateToFile(const QString &FileName) const;
  void LoadCSSTemplateFromFile(const QString &FileName);

private:
  TCSSTemplate FTemplate = csstCustom;
};

struct TPHPPageSecurity {
  TSecurityType SecurityType = stNoSecurity;
  QString PhpLogin, PhpPass;
  QString MySqlLogin, MySqlPass;
};

struct TPHPPageOptions {
  TCSSOptions CSS;
  int CellPadding = 4;
  int CellSpacing = 1;
  int Border = 0;
  int RecordsPerPage = 200;
  int PageRange = 10;
  TShowPageNav ShowPageNavigation = spnTopAndBottom;
  TTableFuncs TableFuncs = AllTableFuncs;
  TPHPPageSecurity Security;
};

class TExportPHPPage {
public:
  TExportPHPPage();
  ~TExportPHPPage();

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *Value) { FDatabase = Value; }
  QString SQL() const { return FSQL; }
  void SetSQL(const QString &Value);
  QString FileName() const { return FFileName; }
  // Also the short name every link and form of the page names.
  void SetFileName(const QString &Value);
  QString ShortName() const { return FShortName; }
  // The configuration file; empty: "<page>.config.php" beside the page.
  QString ConfigFileName() const;
  void SetConfigFileName(const QString &Value) { FConfigFileName = Value; }
  QStringList ExportedFields;
  QStringList Header, Footer;
  TPHPPageOptions Options;
  TPHPLocalizer Local;

  // What the statement turned out to be, after Execute.
  QString TableName() const { return FTableName; }
  bool IsQuery() const { return FTableName.isEmpty(); }
  QStringList KeyFields() const { return FKeyFields; }
  bool HasPrimaryKey() const { return FHasPrimaryKey; }

  std::function<void(TExportPHPPage *)> OnBeforeExport;
  std::function<void(TExportPHPPage *, int)> OnAfterExport;

  // Reads the statement's structure and writes the page, its icons and its
  // configuration file; raises on a failure (the page may stay incomplete).
  void Execute();

  // A PHP string literal of the text, in single quotes.
  static QString PhpLiteral(const QString &Text);
  // The text with &, <, >, " and ' as entities.
  static QString HtmlText(const QString &Text);

private:
  struct TPageField {
    QString Name;
    bool Memo = false;
    // Bytes: uploaded as a file, kept when none is chosen; a key of bytes
    // travels in hex.
    bool Binary = false;
    QString FKTable{}, FKField{}; // the referenced column of a foreign key
    // A column of the exported table: inserts and updates write it and it
    // may be a key. A field the statement computes, or the server computes
    // for the column (a generated column, a row version's start or end),
    // is only shown.
    bool Column = true;
    // Bits, shown as their number: a number is written back, as a text
    // would be taken for the bytes of its digits.
    bool Bits = false;
  };
  void Analyse(TDataSet *Query);
  void AssignPostNames();
  QString PostName(const QString &Field) const;
  QString KeyPostName(const QString &Field) const;
  bool Func(TTableFunc F) const { return Options.TableFuncs & TableFunc(F); }
  bool Editable(TTableFunc F) const { return Func(F) && !IsQuery(); }
  bool LoginRequired() const { return Options.Security.SecurityType != stNoSecurity; }
  QString Link(const QString &Query = QString()) const;
  QString Quoted(const QString &Name) const;
  QString PageSelectSQL() const;
  bool IsBinary(const QString &Name) const;
  // The placeholder of a field's value in a statement.
  QString Mark(const TPageField &Field) const;
  void WriteIcons();
  void WriteConfigFile();
  void WritePage();
  void WriteHeadCSS();
  void WriteBody();
  void WriteConnectFunc();
  void WriteGetRecCountFunc();
  void WriteSelectFunc();
  void WritePageNavFunc();
  void WriteRecNavFunc();
  void WriteShowRowFunc();
  void WriteSelectFKFunc();
  void WriteShowRowEditorFunc();
  void WriteAddRecFunc();
  void WriteViewRecFunc();
  void WriteEditRecFunc();
  void WriteDeleteRecFunc();
  void WriteKeyConditionFunc();
  void WriteInsertPost();
  void WriteUpdatePost();
  void WriteDeletPost();
  void WriteTokenFuncs();
  void WriteLoginFunc();
  void L(const QString &Line, int Indent = 0);

  TMyDatabase *FDatabase = nullptr;
  QString FSQL;
  QString FFileName, FShortName, FConfigFileName;
  QString FTableName;
  QList<TPageField> FFields;
  QStringList FKeyFields;
  QHash<QString, QString> FPostNames;
  bool FHasPrimaryKey = false;
  std::unique_ptr<TPHPPageWriter> FWriter;
};

// A password in the form PHP's password_verify accepts (argon2id).
QString PhpPasswordHash(const QString &Password);
