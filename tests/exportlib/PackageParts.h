#pragma once

// Reading back the package formats we write (XLSX, DOCX, ODS, ODT): their
// parts through the ZIP reader, each part checked by xmllint, and the whole
// document through LibreOffice.

#include <QByteArray>
#include <QMap>
#include <QString>

// Every entry of the archive by name, in archive order of names.
QMap<QString, QByteArray> ReadPackageParts(const QString &file);
// Names of the entries in archive order.
QStringList PackageEntryNames(const QString &file);

// Runs xmllint --noout over the bytes; empty when well formed, else its
// complaint.
QString XmlLintError(const QByteArray &xml);

// Converts the document with LibreOffice (headless, private profile) to the
// given filter ("txt:Text (encoded):UTF8", "odt") and gives the bytes of the
// converted file; empty with `error` set when the conversion fails.
QByteArray ConvertWithLibreOffice(const QString &file, const QString &filter,
                                  const QString &extension, QString &error);

// Counts the package folders (a GUID in braces) in the temporary folder.
int PackageFoldersInTemp();
