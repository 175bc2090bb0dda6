#pragma once

// The script destination with a third choice: a file of its own for each
// object, in a folder.

#include "frames/ScriptDestinationFm.h"

class TcxDirectoryEdit;

class TScriptDestinationExFrame : public TScriptDestinationFrame {
  Q_OBJECT
public:
  explicit TScriptDestinationExFrame(QWidget *Parent = nullptr);

  QRadioButton *rbSeparateFiles() const { return FrbSeparateFiles; }
  QLabel *laSeparateFiles() const { return FlaSeparateFiles; }
  TcxDirectoryEdit *deSeparateFiles() const { return FdeSeparateFiles; }

  // 0 the script editor, 1 one file, 2 a file for each object.
  int ScriptDestinationType() const;
  QString SeparateDir() const;
  void SetSeparateDir(const QString &Value);

protected:
  void DestinationClicked() override;

private:
  QRadioButton *FrbSeparateFiles;
  QLabel *FlaSeparateFiles;
  TcxDirectoryEdit *FdeSeparateFiles;
};
