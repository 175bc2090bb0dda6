#include "sqlwindows/BaseSQLScriptF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "appcore/ToolOptions.h"
#include "dataview/DataFrameRules.h"
#include "editor/BaseEditFrame.h"
#include "editor/BaseSelectCodePageF.h"
#include "frames/FrameExplorerLinks.h"
#include "frames/EditFm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/core/EncoderStream.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "shell/WaitingFm.h"
#include "shell/WinManager.h"
#include "sqlwindows/BaseAfterExecScriptF.h"
#include "sqlwindows/ScriptTreeModel.h"
#include "sqlwindows/ShowSQLF.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHash>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {

enum MessageColumn { mcStatement, mcMessage, mcSql, mcStrPos };
constexpr int MaxSqlRows = 100000;

// UTF-16 text without a byte-order mark: NUL in the high byte of most of
// the first characters and never in the low byte.
bool LooksLikeUtf16(TStream *stream, TCharsetType &charset) {
  stream->SetPosition(0);
  const QByteArray head = stream->ReadBytes(4096);
  stream->SetPosition(0);
  if (head.size() < 2 || head.startsWith("\xEF\xBB\xBF"))
    return false;
  int highNul = 0;
  for (qsizetype i = 0; i + 1 < head.size(); i += 2) {
    if (head[i] == 0)
      return false;
    highNul += head[i + 1] == 0;
  }
  if (highNul * 3 < head.size() / 2 * 2)
    return false;
  charset = ctUnicode;
  return true;
}

// The statement tree shows how many nodes stand below a root or an object
// node, after its caption in regular weight; roots with children are bold.
class TExplorerDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int children = index.model()->rowCount(index);
    const bool counted = children > 0 && !index.parent().parent().isValid();
    if (!counted) {
      QStyledItemDelegate::paint(painter, opt, index);
      return;
    }
    const QString caption = opt.text;
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const bool selected = opt.state & QStyle::State_Selected;
    QFont bold = opt.font;
    bold.setBold(!index.parent().isValid());
    painter->save();
    painter->setFont(bold);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect drawn =
        painter->boundingRect(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter->drawText(drawn, Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Link));
    painter->drawText(text.adjusted(drawn.width() + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral(" (%1)").arg(children));
    painter->restore();
  }
};

// A message row is as high as its message needs, wrapped in the width of
// its column.
class TMessageDelegate : public QStyledItemDelegate {
public:
  explicit TMessageDelegate(QTreeView *view) : QStyledItemDelegate(view), FView(view) {}
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem opt = option;
    if (index.column() == mcMessage)
      opt.rect = QRect(0, 0, qMax(1, FView->columnWidth(mcMessage)), 1);
    return QStyledItemDelegate::sizeHint(opt, index);
  }

private:
  QTreeView *FView;
};

} // namespace

TfmBaseSQLScript::TfmBaseSQLScript(QWidget *owner) : TfmBaseChildWithNavBar(owner) {
  setObjectName(QStringLiteral("fmSQLScript"));
  BuildWindow();
  FormatCaption();
}

TfmBaseSQLScript::~TfmBaseSQLScript() {
  if (FBatchThread) {
    FBatchThread->CancelWork();
    FBatchThread->wait();
    FBatchThread.reset();
  }
  FFillTreeThread.reset(); // stops, leaves its wait and ends
  FParserThread.reset();
  FReadChangeThread.reset();
  // the frames take their controls back from the status bar while it stands;
  // a load still running ends without reaching the window
  FfrmEdit->OnLoaded = nullptr;
  FfrmEdit->OnChange = nullptr;
  delete FfrmEdit;
  delete FfrmRes;
  delete FpbProgress;
}

