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

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QMenu;
class TBarButton;
class TBarPopupMenu;
class TObjectListController;
class TTreeList;
class TTreeListNode;
class TMetaNamedItem;
class TNavBarGroup;
class TNavBarItem;
class TvDBDCustomModel;
class TvDBDBaseTable;
class TvDBDCustomModelPage;
class TvDBDEntityMetadata;
class TvDBDFloatObject;
class TvDBDModel;
class TvDBDModelPage;
class TvDBDRelation;
class TvDBDTable;
class TvDBDVirtualRelation;
class TvDBDesignWindow;
class TvDBDPrintOptions;
class QPrinter;
class TfmBaseVDBD;
class TfPrintPreview;

// One object read by reverse engineering: its diagram kind and metadata.
struct TREEntity;

// The reverse-engineering worker: on its own copy of the window's database
// it reads the names of the objects of each chosen kind (object images: 2
// tables, 28 views, 26 procedures, 27 functions), then each object's
// columns, keys or parameters, and hands the entities to the window in
// batches on the GUI thread. The stop request is read before each object.
class TREThread : public TDatabaseCopyThread {
  Q_OBJECT
public:
  TREThread(TfmBaseVDBD *owner, TManagerDatabase *source, const QList<int> &kinds);

  // How many objects were considered.
  int Done() const { return FDone; }
  const QList<int> &Kinds() const { return FKinds; }

protected:
  void Execute() override;
  // The names of the objects of a kind to add, in order (system objects
  // left out).
  virtual QStringList ReadNames(int kind) = 0;
  // One object's metadata; false when it vanished meanwhile.
  virtual bool ReadEntity(int kind, const QString &name, TvDBDEntityMetadata &entity) = 0;

private:
  void HandOver(QList<TREEntity> &batch);
  QList<int> FKinds;
  int FDone = 0;
};

// The Compile command's worker: the database's pending change script
// (what a commit would run), gathered off the GUI thread while the window
// is busy and nothing else of it touches the database. A stop request
// discards the result.
class TCompileThread : public TSafeThread {
public:
  explicit TCompileThread(TManagerDatabase *database) : FDatabase(database) {}

  TManagerDatabase *Database() const { return FDatabase; }
  const QString &Script() const { return FScript; }

protected:
  void Execute() override;
  // Reads the script; the database's own Script() here.
  virtual QString ReadScript();

private:
  TManagerDatabase *FDatabase;
  QString FScript;
};

// Messages of the worker (posted through its channel).
enum TREMessage {
  wmREStart = 0xB300, // value: the number of objects
  wmREProgress        // value: objects done
};

