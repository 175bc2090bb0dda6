#pragma once

// The MySQL texts of the schema comparer: the properties of the MySQL
// object kinds, answered before the server-independent table (whose
// "Description" of the comment reads "Comment" here).

#include "compare/engine/CompareResStrs.h"

class TMyCompareConsts : public TBaseCompareConsts {
  Q_OBJECT
public:
  Q_INVOKABLE TMyCompareConsts() = default;
  ~TMyCompareConsts() override;

protected:
  void DoGetPropInfoParameters(TdbcPropertyIndex propType, QString &idName,
                               QString &name) const override;
};
