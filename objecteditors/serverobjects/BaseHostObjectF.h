#pragma once

// The host-object editor with pages: the "Object" page with the name edit
// (the subclasses put their controls below it) and the "DDL" page with the
// object's statement, which can be saved to a file or opened in an SQL
// editor of the host.

#include "objecteditors/serverobjects/BaseHostDependObjectF.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class TBaseDDLFrame;
class TTabSheet;

class TfmBaseHostObject : public TfmBaseHostDependObject {
  Q_OBJECT
public:
  explicit TfmBaseHostObject(QWidget *owner = nullptr);
  ~TfmBaseHostObject() override;

  TPageControl *Pages() const { return FPages; }
  TTabSheet *tsObject() const { return FtsObject; }
  TTabSheet *tsDDL() const { return FtsDDL; }
  QWidget *paObject() const { return FpaObject; }
  // The controls of a subclass go into this layout, below the name.
  QVBoxLayout *ObjectLayout() const { return FObjectLayout; }
  QLabel *laName() const { return FlaName; }
  // The name row (label in column 0), for lining up the subclasses' rows.
  QGridLayout *NameGrid() const { return FNameGrid; }
  QLineEdit *edName() const { return FedName; }
  TBaseDDLFrame *DDLFm() const { return FDDLFm; }
  QAction *aSaveDDLtoFile() const { return FaSaveDDLtoFile; }
  QAction *aOpenDDLinSQLEditor() const { return FaOpenDDLinSQLEditor; }
  TNavBarGroup *ngDDL() const { return FngDDL; }

  TPageControl *GetEditorPages() const override { return FPages; }
  void NewObject(const QString &objectNameTemplate, THost *host) override;
  void DoLoadSettings() override;

  // The proposed file name of the DDL: the name with "." as "_", then "_DDL".
  QString DDLFileName() const;
  // Adds the DDL as a query of an SQL editor of a connected database of the
  // host (opening one when none is open); false after telling the user
  // that the host has none.
  bool OpenDDLInSQLEditor();

protected:
  void FormCreate() override;
  virtual void PagesChange();
  // Makes the DDL frame (the class factory's in the server-object editor).
  void SetDDLFrame(TBaseDDLFrame *frame);

private:
  TPageControl *FPages;
  TTabSheet *FtsObject;
  TTabSheet *FtsDDL;
  QWidget *FpaObject;
  QVBoxLayout *FObjectLayout;
  QGridLayout *FNameGrid;
  QLabel *FlaName;
  QLabel *FlaNSDlm;
  QLineEdit *FedName;
  TBaseDDLFrame *FDDLFm = nullptr;
  QAction *FaSaveDDLtoFile;
  QAction *FaOpenDDLinSQLEditor;
  TNavBarGroup *FngDDL;
};
