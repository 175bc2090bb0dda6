/*
 * Switches single option bits on and off in a search record, compares two records and hands out
 * the process-wide find and replace records, each built on the first call and shared by reference,
 * so a change shows to later callers.
 */
#include "editorcore/SearchTypes.h"

void TSearchInfo::Set(TStringSearchOption Option, bool On) {
  StringSearchOptions = On ? StringSearchOptions | Option : StringSearchOptions & ~Option;
}

void TSearchInfo::Set(TSearchOption Option, bool On) {
  Options = On ? Options | Option : Options & ~Option;
}

bool operator==(const TSearchInfo &A, const TSearchInfo &B) {
  return A.Database == B.Database && A.StringSearchOptions == B.StringSearchOptions &&
         A.MetaOptions == B.MetaOptions && A.Options == B.Options && A.Origin == B.Origin &&
         A.Scope == B.Scope && A.SearchInMetaData == B.SearchInMetaData &&
         A.TextToReplace == B.TextToReplace && A.TextToSearch == B.TextToSearch;
}

TSearchInfo &FindSearchInfo() {
  static TSearchInfo info;
  return info;
}

TSearchInfo &ReplaceSearchInfo() {
  static TSearchInfo info;
  return info;
}
