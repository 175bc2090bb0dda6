#pragma once

// The "Visual Database Designer" window: one diagram of one registered
// database in a large design window with a small navigator beside it, the
// pages as tabs, the database's tables in an object list to place on the
// page, and an errors panel. Reverse engineering fills a page from the
// database on a worker thread (over its own session) with progress and
// Cancel; the GUI thread adds the boxes from the metadata the worker hands
// over, links the relations and lays the page out. The decisions that need
// no widget are in VDBDRules.h; the MySQL window supplies the worker and the
// reading of one table.

#include "frames/BaseDBDependToolF.h"
#include "frames/ThreadChannel.h"
#include "sqlwindows/VDBDRules.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTreeWidget;
class TvDBDCustomModel;
class TvDBDCustomModelPage;
class TvDBDEntityMetadata;
class TvDBDModel;
class TvDBDTable;
class TvDBDesignWindow;
class TvDBDPrintOptions;
class QPrinter;
class TfmBaseVDBD;

// The reverse-engineering worker: on its own copy of the window's database
// it reads the names of the tables, then each table's columns and keys, and
// hands the entities to the window in batches on the GUI thread. The stop
// request is read before each object.
class TREThread : public TDatabaseCopyThread {
  Q_OBJECT
public:
  TREThread(TfmBaseVDBD *owner, TManagerDatabase *source);

  // Entities handed over so far, and how many objects were considered.
  int Done() const { return FDone; }

protected:
  void Execute() override;
  // The names of the objects to add, in order (system objects left out).
  virtual QStringList ReadNames() = 0;
  // One object's metadata; false when it vanished meanwhile.
  virtual bool ReadEntity(const QString &name, TvDBDEntityMetadata &entity) = 0;

private:
  void HandOver(QList<TvDBDEntityMetadata> &batch);
  int FDone = 0;
};

// Messages of the worker (posted through its channel).
enum TREMessage {
  wmREStart = 0xB300, // value: the number of objects
  wmREProgress        // value: objects done
};

class TfmBaseVDBD : public TfmBaseDBDependTool, public IThreadMessageReceiver {
  Q_OBJECT
public:
  explicit TfmBaseVDBD(QWidget *owner = nullptr);
  ~TfmBaseVDBD() override;

  TvDBDModel *dm() const { return FModel.get(); }
  TvDBDesignWindow *Main() const { return FMain; }
  TvDBDesignWindow *Navigator() const { return FNavigator; }
  QTabBar *tcPages() const { return FtcPages; }
  QTreeWidget *tlObjects() const { return FtlObjects; }
  QTreeWidget *tlErrors() const { return FtlErrors; }
  QComboBox *cbZoom() const { return FcbZoom; }
  QProgressBar *sbProgress() const { return FsbProgress; }
  QPushButton *btCancel() const { return FbtCancel; }
  QString StatusText() const;
  QAction *Action(const QString &name) const;
  QString FileName() const { return FFileName; }
  // The page options dialog (the options windows give it at start-up):
  // true when the page took new options.
  static std::function<bool(TvDBDCustomModel *, QWidget *)> &PageOptionsDialog();
  void ShowPageOptions();
  // The open designer windows, in the order they were made.
  static QList<TfmBaseVDBD *> OpenDesigners();

  QString ObjectName() const override;
  int ObjectType() const override { return 20; }
  bool IsToolForm() const override { return true; }
  bool CloseWhenDBDisconnect() const override { return false; }
  void SetManagerDatabase(TManagerDatabase *database) override;
  void FormatCaption() override;
  // The window's settings: under the database forms key, the alias and
  // "Designer\VisualDD_50"; its bars under the common bars key.
  QString GetSettingsKey() const override;
  QString GetBarsKey() const override;
  QString WindowBarButtonCaption() const override;
  bool Compile() override { return true; }

