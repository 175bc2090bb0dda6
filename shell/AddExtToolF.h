#pragma once

// The add and edit dialog of an external tool: title, program, working
// folder, parameters and hot key; OK needs a title and a program that
// exists.

#include "shell/DialogF.h"

#include <QKeySequence>

#include <memory>

class QKeySequenceEdit;
class QLineEdit;
class QPushButton;

// One tool while a dialog is open.
struct TExternalToolInfo {
  QString Title;
  QString ProgramFile;
  QString WorkDir;
  QString Params;
  QKeySequence ShortCut;
};

class TfmAddExtTool : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddExtTool(QWidget *Owner = nullptr);

  QLineEdit *edTitle() const { return FedTitle; }
  QLineEdit *edProgram() const { return FedProgram; }
  QLineEdit *edWorkDir() const { return FedWorkDir; }
  QLineEdit *edParams() const { return FedParams; }
  QKeySequenceEdit *edShortCut() const { return FedShortCut; }
  QPushButton *buOK() const;

  void done(int Result) override;

private:
  void UpdateOk();

  QLineEdit *FedTitle;
  QLineEdit *FedProgram;
  QLineEdit *FedWorkDir;
  QLineEdit *FedParams;
  QKeySequenceEdit *FedShortCut;
  class TOkCancelFrame *FOkCancel;
};

// The add dialog: a new tool (its title cut at 255 characters), or none.
std::unique_ptr<TExternalToolInfo> AddExternalTool(QWidget *Owner = nullptr);
// The edit dialog on a tool: true when it was changed.
bool EditExternalTool(TExternalToolInfo &Info, QWidget *Owner = nullptr);
