#pragma once

#include <QList>
#include <QPointer>
#include <QWidgetAction>

#include <functional>

// An item of a tool bar that stays within reach when the bar is too narrow
// to show it. A widget put on a bar the plain way is left out of the bar's
// overflow menu, which lists actions only. This action gives the bar the
// widget itself, and the overflow menu a stand-in: a twin widget that the
// owner makes (a zoom box of its own) or, without a maker, a menu item with
// the action's text, icon and menu.
class TOverflowWidgetAction : public QWidgetAction {
  Q_OBJECT
public:
  using TTwinMaker = std::function<QWidget *(QWidget *Parent)>;
  // The widget goes back to Home when the bar gives it up; without a home
  // it is freed then.
  TOverflowWidgetAction(QWidget *Widget, QWidget *Home, TTwinMaker MakeTwin, QObject *Parent);
  ~TOverflowWidgetAction() override;

  QWidget *Widget() const { return FWidget; }
  // The twins the menus show now.
  QList<QWidget *> Twins() const;
  // From now on the widget is freed with the bar's item (its home is going).
  void ForgetHome() { FHome = nullptr; }

protected:
  QWidget *createWidget(QWidget *Parent) override;
  void deleteWidget(QWidget *Widget) override;

private:
  QPointer<QWidget> FWidget;
  QPointer<QWidget> FHome;
  TTwinMaker FMakeTwin;
  bool FWidgetInUse = false;
};
