#pragma once

// The dialog that pairs the columns of pasted text with the grid's columns
// and asks whether the first row of the text is a header.

#include "shell/DialogF.h"

#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;
class TOkCancelFrame;

class TfmAssociateColumns : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAssociateColumns(QWidget *owner = nullptr);

  // Fills both lists with the associations given (by clipboard column: the
  // grid column's position, or -1), then links the columns of the same name
  // at the same place.
  void LoadLists(const QStringList &ClipColumns, const QStringList &GridColumns,
                 const QList<int> &Associations = {});
  const QList<int> &Associations() const { return FAssociations; }

  QListWidget *tlClipFields() const { return FtlClipFields; }
  QListWidget *tlDSFields() const { return FtlDSFields; }
  QListWidget *tlLinks() const { return FtlLinks; }
  QCheckBox *chFirstRowIsHeader() const { return FchFirstRowIsHeader; }
  QPushButton *buOK() const;

  void buAddClick();
  void buAddAllClick();
  void buRemoveClick();
  void buRemoveAllClick();
  void buOKClick();

private:
  void AddLink(int Clip, int Grid);

  QStringList FClips;
  QStringList FFields;
  QList<int> FAssociations;
  QListWidget *FtlClipFields;
  QListWidget *FtlDSFields;
  QListWidget *FtlLinks;
  QCheckBox *FchFirstRowIsHeader;
  TOkCancelFrame *FfrmOkCancel;
};

// Runs the dialog; true on OK. Associations starts as the proposed one and
// holds the user's; FirstRowIsHeader likewise.
bool ExecuteAssociateColumns(const QStringList &ClipColumns, const QStringList &GridColumns,
                             QList<int> &Associations, bool &FirstRowIsHeader);
