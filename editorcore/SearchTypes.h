#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// The options of a text search, as the find and replace windows fill them
// and the search engine reads them. Two records live for the whole process,
// one for find and one for replace, so that the windows remember the last
// search across editors.

// Direction forward, letter case, whole words.
enum TStringSearchOption : unsigned { soDown = 0x1, soMatchCase = 0x2, soWholeWord = 0x4 };
using TStringSearchOptions = unsigned;

// Metadata search only.
enum TMetaSearchOption : unsigned {
  msoInViews = 0x1,
  msoInProcs = 0x2,
  msoInTriggers = 0x4,
  msoSearchAll = 0x8
};
using TMetaSearchOptions = unsigned;

// Regular expression, prompt before each replacement, the replacement taken
// from a second expression, a stack marker at each hit.
enum TSearchOption : unsigned {
  soRegExpr = 0x1,
  soPromptOnReplace = 0x2,
  soReplaceWithTemplate = 0x4,
  soDropMarkers = 0x8
};
using TSearchOptions = unsigned;

enum TSearchOrigin { soFromCursor, soEntireScope };
enum TSearchScope { ssGlobal, ssSelectedText };

// The modal result of the find and replace windows that asks for all
// matches (find all, replace all).
constexpr int SearchResultAll = 12;

struct TSearchInfo {
  // The metadata search's database (not the editor's). The records outlive
  // any registration, so the pointer lets go when the database is freed.
  QPointer<QObject> Database;
  TStringSearchOptions StringSearchOptions = soDown;
  TMetaSearchOptions MetaOptions = 0;
  TSearchOptions Options = 0;
  TSearchOrigin Origin = soFromCursor;
  int Result = 0;
  TSearchScope Scope = ssGlobal;
  bool SearchInMetaData = false;
  QString TextToReplace;
  QString TextToSearch;

  bool Has(TStringSearchOption Option) const { return StringSearchOptions & Option; }
  bool Has(TSearchOption Option) const { return Options & Option; }
  void Set(TStringSearchOption Option, bool On);
  void Set(TSearchOption Option, bool On);
};

// Every field but Result.
bool operator==(const TSearchInfo &A, const TSearchInfo &B);

TSearchInfo &FindSearchInfo();
TSearchInfo &ReplaceSearchInfo();
