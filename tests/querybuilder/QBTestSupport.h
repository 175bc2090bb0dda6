/*
 * Parses one statement as the object is built and keeps what came of it, so a test can read the
 * parser, its table definitions and the reported errors afterwards.
 */
#pragma once

#include "querybuilder/core/QBPageList.h"
#include "querybuilder/core/QBParser.h"

#include <QList>
#include <QString>

#include <memory>

namespace qbtest {

struct TReportedError {
  QString Message, Token;
  int LineNo = 0, LinePos = 0;
};

// A statement parsed on headless pages, with the errors every page reported.
template <class TParser = TQBSelectParser> struct TParsed {
  TQBPageList Pages{[](TQBQueryPage *Page) { return MakeQBParser<TParser>(Page); }};
  QList<TReportedError> Errors;

  explicit TParsed(const QString &Text, bool OnlySelect = false) {
    // Set before SetSQL, because the parse runs inside this constructor and its errors would
    // otherwise be lost. It captures this, so the object must stay where it was built.
    Pages.OnError = [this](QObject *, const QString &Msg, const QString &Token, int LineNo,
                           int LinePos) {
      Errors << TReportedError{Msg, Token, LineNo, LinePos};
    };
    Pages.SetOnlySelect(OnlySelect);
    Pages.SetSQL(Text);
  }
  TParser *P() const { return static_cast<TParser *>(Pages.MainParser()); }
  TQBTableDefs *Tables() const { return P()->TableDefs(); }
};

} // namespace qbtest
