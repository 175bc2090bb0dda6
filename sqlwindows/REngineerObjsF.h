#pragma once

// "Select objects": the kinds of database objects reverse engineering
// brings into the diagram (tables, views, procedures, functions), one check
// box per kind the window offers, captioned by the server kind's plural
// name. OK needs at least one ticked kind and hands the ticked ones back
// in the offered order.

#include "shell/DialogF.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TOkCancelFrame;

class TfmReverseEngObjs : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmReverseEngObjs(QWidget *owner = nullptr);

  // The offered kinds (object images) and those ticked at first.
  void SetObjects(const QList<int> &supported, const QList<int> &selected);
  // The ticked kinds, in the offered order.
  QList<int> Selection() const { return FSelection; }
  QGroupBox *gbObjectTypes() const { return FgbTypes; }
  QList<QCheckBox *> Checks() const { return FChecks; }
  QPushButton *buOK() const;
  QPushButton *buCancel() const;

private:
  void ChecksChanged();

  QGroupBox *FgbTypes;
  TOkCancelFrame *FOkCancel;
  QList<QCheckBox *> FChecks;
  QList<int> FSupported;
  QList<int> FSelection;
};

// Runs the dialog: true on OK, when selection holds the ticked kinds.
bool SelectReverseEngineeringObjects(const QList<int> &supported, QList<int> &selection,
                                     QWidget *owner = nullptr);
