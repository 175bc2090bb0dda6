/*
 * Runs a window that edits database diagrams: pages of boxes for tables, views, procedures and
 * functions, held in one model. The model reports back through callbacks hooked up in BuildWindow,
 * which keep two design windows, the page tabs, the zoom box and the commands in step with it.
 * Boxes come from drops, which read metadata directly, or from a worker thread that hands over
 * what it read in batches; a second worker gathers the compile script, and the two never run
 * together. Unsaved work is judged by comparing the diagram's text with a kept copy, while the
 * modified mark follows the undo position.
 */
#include "sqlwindows/BaseVDBDF.h"

#include <limits>

#include "platform/rtl/SaveFiles.h"
#include "sqlwindows/VDBDRules.h"
#include "sqlwindows/vDBDPrintPreview.h"

#include "appcore/AppearanceVDBDOptions.h"
#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/CoreFunx.h"
#include "designer/engine/vDBDUpdateBracket.h"
#include "designer/model/vDBDModel.h"
#include "designer/persist/vDBDPersist.h"
#include "designer/window/vDBDDesignWindow.h"
#include "designer/window/vDBDPrint.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "frames/ObjectListController.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "shell/WinManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/UiStrings.h"
#include "shell/ActionList.h"
#include "platform/ui/ReadableColour.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QSet>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// The worker

struct TREEntity {
  // Already translated from the list's kind number by DiagramKindOfImage, so the window can pass
  // it straight to AddBox.
  TvDBDObjectType Kind = vdbdTable;
  TvDBDEntityMetadata Entity;
};

// The kinds are the object list's image numbers, not diagram kinds. Execute uses them as they are
// for reading and translates them just for the boxes.
TREThread::TREThread(TfmBaseVDBD *owner, TManagerDatabase *source, const QList<int> &kinds)
    : TDatabaseCopyThread(owner, source), FKinds(kinds) {}

// Empties the batch on each call that has something in it, even when the thread is terminated and
// the entities are dropped. The caller can therefore go on filling the same list afterwards
// without a check.
void TREThread::HandOver(QList<TREEntity> &batch) {
  if (batch.isEmpty())
    return;
  // A moved-from list is valid but its content is not specified, so the clear after it is what
  // makes the batch surely empty.
  const QList<TREEntity> entities = std::move(batch);
  batch.clear();
  if (Terminated())
    return;
  // On the GUI thread, while this thread waits; a window that let the
  // channel go gets nothing.
  const TThreadChannelPtr channel = Channel();
  // The entities are captured by reference, which holds because Synchronize returns after the
  // window has used them. A call that did not wait would leave the lambda with a dangling
  // reference. The dynamic_cast gives null for a missing owner or one of another class, and the
  // batch is then ignored.
  TSafeThread::Synchronize([channel, &entities] {
    if (auto *window = dynamic_cast<TfmBaseVDBD *>(channel->Owner))
      window->EntitiesRead(entities);
  });
}

// Makes two passes: first the names of each kind, then the metadata of each name. Termination
// breaks out of the loops instead of returning, so that a stopped run still reaches CloseSession
// at the end; the early return stands before the copy is connected.
void TREThread::Execute() {
  if (!Database() || !WaitForOwner())
    return;
  ConnectCopy();
  // First the names of every kind, so that the progress knows the total.
  QList<QPair<int, QStringList>> lists;
  // Two kinds with 30 and 12 names give a total of 42. The names are kept with their kind, so the
  // second pass need not ask for them again.
  int total = 0;
  for (int kind : std::as_const(FKinds)) {
    if (Terminated())
      break;
    const QStringList names = ReadNames(kind);
    lists << qMakePair(kind, names);
    total += int(names.size());
  }
  Post(wmREStart, 0, total);
  // Used as a divisor below, so it must not be 0 when there are names. With a total of 0 the inner
  // loop has nothing to run over and the division is never reached.
  const int step = ReverseProgressStep(total);
  QList<TREEntity> batch;
  for (const auto &[kind, names] : std::as_const(lists)) {
    for (const QString &name : names) {
      // The break leaves just the names of this kind. The outer loop goes on to the next kind,
      // where the same test breaks again at the first name, so nothing more is read.
      if (Terminated())
        break;
      TREEntity read;
      read.Kind = DiagramKindOfImage(kind);
      try {
        if (ReadEntity(kind, name, read.Entity))
          batch << read;
      } catch (const Exception &) {
        // an object that cannot be read is left out; the run goes on
      }
      // Counted for failed objects too, so that the progress reaches the total when some of them
      // could not be read.
      ++FDone;
      // The batch size is looked at just on progress steps, so a batch can grow beyond 20. With a
      // step of 8 and no failures it holds 8, then 16, and goes over at 24. Each handover makes
      // this thread wait for the window, which is why entities are not sent one by one.
      if (FDone % step == 0) {
        Post(wmREProgress, 0, FDone);
        if (batch.size() >= 20)
          HandOver(batch);
      }
    }
  }
  HandOver(batch);
  // The last count is rarely a multiple of the step: with 50 names and a step of 8 the loop posts
  // 48 last, and this post brings the bar to 50.
  Post(wmREProgress, 0, FDone);
  CloseSession();
}

// ---------------------------------------------------------------------------
// The window

// The objects of object-list nodes as image and name, a group's objects
// for the group.
static QList<QPair<int, QString>> ListNodeObjects(const QList<TTreeListNode *> &nodes);

namespace {

// The list is made on first use and returned by reference, so that the constructor and destructor
// of the windows change the same one.
QList<TfmBaseVDBD *> &AllDesigners() {
  static QList<TfmBaseVDBD *> list;
  return list;
}

// A command that changes several objects is one undo step: the model's
// single operation while it runs, unless undo is blocked or a step of an
// enclosing command is already open.
class TGroupUndo {
public:
  // FOn remembers whether this object opened the step, and it is settled before the switch is
  // made. An inner TGroupUndo finds a single operation already on, gets FOn false, and its
  // destructor leaves the outer step open.
  explicit TGroupUndo(TvDBDModel *model)
      : FModel(model), FOn(!model->UndoBlocked() && !model->SingleOperation()) {
    if (FOn)
      FModel->SetSingleOperation(true);
  }
  ~TGroupUndo() {
    if (FOn)
      FModel->SetSingleOperation(false);
  }
  // A copy would close the step a second time, perhaps in the middle of another command, so
  // copying is ruled out.
  TGroupUndo(const TGroupUndo &) = delete;
  TGroupUndo &operator=(const TGroupUndo &) = delete;

private:
  // Not owned: the model must outlive this object, which holds for a local variable in a method of
  // the window that owns the model.
  TvDBDModel *FModel;
  bool FOn;
};

} // namespace

// One hook shared by all windows, returned by reference so that other code can assign the dialog.
// It is empty until then, and calling an empty std::function throws, hence the test in
// ShowPageOptions.
std::function<bool(TvDBDCustomModel *, QWidget *)> &TfmBaseVDBD::PageOptionsDialog() {
  static std::function<bool(TvDBDCustomModel *, QWidget *)> dialog;
  return dialog;
}

void TfmBaseVDBD::ShowPageOptions() {
  if (!FModel->CurrentPage() || !PageOptionsDialog())
    return;
  if (PageOptionsDialog()(FModel.get(), this)) {
    FMain->WindowInvalidate();
    FNavigator->WindowInvalidate();
  }
}

// Returns a copy, so a caller can close designers while it walks the list, although each closed
// window takes itself out of the original.
QList<TfmBaseVDBD *> TfmBaseVDBD::OpenDesigners() {
  return AllDesigners();
}

// Only the model exists after construction; the widgets are made later in FormCreate. The
// destructor therefore tests the design windows before it uses them.
TfmBaseVDBD::TfmBaseVDBD(QWidget *owner)
    : TfmBaseDBDependTool(owner), FModel(std::make_unique<TvDBDModel>()) {
  setObjectName(QStringLiteral("fmVDBD"));
  AllDesigners().append(this);
  resize(1100, 760);
}

// The order matters. The window leaves the list first, then the worker stops while the model and
// the members it reports to still exist. Members are destroyed before the QWidget base deletes its
// child widgets, so the design windows would outlive the model; taking the model away from them
// here keeps them from using it.
TfmBaseVDBD::~TfmBaseVDBD() {
  AllDesigners().removeAll(this);
  StopWorker();
  // The design windows go before the model they show.
  if (FMain)
    FMain->SetModel(nullptr);
  if (FNavigator)
    FNavigator->SetModel(nullptr);
}

// Ends whichever worker is running and returns when it is gone; with none running it does nothing.
// Boxes read so far stay in the model, but no closing layout or message follows as it does in
// ThreadEnded.
void TfmBaseVDBD::StopWorker() {
  if (FCompileThread) {
    // It never calls the GUI thread: a plain wait cannot lock.
    disconnect(FCompileThread.get(), nullptr, this, nullptr);
    // Terminate only asks the thread to end. A script being read is finished first, so the wait
    // can take as long as that read.
    FCompileThread->Terminate();
    FCompileThread->wait();
    // Nobody waits for its result any more, nor for its error.
    FCompileThread->FatalException();
    FCompileThread.reset();
    SetBusy(false);
  }
  if (!FREThread)
    return;
  // The owner is detached before the stop, so that a batch the worker still wants to hand over
  // finds no window to go to.
  FREThread->DetachOwner();
  FREThread->StopRun(true);
  FREThread.reset();
  // StartReverseEngineering left the model in BeginUpdate for the whole run, and ThreadEnded is
  // not relied on to close it here. The test keeps the calls paired if the update has been ended
  // already.
  if (FModel->IsUpdating())
    FModel->EndUpdate();
}

QString TfmBaseVDBD::ObjectName() const {
  return GetMessageString(QStringLiteral("sVisualDD"), QStringLiteral("Visual Database Designer"));
}

QAction *TfmBaseVDBD::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

QString TfmBaseVDBD::StatusText() const {
  return FlbStatus ? FlbStatus->text() : QString();
}

// BuildWindow comes first because BuildActions moves the navigation groups it makes. The text copy
// is taken after the options are applied, so that whatever they change in the diagram's text does
// not make a fresh window look unsaved.
void TfmBaseVDBD::FormCreate() {
  BuildWindow();
  BuildActions();
  TfmBaseDBDependTool::FormCreate();
  ApplyDesignerOptions();
  FOldDiagram = GetDiagramContentText(*FModel);
  ResetModified();
  FormatCaption();
  UpdateCommands();
}

