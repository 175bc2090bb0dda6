#pragma once

#include <QString>
#include <QUrl>

// The help command of object editors and tool windows opens the page of the
// server's SQL reference that fits them. The reference is a set of HTML
// pages shipped in "SQLDoc" below the program's folder; a topic number
// names a page and its anchor.

// The page of a topic below "SQLDoc" ("sql-syntax.html#create-trigger");
// empty for the topics that have no page of their own and out of range.
QString GetSqlReferencePage(int Index);

// The number of topics (0 ... SqlReferenceTopicCount() - 1).
int SqlReferenceTopicCount();

// The file address of a topic: the page below "SQLDoc" of the program's
// folder with its anchor kept as the fragment; the "SQLDoc" folder itself
// for a topic without a page. Empty for an index out of range.
QUrl SqlReferenceUrl(int Index);

// Opens the topic with the desktop's browser.
void ShowSqlReferenceTopic(int Index);

// Asks the desktop to open a file or an address; the result is not checked.
void OpenDocumentWithShell(const QString &FileName);
