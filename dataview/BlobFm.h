#pragma once
// The BLOB page of a data grid: one BLOB-like column of the current record
// in six views (hexadecimal, text, rich text, image, HTML, XML) over one
// in-memory copy of the value, with load, save, clipboard, undo and print,
// and the write-back into the record. A server-specific subclass replaces
// the virtual operations that turn wide text into bytes and back and
// chooses how strictly XML values are checked.
#include "dataview/core/XmlDecoder.h"
#include "platform/ui/BarManager.h"
#include "shell/LocFm.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QTextBrowser;
class TBar;
class TBarCombo;
class TBarEdit;
class TBarItemLinks;
class TBarManager;
class TDataSource;
class TField;
class TMemoEditFrame;
class THexEditorFm;
class TPageControl;
class TRichEditorFm;
class TStatusBar;
class TTabSheet;
class TXmlEditorFm;

// What the BLOB page decides without a window.
namespace BlobRules {
// "Size: %d K" with the size in KiB rounded up.
QString SizeText(qint64 size);
// The extension of the temporary file the HTML page shows a value from:
// ".htm", ".xml", ".mht", or none for binary content.
QString HtmlExtension(const QByteArray &value);
// The coding of the character-set selector: 0 ANSI, 1 UTF-8, 2 UTF-16.
QString Decode(const QByteArray &bytes, int charsetIndex);
QByteArray Encode(const QString &text, int charsetIndex);
// A byte-order mark at the start of file bytes: its length (0 without) and
// the selector index of its coding.
int ByteOrderMark(const QByteArray &bytes, int &charsetIndex);
// The class name of a picture kind less its first letter ("Bitmap",
// "PngImage", "Metafile" ...); empty for an unknown kind.
QString GraphicKindName(int pictureKind);
// The registry key of the stored character-set choice of a table.
QString CharsetKey(const QString &dbFormsKey, const QString &databaseAlias,
                   const QString &tableName);
} // namespace BlobRules

class TBlobFrame : public TLocalizedFrame {
  Q_OBJECT
public:
  enum TPage { pgHex, pgText, pgRich, pgImage, pgHtml, pgXml };

  explicit TBlobFrame(QWidget *parent = nullptr);
  ~TBlobFrame() override;

  // The host's bar manager; bar items are made only when it is set.
  void SetBarManager(TBarManager *manager) { FBarManager = manager; }
  void CreateBlobBarItems(TBarItemLinks *links, int category);
  void CreateBlobTextBarItems(TBarItemLinks *links, int category);
  void CreateBlobRichBarItems(TBarItemLinks *links, int category);
  void FreeBlobBarItems(TBarItemLinks *links);
  void FreeBlobTextBarItems(TBarItemLinks *links);
  void FreeBlobRichBarItems(TBarItemLinks *links);

  // The table the grid shows: keys the stored character-set choice. Empty
  // names: no table.
  void SetTable(const QString &databaseAlias, const QString &tableName);

  void OpenBlob(TDataSource *dataSource, const QString &fieldName, bool readOnly);
  // Reloads the current record's value; from another thread it is posted to
  // the frame's own thread.
  virtual void LoadData();
  void SaveChanges();
  void CloseBlob();
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool Modified() const { return FModified; }
  bool ChangingData() const { return FChangingData; }

  // The columns of the selector and the one shown.
  const QStringList &FieldNames() const { return FFieldNames; }
  const QString &FieldName() const { return FFieldName; }
  void SelectField(const QString &name);
  bool IsUnicodeField() const { return FIsUnicodeField; }
  int CharsetIndex() const { return FCharsetIndex; }
  void SetCharsetIndex(int index);
  bool CharsetEnabled() const { return FCharsetEnabled; }
  const QByteArray &Stream() const { return FStream; }
  const QString &BrowserURL() const { return FBrowserURL; }
  int ImageType() const { return FImageType; }

  int ActivePage() const;
  void SetActivePage(int page);

  TPageControl *pcBlob() const { return FpcBlob; }
  THexEditorFm *frmHexEditor() const { return FfrmHexEditor; }
  TMemoEditFrame *frmBlobMemo() const { return FfrmBlobMemo; }
  TRichEditorFm *frmRichEditor() const { return FfrmRichEditor; }
  TXmlEditorFm *frmXmlEditor() const { return FfrmXmlEditor; }
  QLabel *BlobImage() const { return FBlobImage; }
  TStatusBar *ImageStatusBar() const { return FImageStatusBar; }
  QTextBrowser *BlobBrowser() const { return FBlobBrowser; }
  QAction *aOpenFile() const { return FaOpenFile; }
  QAction *aSaveFile() const { return FaSaveFile; }
  QAction *aCut() const { return FaCut; }
  QAction *aCopy() const { return FaCopy; }
  QAction *aPaste() const { return FaPaste; }
  QAction *aUndo() const { return FaUndo; }
  QAction *aPrint() const { return FaPrint; }
  TBar *TextBar() const { return FTextBar; }
  TBar *RichBar() const { return FRichBar; }