// Hooks up the model before the design windows receive it at the end, so their first changes
// already find the handlers. The handlers capture this window, which owns the model, so the model
// cannot call them after the window is gone.
void TfmBaseVDBD::BuildWindow() {
  // With code -1 the text is the bare name of an object, which is put into a not-found sentence
  // with the database alias. Other codes bring a finished text. DropObjectsOfKinds uses the same
  // -1 for an object it could not read.
  FModel->OnError = [this](TvDBDModel *, int code, const QString &text) {
    if (code == -1)
      ReportError(
          ObjectNotFoundText(text, ManagerDatabase() ? ManagerDatabase()->Alias() : QString()));
    else
      ReportError(text);
  };
  FModel->GetTableMetadata = [this](const QString &name, TvDBDEntityMetadata &entity) {
    return ReadObject(vdbdTable, name, entity);
  };
  FModel->GetEntityMetadata = [this](TvDBDObjectType kind, const QString &name,
                                     TvDBDEntityMetadata &entity) {
    return ReadObject(kind, name, entity);
  };
  // The names of the database's objects of each kind (for the model's
  // drops: boxes whose objects are gone leave the diagram).
  auto names = [this](int kind) {
    // The outer lambda fixes the kind, the inner one is what the model calls later. Without an
    // active database the list comes back empty, which looks the same as a database without such
    // objects; RefreshDiagram refreshes the page just while the database is active, so boxes are
    // not taken for dropped ones there.
    return [this, kind](TvDBDModel *, QStringList &list) {
      list =
          ManagerDatabase() && ManagerDatabase()->Active() ? GetObjectNames(kind) : QStringList();
    };
  };
  // These are the object list's kind numbers: 2 for tables, 28 for views, 26 for procedures and 27
  // for functions. DropObjects and UpdateCommands use the same ones.
  FModel->GetTablesList = names(2);
  FModel->GetViewsList = names(28);
  FModel->GetProcsList = names(26);
  FModel->GetFuncsList = names(27);
  FModel->OnPagesSetChanged = [this](TvDBDCustomModel *) { ModelPagesChanged(); };
  FModel->OnPageNameChanged = [this](TvDBDCustomModelPage *) { ModelPagesChanged(); };
  FModel->OnPageCurrentChanged = [this](TvDBDCustomModelPage *) { CurrentPageChanged(); };
  // Saved at position 5, undone to 3, then edited: the new step stands at 4, which is not above 5,
  // so the saved position becomes -2. Without this the next edit would reach 5 again and the
  // window would show as unmodified with different content.
  FModel->OnAddUndoEntry = [this](TvDBDCustomModel *) {
    // A step recorded at or before the saved one replaced the steps that
    // led to the saved state: no undo reaches it any more.
    if (FSavedUndoPosition >= 0 && FModel->UndoListPosition() <= FSavedUndoPosition)
      FSavedUndoPosition = -2;
    UpdateCommands();
  };
  // The hook answers by the index of the button, so 0 means yes. CheckSave reads its answers the
  // same way.
  FModel->OnConfirmation = [this](const QString &question) {
    if (OnQuestion)
      return OnQuestion(question) == 0;
    return MessageDlgEx(question, mtConfirmation, mbYesNo, 0) == mrYes;
  };
  FModel->OnMessage = [this](const QString &text) { Inform(text); };
  // The label is made further down in this method and the model may have a hint earlier, hence the
  // test.
  FModel->ShowHint = [this](const QString &text) {
    if (FlbStatus)
      FlbStatus->setText(text);
  };
  // A tool that ended (or was taken off) leaves the Select tool on.
  FModel->ObjAdderChanged = [this](TvDBDCustomModel *) {
    // Nothing to do while a tool is in hand, and before the design window exists there is no mode
    // to set.
    if (FModel->Adder() || !FMain)
      return;
    // A zoom rectangle being chosen is left alone: SelectRectangleToFit drops the tool on its way
    // into that mode, and this handler must not throw it out again.
    if (FMain->MouseMode() != mmZoomRect)
      FMain->SetMouseMode(mmPoint);
    for (const QString &name : DrawingToolActionNames().mid(1))
      if (QAction *a = Action(name))
        a->setChecked(false);
    if (QAction *a = Action(QStringLiteral("aSelectTool")))
      a->setChecked(FMain->MouseMode() != mmZoomRect);
  };
  // The dialog takes the two column lists in another order than the model gives them:
  // refFieldNames comes right after the child and fieldNames last. Both are plain strings, so the
  // compiler would not notice them swapped.
  FModel->CreateVirtualRelation = [this](TvDBDModel *, QString &name, const QString &child,
                                         QString &fieldNames, QString &refDatabase,
                                         QString &refTable, QString &refFieldNames) {
    const auto &dialog = RelationDialogs().AddVirtualForeignKey;
    return dialog && ManagerDatabase() &&
           dialog(ManagerDatabase(), name, child, refFieldNames, refTable, refDatabase, fieldNames);
  };
  // The model names the parent (pkTable) and the child (refTable); the
  // dialog shows the child's columns against the parent's.
  FModel->EditVirtualRelation = [this](TvDBDModel *, QString &name, const QString &parent,
                                       QString &fieldNames, QString &refDatabase,
                                       QString &child, QString &refFieldNames, bool &refresh) {
    // The parent comes in as const, so the dialog gets a local copy to work on. The refresh flag
    // ends up false without a dialog or a database, as the conditions stop before the call.
    const auto &dialog = RelationDialogs().EditVirtualForeignKey;
    QString refTable = parent;
    refresh = dialog && ManagerDatabase() &&
              dialog(ManagerDatabase(), name, child, refFieldNames, refTable, refDatabase,
                     fieldNames);
  };
  // Drops of diagram objects reach the database here.
  auto drop = [this](int objectType) {
    // Built like the name lists above: the outer call fixes the object type, the inner lambda is
    // what the model keeps.
    return [this, objectType](TvDBDModel *, const QStringList &names, bool &refresh) {
      DropDatabaseObjects(names, objectType, refresh);
    };
  };
  // These numbers belong to another numbering than the kinds of the name lists above, where a
  // table is 2 and a view 28. The two sets must not be mixed.
  FModel->DropTables = drop(1);
  FModel->DropViews = drop(30);
  FModel->DropProcs = drop(8);
  FModel->DropFuncs = drop(9);

  // Pages as tabs and the zoom above the design window.
  FtcPages = new QTabBar;
  FtcPages->setObjectName(QStringLiteral("tcPages"));
  FtcPages->setExpanding(false);
  FtcPages->setDrawBase(false);
  // FUpdatingTabs is set while ModelPagesChanged fills the tabs, so that their own signals do not
  // switch the model's page back. The index is -1 when the last tab goes, which the range test
  // catches.
  connect(FtcPages, &QTabBar::currentChanged, this, [this](int index) {
    if (!FUpdatingTabs && index >= 0 && index < FModel->PagesCount())
      FModel->SetCurrentPage(FModel->GetPages(index));
  });
  // Tabs are reordered by dragging; the pages follow.
  FtcPages->setMovable(true);
  connect(FtcPages, &QTabBar::tabMoved, this, [this](int from, int to) {
    // Qt reports the move after the tab has taken its new place, so just the model has to follow.
    // The guard keeps tab signals raised by the model's answer from moving or switching pages
    // again.
    if (FUpdatingTabs || from < 0 || to < 0 || from >= FModel->PagesCount() ||
        to >= FModel->PagesCount())
      return;
    FUpdatingTabs = true;
    FModel->Move(from, to);
    FUpdatingTabs = false;
  });
  FtcPages->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FtcPages, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
    if (QMenu *menu = TabPopup(FtcPages->tabAt(pos)))
      menu->popup(FtcPages->mapToGlobal(pos));
  });
  FcbZoom = new QComboBox;
  FcbZoom->setObjectName(QStringLiteral("cbZoom"));
  FcbZoom->setAccessibleName(QStringLiteral("Zoom"));
  FcbZoom->setEditable(true);
  // Typed zooms must not become items: the fit command is found as the last item of the list, here
  // and in FitModel, and an appended text would take its place.
  FcbZoom->setInsertPolicy(QComboBox::NoInsert);
  FcbZoom->addItems(ZoomComboItems());
  FcbZoom->setMinimumContentsLength(9);
  // The last item is a command, not a zoom. Both the index and the text have to match it, since an
  // editable box can show other text while the index still stands on that item.
  connect(FcbZoom, &QComboBox::textActivated, this, [this](const QString &text) {
    if (FcbZoom->currentIndex() == FcbZoom->count() - 1 &&
        text == FcbZoom->itemText(FcbZoom->count() - 1))
      FitModel(false);
    else
      ApplyZoomText(text);
  });
  connect(FcbZoom->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { ApplyZoomText(FcbZoom->currentText()); });
  auto *strip = new QWidget;
  auto *stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 4, 0);
  stripLayout->addWidget(FtcPages, 1);
  auto *zoomLabel = new QLabel(GetMessageString(QStringLiteral("sZoom"), QStringLiteral("Zoom:")));
  stripLayout->addWidget(zoomLabel);
  stripLayout->addWidget(FcbZoom);

  FMain = new TvDBDesignWindow;
  FMain->setObjectName(QStringLiteral("Main"));
  // ZoomOut subtracts 20 without a check of its own, so the lower limit belongs to the design
  // window.
  FMain->SetZoomMin(10);
  FMain->OnZoomChange = [this](TvDBDesignWindow *) { ZoomChanged(); };
  FMain->OnDblClick = [](TvDBDesignWindow *, TvDBDFloatObject *) {};
  FMain->OnSelectionChanged = [this](TvDBDesignWindow *) { UpdateCommands(); };
  FMain->OnContextMenu = [this](TvDBDesignWindow *, TvDBDFloatObject *object, QPoint globalPos) {
    ShowContextMenu(object, globalPos);
  };

  // The errors panel under the diagram, shown when there is an error.
  FtlErrors = new QTreeWidget;
  FtlErrors->setObjectName(QStringLiteral("tlErrors"));
  FtlErrors->setHeaderLabels(
      {GetMessageString(QStringLiteral("sErrors"), QStringLiteral("Errors"))});
  FtlErrors->setRootIsDecorated(false);
  FtlErrors->hide();
  FtlErrors->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports the menu position in the coordinates of its viewport, so the viewport
  // has to translate it to the screen. Using the tree itself would shift the menu by the header's
  // height.
  connect(FtlErrors, &QWidget::customContextMenuRequested, this,
          [this](QPoint pos) { ErrorsPopup()->popup(FtlErrors->viewport()->mapToGlobal(pos)); });
  auto *spErrors = new QSplitter(Qt::Vertical);
  spErrors->setObjectName(QStringLiteral("spErrors"));
  spErrors->addWidget(FMain);
  spErrors->addWidget(FtlErrors);
  // Index 0 is the diagram: the user can shrink it but not drag it shut, and extra height goes to
  // it before the errors panel.
  spErrors->setCollapsible(0, false);
  spErrors->setStretchFactor(0, 6);
  spErrors->setSizes({600, 100});

  // The status line: text, progress with its Cancel button.
  auto *status = new QWidget;
  status->setObjectName(QStringLiteral("StatusBar"));
  auto *statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(4, 2, 4, 2);
  FlbStatus = new QLabel;
  FlbStatus->setObjectName(QStringLiteral("lbStatus"));
  FsbProgress = new QProgressBar;
  FsbProgress->setObjectName(QStringLiteral("sbProgress"));
  FsbProgress->setFixedWidth(160);
  FsbProgress->setTextVisible(true);
  FbtCancel =
      new QPushButton(GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel")));
  FbtCancel->setObjectName(QStringLiteral("btCancel"));
  // One button serves both workers. This choice is enough because StartCompile and
  // StartReverseEngineering each refuse to begin while the other's thread exists.
  connect(FbtCancel, &QPushButton::clicked, this, [this] {
    if (FCompileThread)
      CancelCompile();
    else
      CancelReverseEngineering();
  });
  // Find in Diagram: a search edit in the status line while it is on.
  FlbSearch = new QLabel;
  FlbSearch->setObjectName(QStringLiteral("lbIncSearch"));
  FedSearch = new QLineEdit;
  FedSearch->setObjectName(QStringLiteral("edIncSearch"));
  FedSearch->setFixedWidth(200);
  // The filter handles Escape and Delete for this edit; see eventFilter.
  FedSearch->installEventFilter(this);
  // Searches anew on each change of the text, also when the text is set by FindInDiagram. An empty
  // text finds nothing but keeps the normal colour, so that an opened or cleared search does not
  // look failed.
  connect(FedSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
    const bool found = FModel->FocusToObject(text, false);
    QPalette palette = FedSearch->palette();
    // Not found: red, in a shade that reads in the edit.
    palette.setColor(QPalette::Text,
                     found || text.isEmpty()
                         ? FedSearch->style()->standardPalette().color(QPalette::Text)
                         : ReadableColour(QColor(Qt::red), palette.color(QPalette::Base)));
    FedSearch->setPalette(palette);
    FSearchFound = found;
    FMain->WindowInvalidate();
  });
  // Qt sends this on Enter and also when the edit loses focus. Leaving search mode hides the edit,
  // which takes its focus and sends the signal again; FSettingSearch stops that second round.
  connect(FedSearch, &QLineEdit::editingFinished, this, [this] {
    if (!FSettingSearch)
      SetIncSearchMode(false);
  });
  statusLayout->addWidget(FlbSearch);
  statusLayout->addWidget(FedSearch);
  // These calls also set the starting state: IncSearchMode reads whether the edit was explicitly
  // hidden, so without them the window would start in search mode.
  FlbSearch->hide();
  FedSearch->hide();
  statusLayout->addWidget(FlbStatus, 1);
  statusLayout->addWidget(FsbProgress);
  statusLayout->addWidget(FbtCancel);
  FsbProgress->hide();
  FbtCancel->hide();

  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  work->addWidget(strip);
  work->addWidget(BuildStyleBar());
  auto *drawing = new QHBoxLayout;
  drawing->setContentsMargins(0, 0, 0, 0);
  drawing->setSpacing(0);
  drawing->addWidget(BuildToolsBar());
  drawing->addWidget(spErrors, 1);
  work->addLayout(drawing, 1);
  work->addWidget(status);

  // The navigator and the object list in the navigation bar.
  FNavigator = new TvDBDesignWindow;
  FNavigator->setObjectName(QStringLiteral("Navigator"));
  // An overview: pages open in it at zoom 20, and it never shows more
  // than half size.
  FNavigator->SetDefZoom(20);
  FNavigator->SetZoomMax(50);
  FNavigator->setMinimumHeight(150);
  FngNavigator = NavBar()->AddGroup(
      GetMessageString(QStringLiteral("sNavigator"), QStringLiteral("Navigator")),
      QStringLiteral("ngNavigator"));
  FngNavigator->SetControl(FNavigator);
  FngNavigator->SetClientHeight(160);

  // The database's objects, filled by the controller, which adds the kinds,
  // the tree form, the sort orders and Refresh to the list's popup below
  // the window's own two entries.
  FtlObjects = new TTreeList;
  FtlObjects->setObjectName(QStringLiteral("tlObjects"));
  FtlObjects->CreateColumn(QStringLiteral("Name"));
  FtlObjects->SetShowHeader(false);
  FtlObjects->setRootIsDecorated(false);
  FtlObjects->SetMultiSelect(true);
  FtlObjects->SetEditing(false);
  FtlObjects->SetDragMode(tdmAutomatic);
  FtlObjects->SetImages(SharedMenuImages());
  // The image index of a node is also its kind number, which PlaceListObject needs beside the
  // name. Group nodes have no object behind them and are passed over.
  FtlObjects->OnNodeDblClick = [this](TTreeListNode *node) {
    if (node && TObjectListController::NodeObject(node))
      PlaceListObject(node->ImageIndex(), node->Text());
  };
  FpmObjectList = new TBarPopupMenu(BarManager());
  FpmObjectList->setObjectName(QStringLiteral("pmObjectList"));
  auto *locate = new QAction(GetMessageString(QStringLiteral("sFindObjectInDiagram"),
                                              QStringLiteral("Find Object in Diagram")),
                             this);
  locate->setObjectName(QStringLiteral("pmiLocateObject"));
  // Works on the focused node alone, however many are selected; adding objects uses the whole
  // selection.
  connect(locate, &QAction::triggered, this, [this] {
    TTreeListNode *focused = FtlObjects->FocusedNode();
    if (focused && TObjectListController::NodeObject(focused))
      LocateListObject(focused->ImageIndex(), focused->Text());
  });
  auto *add = new QAction(
      GetMessageString(QStringLiteral("sAddNewObjects"), QStringLiteral("Add New Objects")), this);
  add->setObjectName(QStringLiteral("pmiAddNewObjects"));
  add->setStatusTip(QStringLiteral("Places the chosen objects on the page."));
  connect(add, &QAction::triggered, this, [this] { AddSelectedObjects(); });
  FbbLocateObject = BarManager()->CreateActionButton(locate);
  FbbAddNewObjects = BarManager()->CreateActionButton(add);
  FpmObjectList->ItemLinks()->Add(FbbLocateObject);
  FpmObjectList->ItemLinks()->Add(FbbAddNewObjects);
  // The states are worked out each time the menu opens. Adding is off during a reverse engineering
  // run because DropObjectsOfKinds would refuse it anyway.
  FpmObjectList->OnPopup = [this](TBarPopupMenu *) {
    TTreeListNode *focused = FtlObjects->FocusedNode();
    FbbLocateObject->SetEnabled(focused && TObjectListController::NodeObject(focused));
    FbbAddNewObjects->SetEnabled(FModel->CurrentPage() && !FREThread &&
                                 !ListNodeObjects(FtlObjects->SelectedNodes()).isEmpty());
  };
  FObjectListController = new TObjectListController(FtlObjects, FpmObjectList, this);
  // The list's sort order and tree form go with the window's settings.
  FormStorage()->StoredValues()->AddValue(QStringLiteral("SortOrder"), int(soByTypeName));
  // Both names are used again in DoLoadSettings and DoSaveSettings and must stay the same there,
  // or the stored values would no longer be found.
  FormStorage()->StoredValues()->AddValue(QStringLiteral("ListAsTree"), false);
  FObjectListController->OnCheckObjectVisible = [this](QObject *, TMetaNamedItem *obj, bool &show) {
    show = IsObjectVisible(obj);
  };
  FngObjects =
      NavBar()->AddGroup(GetMessageString(QStringLiteral("sObjects"), QStringLiteral("Objects")),
                         QStringLiteral("ngObjects"));
  FngObjects->SetControl(FtlObjects);
  FngObjects->SetClientHeight(260);
  NavBar()->installEventFilter(this);

  // The navigator shows the part of the page in Main as a red frame over
  // its cached picture of the page: moving Main repaints only the frame.
  FNavigator->OnDrawOverlay = [this](TvDBDesignWindow *nav, QPainter &painter) {
    // Main gets a new page before the navigator does in CurrentPageChanged. While the two differ,
    // a frame would mark a part of the wrong page, so none is drawn.
    if (!nav->Page() || FMain->Page() != nav->Page())
      return;
    painter.setClipping(false);
    painter.setPen(QPen(QColor(Qt::red), 3, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(nav->Scale()->LR2DR(FMain->ViewRectL()).ToQRect());
  };
  FNavigator->OnMouseUp = [this](TvDBDesignWindow *nav, QPoint ptD) {
    if (!nav->Page() || (nav->MouseMode() != mmPoint && nav->MouseMode() != mmMoving))
      return;
    // Main centred on the spot.
    const QPoint atMain = FMain->Scale()->LP2DP(nav->Scale()->DP2LP(ptD));
    // The clicked point is known in Main's pixels, and the origin moves by its distance from the
    // middle. With an origin of 100, a view 800 wide and the point at 700, the new origin is 100 +
    // 700 - 400 = 400, which brings the point to 400, the centre.
    FMain->SetOrigin(FMain->XOrg() + atMain.x() - FMain->viewport()->width() / 2,
                     FMain->YOrg() + atMain.y() - FMain->viewport()->height() / 2);
    FMain->setFocus();
  };
  FMain->OnPaint = [this](TvDBDesignWindow *) { FNavigator->viewport()->update(); };
  // Select Rectangle to Fit is one of the drawing tools: down while the
  // zoom rectangle is in force, with the Select tool up.
  FMain->OnModeChanged = [this](TvDBDesignWindow *) {
    const bool zoomRect = FMain->MouseMode() == mmZoomRect;
    if (QAction *a = Action(QStringLiteral("aZoomRect")))
      a->setChecked(zoomRect);
    if (QAction *a = Action(QStringLiteral("aSelectTool")))
      a->setChecked(!zoomRect && !FModel->Adder());
  };
  FMain->OnOrgChange = [this](TvDBDesignWindow *) { FNavigator->viewport()->update(); };
  // Given to the windows after their handlers are set, so that the first page and zoom changes are
  // not missed.
  FMain->SetModel(FModel.get());
  FNavigator->SetModel(FModel.get());
  FMain->viewport()->setAcceptDrops(true);
  // A scroll area receives mouse and drag events on its viewport, so both the filter and the
  // accepting of drops are set there and not on Main itself.
  FMain->viewport()->installEventFilter(this);
}

// Works from one table: each row becomes an action with its shortcut, then perhaps a button on the
// bar and an item in the navigation bar. A new command needs its row here, an entry in offBar if
// it should stay off the bar, and one in a group's set if it should appear in the navigation bar.
void TfmBaseVDBD::BuildActions() {
  TBarManager *bm = BarManager();
  bmBar1()->SetCaption(QStringLiteral("Tool Bar"));
  struct Command {
    // The name is also the key under which the caption is looked up; the caption given here is the
    // fallback when there is no such message.
    const char *Name, *Caption;
    QKeySequence Key;
    std::function<void()> Run;
    // Passed on with the button when it is added to the bar. For a command without a button, such
    // as aUndo, the value has no effect.
    bool Group;
  };
  // The groups of the navigation bar, top to bottom: the database, the
  // file commands, the navigator, the general commands, the pages and the
  // object list, which takes the height left.
  FngEdit = NavBar()->AddGroup(GetMessageString(QStringLiteral("sFile"), QStringLiteral("File")),
                               QStringLiteral("ngEdit"));
  FngPages = NavBar()->AddGroup(GetMessageString(QStringLiteral("sPages"), QStringLiteral("Pages")),
                                QStringLiteral("ngPages"));
  {
    // Groups go one after another behind the database group: with that at 0 they take 1, 2, 3 and
    // so on. A group that does not exist uses up no place.
    int at = std::max(0, NavBar()->IndexOfGroup(ngDatabase()) + 1);
    for (TNavBarGroup *g : {FngEdit, FngNavigator, ngGeneral(), FngPages, FngObjects})
      if (g)
        NavBar()->MoveGroup(g, at++);
  }
  const QList<Command> commands = {
      {"aNewDiagram", "New diagram", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewDiagram(); },
       true},
      {"aOpenDiagram", "Open diagram", QKeySequence(Qt::CTRL | Qt::Key_L),
       [this] { OpenDiagram(); }, false},
      {"aSaveDiagram", "Save diagram", QKeySequence(Qt::CTRL | Qt::Key_S),
       [this] { SaveDiagram(); }, false},
      {"aSaveAs", "Save diagram as...", QKeySequence(), [this] { SaveDiagramAs(); }, false},
      {"aSaveAsImage", "Save as picture...", QKeySequence(), [this] { SaveAsImage(); }, false},
      {"aPrintSetup", "Print setup", QKeySequence(), [this] { PrintSetup(); }, true},
      {"aPrintDiagram", "Print", QKeySequence(Qt::CTRL | Qt::Key_P),
       [this] { PrintDiagram(false); }, false},
      {"aPrintAll", "Print all", QKeySequence(), [this] { PrintDiagram(true); }, false},
      {"aPrintPreview", "Print preview", QKeySequence(), [this] { PrintPreview(); }, false},
      {"aUndo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); }, true},
      {"aRedo", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { Redo(); }, false},
      {"aHideObjects", "Delete from diagram", QKeySequence(Qt::Key_Delete),
       [this] { HideSelectedObjects(); }, false},
      {"aNewPage", "New page", QKeySequence(), [this] { NewPage(); }, true},
      {"aDeletePage", "Delete page", QKeySequence(), [this] { DeleteCurrentPage(); }, false},
      {"aDeleteAll", "Delete all pages", QKeySequence(), [this] { DeleteAllPages(); }, false},
      {"aSelectAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A),
       [this] {
         // The objects, and every line of every box with them.
         SelectAllFields();
       },
       false},
      {"aZoomIn", "Zoom in", QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { ZoomIn(); }, true},
      {"aZoomOut", "Zoom out", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { ZoomOut(); },
       false},
      {"aZoomRect", "Select Rectangle to Fit", QKeySequence(), [this] { SelectRectangleToFit(); },
       false},
      {"aFitModel", "Fit model", QKeySequence(), [this] { FitModel(true); }, false},
      {"aArrange", "Arrange", QKeySequence(), [this] { ArrangeCurrentPage(); }, true},
      {"aApplyStyleToObjects", "Reset Style of Selected Objects", QKeySequence(),
       [this] { ResetSelectionStyle(); }, false},
      {"aSelectHeaders", "Select All Headers", QKeySequence(), [this] { SelectAllHeaders(); },
       false},
      {"aSelectAllFields", "Select All Fields", QKeySequence(), [this] { SelectAllFields(); },
       false},
      {"aSelectFields", "Select Fields", QKeySequence(), [this] { SelectFields(); }, false},
      {"aShowOptions", "Page Options", QKeySequence(), [this] { ShowPageOptions(); }, false},
      {"aIncSearch", "Find in Diagram", QKeySequence(Qt::CTRL | Qt::Key_F),
       [this] { SetIncSearchMode(!IncSearchMode()); }, false},
      {"aAlignLeft", "Align Left Edges", QKeySequence(), [this] { AlignSelection(acAlignLeft); },
       true},
      {"aAlignRight", "Align Right Edges", QKeySequence(), [this] { AlignSelection(acAlignRight); },
       false},
      {"aAlignTop", "Align Tops", QKeySequence(), [this] { AlignSelection(acAlignTop); }, false},
      {"aAlignBottom", "Align Bottoms", QKeySequence(), [this] { AlignSelection(acAlignBottom); },
       false},
      {"aAlignHorzCenter", "Align Horizontal Centers", QKeySequence(),
       [this] { AlignSelection(acAlignHorzCenter); }, false},
      {"aAlignVertCenter", "Align Vertical Centers", QKeySequence(),
       [this] { AlignSelection(acAlignVertCenter); }, false},
      {"aSpaceEquallyHorz", "Space Equally Horizontal", QKeySequence(),
       [this] { AlignSelection(acSpaceEquallyHorz); }, false},
      {"aSpaceEquallyVert", "Space Equally Vertical", QKeySequence(),
       [this] { AlignSelection(acSpaceEquallyVert); }, false},
      {"aReverseEngineer", "Reverse engineer", QKeySequence(), [this] { ReverseEngineerCommand(); },
       true},
      {"aRefresh", "Refresh", QKeySequence(), [this] { RefreshDiagram(); }, true},
      {"aRefreshObjects", "Refresh object list", QKeySequence(),
       [this] {
         BeginMetadataCache();
         RefreshObjectList();
       },
       false},
      {"aExtract", "Extract Metadata", QKeySequence(), [this] { ExtractMetadata(); }, false},
  };
  for (const Command &c : commands) {
    QAction *a = ObjectActions()->AddAction(
        QString::fromLatin1(c.Name),
        GetMessageString(QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption)), c.Key);
    a->setShortcutContext(Qt::WindowShortcut);
    // An action answers to its shortcut only when it belongs to a widget. Adding it to the window
    // makes the keys work for commands that have no button in sight.
    addAction(a);
    connect(a, &QAction::triggered, this, c.Run);
    // The window's own options command has the name of the one every
    // tool window has (its environment options): kept apart by pointer.
    if (QLatin1String(c.Name) == QLatin1String("aShowOptions"))
      FaPageOptions = a;
    if (QLatin1String(c.Name) == QLatin1String("aZoomRect"))
      a->setCheckable(true);
    // Ctrl+Y redoes as well, as it always did.
    if (QLatin1String(c.Name) == QLatin1String("aRedo"))
      a->setShortcuts({c.Key, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The bar holds the everyday commands; all are in the navigation bar.
    static const QSet<QString> offBar = {QStringLiteral("aSaveAs"),
                                         QStringLiteral("aNewPage"),
                                         QStringLiteral("aPrintAll"),
                                         QStringLiteral("aUndo"),
                                         QStringLiteral("aPrintPreview"),
                                         QStringLiteral("aSaveAsImage"),
                                         QStringLiteral("aRedo"),
                                         QStringLiteral("aHideObjects"),
                                         QStringLiteral("aDeletePage"),
                                         QStringLiteral("aDeleteAll"),
                                         QStringLiteral("aSelectAll"),
                                         QStringLiteral("aRefreshObjects"),
                                         QStringLiteral("aSelectHeaders"),
                                         QStringLiteral("aApplyStyleToObjects"),
                                         QStringLiteral("aSelectAllFields"),
                                         QStringLiteral("aSelectFields")};
    const QLatin1String name(c.Name);
    if (!offBar.contains(name) && !name.startsWith(QLatin1String("aAlign")) &&
        !name.startsWith(QLatin1String("aSpace"))) {
      TBarButton *b = bm->CreateActionButton(a);
      // The leading letter of the name is skipped, so aNewDiagram gives the button bbNewDiagram,
      // and the navigation item below becomes nbiNewDiagram.
      b->setObjectName(QStringLiteral("bb") + QLatin1String(c.Name + 1));
      bmBar1()->ItemLinks()->Add(b, c.Group);
    }
    // The navigation bar holds the file, general and page commands in
    // their groups; the others (Print setup too) are on the bars and the
    // popups, which keeps the navigator and the object list in sight.
    static const QSet<QString> fileItems = {
        QStringLiteral("aNewDiagram"), QStringLiteral("aOpenDiagram"),
        QStringLiteral("aSaveDiagram"), QStringLiteral("aSaveAs"), QStringLiteral("aSaveAsImage")};
    static const QSet<QString> pageItems = {QStringLiteral("aNewPage"),
                                            QStringLiteral("aDeletePage"),
                                            QStringLiteral("aDeleteAll")};
    static const QSet<QString> generalItems = {
        QStringLiteral("aUndo"),         QStringLiteral("aRedo"),
        QStringLiteral("aRefreshObjects"), QStringLiteral("aPrintDiagram"),
        QStringLiteral("aPrintAll"),     QStringLiteral("aPrintPreview"),
        QStringLiteral("aShowOptions"),  QStringLiteral("aReverseEngineer")};
    TNavBarGroup *group = fileItems.contains(name)      ? FngEdit
                          : pageItems.contains(name)    ? FngPages
                          : generalItems.contains(name) ? ngGeneral()
                                                        : nullptr;
    if (!group)
      continue;
    TNavBarItem *item =
        NavBar()->CreateItem(a->text(), QStringLiteral("nbi") + QLatin1String(c.Name + 1));
    item->SetAction(a);
    group->CreateLink(item);
    // These two items are kept because UpdateCommands shows and hides them as undo and redo become
    // possible.
    if (name == QLatin1String("aUndo"))
      FnbiUndo = item;
    else if (name == QLatin1String("aRedo"))
      FnbiRedo = item;
  }
  // The general group's options command is the page's: the one every tool
  // window has there would stand beside it as a second "Options". So on the
  // bar, which holds Page Options too.
  for (int i = ngGeneral()->LinkCount() - 1; i >= 0; --i)
    if (ngGeneral()->Links(i)->Item() == nbiShowOptions())
      ngGeneral()->RemoveLink(i);
  // Runs from the end, as the loop before it does: deleting a link moves the later ones down, and
  // a loop from the start would skip the one after it.
  for (int i = bmBar1()->ItemLinks()->Count() - 1; i >= 0; --i) {
    TBarItem *item = bmBar1()->ItemLinks()->Items(i)->Item();
    if (item && item->Action() == aShowOptions())
      bmBar1()->ItemLinks()->Delete(i);
  }
  BuildAlignmentPalette();
  // Compile gathers the database's pending changes on its worker.
  disconnect(aCompile(), &QAction::triggered, this, &TfmBaseVDBD::aCompileExecute);
  aCompile()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
  aCompile()->setShortcutContext(Qt::WindowShortcut);
  addAction(aCompile());
  // The inherited handler was disconnected above, so a trigger starts the worker and nothing else.
  // With both connected one click would compile twice.
  connect(aCompile(), &QAction::triggered, this, [this] { StartCompile(); });
}

// Assigns the general designer settings first and the active theme's after them, so the theme wins
// wherever both set a value. A theme of another class fails the cast and leaves the general
// settings in force.
void TfmBaseVDBD::ApplyDesignerOptions() {
  TvDBDCustomModelOptions *options = FModel->Options();
  TBaseAppSettings *settings = GetAppSettings();
  if (!options || !settings)
    return;
  if (settings->VisualDD())
    options->Assign(settings->VisualDD());
  TManagerAppearanceOptions *appearance = settings->Appearance();
  if (auto *theme = appearance
                        ? dynamic_cast<TManagerAppearanceTheme *>(appearance->GetActiveTheme())
                        : nullptr;
      theme && theme->VisualDBDesigner())
    options->Assign(theme->VisualDBDesigner());
}

// The inherited part goes first, so that the designer's options are taken from settings already
// brought up to date.
void TfmBaseVDBD::RefreshOptions() {
  TfmBaseDBDependTool::RefreshOptions();
  ApplyDesignerOptions();
}

// Changing the database replaces the diagram. The worker is stopped before the question, because
// it holds the model in an open update. Cancelling throws EAbort with no text, which leaves the
// old database and diagram in place, though a run that was under way stays stopped.
void TfmBaseVDBD::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  StopWorker();
  if (!CheckSave())
    throw EAbort(QString());
  TfmBaseDBDependTool::SetManagerDatabase(database);
  // Asked above: the new database starts a new diagram without a question.
  FOldDiagram = GetDiagramContentText(*FModel);
  NewDiagram();
  RefreshObjectList();
  FormatCaption();
}

// Settings are kept for each database: for the alias Sales the key is the server's forms key
// followed by \Sales\Designer\VisualDD_50. The alias passes through EscapeRegKeyName because it
// has to form exactly one level of a path split by backslashes.
QString TfmBaseVDBD::GetSettingsKey() const {
  TBaseServer *server = GetServerKind();
  if (!server)
    return TfmBaseDBDependTool::GetSettingsKey();
  TManagerDatabase *db = ManagerDatabase();
  if (!db || ObjectName().isEmpty())
    return server->GetDBFormsKey();
  return server->GetDBFormsKey() + QLatin1Char('\\') + EscapeRegKeyName(db->Alias()) +
         QStringLiteral("\\Designer\\VisualDD_50");
}

// Has no alias in it, unlike the settings key, so the databases of one server kind share the
// layout of the bars.
QString TfmBaseVDBD::GetBarsKey() const {
  TBaseServer *server = GetServerKind();
  return server ? server->GetCommonBarsKey() + QStringLiteral("\\VisualDD_50")
                : TfmBaseDBDependTool::GetBarsKey();
}

void TfmBaseVDBD::FormatCaption() {
  setWindowTitle(BuildVDBDCaption(
      false, true, false, ManagerDatabase() ? ManagerDatabase()->Alias() : QString(), FFileName));
  TfmBaseDBDependTool::FormatCaption();
}

QString TfmBaseVDBD::WindowBarButtonCaption() const {
  return BuildVDBDCaption(true, false, true, QString(), FFileName);
}

// A hook, when set, takes the place of the message box. ShowError and the questions follow the
// same pattern, so a caller that sets the hooks is not held up by those dialogs.
void TfmBaseVDBD::Inform(const QString &text) {
  if (OnInformation)
    OnInformation(text);
  else
    ShowInfoMessage(text);
}

void TfmBaseVDBD::ShowError(const QString &text) {
  if (OnError)
    OnError(text);
  else
    ShowErrorMessage(text);
}

// Adds a row to the panel without stopping the user, so a command that meets several errors can
// list them all. LoadDiagram counts these rows to learn whether objects were lost, so errors of a
// load must come through here.
void TfmBaseVDBD::ReportError(const QString &text) {
  FtlErrors->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
  FtlErrors->show();
}

// ---------------------------------------------------------------------------
// Pages and zoom

void TfmBaseVDBD::ModelPagesChanged() {
  // This also happens for a mere switch of page, since CurrentPageChanged calls this method.
  // NewDiagram and LoadDiagram therefore have to call ResetModified after their last change to the
  // pages.
  MarkChangedOutsideUndo();
  // The clicked page is a bare pointer. It is dropped as soon as the model no longer lists the
  // page, so that a tab command cannot reach a deleted one.
  if (FClickedPage && FModel->IndexOf(FClickedPage) < 0)
    FClickedPage = nullptr;
  // Existing tabs are kept and renamed instead of being rebuilt. With three tabs and two pages the
  // last tab goes, whichever page was removed, and the other two get the names of the pages now in
  // their places.
  FUpdatingTabs = true;
  while (FtcPages->count() > FModel->PagesCount())
    FtcPages->removeTab(FtcPages->count() - 1);
  for (int i = 0; i < FModel->PagesCount(); ++i) {
    // An ampersand of the name is shown, not taken for an accelerator.
    const QString name = EscapeAccelerators(FModel->GetPages(i)->Name());
    if (i < FtcPages->count())
      FtcPages->setTabText(i, name);
    else
      FtcPages->addTab(name);
  }
  FtcPages->setCurrentIndex(FModel->IndexOf(FModel->CurrentPage()));
  FUpdatingTabs = false;
}

void TfmBaseVDBD::CurrentPageChanged() {
  // A relation half drawn on the page left starts again on the new one.
  if (auto *tool = qobject_cast<TvDBDRelationTool *>(FModel->Adder()); tool && tool->Step() > 1)
    tool->Restart();
  // Main changes first. FitNavigator and the red frame compare the pages of both windows and do
  // nothing about Main's view while they differ.
  FMain->SetPage(FModel->CurrentPage());
  FNavigator->SetPage(FModel->CurrentPage());
  ModelPagesChanged();
  ZoomChanged();
}

// The navigator is tested because it is made after Main in BuildWindow and Main can report a zoom
// before that. The text is not replaced while the user is typing in the box.
void TfmBaseVDBD::ZoomChanged() {
  if (FNavigator)
    FNavigator->viewport()->update();
  if (!FcbZoom->hasFocus())
    FcbZoom->setEditText(ZoomText(FMain->Zoom()));
}

// Shows the zoom that Main really has afterwards. A text that cannot be read is thus replaced by
// the current zoom, and a value the window changed to fit its limits shows as the changed one.
void TfmBaseVDBD::ApplyZoomText(const QString &text) {
  int zoom = 0;
  if (ParseZoomText(text, zoom))
    FMain->SetZoom(zoom);
  FcbZoom->setEditText(ZoomText(FMain->Zoom()));
}

void TfmBaseVDBD::ZoomIn() {
  FMain->SetZoom(FMain->Zoom() + 20);
}

void TfmBaseVDBD::ZoomOut() {
  FMain->SetZoom(FMain->Zoom() - 20);
}

void TfmBaseVDBD::SelectRectangleToFit() {
  // The drawing tool in hand, if any, is dropped first.
  FModel->SetAdder(nullptr);
  FMain->SwitchToZoomRectMode();
  // Dropping a tool runs ObjAdderChanged, which may check the Select tool. All drawing tools are
  // released here so that the zoom button alone is down.
  for (const QString &name : DrawingToolActionNames())
    if (QAction *a = Action(name))
      a->setChecked(false);
  if (QAction *a = Action(QStringLiteral("aZoomRect")))
    a->setChecked(true);
}

// Works out new places for the selected boxes from the anchor and moves those whose place differs,
// as one undo step. Comments and relations in the selection take no part.
void TfmBaseVDBD::AlignSelection(TVDBDAlignCommand command) {
  FMain->viewport()->repaint();
  FNavigator->viewport()->repaint();
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page || page->SelectionCount() == 0)
    return;
  // Every selected box: tables, views, procedures and functions alike.
  QList<TvDBDBaseTable *> tables;
  for (int i = 0; i < page->SelectionCount(); ++i)
    if (auto *t = qobject_cast<TvDBDBaseTable *>(page->GetSelection(i)); t && !tables.contains(t))
      tables << t;
  if (tables.isEmpty())
    return;
  // The anchor: the box of the focused object, else the first selected.
  TvDBDFloatObject *focused = page->FocusedObject();
  // The focus can be on a line inside a box; climbing the parents reaches the box itself.
  while (focused && focused->ParentObj())
    focused = focused->ParentObj();
  // indexOf gives -1 when the focused object is not among the selected boxes or is no box at all,
  // and the maximum turns that into the first one.
  const int anchor = std::max(0, int(tables.indexOf(qobject_cast<TvDBDBaseTable *>(focused))));
  QList<TVDBDAlignBox> boxes;
  for (TvDBDBaseTable *t : std::as_const(tables))
    boxes << TVDBDAlignBox{t->BasePointL(), t->WidthL(), t->HeightL(), t->WidthL()};
  // The points come back in the order of the boxes, and both lists run parallel to the tables. The
  // loop below relies on one index for all three.
  const QList<QPoint> points = AlignBoxes(command, boxes, anchor);
  const bool group = !FModel->UndoBlocked();
  if (group)
    FModel->SetSingleOperation(true);
  // The step must be closed on an error too, or later edits would be added to it. The update
  // bracket lies inside the try, so it ends before the step does in either case.
  try {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    for (int i = 0; i < tables.size(); ++i) {
      // Boxes already in place get no undo entry. Aligning to the left with boxes at 50, 80 and 50
      // and the first as anchor moves and records just the second.
      if (points[i] == boxes[i].Base)
        continue;
      // Recorded before the move, because the undo entry has to hold the old place.
      if (group)
        FModel->AddUndoItem(tables[i], false);
      TvDBDUpdateBracket<TvDBDFloatObject> box(tables[i]);
      tables[i]->SetBasePointL(points[i]);
      tables[i]->MarkMoved();
    }
  } catch (...) {
    if (group)
      FModel->SetSingleOperation(false);
    throw;
  }
  if (group)
    FModel->SetSingleOperation(false);
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
}