void TfmBaseSQLScript::BuildWindow() {
  FStatements = std::make_unique<TBaseCompileSequence>();
  TActionList *actions = ObjectActions();
  // A command and its work; none for a command whose state or toggle is
  // connected below.
  auto add = [&](const char *name, const char *caption, const QKeySequence &key,
                 const std::function<void()> &work) {
    QAction *a = actions->AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), key);
    if (work)
      connect(a, &QAction::triggered, this, work);
    return a;
  };
  add("aNew", "New Script", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewScript(); });
  add("aOpen", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenScript(); });
  add("aSave", "Save Script...", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { SaveScript(); });
  add("aSaveAs", "Save Script as...", {}, [this] { SaveScriptAsDialog(); });
  // Always off in this window: shared scripts are saved from the explorer's
  // Shared Scripts folder. Say so where the command shows.
  QAction *saveShared = add("aSaveSharedScriptAs", "Save to Shared Scripts as...", {}, nullptr);
  saveShared->setEnabled(false);
  saveShared->setStatusTip(QStringLiteral(
      "Not available in this window: create shared scripts in the explorer's Shared Scripts folder"));
  saveShared->setToolTip(saveShared->statusTip());
  add("aExecute", "Execute Script", QKeySequence(Qt::Key_F9), [this] {
    const bool sel = FsmmEdit->HasSelection() && ScriptOptions()->ExecuteSelText();
    RunFromEditor(sel ? emSelected : emAll);
  });
  add("aExecuteSelected", "Execute Selected Only", QKeySequence(Qt::CTRL | Qt::Key_F9), [this] {
    if (FsmmEdit->HasSelection())
      RunFromEditor(emSelected);
    else if (Ask(QStringLiteral("No text is selected. Execute the entire script?"),
                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
      RunFromEditor(emAll);
  });
  add("aExecuteUnderCursor", "Execute under Cursor", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9),
      [this] { RunFromEditor(emUnderCursor); });
  add("aExecuteFromCursor", "Execute from Cursor", {}, [this] { RunFromEditor(emFromCursor); });
  add("aExecuteFromFile", "Execute Script from File...", {}, [this] { ExecuteFromFileDialog(); });
  add("aCancelExecution", "Cancel Execution", {}, [this] { CancelExecution(); });
  add("aViewExplorer", "Hide Explorer", {}, [this] { ShowExplorer(!FExplorerShown); });
  QAction *results = add("aResults", "Enable Result Log", {}, nullptr);
  results->setCheckable(true);
  QAction *codeFeatures = add("aDisableAllCodeFeatures", "Disable All Code Features", {}, nullptr);
  codeFeatures->setCheckable(true);
  connect(codeFeatures, &QAction::toggled, this, [this](bool off) {
    ScriptOptions()->SetDisableLexer(off);
    FfrmEdit->SetDisableLexer(off);
    UpdateCodeFeaturesCaptions();
  });
  add("aCopyCurrent", "Copy Selected Message", {}, [this] {
    const QModelIndex i = FtlMessages->currentIndex();
    if (i.isValid())
      QApplication::clipboard()->setText(FMessages->item(i.row(), mcMessage)->text());
  });
  add("aCopyAll", "Copy All Messages", {}, [this] {
    QStringList all;
    for (int r = 0; r < FMessages->rowCount(); ++r)
      all << FMessages->item(r, mcMessage)->text();
    QApplication::clipboard()->setText(all.join(u'\n'));
  });
  // Off while there is no message to copy; their hints say what they copy.
  Action(QStringLiteral("aCopyCurrent"))
      ->setStatusTip(QStringLiteral("Copy the message selected in the message list"));
  Action(QStringLiteral("aCopyAll"))
      ->setStatusTip(QStringLiteral("Copy every message of the message list"));
  add("aSaveResults", "Save Results to File...", {}, [this] {
    QFileDialog dialog(this, QString(), ScriptFolder(),
                       QStringLiteral("Text files (*.txt);;SQL scripts (*.sql);;All files (*)"));
    dialog.setObjectName(QStringLiteral("dlgSaveResults"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    const QString name = dialog.selectedFiles().constFirst();
    SetStatus(QStringLiteral("Saving results to file..."));
    // Written aside and put in place whole: a failed write leaves a file
    // that was there as it was, and says so.
    QSaveFile f(name);
    const bool written = f.open(QIODevice::WriteOnly) &&
                         WriteWholeBytes(f, FsmmResults->Text().toUtf8()) && CommitSaveFile(f);
    SetStatus(QString());
    if (!written)
      ShowErrorBox(QStringLiteral("Cannot write the file '%1'.\r\n%2")
                       .arg(QDir::toNativeSeparators(name), f.errorString()));
  });
  add("aClearResults", "Clear Results", {}, [this] {
    FResults.Clear();
    FsmmResults->SetText(QString());
  });
  add("aClearMessages", "Clear Messages", {}, [this] {
    FMessages->removeRows(0, FMessages->rowCount());
    FtlMessages->hide();
  });

  // Script and Results pages; the messages below the script.
  FPages = new QTabWidget;
  FPages->setObjectName(QStringLiteral("Pages"));
  auto *tsScript = new QWidget;
  tsScript->setObjectName(QStringLiteral("tsScript"));
  FspMessages = new QSplitter(Qt::Vertical, tsScript);
  FspMessages->setObjectName(QStringLiteral("spMessages"));
  FfrmEdit = CreateFrame<TEditFrame>();
  FfrmEdit->setObjectName(QStringLiteral("frmEdit"));
  FfrmEdit->PrintingCaption = GetMessageString(QStringLiteral("sContentOfSQLScript"),
                                               QStringLiteral("Content of SQL script"));
  FsmmEdit = FfrmEdit->smmEdit();
  FMessages = new QStandardItemModel(0, 4, this);
  FMessages->setHorizontalHeaderLabels(
      {QStringLiteral("Statement #"), QStringLiteral("Message"), QString(), QString()});
  FtlMessages = new QTreeView;
  FtlMessages->setObjectName(QStringLiteral("tlMessages"));
  FtlMessages->setModel(FMessages);
  FtlMessages->setRootIsDecorated(false);
  FtlMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlMessages->setColumnHidden(mcSql, true);
  FtlMessages->setColumnHidden(mcStrPos, true);
  FtlMessages->header()->setStretchLastSection(false);
  FtlMessages->header()->setSectionResizeMode(mcMessage, QHeaderView::Stretch);
  // A message is read whole: it wraps in its column (a syntax error names
  // the place it found at its end), the rows laid out again as the column
  // narrows or widens.
  FtlMessages->setWordWrap(true);
  FtlMessages->setUniformRowHeights(false);
  FtlMessages->setItemDelegate(new TMessageDelegate(FtlMessages));
  connect(FtlMessages->header(), &QHeaderView::sectionResized, FtlMessages, [this](int column) {
    if (column == mcMessage)
      FtlMessages->doItemsLayout();
  });
  FtlMessages->hide(); // the first message opens it
  // The message list's own menu: copy one or all messages, or clear them.
  auto *pmMessages = new QMenu(FtlMessages);
  pmMessages->setObjectName(QStringLiteral("pmMessages"));
  for (const char *name : {"aCopyCurrent", "aCopyAll", "aClearMessages"})
    pmMessages->addAction(Action(QString::fromLatin1(name)));
  FtlMessages->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FtlMessages, &QWidget::customContextMenuRequested, this, [this, pmMessages](QPoint at) {
    UpdateScriptActions();
    pmMessages->popup(FtlMessages->viewport()->mapToGlobal(at));
  });
  FspMessages->addWidget(FfrmEdit);
  FspMessages->addWidget(FtlMessages);
  FspMessages->setStretchFactor(0, 4);
  FspMessages->setStretchFactor(1, 1);
  auto *scriptLayout = new QVBoxLayout(tsScript);
  scriptLayout->setContentsMargins(0, 0, 0, 0);
  scriptLayout->addWidget(FspMessages);
  FfrmRes = CreateFrame<TBaseEditFrame>();
  FfrmRes->setObjectName(QStringLiteral("frmRes"));
  FfrmRes->PrintingCaption =
      GetMessageString(QStringLiteral("sContentOfSQLLog"), QStringLiteral("Content of SQL log"));
  FfrmRes->SetShowModified(false);
  FfrmRes->SetReadOnly(true);
  // The script's and the results' own Save keep their key in their menus
  // but leave it to Save Script: one key on two live commands would run
  // neither.
  for (TBaseEditFrame *frame : {static_cast<TBaseEditFrame *>(FfrmEdit), FfrmRes})
    if (QAction *own = frame->Action(QStringLiteral("sqlSaveToFile")))
      own->setShortcutContext(Qt::WidgetShortcut);
  FsmmResults = FfrmRes->smmEdit();
  FPages->addTab(tsScript, QStringLiteral("Script"));
  FPages->addTab(FfrmRes, QStringLiteral("Results"));
  FPages->setTabVisible(1, false);
  connect(FtlMessages, &QTreeView::clicked, this, [this](const QModelIndex &i) {
    if (FMessages->item(i.row(), mcSql)->text().isEmpty() && FParserUpdated)
      SelectStatement(FMessages->item(i.row(), mcStatement)->data().toInt());
  });
  // a row of a file run shows its statement; any other goes to the editor
  connect(FtlMessages, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
    const QString sql = FMessages->item(i.row(), mcSql)->text();
    if (sql.isEmpty()) {
      FsmmEdit->setFocus();
      return;
    }
    ShowScriptError(sql, FMessages->item(i.row(), mcMessage)->text(), ManagerDatabase(),
                    FMessages->item(i.row(), mcStrPos)->text().toLongLong(), this);
  });

  // Status bar: 0 the frame's macro state, 1 to 5 the frame's caret and
  // state texts, 6 the window's texts, 7 the progress bar.
  FstScript = new TStatusBar;
  FstScript->setObjectName(QStringLiteral("stScript"));
  FstScript->SetPanelCount(8);
  const int widths[] = {70, 100, 80, 80, 80, 150, -1, 160};
  for (int i = 0; i < 8; ++i)
    FstScript->SetPanelWidth(i, widths[i]);
  FpbProgress = new QProgressBar;
  FpbProgress->setObjectName(QStringLiteral("pbProgress"));
  FpbProgress->setToolTip(QStringLiteral("Parsing Progress"));
  FfrmEdit->SetStatus(FstScript);
  FfrmEdit->SetProgress(FpbProgress);
  ShowProgress(false);

  auto *work = new QVBoxLayout(WorkArea());
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  work->addWidget(FPages, 1);
  work->addWidget(FstScript);

  // Navigation bar: destination, general items, the statement tree.
  ngDatabase()->SetCaption(QStringLiteral("Destination"));
  auto *pickers = new QWidget;
  auto *pickLayout = new QVBoxLayout(pickers);
  pickLayout->setContentsMargins(4, 4, 4, 4);
  FicbHosts = new QComboBox;
  FicbHosts->setObjectName(QStringLiteral("icbHosts"));
  FicbHosts->setAccessibleName(QStringLiteral("Host"));
  FicbDatabases = new QComboBox;
  FicbDatabases->setObjectName(QStringLiteral("icbDatabases"));
  FicbDatabases->setAccessibleName(QStringLiteral("Database"));
  pickLayout->addWidget(FicbHosts);
  pickLayout->addWidget(FicbDatabases);
  ngDatabase()->ClearLinks();
  ngDatabase()->SetControl(pickers);
  connect(FicbHosts, &QComboBox::activated, this, [this] {
    if (FHostChanging)
      return;
    FFullHostName = FicbHosts->currentText();
    SetManagerDatabase(nullptr);
    FTimerChange->start();
  });
  connect(FicbDatabases, &QComboBox::activated, this, [this](int i) {
    if (FHostChanging)
      return;
    SetManagerDatabase(static_cast<TManagerDatabase *>(FicbDatabases->itemData(i).value<void *>()));
    FTimerChange->start();
  });
  FngGeneral = NavBar()->AddGroup(QStringLiteral("General"), QStringLiteral("ngGeneral"));
  for (const char *name : {"aExecute", "aExecuteFromFile", "aNew", "aOpen", "aSave", "aSaveAs",
                           "aViewExplorer", "aResults", "aCancelExecution"}) {
    QAction *a = Action(QString::fromLatin1(name));
    TNavBarItem *item = NavBar()->CreateItem(LowerCaseOutsideQuotes(a->text()),
                                             QStringLiteral("nbi") + QLatin1String(name + 1));
    item->SetAction(a);
    FngGeneral->CreateLink(item);
  }
  FngGeneral->CreateLink(nbiShowOptions());
  FngGeneral->CreateLink(nbiDefaultSize2());
  FnbiCodeFeatures = NavBar()->CreateItem(QString(), QStringLiteral("nbiDisableAllCodeFeatures"));
  FnbiCodeFeatures->SetAction(codeFeatures);
  FngGeneral->CreateLink(FnbiCodeFeatures);
  FngExplorer = NavBar()->AddGroup(QStringLiteral("Explorer"), QStringLiteral("ngExplorer"));
  FTree = new TScriptTreeModel(this);
  FtlExplorer = new QTreeView;
  FtlExplorer->setObjectName(QStringLiteral("tlExplorer"));
  FtlExplorer->setHeaderHidden(true);
  FtlExplorer->setModel(FTree);
  FtlExplorer->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FtlExplorer->setItemDelegate(new TExplorerDelegate(FtlExplorer));
  // a leaf's double click or Enter goes to its statement in the editor
  connect(FtlExplorer, &QTreeView::activated, this, [this](const QModelIndex &i) {
    if (!FTree->hasChildren(i) && FPages->currentIndex() == 0)
      FsmmEdit->setFocus();
  });
  FngExplorer->SetControl(FtlExplorer);
  FngExplorer->SetClientHeight(320);
  connect(FtlExplorer, &QTreeView::clicked, this, [this](const QModelIndex &i) {
    const int index = TScriptTreeModel::StatementIndex(FTree->itemFromIndex(i));
    if (index >= 0 && FParserUpdated)
      SelectStatement(index);
  });
  connect(results, &QAction::toggled, this, [this](bool on) {
    FPages->setTabVisible(1, on);
    Action(QStringLiteral("aResults"))
        ->setText(on ? QStringLiteral("Disable Result Log") : QStringLiteral("Enable Result Log"));
    UpdateScriptActions();
  });

  // Toolbar.
  TBarManager *bm = CreateBarManager();
  FToolBar = bm->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tools"));
  bool group = false;
  // the destination: hosts and their connected databases
  // Made by the manager, which then knows it by name: a stored or reset
  // layout finds it there.
  FbtvDatabases = bm->CreateTreeCombo(QStringLiteral("btvDatabases"));
  FbtvDatabases->SetCaption(QStringLiteral("Databases"));
  FbtvDatabases->SetWidth(300);
  FbtvDatabases->OnChange = [this](TBarControlItem *) { DatabaseTreeChosen(); };
  for (const char *name :
       {"aNew", "aOpen", "aSave", "|", "aExecuteFromFile", "aExecute", "aCancelExecution", "|",
        "btvDatabases", "|", "aViewExplorer", "aResults", "aDisableAllCodeFeatures"}) {
    if (*name == '|') {
      group = true;
      continue;
    }
    if (*name == 'b') {
      FToolBar->ItemLinks()->Add(FbtvDatabases, group);
      group = false;
      continue;
    }
    TBarButton *b = bm->CreateActionButton(Action(QString::fromLatin1(name)));
    b->setObjectName(QStringLiteral("bb") + QLatin1String(name + 1));
    FToolBar->ItemLinks()->Add(b, group);
    group = false;
  }
  TBarButton *defaultSize = bm->CreateActionButton(aDefaultSize());
  defaultSize->setObjectName(QStringLiteral("bbDefaultSize"));
  FToolBar->ItemLinks()->Add(defaultSize, true);
  // Open drops down the reopen menu: open, run a file, the recent files.
  FpmReopenScripts = new TBarPopupMenu(bm);
  FpmReopenScripts->setObjectName(QStringLiteral("pmReopenScripts"));
  FpmReopenScripts->ItemLinks()->Add(bm->CreateActionButton(Action(QStringLiteral("aOpen"))));
  FpmReopenScripts->ItemLinks()->Add(
      bm->CreateActionButton(Action(QStringLiteral("aExecuteFromFile"))));
  FpmReopenScripts->OnPopup = [this](TBarPopupMenu *) { FillReopenMenu(); };
  // Save drops down the save menu, Execute the run menu.
  auto dropDown = [this, bm](const char *name, std::initializer_list<const char *> actions) {
    auto *menu = new TBarPopupMenu(bm);
    menu->setObjectName(QLatin1String(name));
    for (const char *action : actions)
      menu->ItemLinks()->Add(bm->CreateActionButton(Action(QLatin1String(action))));
    return menu;
  };
  FpmSaveScript = dropDown("pmSaveScript", {"aSave", "aSaveAs", "aSaveSharedScriptAs"});
  FpmRun = dropDown("pmRun", {"aExecuteSelected", "aExecuteUnderCursor", "aExecuteFromCursor"});
  const QHash<QString, TBarPopupMenu *> dropDowns = {{QStringLiteral("bbOpen"), FpmReopenScripts},
                                                     {QStringLiteral("bbSave"), FpmSaveScript},
                                                     {QStringLiteral("bbExecute"), FpmRun}};
  for (int i = 0; i < FToolBar->ItemLinks()->Count(); ++i)
    if (auto *button = qobject_cast<TBarButton *>(FToolBar->ItemLinks()->Items(i)->Item());
        button && dropDowns.contains(button->objectName())) {
      button->SetButtonStyle(TBarButton::bsDropDown);
      button->SetDropDownMenu(dropDowns.value(button->objectName()));
    }

  // Timers: parse after typing, resynchronise the pickers, the time-out.
  FTimer = new QTimer(this);
  FTimer->setSingleShot(true);
  FTimer->setInterval(3000);
  connect(FTimer, &QTimer::timeout, this, [this] { StartParsing(); });
  FTimerChange = new QTimer(this);
  FTimerChange->setSingleShot(true);
  FTimerChange->setInterval(30);
  connect(FTimerChange, &QTimer::timeout, this, [this] { FillPickers(); });
  FtiScriptTimeout = new QTimer(this);
  FtiScriptTimeout->setSingleShot(true);
  FtiScriptTimeout->setInterval(600000);
  connect(FtiScriptTimeout, &QTimer::timeout, this, [this] { Stop(); });

  FfrmEdit->OnChanging = [this](QObject *) { ScriptChanging(); };
  FfrmEdit->OnChange = [this](QObject *) { ScriptChanged(); };
  FfrmEdit->OnLoaded = [this](QObject *, bool loaded) { FileLoaded(loaded); };
  // A script of hundreds of megabytes opens without stopping the window.
  FfrmEdit->SetLoadIntoOwnDocument(true);
  FfrmEdit->OnCancel = [this](QObject *) {
    if (FScriptExecuting)
      CancelExecution();
  };
  FfrmEdit->frmWaiting()->SetStoppable(true);
  // The panel's Cancel stops a run, as Cancel Execution does; otherwise it
  // stops the frame's loading of a file, as before.
  FfrmEdit->frmWaiting()->OnCancel = [this](TWaitingFrame *) {
    if (FScriptExecuting)
      CancelExecution();
    else
      FfrmEdit->StopLoading();
  };
  // The frame saves through the window: its name, recent files and watch
  // follow; the save is offered only while there is something to save.
  FfrmEdit->OnExtraCommand = [this](int command, void *, bool &done) {
    if (command == 1002) {
      done = true;
      SaveScript();
    }
  };
  const TCommandEvent frameCheck = FsmmEdit->OnCheckCommand;
  FsmmEdit->OnCheckCommand = [this, frameCheck](int command, void *data) {
    if (!EditorCommandAllowed(command, Modified()))
      return false;
    return !frameCheck || frameCheck(command, data);
  };
  BuildEditorMenus();
  UpdateCodeFeaturesCaptions();
  setAcceptDrops(true);
  resize(900, 600);
  UpdateScriptActions();
}

