#pragma once

// The editors of the NDB objects of a cluster server: a tablespace (its
// log-file group, extent size and data files) and a log-file group (its
// undo buffer size and undo files). The server changes neither once made
// except by adding (and, for tablespaces, dropping) files, so an existing
// object offers only its file page.

#include "objecteditors/serverobjects/BaseServObjectF.h"

class QComboBox;
class QLabel;
class TByteCalculatorFrame;
class TLFGUndoFilesFrame;
class TTableSpaceDataFilesFrame;

class TfmTableSpaceView : public TfmBaseServObject {
  Q_OBJECT
public:
  explicit TfmTableSpaceView(QWidget *owner = nullptr);

  QComboBox *cbLogFileGroup() const { return FcbLogFileGroup; }
  QLabel *laLogFileGroup() const { return FlaLogFileGroup; }
  TByteCalculatorFrame *frmExtentSize() const { return FfrmExtentSize; }
  QLabel *laDataFiles() const { return FlaDataFiles; }
  TTableSpaceDataFilesFrame *frmDataFiles() const { return FfrmDataFiles; }

  int ObjectType() const override { return 43; }
  QString GetLocalizationName() const override { return QStringLiteral("fmTableSpaceView"); }
  void ShowSQLHelp() override;
  bool EditObject(const QString &objectName, THost *host) override;
  void NewObject(const QString &objectNameTemplate, THost *host) override;
  void SetIsEditMode(bool value) override;
  void LoadObjectToControls(TMetaObject *obj) override;
  void SaveControlsToObject(TMetaObject *obj) override;
  bool ValidateControls(QString &caption) override;

private:
  void FillLogFileGroups();

  QLabel *FlaLogFileGroup;
  QComboBox *FcbLogFileGroup;
  TByteCalculatorFrame *FfrmExtentSize;
  QLabel *FlaDataFiles;
  TTableSpaceDataFilesFrame *FfrmDataFiles;
};

class TfmLogFileGroupView : public TfmBaseServObject {
  Q_OBJECT
public:
  explicit TfmLogFileGroupView(QWidget *owner = nullptr);

  TByteCalculatorFrame *frmUndoBufSize() const { return FfrmUndoBufSize; }
  QLabel *laUndoFiles() const { return FlaUndoFiles; }
  TLFGUndoFilesFrame *frmClusertFiles() const { return FfrmClusertFiles; }

  int ObjectType() const override { return 169; }
  QString GetLocalizationName() const override { return QStringLiteral("fmLogFileGroupView"); }
  void ShowSQLHelp() override;
  void SetIsEditMode(bool value) override;
  void LoadObjectToControls(TMetaObject *obj) override;
  void SaveControlsToObject(TMetaObject *obj) override;
  bool ValidateControls(QString &caption) override;
  // An entry that cannot be used is shown in the error box (false).
  bool Compile() override;

private:
  TByteCalculatorFrame *FfrmUndoBufSize;
  QLabel *FlaUndoFiles;
  TLFGUndoFilesFrame *FfrmClusertFiles;
};

TfmTableSpaceView *ShowTablespaceEditor(const QString &name, THost *host);
TfmTableSpaceView *NewTablespaceEditor(THost *host);
TfmLogFileGroupView *ShowLogFileGroupEditor(const QString &name, THost *host);
TfmLogFileGroupView *NewLogFileGroupEditor(THost *host);
