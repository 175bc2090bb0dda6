#pragma once

#include "shell/LocFm.h"

#include <QFlags>

class QLineEdit;
class QMenu;
class QToolButton;

enum TObjTemplatesTagType {
  otttOwnerName = 0x1,
  otttSerialNumberDupl = 0x2,
  otttReferencedTableName = 0x4,
  otttTriggerType = 0x8,
  otttTriggerEvents = 0x10
};
Q_DECLARE_FLAGS(TObjTemplatesTagTypes, TObjTemplatesTagType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TObjTemplatesTagTypes)

// One name template: its text and an "Insert Tag" button whose menu lists
// the tags this template may use.
class TObjTemplatesFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TObjTemplatesFrame(QWidget *parent = nullptr);

  QString Text() const;
  void SetText(const QString &text);
  TObjTemplatesTagTypes TagTypes() const { return FTagTypes; }
  void SetTagTypes(TObjTemplatesTagTypes types) { FTagTypes = types; }

  // The menu entries as offered now ("Owner Name   [OwnerName]").
  QStringList TagCaptions() const;
  // What a menu entry inserts: its caption from the first "[" on, trimmed.
  static QString TagOfCaption(const QString &caption);
  // Puts a tag in place of the selection, at the caret.
  void InsertTag(const QString &tag);

  QLineEdit *edObjTemplate() const { return FedObjTemplate; }
  QToolButton *buFKTag() const { return FbuFKTag; }
  QMenu *PopupMenu() const { return FPopupMenu; }

private:
  void BuildMenu();

  QLineEdit *FedObjTemplate;
  QToolButton *FbuFKTag;
  QMenu *FPopupMenu;
  TObjTemplatesTagTypes FTagTypes = otttSerialNumberDupl;
};