// A new-object editor opened from the designer that has not reported back
// yet: where its object is to go (logical units, on the grid), its kind
// (object-type code 8, 9 or 30; 1 for tables), the page that was current
// (by name, and the page itself: names need not be unique) and the id
// handed to the editor.
struct TNewObjectEditorRecord {
  QPoint Point;
  int ObjectType = 0;
  QString PageName;
  QPointer<TvDBDCustomModelPage> Page;
  int EditorID = 0;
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
  TTreeList *tlObjects() const { return FtlObjects; }
  TObjectListController *ObjectListController() const { return FObjectListController; }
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
  // The program's designer options and its active theme's element styles
  // become the model's, which every new page starts with.
  void ApplyDesignerOptions();
  void RefreshOptions() override;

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
  // Save as Picture: the type chosen in the dialog decides, the name takes
  // its extension; an existing file is replaced only when the user agrees.
  bool SaveAsImage();
  // The current page as a picture: PNG, JPEG, bitmap or SVG drawing by the
  // name's extension (a bitmap for any other).
  bool SaveImageTo(const QString &fileName);
  // The current page as an SVG drawing (vector, drawn at zoom 100).
  bool SaveDrawingTo(const QString &fileName);
  // The alignment palette on the selected tables, as one undo step.
  void AlignSelection(TVDBDAlignCommand command);
  // Printing: the current page with its print options, or every page in
  // one document with the model's; an empty text when it went well, else
  // why not (a page without objects: "There are no objects to print!").
  QString PrintTo(QPrinter &printer, bool allPages);
  // Print and Print All: the print setup dialog first (its OK prints; for
  // all pages only the printer is chosen), then the program's printer; into
  // a PDF, the diagram's own file, which the print dialog asks for while the
  // diagram has none. Without the setup dialog, the system's print dialog.
  void PrintDiagram(bool allPages);
  // Print Setup: the current page's print options in the print setup
  // dialog (the layout shown); on OK the model's options take a copy.
  bool PrintSetup();
  // The preview of the current page with the page's print options; its
  // setup button edits them.
  void PrintPreview();
  // Runs the preview instead of its modal loop when set (tests).
  std::function<int(TfPrintPreview &)> OnShowPreview;
  // The diagram differs from the last one made, opened or saved.
  bool DiagramChanged() const;
  // The modified flag the window list and the window bar mark: set by a
  // change since the last new, open or save, cleared by them and by undo
  // back to the step that was saved. Kept from the undo position (no
  // diagram text is made per change).
  bool GetIsModified() const override { return FModified; }
  // Asks whether to save a changed diagram: false when cancelled.
  bool CheckSave();
  bool CloseQuery() override;
  // Starts reverse engineering into the current page (a new page when it
  // holds objects); false when a run could not start.
  bool StartReverseEngineering(bool newPage);
  // The Reverse Engineer command: the base runs at once; a window that
  // offers more kinds than tables asks which first.
  virtual void ReverseEngineerCommand();
  // The kinds of objects the window places (object images, in order): 2
  // tables here; the kinds reverse engineering brings in (tables at first).
  virtual QList<int> GetSupportedObjectList() const { return {2}; }
  const QList<int> &REngeneerObjs() const { return FREngeneerObjs; }
  void SetREngeneerObjs(const QList<int> &kinds) { FREngeneerObjs = kinds; }
  bool ReverseEngineering() const { return FREThread != nullptr; }
  // Asks the running worker to stop at the next object.
  void CancelReverseEngineering();
  // The Compile command (Ctrl+F9): the compile worker runs with progress
  // and Cancel; false when one could not start (one runs, or the window is
  // busy or has no database).
  bool StartCompile();
  bool Compiling() const { return FCompileThread != nullptr; }
  // Cancel: the script is thrown away and CompileDone is not called. The
  // window stays busy until the worker has let the database go.
  void CancelCompile();
  // Arrange Objects: the force layout of the current page's visible objects.
  void ArrangeCurrentPage();
  // Reads the boxes of the current page and the object list again from the
  // database: columns and keys the tables gained or lost show, objects the
  // database no longer has leave the page.
  void RefreshDiagram();
  // Reset Style of Selected Objects: the selected objects take the page's
  // element styles again; with more than one selected the user confirms
  // first. False when nothing was reset.
  bool ResetSelectionStyle();
  // Select All Headers: every object of the page selected as a whole box.
  void SelectAllHeaders();
  // Select Fields: every line of the last selected box (or of the box of
  // the last selected line) selected. Select All Fields: every line of
  // every box, the boxes selected with them.
  void SelectFields();
  void SelectAllFields();
  void Undo();
  void Redo();
  // The selected tables taken off the diagram (not the database).
  int HideSelectedObjects();
  // Enables the commands that follow the diagram's state.
  void UpdateCommands();

  // A double-click on an object-list entry: the object goes to the first
  // free spot of the visible part of the page (or stays where it is when it
  // is shown already), selected and scrolled into view.
  TvDBDBaseTable *PlaceListObject(int image, const QString &name);
  // Places the object of a list or explorer entry at a point of the current
  // page, or takes the one there (shown again when hidden).
  virtual TvDBDBaseTable *AddObjectFromNode(int image, const QString &name, QPoint pointL);
  // Whether a drag from the explorer may drop here: some dragged node is of
  // a kind the window places and belongs to the window's database.
  bool AcceptsExplorerNodes(const QList<TTreeListNode *> &nodes) const;
  // The (image, name) of the dragged nodes that may be placed.
  QList<QPair<int, QString>> PlaceableNodes(const QList<TTreeListNode *> &nodes) const;

