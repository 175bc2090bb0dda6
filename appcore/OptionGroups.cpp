/*
 * Copies property values between two objects by name through Qt's meta-object data, so their
 * classes need not be related.
 */
#include "appcore/OptionGroups.h"

#include "platform/rtl/TypInfo.h"

void CopyPublishedOptions(QObject *Dest, const QObject *Source) {
  if (!Dest || !Source)
    return;
  const QMetaObject *destClass = Dest->metaObject();
  for (const TPropInfo &p : GetPropInfos(Source)) {
    // a property the destination's class does not have is skipped
    const int index = destClass->indexOfProperty(p.MetaProperty().name());
    if (index < 0)
      continue;
    const TPropInfo to(destClass->property(index));
    if (p.Kind() == tkClass) {
      auto *fromList = qobject_cast<TStrings *>(GetObjectProp(Source, p));
      auto *toList = qobject_cast<TStrings *>(GetObjectProp(Dest, to));
      // The contents are copied and each object keeps its own list; a list shared by both is left
      // alone.
      if (fromList && toList && fromList != toList)
        toList->Assign(fromList);
      continue;
    }
    // Read-only destination properties are passed over.
    if (to.IsWritable())
      to.MetaProperty().write(Dest, p.MetaProperty().read(Source));
  }
}