QAction *TfmBaseSQLScript::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

TBaseSQLScriptOptions *TfmBaseSQLScript::ScriptOptions() const {
  if (TBaseAppSettings *settings = GetAppSettings())
    return settings->Tools()->SQLScript();
  if (!FOwnOptions) {
    auto *self = const_cast<TfmBaseSQLScript *>(this);
    self->FOwnOptions = std::make_unique<TBaseSQLScriptOptions>();
    self->FOwnOptions->Init();
  }
  return FOwnOptions.get();
}

static QString ScriptSettingsKey() {
  TBaseServer *server = GetServerKind();
  return (server ? server->GetToolFormsKey() : QStringLiteral("Software\\Tessaly")) +
         QStringLiteral("\\SQLScript");
}

QString TfmBaseSQLScript::GetSettingsKey() const {
  return ScriptSettingsKey();
}

void TfmBaseSQLScript::RefreshOptions() {
  TfmBaseChildWithNavBar::RefreshOptions();
  ShowExplorer(ScriptOptions()->ParseSQL());
  QAction *codeFeatures = Action(QStringLiteral("aDisableAllCodeFeatures"));
  if (codeFeatures->isChecked() != ScriptOptions()->DisableLexer())
    codeFeatures->setChecked(ScriptOptions()->DisableLexer());
}

void TfmBaseSQLScript::DoLoadSettings() {
  TfmBaseChildWithNavBar::DoLoadSettings();
  try {
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(GetSettingsKey()) && reg.ValueExists(QStringLiteral("LastDir")))
      FLastDir = reg.ReadString(QStringLiteral("LastDir"));
  } catch (const std::exception &) {
    // the folder is asked for again
  }
  FRecentFiles.Load(GetSettingsKey());
  ShowExplorer(ScriptOptions()->ParseSQL());
  Action(QStringLiteral("aDisableAllCodeFeatures"))->setChecked(ScriptOptions()->DisableLexer());
  try {
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(GetSettingsKey()) && reg.ValueExists(QStringLiteral("Results")))
      Action(QStringLiteral("aResults"))->setChecked(reg.ReadBool(QStringLiteral("Results")));
  } catch (const std::exception &) {
    // the log stays as it is
  }
}

void TfmBaseSQLScript::DoSaveSettings() {
  TfmBaseChildWithNavBar::DoSaveSettings();
  try {
    TRegistry reg;
    if (reg.OpenKey(GetSettingsKey(), true)) {
      reg.WriteString(QStringLiteral("LastDir"), FLastDir);
      reg.WriteBool(QStringLiteral("Results"), Action(QStringLiteral("aResults"))->isChecked());
    }
  } catch (const std::exception &) {
    // kept for the next close
  }
  FRecentFiles.Save(GetSettingsKey());
}

// ---------------------------------------------------------------------------
// State

void TfmBaseSQLScript::SetModified(bool value) {
  FScriptSaved = !value;
  FfrmEdit->SetModified(value);
  UpdateModifiedState();
}

bool TfmBaseSQLScript::CanExecute() const {
  return !FScriptExecuting && !FFileOpening;
}

