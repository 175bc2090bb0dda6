#pragma once

// The server-independent texts of the schema comparer: message key, English
// name, internal name and folder image of every object kind it knows, and
// message key and English name of every property. The English names are
// also the keys of the stored compare options, the internal names their
// section names. A server's class derives from this one and answers its own
// codes first; the class is installed with SetCompareInfoProviders.

#include "compare/engine/DbComparerTypes.h"

#include <QObject>

class TBaseCompareConsts : public QObject {
  Q_OBJECT
public:
  Q_INVOKABLE TBaseCompareConsts() = default;
  ~TBaseCompareConsts() override;

  // One shared instance per class for the life of the process.
  static const TBaseCompareConsts *ClassInstance(const QMetaObject *constsClass);

  // Fills the texts of a kind or property; an unknown code raises
  // "AObjType is not initialized" / "APropType is not initialized".
  void GetObjInfoParameters(TdbcObjectType objType, QString &idName, QString &name,
                            QString &internalName, int &icon, int &itemIcon) const;
  void GetPropInfoParameters(TdbcPropertyIndex propType, QString &idName, QString &name) const;

protected:
  // Leave idName empty for a code outside the class's tables.
  virtual void DoGetObjInfoParameters(TdbcObjectType objType, QString &idName, QString &name,
                                      QString &internalName, int &icon) const;
  virtual void DoGetPropInfoParameters(TdbcPropertyIndex propType, QString &idName,
                                       QString &name) const;
};
