#pragma once

// "Insert to Editor:": what goes into an SQL editor when an explorer
// object is dropped on it; the statement kinds the explorer allows for the
// object, each previewed with the alias and variable prefix typed.

#include "appcore/BaseServer.h"
#include "shell/DialogF.h"

class QLineEdit;
class QTreeWidget;
class TEditFrame;
class TExplorerObject;
class TManagerDatabase;

class TfmBaseInsert : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmBaseInsert(QWidget *Owner = nullptr);

  QTreeWidget *tlStatement() const { return FtlStatement; }
  QLineEdit *edAlias() const { return FedAlias; }
  QLineEdit *edPrefix() const { return FedPrefix; }
  TEditFrame *EditFrame() const { return FEditFrame; }

  // Fills the statement list with the kinds the explorer allows (the
  // first focused); the alias only for tables and views, the prefix for
  // tables, user-defined functions, procedures, functions and views.
  void SetExplorerObject(TExplorerObject *Object);
  void SetManagerDatabase(TManagerDatabase *Database);
  bool StatementListIsEmpty() const { return FStatementListIsEmpty; }

  static QString StatementCaption(TSqlGenerateType Kind);
  // The statement set of the explorer for the object (bit n: kind n).
  virtual int SqlSetOf(TExplorerObject *Object);
  // CREATE, ALTER and DROP ask the explorer; the others the server kind.
  virtual QString GetTextByType(TSqlGenerateType Kind, TExplorerObject *Object,
                                const QString &Prefix, const QString &Alias,
                                TManagerDatabase *Database);
  QString GetSettingsSection(int Index) const override;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  void UpdatePreview();

  QTreeWidget *FtlStatement;
  QLineEdit *FedAlias;
  QLineEdit *FedPrefix;
  TEditFrame *FEditFrame;
  TExplorerObject *FExplorerObject = nullptr; // not owned
  TManagerDatabase *FDatabase = nullptr;
  bool FStatementListIsEmpty = true;
};

// The text a dropped object inserts: at once for an object with only the
// default text, else through the dialog (empty when cancelled or when no
// kind is allowed). Nothing for an object of type -1.
void InsertObjectText(TExplorerObject *Object, TManagerDatabase *Database, QString &Text);
