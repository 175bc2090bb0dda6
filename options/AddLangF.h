#pragma once

// The dialog that adds or edits one interface language (a display name and
// its language file) and the dialog that captures one keyboard shortcut.

#include "editorcore/ShortCuts.h"
#include "shell/DialogF.h"

class QLineEdit;
class QPushButton;
class TAppLanguage;
class TOkCancelFrame;

class TfmAddLang : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmAddLang(QWidget *owner = nullptr);

  QLineEdit *edLangName() const { return FedLangName; }
  QLineEdit *edLangFile() const { return FedLangFile; }
  QPushButton *buOK() const;
  // The folder the file browser starts in.
  QString InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString &folder) { FInitialDir = folder; }

  // OK only with both texts filled.
  void edLangNameChange();
  // A file chosen while the name is empty names the language after the
  // file's own "LanguageName".
  void edLangFileExit();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QLineEdit *FedLangName;
  QLineEdit *FedLangFile;
  TOkCancelFrame *FOkCancel;
  QString FInitialDir;
};

// Runs the dialog over the entry; OK copies both texts back.
bool RunLanguageDialog(TfmAddLang *dialog, TAppLanguage *language, const QString &folder);
// The add dialog: the entry is emptied first. False without an entry or on Cancel.
bool AddLanguage(TAppLanguage *language, const QString &folder);
bool EditLanguage(TAppLanguage *language, const QString &folder);

// Shows the shortcut of the keys pressed; the modifier and lock keys alone
// change nothing.
class TfmShortCutEdit : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmShortCutEdit(QWidget *owner = nullptr);

  QLineEdit *edKey() const { return FedKey; }
  QPushButton *buOK() const;
  TShortCut ShortCut() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QLineEdit *FedKey;
  TOkCancelFrame *FOkCancel;
};

// The shortcut dialog on a shortcut: true and the new shortcut on OK.
bool EditShortCut(TShortCut &shortCut, QWidget *owner = nullptr);
