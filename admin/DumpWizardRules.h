#pragma once

// What the dump and restore wizards decide without a screen: the default
// paths, free file names, the databases and tables a dump folder holds, and
// the files a restore runs in their order.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The sections of a dump or restore template that are named after the
// chosen databases, one for each in their order. Reading takes the blanks
// round a section name away and tells names apart without regard to case:
// a name with a blank at either end, or one that an earlier database's
// section already stands for, goes in double quotes (again, until it is a
// section of its own), so that each database finds its own tables.
QStringList TemplateDatabaseSections(const QStringList &databases);

// Documents/<application>/Backups/<host>, both parts made fit for a file
// name.
QString DefaultBackupFolder(const QString &documents, const QString &application,
                            const QString &hostCaption);
// The path itself when nothing is there, else with "-1", "-2" ... before
// the extension (a folder: at its end).
QString FreeFileName(const QString &path);
QString FreeFolderName(const QString &path);

// The databases of a folder dump's files ("<db>_<table>.sql") in the order
// of the folder's listing, each with its table names sorted.
using TDumpFolderGroups = QList<QPair<QString, QStringList>>;
TDumpFolderGroups ScanDumpFolder(const QString &folder);
// The files to restore for the chosen databases: all tables of a database,
// or the chosen ones; a database's sequences (the files that the client's
// comment names a sequence's) come first, since tables may take their
// values from them, and its routines file comes last, since its views need
// the tables.
QStringList RestoreFolderFiles(const QString &folder, const TDumpFolderGroups &groups,
                               const QList<QPair<QString, QStringList>> &chosen, bool allTables);
