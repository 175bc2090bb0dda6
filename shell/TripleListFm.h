#pragma once

#include "shell/LocFm.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class TDataSet;
class TTreeList;

// One row of the field mapping: a field still to map, a source field, or a
// mapped pair (Name the destination, Source the source field).
struct TTripleRow {
  QString Name;
  QString Source;
  int ImageIndex = -1;
  int SelectedIndex = -1;
  // The destination field's place in its list as filled; a field that goes
  // back returns there.
  int HomePosition = -1;
};

// The mapping of destination fields to source fields behind TfrTripleList:
// the three lists, their focused rows and which list has the focus.
class TTripleListState {
public:
  enum TList { tlDestination, tlSource, tlMap };

  const QList<TTripleRow> &Destination() const { return FDestination; }
  const QList<TTripleRow> &Source() const { return FSource; }
  const QList<TTripleRow> &Map() const { return FMap; }
  int Focused(TList list) const { return FFocused[list]; }
  void SetFocused(TList list, int index);
  TList FocusedList() const { return FFocusedList; }

  // Each clears the mapping first.
  void FillDestination(const QStringList &names, int imageIndex);
  void FillSource(const QStringList &names, int imageIndex);
  void ClearAll();

  bool CanAdd() const { return Focused(tlDestination) >= 0 && Focused(tlSource) >= 0; }
  bool CanRemove() const { return Focused(tlMap) >= 0; }
  bool CanClear() const { return !FMap.isEmpty(); }
  void Add();
  void Remove();
  void Clear();
  // Pairs the first destination fields with the first source fields.
  void AutoFill();
  // Pairs the fields of these names (letter case ignored); false when
  // either is not in its list.
  bool Pair(const QString &destination, const QString &source);

private:
  QList<TTripleRow> &Rows(TList list);
  // The focus after a row left: the same index, or the last row.
  void RefocusAfterRemoval(TList list, int index);

  QList<TTripleRow> FDestination;
  QList<TTripleRow> FSource;
  QList<TTripleRow> FMap;
  int FFocused[3] = {-1, -1, -1};
  TList FFocusedList = tlDestination;
};

// Maps destination fields to source fields with three lists and the Add,
// Auto Fill, Remove and Clear commands.
class TfrTripleList : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TfrTripleList(QWidget *parent = nullptr);

  TTreeList *tlDestination() const { return FtlDestination; }
  TTreeList *tlSource() const { return FtlSource; }
  TTreeList *tlMap() const { return FtlMap; }
  QPushButton *buAdd() const { return FbuAdd; }
  QPushButton *buAutoFill() const { return FbuAutoFill; }
  QPushButton *buRemove() const { return FbuRemove; }
  QPushButton *buClear() const { return FbuClear; }
  QAction *aAdd() const { return FaAdd; }
  QAction *aAutoFill() const { return FaAutoFill; }
  QAction *aRemove() const { return FaRemove; }
  QAction *aClear() const { return FaClear; }
  const TTripleListState &State() const { return FState; }

  // The fields of an open dataset (nothing for a closed one).
  void FillDestination(TDataSet *dataSet, int imageIndex);
  void FillDestination(const QStringList &names, int imageIndex);
  void FillSource(const QStringList &names, int imageIndex);
  void BeginUpdate();
  void EndUpdate();
  void ClearAll();
  void SetInitFocus();
  void UpdateActions();
  // Pairs two fields by name, as a map read from elsewhere does.
  void Pair(const QString &destination, const QString &source);
  // After each command that changed the lists.
  std::function<void()> OnChanged;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void Run(void (TTripleListState::*command)());
  void ShowState();
  TTreeList *ListOf(TTripleListState::TList list) const;

  TTripleListState FState;
  TTreeList *FtlDestination;
  TTreeList *FtlSource;
  TTreeList *FtlMap;
  QPushButton *FbuAdd;
  QPushButton *FbuAutoFill;
  QPushButton *FbuRemove;
  QPushButton *FbuClear;
  QAction *FaAdd;
  QAction *FaAutoFill;
  QAction *FaRemove;
  QAction *FaClear;
  bool FShowing = false;
};
