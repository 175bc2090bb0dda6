#pragma once

// Offers the databases that a script made for registration: the aliases on
// the left, the chosen ones on the right; OK only with at least one chosen.

#include "shell/DialogTreeF.h"

class TExtraDualList;

class TfmBaseAfterExecScript : public TfmDialogTree {
  Q_OBJECT
public:
  explicit TfmBaseAfterExecScript(QWidget *owner = nullptr);

  TExtraDualList *dlDatabases() const { return FdlDatabases; }
  TTabSheet *tsDatabases() const { return FtsDatabases; }
  void SetAliases(const QStringList &aliases);
  // The aliases moved to the right side.
  QStringList Chosen() const;

  bool ShowOptionsEx(const TFoundOption &, const QString &) override { return false; }
  bool EnableFindOption() const override { return false; }

protected:
  void FormCreate() override;

private:
  void UpdateOk();

  TTabSheet *FtsDatabases;
  TExtraDualList *FdlDatabases;
};

// Shows the dialog for the aliases; afterwards the list holds the chosen
// ones only (none after Cancel).
void SelectDatabasesToRegister(QStringList &aliases, QWidget *owner = nullptr);
