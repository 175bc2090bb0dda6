#pragma once

// "Database Properties": the default character set and collation (and,
// where the server can, the name) of a registered database, a summary of
// its objects with counts and data sizes, and its DDL.

#include "shell/DialogTreeF.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TDDLFrame;
class TMyDatabase;
class TTabSheet;

class TfmDatabaseProperties : public TfmDialogTree {
  Q_OBJECT
public:
  explicit TfmDatabaseProperties(QWidget *owner = nullptr);

  TTabSheet *tsOptions() const { return FtsOptions; }
  TTabSheet *tsObjects() const { return FtsObjects; }
  TTabSheet *tsDDL() const { return FtsDDL; }
  QLineEdit *edDBName() const { return FedDBName; }
  QLabel *laDBVersion() const { return FlaDBVersion; }
  QComboBox *cbCharSet() const { return FcbCharSet; }
  QComboBox *cbCollation() const { return FcbCollation; }
  QLabel *laDBCharsetNotSupportedNote() const { return FlaNote; }
  TTreeList *tlObjects() const { return FtlObjects; }
  QLabel *laFooter() const { return FlaFooter; }
  TDDLFrame *frmDDL() const { return FfrmDDL; }
  double TableDataSize() const { return FTableDataSize; }
  double IndexDataSize() const { return FIndexDataSize; }

  TMyDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMyDatabase *database) { FDatabase = database; }
  // Shows the dialog; a database not connected yet is connected once it
  // shows, for the time it is open (a failure or Cancel closes it).
  bool Execute() override;
  // Opens the properties of the database registered under the alias at a
  // found option (its page shown, its control focused).
  bool ShowOptionsEx(const TFoundOption &option, const QString &name) override;
  // Fills the page that is shown.
  void FillPage(TTabSheet *page);
  void FillOptions();
  void FillObjects();
  // Whether the fields differ from the database.
  bool HasChanges() const;
  // Stores the fields in the database and commits; false (after the error
  // box) keeps the dialog open.
  bool SaveChanges();

  void done(int result) override;

private:
  void cbCharSetChange();
  // Connects the database under the waiting panel, then shows it.
  void ConnectShown();
  // The shown page filled from the connected database.
  void ShowDatabase();

  TMyDatabase *FDatabase = nullptr;
  double FTableDataSize = 0;
  double FIndexDataSize = 0;
  TTabSheet *FtsOptions;
  TTabSheet *FtsObjects;
  TTabSheet *FtsDDL;
  QLineEdit *FedDBName;
  QLabel *FlaDBVersion;
  QComboBox *FcbCharSet;
  QComboBox *FcbCollation;
  QLabel *FlaNote;
  TTreeList *FtlObjects;
  QLabel *FlaFooter;
  TDDLFrame *FfrmDDL;
  bool FFilling = false;
};

// True on OK; the name then holds the name box's text.
bool ShowDatabaseProperties(TMyDatabase *database, QString &name);
