/*
 * Works out the default folder, header and footer of an HTML report, lists the object kinds on
 * offer, and stores the wizard's choices in INI template files. The functions keep no state
 * between calls: what they need comes in as arguments, and failures of the template files are
 * raised as exceptions. SaveTemplate and LoadTemplate mirror each other through two pairs of
 * helpers, EncodeLines with DecodeLines for the header and footer, and Quoted with Dequoted for
 * style-sheet lines. A change to one half of a pair needs the same change in the other, or saved
 * templates read back differently.
 */
#include "reports/HTMLReportWizardRules.h"

#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "reports/html/HTMLReportCSS.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QFile>
#include <QLocale>

namespace HTMLReportWizardRules {

namespace {

// Gives forward slashes and a closing one, so that callers can append a folder name directly:
// "D:\web" becomes "D:/web/".
QString WithDelimiter(const QString &folder) {
  QString result = folder;
  result.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!result.endsWith(QLatin1Char('/')))
    result += QLatin1Char('/');
  return result;
}

// Line breaks of a header or footer in one INI value.
QString EncodeLines(const QString &text) {
  // Backslashes are doubled so that a typed backslash followed by "n" is not read back as a line
  // break. Carriage returns are dropped, so a CR LF pair is stored as one "\n".
  QString result;
  for (QChar c : text) {
    if (c == QLatin1Char('\\'))
      result += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n'))
      result += QStringLiteral("\\n");
    else if (c != QLatin1Char('\r'))
      result += c;
  }
  return result;
}

// Undoes EncodeLines. A backslash before a character other than "n" yields that character, and a
// lone backslash at the end of the text is kept.
QString DecodeLines(const QString &text) {
  QString result;
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
      const QChar next = text.at(++i);
      result += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
    } else {
      result += text.at(i);
    }
  }
  return result;
}

// The line a"b is written as "a""b". The INI reader removes the outer pair, and Dequoted turns the
// doubled quote back into one.
QString Quoted(const QString &line) {
  QString inner = line;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The INI reader has taken the outer quotes off; taking a second pair would
// empty a line made only of double quotes.
QString Dequoted(const QString &value) {
  QString inner = value;
  inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return inner;
}

const QString General = QStringLiteral("General");
const QString Options = QStringLiteral("Options");
const QString CSS = QStringLiteral("CSS");

} // namespace

// Without a database, its folder and alias are ignored. For the settings folder "D:\web" and the
// alias "shop" the result is "D:/web/shop/".
QString DefaultOutputDir(bool hasDatabase, const QString &databaseHTMLDir,
                         const QString &settingsHTMLDir, const QString &alias,
                         const QString &fallbackBase) {
  QString folder;
  if (hasDatabase && !databaseHTMLDir.trimmed().isEmpty())
    folder = WithDelimiter(databaseHTMLDir.trimmed());
  else if (!settingsHTMLDir.trimmed().isEmpty())
    folder = WithDelimiter(settingsHTMLDir.trimmed());
  else
    folder = WithDelimiter(fallbackBase) + QStringLiteral("HTMLReport/");
  if (hasDatabase) {
    // Each forbidden character of the alias becomes one blank.
    QString name = alias;
    // A slash in the alias would otherwise open a further folder level: "a/b" becomes "a b".
    for (QChar &c : name)
      if (QStringLiteral("\":/\\?*[]<>|\r\n").contains(c))
        c = QLatin1Char(' ');
    // "." or ".." would name the folder itself or its parent
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size())
      name.fill(QLatin1Char(' '));
    const QString tail = name + QLatin1Char('/');
    // An empty alias adds nothing, as its tail would be a bare slash. The comparison ignores case,
    // so "D:/web/Shop/" is not extended by "shop".
    if (!name.isEmpty() && !folder.endsWith(tail, Qt::CaseInsensitive))
      folder += tail;
  }
  return folder;
}

