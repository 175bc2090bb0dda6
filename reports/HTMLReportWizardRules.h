#pragma once

#include "reports/html/HTMLReport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class IMySqlSupportedFeatures;

// The behaviour of the HTML report wizard that needs no window: the default
// output folder, which texts follow a change of database, the kinds a
// database offers, and the ".rtp" template files.
namespace HTMLReportWizardRules {

// The folder a report of the database goes to: the database's own HTML
// folder, else the settings' one, else "HTMLReport" below the fallback base
// (a user-writable folder); plus the alias made a valid file name, unless
// the folder already ends with it.
QString DefaultOutputDir(bool hasDatabase, const QString &databaseHTMLDir,
                         const QString &settingsHTMLDir, const QString &alias,
                         const QString &fallbackBase);

// A header or footer is replaced on a change of database when there was no
// database before or it still holds the previous alias.
bool ReplacesText(bool hadDatabase, const QString &text, const QString &previousAlias);

// "%s/%s - %s" of host, database and alias.
QString DefaultHeader(const QString &host, const QString &database, const QString &alias);
// "This file was generated with ... (<A HREF=...>...</A>) at date time".
QString DefaultFooter(const QString &appName, const QString &homeURL, const QDate &date,
                      const QTime &time);

// A kind of the database-objects group: its report kind and caption.
struct TReportKind {
  THTMLReportObjectType Kind;
  QString Caption;
};
// The kinds a database offers, in the group's order: tables, triggers,
// views, procedures, functions, user-defined functions, scheduled events.
QList<TReportKind> DatabaseKinds(const IMySqlSupportedFeatures *features);
// The server-level kinds: tablespaces, federated servers, log file groups.
QList<TReportKind> ServerKinds();
// The report kind of a server object type of the server kind (its picture
// number); none for a type the report has no pages for.
std::optional<THTMLReportObjectType> ServerObjectTypeToReportObjectType(int type);

// The names of the style-sheet template box: "Custom" and the templates.
QStringList CSSTemplateBoxItems();

// The wizard's choices as a template file holds them.
struct TSettings {
  QString OutputDirectory;
  THTMLReportObjectTypes DatabaseObjects;
  int DDLFontSize = 1;
  QString Header, Footer;
  bool LoadReport = false;
  int CSSTemplate = 1;
  // Written only when the style sheet was edited in the wizard.
  bool CSSModified = false;
  QStringList CSS;
};

// Writes the keys in the order "OutputDirectory", "DatabaseObjects",
// "DDLFontSize", "Header", "Footer", "LoadReport", "CSSTemplate", then the
// "CSS" section when the style sheet was edited. An older file is deleted
// first; raises "File write error!" when it cannot be.
void SaveTemplate(const QString &fileName, const TSettings &settings);
// Reads a template over the current settings (absent keys keep them; no
// "DatabaseObjects" chooses no kind); raises "Could not find the template
// file %s!" for a missing file. CSSModified tells whether it held a style
// sheet.
TSettings LoadTemplate(const QString &fileName, const TSettings &current);

} // namespace HTMLReportWizardRules
