#pragma once

// A modal read-only SQL text, and the error viewer of a file run: the
// statement with its error message and its position in the file.

#include "shell/DialogF.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TEditFrame;
class TManagerDatabase;
class TSQLUniMemo;

class TfmShowSQL : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmShowSQL(QWidget *owner = nullptr);

  TEditFrame *frmSQL() const { return FfrmSQL; }
  TSQLUniMemo *smmSQL() const;
  QString Text() const;
  // The caret goes to the start, nothing selected.
  void SetText(const QString &text);
  QString InfoMessage() const;
  void SetInfoMessage(const QString &text);
  // The text is coloured and completed as the database's sessions read it.
  TManagerDatabase *Database() const;
  void SetDatabase(TManagerDatabase *database);
  bool WordWrap() const;
  void SetWordWrap(bool on);

  QString GetSettingsSection(int index) const override;

protected:
  QWidget *paTop() const { return FpaTop; }
  QVBoxLayout *TopLayout() const { return FTopLayout; }
  QLabel *laInfo() const { return FlaInfo; }

private:
  QWidget *FpaTop;
  QVBoxLayout *FTopLayout;
  QLabel *FlaInfo;
  TEditFrame *FfrmSQL;
};

class TfmScriptErrorSQL : public TfmShowSQL {
  Q_OBJECT
public:
  explicit TfmScriptErrorSQL(QWidget *owner = nullptr);

  qint64 ErrorPos() const { return FErrorPos; }
  void SetErrorPos(qint64 position);
  QString ErrorMessage() const;
  void SetErrorMessage(const QString &text);
  QLineEdit *edSQLPos() const { return FedSQLPos; }
  QPlainTextEdit *mmErrorMsg() const { return FmmErrorMsg; }

  QString GetSettingsSection(int index) const override;
  // Marks the place the error message names in the statement, the caret
  // on it, and gives the statement the focus.
  void MarkErrorPlace();

protected:
  void FormShow() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  qint64 FErrorPos = 0;
  QLineEdit *FedSQLPos;
  QPlainTextEdit *FmmErrorMsg;
};

// Shows the statement of a file run that failed.
void ShowScriptError(const QString &sql, const QString &message, TManagerDatabase *database,
                     qint64 position, QWidget *owner = nullptr);
