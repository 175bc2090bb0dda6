#pragma once

// "Breakpoint Properties" of the routine debugger: the breakpoint's place,
// its condition and pass count, the expression it evaluates and whether it
// breaks; the condition and the expression are checked by the server kind
// before the dialog closes with OK.

#include "shell/DialogF.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TBreakpoint;

// The registry list of the condition and expression texts (below the server
// kind's MRU key); both boxes share it.
QString BreakpointPropsMruKey();

class TfmBreakpointProps : public TfmDialog {
  Q_OBJECT
public:
  TfmBreakpointProps(TBreakpoint *Breakpoint, QWidget *Owner = nullptr);

  QLineEdit *edAddress() const { return FedAddress; }
  QLineEdit *edLine() const { return FedLine; }
  QComboBox *meCondition() const { return FmeCondition; }
  QSpinBox *sePasses() const { return FsePasses; }
  QComboBox *meEval() const { return FmeEval; }
  QCheckBox *chBreak() const { return FchBreak; }

  // The debugger the server kind's checks get (none: none).
  QObject *Debugger = nullptr;

  void done(int Result) override;

private:
  bool CanClose();

  TBreakpoint *FBreakpoint;
  QLineEdit *FedAddress;
  QLineEdit *FedLine;
  QComboBox *FmeCondition;
  QSpinBox *FsePasses;
  QComboBox *FmeEval;
  QCheckBox *FchBreak;
};

// False for no breakpoint; else the dialog, true when it closed with OK.
bool EditBreakpointProperties(TBreakpoint *Breakpoint, QWidget *Owner = nullptr);
