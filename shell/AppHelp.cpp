/*
 * Finds the page file of a help topic in stages, turns it into an address and opens it. The data
 * module is asked first, or the program-named folder when there is none, and last comes an index
 * read from the anchors of the shipped pages. Pages are checked for existence before they go to
 * OpenHelpAddress, which prefers the opener held by HelpAddressOpener to the desktop's browser.
 * The address of the SQL reference is only composed here; opening it is left to the caller.
 */
#include "shell/AppHelp.h"

#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Both pages of the program-named folder and those of the shipped set.
QString ProgramHelpFolder() {
  // The application name stands in when there is no server or it gives no name. GetAppDir() has to
  // end with a separator, as none is added between it and the name.
  QString name;
  if (TBaseServer *server = GetServerKind())
    name = server->GetAppFileName();
  if (name.isEmpty())
    name = QCoreApplication::applicationName();
  return GetAppDir() + name + QLatin1Char('/');
}

bool OpenPage(const QString &page, const QUrl &address) {
  // The check needs the plain path, since the address may carry a fragment that is no part of the
  // file name.
  if (!QFileInfo::exists(page)) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sFileNotExist"),
                                         QStringLiteral("The file '%s' does not exist."), {page}));
    return false;
  }
  return OpenHelpAddress(address);
}

} // namespace

QString HelpSetFolder() {
  return FindResourceDir(QStringLiteral("help"));
}

QMap<int, QString> HelpSetTopics() {
  QMap<int, QString> topics;
  const QString folder = HelpSetFolder();
  if (folder.isEmpty())
    return topics;
  // id="hs120" yields topic 120; an anchor with anything else after the digits is passed over.
  static const QRegularExpression anchor(QStringLiteral("\\bid=\"hs(\\d+)\""));
  const QDir dir(folder);
  for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QString text = QString::fromUtf8(file.readAll());
    // The files come in name order and insert replaces, so a topic found in two pages belongs to
    // the later one.
    for (auto it = anchor.globalMatch(text); it.hasNext();)
      topics.insert(it.next().captured(1).toInt(), dir.filePath(name));
  }
  return topics;
}

QString HelpPagePath(int helpContext) {
  // The data module knows the pages of the active language.
  if (TdmGlobal *dm = dmGlobal()) {
    const QString page = dm->HelpPage(helpContext);
    if (!page.isEmpty())
      return page;
  } else if (QFileInfo::exists(ProgramHelpFolder() + QStringLiteral("hs%1.html").arg(helpContext))) {
    return ProgramHelpFolder() + QStringLiteral("hs%1.html").arg(helpContext);
  }
  // The shipped pages are read again on each such lookup; an unknown topic gives an empty string.
  return HelpSetTopics().value(helpContext);
}

QUrl HelpTopicAddress(int helpContext) {
  const QString page = HelpPagePath(helpContext);
  if (page.isEmpty())
    return QUrl();
  QUrl address = QUrl::fromLocalFile(page);
  // For topic 120 a page ".../hs120.html" is opened as it is, while ".../windows.html" becomes
  // ".../windows.html#hs120".
  if (!page.endsWith(QStringLiteral("/hs%1.html").arg(helpContext)))
    address.setFragment(QStringLiteral("hs%1").arg(helpContext));
  return address;
}

bool ShowHelpTopic(int helpContext) {
  const QString page = HelpPagePath(helpContext);
  if (page.isEmpty()) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sNoHelpTopic"),
                                         QStringLiteral("No help page describes topic %d."),
                                         {helpContext}));
    return false;
  }
  return OpenPage(page, HelpTopicAddress(helpContext));
}

bool ShowHelpContents() {
  QString page = ProgramHelpFolder() + QStringLiteral("index.html");
  // When neither folder has an index page, the path in the program-named folder stays and is the
  // one the error message shows.
  if (!QFileInfo::exists(page) && !HelpSetFolder().isEmpty())
    page = HelpSetFolder() + QStringLiteral("/index.html");
  return OpenPage(page, QUrl::fromLocalFile(page));
}

// The topic is made into a slug first: "  Create   Table " gives "create-table", as empty parts
// are skipped. An empty topic gives an empty slug, for which the two built-in references use their
// statement index.
QString SqlReferenceAddress(const QString &topic, bool mariaDB) {
  // A statement of several words is one page: "CREATE TABLE" -> create-table.
  const QString slug = QString::fromLatin1(QUrl::toPercentEncoding(
      topic.trimmed().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char('-'))));
  QString custom;
  if (TBaseServer *server = GetServerKind())
    if (server->VantixAppConsts())
      custom = server->VantixAppConsts()->Manager()->GetOnLineSqlRefURL();
  // A custom address without "%s" is used unchanged for every topic.
  if (!custom.isEmpty())
    return custom.contains(QLatin1String("%s")) ? QString(custom).replace(QLatin1String("%s"), slug)
                                                : custom;
  if (mariaDB)
    return slug.isEmpty() ? QStringLiteral("https://mariadb.com/kb/en/sql-statements/")
                          : QStringLiteral("https://mariadb.com/kb/en/%1/").arg(slug);
  return QStringLiteral("https://dev.mysql.com/doc/refman/8.0/en/%1.html")
      .arg(slug.isEmpty() ? QStringLiteral("sql-statements") : slug);
}

// Returned by reference so that a caller can assign an opener; while it is empty, addresses go to
// the desktop.
std::function<bool(const QUrl &address)> &HelpAddressOpener() {
  static std::function<bool(const QUrl &)> opener;
  return opener;
}

bool OpenHelpAddress(const QUrl &address) {
  if (const auto &opener = HelpAddressOpener())
    return opener(address);
  return QDesktopServices::openUrl(address);
}