  // New-object editors opened from the designer. The record keeps the
  // point (aligned to the grid) and the current page's name and gets the
  // next id.
  int AddNewObjectEditor(int objectType, QPoint pointL);
  const QList<TNewObjectEditorRecord> &NewObjectEditors() const { return FNewObjectEditors; }
  // An editor reported that it created its object: it is placed where the
  // record says, on the recorded page (the current one when that page is
  // gone); an id without a record is ignored.
  void NewObjectCreated(int editorId, const QString &name);
  // Opens a new-object editor that reports to the designer (object-type
  // code, database, the designer window, its id); the start-up binds it.
  // False when it could not open.
  static std::function<bool(int objectType, TManagerDatabase *database, QObject *designer,
                            int editorId)> &
  NewObjectEditorOpener();
  // New view, procedure or function at a point: a record and its editor.
  bool NewObjectAt(int objectType, QPoint pointL);
  // The drawing tools of the "New object" bar, in its order: Select, and
  // the tools that place a new table (made in the create-table dialog where
  // the page is clicked), draw a foreign key (parent box, then child box),
  // a virtual relation or a comment, and those that open the editor of a
  // new view, procedure or function whose object stands where the page was
  // clicked once it is made. A tool ends after its object; the window is in
  // the Select tool again.
  enum TDrawingTool {
    dtSelect,
    dtTable,
    dtRelation,
    dtVirtualRelation,
    dtComment,
    dtView,
    dtProcedure,
    dtFunction
  };
  void SelectDrawingTool(TDrawingTool tool);
  TDrawingTool DrawingTool() const;
  // The tools' action names, in the order of TDrawingTool.
  static const QStringList &DrawingToolActionNames();
  // The new-object tool can open its editor here: the server has the kind
  // (image 28, 26 or 27) and the start-up bound the editors.
  bool CanCreateObjectsOf(int image) const;
  // A press on the design window while a relation tool is on: the box
  // under the point (or nothing) goes to the tool.
  void RelationToolPress(QPoint pointL, bool plainLeft);
  // The object editors' dialogs the designer asks for its relations (the
  // start-up binds them): a new foreign key of a table with preset
  // columns, and a new virtual relation. True when the user made one.
  // Column lists are comma text: a name holding a comma, a blank or a
  // double quote stands in double quotes.
  struct TRelationDialogs {
    std::function<bool(TManagerDatabase *database, const QString &table, QString &keyName,
                       const QString &fieldNames, const QString &refTable,
                       const QString &refFieldNames)>
        AddForeignKey;
    std::function<bool(TManagerDatabase *database, QString &name, const QString &table,
                       QString &refColumns, QString &refTable, QString &refDatabase,
                       QString &ownColumns)>
        AddVirtualForeignKey;
    // An existing foreign key of a table in the foreign key dialog, which
    // applies a confirmed change on the server: true then.
    std::function<bool(TManagerDatabase *database, const QString &table, const QString &keyName)>
        EditForeignKey;
    // An existing virtual relation in the same dialog: its name, columns
    // and referenced database come back changed when the user confirmed.
    std::function<bool(TManagerDatabase *database, QString &name, const QString &table,
                       QString &refColumns, QString &refTable, QString &refDatabase,
                       QString &ownColumns)>
        EditVirtualForeignKey;
  };
  static TRelationDialogs &RelationDialogs();
  // The create-table dialog of the object editors (the start-up binds it):
  // true when a table was created, its name in name (which, when given, is
  // proposed).
  static std::function<bool(TManagerDatabase *database, QString &name)> &CreateTableDialog();
  // New tables can be made: the dialog is there and the database connected.
  bool CanCreateTables() const;
  // The column dialog of the object editors (the start-up binds it): a new
  // column of the table with an empty name, else the named column. True
  // when the user changed the table.
  static std::function<bool(TManagerDatabase *database, const QString &table,
                            const QString &column)> &
  ColumnDialog();

