/*
 * Moves one panel widget between two homes: a splitter that lays it out among its neighbours, and
 * a tool window of its own. The panel remembers its last site in a guarded pointer, which gives a
 * floating panel both an owner window and a place to return to. Docking is shared: the panel picks
 * the site and reports the change, while the site sets the panel's state, window flags and
 * position in the splitter.
 */
#include "platform/ui/DockPanel.h"

#include "platform/ui/UiStrings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TDockPanel::TDockPanel(const QString &caption, QWidget *parent)
    : QWidget(parent), FCaption(new QLabel(caption)), FFloatButton(new QToolButton),
      FCloseButton(new QToolButton), FLayout(new QVBoxLayout(this)) {
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  auto *bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("DockCaption"));
  bar->setAutoFillBackground(true);
  bar->setBackgroundRole(QPalette::Mid);
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 1, 1, 1);
  barLayout->setSpacing(1);
  barLayout->addWidget(FCaption, 1);
  for (QToolButton *b : {FFloatButton, FCloseButton}) {
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    barLayout->addWidget(b);
  }
  FFloatButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
  FCloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  FCloseButton->setToolTip(UiText(QStringLiteral("sClose"), QStringLiteral("Close")));
  FLayout->addWidget(bar);
  connect(FFloatButton, &QToolButton::clicked, this, [this] {
    if (FFloating)
      Dock();
    else
      Float();
  });
  connect(FCloseButton, &QToolButton::clicked, this, &QWidget::close);
  UpdateButtons();
}

QString TDockPanel::Caption() const {
  return FCaption->text();
}

void TDockPanel::SetCaption(const QString &caption) {
  FCaption->setText(caption);
  setWindowTitle(caption);
}

void TDockPanel::SetContent(QWidget *content) {
  // The old content only leaves the layout; it stays a child widget of the panel and is not
  // deleted here.
  if (FContent)
    FLayout->removeWidget(FContent);
  FContent = content;
  if (content)
    FLayout->addWidget(content, 1);
}

void TDockPanel::SetAllowFloating(bool value) {
  FAllowFloating = value;
  if (!value && FFloating)
    Dock();
  // A floating panel without a site cannot dock and stays afloat, and its float button then stays
  // visible.
  UpdateButtons();
}

void TDockPanel::UpdateButtons() {
  FFloatButton->setVisible(FAllowFloating || FFloating);
  FFloatButton->setToolTip(FFloating ? UiText(QStringLiteral("sDock"), QStringLiteral("Dock"))
                                     : UiText(QStringLiteral("sFloat"), QStringLiteral("Float")));
}

void TDockPanel::Float(const QPoint &globalPos) {
  if (FFloating || !FAllowFloating)
    return;
  // Size and position are read while the panel still sits in its old parent, since the new parent
  // changes both. A null point, which (0, 0) also is, means 20 pixels in from the panel's present
  // corner.
  const QSize size = this->size();
  const QPoint at = globalPos.isNull() ? mapToGlobal(QPoint(20, 20)) : globalPos;
  QWidget *top = FSite ? FSite->window() : nullptr;
  setParent(top, Qt::Tool);
  FFloating = true;
  resize(size.isValid() ? size : QSize(240, 320));
  move(at);
  // Changing the parent hides a widget, so it has to be shown again.
  show();
  UpdateButtons();
  if (OnDockChanged)
    OnDockChanged(this);
}

void TDockPanel::Dock(TDockSite *site) {
  if (site)
    FSite = site;
  if (!FSite)
    return;
  // Kept before the flag is cleared, so that a panel moved from site to site without floating
  // fires no OnDockChanged.
  const bool wasFloating = FFloating;
  FFloating = false;
  FSite->DockPanel(this);
  UpdateButtons();
  if (wasFloating && OnDockChanged)
    OnDockChanged(this);
}

void TDockPanel::closeEvent(QCloseEvent *event) {
  bool allow = true;
  if (OnClose)
    OnClose(this, allow);
  if (allow)
    event->accept();
  else
    event->ignore();
}

TDockSite::TDockSite(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent) {
  setChildrenCollapsible(false);
}

void TDockSite::DockPanel(TDockPanel *panel, int index) {
  if (!panel)
    return;
  panel->FSite = this;
  panel->FFloating = false;
  // Takes off the tool window flag; otherwise the panel would remain a window of its own.
  panel->setWindowFlags(Qt::Widget);
  // A negative index, or one beyond the count, appends.
  if (index < 0 || index > count())
    addWidget(panel);
  else
    insertWidget(index, panel);
  panel->show();
}

int TDockSite::PanelCount() const {
  int n = 0;
  for (int i = 0; i < count(); ++i)
    if (qobject_cast<TDockPanel *>(widget(i)))
      ++n;
  return n;
}

// Counts panels only, not splitter positions: with panel A, a label and panel B, index 1 gives B.
// An index out of range gives null.
TDockPanel *TDockSite::Panels(int index) const {
  int n = 0;
  for (int i = 0; i < count(); ++i)
    if (auto *panel = qobject_cast<TDockPanel *>(widget(i)); panel && n++ == index)
      return panel;
  return nullptr;
}
