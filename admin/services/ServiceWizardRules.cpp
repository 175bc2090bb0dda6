/*
 * Template headers, comments and table lists of the table services are written and read here,
 * server result rows become an aligned text log, and the fixed texts of the five operations are
 * looked up. The writers and the table reader use an ini object owned by the caller, whereas the
 * comment reader and the template check open a file by name and so see what has been saved to it.
 * TableServiceKindByName turns a word into the kind that TableServiceTexts takes. The only lasting
 * state is two constant tables, each built on first use.
 */
#include "admin/services/ServiceWizardRules.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// This is a different section from the plain "General" that holds the table count, so the two
// names must not be merged.
const QString General = QStringLiteral("#General#");

QString Msg(const char *ident, const char *builtIn) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(builtIn));
}

} // namespace

void WriteServiceTemplateHeader(TCustomIniFile &ini, const QString &product,
                                const QStringList &comment) {
  // CheckServiceTemplateFile compares Product alone; it does not look at Version.
  ini.WriteString(General, QStringLiteral("Product"), product);
  ini.WriteString(General, QStringLiteral("Version"), QStringLiteral("1"));
  // No count is stored for the comment. ReadServiceTemplateComment relies on the numbers running
  // from Line0 without a gap.
  for (int i = 0; i < comment.size(); ++i)
    ini.WriteString(QStringLiteral("#Comment#"), QStringLiteral("Line%1").arg(i),
                    IniQuote(comment.at(i)));
}

QStringList ReadServiceTemplateComment(const QString &fileName) {
  TMemIniFile ini(fileName);
  const QString section = QStringLiteral("#Comment#");
  QStringList lines;
  // Reading ends at the first missing number: with Line0, Line1 and Line3 in the file, two lines
  // come back, and without Line0 the list is empty.
  for (int i = 0; ini.ValueExists(section, QStringLiteral("Line%1").arg(i)); ++i)
    lines << ini.ReadString(section, QStringLiteral("Line%1").arg(i), QString());
  return lines;
}

void CheckServiceTemplateFile(const QString &fileName, const QString &product) {
  if (!QFileInfo(fileName).isFile())
    throw Exception(GetMessageStringFmt(QStringLiteral("sTemplateNotExists"),
                                        QStringLiteral("Template file %s does not exist!"),
                                        {fileName}));
  TMemIniFile ini(fileName);
  // The header is required here, unlike in CheckDataTemplateFile, which lets a file without one
  // pass. The product name is compared without regard to case.
  if (!ini.SectionExists(General) || ini.ReadString(General, QStringLiteral("Product"), QString())
                                             .compare(product, Qt::CaseInsensitive) != 0)
    throw Exception(GetMessageStringFmt(QStringLiteral("sTemplateInvalid"),
                                        QStringLiteral("Template file %s is invalid!"),
                                        {fileName}));
}

TCountedValues ReadTemplateTables(TCustomIniFile &ini) {
  // The count and the names live in different sections, so both are passed. The keys are "Table_"
  // plus a number with nothing after it, as WriteTemplateTables makes them.
  return CountedValues(ini, QStringLiteral("General"), QStringLiteral("Count"),
                       QStringLiteral("Tables"), QStringLiteral("Table_"), QString());
}

void WriteTemplateTables(TCustomIniFile &ini, const QStringList &tables) {
  ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Count"), int(tables.size()));
  // Reading takes the blanks around a value and a pair of quotes round it
  // away: a name such as " a" or 'a' goes in quotes, so that it comes back
  // as itself and not as the table a.
  for (int i = 0; i < tables.size(); ++i)
    ini.WriteString(QStringLiteral("Tables"), QStringLiteral("Table_%1").arg(i),
                    IniQuote(tables.at(i)));
}

QStringList TemplateTablesPresent(const QStringList &offered, const QStringList &templateTables) {
  QStringList present;
  // Order and spelling come from the offered list: Orders, items offered against a template with
  // ITEMS, gone gives items. Template tables that are not offered drop out silently.
  for (const QString &name : offered)
    if (templateTables.contains(name, Qt::CaseInsensitive))
      present << name;
  return present;
}

// The rows are walked twice, because a column's width is known only after every cell in it has
// been measured; the second walk pads and joins them.
QString ServiceResultLog(const TMyResultRows &rows) {
  const QStringList titles = {
      Msg("sServiceTableName", "Table name"), Msg("sServiceOperation", "Operation"),
      Msg("sServiceMsgType", "Message type"), Msg("sServiceMsgText", "Message text")};
  // The order of the cells must match the order of the titles, and there must be four of them,
  // since the loops below index 0 to 3 in both.
  auto cells = [](const TMyResultRow &row) {
    return QStringList{row.Table(), row.Op(), row.MsgType(), row.MsgText()};
  };
  int widths[4];
  // Starting from the titles keeps the heading aligned even when every cell is shorter or there
  // are no rows.
  for (int c = 0; c < 4; ++c)
    widths[c] = int(titles.at(c).size());
  for (const TMyResultRow &row : rows) {
    const QStringList line = cells(row);
    for (int c = 0; c < 4; ++c)
      widths[c] = std::max(widths[c], int(line.at(c).size()));
  }
  auto format = [&widths](const QStringList &line) {
    QStringList padded;
    // In a column 10 wide, "t1" gets eight blanks before the tab. The last column is padded too,
    // so lines can end in blanks. No text is cut, as each width is at least that of its longest
    // cell.
    for (int c = 0; c < 4; ++c)
      padded << line.at(c).leftJustified(widths[c], QLatin1Char(' '));
    return padded.join(QLatin1Char('\t'));
  };
  // Line breaks go in front of each row, so the log does not end with one. Without rows it holds
  // just the result caption and the titles.
  QString table = format(titles);
  for (const TMyResultRow &row : rows)
    table += QStringLiteral("\r\n") + format(cells(row));
  return Msg("sServiceResult", "Result:") + QStringLiteral("\r\n") + table;
}

