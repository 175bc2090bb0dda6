#pragma once

#include "shell/ThreadedWizardF.h"
#include "wizards/import/ImportSourcePreview.h"
#include "wizards/import/ImportWizardRules.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QTabBar;
class QTableView;
class QTreeView;
class QAction;
class TTXTViewerControl;
class TfrTripleList;
class QCheckBox;
class TDataSet;
class TExtraDualList;
class TImportEngine;
class TImportProgressFrame;
class TInfeedFieldFormat;
class TfmInfeed3Loading;
class TInfeedDataSet;
class TTabSheet;

// The cells of a preview, shown as they were read: a sheet's rows from
// `first` on (the rows before are headings) under the given headings.
class TImportPreviewModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  void SetRows(std::vector<QStringList> rows, int first, const QStringList &heads);
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  std::vector<QStringList> FRows;
  int FFirst = 0;
  int FColumns = 0;
  QStringList FHeads;
};

// One mapping page: the destination fields with the source each takes, an
// editor for the focused field's source, the skip count, automatic fill
// and clearing, and a preview of the source (a grid per sheet or table,
// the source field names, or the text's lines). A click on a preview
// column gives that column to the focused field.
class TImportMapPage : public QWidget {
  Q_OBJECT
public:
  TImportMapPage(TImportType type, QWidget *parent);

  TImportType Type() const { return FType; }
  TImportColumnMap &Map() { return FMap; }
  const TImportColumnMap &Map() const { return FMap; }
  void SetFields(const QStringList &fields);
  void SetPreview(const TImportPreview &preview);
  const TImportPreview &Preview() const { return FPreview; }
  // The sheet or table shown (0-based), -1 without any.
  int CurrentSheet() const;
  void SelectSheet(const QString &name);
  virtual void SetSkip(int value);
  // Shows the map again (after a change of the model).
  void Refresh();
  void AutoFill();
  int FocusedField() const;
  void FocusField(int index);
  // The source of the focused field, as typed.
  void SetFocusedSource(const QString &source);

  QTreeView *tlFields() const { return FtlFields; }
  QTableView *grPreview() const { return FgrPreview; }
  QLineEdit *edCol() const { return FedCol; }
  QComboBox *cbSource() const { return FcbSource; }
  QSpinBox *edSkip() const { return FedSkip; }
  QTabBar *tbSheets() const { return FtbSheets; }
  // The character set of the text pages (CSV, fixed width); null elsewhere.
  QComboBox *cbCharset() const { return FcbCharset; }
  void SetCharset(TZfdCharsetType charset);
  // The fixed-width text's viewer with its column markers (that page only).
  TTXTViewerControl *vwTXT() const { return FvwTXT; }
  // The XML document's node path and data location (that page only).
  QLineEdit *edXMLDocXPath() const { return FedXMLDocXPath; }
  QComboBox *cbXMLDocDataLocation() const { return FcbXMLDocDataLocation; }
  QPushButton *btnXMLDocFillGrid() const { return FbtnXMLDocFillGrid; }
  // The pairs of the named-field pages (DBF, XML data packet).
  TfrTripleList *frLists() const { return FfrLists; }
  // Shows the map in the page's own views: the markers of the fixed-width
  // fields, the pairs of the named-field lists.
  void SyncViewsWithMap();

  std::function<void()> OnChanged;
  std::function<void(int)> OnSkipChanged;
  std::function<void(const QString &)> OnSheetChanged;
  std::function<void(TZfdCharsetType)> OnCharsetChanged;
  // "Fill Grid" of the XML document page: read the preview again with the
  // page's node path and data location.
  std::function<void(const QString &, int)> OnFillGrid;

protected:
  // After the map was shown again: a page's own views follow it.
  virtual void MapShown() {}

private:
  void ShowSheet();
  void TXTSelectionChanged();
  void ListsToMap();
  void ShowFocused();
  void PreviewColumnClicked(int column);

  TImportType FType;
  TImportColumnMap FMap;
  TImportPreview FPreview;
  bool FUpdating = false;
  // The source editor was typed in since its last editing finished.
  bool FTyped = false;
  QTreeView *FtlFields;
  QStandardItemModel *FFieldModel;
  QLineEdit *FedCol;
  QComboBox *FcbSource;
  QSpinBox *FedSkip;
  QComboBox *FcbCharset = nullptr;
  QTabBar *FtbSheets;
  QTableView *FgrPreview;
  TImportPreviewModel *FPreviewModel;
  TTXTViewerControl *FvwTXT = nullptr;
  TfrTripleList *FfrLists = nullptr;
  QLineEdit *FedXMLDocXPath = nullptr;
  QComboBox *FcbXMLDocDataLocation = nullptr;
  QPushButton *FbtnXMLDocFillGrid = nullptr;
};