// The test for an empty alias matters because any text contains the empty string, and a header
// typed by the user would then be replaced. An alias "a&b" is also looked for as "a&amp;b", the
// form DefaultHeader writes.
bool ReplacesText(bool hadDatabase, const QString &text, const QString &previousAlias) {
  // The default header holds the alias as markup text.
  return !hadDatabase ||
         (!previousAlias.isEmpty() &&
          (text.contains(previousAlias) || text.contains(previousAlias.toHtmlEscaped())));
}

// One arg call with three strings fills the places in a single pass, so a name that itself holds
// "%2" is left as it is.
QString DefaultHeader(const QString &host, const QString &database, const QString &alias) {
  // The header is the page's markup, as the footer's link is: the names go in
  // as text, or a name such as "a <b>" would lose its "<b>" to the browser.
  return QStringLiteral("%1/%2 - %3")
      .arg(host.toHtmlEscaped(), database.toHtmlEscaped(), alias.toHtmlEscaped());
}

QString DefaultFooter(const QString &appName, const QString &homeURL, const QDate &date,
                      const QTime &time) {
  QString shortURL = homeURL;
  // The link's visible text is the address without its scheme and without one closing slash; the
  // link's target keeps the full address.
  const int slashes = shortURL.indexOf(QLatin1String("//"));
  if (slashes >= 0)
    shortURL = shortURL.mid(slashes + 2);
  if (shortURL.endsWith(QLatin1Char('/')))
    shortURL.chop(1);
  const QString generated = GetMessageString(QStringLiteral("sHTMLReportGeneratedWith"),
                                             QStringLiteral("This file was generated with %s"))
                                .replace(QLatin1String("%s"), appName);
  const QLocale locale = QLocale::system();
  const QString when = locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(time, QLocale::ShortFormat);
  // No home page set: no link that leads nowhere.
  if (homeURL.trimmed().isEmpty())
    return QStringLiteral("%1 at %2").arg(generated, when);
  // The single arg call matters here too: an address with "%20" in it would be taken for a place
  // to fill if the arguments were chained.
  return QStringLiteral("%1 (<A HREF=\"%2\">%3</A>) at %4")
      .arg(generated, homeURL.toHtmlEscaped(), shortURL.toHtmlEscaped(), when);
}

// With no feature object the list is just tables and UDFs, the two kinds that depend on no
// feature.
QList<TReportKind> DatabaseKinds(const IMySqlSupportedFeatures *f) {
  QList<TReportKind> kinds = {{moTable, QStringLiteral("Tables")}};
  if (f && f->IsTriggersSupported())
    kinds.append({moTrigger, QStringLiteral("Triggers")});
  if (f && f->IsViewSupported())
    kinds.append({moView, QStringLiteral("Views")});
  if (f && f->IsStoredObjSupported()) {
    kinds.append({moProcedure, QStringLiteral("Procedures")});
    kinds.append({moStoredFunction, QStringLiteral("Functions")});
  }
  kinds.append({moFunction, QStringLiteral("UDFs")});
  if (f && f->IsEventSupported())
    kinds.append({moScheduledEvent, QStringLiteral("Scheduled Events")});
  return kinds;
}

QList<TReportKind> ServerKinds() {
  return {{moTableSpace, QStringLiteral("Tablespace")},
          {moFederatedServer, QStringLiteral("Federated server")},
          {moLogFileGroup, QStringLiteral("Log file group")}};
}

std::optional<THTMLReportObjectType> ServerObjectTypeToReportObjectType(int type) {
  switch (type) {
  case 343:
  case 344:
    return moFederatedServer;
  case 363:
  case 364:
    return moLogFileGroup;
  case 65:
  case 79:
    return moTableSpace;
  default:
    return std::nullopt;
  }
}

// "Custom" takes index 0, so the templates start at index 1.
QStringList CSSTemplateBoxItems() {
  return QStringList{QStringLiteral("Custom")} + HTMLReportCSSTemplateNames();
}