const TTableServiceTexts &TableServiceTexts(TTableServiceKind kind) {
  // The table is filled once, on the first call, and not changed afterwards, so the returned
  // references stay valid while the program runs.
  static const QHash<int, TTableServiceTexts> texts = [] {
    QHash<int, TTableServiceTexts> t;
    // The values are matched to the members of TTableServiceTexts by position. Adding or moving a
    // member there means changing all five entries in the same way.
    t[int(TTableServiceKind::Analyze)] = {
        "Analyze Tables",
        "MySQLAnalyzeService",
        "Analyze Tables Wizard",
        "Analyze Tables Wizard - [Database: %s]",
        "Analyze Tables",
        {"Specify the host and database to analyze", "Select tables to analyze ",
         "Click the \"Run\" button to start analyze process"},
        "Welcome to the Analyze Tables Wizard!\nThis wizard allows you to analyze tables in the "
        "specified database.",
        "The wizard will analyze tables using MySQL routines and show the current status of the "
        "tables.",
        350,
        10230,
        10231,
        10232};
    t[int(TTableServiceKind::Check)] = {
        "Check Tables",
        "MySQLCheckService",
        "Check Tables Wizard",
        "Check Tables Wizard - [Database: %s]",
        "Check Tables",
        {"Specify the host and database to check", "Select options and tables to check",
         "Click the \"Run\" button to start check process"},
        "Welcome to the Check Tables Wizard!\nThis wizard allows you to check tables in the "
        "specified database.",
        "The wizard will check tables using MySQL routines and show you current tables status.",
        351,
        10240,
        10241,
        10242};
    t[int(TTableServiceKind::Repair)] = {
        "Repair Tables",
        "MySQLRepairService",
        "Repair Tables Wizard",
        "Repair Tables Wizard - [Database: %s]",
        "Repair Tables",
        {"Specify the host and database to repair", "Select options and tables to repair ",
         "Click the \"Run\" button to start repair process."},
        "Welcome to the Repair Tables Wizard!\nThis wizard allows you to repair tables in the "
        "specified database.",
        "The wizard will repair corrupted tables using MySQL routines and show you current "
        "tables status.",
        352,
        10250,
        10251,
        10252};
    t[int(TTableServiceKind::Optimize)] = {
        "Optimize Tables",
        "MySQLOptimizeService",
        "Optimize Tables Wizard",
        "Optimize Table/Cluster Wizard - [Database: %s]",
        "Optimize Tables",
        {"Specify the host and database to optimize", "Select tables to optimize",
         "Click the \"Run\" button to start optimize process"},
        "Welcome to the Optimize Tables Wizard!\nThis wizard allows you to optimize tables in the "
        "specified database.",
        "The wizard will optimize tables using MySQL routines and show you current tables status.",
        353,
        10260,
        10261,
        10262};
    t[int(TTableServiceKind::Truncate)] = {
        "Truncate Tables",
        "MySQLTruncateService",
        "Truncate Table/Cluster  Wizard",
        "Truncate Table/Cluster Wizard - [Database: %s]",
        "Truncate Tables",
        {"Select the host and database to truncate", "Select tables to truncate",
         "Click the \"Run\" button to start truncate process"},
        "Welcome to the Truncate Tables Wizard!\nThis wizard allows you to truncate tables in the "
        "selected database.",
        "The wizard will truncate tables using MySQL routines and show you current tables status.",
        354,
        10270,
        10271,
        10272};
    return t;
  }();
  // The lookup result is dereferenced without a test for a missing key, so a new kind needs its
  // entry above before it is passed in.
  return *texts.constFind(int(kind));
}

bool TableServiceKindByName(const QString &name, TTableServiceKind &kind) {
  // The keys must be in lower case, because the name is lowered before the lookup: "Repair" is
  // found as "repair".
  static const QHash<QString, TTableServiceKind> kinds = {
      {QStringLiteral("analyze"), TTableServiceKind::Analyze},
      {QStringLiteral("check"), TTableServiceKind::Check},
      {QStringLiteral("repair"), TTableServiceKind::Repair},
      {QStringLiteral("optimize"), TTableServiceKind::Optimize},
      {QStringLiteral("truncate"), TTableServiceKind::Truncate}};
  const auto it = kinds.find(name.toLower());
  // An unknown name leaves `kind` as the caller set it, so the return value has to be tested
  // before `kind` is used.
  if (it == kinds.end())
    return false;
  kind = *it;
  return true;
}