// The import wizard's base window: a threaded, non-modal wizard with
// templates whose pages edit one import engine (source and mapping pages
// of each type, formats, field formats, mode and key columns, commits) and
// that runs the import in a thread of its own, on a copy of the engine and
// a session of its own.
class TfmCustomImport : public TfmThreadedWizard {
  Q_OBJECT
public:
  explicit TfmCustomImport(QWidget *owner = nullptr);
  ~TfmCustomImport() override;

  TImportEngine *ImportEngine() const { return FImportEngine.get(); }
  TImportProgressFrame *ProgressFrame() const { return FProgressFrame; }
  TTabSheet *Page(TImportPage page) const { return FPages[page]; }
  TImportMapPage *MapPage(TImportType type) const;
  TImportMapPage *CurrentMapPage() const;

  // Puts the engine's values into the controls.
  virtual void EngineToControls();
  // The map of the page of the engine's type into the engine.
  void ControlsToMap(TImportEngine *Engine) const;
  // Reads the source for its page and fills the destination fields, then
  // applies the engine's map to the page. Raises what the readers raise;
  // false when the user cancelled the reading (the page stays as it was).
  bool LoadSourceFile();
  // Reads the preview of the engine's source off the GUI thread, behind the
  // "Loading..." window with its Cancel; false when cancelled. Raises what
  // the reader raised.
  bool ReadPreview(TImportPreview &preview);
  // The Unicode form a text showed (TImportPreview::TextForm) becomes the
  // engine's set and both charset boxes show it, for that file only.
  void FollowTextForm(const TImportPreview &preview);
  // The set chosen before a file's form replaced it, which the boxes show
  // again for the next file.
  void ShowChosenCharset();
  void SetTextEncoding(TZfdCharsetType charset);
  // The reading itself, run on the worker with a copy of the engine.
  std::function<TImportPreview(const TImportEngine &)> PreviewReader = LoadImportPreview;
  // The loading window while a reading runs (tests press its Cancel).
  std::function<void(TfmInfeed3Loading *)> OnLoadingShown;
  void SetNeedLoadFile() { FNeedLoadFile = true; }
  bool NeedLoadFile() const { return FNeedLoadFile; }

  // The engine class and the run's thread pieces of the database kind.
  virtual std::unique_ptr<TImportEngine> CreateImportEngine() const;
  // An unopened destination dataset of the database for the statement
  // (on the run's thread with the thread's database).
  virtual TDataSet *CreateQuery(TManagerDatabase *Database, const QString &SQL) = 0;
  // Binds a run's engine to its session (the MySQL engine writes there).
  virtual void PrepareRunEngine(TImportEngine *Engine, TManagerDatabase *Database) = 0;
  // The statement the run opens its destination with.
  virtual QString DataSQL() const = 0;
  // Commit (and begin anew) and rollback on the run's session.
  virtual void RunCommit(TManagerDatabase *Database) = 0;
  virtual void RunRollback(TManagerDatabase *Database) = 0;
  virtual bool IsQueryDestination() const = 0;

  // "Commit transaction?" for the manual commit (tests answer it).
  std::function<bool()> OnAskCommit;
  bool AskCommitTransaction();
  // The warnings of the pages (tests record them).
  std::function<void(const QString &)> OnWarning;

  QButtonGroup *rgImportMode() const { return FrgImportMode; }
  QButtonGroup *rgImportModeType() const { return FrgImportModeType; }
  TExtraDualList *dlKeyColumns() const { return FdlKeyColumns; }
  QRadioButton *rbCommit(TCommitType type) const { return FrbCommit[type]; }
  QSpinBox *edCommitRecCount() const { return FedCommitRecCount; }
  QRadioButton *rbImportAll() const { return FrbImportAll; }
  QRadioButton *rbImportOnly() const { return FrbImportOnly; }
  QSpinBox *edImportRecCount() const { return FedImportRecCount; }
  QLineEdit *FormatEdit(int index) const { return FFormatEdits[index]; }
  QPlainTextEdit *FormatMemo(int index) const { return FFormatMemos[index]; }
  QTreeView *tlFieldFormats() const { return FtlFieldFormats; }
  QWidget *FieldFormatControl(int index) const { return FFieldFormatControls[index]; }
  QCheckBox *chDBFSkipDeleted() const { return FchDBFSkipDeleted; }
  QComboBox *cbDBFCharSet() const { return FcbDBFCharSet; }
  QTreeView *tlReplacements() const { return FtlReplacements; }
  // The Access source page: a table of the database or an SQL query.
  QRadioButton *raMDBTable() const { return FraMDBTable; }
  QRadioButton *raMDBSQL() const { return FraMDBSQL; }
  QListWidget *tlMDBTables() const { return FtlMDBTables; }
  QPlainTextEdit *frmMDBSQL() const { return FfrmMDBSQL; }
  QPushButton *bLoadMDBQuery() const { return FbLoadMDBQuery; }
  QPushButton *bSaveMDBQuery() const { return FbSaveMDBQuery; }
  QAction *aAddReplacement() const { return FaAddReplacement; }
  QAction *aEditReplacement() const { return FaEditReplacement; }
  QAction *aDelReplacement() const { return FaDelReplacement; }
  void FillKeyColumns();

