#pragma once

#include "querybuilder/core/QBParser.h"

#include <functional>
#include <memory>
#include <vector>

// The query pages of one statement without any window: the main query, a
// page per sub-query and per UNION part, each with its own parser. Tests,
// benchmarks and headless callers parse and write whole statements with it;
// the full query builder keeps its pages in its tabs instead.

using TQBParserFactory = std::function<std::unique_ptr<TQBSelectParser>(TQBQueryPage *Page)>;

class TQBPageList : public TQBFullQueryBuilder {
public:
  explicit TQBPageList(TQBParserFactory Factory);
  ~TQBPageList() override;

  // Parses a whole statement: the main page, and a page per UNION part.
  void SetSQL(const QString &Text);
  // The statement written back from the pages' models.
  QString SQL();
  // Every page parsed its text.
  bool Success() const;

  TQBQueryPage *MainPage() const;
  TQBSelectParser *MainParser() const { return MainPage() ? MainPage()->Parser() : nullptr; }
  TQBQueryPage *FindPage(const QString &Name) const;

  void SetOnlySelect(bool V) { FOnlySelect = V; }
  void SetAggregates(const QStringList &V) { FAggregates = V; }
  const QString &ActivePage() const { return FActivePage; }
  // Errors of every page, with positions in the whole statement.
  TQBParserErrorEvent OnError;

  TQBQueryPage *AddQueryBuilder(int AKind) override;
  TQBQueryPage *AddSubQueryBuilder(bool AsSibling, bool ANeedAlias, const QString &AQueryAlias,
                                   const QString &ParentName) override;
  QStringList Aggregates() const override { return FAggregates; }
  bool OnlySelect() const override { return FOnlySelect; }
  void SetActiveQueryBuilder(const QString &Name) override { FActivePage = Name; }
  QList<TQBQueryPage *> QueryPages() const override;
  int PageCount() const override { return int(FPages.size()); }

private:
  class TPage;
  TPage *NewPage(const QString &Name, bool First, int Kind);
  QString UniqueName(const QString &Base) const;

  TQBParserFactory FFactory;
  std::vector<std::unique_ptr<TPage>> FPages;
  bool FOnlySelect = false;
  QStringList FAggregates;
  QString FActivePage;
  int FCounter = 0;
};
