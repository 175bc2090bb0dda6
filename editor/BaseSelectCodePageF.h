#pragma once

#include "foundation/storage/Charsets.h"
#include "shell/DialogF.h"

class QListWidget;
class QPushButton;
class QRadioButton;
class TBaseEditFrame;
class TMetaDatabase;
class TStream;

// The text of the first bytes of a script in a character set, as the
// preview shows it: cut after the last whole character (a character across
// the end of the piece is left out), a leading byte-order mark dropped.
// Raises the converter's error for bytes the set cannot decode.
QString DecodeScriptPreview(const QByteArray &Bytes, TCharsetType Charset);

// The "Script Conversion" window: the character set of a script chosen as
// the database's default, another encoding of the list or the system's
// ANSI code page ("Windows default"), with a preview of the script's first
// 100 KB. Subclasses fill the list of encodings and answer the database's
// default.
class TfmBaseSelectCodePage : public TfmDialog {
  Q_OBJECT
public:
  static constexpr qint64 PreviewSize = 102400;

  explicit TfmBaseSelectCodePage(QWidget *Owner = nullptr);

  TMetaDatabase *ManagerDatabase() const { return FManagerDatabase; }
  void SetManagerDatabase(TMetaDatabase *Value);
  TStream *Stream() const { return FStream; }
  // A new stream: its character set, when it can be told, is selected; for a
  // file only an 8-bit code page reads, the database's default when it has one.
  void SetStream(TStream *Value);
  TCharsetType CharSet() const;
  void SetCharSet(TCharsetType Value);

  QRadioButton *rbDBDef() const { return FrbDBDef; }
  QRadioButton *rbOther() const { return FrbOther; }
  QRadioButton *rbWinDef() const { return FrbWinDef; }
  QListWidget *lbEncList() const { return FlbEncList; }
  TBaseEditFrame *EditFm() const { return FEditFm; }
  QPushButton *buOK() const { return FbuOK; }
  QPushButton *buHelp() const { return FbuHelp; }
  // The text the preview shows now.
  QString PreviewText() const;

protected:
  virtual TCharsetType DatabaseDefaultCharset() const { return ctUndefined; }
  virtual void BeforeCreate() {}
  virtual void AfterCreate() {}
  void FormCreate() override;
  void UpdatePreview();
  void RadioChanged();

private:
  TMetaDatabase *FManagerDatabase = nullptr;
  int FOldEncItemIndex = -1;
  TStream *FStream = nullptr; // not owned
  QRadioButton *FrbDBDef;
  QRadioButton *FrbOther;
  QRadioButton *FrbWinDef;
  QListWidget *FlbEncList;
  TBaseEditFrame *FEditFm;
  QPushButton *FbuOK;
  QPushButton *FbuCancel;
  QPushButton *FbuHelp;
};

// The window the editor frame asks with: UTF-16 and the encodings the
// server kind offers (every encoding without one), and the database's
// default character set.
class TfmSelectCodePage : public TfmBaseSelectCodePage {
  Q_OBJECT
public:
  explicit TfmSelectCodePage(QWidget *Owner = nullptr, const QStringList &Encodings = {});

protected:
  TCharsetType DatabaseDefaultCharset() const override;
};

// The encodings a script may be read in: the server kind's list.
QStringList ScriptCharsetNames();
// Asks for the encoding of a script file, with a preview; a file detected as
// UTF-16 is taken without asking when AcceptUnicode is set. False when the
// user cancels or there is no stream.
bool SelectScriptCodePage(QWidget *Owner, TStream *Stream, TMetaDatabase *Database,
                          bool AcceptUnicode, TCharsetType &Charset);
