#pragma once

// "Add new file": the name and initial size of a data or undo file. OK is
// enabled only while the name is not empty.

#include "shell/DialogF.h"

class QLineEdit;
class TByteCalculatorFrame;
class TMyBaseClusterFiles;
class TOkCancelFrame;

class TfmAddCulsterFile : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddCulsterFile(QWidget *owner = nullptr);

  QLineEdit *edFileName() const { return FedFileName; }
  TByteCalculatorFrame *frmInitialSize() const { return FfrmInitialSize; }
  TOkCancelFrame *frmOkCancel() const { return FfrmOkCancel; }
  // The size entered: -1 when the box holds no number (DEFAULT).
  qint64 InitialSize() const;

private:
  QLineEdit *FedFileName;
  TByteCalculatorFrame *FfrmInitialSize;
  TOkCancelFrame *FfrmOkCancel;
};

// Edits a row; true after OK with the new name and size.
bool EditClusterFile(QString &name, qint64 &size, int helpContext);
// A new row; true after OK with its name and size.
bool NewClusterFile(QString &name, qint64 &size, int helpContext);
// A new file into the collection (a pending addition); true after OK.
bool NewClusterFileInto(TMyBaseClusterFiles *files, int helpContext);