void TfmBaseSQLScript::UpdateScriptActions() {
  const bool running = FScriptExecuting;
  // the statements of a run are read from the script while it goes: nothing
  // replaces it meanwhile
  Action(QStringLiteral("aNew"))->setEnabled(!running);
  Action(QStringLiteral("aOpen"))->setEnabled(!running);
  Action(QStringLiteral("aSave"))->setEnabled(!running && !FFileOpening && !FfrmEdit->IsSavingFile());
  const bool exec = CanExecute();
  Action(QStringLiteral("aExecute"))->setEnabled(exec);
  Action(QStringLiteral("aExecuteFromFile"))->setEnabled(exec);
  Action(QStringLiteral("aCancelExecution"))->setEnabled(running);
  const bool results = Action(QStringLiteral("aResults"))->isChecked();
  Action(QStringLiteral("aSaveResults"))->setEnabled(results);
  Action(QStringLiteral("aClearResults"))->setEnabled(results);
  const bool rows = FMessages->rowCount() > 0;
  Action(QStringLiteral("aCopyAll"))->setEnabled(rows);
  Action(QStringLiteral("aCopyCurrent"))->setEnabled(rows && FtlMessages->currentIndex().isValid());
  const bool cursor = exec && (!NeedsCompleteParse() || FParserUpdated) && FStatements->Count() > 0;
  Action(QStringLiteral("aExecuteUnderCursor"))->setEnabled(cursor);
  Action(QStringLiteral("aExecuteFromCursor"))->setEnabled(cursor);
  Action(QStringLiteral("aExecuteSelected"))->setEnabled(exec);
  FsmmEdit->setReadOnly(running);
}

void TfmBaseSQLScript::SetStatus(const QString &text) {
  FstScript->SetPanelText(6, text.section(u'\n', 0, 0));
}

QString TfmBaseSQLScript::StatusText() const {
  return FstScript->PanelText(6);
}

void TfmBaseSQLScript::ShowProgress(bool visible) {
  FstScript->SetPanelVisible(7, visible);
}

// The script's own load and save replace the frame's; Execute leads the
// editor's menu and the results' save and clear lead the Results menu.
void TfmBaseSQLScript::BuildEditorMenus() {
  QMenu *edit = FfrmEdit->PopupMenu();
  for (const char *name : {"sqlLoadFromFile", "sqlSaveToFile"})
    if (QAction *a = FfrmEdit->Action(QLatin1String(name)))
      edit->removeAction(a);
  auto lead = [](QMenu *menu, const QList<QAction *> &actions) {
    QAction *first = menu->actions().value(0);
    QAction *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(first, separator);
    menu->insertActions(separator, actions);
  };
  lead(edit, {Action(QStringLiteral("aExecute")), Action(QStringLiteral("aExecuteSelected")),
              Action(QStringLiteral("aExecuteUnderCursor")),
              Action(QStringLiteral("aExecuteFromCursor"))});
  lead(FfrmRes->PopupMenu(),
       {Action(QStringLiteral("aSaveResults")), Action(QStringLiteral("aClearResults"))});
}

QMessageBox::StandardButton TfmBaseSQLScript::Ask(const QString &text,
                                                  QMessageBox::StandardButtons buttons) {
  if (OnAsk)
    return OnAsk(text, buttons);
  return QMessageBox::question(this, windowTitle(), text, buttons);
}

void TfmBaseSQLScript::Inform(const QString &text) {
  if (OnAsk)
    OnAsk(text, QMessageBox::Ok);
  else
    MessageDlgEx(text, mtInformation, mbOKButton, 0);
}

void TfmBaseSQLScript::FormatCaption() {
  const int percent = FpbProgress->maximum() > 0
                          ? int(100 * qint64(FpbProgress->value()) / FpbProgress->maximum())
                          : 0;
  const TScriptCaption c =
      FormatScriptCaption(FileName(), FScriptExecuting, percent, 0, IsMdiChild());
  setWindowTitle(c.Window);
  FShortCaption = c.Short;
  FToolBar->SetCaption(c.Short);
  StartWatch();
}

// ---------------------------------------------------------------------------
// Database binding and pickers

TManagerDatabase *TfmBaseSQLScript::GetDefaultDatabase() const {
  TdmGlobal *dm = dmGlobal();
  return dm ? dm->CurrentDatabase() : nullptr;
}

void TfmBaseSQLScript::SetManagerDatabase(TManagerDatabase *database) {
  if (database == ManagerDatabase())
    return;
  TfmBaseChildWithNavBar::SetManagerDatabase(database);
  FfrmEdit->SetDatabase(database);
  FFullHostName = database ? GetDatabaseHostDisplayName(database) : FFullHostName;
  FtiScriptTimeout->setInterval(GetScriptTimeout());
  UpdateScriptActions();
  FTimerChange->start();
}

void TfmBaseSQLScript::ApplyDatabase(TManagerDatabase *database) {
  SetManagerDatabase(database);
  if (database)
    FFullHostName = GetDatabaseHostDisplayName(database);
  FTimerChange->start();
}

void TfmBaseSQLScript::FillPickers() {
  FHostChanging = true;
  FicbHosts->clear();
  FicbDatabases->clear();
  QStringList hosts;
  TMetaRepository *repository = MainRepository();
  if (repository)
    for (int i = 0; i < repository->Databases()->Count(); ++i) {
      const QString host = GetDatabaseHostDisplayName(repository->Databases()->GetItems(i));
      if (!hosts.contains(host, Qt::CaseInsensitive))
        hosts << host;
    }
  if (TManagerDatabase *db = ManagerDatabase()) {
    const QString host = GetDatabaseHostDisplayName(db);
    if (!hosts.contains(host, Qt::CaseInsensitive))
      hosts << host;
  }
  FicbHosts->addItems(hosts);
  FicbHosts->setCurrentIndex(
      qMax(0, hosts.indexOf(QRegularExpression(QRegularExpression::escape(FFullHostName),
                                               QRegularExpression::CaseInsensitiveOption))));
  FicbDatabases->addItem(QStringLiteral("(none)"), QVariant::fromValue<void *>(nullptr));
  auto addDb = [&](TManagerDatabase *db) {
    if (GetDatabaseHostDisplayName(db).compare(FicbHosts->currentText(), Qt::CaseInsensitive) == 0)
      FicbDatabases->addItem(db->Alias(), QVariant::fromValue<void *>(db));
  };
  if (repository)
    for (int i = 0; i < repository->Databases()->Count(); ++i)
      addDb(repository->Databases()->GetItems(i));
  if (ManagerDatabase() &&
      FicbDatabases->findData(QVariant::fromValue<void *>(ManagerDatabase())) < 0)
    addDb(ManagerDatabase());
  const int at = FicbDatabases->findData(QVariant::fromValue<void *>(ManagerDatabase()));
  FicbDatabases->setCurrentIndex(qMax(0, at));
  FillDatabaseTree(hosts);
  FHostChanging = false;
}

void TfmBaseSQLScript::FillDatabaseTree(const QStringList &hosts) {
  TTreeList *tree = FbtvDatabases->Tree();
  tree->BeginUpdate();
  tree->Clear();
  QList<TManagerDatabase *> databases;
  if (TMetaRepository *repository = MainRepository())
    for (int i = 0; i < repository->Databases()->Count(); ++i)
      databases << repository->Databases()->GetItems(i);
  if (ManagerDatabase() && !databases.contains(ManagerDatabase()))
    databases << ManagerDatabase();
  TTreeListNode *selected = nullptr;
  for (const QString &host : hosts) {
    TTreeListNode *hostNode = tree->Add();
    hostNode->SetText(host);
    if (host.compare(FFullHostName, Qt::CaseInsensitive) == 0)
      selected = hostNode;
    QList<TManagerDatabase *> connected;
    for (TManagerDatabase *db : databases)
      if (db->Active() && GetDatabaseHostDisplayName(db).compare(host, Qt::CaseInsensitive) == 0)
        connected << db;
    std::sort(connected.begin(), connected.end(),
              [](TManagerDatabase *a, TManagerDatabase *b) { return a->Alias() < b->Alias(); });
    for (TManagerDatabase *db : connected) {
      TTreeListNode *node = hostNode->AddChild();
      node->SetText(db->Alias());
      node->SetData(QVariant::fromValue<void *>(db));
      if (db == ManagerDatabase())
        selected = node;
    }
  }
  tree->EndUpdate();
  tree->expandAll();
  if (selected)
    tree->SetFocusedNode(selected);
  FbtvDatabases->SetText(selected ? selected->Text() : QString());
}

void TfmBaseSQLScript::DatabaseTreeChosen() {
  if (FHostChanging)
    return;
  TTreeList *tree = FbtvDatabases->Tree();
  TTreeListNode *node = tree->FocusedNode();
  if (!node)
    node = tree->Count() ? tree->Items(0) : nullptr;
  if (!node)
    return;
  if (node->Parent() && node->Parent() != tree->Root()) {
    SetManagerDatabase(static_cast<TManagerDatabase *>(node->Data().value<void *>()));
  } else {
    SetManagerDatabase(nullptr);
    FFullHostName = node->Text();
  }
  FTimerChange->start();
}