void TfmBaseVDBD::FitNavigator() {
  // Fitted to the objects alone, a diagram smaller than Main's view filled
  // the navigator and the frame of the visible part lay outside it.
  TRect r = FNavigator->ObjectsRectL();
  // An empty page gives nothing to fit, so the navigator keeps its zoom.
  if (r.IsEmpty())
    return;
  if (FMain->Page() == FNavigator->Page()) {
    // A little room right of and below the visible part, so that the
    // frame's pen is not cut by the navigator's edge.
    const TRect view = FMain->ViewRectL();
    // For a view from 0 to 800 and from 0 to 400 the rectangle added ends at 800 + 20 + 1 = 821
    // and 400 + 10 + 1 = 411. The extra 1 keeps some room when the division gives 0 for a very
    // small view.
    if (!view.IsEmpty())
      r = r.United(TRect(view.Left, view.Top, view.Right + view.Width() / 40 + 1,
                         view.Bottom + view.Height() / 40 + 1));
  }
  FNavigator->ZoomToRect(r, true);
}

// The navigator is fitted after Main, since its rectangle takes in the part of the page that Main
// shows at the new zoom.
void TfmBaseVDBD::FitModel(bool showFitItem) {
  FMain->ZoomAll();
  FitNavigator();
  ZoomChanged();
  // The command names what it did; the combo's own item gives way to the
  // zoom it came to, as any other pick there.
  const int fit = FcbZoom->count() - 1;
  if (showFitItem) {
    // Setting the index from code does not send textActivated, so this does not start the fit
    // command again.
    FcbZoom->setCurrentIndex(fit);
    FcbZoom->setEditText(FcbZoom->itemText(fit));
  } else {
    FcbZoom->setEditText(ZoomText(FMain->Zoom()));
  }
}

