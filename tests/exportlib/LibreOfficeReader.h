#pragma once

// Reads a file with LibreOffice (headless, with a private profile) and gives
// back its cell grid: the independent reader of the text formats we write.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Converts `file` to CSV (";" separator, UTF-8) with LibreOffice and parses
// the result. `inFilter` is passed as --infilter when not empty. With
// `rawValues` the cells are written as their values rather than as shown
// (numbers in full, dates as "MM/DD/YYYY HH:MM:SS"). Returns false with a
// message when LibreOffice fails.
bool ReadWithLibreOffice(const QString &file, const QString &inFilter,
                         std::vector<QStringList> &grid, QString &error, bool rawValues = false);

// Converts the file with LibreOffice to the given filter ("odt",
// "txt:Text (encoded):UTF8", a CSV filter) and gives the bytes of the
// converted file; a null array with `error` set when the conversion fails.
QByteArray ConvertWithLibreOffice(const QString &file, const QString &filter,
                                  const QString &extension, QString &error,
                                  const QString &inFilter = QString());

// Parses CSV text with the given separator and '"' quotes.
std::vector<QStringList> ParseCsv(const QString &text, QChar separator);