void TfmBaseSQLScript::UpdateCodeFeaturesCaptions() {
  const bool off = Action(QStringLiteral("aDisableAllCodeFeatures"))->isChecked();
  QAction *a = Action(QStringLiteral("aDisableAllCodeFeatures"));
  a->setText(off ? GetMessageString(QStringLiteral("sEnableAllCodeFeaturesC"),
                                    QStringLiteral("Enable All Code Features"))
                 : GetMessageString(QStringLiteral("sDisableAllCodeFeaturesC"),
                                    QStringLiteral("Disable All Code Features")));
  a->setToolTip(a->text());
  FnbiCodeFeatures->SetCaption(off ? GetMessageString(QStringLiteral("sEnableAllCodeFeatures"),
                                                      QStringLiteral("Enable all code features"))
                                   : GetMessageString(QStringLiteral("sDisableAllCodeFeatures"),
                                                      QStringLiteral("Disable all code features")));
}

// ---------------------------------------------------------------------------
// Editing and parsing

void TfmBaseSQLScript::ScriptChanging() {
  FParserUpdated = false;
  ++FEditCount;
}

void TfmBaseSQLScript::ScriptChanged() {
  if (FSettingText || FFileOpening)
    return;
  SetModified(true);
  FTimer->start();
}

void TfmBaseSQLScript::SetScriptText(const QString &text) {
  FSettingText = true;
  FsmmEdit->SetText(text);
  FSettingText = false;
  // the statements known are the old text's: a run from the caret waits for
  // the new parse
  FParserUpdated = false;
  ++FEditCount;
  FTimer->start();
}

void TfmBaseSQLScript::StartParsing() {
  if (FParserUpdated)
    return;
  if (FParserThread) {
    if (FFillTreeThread)
      FFillTreeThread->CancelWork();
    FParserThread->CancelWork();
    FStatements->Clear();
    FParsedNoBackslashEscapes = NoBackslashEscapes();
    FParserThread->SetNoBackslashEscapes(FParsedNoBackslashEscapes);
    FParserThread->SetSourceText(FsmmEdit->Text());
    FParsedEditCount = FEditCount;
    FParserThread->RestartWork();
  } else {
    FParserThread.reset(CreateParserThread());
    FParsedNoBackslashEscapes = NoBackslashEscapes();
    FParserThread->SetNoBackslashEscapes(FParsedNoBackslashEscapes);
    FParserThread->SetSourceText(FsmmEdit->Text());
    FParsedEditCount = FEditCount;
    FParserThread->start();
  }
  // the colouring reads the strings as the parse does
  FsmmEdit->SetNoBackslashEscapes(FParsedNoBackslashEscapes);
  FParserThread->SetNotifyProgress(true);
  MarkParseStart();
  FRunSinceParseStart = false;
  if (FExplorerShown && ScriptOptions()->ParseSQL())
    StartTreeFill();
}

void TfmBaseSQLScript::ShowExplorer(bool on) {
  if (on == FExplorerShown)
    return;
  FExplorerShown = on;
  ScriptOptions()->SetParseSQL(on);
  FngExplorer->SetVisible(on);
  QAction *explorer = Action(QStringLiteral("aViewExplorer"));
  explorer->setText(on ? QStringLiteral("Hide Explorer") : QStringLiteral("Show Explorer"));
  explorer->setToolTip(explorer->text());
  if (on)
    FTimer->start();
}

void TfmBaseSQLScript::StartTreeFill() {
  if (!FngExplorer->Visible())
    return;
  if (FFillTreeThread) {
    FFillTreeThread->CancelWork();
    FFillTreeThread->RestartWork();
  } else {
    FFillTreeThread.reset(CreateFillTreeThread());
    FFillTreeThread->start();
  }
}

void TfmBaseSQLScript::SelectStatement(int index) {
  const auto statement = FStatements->Items(index);
  if (!statement)
    return;
  FPages->setCurrentIndex(0);
  const TTextRange range = StatementSelection(FsmmEdit->Text(), *statement);
  // The caret stands at the statement's start, and the whole statement is
  // in view: with the caret at its end the editor scrolled only as far as
  // the line after it, which hid a statement above the view.
  FsmmEdit->SetSel(int(range.End), int(range.Start));
  const int first = FsmmEdit->LineOfPos(int(range.Start));
  int last = FsmmEdit->LineOfPos(int(range.End));
  if (last > first && FsmmEdit->PosOfLine(last) == int(range.End))
    --last; // the selection ends with the line feed of the line before
  const auto show = [this, first, last] {
    FsmmEdit->SetFirstVisibleLine(
        StatementTopLine(first, last, FsmmEdit->FirstVisibleLine(), FsmmEdit->VisibleLineCount()));
  };
  show();
  // once more when the layout is done: the message list that the run's
  // first message opened takes lines from the editor
  QTimer::singleShot(0, FsmmEdit, show);
}

// ---------------------------------------------------------------------------
// Running

void TfmBaseSQLScript::RunFromEditor(TExecutionMode mode) {
  if (FFileOpening || FsmmEdit->Text().isEmpty() || !CanExecute())
    return;
  FExecutingFromFile = false;
  FExecutionMode = mode;
  // a database of the other notation since the last parse cuts the text
  // elsewhere
  if (FParserThread && NoBackslashEscapes() != FParsedNoBackslashEscapes)
    FParserUpdated = false;
  if (FTimer->isActive() || !FParserUpdated) {
    FTimer->stop();
    StartParsing();
  }
  StartExecution();
}

void TfmBaseSQLScript::StartExecution() {
  FBatchThread.reset(CreateBatchThread());
  if (!FBatchThread->SetDatabase(ManagerDatabase())) {
    FBatchThread.reset();
    UpdateScriptActions();
    return;
  }
  TScriptRunRequest request;
  request.Mode = FExecutionMode;
  request.FromFile = FExecutingFromFile;
  if (!FExecutingFromFile) {
    request.Text = FsmmEdit->Text();
    request.SelStart = FsmmEdit->SelStart();
    request.SelLength = FsmmEdit->SelLength();
    request.Caret = FsmmEdit->CaretPos();
  }
  request.FileName = FExecutingFromFile ? FFileNameToRun : QString();
  FBatchThread->SetRequest(request);
  FBatchThread->SetOptions(ScriptOptions()->BatchOptions());
  FBatchThread->SetKeepLog(Action(QStringLiteral("aResults"))->isChecked());
  PrepareBatchThread(*FBatchThread);
  BeforeExecution();
  FBatchThread->start();
}

void TfmBaseSQLScript::BeforeExecution() {
  FScriptExecuting = true;
  FRunSinceParseStart = true;
  FHadErrors = false;
  FIsStop = false;
  const bool keep = !FExecutingFromFile &&
                    (FExecutionMode == emSelected || FExecutionMode == emUnderCursor) &&
                    ScriptOptions()->NotClearErrorsOnExecSelText();
  if (!keep) {
    FMessages->removeRows(0, FMessages->rowCount());
    FtlMessages->hide();
  }
  // The run's panel with Cancel stands over the script until the end.
  FfrmEdit->frmWaiting()->Start();
  UpdateScriptActions();
  if (FExecutionMode == emAll || FExecutionMode == emFromCursor) {
    FResults.Clear();
    FsmmResults->SetText(QString());
  }
  if (FParserThread)
    FParserThread->SetNotifyProgress(false);
  FTimeStartBatch.start();
}

void TfmBaseSQLScript::AddMessageRow(const TBatchErrorData &data) {
  SetStatus(QString());
  FtlMessages->show();
  FHadErrors = true;
  auto *number = new QStandardItem(QString::number(data.StmtIndex + 1));
  number->setData(data.StmtIndex);
  QList<QStandardItem *> row{number, new QStandardItem(data.ErrorMsg), new QStandardItem,
                             new QStandardItem};
  if (FExecutingFromFile) {
    if (FMessages->rowCount() < MaxSqlRows)
      row[mcSql]->setText(data.StmtSql);
    if (data.Stmt)
      row[mcStrPos]->setText(QString::number(data.Stmt->SourceBeginPos()));
  }
  FMessages->appendRow(row);
}

void TfmBaseSQLScript::AppendResults(const TScriptLog *log) {
  if (!log || !Action(QStringLiteral("aResults"))->isChecked())
    return;
  const QStringList added = FResults.Append(*log);
  if (added.isEmpty())
    return;
  FsmmResults->setReadOnly(false);
  FsmmResults->append((FsmmResults->text().isEmpty() ? QString() : QStringLiteral("\n")) +
                      added.join(u'\n'));
  FsmmResults->setReadOnly(true);
}

bool TfmBaseSQLScript::event(QEvent *e) {
  if (e->type() == TScriptThreadEvent::EventType()) {
    HandleThreadNotice(*static_cast<TScriptThreadEvent *>(e));
    return true;
  }
  return TfmBaseChildWithNavBar::event(e);
}