// Returns false when the user cancels or the saving fails, with nothing changed. Otherwise the
// model starts again with one empty page, so that there is a current page to draw on.
bool TfmBaseVDBD::NewDiagram() {
  if (!CheckSave())
    return false;
  StopWorker();
  FFileName.clear();
  FtlErrors->clear();
  FtlErrors->hide();
  FModel->Clear();
  FModel->SetCurrentPage(FModel->Add());
  FMain->SetZoom(100);
  FcbZoom->setEditText(ZoomText(100));
  // Done after the page is added, so that undo cannot take the first page away. The text copy and
  // ResetModified follow for the same reason: adding the page has marked the window as changed.
  FModel->ClearUndoList(0);
  FOldDiagram = GetDiagramContentText(*FModel);
  ResetModified();
  FormatCaption();
  UpdateCommands();
  return true;
}

// ---------------------------------------------------------------------------
// Files

namespace {

// The save dialog names one diagram, the open dialog diagrams.
const char *const SaveDiagramFilter = "Kestrum diagram (*.myd);;All files (*)";
const char *const OpenDiagramFilter = "Kestrum diagrams (*.myd);;All files (*)";
// Qt writes no GIF and Linux has no metafile producer: PNG stands in for
// the one, SVG for the other.
const char *const PictureFilter = "Bitmaps (*.bmp);;JPEG images (*.jpg *.jpeg);;PNG images "
                                  "(*.png);;SVG drawings (*.svg);;All Files (*)";

} // namespace

