#pragma once

#include "appcore/BaseServer.h"
#include "editor/IncrementalSearch.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditFrameRules.h"
#include "foundation/storage/Charsets.h"
#include "foundation/core/CompressedFileStream.h"
#include "foundation/core/SafeThread.h"
#include "platform/rtl/Classes.h"
#include "shell/LocFm.h"

#include "platform/ui/StatusBar.h"

#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QToolBar>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTimer;
class TBaseEditFrame;
class TCodePageOpenDlg;
class TCodePageSaveDlg;
class TEditorProperties;
class TKeyTemplate;
class TManagerDatabase;
class TMetaDatabase;
class TSQLUniMemo;
class TSearchMemo;
class TStream;
class TWaitingFrame;
class TfmBaseFindText;
class TfmBaseReplaceText;
class TsqlBaseAction;

// The message the file loader sends its frame (as an event of type
// QEvent::User + 0xB100): the code in the first parameter, a number in the
// second, a text in the data.
constexpr int wmEditFrameLoader = 0xB100;

enum TMacroState { msPlaying, msRecording, msWaiting };

// How the loader finds the character set of a file.
enum TLoadCharsetMode {
  lcmGiven,  // the one given
  lcmDetect, // from the file's content
  lcmManual  // the user chooses in the preview window
};

// Reads a script file (or a stream) in a thread of its own: unpacks a
// compressed script into a temporary file, finds the character set and
// decodes the whole text. Progress reaches the frame as queued messages;
// the text is handed over when the thread ends, and only the GUI thread
// puts it into the editor.
class TEncodeThread : public TSafeThread {
public:
  TEncodeThread(TBaseEditFrame *Owner, const QString &FileName, TCharsetType Charset,
                TLoadCharsetMode Mode, bool ShowDialog);
  // Loading from a stream (owned) in a given character set.
  TEncodeThread(TBaseEditFrame *Owner, TCharsetType Charset, std::unique_ptr<TStream> Stream);
  ~TEncodeThread() override;

  const QString &Text() const { return FText; }
  // The decoded text as the editor holds it (UTF-8), made in the thread.
  const QByteArray &Utf8() const { return FUtf8; }
  // Hands the texts over to the frame (the thread keeps none of them).
  QString TakeText() { return std::exchange(FText, QString()); }
  QByteArray TakeUtf8() { return std::exchange(FUtf8, QByteArray()); }
  // The document the thread fills instead of the bytes, when the frame
  // gives one before the start.
  void SetDocumentLoader(std::unique_ptr<TSQLUniMemo::TDocumentLoader> Loader) {
    FDocumentLoader = std::move(Loader);
  }
  std::unique_ptr<TSQLUniMemo::TDocumentLoader> TakeDocumentLoader() {
    return std::move(FDocumentLoader);
  }
  bool Decoded() const { return FDecoded; }
  // The file began with the byte-order mark of its character set.
  bool HadMark() const { return FHadMark; }
  bool FromFile() const { return FFromFile; }
  TCharsetType Charset() const { return FCharset; }
  bool CodePageSelected() const { return FCodePageSelected; }
  // The user cancelled the question for the file's character set.
  bool ChoiceCancelled() const { return FChoiceCancelled; }
  // Why the load failed (empty when it did not).
  QString ErrorText() const { return FErrorText; }
  bool ErrorOnLoading() const { return FErrorOnLoading; }
  bool HasProgress() const { return FHasProgress; }
  const TCompressedFileHeader &TempHeader() const { return FTempHeader; }

protected:
  void Execute() override;

private:
  void Post(int Code, qint64 Value = 0, const QString &Text = QString());
  void Progress(qint64 Position);
  void Decode(TStream *Source);
  bool ChooseCharset(TStream *Source);

  QPointer<TBaseEditFrame> FOwner;
  bool FHasProgress;
  TManagerDatabase *FDatabase;
  bool FFromFile;
  TCharsetType FCharset;
  TLoadCharsetMode FMode = lcmGiven;
  bool FShowDialog = false;
  QString FFileName;
  std::unique_ptr<TStream> FSrcStream;
  qint64 FBlockSize = 10;
  qint64 FCurSize = 0;
  qint64 FPosition = 0;
  bool FCodePageSelected = false;
  bool FChoiceCancelled = false;
  bool FErrorOnLoading = false;
  QString FErrorText;
  bool FDecoded = false;
  bool FHadMark = false;
  QString FText;
  QByteArray FUtf8;
  std::unique_ptr<TSQLUniMemo::TDocumentLoader> FDocumentLoader;
  TCompressedFileHeader FTempHeader;
};