  // The commands. Those that may ask to save a changed diagram first answer
  // false when the user cancelled.
  bool NewDiagram();
  bool OpenDiagram();
  // Opens a diagram file; a file that cannot be read is reported and the
  // window keeps its diagram and file name.
  bool LoadDiagram(const QString &fileName);
  bool SaveDiagram();
  bool SaveDiagramAs();
  // Writes the file beside the old one and puts it in its place, so a
  // failed save leaves the old file; missing folders are made.
  bool SaveDiagramTo(const QString &fileName);
  // The current page as a picture: PNG, JPEG, bitmap or SVG drawing by the
  // name's extension (a bitmap for any other).
  bool SaveAsImage();
  bool SaveImageTo(const QString &fileName);
  // The current page as an SVG drawing (vector, drawn at zoom 100).
  bool SaveDrawingTo(const QString &fileName);
  // The alignment palette on the selected tables, as one undo step.
  void AlignSelection(TVDBDAlignCommand command);
  // Printing: the current page, or every page in one document, with the
  // window's print options; an empty text when it went well, else why not
  // (a page without objects: "There are no objects to print!").
  TvDBDPrintOptions &PrintOptions() { return *FPrintOptions; }
  QString PrintTo(QPrinter &printer, bool allPages);
  void PrintDiagram(bool allPages);
  void PrintPreview();
  // The diagram differs from the last one made, opened or saved.
  bool DiagramChanged() const;
  // Asks whether to save a changed diagram: false when cancelled.
  bool CheckSave();
  bool CloseQuery() override;
  // Starts reverse engineering into the current page (a new page when it
  // holds objects); false when a run could not start.
  bool StartReverseEngineering(bool newPage);
  bool ReverseEngineering() const { return FREThread != nullptr; }
  // Asks the running worker to stop at the next object.
  void CancelReverseEngineering();
  void ArrangeCurrentPage();
  void Undo();
  void Redo();
  // The selected tables taken off the diagram (not the database).
  int HideSelectedObjects();
  // Enables the commands that follow the diagram's state.
  void UpdateCommands();
  void NewPage();
  void DeleteCurrentPage();
  void FitModel();
  void ZoomIn();
  void ZoomOut();
  // The zoom combo's text applied: a valid zoom is taken, anything else
  // shows the current zoom again.
  void ApplyZoomText(const QString &text);
  // The object list's selected tables put on the current page, right of
  // what is there.
  void AddSelectedObjects();
  // Tables put on the current page left to right from a logical point (at
  // the default place when it is (-1, -1)), all of them selected; a table
  // already there is shown and moved, not added twice. Drops from the
  // object list come here.
  QList<TvDBDTable *> DropObjects(const QStringList &names, QPoint pointL);
  // Reads the database's tables into the object list again.
  void RefreshObjectList();
  // Find in Diagram: while on, a search edit in the status line selects
  // and shows the first object (on any page) whose name starts with its
  // text; red text when there is none. Escape or leaving the edit ends it.
  void SetIncSearchMode(bool on);
  bool IncSearchMode() const;
  void FindInDiagram(const QString &text);
  QLineEdit *edIncSearch() const { return FedSearch; }
  bool SearchFound() const { return FSearchFound; }
  // The number of objects the last reverse engineering added.
  int LastAdded() const { return FLastAdded; }

  // Message boxes and file dialogs pass through these when set (tests
  // answer them). OnQuestion answers 0 Yes, 1 No, 2 Cancel; the file
  // hooks give the chosen path or nothing.
  std::function<void(const QString &text)> OnInformation;
  std::function<void(const QString &text)> OnError;
  std::function<int(const QString &text)> OnQuestion;
  std::function<QString(const QString &proposed, const QString &filter)> OnSaveFileName;
  std::function<QString(const QString &filter)> OnOpenFileName;

  void ThreadMessage(int message, int code, qint64 value, const QString &text) override;
  void ThreadEnded(TSafeThread *thread) override;
  // A batch of entities from the worker (GUI thread).
  void EntitiesRead(const QList<TvDBDEntityMetadata> &batch);

protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  virtual TREThread *CreateREThread() = 0;
  // The names of the database's tables for the object list.
  virtual QStringList GetObjectNames() = 0;
  // One table's metadata over the window's own session.
  virtual bool ReadEntity(const QString &name, TvDBDEntityMetadata &entity) = 0;
  // Before many tables are read (a diagram file opens): the names are read
  // again, so that tables dropped meanwhile are known to be gone.
  virtual void BeginMetadataCache() {}

  void Inform(const QString &text);
  void ShowError(const QString &text);
  // A row of the errors panel.
  void ReportError(const QString &text);

private:
  void BuildWindow();
  void BuildActions();
  void ModelPagesChanged();
  void CurrentPageChanged();
  void ZoomChanged();
  void SetBusy(bool busy);
  void StopWorker();

  std::unique_ptr<TvDBDModel> FModel;
  TvDBDesignWindow *FMain = nullptr;
  TvDBDesignWindow *FNavigator = nullptr;
  QTabBar *FtcPages = nullptr;
  QTreeWidget *FtlObjects = nullptr;
  QTreeWidget *FtlErrors = nullptr;
  QComboBox *FcbZoom = nullptr;
  QLabel *FlbStatus = nullptr;
  QLabel *FlbSearch = nullptr;
  QLineEdit *FedSearch = nullptr;
  bool FSettingSearch = false;
  bool FSearchFound = false;
  QProgressBar *FsbProgress = nullptr;
  QPushButton *FbtCancel = nullptr;
  QString FFileName;
  QString FOldDiagram;
  std::unique_ptr<TvDBDPrintOptions> FPrintOptions;
  std::unique_ptr<TREThread> FREThread;
  QList<TvDBDTable *> FREAdded;
  TvDBDCustomModelPage *FREPage = nullptr;
  bool FRECancelled = false;
  int FLastAdded = 0;
  bool FUpdatingTabs = false;
};
