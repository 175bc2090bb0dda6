#pragma once

// A modal read-only SQL text, and the error viewer of a file run: the
// statement with its error message and its position in the file.

#include "shell/DialogF.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TManagerDatabase;
class TSQLUniMemo;

class TfmShowSQL : public TfmDialog {
  Q_OBJECT
public:
  explicit TfmShowSQL(QWidget *owner = nullptr);

  TSQLUniMemo *frmSQL() const { return FfrmSQL; }
  QString Text() const;
  // The caret goes to the start, nothing selected.
  void SetText(const QString &text);
  QString InfoMessage() const;
  void SetInfoMessage(const QString &text);
  TManagerDatabase *Database() const { return FDatabase; }
  void SetDatabase(TManagerDatabase *database) { FDatabase = database; }
  bool WordWrap() const;
  void SetWordWrap(bool on);

protected:
  QWidget *paTop() const { return FpaTop; }
  QVBoxLayout *TopLayout() const { return FTopLayout; }

private:
  QWidget *FpaTop;
  QVBoxLayout *FTopLayout;
  QLabel *FlaInfo;
  TSQLUniMemo *FfrmSQL;
  TManagerDatabase *FDatabase = nullptr;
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

private:
  qint64 FErrorPos = 0;
  QLineEdit *FedSQLPos;
  QPlainTextEdit *FmmErrorMsg;
};

// Shows the statement of a file run that failed.
void ShowScriptError(const QString &sql, const QString &message, TManagerDatabase *database,
                     qint64 position, QWidget *owner = nullptr);