// Runs on the writer's thread as each save begins, before its first byte is
// written; tests hold a save there to see the window live while it writes.
std::function<void()> &SaveThreadStartHook();

// Writes a script (a copy of the editor's text taken on the GUI thread) in
// a character set in a thread of its own, block by block with progress,
// through a file put in place of the old one only when complete: a failed
// or stopped save leaves the old file as it was.
class TSaveThread : public TSafeThread {
public:
  TSaveThread(TBaseEditFrame *Owner, const QString &FileName, QString Text, TCharsetType Charset,
              bool AddBOM);
  // A compressed script: each line of Text ends with CR LF, written in the
  // given compression level into a part beside FileName that replaces it.
  static std::unique_ptr<TSaveThread> Compressed(TBaseEditFrame *Owner, const QString &FileName,
                                                 QString Text, TCharsetType Charset,
                                                 int Compression);
  ~TSaveThread() override;

  bool Saved() const { return FSaved; }
  const QString &Error() const { return FError; }

protected:
  void Execute() override;

private:
  void Post(int Code, qint64 Value = 0, const QString &Text = QString());
  void WriteCompressed();

  QPointer<TBaseEditFrame> FOwner;
  bool FHasProgress;
  QString FFileName;
  QString FText;
  TCharsetType FCharset;
  bool FAddBOM;
  bool FCompressed = false;
  int FCompression = 0;
  bool FSaved = false;
  QString FError;
};

// The frame every window embeds to edit SQL: the SQL editor control with
// its actions and menus, completion, template and parameter pop-ups,
// misprint, alias and variable highlighting, automatic correction, macros,
// find and replace, script files in any character set (loaded in a thread
// with progress and Stop) and the caret, mode and character-set panels of
// a status bar its window lends it. Subclasses fill the completion lists
// and override the virtual hooks.
class TBaseEditFrame : public TLocalizedFrame, public ISqlEditFrame {
  Q_OBJECT
public:
  explicit TBaseEditFrame(QWidget *Parent = nullptr);
  ~TBaseEditFrame() override;

  // Components
  TSQLUniMemo *smmEdit() const { return FsmmEdit; }
  TWaitingFrame *frmWaiting() const { return FfrmWaiting; }
  QToolBar *tbMacroState() const { return FtbMacroState.data(); }
  QAction *tbExecute() const { return FtbExecute; }
  QAction *tbRecord() const { return FtbRecord; }
  QAction *tbStop() const { return FtbStop; }
  QAction *aMacroRecord() const { return FaMacroRecord; }
  QAction *aMacroExecute() const { return FaMacroExecute; }
  // The editor actions by name ("sqlCut", "sqlSearch", ...).
  QAction *Action(const QString &Name) const;
  const QList<TsqlBaseAction *> &EditorActions() const { return FEditorActions; }
  TSearchMemo *Finder() const { return FFinder.get(); }
  TCodePageOpenDlg *dlgOpen();
  TCodePageSaveDlg *dlgSave();