  // Extract Metadata: the script of every database object of the diagram
  // (all pages), opened in a script window as a changed script; false when
  // the window cannot write one.
  virtual bool ExtractMetadata() { return false; }
  // Takes the extracted script instead of a script window when set (tests).
  std::function<void(const QString &script)> OnExtractedScript;
  // The database objects of the diagram by kind (object images 2, 28, 26,
  // 27), each name once, over every page.
  QStringList DiagramObjectNames(int kind) const;

  // Text style and colours of the selected objects, each one undo step.
  // Bold, Italic and Underline follow the first selected object: off on
  // all when it has the style, else on on all.
  void ToggleFontStyle(int style);
  void SetSelectionFontName(const QString &name);
  // Only a whole number is taken; false for any other text.
  bool SetSelectionFontSize(const QString &text);
  enum TColorTarget { ctFontColor, ctPenColor, ctBrushColor };
  void SetSelectionColor(TColorTarget target, const QColor &color);
  // The colour panel: each colour has a swatch; its button (or a click on
  // the swatch) gives the swatch's colour to the selection, its drop-down
  // opens the colour dialog below the panel, whose colour the swatch takes
  // and the selection gets.
  QColor SwatchColor(TColorTarget target) const;
  void SetSwatchColor(TColorTarget target, const QColor &color);
  void ApplySwatchColor(TColorTarget target);
  void ChooseColor(TColorTarget target);
  // Where the colour dialog of a colour opens (screen coordinates).
  QPoint ColorDialogPosition(TColorTarget target) const;
  // The style controls show the selection's shared font and style; they
  // are enabled with a selection (pen colour: some selected object is no
  // column or parameter).
  void UpdateStyleControls();
  QComboBox *cbFontName() const { return FcbFontName; }
  QComboBox *cbFontSize() const { return FcbFontSize; }
  // Answers the colour dialog when set (tests): an invalid colour cancels.
  std::function<QColor(const QColor &initial)> OnChooseColor;
  // The message of a new-object editor (first parameter the id, data the name).
  static constexpr int wmDesignerObjectCreated = 0x477;
  void NewPage();
  void DeleteCurrentPage();
  // The page whose tab was right-clicked last (the tab popup's page); it
  // is forgotten when it goes.
  TvDBDCustomModelPage *ClickedPage() const { return FClickedPage; }
  void SetClickedPage(TvDBDCustomModelPage *page);
  // The tab popup's Delete Page: the clicked page (nothing without one);
  // a new page when none is left.
  void DeleteClickedPage();
  // Every page goes; a new page "New page - 1" stays.
  void DeleteAllPages();
  // Asks for the page's new name ("Rename Page"); any text is taken, a
  // cancelled box keeps the name.
  void RenamePage(TvDBDCustomModelPage *page);
  // The popup of an object of the current page (a box, a relation, a
  // comment) or, without one, of the page; pointL is where it was asked
  // for. The menu is the window's and lives until the next popup.
  QMenu *BuildPopup(TvDBDFloatObject *object, QPoint pointL);
  QMenu *TabPopup(int tabIndex);
  // The object list's popup: Find Object in Diagram for the entry under
  // the mouse, Add New Objects for the entries chosen.
  QMenu *ObjectListPopup();
  // Selects and shows the object of an object-list entry on the page it is
  // on; says so when the diagram has none.
  bool LocateListObject(int image, const QString &name);
  QMenu *ErrorsPopup();
  // The errors panel's commands.
  void ClearErrors();
  void CopySelectedMessage();
  void CopyAllMessages();
  // Drops the named objects of a kind (object-type codes 1 tables, 30
  // views, 8 procedures, 9 functions) in the database: their open editors
  // close without questions, the objects are marked and committed at once,
  // and the explorer and the object list are refreshed once. A failure
  // before the commit withdraws every mark; a failed commit is shown and
  // leaves the database as it was. refresh tells the model to take the
  // boxes of dropped objects off the diagram.
  void DropDatabaseObjects(const QStringList &names, int objectType, bool &refresh);
  // Closes the open editor of an object without its questions; false when
  // it stayed open.
  bool CloseObjectEditor(const QString &name, int objectType);
  // Fits the whole model into Main; showFitItem leaves "Fit model" in the
  // zoom combo, otherwise it shows the zoom reached.
  void FitModel(bool showFitItem);
  // The navigator shows the page's objects together with the part of the
  // page Main shows, so that its frame of that part is in sight.
  void FitNavigator();
  void ZoomIn();
  void ZoomOut();
  // Select Rectangle to Fit: the design window zooms to each rectangle
  // dragged on it until another tool is chosen or Escape is pressed; the
  // command's button stays down meanwhile, the drawing tools' up.
  void SelectRectangleToFit();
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
  // The same for objects of any kind (object images with their names).
  QList<TvDBDBaseTable *> DropObjectsOfKinds(const QList<QPair<int, QString>> &objects,
                                             QPoint pointL);
  // Reads the database's objects of the supported kinds into the object
  // list again through its controller: sorted and flat or as a tree as the
  // list's popup chose, each node with its kind's image.
  void RefreshObjectList();
  // Whether the object list shows a database object.
  bool IsObjectVisible(TMetaNamedItem *obj) const;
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
  // The picture dialog: the proposed name and the filters in, the chosen
  // name out, type the index of the chosen filter (in and out).
  std::function<QString(const QString &proposed, const QStringList &filters, int &type)>
      OnSavePictureName;
  std::function<QString(const QString &filter)> OnOpenFileName;
  // The input box of Rename Page (caption, prompt, value): true for OK.
  std::function<bool(const QString &caption, const QString &prompt, QString &value)> OnInputText;
  // The explorer's refresh of a kind of objects of the database; the
  // explorer itself when unset.
  std::function<void(TManagerDatabase *database, int objectType)> OnRefreshObjects;

