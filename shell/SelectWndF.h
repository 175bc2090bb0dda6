#pragma once

#include "shell/BaseF.h"

#include <QColor>
#include <QPointer>

class TBar;
class TBarItem;

// The Ctrl+Tab window switcher: a small list of the window bar's entries
// shown while Ctrl is held. Tab moves the selection forwards, Shift+Tab
// backwards (both wrap), and releasing Ctrl closes it with the selected
// entry; Escape closes it with none.
class TfmSelectWnd : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmSelectWnd(QWidget *owner = nullptr);

  // Takes the entries of the bar and the start index, then moves once
  // (backwards or forwards) and sizes itself to the entries, or to as many
  // rows as the screen holds, which then scroll with the selection.
  void Prepare(TBar *bar, int startIndex, bool backwards);
  int WndIndex() const { return FWndIndex; }
  int WndCount() const { return FWndCount; }
  // The first entry shown and how many rows show.
  int TopIndex() const { return FTopIndex; }
  int RowCount() const { return FRowCount; }
  void MoveNext();
  void MovePrev();
  QString EntryCaption(int index) const;
  int EntryImage(int index) const;
  // The button of the selected entry; none when its window closed.
  TBarItem *SelectedEntry() const;
  // The window selected closed while the list showed (and no key moved on).
  bool ChosenGone() const { return FChosenGone; }

  static constexpr int kRowHeight = 21;

protected:
  bool event(QEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void ApplyActiveScheme(QObject *component) override;

private:
  void ScrollToSelection();
  void EntryGone();

  int FWndIndex = 0;
  int FTopIndex = 0;
  int FRowCount = 0;
  int FWndCount = 0;
  QPointer<TBar> FBar;
  // The bar's buttons when the list opened, in its order.
  QList<QPointer<TBarItem>> FEntries;
  bool FChosenGone = false;
  QColor FControlColor;
  QColor FTextColor;
};

// Runs the switcher over the bar's entries; the selected index, -1 when
// the bar is missing or empty (or the switcher was cancelled).
int ShowWindowSwitcher(int activeIndex, TBar *bar, bool backwards);
// The switcher open now, if any.
TfmSelectWnd *ActiveWindowSwitcher();