void TfmBaseSQLScript::HandleThreadNotice(TScriptThreadEvent &notice) {
  TScriptThreadData *data = notice.Data();
  const bool notify = FParserThread && FParserThread->NotifyProgress();
  switch (notice.Code()) {
  case snParseBegin:
    if (notify && !FScriptExecuting) {
      FpbProgress->setValue(0);
      ShowProgress(true);
    }
    if (!FRunSinceParseStart)
      SetStatus(QStringLiteral("Parsing script..."));
    break;
  case snParseSize:
    if (auto *d = dynamic_cast<TThreadCountData *>(data); d && notify && !FScriptExecuting)
      FpbProgress->setMaximum(int(qMin<qint64>(d->Size, INT_MAX)));
    break;
  case snParsePosition:
    if (auto *d = dynamic_cast<TParserPositionData *>(data); d && notify && !FScriptExecuting)
      FpbProgress->setValue(int(qMin<qint64>(d->Position, FpbProgress->maximum())));
    break;
  case snParseEnd:
    AfterParse();
    if (notify && !FScriptExecuting)
      ShowProgress(false);
    // only a pass over the current text completes the list
    if (FParsedEditCount == FEditCount)
      FParserUpdated = true;
    if (!FRunSinceParseStart)
      SetStatus(FormatResultStatus(QStringLiteral("Parsed"), FTimeStartParser.elapsed()));
    UpdateScriptActions();
    break;
  case snFillBegin:
    FtlExplorer->setUpdatesEnabled(false);
    FTree->clear();
    break;
  case snFillPosition:
    break;
  case snFillEnd:
    FtlExplorer->expandToDepth(0);
    FtlExplorer->setUpdatesEnabled(true);
    break;
  case snRunBegin:
    FpbProgress->setValue(0);
    ShowProgress(true);
    FormatCaption();
    FtiScriptTimeout->start(GetScriptTimeout());
    break;
  case snRunMessage:
    if (auto *d = dynamic_cast<TBatchMessageData *>(data))
      SetStatus(d->Message);
    break;
  case snRunSize:
    if (auto *d = dynamic_cast<TThreadCountData *>(data))
      FpbProgress->setMaximum(int(qMin<qint64>(d->Size, INT_MAX)));
    break;
  case snRunPosition:
    if (auto *d = dynamic_cast<TBatchPositionData *>(data)) {
      FpbProgress->setValue(int(qMin<qint64>(d->Position, FpbProgress->maximum())));
      FormatCaption();
      QString text = d->Stmt ? GetRunningStatusText(*d->Stmt) : QString();
      if (text.isEmpty())
        text = ScriptStatusFromSql(d->StmtSql.trimmed());
      const bool withCount = !FExecutingFromFile && FParserUpdated && FExecutionMode == emAll &&
                             d->StmtIndex < FStatements->Count();
      const QString status =
          FormatRunningStatus(text, d->StmtIndex, FStatements->Count(), withCount);
      SetStatus(status);
      if (FfrmEdit->frmWaiting()->Started())
        FfrmEdit->frmWaiting()->Start(status);
      AppendResults(d->Log.get());
    }
    FtiScriptTimeout->start(GetScriptTimeout());
    break;
  case snRunError:
    if (auto *d = dynamic_cast<TBatchErrorData *>(data))
      AddMessageRow(*d);
    break;
  case snRunEnd: {
    FpbProgress->setValue(FpbProgress->maximum());
    ShowProgress(false);
    auto *d = dynamic_cast<TBatchFinishData *>(data);
    if (d)
      AppendResults(d->Log.get());
    FtiScriptTimeout->stop();
    EndOfRun(d ? d->StmtIndex : -1);
    break;
  }
  default:
    break;
  }
}

void TfmBaseSQLScript::EndOfRun(int statementIndex) {
  // The run's time: the box that tells of its end does not count.
  const qint64 took = FTimeStartBatch.elapsed();
  FResults.CloseFile();
  FScriptExecuting = false;
  FfrmEdit->frmWaiting()->Stop();
  // the caption loses its percentage before anything is said of the end
  FormatCaption();
  const QString result = FHadErrors ? QStringLiteral("Done with errors")
                         : FIsStop  ? QStringLiteral("Interrupted by user!")
                                    : QStringLiteral("Done");
  UpdateScriptActions();
  const bool skipErrors = ScriptOptions()->BatchOptions().Contains(bsoSkipErroneous);
  if (skipErrors || !FHadErrors) {
    if (!ScriptOptions()->MsgWhenDone())
      QApplication::beep();
    else if (OnAsk)
      OnAsk(result, QMessageBox::Ok);
    else {
      QMessageBox box(QMessageBox::Information, windowTitle(), result, QMessageBox::Ok, this);
      box.setCheckBox(new QCheckBox(QStringLiteral("Don't show this message")));
      box.exec();
      if (box.checkBox()->isChecked())
        ScriptOptions()->SetMsgWhenDone(false);
    }
  }
  if (!FExecutingFromFile && SelectLastStatementWhenDone() && statementIndex >= 0)
    SelectStatement(statementIndex);
  std::unique_ptr<TBatchThread> thread = std::move(FBatchThread);
  QSet<int> touched;
  if (thread) {
    thread->wait();
    UnregisterDroppedDatabases(*thread);
    AfterExecution(thread->Repository(), thread->Database());
    for (const int kind : thread->ExecutedStatementTypes())
      if (const int type = StatementObjectType(kind); type >= 0)
        touched.insert(type);
  }
  thread.reset();
  // the explorer shows what the run made, changed or dropped in the
  // window's database
  if (ManagerDatabase() && FrameExplorerLinks().RefreshObjects)
    for (const int type : std::as_const(touched))
      FrameExplorerLinks().RefreshObjects(type, ManagerDatabase());
  FormatCaption();
  SetStatus(FormatResultStatus(result, took));
  // the file changed on disk while the run went
  if (FFileChanged && isActiveWindow())
    SetFileChanged(true);
}

void TfmBaseSQLScript::AfterExecution(TMetaRepository *repository,
                                      const TManagerDatabase *runDatabase) {
  TMetaRepository *registered = MainRepository();
  if (!repository || !registered || !RegisterNewDatabases())
    return;
  QStringList aliases;
  for (int i = 0; i < repository->Databases()->Count(); ++i) {
    TManagerDatabase *db = repository->Databases()->GetItems(i);
    // The run's copy of the window's database is none the script made, also
    // when the script dropped it and its registration went with it.
    if (db != runDatabase && !db->Erroneous() && !db->Name().isEmpty() &&
        !registered->Databases()->FindByAlias(db->Alias(), true))
      aliases << db->Alias();
  }
  if (aliases.isEmpty())
    return;
  SelectDatabasesToRegister(aliases, this);
  for (const QString &alias : aliases) {
    TManagerDatabase *made = repository->Databases()->FindByAlias(alias, true);
    if (!made)
      continue;
    // The explorer shows the new registration and stores it with the others.
    if (FrameExplorerLinks().RegisterNewDatabase) {
      FrameExplorerLinks().RegisterNewDatabase(made, false);
      continue;
    }
    TManagerDatabase *copy = registered->RegisterDatabase();
    copy->AssignProperties(made);
    copy->AssignRegistryProperties(made);
  }
}

void TfmBaseSQLScript::DatabaseDropped(TMetaDatabase *database) {
  TManagerDatabase *registered = FindDroppedRegistration(MainRepository(), database);
  if (!registered)
    return;
  // Unregistered once the run has ended: the run's own session of it holds
  // the registration until then.
  if (!FDroppedRegistrations.contains(registered))
    FDroppedRegistrations << registered;
}

void TfmBaseSQLScript::UnregisterDroppedDatabases(const TBatchThread &thread) {
  const QList<QPointer<TManagerDatabase>> dropped = std::exchange(FDroppedRegistrations, {});
  TBaseServer *kind = GetServerKind();
  for (TManagerDatabase *registered : dropped) {
    // a database the run made again (a dump that drops and creates its
    // database) keeps its registration
    if (!registered || thread.CreatedAfterItsDrop(registered->Name()))
      continue;
    if (registered == ManagerDatabase())
      SetManagerDatabase(nullptr);
    // The explorer closes it, takes its nodes away and stores the
    // registrations without it; deleted here alone, its nodes stayed in the
    // tree and the stored registration came back at the next start.
    if (kind && kind->Links().UnregisterDatabase) {
      kind->Links().UnregisterDatabase(registered, false);
    } else {
      registered->Disconnect();
      delete registered;
    }
  }
  FTimerChange->start();
}

void TfmBaseSQLScript::CancelExecution() {
  if (!FBatchThread)
    return;
  AskToStop();
}

bool TfmBaseSQLScript::AskToStop() {
  // No further statement starts while the question is open.
  if (FBatchThread)
    FBatchThread->PauseWork();
  if (Ask(QStringLiteral("Cancel execution?"), QMessageBox::Ok | QMessageBox::Cancel) ==
      QMessageBox::Ok) {
    Stop();
    return true;
  }
  if (FBatchThread)
    FBatchThread->ResumeWork();
  return false;
}

void TfmBaseSQLScript::Stop() {
  FtiScriptTimeout->stop();
  if (!FBatchThread)
    return;
  FIsStop = true;
  StopBatchThread(*FBatchThread, [this] { KillRunningStatement(); });
}

// ---------------------------------------------------------------------------
// Files

