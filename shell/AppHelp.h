#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QUrl;

// The program's help: its own set of HTML pages (the "help" resource
// folder, one page per window family, each topic an anchor "hs" + number),
// and a folder named like the program file with one page "hs" + topic +
// ".html" per topic, which wins where it has the topic. Pages open in the
// desktop's browser.

// The shipped help set's folder (empty when it is not installed).
QString HelpSetFolder();
// The topics of the shipped set by number, each with its page file.
QMap<int, QString> HelpSetTopics();
// The page file of a help topic; empty when no page has it.
QString HelpPagePath(int helpContext);
// The address of the topic: the page with the topic's anchor.
QUrl HelpTopicAddress(int helpContext);
// Opens the topic's page; a topic without a page gets a message naming it
// and nothing opens. False when nothing opened.
bool ShowHelpTopic(int helpContext);
// Opens the help's first page (the contents).
bool ShowHelpContents();

// The address of the server's online SQL reference for a topic (a statement
// or function name; empty: the reference's statement index). The
// "OnLineSqlRef" address of the settings wins when set, "%s" in it standing
// for the topic; else the reference of the server's own kind.
QString SqlReferenceAddress(const QString &topic, bool mariaDB);
// Opens an address in the desktop's browser; tests put their own opener in
// the seam. False when nothing opened.
std::function<bool(const QUrl &address)> &HelpAddressOpener();
bool OpenHelpAddress(const QUrl &address);