  // A database object changed elsewhere in the program (another window,
  // the explorer). Object-type code 1, a table: dropped (sub-object type 1)
  // its boxes leave every page when the database no longer has it; changed
  // as a whole (0, -1) or in its indexes (3), fields (4) or foreign keys (7)
  // its boxes read their columns, keys and relations again. Views,
  // procedures and functions (30, 8, 9) leave the diagram when they are
  // gone and are read again otherwise. A drop (the sub-object type is the
  // object's own) takes off every box of the kind whose object is gone,
  // as the explorer tells of several dropped objects once. Then the object list is read again
  // when it lists that kind. A change told by an editor that the diagram's
  // Edit opened, under another name than it was opened for, is its rename
  // when the old name is gone and the new one is there: the boxes take the
  // new name first. While a worker runs, the change waits for its end.
  void NeedRefresh(const QString &changedObjectName, const QString &changedSubObjectName,
                   const QString &changedObjectOldName, QWidget *causeRefreshForm,
                   int changedSubObjectType, int changedObjectType) override;
  // An object of the window's database got a new name (the explorer's
  // rename): the boxes of that kind and name on every page take the new
  // name, and the foreign keys of the diagram that refer to it follow; for
  // a field (object-type code 4) the column of its table's boxes (the
  // parent's type, or tables and views when it is not known) is renamed in
  // the columns and keys. Nothing for names the diagram does not show.
  void ObjectRenamed(int objectType, const QString &oldName, const QString &newName,
                     const QString &parentName = QString(), int parentObjectType = -1);

