#pragma once

#include <QString>
#include <QUrl>

// The help command of object editors and tool windows opens the page of the
// server's SQL reference that fits them. The reference is a set of HTML
// pages in "SQLDoc" below the program's folder, or else in the "SQLDoc"
// folder of the program's shared files; a topic number names a page and its
// anchor.

// The page of a topic below "SQLDoc" ("sql-syntax.html#create-trigger");
// empty for the topics that have no page of their own and out of range.
QString GetSqlReferencePage(int Index);

// The number of topics (0 ... SqlReferenceTopicCount() - 1).
int SqlReferenceTopicCount();

// The folder of the reference pages, with a trailing slash: "SQLDoc" below
// the program's folder when there is one, else the shipped one; the first
// when neither exists.
QString SqlReferenceFolder();

// A folder that takes the place of the reference folder when not empty (for
// a reference kept elsewhere, and for tests).
QString &SqlReferenceFolderOverride();

// The file address of a topic: the page below the reference folder with its
// anchor kept as the fragment; the folder itself for a topic without a page.
// Empty for an index out of range.
QUrl SqlReferenceUrl(int Index);

// Opens the topic with the desktop's browser; a page or folder that is not
// there is reported, and nothing is opened. False when nothing was opened.
bool ShowSqlReferenceTopic(int Index);

// Asks the desktop to open a file or an address; the result is not checked.
void OpenDocumentWithShell(const QString &FileName);
