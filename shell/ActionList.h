#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

// A named group of a window's actions (its category shows in the toolbar
// customizing). Actions are added to the window so that their shortcuts
// work while the focus is inside it, also as an MDI child.
class TActionList : public QObject {
  Q_OBJECT
public:
  TActionList(QWidget *form, const QString &name, const QString &category = QString());

  QString Category() const { return FCategory; }
  QAction *AddAction(const QString &name, const QString &caption,
                     const QKeySequence &shortcut = QKeySequence(),
                     const QString &hint = QString());
  void Add(QAction *action);
  const QList<QAction *> &Actions() const { return FActions; }
  int Count() const { return static_cast<int>(FActions.size()); }
  QAction *ActionByName(const QString &name) const;

private:
  QWidget *FForm;
  QString FCategory;
  QList<QAction *> FActions;
};

// Every action whose name the settings' global shortcut table lists takes
// that shortcut; the others keep theirs.
void ApplyGlobalShortcuts(const TActionList *list);