  void ThreadMessage(int message, int code, qint64 value, const QString &text) override;
  void ThreadEnded(TSafeThread *thread) override;
  // A batch of entities from the worker (GUI thread).
  void EntitiesRead(const QList<TREEntity> &batch);

protected:
  void FormCreate() override;
  // The object list's sort order and tree form.
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool event(QEvent *event) override;
  // The worker of a run over these kinds.
  virtual TREThread *CreateREThread(const QList<int> &kinds) = 0;
  // The compile worker over the window's database, and the step after a
  // run that was not cancelled (nothing here).
  virtual TCompileThread *CreateCompileThread(TManagerDatabase *database) {
    return new TCompileThread(database);
  }
  virtual void CompileDone(const QString &script) { Q_UNUSED(script); }
  // The names of the database's objects of a kind (image) for the object
  // list.
  virtual QStringList GetObjectNames(int kind) = 0;
  // One object's metadata over the window's own session.
  virtual bool ReadObject(TvDBDObjectType kind, const QString &name,
                          TvDBDEntityMetadata &entity) = 0;
  bool ReadEntity(const QString &name, TvDBDEntityMetadata &entity) {
    return ReadObject(vdbdTable, name, entity);
  }
  // After a change of a table's keys made from the diagram: its box on
  // every page reads the table again, and the pages' lines follow.
  void RereadTableBoxes(const QString &name);
  // The other windows of the database hear of a change of a table made
  // from the diagram (4 its fields, 7 its foreign keys), as of a change
  // made in its editor.
  void TellTableChanged(const QString &name, int subObjectType);
  // Before many tables are read (a diagram file opens): the names are read
  // again, so that tables dropped meanwhile are known to be gone.
  virtual void BeginMetadataCache() {}
  // The metadata object of that type (1, 30, 8, 9) and name, or none.
  virtual TMetaNamedItem *FindDatabaseObject(int objectType, const QString &name) = 0;
  // Drops a relation's foreign key in the database; true when it went.
  virtual bool DropForeignKey(TvDBDRelation *relation) = 0;
  // Edit Foreign Key: the relation's key in the foreign key dialog of its
  // child table; after a change the child's boxes read their keys again.
  bool EditForeignKey(TvDBDRelation *relation);

public:
  // Materialize virtual relation: the relation becomes a foreign key of
  // its child table on the server; it leaves the diagram (the real key's
  // relation takes its place) only when the key was committed. False when
  // the window cannot or nothing was made.
  virtual bool CanMaterializeVirtualRelations() const { return false; }
  virtual bool MaterializeVirtualRelation(TvDBDVirtualRelation *) { return false; }

protected:
  // Opens the editor of a database object; false when none can open.
  virtual bool EditDatabaseObject(int objectType, const QString &name);
  // The explorer refreshes the database's objects of a kind (object-type
  // code) once.
  void RefreshExplorer(int objectType);

  void Inform(const QString &text);
  void ShowError(const QString &text);
  // A row of the errors panel.
  void ReportError(const QString &text);

private:
  void BuildWindow();
  // The force layout of the objects (every visible one when the list is
  // empty), kept clear of the page's top and left edges.
  void ArrangePageObjects(TvDBDModelPage *page, const QList<TvDBDFloatObject *> &objects);
  void BuildActions();
  void ModelPagesChanged();
  void CurrentPageChanged();
  void ZoomChanged();
  void SetBusy(bool busy);
  void StopWorker();
  void CompileThreadTerminated(TCompileThread *thread);
  // The changes made elsewhere while a worker ran, applied at its end.
  struct TOutsideChange {
    bool Rename = false;
    // A rename learnt from an editor's report: taken only when the old name
    // is gone from the database and the new one is there.
    bool CheckNames = false;
    int ObjectType = 0, SubObjectType = 0, ParentObjectType = -1;
    QString Name, NewName, ParentName;
  };
  // The editors opened from the diagram, with the name each was opened for:
  // an editor that renames its object tells only the name it has now.
  struct TOpenedEditor {
    QPointer<QWidget> Window;
    int ObjectType = 0;
    QString Name;
  };
  QList<TOpenedEditor> FOpenedEditors;
  void RememberEditor(int objectType, const QString &name);
  // The rename an editor opened from the diagram made, told by its report
  // of the new name; empty when the report is of no such editor.
  QString RenamedByEditor(QWidget *cause, int objectType, const QString &newName);
  void ApplyOutsideChange(const TOutsideChange &change);
  void ApplyPendingChanges();
  void RefreshChangedObject(int objectType, int subObjectType, const QString &name);
  void RenameInDiagram(const TOutsideChange &change);
  QList<TOutsideChange> FPendingChanges;

