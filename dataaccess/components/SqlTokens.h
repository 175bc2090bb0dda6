#pragma once

// Routines that cut SQL-like text into tokens, remove and add quotes and
// split simple lists. They keep no state, raise nothing and consume their
// buffer from the front, so a caller can loop until the buffer is empty.

#include "dataaccess/components/ZTableInfo.h"

#include <QString>
#include <QStringList>

enum TSqlTokenKind {
  tkNone = 0,      // only blanks were left
  tkDelimiter = 1, // one delimiter character
  tkNumber = 2,
  tkWord = 3,
  tkQuoted = 4,    // quotes included
  tkListedWord = 5 // ExtractFieldToken only: a word found in the caller's list
};

bool IsSqlDelimiter(QChar C);
bool IsSqlDigit(QChar C);
bool IsSqlQuote(QChar C);
bool IsSqlAlpha(QChar C);

int ExtractSqlToken(QString &Buffer, QString &Token, TDatabaseType DatabaseType);
int ExtractSqlTokenSkipEol(QString &Buffer, QString &Token, TDatabaseType DatabaseType);
void PutBackToken(QString &Buffer, const QString &Token);
QString DeleteQuotes(QString &Value);
QString DeleteSqlQuotes(QString &Value);
QString NormalizeSqlIdent(const QString &Value, TDatabaseType DatabaseType, bool ChangeCase);
QString QuoteSqlIdent(const QString &Value, TDatabaseType DatabaseType);
void SplitParams(const QString &Text, QStringList *Names, QStringList *Values);
int ExtractFieldToken(QString &Buffer, const QStringList *Fields, QString &Token, int &Index);
int ExtractBracketToken(QString &Buffer, QString &Token);
void ExtractToken(QString &Buffer, const QString &Delimiters, QString &Token);
// Like ExtractToken, but a quoted string or a parenthesis group is taken
// whole, and a token directly followed by a group keeps the group (one list
// element per call, e.g. "decimal(10,2)").
void ExtractTokenEx(QString &Buffer, const QString &Delimiters, QString &Token);
// Start and End are 1-based positions in Text.
bool ScanDollarQuote(const QString &Text, int Start, int End, int &LineCount, int &StopPos);