  int IconIndex() const override { return 78; }
  void GetWizardCaption(QString &caption) const override;
  int GetDefaultWidth() const override { return 800; }
  int GetDefaultHeight() const override { return 560; }
  bool CanGoNext() const override;

protected:
  TWizardThread *CreateWizardThread() override;
  void ProcessFinished() override;
  void LoadTemplate(const QString &fileName) override;
  void SaveTemplate(const QString &fileName) override;
  void BaseActionsUpdate() override;
  virtual void aNextExecute();
  void Warn(const QString &text);
  bool FIsApplying = false;
  bool FNeedLoadFile = true;
  std::optional<TZfdCharsetType> FChosenTextEncoding; // while a file's form stands in

private:
  void BuildPages();
  void BuildFormatsPage();
  void BuildFieldFormatsPage();
  void BuildAdvancedPage();
  void BuildOptionsPage();
  void BuildMDBSourcePage();
  void UpdateAccessSourceControls();
  void FillMDBTables(const TImportPreview &preview);
  // The source fields of the chosen Access table or query, read again when
  // the source page is left; false when the reading was cancelled.
  bool LoadAccessFields();
  void ShowFieldFormat();
  void FieldFormatEdited();
  void UpdateFieldFormatControls();
  TInfeedFieldFormat *FocusedFieldFormat() const;
  void FillReplacementList(const TInfeedFieldFormat *format);
  void UpdateReplacementActions();
  void AddReplacement();
  void EditReplacement();
  void DeleteReplacement();
  void PageChanged();

  std::unique_ptr<TImportEngine> FImportEngine;
  std::array<TTabSheet *, ImportPageCount> FPages{};
  std::array<TImportMapPage *, ImportTypeCount> FMapPages{};
  TImportProgressFrame *FProgressFrame;
  QLineEdit *FFormatEdits[8];
  QPlainTextEdit *FFormatMemos[3];
  QTreeView *FtlFieldFormats;
  QStandardItemModel *FFieldFormatModel;
  QWidget *FFieldFormatControls[10];
  QTreeView *FtlReplacements;
  QCheckBox *FchDBFSkipDeleted = nullptr;
  QComboBox *FcbDBFCharSet = nullptr;
  QStandardItemModel *FReplacementModel;
  QRadioButton *FraMDBTable = nullptr;
  QRadioButton *FraMDBSQL = nullptr;
  QListWidget *FtlMDBTables = nullptr;
  QPlainTextEdit *FfrmMDBSQL = nullptr;
  QPushButton *FbLoadMDBQuery = nullptr;
  QPushButton *FbSaveMDBQuery = nullptr;
  QAction *FaAddReplacement;
  QAction *FaEditReplacement;
  QAction *FaDelReplacement;
  QButtonGroup *FrgImportMode;
  QButtonGroup *FrgImportModeType;
  TExtraDualList *FdlKeyColumns;
  QRadioButton *FrbCommit[3];
  QSpinBox *FedCommitRecCount;
  QRadioButton *FrbImportAll;
  QRadioButton *FrbImportOnly;
  QSpinBox *FedImportRecCount;
  QLabel *FlaImportRecCount;
};

// The run of one import: its own engine copy, its own database object and
// server session (never the wizard's), the destination opened there, the
// commit scheme, and progress posted to the progress frame in bunches.
class TImportDataThread : public TWizardThread {
  Q_OBJECT
public:
  TImportDataThread(TfmCustomImport *Wizard, QObject *ProgressWindow);
  ~TImportDataThread() override;

  TImportEngine *ImportEngine() const { return FImportEngine.get(); }

protected:
  void Execute() override;

private:
  void BindEvents();
  void Progress(int code, qint64 value = 0, const QString &text = QString());
  // Sends the rows counted since the last report.
  void FlushCounts(bool force);
  void CheckStop(TInfeed3 *Import);
  // A source of no known row count: the part of it read, when it moved.
  void ReportSourceRead(TInfeed3 *Import);
  void Commit();
  // Rolls back what the last commit left, and the counters with it.
  void Rollback(TManagerDatabase *Database);

  TfmCustomImport *FWizardForm;
  std::unique_ptr<TImportEngine> FImportEngine;
  QString FSQL;
  qint64 FPending[4] = {0, 0, 0, 0}; // processed, inserted, updated, deleted
  QElapsedTimer FSince;
  int FSourceReadPercent = -1;
  bool FStarted = false;
  bool FFinishHeld = false; // the finish waits for the commit, or for the failure line
};
