#pragma once

// An update bracket held for a scope: BeginUpdate now, EndUpdate also when
// an exception passes.
template <class T> class TvDBDUpdateBracket {
public:
  explicit TvDBDUpdateBracket(T *obj) : FObj(obj) {
    if (FObj)
      FObj->BeginUpdate();
  }
  ~TvDBDUpdateBracket() {
    if (FObj)
      FObj->EndUpdate();
  }
  TvDBDUpdateBracket(const TvDBDUpdateBracket &) = delete;
  TvDBDUpdateBracket &operator=(const TvDBDUpdateBracket &) = delete;

private:
  T *FObj;
};
