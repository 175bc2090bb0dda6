// The keyword, function and parameter hint tables of MySQL completion.

#include "appcore/MyServer.h"

const QList<TFunxInfo> &MyKeywordInfos() {
  static const QList<TFunxInfo> rows;
  return rows;
}

const QList<TFunxInfo> &MyFunctionInfos() {
  static const QList<TFunxInfo> rows;
  return rows;
}

const TStringList &MyParameterHints() {
  static const TStringList hints;
  return hints;
}