  void LoadFromFile(const QString &fileName);
  void SaveToFile(const QString &fileName);
  void aOpenFileExecute();
  void aSaveFileExecute();
  void ActionListUpdate();

  // The owner's say in the text of a text column's value shown read-only
  // (a window that shows the server's own texts hides their secrets here
  // too); a value that can be written back shows as it is stored.
  std::function<void(const TField *field, QString &text)> OnFieldText;

  // Dialog hooks, replaceable by tests. The file dialog gets the filter and
  // default extension and returns an empty name on Cancel; the size warning
  // returns false on Cancel.
  std::function<QString(bool save, const QString &filter, const QString &defaultExt)> AskFileName;
  std::function<bool(const QString &message)> ConfirmOkCancel;
  std::function<void(const QString &message)> ShowMessage;

protected:
  virtual void UpdateCharsetCombo();
  virtual void ClearField(TField *field);
  virtual bool IsWideField(TField *field);
  virtual TRootNodeRequirement GetRootRequirement(TField *field);
  virtual void LoadTextView();
  virtual void LoadRichView();
  virtual void LoadXmlView();
  virtual void SaveTextView();
  virtual void SaveRichView();
  virtual void SaveXmlView();
  // The wide column's text as UTF-16 little-endian bytes, and back.
  virtual QByteArray ReadWideField(TField *field);
  virtual void WriteWideField(TField *field, const QByteArray &stream);
  // The bytes the value of a wide column is kept as (UTF-16 little-endian).
  virtual QByteArray WideTextToStream(const QString &text);
  // The text of a file without a byte-order mark loaded into a wide column
  // (base: ANSI text in the system code page).
  virtual QString WideFileText(const QByteArray &bytes);
  void SetStream(const QByteArray &stream) { FStream = stream; }
  virtual void UpdateBars();
  // Which pages the value shows on; every page by default.
  virtual void UpdatePages() {}
  virtual bool IsTextBarVisible();
  // Whether a column belongs in the BLOB page (the server kind decides).
  virtual bool IsBlobForEditor(TField *field);

  TField *CurrentField() const;
  void DoChange();

private:
  void BlobFieldsComboChange();
  void CharsetComboChange();
  void ClearViews();
  void ClearImage();
  void LoadView(int page);
  void SaveView(int page);
  void LoadActiveView();
  void SaveActiveView();
  void LoadHexView();
  void SaveHexView();
  void LoadImageView();
  void LoadHtmlView();
  void DeleteBrowserFile();
  void EditDataSet();
  void WriteStreamToField();
  void PageChanging(int newPage, bool &allow);
  void PageChanged();
  void ReadStoredCharset();
  void StoreCharset();
  bool IsBlobField(TField *field) const;
  QString OpenFilter() const;
  void Print();
  void CutCopyPaste(int what);

  TPageControl *FpcBlob;
  TTabSheet *FPages[6];
  THexEditorFm *FfrmHexEditor;
  TMemoEditFrame *FfrmBlobMemo;
  TRichEditorFm *FfrmRichEditor;
  QScrollArea *FsbImage;
  QLabel *FBlobImage;
  TStatusBar *FImageStatusBar;
  QTextBrowser *FBlobBrowser;
  TXmlEditorFm *FfrmXmlEditor;
  QAction *FaOpenFile, *FaSaveFile, *FaCut, *FaCopy, *FaPaste, *FaUndo, *FaPrint;

  bool FReadOnly = false;
  QPointer<TBarManager> FBarManager;
  TBarCombo *FBlobFieldsCombo = nullptr;
  TBarCombo *FBlobFontCharsetCombo = nullptr;
  TBarCombo *FBlobViewFontCombo = nullptr;
  TBarEdit *FBlobViewFontSpin = nullptr;
  TBar *FTextBar = nullptr;
  TBar *FRichBar = nullptr;
  QPointer<TDataSource> FDataSource;
  QStringList FFieldNames;
  QString FFieldName;
  QString FDatabaseAlias, FTableName;
  QByteArray FStream;
  bool FIsUnicodeField = false;
  int FCharsetIndex = 0;
  bool FCharsetEnabled = false;
  int FTextCoding = 0; // the coding the text view was loaded with
  bool FTextModified = false;
  int FImageType = 9;
  bool FImageShown = false;
  QString FBrowserURL;
  bool FModified = false;
  bool FChangingField = false;
  bool FChangingData = false;
  bool FLockUpdates = false;
};