// Returns the error text, with an empty one for success, and shows nothing itself; PrintDiagram
// reports it.
QString TfmBaseVDBD::PrintTo(QPrinter &printer, bool allPages) {
  QList<TvDBDCustomModelPage *> pages;
  if (allPages)
    for (int i = 0; i < FModel->PagesCount(); ++i)
      pages << FModel->GetPages(i);
  else if (FModel->CurrentPage())
    pages << FModel->CurrentPage();
  // Every page with its own print options (the model's are the printer's
  // choice for them all, and stand in for a page that has none).
  return PrintPages(
      pages,
      [this](TvDBDCustomModelPage *p) {
        auto *modelPage = qobject_cast<TvDBDModelPage *>(p);
        return modelPage ? modelPage->PrintOptions() : FModel->PrintOptions();
      },
      printer);
}

// Only the last suffix is cut off, so sales.v2.myd prints as sales.v2. A diagram not yet saved
// gets the general title.
QString TfmBaseVDBD::PrintDocumentName() const {
  const QString file = QFileInfo(FFileName).completeBaseName();
  return file.trimmed().isEmpty() ? QStringLiteral("Visual Database Diagram") : file;
}

// Lets the user edit the options in place. False means there is no dialog or it was cancelled, and
// the callers then stop. The copy taken first tells a real change from a plain OK, so that looking
// at the options does not mark the diagram as changed.
bool TfmBaseVDBD::EditPrintOptions(TvDBDPrintOptions &options, bool forPrint, bool printerOnly) {
  const TvDBDPrintOptions before = options;
  if (!DiagramPrintHooks().PrintSetup)
    return false;
  // The dialog's Port line shows where the diagram prints.
  if (QPrinter *printer = DiagramPrintHooks().Printer ? DiagramPrintHooks().Printer() : nullptr)
    OfferDiagramFile(*printer, FPrintFile, PrintDocumentName());
  if (!DiagramPrintHooks().PrintSetup(options, forPrint, printerOnly, FPrintFile))
    return false;
  // The options are kept in the diagram's file: a change undo does not record.
  if (!(options == before))
    MarkChangedOutsideUndo();
  return true;
}

bool TfmBaseVDBD::PrintSetup() {
  auto *page = qobject_cast<TvDBDModelPage *>(FModel->CurrentPage());
  if (!page || !EditPrintOptions(page->PrintOptions(), false, false))
    return false;
  // The page's choice is copied to the model as well, whose options serve for printing all pages
  // and for a page without its own.
  FModel->PrintOptions() = page->PrintOptions();
  return true;
}

void TfmBaseVDBD::PrintDiagram(bool allPages) {
  auto *page = qobject_cast<TvDBDModelPage *>(FModel->CurrentPage());
  // After this test the page is known to exist whenever allPages is false, which the choice of
  // options below depends on.
  if (!allPages && !page)
    return;
  QString error;
  if (DiagramPrintHooks().PrintSetup) {
    // The setup dialog first, its OK captioned for printing: the page's
    // options, or for all pages the model's reduced to the printer.
    TvDBDPrintOptions &options = allPages ? FModel->PrintOptions() : page->PrintOptions();
    if (!EditPrintOptions(options, true, allPages))
      return;
    QPrinter *printer = DiagramPrintHooks().Printer ? DiagramPrintHooks().Printer() : nullptr;
    // Declared outside the test, so that a printer made here lives until the printing is over. A
    // printer from the hook belongs to someone else and is not deleted.
    std::unique_ptr<QPrinter> local;
    if (!printer) {
      local = std::make_unique<QPrinter>(QPrinter::HighResolution);
      printer = local.get();
    }
    // Into a PDF while the diagram has no file of its own (none was
    // chosen, or the choice was cancelled): the print dialog on that
    // printer names one, offering the one proposed for the diagram.
    if (PrinterLacksTarget(*printer) ||
        (printer->outputFormat() == QPrinter::PdfFormat && FPrintFile.isEmpty())) {
      QPrintDialog dialog(printer, this);
      if (dialog.exec() != QDialog::Accepted)
        return;
    }
    error = PrintTo(*printer, allPages);
    // Remembered after a successful print, so that the next one goes to the same PDF without
    // asking for a name again.
    if (error.isEmpty() && printer->outputFormat() == QPrinter::PdfFormat)
      FPrintFile = printer->outputFileName();
  } else {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
      return;
    error = PrintTo(printer, allPages);
  }
  if (!error.isEmpty())
    ShowError(error);
}

// The options are copied before the preview and compared after it, since its setup can change them
// in place. The page is looked up in the model again before the comparison touches it.
void TfmBaseVDBD::PrintPreview() {
  auto *page = qobject_cast<TvDBDModelPage *>(FModel->CurrentPage());
  const TvDBDPrintOptions before = page ? page->PrintOptions() : TvDBDPrintOptions();
  ShowDiagramPreview(
      FModel->CurrentPage(), this, [this](const QString &text) { Inform(text); }, OnShowPreview,
      &FPrintFile, PrintDocumentName());
  // Its print setup writes into the page's options.
  if (page && FModel->IndexOf(page) >= 0 && !(page->PrintOptions() == before))
    MarkChangedOutsideUndo();
}

// Compares content and not the modified mark: an edit that was taken back by hand gives equal text
// and raises no question, even while the undo position differs from the saved one. It writes the
// whole diagram as text on each call, so it suits questions better than frequent updates.
bool TfmBaseVDBD::DiagramChanged() const {
  return GetDiagramContentText(*FModel) != FOldDiagram;
}

// Returns true when the caller may go on and replace or drop the diagram. Answer 0 saves, 1 drops
// the changes and 2 cancels. A save that fails, or whose file dialog is cancelled, also gives
// false, so no work is lost that way.
bool TfmBaseVDBD::CheckSave() {
  if (!DiagramChanged())
    return true;
  int answer = 0;
  if (OnQuestion) {
    answer = OnQuestion(DiagramChangedText());
  } else {
    const int button = MessageDlgCustomButtons(
        DiagramChangedText(), mtConfirmation,
        {GetMessageString(QStringLiteral("sYes"), QStringLiteral("Yes")),
         GetMessageString(QStringLiteral("sNo"), QStringLiteral("No")),
         GetMessageString(QStringLiteral("sCancel"), QStringLiteral("Cancel"))});
    // The buttons come back as consecutive numbers from mrCustomFirst: Yes becomes 0, No 1, and
    // anything else, such as a closed box, counts as Cancel.
    answer = button == mrCustomFirst ? 0 : button == mrCustomFirst + 1 ? 1 : 2;
  }
  if (answer == 0)
    return SaveDiagram();
  return answer == 1;
}

bool TfmBaseVDBD::CloseQuery() {
  if (!TfmBaseDBDependTool::CloseQuery())
    return false;
  return CloseWithoutQuestions() || CheckSave();
}

bool TfmBaseVDBD::OpenDiagram() {
  const QString filter = QString::fromLatin1(OpenDiagramFilter);
  const QString name = OnOpenFileName
                           ? OnOpenFileName(filter)
                           : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
  if (name.isEmpty())
    return false;
  return LoadDiagram(name);
}

bool TfmBaseVDBD::LoadDiagram(const QString &fileName) {
  // Refused during a reverse engineering run, because the worker is still adding boxes to a page
  // of the current model.
  if (FREThread || !CheckSave())
    return false;
  QFile file(fileName);
  // Opened before anything is cleared, so that a missing or locked file leaves the diagram and its
  // errors as they were.
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(
        QStringLiteral("Cannot open the diagram \"%1\": %2").arg(fileName, file.errorString()));
    return false;
  }
  // Must come before the reading: the rows present afterwards decide whether the diagram lost
  // objects, and old ones would count as well.
  FtlErrors->clear();
  FtlErrors->hide();
  auto loading = [this](int percent) {
    FlbStatus->setText(GetMessageStringFmt(QStringLiteral("sLoadingFromFileDone"),
                                           QStringLiteral("Loading from file (done %s)..."),
                                           {QStringLiteral("%1%").arg(percent)}));
    // The reading holds the event loop: the line is painted at once.
    FlbStatus->repaint();
  };
  loading(0);
  try {
    BeginMetadataCache();
    LoadFromStream(*FModel, file, loading);
  } catch (const Exception &e) {
    FlbStatus->clear();
    ShowError(
        QStringLiteral("The diagram \"%1\" cannot be opened.\n%2").arg(fileName, e.Message()));
    return false;
  }
  FlbStatus->clear();
  FFileName = QFileInfo(fileName).absoluteFilePath();
  // Called directly so that tabs, pages and zoom match the loaded model whatever it reported while
  // reading. Both calls mark the window as changed, which ResetModified undoes further down.
  ModelPagesChanged();
  CurrentPageChanged();
  FitNavigator();
  RefreshObjectList();
  // A diagram that lost objects on the way counts as changed.
  FOldDiagram = FtlErrors->topLevelItemCount() > 0 ? QString() : GetDiagramContentText(*FModel);
  ResetModified();
  // An empty copy means that objects were lost. The mark has to be set after ResetModified, which
  // clears it.
  if (FOldDiagram.isEmpty())
    MarkChangedOutsideUndo();
  FormatCaption();
  UpdateCommands();
  return true;
}

bool TfmBaseVDBD::SaveDiagram() {
  return FFileName.isEmpty() ? SaveDiagramAs() : SaveDiagramTo(FFileName);
}

// Proposes the current file, or for a new diagram a fresh name in the current folder.
bool TfmBaseVDBD::SaveDiagramAs() {
  const QString proposed =
      FFileName.isEmpty()
          ? QDir::current().filePath(NextDiagramName(QDir::currentPath(), QStringLiteral("myd")))
          : FFileName;
  const QString filter = QString::fromLatin1(SaveDiagramFilter);
  QString name = OnSaveFileName ? OnSaveFileName(proposed, filter)
                                : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
  if (name.isEmpty())
    return false;
  // Adds the suffix just when the name has none: sales becomes sales.myd, while sales.txt stays as
  // typed.
  if (QFileInfo(name).suffix().isEmpty())
    name += QStringLiteral(".myd");
  return SaveDiagramTo(name);
}

// Builds the whole text in memory first, so a failure while writing out the model happens before
// the file is opened. QSaveFile then writes beside the target and replaces it on commit, which
// leaves the old diagram intact if anything goes wrong earlier.
bool TfmBaseVDBD::SaveDiagramTo(const QString &fileName) {
  const QFileInfo info(fileName);
  if (!QDir().mkpath(info.absolutePath())) {
    ShowError(QStringLiteral("Cannot create the folder \"%1\".").arg(info.absolutePath()));
    return false;
  }
  QSaveFile file(info.absoluteFilePath());
  try {
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    SaveToStreamNewFormat(*FModel, text);
    const QByteArray &bytes = text.data();
    // Unbuffered, and a short write retried for the rest: the retry fails
    // with the reason (disk full, file too large). Through the file's own
    // buffer the failure would surface only in commit, which puts the cut
    // file in place of the old one all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      throw EvDBDFileError(file.errorString());
    // Each round writes what is left. If 4096 of 10000 bytes are taken, the next write starts at
    // 4096 and offers 5904. A result of 0 is treated as a failure like -1, since the loop would
    // otherwise never end.
    for (qint64 done = 0; done < bytes.size();) {
      const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
      if (written <= 0)
        throw EvDBDFileError(file.errorString());
      done += written;
    }
    if (!CommitSaveFile(file))
      throw EvDBDFileError(file.errorString());
  } catch (const Exception &e) {
    file.cancelWriting();
    ShowError(QStringLiteral("Cannot save the diagram \"%1\": %2").arg(fileName, e.Message()));
    return false;
  }
  // Name, text copy and mark change only after the commit, so that a failed save leaves the
  // diagram counted as unsaved.
  FFileName = info.absoluteFilePath();
  FOldDiagram = GetDiagramContentText(*FModel);
  ResetModified();
  FormatCaption();
  return true;
}

