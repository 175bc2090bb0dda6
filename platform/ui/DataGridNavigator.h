#pragma once

// The record navigator of a grid: sixteen buttons that move through the
// records of a data source, insert, append, delete, edit, post, cancel and
// refresh them and keep one bookmark. Each button's state follows the
// dataset; its owner may take over any click (the data frame confirms a
// deletion before it happens).

#include "platform/db/DB.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QToolButton;

enum TDataGridNavigatorButton {
  nbFirst,
  nbPriorPage,
  nbPrior,
  nbNext,
  nbNextPage,
  nbLast,
  nbInsert,
  nbAppend,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh,
  nbSaveBookmark,
  nbGotoBookmark,
  nbFilter,
  nbButtonCount
};

class TDataGridNavigator : public QWidget {
  Q_OBJECT
public:
  explicit TDataGridNavigator(QWidget *parent = nullptr);
  ~TDataGridNavigator() override;

  TDataSource *DataSource() const;
  void SetDataSource(TDataSource *source);
  QToolButton *Button(int index) const;
  void SetHint(int index, const QString &hint);
  QString Hint(int index) const { return FHints[index]; }
  // Off: the buttons show no tool tips.
  void SetShowHints(bool value);
  bool ShowHints() const { return FShowHints; }
  void SetButtonVisible(int index, bool visible);
  // A button whose command the owner does not offer stays disabled in
  // every state, its tool tip saying why after its hint.
  void SetButtonUnavailable(int index, const QString &reason);
  QString ButtonUnavailable(int index) const { return FUnavailable[index]; }
  // Records a page moves.
  void SetPageSize(int value) { FPageSize = value > 0 ? value : 1; }
  int PageSize() const { return FPageSize; }
  // True: the owner handled the click.
  std::function<bool(int button)> OnButtonClick;
  // Where the current record stands among the records the owner shows,
  // when they are not the dataset's own (a view that filters or orders the
  // rows it holds, and steps through them itself); false: the dataset
  // tells it.
  std::function<bool(bool &first, bool &last)> OnRecordPlace;
  // Whether the owner's cell editor holds a value typed but not yet taken
  // into the record: the record counts as being edited (Post and Cancel
  // take it). Call UpdateButtons when that changes.
  std::function<bool()> OnEditPending;
  // After the navigator's own step of a click (the dataset moved, say).
  std::function<void(int button)> OnButtonDone;
  // A dataset operation of a click failed (a click never raises).
  std::function<void(std::exception_ptr error)> OnError;
  // Runs a button as a click does.
  void Click(int index);
  void UpdateButtons();

private:
  class TLink;
  void Run(TDataSet *ds, int index);
  void FollowFocus(QWidget *now);
  void ShowHint(int index);
  std::unique_ptr<TLink> FLink;
  QToolButton *FButtons[nbButtonCount];
  QString FHints[nbButtonCount];
  QString FUnavailable[nbButtonCount]; // why a button is never enabled
  bool FShowHints = true;
  int FPageSize = 10;
  TBookmark FBookmark;
  bool FUpdatePending = false; // an update waits for the controls to be on
};