  void ShowContextMenu(TvDBDFloatObject *object, QPoint globalPos);
  void RenewPopup();
  QWidget *BuildStyleBar();
  QWidget *BuildToolsBar();
  void BuildAlignmentPalette();
  void PaintAlignmentIcons();
  template <class F> void WithGroupUndo(F change);
  // The box's entries; under a column's entries (ofColumn) they name and
  // act on that column's box alone, whatever else is selected.
  void AddBoxEntries(QMenu *menu, TvDBDBaseTable *box, bool ofColumn = false);
  void AddColumnEntries(QMenu *menu, TvDBDBaseTable *box, const QString &column);
  void AddPageEntries(QMenu *menu);
  void SetHideSubitems(TvDBDBaseTable *box, bool value);

  std::unique_ptr<TvDBDModel> FModel;
  QMenu *FpmPopup = nullptr;
  QComboBox *FcbFontName = nullptr;
  QComboBox *FcbFontSize = nullptr;
  QList<QWidget *> FStyleControls;
  QWidget *FColorPanel = nullptr;
  QWidget *FAlignPalette = nullptr;
  QAction *FaPageOptions = nullptr;
  QToolButton *FColorButtons[3] = {};
  QToolButton *FColorSwatches[3] = {};
  QColor FSwatchColors[3] = {QColor(Qt::black), QColor(Qt::black), QColor(255, 255, 225)};
  bool FUpdatingStyle = false;
  QPoint FPopupPointL;
  QList<TNewObjectEditorRecord> FNewObjectEditors;
  int FNewObjectEditorIDCounter = 0;
  TvDBDCustomModelPage *FClickedPage = nullptr;
  TvDBDesignWindow *FMain = nullptr;
  TvDBDesignWindow *FNavigator = nullptr;
  TNavBarGroup *FngEdit = nullptr;
  TNavBarGroup *FngNavigator = nullptr;
  TNavBarGroup *FngPages = nullptr;
  TNavBarGroup *FngObjects = nullptr;
  TNavBarItem *FnbiUndo = nullptr;
  TNavBarItem *FnbiRedo = nullptr;
  QTabBar *FtcPages = nullptr;
  TTreeList *FtlObjects = nullptr;
  TBarPopupMenu *FpmObjectList = nullptr;
  TBarButton *FbbLocateObject = nullptr;
  TBarButton *FbbAddNewObjects = nullptr;
  TObjectListController *FObjectListController = nullptr;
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
  bool FModified = false;
  // The undo position at the last new, open or save; -2 once the steps
  // after it were replaced by others (that state is out of undo's reach).
  int FSavedUndoPosition = -1;
  // A change undo does not record (pages, reverse engineering, boxes
  // refreshed or dropped with their objects, a file that lost objects).
  bool FChangedOutsideUndo = false;
  // The diagram as it is counts as saved.
  void ResetModified();
  void MarkChangedOutsideUndo();
  // The print setup dialog on a set of options; a change counts as a
  // change of the diagram. Its Port line shows the diagram's own file
  // (OfferDiagramFile), and a file chosen in it becomes that.
  bool EditPrintOptions(TvDBDPrintOptions &options, bool forPrint, bool printerOnly);
  // The file the diagram's prints go into on the program's printer: the
  // one chosen for it in its print setup or its last print went into;
  // empty before either. Not kept in the diagram's file.
  QString FPrintFile;
  // What a file proposed for the diagram's prints is named after: the
  // diagram's file, else the printed document's title.
  QString PrintDocumentName() const;
  void UpdateModified();
  std::unique_ptr<TREThread> FREThread;
  std::unique_ptr<TCompileThread> FCompileThread;
  bool FCompileCancelled = false;
  QList<TvDBDBaseTable *> FREAdded;
  QList<int> FREngeneerObjs{2};
  TvDBDCustomModelPage *FREPage = nullptr;
  bool FRECancelled = false;
  int FLastAdded = 0;
  bool FUpdatingTabs = false;
};