bool TfmBaseVDBD::SaveAsImage() {
  if (!FModel->CurrentPage())
    return false;
  const QStringList filters = QString::fromLatin1(PictureFilter).split(QStringLiteral(";;"));
  // The type is an index into the list of filters, used both to select one in the dialog and to
  // read the choice back. The order of PictureFilter must therefore match the picture type
  // constants.
  int type = PictureTypePng;
  const QString proposed = QDir::current().filePath(
      (FFileName.isEmpty() ? QStringLiteral("Diagram") : QFileInfo(FFileName).completeBaseName()) +
      PictureExtension(type));
  QString name;
  if (OnSavePictureName) {
    name = OnSavePictureName(proposed, filters, type);
  } else {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Asked below, for the name with the type's extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(type));
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      name = dialog.selectedFiles().constFirst();
      type = int(filters.indexOf(dialog.selectedNameFilter()));
    }
  }
  if (name.isEmpty())
    return false;
  // The chosen type decides: the name takes its extension.
  name = NameWithPictureExtension(name, type);
  // Tested after the extension has been set, so the question is about the file that will really be
  // written.
  if (QFileInfo::exists(name)) {
    const QString question =
        GetMessageStringFmt(QStringLiteral("sFileExists"),
                            QStringLiteral("The file '%s' already exists."), {name}) +
        QLatin1Char('\n') +
        GetMessageString(QStringLiteral("sReplaceIt"), QStringLiteral("Do you want replace it?"));
    const bool replace = OnQuestion ? OnQuestion(question) == 0
                                    : MessageDlgEx(question, mtConfirmation, mbYesNo, 0) == mrYes;
    if (!replace)
      return false;
  }
  return SaveImageTo(name);
}

bool TfmBaseVDBD::SaveImageTo(const QString &fileName) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return false;
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("svg"))
    return SaveDrawingTo(fileName);
  // The suffix alone decides the format, and a suffix not named here gives BMP data.
  const QByteArray format = suffix == QLatin1String("png") ? "PNG"
                            : suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
                                ? "JPEG"
                                : "BMP";
  QImage image;
  page->DrawToBMP(image, 100);
  // A page too large for the memory leaves the image null, and writing it would fail with a less
  // useful message.
  if (image.isNull()) {
    ShowError(GetMessageString(QStringLiteral("sErrSaveImage"),
                               QStringLiteral("Not enough resources to save the image. Please use "
                                              "BMP or SVG image format")));
    return false;
  }
  QSaveFile file(fileName);
  QImageWriter writer(&file, format);
  // The three steps run in order and stop at the first failure, so the target is replaced only
  // after a complete write. PNG keeps the image as drawn; for the other formats it is converted to
  // 24-bit colour without transparency.
  if (!file.open(QIODevice::WriteOnly) ||
      !writer.write(format == "PNG" ? image : image.convertToFormat(QImage::Format_RGB888)) ||
      !CommitSaveFile(file)) {
    file.cancelWriting();
    // UnknownError is also the writer's value when it had no error of its own. Then the failure
    // came from opening or committing, and the file knows the reason.
    ShowError(QStringLiteral("Cannot save the picture \"%1\": %2")
                  .arg(fileName, writer.error() != QImageWriter::UnknownError
                                     ? writer.errorString()
                                     : file.errorString()));
    return false;
  }
  return true;
}

bool TfmBaseVDBD::SaveDrawingTo(const QString &fileName) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return false;
  // The page at zoom 100 as a picture, replayed into the drawing.
  QPicture picture;
  QSize size;
  QSaveFile file(fileName);
  QString error;
  try {
    page->DrawToEMF(picture, size, 100);
    if (!file.open(QIODevice::WriteOnly))
      throw EvDBDFileError(file.errorString());
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(size);
    // The view box has the size of the drawing, so one unit of the picture is one unit of the SVG.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("Visual Database Diagram"));
    generator.setDescription(page->Name());
    QPainter painter;
    if (!painter.begin(&generator))
      throw EvDBDFileError(QStringLiteral("Cannot start the drawing."));
    painter.drawPicture(0, 0, picture);
    painter.end();
    // The painter has to end before this, because the generator writes its output when painting
    // ends. A commit made earlier would put an incomplete drawing in place.
    if (!CommitSaveFile(file))
      throw EvDBDFileError(file.errorString());
    return true;
  } catch (const Exception &e) {
    // Kept for the message below. Success has already returned from inside the try, so the lines
    // after it deal with failures alone.
    error = e.Message();
  }
  file.cancelWriting();
  ShowError(GetMessageString(QStringLiteral("sErrSaveImage"),
                             QStringLiteral("Not enough resources to save the image. Please use "
                                            "BMP or SVG image format")) +
            QStringLiteral("\n") + QStringLiteral("\"%1\": %2").arg(fileName, error));
  return false;
}

void TfmBaseVDBD::NewPage() {
  // The names are gathered before the page is added, so that the new page's own first name does
  // not affect the choice.
  QStringList names;
  for (int i = 0; i < FModel->PagesCount(); ++i)
    names << FModel->GetPages(i)->Name();
  TvDBDCustomModelPage *page = FModel->Add();
  page->SetName(NewPageName(names));
  FModel->SetCurrentPage(page);
}

// Selects the page that moves into the place of the deleted one, or the new last page. Of A, B and
// C, deleting A leads to B, and deleting C gives min(2, 1) = 1, which is B too. Deleting the only
// page makes a new one, so the window is not left without a page.
void TfmBaseVDBD::DeleteCurrentPage() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return;
  const int index = FModel->IndexOf(page);
  FModel->Remove(page);
  if (FModel->PagesCount() == 0)
    NewPage();
  else
    FModel->SetCurrentPage(FModel->GetPages(std::min(index, FModel->PagesCount() - 1)));
}

void TfmBaseVDBD::Undo() {
  FModel->Undo();
  // Relations show and hide with their tables.
  FModel->LinkRelations(FModel->CurrentPage());
  // Compares the new undo position with the saved one, so that undoing back to the saved step can
  // clear the modified mark.
  UpdateCommands();
}

void TfmBaseVDBD::Redo() {
  FModel->Redo();
  FModel->LinkRelations(FModel->CurrentPage());
  UpdateCommands();
}

// Does nothing when the mode is already as asked. FSettingSearch covers the whole change, since
// showing and hiding the edit moves the focus and would otherwise end the mode in between.
void TfmBaseVDBD::SetIncSearchMode(bool on) {
  if (on == IncSearchMode())
    return;
  FSettingSearch = true;
  if (on) {
    FedSearch->clear();
    FlbSearch->setText(
        GetMessageString(QStringLiteral("sIncSearch"), QStringLiteral("Incremental Search:")));
    FlbSearch->show();
    FedSearch->show();
    FedSearch->setFocus();
  } else {
    FlbSearch->clear();
    FlbSearch->hide();
    FedSearch->hide();
    // The focus goes back to the diagram only in a visible window with Main enabled, where it can
    // take the keyboard.
    if (isVisible() && FMain->isEnabled())
      FMain->setFocus();
  }
  FSettingSearch = false;
}

// Asks isHidden and not isVisible, because the edit also counts as not visible while the whole
// window is hidden. Before BuildWindow there is no edit, and the answer is no.
bool TfmBaseVDBD::IncSearchMode() const {
  return FedSearch && !FedSearch->isHidden();
}

// Setting the text runs the search through textChanged, just as typing would.
void TfmBaseVDBD::FindInDiagram(const QString &text) {
  SetIncSearchMode(true);
  FedSearch->setText(text);
}

// Returns the number reported by HideObjects. The objects are collected before the call, because
// hiding may change the selection that is being walked.
int TfmBaseVDBD::HideSelectedObjects() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  // While the search edit is shown the Delete key edits its text.
  if (!page || IncSearchMode())
    return 0;
  // Boxes of every kind and comments leave the picture; relations follow them.
  QList<TvDBDFloatObject *> objects;
  for (int i = 0; i < page->SelectionCount(); ++i)
    if (TvDBDFloatObject *o = page->GetSelection(i);
        qobject_cast<TvDBDBaseTable *>(o) || qobject_cast<TvDBDComment *>(o))
      objects << o;
  const int hidden = FModel->HideObjects(page, objects);
  UpdateCommands();
  return hidden;
}

// Makes the current state the saved one. Callers set FOldDiagram themselves, because the mark and
// the question about saving rest on separate records.
void TfmBaseVDBD::ResetModified() {
  FSavedUndoPosition = FModel->UndoListPosition();
  FChangedOutsideUndo = false;
  UpdateModified();
}

// For changes that undo cannot take back, such as pages or print options. The mark then stays
// until the next ResetModified, wherever the undo position goes.
void TfmBaseVDBD::MarkChangedOutsideUndo() {
  FChangedOutsideUndo = true;
  UpdateModified();
}

// Saved at position 3, an undo to 2 shows the window as modified and a redo to 3 clears it. A
// saved position of -2 marks a state that undo cannot reach. The inherited display is updated just
// when the result changes, so calling this often costs little.
void TfmBaseVDBD::UpdateModified() {
  const bool modified =
      FChangedOutsideUndo || FModel->UndoListPosition() != FSavedUndoPosition;
  if (modified == FModified)
    return;
  FModified = modified;
  UpdateModifiedState();
}

void TfmBaseVDBD::UpdateCommands() {
  UpdateModified();
  // During a reverse engineering run SetBusy has switched the commands off, and a callback of the
  // model must not switch them on again. Without aUndo the actions have not been built yet, though
  // model callbacks can already arrive.
  if (FREThread || !Action(QStringLiteral("aUndo")))
    return;
  Action(QStringLiteral("aUndo"))->setEnabled(FModel->UndoEnabled());
  Action(QStringLiteral("aRedo"))->setEnabled(FModel->RedoEnabled());
  // In the navigation bar Undo and Redo show only while they can run.
  if (FnbiUndo)
    FnbiUndo->SetVisible(FModel->UndoEnabled());
  if (FnbiRedo)
    FnbiRedo->SetVisible(FModel->RedoEnabled());
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  bool selectedTable = false;
  // Looks for the kinds of objects that HideSelectedObjects takes, boxes and comments. A selection
  // of relations alone leaves the delete command off.
  for (int i = 0; page && i < page->SelectionCount(); ++i)
    selectedTable = selectedTable || qobject_cast<TvDBDBaseTable *>(page->GetSelection(i)) ||
                    qobject_cast<TvDBDComment *>(page->GetSelection(i));
  Action(QStringLiteral("aHideObjects"))->setEnabled(selectedTable);
  Action(QStringLiteral("aSaveAsImage"))->setEnabled(page != nullptr);
  for (const char *name : {"aPrintDiagram", "aPrintPreview"})
    Action(QString::fromLatin1(name))->setEnabled(page != nullptr);
  QAction *setup = Action(QStringLiteral("aPrintSetup"));
  setup->setEnabled(page != nullptr && bool(DiagramPrintHooks().PrintSetup));
  setup->setToolTip(DiagramPrintHooks().PrintSetup
                        ? setup->text()
                        : QStringLiteral("The print setup dialog is not available."));
  Action(QStringLiteral("aDeletePage"))->setEnabled(page != nullptr);
  Action(QStringLiteral("aDeleteAll"))->setEnabled(FModel->PagesCount() > 0);
  Action(QStringLiteral("aSelectAll"))->setEnabled(page && page->ObjectsCount() > 0);
  Action(QStringLiteral("aSelectHeaders"))->setEnabled(page && page->ObjectsCount() > 0);
  Action(QStringLiteral("aSelectAllFields"))->setEnabled(page && page->ObjectsCount() > 0);
  Action(QStringLiteral("aSelectFields"))->setEnabled(page && page->SelectionCount() > 0);
  Action(QStringLiteral("aApplyStyleToObjects"))->setEnabled(page && page->SelectionCount() > 0);
  Action(QStringLiteral("aArrange"))->setEnabled(page && page->ObjectsCount() > 0);
  // Reached through the kept pointer, since the inherited options command has the same name and a
  // lookup could return that one.
  if (FaPageOptions)
    FaPageOptions->setEnabled(page != nullptr && PageOptionsDialog());
  if (QAction *table = Action(QStringLiteral("aCreateTable"))) {
    table->setEnabled(page && CanCreateTables());
    table->setToolTip(CreateTableDialog()
                          ? table->text()
                          : QStringLiteral("The create-table dialog is not available."));
  }
  // Each action is paired with its kind number from the object list. The actions are not in the
  // table of BuildActions, so they are tested before use. The hint names the first reason that
  // applies: no editor at all, then a server without this kind, and otherwise the plain caption.
  for (const auto &[name, image] : {std::pair{"aCreateView", 28}, std::pair{"aCreateProcedure", 26},
                                    std::pair{"aCreateFunction", 27}})
    if (QAction *a = Action(QString::fromLatin1(name))) {
      a->setEnabled(page && CanCreateObjectsOf(image));
      a->setToolTip(!NewObjectEditorOpener()
                        ? QStringLiteral("The object editors are not available.")
                    : ManagerDatabase() && !GetSupportedObjectList().contains(image)
                        ? QStringLiteral("The server has no objects of this kind.")
                        : a->text());
    }
  bool objects = false;
  // Stops at the first page that has a box. Extracting works on the whole diagram, so the current
  // page alone does not decide.
  for (int p = 0; p < FModel->PagesCount() && !objects; ++p)
    objects = !FModel->Boxes(FModel->GetPages(p)).isEmpty();
  Action(QStringLiteral("aExtract"))->setEnabled(objects && ManagerDatabase());
  UpdateStyleControls();
}