  // Properties
  QPoint CaretXY() const;
  QString CaretXYAsString() const;
  TCharsetType CurrCharset() const { return FCurrCharset; }
  void SetCurrCharset(TCharsetType Value);
  // Whether a save without the dialog writes a byte-order mark.
  bool CurrAddBOM() const { return FCurrAddBOM; }
  void SetCurrAddBOM(bool Value) { FCurrAddBOM = Value; }
  TManagerDatabase *Database() const override { return FDatabase; }
  virtual void SetDatabase(TManagerDatabase *Value);
  bool DebugMode() const;
  void SetDebugMode(bool Value);
  virtual TEditorProperties *EditorProperties() const { return FEditorProperties; }
  void SetEditorProperties(TEditorProperties *Value);
  int ForcedAutoComplete() const { return FForcedAutoComplete; }
  void SetForcedAutoComplete(int Value) override { FForcedAutoComplete = Value; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  bool FileLoading() const { return FFileLoading; }
  bool FileLoaded() const { return FFileLoaded; }
  bool IsLoadingFile() const { return !FThreadTerminated; }
  bool ErrorOnLoading() const { return FErrorOnLoading; }
  // The last load was stopped by the user (the waiting panel's Stop).
  bool LoadStopped() const { return FThreadStopped; }
  // The last load ended because the user cancelled its character set.
  bool LoadChoiceCancelled() const { return FLoadChoiceCancelled; }
  // The last load put the file's text into the editor; else, when it
  // failed, why.
  bool LastLoadDone() const { return FLastLoadDone; }
  QString LoadError() const { return FLoadError; }
  // Without a progress bar lent, the frame shows why a load failed in an
  // error box itself, unless its owner says so in its own way.
  bool ReportsLoadErrors() const { return FReportsLoadErrors; }
  void SetReportsLoadErrors(bool Value) { FReportsLoadErrors = Value; }
  // A file loads into a document of its own, filled in the loader thread
  // and shown at once when complete, so that even a very large script
  // never stops the window; for an editor whose documents are not swapped.
  bool LoadIntoOwnDocument() const { return FLoadIntoOwnDocument; }
  void SetLoadIntoOwnDocument(bool Value) { FLoadIntoOwnDocument = Value; }
  QMenu *PopupMenu() const { return FPopupMenu; }
  // The menu of a click on the gutter bag: the bag's bookmarks and the
  // editing commands for its selection. Built on first use.
  QMenu *GutterBagPopupMenu();
  void ShowGutterBagMenu(int Line, const QPoint &GlobalPos);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool ShowModified() const { return FShowModified; }
  void SetShowModified(bool Value);
  QStringList StaticComleteListItems() const { return FStaticComleteListItems; }
  void SetStaticComleteListItems(const QStringList &Value) { FStaticComleteListItems = Value; }
  TStatusBar *Status() const { return FStatus; }
  void SetStatus(TStatusBar *StatusBar);
  QProgressBar *Progress() const { return FProgress; }
  void SetProgress(QProgressBar *Value);
  QString TableName() const { return FTableName; }
  void SetTableName(const QString &Value) { FTableName = Value; }
  QString Text() const { return GetText(); }
  TMacroState MacroState() const;
  int MessageStatusPanelIndex() const { return FMessageStatusPanelIndex; }
  void SetMessageStatusPanelIndex(int Value) { FMessageStatusPanelIndex = Value; }
  QStringList Variables() const { return FVariable; }
  void SetVariables(const QStringList &Value);
  QStringList TableAliases() const override { return FTableAliases; }
  void SetTableAliases(const QStringList &Value);
  const TEditComment &Comment() const { return FComment; }
  void SetComment(const TEditComment &Value) { FComment = Value; }
  // Words the misprint checker leaves alone.
  QStringList SkippedWords() const { return FSkip; }
  // The auto-correction's misprints as the frame uses them.
  const TMisprintDictionary &Misprints() const { return FMisprints; }
  const TCompressedFileHeader &TempHeader() const { return FTempHeader; }

  bool FlagForBookMark = false;
  QString PrintingCaption;

  // Files. LoadFromFile answers false only when the open dialog is
  // cancelled; the text arrives later through the loader. SaveToFile
  // answers false when the dialog is cancelled or the file could not be
  // written (the old file then keeps its bytes).
  bool LoadFromFile(QString &FileName, bool ShowDlg, const QString &InitDir,
                    TCharsetType Charset = ctUndefined);
  void LoadFromStream(std::unique_ptr<TStream> Stream, TCharsetType Charset);
  bool SaveToFile(QString &FileName, bool ShowDlg, const QString &InitDir);
  // Writes a text of the owner's, not the editor's, as a save writes it:
  // strictly in the character set, packed for a ".zsql" name, the old file
  // kept when it fails; the error is shown. The editor's state stays.
  bool WriteTextToFile(const QString &FileName, const QString &Text, TCharsetType Charset,
                       bool AddBOM);
  // True while SaveToFile writes in its thread (the window stays live and
  // the editor read-only meanwhile).
  bool IsSavingFile() const { return FSaveThread != nullptr; }
  // The last save was stopped by the user (the waiting panel's Stop).
  bool SaveStopped() const { return FSaveStopped; }
  // Waits until the running loader has ended (its text is in the editor).
  void WaitForLoader();
  // Stops a running loader or writer, as the waiting panel's Stop button does.
  void StopLoading();

  void Clear();
  void BeginUpdate();
  void EndUpdate();
  void SetText(const QString &Value);
  QString GetText() const;
  void SetLargeDelay();
  void SetStatusText(int PanelIdx, const QString &Text, const QColor &TextColor = QColor());
  void UpdateStatusBarText();
  void EnableShortCuts(bool Enabled) override;

  // Command 564: the go-to-line box.
  void GotoLine();
  // Command 1011.
  void ToggleComment();
  // Command 1003: the templates at the caret.
  void ShowTemplatePopup();
  // Expands the keyboard template whose name ends at the caret; false when
  // there is none.
  bool ExpandTemplateAtCaret(bool RemoveBlank);
  // The active template whose name of signs, or of a word and signs ("++",
  // "SO="), the text before Caret ends in, not starting inside a word;
  // Start is where the name begins. None for names that are words, which go
  // by the word before the caret.
  const TKeyTemplate *TemplateNamedBySignsBefore(int Caret, int &Start) const;
  // Replaces the text from Start to the caret by the template's expansion:
  // its markers dropped, the caret where the template puts it.
  void InsertKeyTemplate(const TKeyTemplate *Template, int Start);
  // The completion list at the caret (command 1009).
  void ShowCompletion();
  bool CompletionActive() const;
  // The list of the completion pop-up while it is shown, else nullptr.
  QListWidget *CompletionList() const;
  // Closes the completion list (and its pending timer), as a command key does.
  void CloseCompletion();
  // Commands 1015 to 1017.
  void SkipMisprint();
  void SkipAllMisprints();
  void CorrectAllMisprints();
  // The misprints of the shown lines marked now (the checker runs by
  // itself after changes).
  void CheckMisprints();
  QList<QPair<int, int>> MisprintMarks() const;
  // The text of the incremental search in progress; empty when none.
  QString IncrementalSearchText() const { return FIncSearch.Text(); }
  bool IncrementalSearchActive() const { return FIncSearch.Active(); }

  // ISqlEditFrame
  QString CurrentWord() const override;
  void ExecEditorCommand(int command) override;
  ISqlSyntaxAnalysis *SyntaxAnalysis() const override;

  TNotifyEvent OnCancel;
  std::function<void(QObject *Sender, QPoint Value)> OnCaretXYChange;
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;
  std::function<void(int CommandID, void *Data, bool &Done)> OnExtraCommand;
  std::function<void(QObject *Sender, QObject *SyntObj)> OnFinishAnalysis;
  std::function<void(QObject *Sender, QObject *SyntObj)> OnFinishParsing;
  std::function<void(QObject *Sender, QObject *SyntObj)> OnStartAnalysis;
  TNotifyEvent OnMenuPopup;
  // Raised when a load ends: Loaded when the text is in the editor; not
  // when it was stopped, failed or the code page choice was cancelled (the
  // editor then keeps what it held).
  std::function<void(QObject *Sender, bool Loaded)> OnLoaded;

  // The answer of the go-to-line box (tests and scripted runs); the input
  // dialog when empty.
  std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> OnInputQuery;

protected:
  // The operations subclasses override.
  virtual void PrepareSearchDialog(QDialog *Form) {}
  virtual bool IsShortCutAction(QAction *Action) const;
  virtual bool IsCommandAllowed(int CommandID) { return true; }
  virtual bool CanFormatAndPrint() const { return true; }
  virtual bool HasProgress() const { return FProgress != nullptr; }
  virtual bool ShowReplaceDialog(QObject *Sender, const QString &Text, bool Flag);
  virtual bool ShowFindDialog();

public:
  virtual bool SelectFileCodePage(TStream *Stream, TMetaDatabase *Database, bool AcceptUnicode,
                                  TCharsetType &Charset);

protected:
  // Takes the editor settings again (after a subclass changed them).
  void ReloadSettings() { ApplySettings(); }
  virtual void AddStaticCompletionItems(QStringList &Items, QStringList &Display) {}
  virtual void CaretMoved(QObject *Sender);
  virtual void BuildEditorMenu();
  virtual void EditBreakpointProperties() {}
  virtual void PrepareComment(TEditComment &Comment) {}
  virtual void AddMisprintToDictionary() {}
  virtual void CorrectMisprintWith() {}
  virtual void EditorMenuPopup();
  virtual void EditorMenuCloseUp();
  virtual void AfterFrameCreate() {}
  virtual void FileChosen(const QString &FileName) {}
  virtual void DisableHighlitingIfNeed() {}
  virtual void SaveAsFavorite() {}

public:
  // Called with the chosen file before it is loaded (a subclass may ask to
  // switch code features off for a large file).
  virtual void CheckFileBeforeLoad(const QString &FileName) {}

protected:
  // Handlers the frame wires and leaves to subclasses: the completion
  // list's entries (texts to insert and texts shown; Display may stay
  // empty), the text a chosen entry puts in, and the parameter hint.
  virtual void GetCompletionList(QStringList &Items, QStringList &Display) {}
  virtual QString CompletionInsertText(const QString &Item, int Index) { return Item; }
  // The kind (image index) of the list's entry Index, -1 when unknown: the
  // list draws an entry in its kind's completion style of the scheme.
  virtual int CompletionImageIndex(int Index) const { return -1; }
  // The picture the list shows in front of an entry of that kind; none for
  // a kind without one.
  virtual QPixmap CompletionPicture(int ImageIndex) const { return QPixmap(); }
  // What the information hint beside the list tells of entry Index (plain
  // text); empty for none.
  virtual QString CompletionInfo(int Index) const { return QString(); }
  virtual QStringList GetParamList() { return {}; }
  // The login a template's author placeholder takes.
  virtual QString TemplateAuthor() const;
  // Where the name being completed at Pos begins: after its opening quote
  // when the quote is still open on the line (blanks and all), else at the
  // start of the word before Pos.
  int CompletionStartAt(int Pos) const;
  // Whether Pos lies in a comment, a string or a quoted name.
  bool InCommentOrQuotesAt(int Pos) const;
  // A program command (1001 to 2000) the frame itself does not run: true
  // when the subclass ran it.
  virtual bool OtherExtraCommand(int Command, void *Data) { return false; }

  bool event(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void InitFrame() override;
  void AfterLocalize() override;
  bool IsShortCutSwitchable(QAction *Action) const override { return IsShortCutAction(Action); }

  // Set by a subclass before a completion ending in "()" is applied.
  bool FIsACMoveCursor = false;
  bool FAutoCompFlag = true;

private:
  friend class TEncodeThread;
  friend class TSaveThread;
  void ApplySettings();
  void CreateActions();
  // The command actions take their shortcuts from the editor's key mapping.
  void SyncCommandShortcuts();
  void LoaderMessage(int Code, qint64 Value, const QString &Text);
  void LoaderTerminated(TEncodeThread *Thread);
  void FreeLoader();
  void StartLoader(std::unique_ptr<TEncodeThread> Thread);
  bool WriteFile(const QString &FileName, TCharsetType Charset, bool AddBOM);
  bool WriteCompressedFile(const QString &FileName, TCharsetType Charset);
  bool RunSaveThread(std::unique_ptr<TSaveThread> Thread);
  void DeleteTempFile();
  QStringList CharsetNames() const;
  bool ExecuteCommand(int &Command, void *Data);
  bool ExtraCommand(int Command, void *Data);
  bool CheckCommand(int Command, void *Data);
  void TextModified(int Position, int ModificationType, const char *Text, int Length);
  // ByBlank: the list was left by the blank of "accept by space", which
  // Scintilla types after the entry.
  void CompletionChosen(int Id, const QString &Text, bool ByBlank = false);
  void StyleCompletionList();
  void PlaceCompletionList();
  // The information hint of the list's entry Row, beside the list, while
  // the completion options show hints; hidden for an entry without one.
  void ShowCompletionInfo(int Row);
  void HideCompletionInfo();
  void ShowParamHint();
  void StartCompletionTimer();
  void ShowCharacterMap();
  void UpdateMacroState();
  void MarkWords(int Indicator, const std::function<bool(const QString &)> &Marked,
                 bool OutsideQuotedNames = false);
  void HighlightAliasesAndVariables();
  QString WordAt(int Pos, int *Start = nullptr) const;
  void RebindStatus();
  void UpdateModifiedPanel();
  void UpdateCharsetPanel();
  QString SettingsScheme(bool &Found) const;

  TSQLUniMemo *FsmmEdit;
  TWaitingFrame *FfrmWaiting;
  // Lent to the status bar while the frame serves it; without a parent
  // while another frame serves the bar or after the bar went.
  QPointer<QToolBar> FtbMacroState;
  QAction *FtbExecute;
  QAction *FtbRecord;
  QAction *FtbStop;
  QAction *FaMacroRecord;
  QAction *FaMacroExecute;
  QList<TsqlBaseAction *> FEditorActions;
  QMenu *FPopupMenu = nullptr;
  QMenu *FGutterBagPopupMenu = nullptr;
  QMenu *FMarkersSubMenu = nullptr;
  QMenu *FToggleBookmarkSubMenu = nullptr;
  QMenu *FGotoBookmarkSubMenu = nullptr;
  QMenu *FQuickCodeSubMenu = nullptr;
  QList<QAction *> FSuggestionItems;
  QTimer *FCompletionTimer;
  QLabel *FCompletionInfo = nullptr;
  QTimer *FMisprintTimer;
  QTimer *FParamTimer;

  int FComplPos = 0;
  TCharsetType FCurrCharset = ctUndefined;
  std::unique_ptr<TEncodeThread> FEncodeThread;
  std::unique_ptr<TSaveThread> FSaveThread;
  bool FSaveStopped = false;
  bool FFileLoaded = false;
  bool FLoadChoiceCancelled = false;
  bool FLastLoadDone = false;
  QString FLoadError;
  bool FLoadIntoOwnDocument = false;
  bool FReportsLoadErrors = true;
  std::unique_ptr<TSearchMemo> FFinder;
  TfmBaseFindText *FFindDialog = nullptr;
  TfmBaseReplaceText *FReplaceDialog = nullptr;
  TCodePageOpenDlg *FdlgOpen = nullptr;
  TCodePageSaveDlg *FdlgSave = nullptr;
  // Whether a save without the dialog writes the byte-order mark: as the
  // save dialog last chose.
  bool FCurrAddBOM = true;
  bool FModified = false;
  bool FReadOnly = false;
  bool FShowModified = true;
  QStringList FSkip;
  QStringList FCorrection;
  QPointer<TStatusBar> FStatus;
  QPointer<QProgressBar> FProgress;
  QString FTableName;
  bool FThreadStopped = false;
  bool FThreadTerminated = true;
  int FUpdateCount = 0;
  int FMessageStatusPanelIndex = 6;
  bool FFirstOpeningOpenDialog = true;
  bool FFirstOpeningSaveDialog = true;
  bool FFileLoading = false;
  bool FErrorOnLoading = false;
  TEditComment FComment;
  TManagerDatabase *FDatabase = nullptr;          // not owned
  TEditorProperties *FEditorProperties = nullptr; // not owned
  int FForcedAutoComplete = -1;
  QStringList FTableAliases;
  QStringList FVariable;
  QStringList FStaticComleteListItems;
  TCompressedFileHeader FTempHeader;
  TMisprintDictionary FMisprints;
  bool FMisprintsOn = false;
  bool FAutoCorrect = false;
  TCompletionSettings FCompletion;
  int FCompletionDelay = 1;
  bool FParametersCompletion = false;
  bool FKeyboardTemplatesOff = false; // for the template pop-up's time
  bool FChangeFromCompletion = false;
  // The replace command is changing the text: nothing was typed.
  bool FReplacing = false;
  QStringList FCompletionItems;
  QStringList FCompletionDisplay;
  int FCompletionWordStart = 0;
  TIncrementalSearch FIncSearch;
  bool FMacroPlaying = false;
};

// Prints or previews a frame's text (its Print and Preview commands); the
// report layer installs it at start-up.
std::function<void(TBaseEditFrame *Frame, bool Preview)> &EditFramePrintHook();
