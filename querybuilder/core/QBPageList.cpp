/*
 * Keeps a SQL statement as a list of pages, each with its own parser: a main page, a page for each
 * further UNION part and pages for sub-queries. SetSQL rebuilds the list from text and follows the
 * UNION chain from parser to parser; SQL joins the main page and the union parts again in list
 * order. The list owns the pages and hands out raw pointers, which last only until the next SetSQL
 * clears it.
 */
#include "querybuilder/core/QBPageList.h"

class TQBPageList::TPage : public TQBQueryPage {
public:
  TPage(TQBPageList *Owner, const QString &Name, bool First, int Kind)
      : FOwner(Owner), FName(Name), FFirst(First), FKind(Kind) {}

  QString PageName() const override { return FName; }
  TQBSelectParser *Parser() const override { return FParser.get(); }
  bool IsFirstQueryBuilder() const override { return FFirst; }
  QString QueryAlias() const override { return FAlias; }
  void SetAlias(const QString &Value) override { FAlias = Value; }
  void SetSQL(const QString &Text) override { FParser->SetExpression(Text); }
  TQBFullQueryBuilder *GetOwnFullQueryBuilder() const override { return FOwner; }

  TQBPageList *FOwner;
  QString FName;
  bool FFirst;
  int FKind; // 0 main or sub-query, 1 union part
  bool FUnionAll = false;
  QString FAlias;
  std::unique_ptr<TQBSelectParser> FParser;
};

TQBPageList::TQBPageList(TQBParserFactory Factory) : FFactory(std::move(Factory)) {}

TQBPageList::~TQBPageList() {
  // Parsers refer to each other's pages: the later pages go first.
  while (!FPages.empty())
    FPages.pop_back();
}

TQBPageList::TPage *TQBPageList::NewPage(const QString &Name, bool First, int Kind) {
  auto page = std::make_unique<TPage>(this, Name, First, Kind);
  // The factory needs the page's address, so the page has no parser until this line. It joins the
  // list only afterwards, so FindPage does not find it during the call.
  page->FParser = FFactory(page.get());
  page->FParser->OnError = [this](QObject *Sender, const QString &Msg, const QString &Token,
                                  int LineNo, int LinePos) {
    if (OnError)
      OnError(Sender, Msg, Token, LineNo, LinePos);
  };
  FPages.push_back(std::move(page));
  return FPages.back().get();
}

QString TQBPageList::UniqueName(const QString &Base) const {
  QString name = Base;
  // FindPage ignores case: with a page SubQuery present, the base subquery becomes subquery1.
  for (int n = 1; FindPage(name); ++n)
    name = Base + QString::number(n);
  return name;
}

TQBQueryPage *TQBPageList::MainPage() const {
  return FPages.empty() ? nullptr : FPages.front().get();
}

TQBQueryPage *TQBPageList::FindPage(const QString &Name) const {
  for (const auto &p : FPages)
    if (p->FName.compare(Name, Qt::CaseInsensitive) == 0)
      return p.get();
  return nullptr;
}

QList<TQBQueryPage *> TQBPageList::QueryPages() const {
  QList<TQBQueryPage *> pages;
  for (const auto &p : FPages)
    pages << p.get();
  return pages;
}

TQBQueryPage *TQBPageList::AddQueryBuilder(int AKind) {
  // Both kinds share the counter: a union part followed by a sub-query gives Union1 and SubQuery2.
  ++FCounter;
  return NewPage(UniqueName(AKind == 1 ? QStringLiteral("Union%1").arg(FCounter)
                                       : QStringLiteral("SubQuery%1").arg(FCounter)),
                 false, AKind);
}

TQBQueryPage *TQBPageList::AddSubQueryBuilder(bool, bool ANeedAlias, const QString &AQueryAlias,
                                              const QString &) {
  // Without a window there is nobody to ask for an alias.
  if (AQueryAlias.isEmpty() && ANeedAlias)
    return nullptr;
  TPage *page = NewPage(
      UniqueName(AQueryAlias.isEmpty() ? QStringLiteral("SubQuery") : AQueryAlias), false, 0);
  // Only the page name is made unique; the alias stays as given, even if another page has it.
  page->FAlias = AQueryAlias;
  return page;
}

void TQBPageList::SetSQL(const QString &Text) {
  FPages.clear();
  SubQueryParentName.clear();
  FCounter = 0;
  TPage *main = NewPage(QStringLiteral("Main"), true, 0);
  TQBSQLScanner *scanner = main->FParser->Scanner();
  scanner->SetPrevPosition(0);
  scanner->SetPrevLineNo(0);
  scanner->SetPrevLinePos(0);
  main->SetSQL(Text);
  FActivePage = main->FName;
  // Each UNION part is a page of its own, parsed from its SELECT on with the
  // positions of the whole statement.
  TQBSelectParser *last = main->FParser.get();
  while (last->State() == ssUnion) {
    TQBSQLScanner *from = last->Scanner();
    const int start = from->TokenStart();
    const int lineNo = from->TokenLineNo();
    const int linePos = from->TokenColumn();
    const int offset = from->PrevPosition();
    const bool unionAll = last->UnionAll();
    auto *page = static_cast<TPage *>(AddQueryBuilder(1));
    // The preceding parser read UNION or UNION ALL, but the flag is kept on the page behind it,
    // where SQL writes the word.
    page->FUnionAll = unionAll;
    TQBSQLScanner *to = page->FParser->Scanner();
    // Token positions count from 1. In "SELECT a FROM t UNION SELECT b FROM u" the second SELECT
    // starts at 23, so 22 characters lie before the new text; a third part adds its own start to
    // that 22. This has to precede SetSQL, which parses at once.
    to->SetPrevPosition(start + offset - 1);
    to->SetPrevLineNo(lineNo - 1);
    to->SetPrevLinePos(linePos - 1);
    page->SetSQL(from->Expression().mid(start - 1));
    last = page->FParser.get();
  }
}

QString TQBPageList::SQL() {
  QList<TPage *> parts;
  for (const auto &p : FPages)
    if (p->FFirst || p->FKind == 1)
      parts << p.get();
  QString text;
  for (int i = 0; i < parts.size(); ++i) {
    TPage *p = parts[i];
    QString part = p->FParser->Expression();
    // A statement of one part gets no brackets. The argument tells the parser whether its part is
    // the last.
    if (parts.size() > 1 && p->FParser->NeedsUnionBrackets(i == parts.size() - 1))
      part = QLatin1Char('(') + part.trimmed() + QStringLiteral(")\r\n");
    if (p->FFirst)
      text = part;
    else
      text += (p->FUnionAll ? QStringLiteral("UNION ALL") : QStringLiteral("UNION")) +
              QStringLiteral("\r\n") + part;
  }
  return text;
}

bool TQBPageList::Success() const {
  for (const auto &p : FPages)
    if (!p->FParser->Success())
      return false;
  // An empty list is no success, although no parser has failed.
  return !FPages.empty();
}