QString TfmBaseSQLScript::ScriptFolder() const {
  if (TManagerDatabase *db = ManagerDatabase()) {
    const QString dir = db->property("ScriptDir").toString();
    if (!dir.isEmpty())
      return dir;
  }
  return FLastDir;
}

void TfmBaseSQLScript::RememberFolder(const QString &folder) {
  FLastDir = folder;
}

bool TfmBaseSQLScript::AskToSave() {
  if (!Modified())
    return true;
  raise();
  switch (Ask(QStringLiteral("Save changes?"),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
  case QMessageBox::Yes:
    return SaveScript();
  case QMessageBox::No:
    return true;
  default:
    return false;
  }
}

void TfmBaseSQLScript::NewScript() {
  if (FScriptExecuting || !AskToSave())
    return;
  if (FFileOpening)
    FfrmEdit->StopLoading();
  WaitForFile();
  if (FFillTreeThread)
    FFillTreeThread->CancelWork();
  if (FParserThread)
    FParserThread->CancelWork();
  FFileName.clear();
  FConsiderAsNewFile = false;
  SetScriptText(QString());
  FMessages->removeRows(0, FMessages->rowCount());
  FtlMessages->hide();
  FTree->clear();
  SetModified(false);
  FParserUpdated = true;
  FStatements->Clear();
  FReadChangeThread.reset();
  FormatCaption();
}

namespace {

// Whether a script file can be read; says so when it cannot.
bool CheckScriptFile(const QString &fileName) {
  const QFileInfo info(fileName);
  if (info.isFile() && info.isReadable())
    return true;
  ShowErrorBox(QStringLiteral("Cannot open the file '%1'.").arg(fileName));
  return false;
}

} // namespace

bool TfmBaseSQLScript::SetFileName(const QString &value, TCharsetType charset,
                                   bool considerAsNewFile, bool modified) {
  // A run reads its statements from the script until it ends.
  if (FScriptExecuting || !CheckScriptFile(value))
    return false;
  if (FFileOpening)
    FfrmEdit->StopLoading();
  if (FFillTreeThread)
    FFillTreeThread->CancelWork();
  if (FParserThread)
    FParserThread->CancelWork();
  // The editor frame's loader reads and decodes the file in its thread with
  // progress and Stop; FileLoaded takes the result.
  FFileOpening = true;
  FLoadingFileName = value;
  FLoadingAsNewFile = considerAsNewFile;
  FLoadingModified = modified;
  SetStatus(QStringLiteral("Loading script from file..."));
  UpdateScriptActions();
  QString name = value;
  FfrmEdit->LoadFromFile(name, false, QString(), charset);
  return true;
}

void TfmBaseSQLScript::FileLoaded(bool loaded) {
  if (!FFileOpening)
    return;
  FFileOpening = false;
  const QString name = FLoadingFileName;
  FLoadingFileName.clear();
  if (loaded) {
    FFileName = name;
    FConsiderAsNewFile = FLoadingAsNewFile;
    FMessages->removeRows(0, FMessages->rowCount());
    SetModified(FLoadingModified);
    FRecentFiles.Add(name);
    RememberFolder(QFileInfo(name).absolutePath());
    FReadChangeThread.reset();
    FParserUpdated = false;
    ++FEditCount;
    FTimer->start();
    SetStatus(QString());
  } else if (!FfrmEdit->LoadStopped()) {
    // the script the window held stays; the frame told a read error
    if (!FfrmEdit->ErrorOnLoading() && !FfrmEdit->LoadChoiceCancelled())
      ShowErrorBox(
          QStringLiteral("The character set of the file '%1' cannot be detected.").arg(name));
    SetStatus(QString());
    FParserUpdated = false;
    FTimer->start();
  } else {
    // stopped by the user: an empty script, ready for the next
    FFileName.clear();
    FConsiderAsNewFile = false;
    SetScriptText(QString());
    FStatements->Clear();
    FTree->clear();
    SetModified(false);
    FReadChangeThread.reset();
  }
  UpdateScriptActions();
  FormatCaption();
}

void TfmBaseSQLScript::WaitForFile() {
  while (FFileOpening) {
    FfrmEdit->WaitForLoader();
    QCoreApplication::sendPostedEvents(FfrmEdit);
    if (FFileOpening)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void TfmBaseSQLScript::OpenScript() {
  if (!AskToSave())
    return;
  const QString name = QFileDialog::getOpenFileName(
      this, QString(), ScriptFolder(),
      QStringLiteral("SQL scripts (*.sql);;Text files (*.txt);;All files (*)"));
  if (!name.isEmpty())
    SetFileName(name);
}

void TfmBaseSQLScript::FillReopenMenu() {
  TBarItemLinks *links = FpmReopenScripts->ItemLinks();
  while (links->Count() > FirstRecentFileMenuIndex) {
    TBarItem *old = links->Items(links->Count() - 1)->Item();
    links->Delete(links->Count() - 1);
    old->deleteLater();
  }
  for (const QString &file : FRecentFiles.Files()) {
    TBarButton *item = FpmReopenScripts->BarManager()->CreateButton(QString(), file);
    if (file == FFileName)
      item->SetImageIndex(21); // the current script
    item->OnClick = [this, file](TBarItem *) {
      try {
        ReopenScript(file);
      } catch (const Exception &e) {
        ShowErrorBox(e.Message());
      }
    };
    links->Add(item, links->Count() == FirstRecentFileMenuIndex);
  }
  FpmReopenScripts->RebuildMenu();
}

void TfmBaseSQLScript::ReopenScript(const QString &fileName) {
  if (FScriptExecuting || !AskToSave())
    return;
  if (!QFileInfo::exists(fileName))
    throw Exception(QStringLiteral("The file '%1' does not exist.").arg(fileName));
  SetFileName(fileName);
}

void TfmBaseSQLScript::FileRenamed(const QString &fileName) {
  if (FFileOpening) {
    // the file is read already open; its name follows when the text is in
    FLoadingFileName = fileName;
    return;
  }
  FFileName = fileName;
  FRecentFiles.Add(fileName);
  FormatCaption();
  StartWatch();
}

void TfmBaseSQLScript::FileDropped() {
  FFileName.clear();
  FConsiderAsNewFile = false;
  FFileChanged = false;
  StartWatch();
  FormatCaption();
}

bool TfmBaseSQLScript::SaveScriptAs(const QString &fileName) {
  // in the code page the script was loaded or last saved in
  QString name = fileName;
  return OwnWrite([&] { return FfrmEdit->SaveToFile(name, false, ScriptFolder()); }) &&
         ScriptSaved(name);
}

bool TfmBaseSQLScript::OwnWrite(const std::function<bool()> &write) {
  // The save runs in a thread while the window takes its events, so the
  // watch can report the write before the window has seen it end.
  // A change seen while the save dialog was up and then cancelled is
  // another program's.
  const bool before = FOwnWrite;
  FOwnWrite = true;
  FChangedInOwnWrite = false;
  const bool done = write();
  FOwnWrite = before;
  if (!done && FChangedInOwnWrite)
    WatchReported();
  FChangedInOwnWrite = false;
  return done;
}

bool TfmBaseSQLScript::ScriptSaved(const QString &fileName) {
  FFileName = fileName;
  FConsiderAsNewFile = false;
  SetModified(false);
  FRecentFiles.Add(fileName);
  FormatCaption();
  // the window's own write is the state the watch knows
  if (FReadChangeThread)
    FReadChangeThread->Remember();
  return true;
}

bool TfmBaseSQLScript::SaveScript() {
  const QString name = FileName().trimmed();
  if (name.isEmpty())
    return SaveScriptAsDialog();
  return SaveScriptAs(name);
}

bool TfmBaseSQLScript::SaveScriptAsDialog() {
  const QString proposed =
      FileName().isEmpty()
          ? QDir(ScriptFolder()).filePath(ProposedScriptName(*FTree) + QStringLiteral(".sql"))
          : FileName();
  // the frame's dialog chooses the name and the code page
  QString name = proposed;
  if (!OwnWrite([&] { return FfrmEdit->SaveToFile(name, true, ScriptFolder()); }))
    return false;
  RememberFolder(QFileInfo(name).absolutePath());
  return ScriptSaved(name);
}

void TfmBaseSQLScript::ExecuteFile(const QString &fileName, const QString &resultsFile) {
  if (!CanExecute())
    return;
  FResults.CloseFile();
  if (!resultsFile.isEmpty() && !FResults.OpenFile(resultsFile))
    ShowErrorBox(QStringLiteral("Cannot write the file '%1'.").arg(resultsFile));
  FFileNameToRun = fileName;
  FExecutingFromFile = true;
  FExecutionMode = emAll;
  StartExecution();
}

void TfmBaseSQLScript::ExecuteFromFileDialog() {
  const QString name = QFileDialog::getOpenFileName(
      this, QString(), ScriptFolder(),
      QStringLiteral("SQL scripts (*.sql);;Text files (*.txt);;All files (*)"));
  if (name.isEmpty())
    return;
  RememberFolder(QFileInfo(name).absolutePath());
  QString results;
  if (Action(QStringLiteral("aResults"))->isChecked() &&
      Ask(QStringLiteral("Save results to text file?"), QMessageBox::Yes | QMessageBox::No) ==
          QMessageBox::Yes)
    results = QFileDialog::getSaveFileName(this, QString(), ScriptFolder(),
                                           QStringLiteral("Text files (*.txt)"));
  ExecuteFile(name, results);
}

bool TfmBaseSQLScript::ChooseFileCharset(TStream *stream, TManagerDatabase *database,
                                         TCharsetType &charset) {
  // A file whose encoding shows (a byte-order mark, UTF-8, UTF-16) runs
  // without a question; for any other the user chooses.
  // Any 8-bit code page reads every byte, so the one the detector names is
  // a guess (a dump with raw BLOB bytes came out as Windows-1252): the user
  // chooses, with the database's own character set offered.
  TCharsetType detected = ctUndefined;
  const bool known =
      stream && (LooksLikeUtf16(stream, detected) ||
                 (DetectStreamEncoding(stream, detected) &&
                  (detected == ctUtf8 || detected == ctUnicode || detected == ctUtf16)));
  if (stream)
    stream->SetPosition(0);
  if (known) {
    charset = detected;
    return true;
  }
  return SelectScriptCodePage(this, stream, database, true, charset);
}

// ---------------------------------------------------------------------------
// File watch

void TfmBaseSQLScript::StartWatch() {
  const QString name = FileName();
  if (FReadChangeThread && FReadChangeThread->FileName() == name)
    return;
  FReadChangeThread.reset();
  if (name.isEmpty())
    return;
  FReadChangeThread = std::make_unique<TReadChangeThread>(name);
  FReadChangeThread->OnFileChanged = [this] { WatchReported(); };
}

void TfmBaseSQLScript::WatchReported() {
  if (FOwnWrite) {
    FChangedInOwnWrite = true;
    return;
  }
  if (isActiveWindow())
    SetFileChanged(true);
  else
    FFileChanged = true; // asked on the next activation
}

void TfmBaseSQLScript::SetFileChanged(bool value) {
  FFileChanged = value;
  // a reload waits for the end of a run, which reads the script
  if (!value || FFileName.isEmpty() || FScriptExecuting)
    return;
  FFileChanged = false;
  const QString question = QStringLiteral("'%1' has been modified. Would you like to reload it?")
                               .arg(QFileInfo(FFileName).fileName());
  if (Ask(question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
    SetFileName(FFileName, ctUndefined, FConsiderAsNewFile);
}

void TfmBaseSQLScript::FormShow() {
  TfmBaseChildWithNavBar::FormShow();
  // Typing goes to the script, not to the first control of the navigation
  // bar or the explorer the command came from; once the child window is up.
  // Only on the first show: a maximized MDI child is shown again when
  // another child is activated, and taking the focus then would bring this
  // window back in front of the one the user chose.
  if (FFocusedOnShow)
    return;
  FFocusedOnShow = true;
  QTimer::singleShot(0, this, [this] {
    if (FsmmEdit && isVisible() && FPages->currentIndex() == 0)
      FsmmEdit->setFocus();
  });
}

void TfmBaseSQLScript::FormActivate() {
  TfmBaseChildWithNavBar::FormActivate();
  if (FFileChanged)
    SetFileChanged(true);
}

void TfmBaseSQLScript::closeEvent(QCloseEvent *event) {
  if (FScriptExecuting) {
    raise();
    const bool stop = AskToStop();
    if (FBatchThread && !FBatchThread->wait(500)) {
      // Told to stop, the statement still runs: say why the window stays
      // open (and so the program, on Exit).
      if (stop)
        Inform(DataFrameTexts::StatementNotStopped());
      event->ignore();
      return;
    }
    QCoreApplication::sendPostedEvents(this, TScriptThreadEvent::EventType());
  }
  // A save in progress ends first (its Stop keeps the old file).
  if (FfrmEdit->IsSavingFile()) {
    event->ignore();
    return;
  }
  if (!CloseWithoutQuestions() && !AskToSave()) {
    event->ignore();
    return;
  }
  FRecentFiles.Save(GetSettingsKey());
  TfmBaseChildWithNavBar::closeEvent(event);
}

void TfmBaseSQLScript::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TfmBaseSQLScript::dropEvent(QDropEvent *event) {
  QStringList files;
  for (const QUrl &url : event->mimeData()->urls())
    if (url.isLocalFile())
      files << url.toLocalFile();
  if (DropFiles(files))
    event->acceptProposedAction();
}

bool TfmBaseSQLScript::DropFiles(const QStringList &files) {
  // one file is loaded; a drop of several is taken for a mistake
  return files.size() == 1 && SetFileName(files[0]);
}

// ---------------------------------------------------------------------------
// Module operations

namespace {

QList<TfmBaseSQLScript *> ScriptWindows() {
  QList<TfmBaseSQLScript *> windows;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *s = qobject_cast<TfmBaseSQLScript *>(w))
      windows << s;
  return windows;
}

// The window that shows the file, or is loading it. Without a database the
// window of the file is found by the file alone.
TfmBaseSQLScript *FindFileWindow(const QList<TfmBaseSQLScript *> &open, const QString &fileName,
                                 TManagerDatabase *database) {
  for (TfmBaseSQLScript *w : open)
    if ((!database || w->ManagerDatabase() == database) &&
        (w->FileName() == fileName || w->LoadingFileName() == fileName))
      return w;
  return nullptr;
}

// A script to show (a file or a text) goes into an open window whose script
// is not running: a run reads its statements from its script until it ends.
TfmBaseSQLScript *FindOrCreate(const QString &fileName, TManagerDatabase *database,
                               bool findExisting, bool newWindow, bool takesScript) {
  const QList<TfmBaseSQLScript *> open = ScriptWindows();
  if (findExisting && !fileName.isEmpty())
    if (TfmBaseSQLScript *w = FindFileWindow(open, fileName, database))
      return w;
  if (!newWindow)
    for (TfmBaseSQLScript *w : open)
      if (!takesScript || !w->ScriptExecuting())
        return w;
  auto *window = qobject_cast<TfmBaseSQLScript *>(CreateToolForm(4, nullptr));
  if (!window)
    return nullptr;
  window->AfterConstruction();
  window->ApplyDatabase(database ? database : window->DefaultDatabase());
  window->show();
  return window;
}

} // namespace

TfmBaseSQLScript *OpenSQLScript(const QString &fileName, TCharsetType charset, bool modified,
                                TManagerDatabase *database, bool findExisting, bool newWindow,
                                bool considerAsNewFile) {
  // A file that cannot be read is refused before a window is made for it; a
  // window that shows it already still comes forward.
  if (!fileName.isEmpty() && !QFileInfo(fileName).isFile() &&
      !(findExisting && FindFileWindow(ScriptWindows(), fileName, database))) {
    CheckScriptFile(fileName);
    return nullptr;
  }
  TfmBaseSQLScript *window =
      FindOrCreate(fileName, database, findExisting, newWindow, !fileName.isEmpty());
  if (!window)
    return nullptr;
  ShowInFront(window);
  if (!fileName.isEmpty() && fileName != window->FileName() &&
      fileName != window->LoadingFileName())
    window->SetFileName(fileName, charset, considerAsNewFile, modified);
  if (database)
    window->ApplyDatabase(database);
  return window;
}

TfmBaseSQLScript *OpenSQLScriptWithText(const QString &text, bool modified, bool newWindow,
                                        TManagerDatabase *database) {
  TfmBaseSQLScript *window = FindOrCreate(QString(), database, false, newWindow, true);
  if (!window)
    return nullptr;
  window->SetScriptText(text);
  if (database)
    window->ApplyDatabase(database);
  window->SetModified(modified);
  ShowInFront(window);
  return window;
}

bool CloseSQLScriptsOfFile(const QString &fileName) {
  for (TfmBaseSQLScript *w : ScriptWindows())
    if (w->InternalFileName() == fileName || w->LoadingFileName() == fileName) {
      if (w->Modified() && w->LoadingFileName() != fileName) {
        w->FileDropped();
        continue;
      }
      if (!w->close())
        return false;
      QCoreApplication::processEvents();
    }
  return true;
}

void RenameSQLScriptsOfFile(const QString &oldFileName, const QString &newFileName) {
  for (TfmBaseSQLScript *w : ScriptWindows())
    if (w->InternalFileName() == oldFileName || w->LoadingFileName() == oldFileName)
      w->FileRenamed(newFileName);
}

void FillRecentFileMenu(QMenu *menu, const std::function<void(const QString &)> &onClick) {
  TScriptRecentFiles files;
  files.Load(ScriptSettingsKey());
  for (const QString &f : files.Files())
    QObject::connect(menu->addAction(f), &QAction::triggered, menu, [onClick, f] { onClick(f); });
}

bool IsRecentFileMenuEmpty() {
  return TScriptRecentFiles::IsEmpty(ScriptSettingsKey());
}

QStringList RecentScriptFiles() {
  TScriptRecentFiles files;
  files.Load(ScriptSettingsKey());
  return files.Files();
}
