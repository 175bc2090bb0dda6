#pragma once

#include "foundation/localization/QFormLocalizer.h"

// The form localizer's view of Qt widgets: the captions, hints and texts of
// the usual widgets under the property names the language files use
// ("Caption", "Hint", "Text", "Lines", "Items", "Tabs"), the default action
// of a tool button as its "Action", and edits that hide what is typed left
// out altogether, so that no password ever reaches a language file.
class TQWidgetPropertyAccessor : public TQPropertyAccessor {
public:
  bool IsHidden(QObject *obj) override;
  QObject *ObjectProperty(QObject *obj, const QString &name) override;
  bool ReadText(QObject *obj, const QString &path, QString &value) override;
  void WriteText(QObject *obj, const QString &path, const QString &value, bool saveEmpty) override;
  void ApplyFonts(QObject *obj, quint8 charSet, TQBiDiMode biDiMode) override;
};

// Makes the widget accessor the one new form localizers use.
void InstallWidgetPropertyAccessor();
