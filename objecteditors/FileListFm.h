#pragma once

// The files of one folder in a dual list, to pick some of them (the backup
// files of the table restore wizard).

#include "shell/LocFm.h"

#include <QStringList>

class TExtraDualList;

class TfrmFileList : public TLocalizedFrame {
  Q_OBJECT
public:
  explicit TfrmFileList(QWidget *parent = nullptr);

  TExtraDualList *dlFiles() const { return FdlFiles; }
  QString Path() const { return FPath; }
  // A path without a closing separator gets "/".
  void SetPath(const QString &path);
  const QStringList &Extentions() const { return FExtentions; }
  void SetExtentions(const QStringList &extensions);
  bool ShowExt() const { return FShowExt; }
  void SetShowExt(bool value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int SelectedCount() const { return FSelectedCount; }

  // Lists the folder's files (one search per extension, all files without
  // extensions) on the left.
  void RefreshFiles();
  // The chosen (right-hand) names, in order.
  void GetFileList(QStringList &list) const;
  // Moves the named files to the right; names not listed are ignored.
  void FillRightNodes(const QStringList &names, int imageIndex);

private:
  TExtraDualList *FdlFiles;
  QString FPath;
  QStringList FExtentions;
  bool FShowExt = false;
  int FImageIndex = -1;
  int FSelectedCount = 0;
};
