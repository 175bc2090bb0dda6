#pragma once

// The dialog the service wizards ask with before they save a template: the
// file name and comment lines that go into the template's header.

#include "shell/DialogF.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TcxFilenameEdit;

class TfmSaveTemplateDlg : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmSaveTemplateDlg(QWidget *owner = nullptr);

  TcxFilenameEdit *feFilename() const { return FfeFilename; }
  QPlainTextEdit *meComment() const { return FmeComment; }
  QPushButton *buSave() const { return FbuSave; }
  QPushButton *buCancel() const { return FbuCancel; }
  QPushButton *buHelp() const { return FbuHelp; }

  // With its dot: ".mt".
  QString DefaultExt() const;
  void SetDefaultExt(const QString &ext);
  QString Filter() const;
  void SetFilter(const QString &filter);
  // The typed name, with the default extension when it has none.
  QString TemplateFileName() const;
  QStringList Comment() const;
  void SetComment(const QStringList &lines);
  QString ToolFormsKey() const { return FToolFormsKey; }
  void SetToolFormsKey(const QString &key) { FToolFormsKey = key; }

  // Where a bare name is saved: the application's folder in the user's
  // Documents folder.
  static QString TemplatesFolder();

  QString GetSettingsKey() const override;
  QString GetSettingsSection(int index) const override;

private:
  void buSaveClick();

  QLabel *FlaFileName;
  TcxFilenameEdit *FfeFilename;
  QLabel *FlaComment;
  QPlainTextEdit *FmeComment;
  QPushButton *FbuSave;
  QPushButton *FbuCancel;
  QPushButton *FbuHelp;
  QString FToolFormsKey;
};