void SaveTemplate(const QString &fileName, const TSettings &s) {
  // The INI object would take over the keys of an existing file. After saving 3 style-sheet lines
  // over a file with 10, "Line3" to "Line9" of the old sheet would remain and be loaded with the
  // new one.
  if (QFile::exists(fileName) && !QFile::remove(fileName))
    throw Exception(
        GetMessageString(QStringLiteral("sFileWriteError"), QStringLiteral("File write error!")));
  TMemIniFile ini(fileName);
  ini.WriteString(General, QStringLiteral("OutputDirectory"), s.OutputDirectory);
  ini.WriteString(General, QStringLiteral("DatabaseObjects"), s.DatabaseObjects.ToText());
  ini.WriteInteger(Options, QStringLiteral("DDLFontSize"), s.DDLFontSize);
  ini.WriteString(Options, QStringLiteral("Header"), EncodeLines(s.Header));
  ini.WriteString(Options, QStringLiteral("Footer"), EncodeLines(s.Footer));
  ini.WriteBool(Options, QStringLiteral("LoadReport"), s.LoadReport);
  ini.WriteInteger(Options, QStringLiteral("CSSTemplate"), s.CSSTemplate);
  if (s.CSSModified)
    for (int i = 0; i < s.CSS.size(); ++i)
      ini.WriteString(CSS, QStringLiteral("Line%1").arg(i), Quoted(s.CSS.at(i)));
  // The values are held in memory up to this call, which writes the file.
  ini.UpdateFile();
}

TSettings LoadTemplate(const QString &fileName, const TSettings &current) {
  if (!QFile::exists(fileName))
    throw Exception(GetMessageString(QStringLiteral("sCouldNotFindTemplate"),
                                     QStringLiteral("Could not find the template file %s!"))
                        .replace(QLatin1String("%s"), fileName));
  TMemIniFile ini(fileName);
  // Starting from a copy leaves the caller's settings untouched if reading raises an exception.
  TSettings s = current;
  s.OutputDirectory =
      ini.ReadString(General, QStringLiteral("OutputDirectory"), current.OutputDirectory);
  s.DatabaseObjects = THTMLReportObjectTypes::FromText(
      ini.ReadString(General, QStringLiteral("DatabaseObjects"), QString()));
  // Keeps a hand-edited value in range: 7 becomes 3 and -1 becomes 0.
  s.DDLFontSize =
      qBound(0, ini.ReadInteger(Options, QStringLiteral("DDLFontSize"), current.DDLFontSize), 3);
  // The current header is encoded before it serves as the default because DecodeLines runs over
  // whichever value comes back; a plain one would lose its backslashes.
  s.Header =
      DecodeLines(ini.ReadString(Options, QStringLiteral("Header"), EncodeLines(current.Header)));
  s.Footer =
      DecodeLines(ini.ReadString(Options, QStringLiteral("Footer"), EncodeLines(current.Footer)));
  s.LoadReport = ini.ReadBool(Options, QStringLiteral("LoadReport"), current.LoadReport);
  // An absent key gives 1 here, not the current template.
  s.CSSTemplate = qBound(0, ini.ReadInteger(Options, QStringLiteral("CSSTemplate"), 1), 4);
  TStringList keys;
  ini.ReadSection(CSS, &keys);
  // Without any key in the section the current style sheet stays in the result, marked as not
  // modified.
  s.CSSModified = keys.Count() > 0;
  if (s.CSSModified) {
    s.CSS.clear();
    // Lines come back in the order ReadSection lists the keys; the numbers in the key names are
    // not looked at.
    for (int i = 0; i < keys.Count(); ++i)
      s.CSS << Dequoted(ini.ReadString(CSS, keys.Strings(i), QString()));
  }
  return s;
}

} // namespace HTMLReportWizardRules