void TfmBaseVDBD::ArrangeCurrentPage() {
  TvDBDModelPage *page = qobject_cast<TvDBDModelPage *>(FModel->CurrentPage());
  if (!page)
    return;
  // Restores the cursor when the method is left in any way, also by an exception. Declared before
  // the undo group, it is destroyed after it.
  struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  } wait;
  // One undo step puts every object back where it stood.
  const TGroupUndo group(FModel.get());
  // Old places are recorded before the layout moves anything. Connectors are left out, as their
  // course follows from the boxes.
  if (!FModel->UndoBlocked())
    for (int i = 0; i < page->ObjectsCount(); ++i)
      if (TvDBDFloatObject *o = page->GetObject(i);
          o->Visible() && !qobject_cast<TvDBDConnector *>(o))
        FModel->AddUndoItem(o, false);
  // Every visible object of the page.
  ArrangePageObjects(page, QList<TvDBDFloatObject *>());
  // The layout's top left corner in sight, at the zoom the user chose.
  FMain->SetOrigin(0, 0);
  FMain->WindowInvalidate();
  FitNavigator();
  // The layout selected what it placed: the commands and the style bar
  // follow that selection.
  UpdateCommands();
}

// An empty list stands for all visible objects; ThreadEnded passes just the boxes it added. What
// the layout placed is found afterwards through the selection, so the selection must not change
// before the shift below is done.
void TfmBaseVDBD::ArrangePageObjects(TvDBDModelPage *page,
                                     const QList<TvDBDFloatObject *> &objects) {
  TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
  // The force layout: related boxes pulled together, unrelated ones pushed
  // apart; the layout selects what it placed and routes their lines anew.
  page->ArrangeObjects(objects);
  // The layout starts on the page's edge: the boxes move a little inside,
  // where placed boxes stand, so that no border is cut off.
  constexpr int margin = 20;
  // Both start at the largest value so that the first object replaces them. With nothing selected
  // they keep it, and the test of the count below prevents any shift.
  int left = std::numeric_limits<int>::max(), top = left;
  for (int i = 0; i < page->SelectionCount(); ++i) {
    left = std::min(left, page->GetSelection(i)->BasePointL().x());
    top = std::min(top, page->GetSelection(i)->BasePointL().y());
  }
  if (page->SelectionCount() > 0 && (left < margin || top < margin)) {
    // Moves inwards only: with the leftmost object at 5 and the topmost at 30 the shift is 15 to
    // the right and 0 down.
    const QPoint shift(std::max(0, margin - left), std::max(0, margin - top));
    QList<TvDBDFloatObject *> moved;
    for (int i = 0; i < page->SelectionCount(); ++i) {
      TvDBDFloatObject *o = page->GetSelection(i);
      o->SetBasePointL(o->BasePointL() + shift);
      TvDBDModel::GrowAreaToObjects(page, o->ObjRectL());
      moved << o;
    }
    // Called once all objects have moved, since a line joins two boxes and would otherwise be
    // drawn to a place one of them has still to leave.
    TvDBDModel::RerouteConnectors(page, moved);
  }
}

void TfmBaseVDBD::RefreshDiagram() {
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  RefreshObjectList();
  // The object list is renewed in any case, but the page only with an active database. Without one
  // the name lists are empty, and the boxes could be taken for dropped objects.
  if (!FModel->CurrentPage() || !ManagerDatabase() || !ManagerDatabase()->Active())
    return;
  // On an error the bracket is destroyed before the handler runs, so the message appears with the
  // normal cursor and with the model out of its update.
  struct Bracket {
    TvDBDModel *Model;
    explicit Bracket(TvDBDModel *model) : Model(model) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      Model->BeginUpdate();
    }
    ~Bracket() {
      Model->EndUpdate();
      QApplication::restoreOverrideCursor();
    }
  };
  try {
    Bracket bracket(FModel.get());
    // The names first, so that the objects dropped elsewhere are known.
    BeginMetadataCache();
    FModel->RefreshCurrentPage();
    // The first call ran before the cache was begun anew; this one shows the names as they are
    // now.
    RefreshObjectList();
  } catch (const Exception &e) {
    ShowError(e.Message());
  }
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
}

// ---------------------------------------------------------------------------
// Objects

void TfmBaseVDBD::RefreshObjectList() {
  TManagerDatabase *db =
      ManagerDatabase() && ManagerDatabase()->Active() ? ManagerDatabase() : nullptr;
  const bool blocked = FModel->UndoBlocked();
  FModel->SetUndoBlocked(true);
  const QList<int> kinds = db ? GetSupportedObjectList() : QList<int>();
  // Without a database the menu keeps its kinds, so that a stored sort
  // order stays one the menu offers.
  QList<int> offered;
  for (int i = 0; i < FObjectListController->ObjectTypeCount(); ++i)
    offered << FObjectListController->ObjectTypes(i);
  try {
    // With the same database and the same kinds just the list is read again and the menu stays. If
    // the server now offers 2, 28 and 26 where the menu has 2 and 28, the branch below builds both
    // anew.
    if (db && db == FObjectListController->Database() && kinds == offered) {
      FObjectListController->RefreshList(false);
    } else {
      // Other kinds (the server became known) build the menu again.
      if (db && db == FObjectListController->Database())
        FObjectListController->SetDatabase(nullptr);
      if (db) {
        FObjectListController->ClearObjectTypes();
        for (int kind : kinds)
          FObjectListController->AddObjectType(kind);
      }
      // Without an active database this passes null, which takes the list off its old database
      // while the kinds above stay untouched.
      FObjectListController->SetDatabase(db);
    }
  } catch (const Exception &) {
    // an object list that cannot be read stays as it is; the diagram works
  }
  FModel->SetUndoBlocked(blocked);
}

// As long as the server kind is unknown there are no rules to apply, and each object is shown.
bool TfmBaseVDBD::IsObjectVisible(TMetaNamedItem *obj) const {
  // The program's own tables and what the server kind hides stay out.
  TBaseServer *server = GetServerKind();
  return !server || (!server->IsManagerSysObject(obj->Name()) && server->IsObjVisible(obj));
}

// Goes down from each node to its leaves. A group chosen together with its member A gives A, B and
// A again, which is reduced to A and B in the order found. Kind and name are compared together, so
// a table and a view of the same name both stay. An empty group has no object and adds nothing.
static QList<QPair<int, QString>> ListNodeObjects(const QList<TTreeListNode *> &nodes) {
  QList<QPair<int, QString>> objects;
  std::function<void(TTreeListNode *)> collect = [&](TTreeListNode *node) {
    if (node->Count() == 0) {
      if (TObjectListController::NodeObject(node))
        objects << qMakePair(node->ImageIndex(), node->Text());
      return;
    }
    for (int i = 0; i < node->Count(); ++i)
      collect(node->Items(i));
  };
  for (TTreeListNode *node : nodes)
    collect(node);
  // A node chosen with its group counts once.
  QList<QPair<int, QString>> once;
  for (const auto &object : std::as_const(objects))
    if (!once.contains(object))
      once << object;
  return once;
}

void TfmBaseVDBD::AddSelectedObjects() {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page)
    return;
  // From the first free spot in sight, left to right as a drop.
  QList<QRect> boxes;
  for (TvDBDBaseTable *box : FModel->Boxes(page))
    if (box->Visible())
      boxes << box->ObjRectL().ToQRect();
  const TvDBDCustomModelOptions *options = page->Options();
  const QPoint at = PlacementPoint(
      FMain->ViewRectL().ToQRect(), options->GridXSize(), options->GridYSize(),
      [page](QPoint p) { return page->AlignToGridLP(p); }, boxes);
  DropObjectsOfKinds(ListNodeObjects(FtlObjects->SelectedNodes()), at);
}

// Runs the popup handler by hand, so that the menu handed out already has the right entries
// enabled.
QMenu *TfmBaseVDBD::ObjectListPopup() {
  if (FpmObjectList->OnPopup)
    FpmObjectList->OnPopup(FpmObjectList);
  FpmObjectList->RebuildMenu();
  return FpmObjectList->Menu();
}

void TfmBaseVDBD::DoLoadSettings() {
  TfmBaseDBDependTool::DoLoadSettings();
  if (TFormStorage *storage = FormStorage()) {
    // A value that cannot be read leaves the controller's.
    bool ok = false;
    const int order = storage->GetStoredValue(QStringLiteral("SortOrder")).toInt(&ok);
    // The stored number may come from anywhere, so it has to lie within the known sort orders
    // before it is turned into one.
    if (ok && order >= soByTypeName && order <= soBySchemaName)
      FObjectListController->SetSortOrder(TObjectSortOrder(order));
    const QVariant tree = storage->GetStoredValue(QStringLiteral("ListAsTree"));
    if (tree.isValid())
      FObjectListController->SetListAsTree(tree.toBool());
  }
}

// Puts the values into the storage before the inherited part runs, the reverse of the order used
// for loading.
void TfmBaseVDBD::DoSaveSettings() {
  if (TFormStorage *storage = FormStorage()) {
    storage->SetStoredValue(QStringLiteral("SortOrder"), int(FObjectListController->SortOrder()));
    storage->SetStoredValue(QStringLiteral("ListAsTree"), FObjectListController->ListAsTree());
  }
  TfmBaseDBDependTool::DoSaveSettings();
}

// Selects the object's box on each page that shows it and returns whether there was one. A kind
// that translates to vdbdPage has no box in a diagram, so there is nothing to look for.
bool TfmBaseVDBD::LocateListObject(int image, const QString &name) {
  const TvDBDObjectType kind = DiagramKindOfImage(image);
  if (name.isEmpty() || kind == vdbdPage)
    return false;
  // The entry's own object, on every page that shows it: not another one
  // whose name merely begins with the entry's, as the search edit finds.
  TvDBDCustomModelPage *found = nullptr;
  for (int i = 0; i < FModel->PagesCount(); ++i) {
    TvDBDCustomModelPage *page = FModel->GetPages(i);
    // Clears the selection on each page, so that what is selected afterwards is the search result
    // alone. This also happens when nothing is found.
    page->UnselectAll();
    if (TvDBDBaseTable *box = FModel->BoxByName(page, kind, name); box && box->Visible()) {
      page->AddObjToSelection(box);
      box->MakeVisible();
      found = page;
    }
  }
  if (!found) {
    Inform(CannotFindObjectText(name));
    return false;
  }
  // After the clearing above, a selection on the current page means the box is there, and the page
  // stays. Otherwise the last page with a hit is opened: found on pages 1 and 3 while 2 is
  // current, the window goes to 3.
  if (!FModel->CurrentPage() || FModel->CurrentPage()->SelectionCount() == 0)
    FModel->SetCurrentPage(found);
  FNavigator->WindowInvalidate();
  UpdateCommands();
  return true;
}

// The form for plain table names: they get kind 2 and take the common path, and the result is
// narrowed to the boxes that are tables.
QList<TvDBDTable *> TfmBaseVDBD::DropObjects(const QStringList &names, QPoint pointL) {
  QList<QPair<int, QString>> objects;
  for (const QString &name : names)
    objects << qMakePair(2, name);
  QList<TvDBDTable *> tables;
  for (TvDBDBaseTable *box : DropObjectsOfKinds(objects, pointL))
    if (auto *t = qobject_cast<TvDBDTable *>(box))
      tables << t;
  return tables;
}

// The common way in for drops and for objects added from the list. It returns the boxes placed,
// selected on the page. An object that cannot be read gets a row in the errors panel, and the rest
// still go in. During a reverse engineering run nothing is placed, as the worker is filling the
// model.
QList<TvDBDBaseTable *> TfmBaseVDBD::DropObjectsOfKinds(const QList<QPair<int, QString>> &objects,
                                                        QPoint pointL) {
  QList<TvDBDBaseTable *> added;
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page || FREThread)
    return added;
  // One drop, one undo step, however many objects it places.
  const TGroupUndo group(FModel.get());
  {
    TvDBDUpdateBracket<TvDBDCustomModelPage> bracket(page);
    QPoint at = pointL;
    for (const auto &[image, name] : objects) {
      const TvDBDObjectType kind = DiagramKindOfImage(image);
      if (kind == vdbdPage)
        continue;
      TvDBDEntityMetadata entity;
      if (!ReadObject(kind, name, entity)) {
        FModel->OnError(FModel.get(), -1, name);
        continue;
      }
      if (entity.Name.isEmpty())
        entity.Name = name;
      // Dropped boxes stand left to right from the drop point, at least 10
      // apart on the grid.
      TvDBDBaseTable *box = FModel->AddBox(page, kind, entity, at);
      if (!box)
        continue;
      added << box;
      // The next box starts to the right of this one, at an x that NextDropX brings onto the grid.
      // A negative x is left as it is, and each box is then added with the same point.
      if (at.x() >= 0)
        at.setX(NextDropX(box->ObjRectL().Right, [page](int x) { return page->AlignToGridLX(x); }));
    }
    // Linked after the last box is in, so that a relation between two tables of the same drop
    // finds both ends.
    FModel->LinkRelations(page);
    page->UnselectAll();
    for (TvDBDBaseTable *box : std::as_const(added))
      page->AddObjToSelection(box);
  }
  // The bracket has ended with the block above, so the page is complete when the view moves to the
  // last box.
  if (!added.isEmpty())
    FMain->ScrollToObject(added.last());
  FitNavigator();
  UpdateCommands();
  return added;
}

