#pragma once

// The question asked when a database being registered has an alias that is
// registered already: replace the registration, skip the new one, give it
// another alias, or stop registering.

#include "shell/DialogF.h"

class QLabel;
class QPushButton;

enum TAliasAction : quint8 {
  aaNone = 0,
  aaReplace = 1,
  aaSkip = 2,
  aaRename = 3,
  aaAbort = 4,
  aaReplaceAll = 5,
  aaSkipAll = 6
};

class TfmAliasAction : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAliasAction(QWidget *owner = nullptr);

  QLabel *Image() const { return FImage; }
  QLabel *laMessage() const { return FlaMessage; }
  QPushButton *buReplace() const { return FbuReplace; }
  QPushButton *buSkip() const { return FbuSkip; }
  QPushButton *buRename() const { return FbuRename; }
  QPushButton *buAbort() const { return FbuAbort; }

  QString Alias() const { return FAlias; }
  void SetAlias(const QString &alias);
  TAliasAction Action() const { return FAction; }
  bool ShowAllDialog() const { return FShowAllDialog; }
  void SetShowAllDialog(bool value) { FShowAllDialog = value; }

  void buReplaceClick();
  void buSkipClick();
  void buRenameClick();
  void done(int result) override;

private:
  QLabel *FImage;
  QLabel *FlaMessage;
  QPushButton *FbuReplace;
  QPushButton *FbuSkip;
  QPushButton *FbuRename;
  QPushButton *FbuAbort;
  QString FAlias;
  TAliasAction FAction = aaNone;
  bool FShowAllDialog = false;
};

// Asks what to do with an alias that is taken; with aaRename the alias is
// the new one. ShowAll offers the answers for all such databases.
TAliasAction AskAliasAction(QString &alias, bool showAll);
