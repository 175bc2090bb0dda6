#include "dataview/OverflowWidgetAction.h"

#include <QMenu>

TOverflowWidgetAction::TOverflowWidgetAction(QWidget *Widget, QWidget *Home, TTwinMaker MakeTwin,
                                             QObject *Parent)
    : QWidgetAction(Parent), FWidget(Widget), FHome(Home), FMakeTwin(std::move(MakeTwin)) {}

TOverflowWidgetAction::~TOverflowWidgetAction() {
  // Off every bar and menu while this class still gives the widgets up: the
  // widget goes home rather than with the action.
  const QList<QObject *> objects = associatedObjects();
  for (QObject *object : objects)
    if (auto *w = qobject_cast<QWidget *>(object))
      w->removeAction(this);
}

QList<QWidget *> TOverflowWidgetAction::Twins() const {
  QList<QWidget *> twins;
  for (QWidget *w : createdWidgets())
    if (w != FWidget)
      twins << w;
  return twins;
}

QWidget *TOverflowWidgetAction::createWidget(QWidget *Parent) {
  if (qobject_cast<QMenu *>(Parent))
    return FMakeTwin ? FMakeTwin(Parent) : nullptr;
  // One bar shows the widget; another one gets a plain button.
  if (!FWidget || FWidgetInUse)
    return nullptr;
  FWidgetInUse = true;
  FWidget->setParent(Parent);
  return FWidget;
}

void TOverflowWidgetAction::deleteWidget(QWidget *Widget) {
  if (Widget != FWidget || !Widget) {
    QWidgetAction::deleteWidget(Widget);
    return;
  }
  FWidgetInUse = false;
  Widget->hide();
  if (FHome) {
    Widget->setParent(FHome);
  } else {
    FWidget = nullptr;
    delete Widget;
  }
}