// Serves several widgets: the alignment palette, the navigation bar, the search edit and Main's
// viewport. Returning true ends the event here; anything not handled goes on to the inherited
// filter.
bool TfmBaseVDBD::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FAlignPalette && event->type() == QEvent::PaletteChange)
    PaintAlignmentIcons();
  // The object list takes the height the other groups leave.
  if (watched == NavBar() && event->type() == QEvent::Resize && FngObjects) {
    const int height = NavBarStretchGroupHeight(FngObjects, 100);
    // Set only when it differs, so that a layout caused by the new height does not lead to an
    // endless round of resizes.
    if (height != FngObjects->ClientHeight())
      FngObjects->SetClientHeight(height);
  }
  if (watched == FedSearch && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    SetIncSearchMode(false);
    return true;
  }
  // Qt asks the focused widget with this event before it runs a shortcut. Accepting it sends
  // Delete to the edit as a normal key, where the window's command would otherwise take it.
  if (watched == FedSearch && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
    event->accept(); // the edit's own Delete, not the window's command
    return true;
  }
  // Tables dragged from the object list onto the diagram.
  if (FMain && watched == FMain->viewport()) {
    // The relation tools take the presses while they are on.
    if (qobject_cast<TvDBDRelationTool *>(FModel->Adder()) &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
      // The place is translated from pixels to page coordinates first. Other buttons and presses
      // with a modifier key also reach the tool, marked as not a plain left click, and Main sees
      // none of them.
      auto *mouse = static_cast<QMouseEvent *>(event);
      RelationToolPress(FMain->Scale()->DP2LP(mouse->position().toPoint()),
                        mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier);
      return true;
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Enter and move events both derive from QDropEvent, so one cast serves them. Answering both
      // matters, because Qt asks again as the pointer moves.
      auto *drag = static_cast<QDropEvent *>(event);
      if (TTreeList::DragSourceOf(drag) == FtlObjects) {
        if (FModel->CurrentPage())
          drag->acceptProposedAction();
        else
          drag->ignore();
        return true;
      }
      // From the explorer: only objects of this database.
      if (auto *tree = qobject_cast<TTreeList *>(drag->source())) {
        if (AcceptsExplorerNodes(tree->DragNodes()))
          drag->acceptProposedAction();
        else
          drag->ignore();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto *drop = static_cast<QDropEvent *>(event);
      if (TTreeList::DragSourceOf(drop) == FtlObjects) {
        // Takes the dragged nodes, not the selection, and translates the drop point from pixels to
        // page coordinates at Main's zoom and origin.
        DropObjectsOfKinds(ListNodeObjects(FtlObjects->DraggedNodes()),
                           FMain->Scale()->DP2LP(drop->position().toPoint()));
        drop->acceptProposedAction();
        return true;
      }
      if (auto *tree = qobject_cast<TTreeList *>(drop->source())) {
        DropObjectsOfKinds(PlaceableNodes(tree->DragNodes()),
                           FMain->Scale()->DP2LP(drop->position().toPoint()));
        drop->acceptProposedAction();
        return true;
      }
    }
  }
  return TfmBaseDBDependTool::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Reverse engineering

bool TfmBaseVDBD::StartReverseEngineering(bool newPage) {
  if (FREThread || FCompileThread || !ManagerDatabase() || !ManagerDatabase()->Active())
    return false;
  FMain->viewport()->repaint();
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  if (!page || (newPage && page->ObjectsCount() > 0)) {
    NewPage();
    page = FModel->CurrentPage();
  }
  FREPage = page;
  FREAdded.clear();
  FRECancelled = false;
  // The window's own lists are read again too, so that the object list
  // shows what the run finds.
  try {
    BeginMetadataCache();
  } catch (const Exception &) {
    // the worker reads on its own session and reports what fails there
  }
  FREThread.reset(
      CreateREThread(ReverseEngineeringKinds(GetSupportedObjectList(), FREngeneerObjs)));
  if (!FREThread)
    return false;
  FREThread->PrepareRun();
  // A range from 0 to 0 makes Qt show a moving bar without a value. It stays until wmREStart
  // brings the total.
  FsbProgress->setRange(0, 0);
  FsbProgress->setValue(0);
  FsbProgress->show();
  FbtCancel->show();
  FlbStatus->setText(GetMessageString(QStringLiteral("sRefreshingDatabase"),
                                      QStringLiteral("Refreshing database...")));
  // Stays open while the event loop runs, up to ThreadEnded or StopWorker. Boxes arriving in
  // between are not drawn one by one.
  FModel->BeginUpdate();
  // Must come before the thread starts and after FREThread is set, since UpdateCommands looks at
  // that pointer to leave the commands off.
  SetBusy(true);
  FREThread->StartRun();
  return true;
}

// Does not wait: the worker stops at its next check, and ThreadEnded follows as after a full run.
// Boxes already handed over stay and are laid out.
void TfmBaseVDBD::CancelReverseEngineering() {
  if (FREThread) {
    FRECancelled = true;
    FREThread->StopRun(false);
  }
}

// ---------------------------------------------------------------------------
// Compile

void TCompileThread::Execute() {
  if (Terminated())
    return;
  QString script = ReadScript();
  if (!Terminated())
    FScript = std::move(script);
}

QString TCompileThread::ReadScript() {
  return FDatabase ? FDatabase->Script() : QString();
}

bool TfmBaseVDBD::StartCompile() {
  if (FCompileThread || FREThread || !ManagerDatabase())
    return false;
  FCompileThread.reset(CreateCompileThread(ManagerDatabase()));
  if (!FCompileThread)
    return false;
  FCompileCancelled = false;
  TCompileThread *thread = FCompileThread.get();
  // Connected before the start, so that even a very short run is noticed. The queued call runs in
  // the window's event loop, and the thread pointer goes along so that the handler can tell whose
  // end it is.
  connect(
      thread, &QThread::finished, this, [this, thread] { CompileThreadTerminated(thread); },
      Qt::QueuedConnection);
  FsbProgress->setRange(0, 0);
  FsbProgress->setValue(0);
  FsbProgress->show();
  // CancelCompile switches the button off, so it has to be enabled again for a new run.
  FbtCancel->setEnabled(true);
  FbtCancel->show();
  FlbStatus->setText(
      GetMessageString(QStringLiteral("sCompiling"), QStringLiteral("Compiling...")));
  SetBusy(true);
  thread->Start();
  return true;
}

// Asks the thread to end and returns; the script being read is finished but then ignored. The
// button goes off because a second click could do no more.
void TfmBaseVDBD::CancelCompile() {
  if (!FCompileThread || FCompileCancelled)
    return;
  FCompileCancelled = true;
  FCompileThread->Terminate();
  FbtCancel->setEnabled(false);
}

void TfmBaseVDBD::CompileThreadTerminated(TCompileThread *thread) {
  // A call already queued can still arrive after StopWorker has disconnected and deleted the
  // thread. The pointer then no longer matches and is not used.
  if (thread != FCompileThread.get())
    return;
  // Taken out of the member first, so that the window already counts as free when the commands are
  // updated and CompileDone runs. The thread is deleted when this method ends.
  std::unique_ptr<TCompileThread> ended = std::move(FCompileThread);
  // The signal is sent shortly before the thread has really ended, and destroying a QThread that
  // still runs aborts the program.
  ended->wait();
  QString error;
  if (std::exception_ptr e = ended->FatalException())
    error = ThreadErrorText(e);
  SetBusy(false);
  FsbProgress->hide();
  FbtCancel->hide();
  FbtCancel->setEnabled(true);
  FlbStatus->setText(FCompileCancelled ? GetMessageString(QStringLiteral("sInterrupted"),
                                                          QStringLiteral("Interrupted by user!"))
                                       : QString());
  // An error is reported even after a cancel, but the script is passed on just when there was
  // neither.
  if (!error.isEmpty())
    ReportError(error);
  else if (!FCompileCancelled)
    CompileDone(ended->Script());
  ApplyPendingChanges();
}

// Switches off what could change the diagram or the page during a run; the Cancel button is not
// among these and stays usable. Afterwards all actions are enabled at first, and UpdateCommands
// then switches off those that do not fit the current state.
void TfmBaseVDBD::SetBusy(bool busy) {
  NavBar()->setEnabled(!busy);
  FtcPages->setEnabled(!busy);
  FcbZoom->setEnabled(!busy);
  for (QAction *a : ObjectActions()->Actions())
    a->setEnabled(!busy);
  if (!busy)
    UpdateCommands();
}

void TfmBaseVDBD::ThreadMessage(int message, int, qint64 value, const QString &) {
  if (message == wmREStart) {
    // With a total of 0 the maximum is still 1, because a range from 0 to 0 would leave the bar
    // moving as if the run went on.
    FsbProgress->setRange(0, int(std::max<qint64>(value, 1)));
    FsbProgress->setValue(0);
  } else if (message == wmREProgress) {
    // QProgressBar ignores a value outside its range, so a count above the maximum is cut back to
    // it rather than lost.
    FsbProgress->setValue(int(std::min<qint64>(value, FsbProgress->maximum())));
  }
}

// Runs in the GUI thread while the worker waits in HandOver, so the batch is valid only during
// this call. A page deleted meanwhile is no longer in the model, and the batch is dropped. The
// boxes are remembered for the layout in ThreadEnded.
void TfmBaseVDBD::EntitiesRead(const QList<TREEntity> &batch) {
  if (!FREPage || FModel->IndexOf(FREPage) < 0)
    return;
  for (const TREEntity &read : batch)
    if (TvDBDBaseTable *box = FModel->AddBox(FREPage, read.Kind, read.Entity)) {
      FREAdded << box;
      if (!FModel->UndoBlocked())
        FModel->ObjectCreated(box);
    }
}

// Goes through the visible boxes of all pages. A table shown on two pages is listed once; names
// that differ in case count as different.
QStringList TfmBaseVDBD::DiagramObjectNames(int kind) const {
  QStringList names;
  const TvDBDObjectType type = DiagramKindOfImage(kind);
  for (int p = 0; p < FModel->PagesCount(); ++p)
    for (TvDBDBaseTable *box : FModel->Boxes(FModel->GetPages(p)))
      if (box->Visible() && box->GetAttributeType() == type && !names.contains(box->Name()))
        names << box->Name();
  return names;
}

void TfmBaseVDBD::ReverseEngineerCommand() {
  StartReverseEngineering(true);
}

// Closes a run, whether it came to its end, was cancelled or failed: it frees the model, lays out
// the new boxes, fits the view and reports. The deletion of the thread waits for the event loop,
// so the error can still be read from it here.
void TfmBaseVDBD::ThreadEnded(TSafeThread *thread) {
  // The thread object goes once its termination step is over.
  if (TREThread *ended = FREThread.release())
    ended->deleteLater();
  QString error;
  if (std::exception_ptr e = thread->FatalException())
    error = ThreadErrorText(e);
  // FREThread is already empty at this point, without which UpdateCommands would return early and
  // leave the commands in the wrong state.
  SetBusy(false);
  if (FModel->IsUpdating())
    FModel->EndUpdate();
  TvDBDCustomModelPage *page = FREPage;
  // Cleared before the rest, so that a batch arriving late finds no page and adds nothing.
  FREPage = nullptr;
  if (page && FModel->IndexOf(page) >= 0) {
    if (ManagerDatabase())
      page->SetName(ManagerDatabase()->Alias());
    // The linking and the layout below are not recorded as undo steps. The former value is put
    // back afterwards, in case undo was blocked before.
    const bool undoBlocked = FModel->UndoBlocked();
    FModel->SetUndoBlocked(true);
    // Must come before the layout, which pulls related boxes together and so needs the relations
    // in place.
    FModel->LinkRelations(page);
    // The run fills a page of its own (a new one, or the empty current
    // one); the layout places what was added.
    if (!FREAdded.isEmpty()) {
      QList<TvDBDFloatObject *> added;
      for (TvDBDBaseTable *box : std::as_const(FREAdded))
        added << box;
      if (auto *modelPage = qobject_cast<TvDBDModelPage *>(page))
        ArrangePageObjects(modelPage, added);
      // The layout selects what it placed; a diagram just read starts with
      // nothing selected, so that a box's popup acts on that box alone.
      page->UnselectAll();
    }
    FModel->SetUndoBlocked(undoBlocked);
    if (!FREAdded.isEmpty()) {
      // A small diagram is not blown up: if 140 would fit, it is shown at 100 from the top left
      // corner. If just 60 fits, the whole page is fitted instead.
      if (FMain->CalcZoomAll() >= 100) {
        FMain->SetZoom(100);
        FMain->SetOrigin(0, 0);
        FitNavigator();
        ZoomChanged();
      } else {
        FitModel(true);
      }
    }
  }
  FMain->WindowInvalidate();
  FsbProgress->hide();
  FbtCancel->hide();
  // Counted before the list is cleared, as the mark and the closing message both use the number.
  FLastAdded = int(FREAdded.size());
  if (FLastAdded > 0)
    MarkChangedOutsideUndo();
  FREAdded.clear();
  FlbStatus->setText(FRECancelled ? GetMessageString(QStringLiteral("sInterrupted"),
                                                     QStringLiteral("Interrupted by user!"))
                                  : QString());
  RefreshObjectList();
  // Reported after the list has been refreshed, so the window is in order again when the row
  // appears.
  if (!error.isEmpty())
    ReportError(error);
  ApplyPendingChanges();
  // Stands last because it can open a message box, and by then the state of the run has been
  // cleared up.
  Inform(ObjectsAddedText(FLastAdded));
}
