/*
 * Collects the settings of an HTML report on the pages of a wizard and runs the report on a worker
 * thread. A chosen database goes through SourceDBChanged to SetManagerDatabase, which renews the
 * output folder, header, footer and list of kinds. Two flags guard the style sheet box:
 * FCSSManualChange tells the user's edits from the code's, and FCSSModified tells whether the run
 * takes the box's text over. CreateWizardThread copies most settings into the thread before the
 * run; the kinds, the style sheet and the show-report choice are read from the wizard during it,
 * through Synchronize. InitWizard fills in the databases and the style sheet, which the
 * constructor leaves empty.
 */
#include "reports/BaseHTMLReportWizardF.h"

#include <QEvent>

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "reports/CSSHighlighter.h"
#include "reports/HTMLReportWizardRules.h"
#include "reports/html/HTMLReportCSS.h"
#include "sqlwindows/ProgressFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSlider>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Rules = HTMLReportWizardRules;

// Answers a reference to a function-local static, so a caller can put its own function in place of
// the desktop's opener. The preview button and the finished run both open their page through it.
std::function<void(const QString &fileName)> &HTMLReportOpenHook() {
  static std::function<void(const QString &)> hook = [](const QString &fileName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
  };
  return hook;
}

namespace {

// The dynamic property that ties a check box to its report kind: AddKindItem stores the kind there
// as an int, and CheckedKinds and CheckKinds read it back.
const char *KindProperty = "tessalyReportKind";

// The result ends with a slash with or without a server kind, so a folder name can be appended
// directly: a personal folder "/home/u" gives "/home/u/", or "/home/u/App/" when the application
// is named "App".
QString FallbackBase() {
  QString base = GetPersonalFolder();
  if (!base.endsWith(QLatin1Char('/')))
    base += QLatin1Char('/');
  if (TBaseServer *server = GetServerKind())
    base += ReplaceInvalidFileNameChars(server->GetAppName()) + QLatin1Char('/');
  return base;
}

// Without wrapping, a line on the screen is a line of the text, which matters for style sheets and
// HTML.
QPlainTextEdit *Memo(QWidget *parent, const char *name) {
  auto *memo = new QPlainTextEdit(parent);
  memo->setObjectName(QLatin1String(name));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}

} // namespace

// An owner that is not a widget casts to null, and the wizard then has no parent window.
TfmBaseHTMLReportWizard::TfmBaseHTMLReportWizard(QObject *owner)
    : TfmThreadedWizard(qobject_cast<QWidget *>(owner)) {
  setObjectName(QStringLiteral("fmBaseHTMLReportWizard"));
  BuildPages();
  // The wizard's templates are ".rtp" files, not the wizards' common ".mt".
  const QString filter = QStringLiteral("HTML Report Templates (*.rtp);;All Files (*)");
  dlgLoadTemplate()->setNameFilter(filter);
  dlgSaveTemplate()->setNameFilter(filter);
  // A template name typed without an extension gets ".rtp", so that the filter above finds the
  // file again.
  dlgSaveTemplate()->setDefaultSuffix(QStringLiteral("rtp"));
  pcWizard()->SetActivePage(tsBegin());
  FormatCaption();
}

TfmBaseHTMLReportWizard::~TfmBaseHTMLReportWizard() = default;

void TfmBaseHTMLReportWizard::BuildPages() {
  setWindowTitle(QStringLiteral("HTML Report Wizard"));
  wipWizard()->SetCaption(QStringLiteral("HTML Report"));
  AssignHelpContext(9160);
  laWelcome()->setText(QStringLiteral("Welcome to the HTML Report Wizard!\nThis wizard allows you "
                                      "to create a detailed HTML report about your database."));
  laWill()->setText(QString());
  laWill()->hide();

  // The first page: source database and output folder.
  tsBegin()->SetHelpContext(9161);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *form = new QFormLayout;
  FflSource = form;
  FcbSourceDB = new QComboBox(tsBegin());
  FcbSourceDB->setObjectName(QStringLiteral("cbSourceDB"));
  FcbSourceDB->setMinimumWidth(260);
  form->addRow(QStringLiteral("Source &database"), FcbSourceDB);
  auto *dirRow = new QHBoxLayout;
  FedOutputDir = new QLineEdit(tsBegin());
  FedOutputDir->setObjectName(QStringLiteral("edOutputDir"));
  auto *browse = new QToolButton(tsBegin());
  browse->setObjectName(QStringLiteral("buOutputDir"));
  browse->setText(QStringLiteral("..."));
  dirRow->addWidget(FedOutputDir, 1);
  dirRow->addWidget(browse);
  auto *dirLabel = new QLabel(QStringLiteral("Output directory"), tsBegin());
  dirLabel->setBuddy(FedOutputDir);
  form->addRow(dirLabel, dirRow);
  // The form goes in before the last item of the page's layout, which thus stays at the bottom:
  // with three items the index is 2, with none it is 0.
  if (begin)
    begin->insertLayout(begin->count() > 0 ? begin->count() - 1 : 0, form);
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString dir =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Browse"), FedOutputDir->text());
    // A cancelled dialog answers an empty string, and the folder entered before stays.
    if (!dir.isEmpty())
      FedOutputDir->setText(dir);
  });
  // CanGoNext depends on the folder text, so the buttons are worked out again as it is typed.
  connect(FedOutputDir, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(FcbSourceDB, &QComboBox::currentIndexChanged, this, [this] { SourceDBChanged(); });

  // The kinds to report.
  FtsObjects = AddPage(QStringLiteral("Database objects"), QStringLiteral("tsObjects"));
  FtsObjects->SetHelpContext(9162);
  auto *objects = new QVBoxLayout(FtsObjects);
  FcgReportedObjects = new QGroupBox(QStringLiteral(" Reported objects "), FtsObjects);
  FcgReportedObjects->setObjectName(QStringLiteral("cgReportedObjects"));
  // AddKindItem puts its boxes into the group's layout, so the layout has to exist before the
  // first kind is added.
  new QVBoxLayout(FcgReportedObjects);
  objects->addWidget(FcgReportedObjects);
  objects->addStretch(1);

  // The style sheet.
  FtsCSS = AddPage(QStringLiteral("Style sheet"), QStringLiteral("tsCSS"));
  FtsCSS->SetHelpContext(9164);
  auto *css = new QVBoxLayout(FtsCSS);
  FpcCSSEditor = new QTabWidget(FtsCSS);
  FpcCSSEditor->setObjectName(QStringLiteral("pcCSSEditor"));
  auto *preview = new QWidget(FpcCSSEditor);
  auto *previewLayout = new QVBoxLayout(preview);
  auto *templateRow = new QHBoxLayout;
  FcbCSSTemplate = new QComboBox(preview);
  FcbCSSTemplate->setObjectName(QStringLiteral("cbCSSTemplate"));
  FcbCSSTemplate->addItems(Rules::CSSTemplateBoxItems());
  // Entry 0 stands for a custom sheet, and the built-in templates start at 1. The index is set
  // before the signal is connected further down, so this choice does not start the template timer.
  FcbCSSTemplate->setCurrentIndex(1);
  // The filter keeps the mouse wheel from changing the template by accident; see eventFilter.
  FcbCSSTemplate->installEventFilter(this);
  auto *templateLabel = new QLabel(QStringLiteral("Template"), preview);
  templateLabel->setBuddy(FcbCSSTemplate);
  templateRow->addWidget(templateLabel);
  templateRow->addWidget(FcbCSSTemplate);
  auto *openPreview = new QToolButton(preview);
  openPreview->setObjectName(QStringLiteral("buOpenPreview"));
  openPreview->setText(QStringLiteral("Open in browser"));
  templateRow->addStretch(1);
  templateRow->addWidget(openPreview);
  previewLayout->addLayout(templateRow);
  FwbCSSPreview = new QTextBrowser(preview);
  FwbCSSPreview->setObjectName(QStringLiteral("wbCSSPreview"));
  // A click on a link of the sample page must not lead the preview away from it.
  FwbCSSPreview->setOpenLinks(false);
  previewLayout->addWidget(FwbCSSPreview, 1);
  FpcCSSEditor->addTab(preview, QStringLiteral("CSS Preview"));
  auto *text = new QWidget(FpcCSSEditor);
  auto *textLayout = new QVBoxLayout(text);
  auto *fileRow = new QHBoxLayout;
  auto *load = new QToolButton(text);
  load->setObjectName(QStringLiteral("buLoadCSS"));
  load->setText(QStringLiteral("Load..."));
  auto *save = new QToolButton(text);
  save->setObjectName(QStringLiteral("buSaveCSS"));
  save->setText(QStringLiteral("Save..."));
  fileRow->addWidget(load);
  fileRow->addWidget(save);
  fileRow->addStretch(1);
  textLayout->addLayout(fileRow);
  FmemCSS = Memo(text, "memCSS");
  FmemCSS->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FCSSHighlighter = new TCSSHighlighter(FmemCSS->document());
  textLayout->addWidget(FmemCSS, 1);
  FpcCSSEditor->addTab(text, QStringLiteral("CSS Text"));
  // The box fills its tab: the tab's caption names it.
  FmemCSS->setAccessibleName(QStringLiteral("CSS Text"));
  const QString cssFilter = QStringLiteral("CSS Files (*.css);;All Files (*)");
  connect(load, &QToolButton::clicked, this, [this, cssFilter] {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), cssFilter);
    QFile f(file);
    if (file.isEmpty())
      return;
    if (!f.open(QIODevice::ReadOnly)) {
      ShowErrorMessage(f.errorString());
      return;
    }
    // Loading is an edit of the user's: the box shows Custom.
    FmemCSS->setPlainText(QString::fromUtf8(f.readAll()));
  });
  connect(save, &QToolButton::clicked, this, [this, cssFilter] {
    QString file = QFileDialog::getSaveFileName(this, QString(), QString(), cssFilter);
    if (file.isEmpty())
      return;
    if (QFileInfo(file).suffix().isEmpty())
      file += QStringLiteral(".css");
    // Put in place whole or not at all: the old style sheet stays when the
    // disk takes only part of the new one.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || !WriteWholeBytes(f, FmemCSS->toPlainText().toUtf8()) ||
        !CommitSaveFile(f))
      ShowErrorMessage(f.errorString());
  });
  css->addWidget(FpcCSSEditor);
  FtiChangeTemplate = new QTimer(this);
  FtiChangeTemplate->setObjectName(QStringLiteral("tiChangeTemplate"));
  // Starting a running timer begins its 500 ms anew, so stepping quickly through the templates
  // with the arrow keys applies just the one the user stops at.
  FtiChangeTemplate->setSingleShot(true);
  FtiChangeTemplate->setInterval(500);
  connect(FtiChangeTemplate, &QTimer::timeout, this, [this] { ApplyCSSTemplate(); });
  // Changes made by code start the timer too; LoadTemplate relies on this.
  connect(FcbCSSTemplate, &QComboBox::currentIndexChanged, this,
          [this] { FtiChangeTemplate->start(); });
  // Text set by code comes with FCSSManualChange off and is passed over here. An edit of the
  // user's marks the sheet as modified and turns the box to Custom; the blocker keeps that turn
  // from starting the template timer.
  connect(FmemCSS, &QPlainTextEdit::textChanged, this, [this] {
    if (!FCSSManualChange)
      return;
    FCSSModified = true;
    const QSignalBlocker block(FcbCSSTemplate);
    FcbCSSTemplate->setCurrentIndex(0);
  });
  // The preview is rendered when its tab comes to the front, not at each keystroke in the text
  // tab.
  connect(FpcCSSEditor, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 0)
      RefreshCSSPreview();
  });
  connect(openPreview, &QToolButton::clicked, this, [this] {
    // The page is written again first, so the browser shows the style sheet as it is now.
    RefreshCSSPreview();
    HTMLReportOpenHook()(PreviewFolder() + QStringLiteral("HTMLReport.html"));
  });

  // Header, footer and DDL font size.
  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(9165);
  auto *options = new QVBoxLayout(FtsOptions);
  FmemHeader = Memo(FtsOptions, "memHeader");
  FmemFooter = Memo(FtsOptions, "memFooter");
  const auto titled = [this, options](const char *title, QPlainTextEdit *memo) {
    auto *label = new QLabel(QString::fromLatin1(title), FtsOptions);
    label->setBuddy(memo);
    options->addWidget(label);
    options->addWidget(memo, 1);
  };
  titled("Report header", FmemHeader);
  titled("Report footer", FmemFooter);
  auto *sizeRow = new QHBoxLayout;
  sizeRow->addWidget(new QLabel(QStringLiteral("DDL font size"), FtsOptions));
  sizeRow->addWidget(new QLabel(QStringLiteral("small"), FtsOptions));
  FtbDDLFontSize = new QSlider(Qt::Horizontal, FtsOptions);
  FtbDDLFontSize->setObjectName(QStringLiteral("tbDDLFontSize"));
  // The thread gets the slider's position, 0 to 3, as the DDL font size increment; it is not a
  // size in points.
  FtbDDLFontSize->setRange(0, 3);
  FtbDDLFontSize->setValue(1);
  FtbDDLFontSize->setTickPosition(QSlider::TicksBelow);
  FtbDDLFontSize->setFixedWidth(120);
  sizeRow->addWidget(FtbDDLFontSize);
  sizeRow->addWidget(new QLabel(QStringLiteral("large"), FtsOptions));
  auto *note =
      new QLabel(QStringLiteral("(size display also depends on browser settings)"), FtsOptions);
  note->setEnabled(false);
  sizeRow->addStretch(1);
  options->addLayout(sizeRow);
  options->addWidget(note);

  // The finish page: the progress frame and the run's options.
  tsFinish()->SetHelpContext(9166);
  FfrProgress = new TProgressFrame(tsFinish());
  FfrProgress->setObjectName(QStringLiteral("ProgressFrame"));
  if (auto *finish = qobject_cast<QVBoxLayout *>(tsFinish()->layout())) {
    finish->setContentsMargins(4, 4, 4, 4);
    // The page's spacers go, so that the progress frame gets the free height. The loop runs
    // backwards because takeAt moves the later items down by one, and going forwards would skip
    // the item after a removed one. An item taken out belongs to the caller, hence the delete.
    for (int i = finish->count() - 1; i >= 0; --i)
      if (finish->itemAt(i)->spacerItem())
        delete finish->takeAt(i);
    finish->insertWidget(0, FfrProgress, 1);
    FcbShowReport = new QCheckBox(QStringLiteral("Show report after generating"), tsFinish());
    FcbShowReport->setObjectName(QStringLiteral("cbShowReport"));
    finish->insertWidget(1, FcbShowReport);
  } else {
    FcbShowReport = new QCheckBox(QStringLiteral("Show report after generating"), tsFinish());
  }
  laReady()->hide();
  FfrProgress->SetStatus(
      GetMessageString(QStringLiteral("sClickFinish"),
                       QStringLiteral("Click the \"Run\" button to start the process")));

  // The texts go by page index: 0 the source, 1 the objects, 2 the style sheet, 3 the options, 4
  // the finish page. A page put in between needs its text at the same place here.
  const QStringList comments = {"Select the source database and the destination folder",
                                "Select database objects to include in report",
                                "Specify Cascading Style Sheet (CSS) for HTML report",
                                "Select additional report options ",
                                "Click the \"Run\" button for creating report"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments.at(i));
}

// The style sheet is loaded as the code's own change and the flag is cleared after it, so a run
// without edits leaves the sheet in use as it is.
void TfmBaseHTMLReportWizard::InitWizard() {
  FillSourceDatabases();
  SetCSSText(HTMLReportCSS(), false);
  FCSSModified = false;
  RefreshCSSPreview();
}

// Clearing and filling the box would raise index changes and choose databases on the way. The
// signals are therefore held back, and SourceDBChanged is called once at the end.
void TfmBaseHTMLReportWizard::FillSourceDatabases() {
  const QSignalBlocker block(FcbSourceDB);
  FcbSourceDB->clear();
  QList<TDatabasePickerItem> items;
  FillDatabaseComboItems(items, SourceHostCaption(), true, true, 0, false);
  for (const TDatabasePickerItem &item : items)
    FcbSourceDB->addItem(FormatDatabaseAliasAndName(item.Value),
                         QVariant::fromValue<QObject *>(item.Value));
  // The wizard's own database comes first, then the application's current one.
  TManagerDatabase *current = FManagerDatabase;
  if (!current && dmGlobal())
    current = dmGlobal()->GetCurrentDatabase();
  int index = current ? FcbSourceDB->findData(QVariant::fromValue<QObject *>(current)) : -1;
  // The first entry is taken just when there is no current database. A current one that is not in
  // the list leaves the box without a choice, rather than have another database reported
  // unnoticed.
  if (index < 0 && !current && FcbSourceDB->count() > 0)
    index = 0;
  FcbSourceDB->setCurrentIndex(index);
  if (index >= 0)
    SourceDBChanged();
}

void TfmBaseHTMLReportWizard::SourceDBChanged() {
  // An entry unregistered since the box was filled is no choice.
  TManagerDatabase *db = FindRegisteredDatabase(FcbSourceDB->currentData().value<QObject *>());
  if (db)
    SetManagerDatabase(db);
  // Needed here as well, because SetManagerDatabase returns early for the same database and is not
  // called at all for an unregistered one.
  UpdateButtons();
}

// Works for a null database too. SetManagerDatabase calls it for the previous database to see
// whether the folder on the page is still a default, so the answer has to stay the same as long as
// the settings do.
QString TfmBaseHTMLReportWizard::GetDefaultOutputDir(TManagerDatabase *database) const {
  TBaseAppSettings *settings = GetAppSettings();
  return Rules::DefaultOutputDir(database != nullptr,
                                 database ? database->property("HTMLDir").toString() : QString(),
                                 settings ? settings->HTMLDir() : QString(),
                                 database ? database->Alias() : QString(), FallbackBase());
}

// Works in a fixed order: what depends on the previous database is decided first, then the pointer
// changes, then the new texts are formed from it.
void TfmBaseHTMLReportWizard::SetManagerDatabase(TManagerDatabase *database) {
  // The alias is kept apart from the pointer so that CanStartProcess can still name the database
  // after the pointer has become null. Passing null clears it, which means that no database is
  // chosen.
  FChosenAlias = database ? database->Alias() : QString();
  if (database == FManagerDatabase)
    return;
  TManagerDatabase *previous = FManagerDatabase;
  const QString previousAlias = previous ? previous->Alias() : QString();
  // Whether header and footer may be replaced is asked while the previous database is still known.
  // The new texts have to wait until FManagerDatabase is changed, because the default texts are
  // made from it.
  const bool header =
      Rules::ReplacesText(previous != nullptr, FmemHeader->toPlainText(), previousAlias);
  const bool footer =
      Rules::ReplacesText(previous != nullptr, FmemFooter->toPlainText(), previousAlias);
  const QString folder = FedOutputDir->text();
  // The folder follows the database until the user enters another one: an untouched default gives
  // way to the new database's default, while a typed "/tmp/report" stays.
  if (folder.isEmpty() || folder == GetDefaultOutputDir(previous))
    FedOutputDir->setText(GetDefaultOutputDir(database));
  FManagerDatabase = database;
  {
    // Without the blocker the new index would call SourceDBChanged and come back into this method.
    // A database that is not in the box gives -1 and clears the choice.
    const QSignalBlocker block(FcbSourceDB);
    FcbSourceDB->setCurrentIndex(FcbSourceDB->findData(QVariant::fromValue<QObject *>(database)));
  }
  FormatCaption();
  if (header)
    FmemHeader->setPlainText(GetDefaultHeader());
  if (footer)
    FmemFooter->setPlainText(GetDefaultFooter());
  FillReportedObjects(database);
  UpdateButtons();
}

// The header is HTML, so a host name is escaped before it is used: "a&b" becomes "a&amp;b". With
// neither database nor host the header is empty.
QString TfmBaseHTMLReportWizard::GetDefaultHeader() const {
  if (FManagerDatabase)
    return Rules::DefaultHeader(FManagerDatabase->Host(), FManagerDatabase->Name(),
                                FManagerDatabase->Alias());
  if (FHost)
    return FHost->Name().toHtmlEscaped();
  return QString();
}

QString TfmBaseHTMLReportWizard::GetDefaultFooter() const {
  TBaseServer *server = GetServerKind();
  // The clock is read once, so date and time belong to the same moment even at midnight.
  const QDateTime now = QDateTime::currentDateTime();
  return Rules::DefaultFooter(server ? server->GetAppName() : QStringLiteral("Tessaly"),
                              server ? server->GetProductHomeURL() : QString(), now.date(),
                              now.time());
}

// The alias is put in by a plain text replacement, so a percent sign within it is not taken for a
// format.
void TfmBaseHTMLReportWizard::GetWizardCaption(QString &caption) const {
  if (FManagerDatabase)
    caption = GetMessageString(QStringLiteral("sHtmlReportWizardFmt"),
                               QStringLiteral("HTML Report Wizard - [%s]"))
                  .replace(QLatin1String("%s"), FManagerDatabase->Alias());
  else
    caption =
        GetMessageString(QStringLiteral("sHtmlReportWizard"), QStringLiteral("HTML Report Wizard"));
}

// The first page needs a database and a folder that is not just blanks, the objects page at least
// one ticked kind. The widgets behind these conditions call UpdateButtons when they change; a new
// condition needs the same.
bool TfmBaseHTMLReportWizard::CanGoNext() const {
  if (!TfmThreadedWizard::CanGoNext())
    return false;
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return FManagerDatabase && !FedOutputDir->text().trimmed().isEmpty();
  if (page == FtsObjects)
    return !GetReportedObjects().IsEmpty();
  return true;
}

bool TfmBaseHTMLReportWizard::CanStartProcess() {
  // A database unregistered since it was chosen leaves the run nothing to
  // connect: without this it wrote a report of no database objects and
  // called that a success.
  if (!FManagerDatabase && !FChosenAlias.isEmpty()) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sDatabaseXNotRegistered"),
                                         QStringLiteral("The database '%s' is not registered."),
                                         {FChosenAlias}));
    return false;
  }
  // With an empty alias no database was ever chosen, and the base class alone decides whether the
  // run may start.
  return TfmThreadedWizard::CanStartProcess();
}

// The base class runs first, since its states for the two template actions are replaced here:
// loading belongs to the first page and saving to the last, and neither is possible during a run.
void TfmBaseHTMLReportWizard::BaseActionsUpdate() {
  TfmThreadedWizard::BaseActionsUpdate();
  TTabSheet *page = pcWizard()->ActivePage();
  aLoadTemplate()->setEnabled(page == tsBegin() && !IsProcessRunning());
  aSaveTemplate()->setEnabled(page == tsFinish() && !IsProcessRunning());
}

// Takes direct children alone, in the order they were added, so a check box nested deeper in the
// group would not count as a kind.
QList<QCheckBox *> TfmBaseHTMLReportWizard::KindItems(const QGroupBox *group) {
  return group->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QCheckBox *> TfmBaseHTMLReportWizard::ReportedObjectItems() const {
  return KindItems(FcgReportedObjects);
}

// The boxes are deleted at once, not later: they leave the group immediately, and a refill that
// follows does not find the old kinds among the new. The loop walks a list of its own, which the
// deletions do not change.
void TfmBaseHTMLReportWizard::ClearReportedObjects() {
  for (QCheckBox *box : ReportedObjectItems())
    delete box;
}

// A new kind starts ticked. The tick is set before the signal is connected, so filling the group
// does not refresh the buttons for each box.
QCheckBox *TfmBaseHTMLReportWizard::AddKindItem(QGroupBox *group, THTMLReportObjectType kind,
                                                const QString &caption) {
  auto *box = new QCheckBox(caption, group);
  box->setObjectName(QStringLiteral("cgItem") + HTMLReportObjectTypeName(kind));
  box->setProperty(KindProperty, int(kind));
  box->setChecked(true);
  group->layout()->addWidget(box);
  connect(box, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
  return box;
}

void TfmBaseHTMLReportWizard::AddReportedObject(THTMLReportObjectType kind,
                                                const QString &caption) {
  AddKindItem(FcgReportedObjects, kind, caption);
}

// Offers no kinds of its own: the group stays empty until AddReportedObject is called, and
// CanGoNext holds the user on the objects page while it is.
void TfmBaseHTMLReportWizard::FillReportedObjects(TManagerDatabase *) {
  ClearReportedObjects();
}

THTMLReportObjectTypes TfmBaseHTMLReportWizard::CheckedKinds(const QList<QCheckBox *> &items) {
  THTMLReportObjectTypes types;
  for (QCheckBox *box : items) {
    const int kind = box->property(KindProperty).toInt();
    // The range is checked before the cast, so a number outside the enumeration does not get into
    // the set.
    if (box->isChecked() && kind >= 0 && kind < HTMLReportObjectTypeCount)
      types.Include(THTMLReportObjectType(kind));
  }
  return types;
}

// Unticks as well as ticks: a box whose kind is not in the set is cleared. Kinds in the set that
// have no box are dropped.
void TfmBaseHTMLReportWizard::CheckKinds(const QList<QCheckBox *> &items,
                                         const THTMLReportObjectTypes &types) {
  for (QCheckBox *box : items) {
    const int kind = box->property(KindProperty).toInt();
    box->setChecked(kind >= 0 && kind < HTMLReportObjectTypeCount &&
                    types.Contains(THTMLReportObjectType(kind)));
  }
}

THTMLReportObjectTypes TfmBaseHTMLReportWizard::GetReportedObjects() const {
  return CheckedKinds(ReportedObjectItems());
}

void TfmBaseHTMLReportWizard::SetReportedObjects(const THTMLReportObjectTypes &types) {
  CheckKinds(ReportedObjectItems(), types);
}

// The box raises its change signal while setPlainText runs, so the flag has to be set before the
// call and put back after it. With manual false, neither FCSSModified nor the template box
// changes.
void TfmBaseHTMLReportWizard::SetCSSText(const QStringList &lines, bool manual) {
  const bool was = FCSSManualChange;
  FCSSManualChange = manual;
  FmemCSS->setPlainText(lines.join(QLatin1Char('\n')));
  FCSSManualChange = was;
}

// An empty box gives a list of one empty line, not an empty list.
QStringList TfmBaseHTMLReportWizard::CSSLines() const {
  return FmemCSS->toPlainText().split(QLatin1Char('\n'));
}

void TfmBaseHTMLReportWizard::ApplyCSSTemplate() {
  // The flag is off while the text is replaced; otherwise the change would count as the user's and
  // turn the box from the template just chosen to Custom.
  FCSSManualChange = false;
  const int index = FcbCSSTemplate->currentIndex();
  // Box entry 1 is template 0, hence the minus one. Entry 0, Custom, has no template, and the text
  // stays as it is.
  if (index > 0)
    FmemCSS->setPlainText(HTMLReportCSSTemplate(index - 1).join(QLatin1Char('\n')));
  RefreshCSSPreview();
  // A template counts as a modification as well, since the run passes the box's text on just when
  // this flag is set.
  FCSSModified = true;
  FCSSManualChange = true;
}

// Empty when the folder is not yet made or could not be made; RefreshCSSPreview then gives up.
QString TfmBaseHTMLReportWizard::PreviewFolder() const {
  return FPreviewDir && FPreviewDir->isValid() ? FPreviewDir->path() + QLatin1Char('/') : QString();
}

void TfmBaseHTMLReportWizard::RefreshCSSPreview() {
  // A private folder (mode 0700) of this window, so that two wizards never
  // share the preview files and nothing else can replace them.
  if (!FPreviewDir) {
    // Made at the first refresh and kept for later ones; QTemporaryDir removes the folder with its
    // files when the window is destroyed.
    FPreviewDir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/tessaly-htmlpreview-XXXXXX"));
    if (FPreviewDir->isValid())
      QFile::setPermissions(FPreviewDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
  }
  const QString folder = PreviewFolder();
  if (folder.isEmpty())
    return;
  QDir().mkpath(folder + QStringLiteral("Images"));
  // QFile::copy does not overwrite, so from the second refresh on these calls fail and the images
  // of the first one stay in use.
  for (const char *image : {"GoPrev.bmp", "GoIndex.bmp", "GoNext.bmp"})
    QFile::copy(QStringLiteral(":/reports/html/") + QLatin1String(image),
                folder + QStringLiteral("Images/") + QLatin1String(image));
  try {
    {
      // The block ends the writer's life, so the style sheet file is finished before the page that
      // refers to it is written.
      THTMLWriter css(folder + QStringLiteral("HTMLReport.css"));
      for (const QString &line : CSSLines())
        css.WriteLn(line);
    }
    // A sample table page in the report's own classes.
    THTMLWriter page(folder + QStringLiteral("HTMLReport.html"));
    page.BeginHTML();
    page.BeginHEAD();
    page.TITLE(QStringLiteral("Example"));
    page.SetCharset(QStringLiteral("utf-8"));
    page.LinkCSS(QStringLiteral("HTMLReport.css"));
    page.EndHEAD();
    page.BeginBODY();
    page.TopBanner(QStringLiteral("Report header"), QStringLiteral("Example"),
                   QStringLiteral("HTMLReport.html"), QStringLiteral("HTMLReport.html"),
                   QStringLiteral("HTMLReport.html"), QStringLiteral("Images/"));
    page.WriteTitlePageEntry(7, QStringLiteral("."), QStringLiteral("Tables"));
    page.WriteEmptyParagraph();
    page.WriteHeader1(QStringLiteral("Fields"));
    page.BeginTable(QStringLiteral("90%"));
    // The sample puts its headers in a row: the preview's renderer, unlike
    // a browser, makes no row of its own for them.
    page.BeginRow();
    for (const char *h : {"Name", "Data type", "Size", "Comment"})
      page.TableHeader(QString(), QLatin1String(h));
    page.EndRow();
    const char *rows[][4] = {{"id", "INTEGER", "11", "the key"}, {"name", "VARCHAR", "40", ""}};
    for (const auto &row : rows) {
      page.BeginRow();
      for (const char *cell : row)
        page.WriteStringInTable(QLatin1String(cell));
      page.EndRow();
    }
    page.EndTable();
    page.BottomBanner(QStringLiteral("HTMLReport.html"), QStringLiteral("HTMLReport.html"),
                      QStringLiteral("HTMLReport.html"), QStringLiteral("Images/"),
                      QStringLiteral("Generated at ") +
                          QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
                          QDateTime::currentDateTime().toString(QStringLiteral(" hh:mm")));
    page.EndBODY();
    page.EndHTML();
  } catch (const Exception &) {
    // The preview is an aid, so a file that cannot be written leaves the last preview standing
    // without a message.
    return;
  }
  // A document applies its default style sheet to HTML loaded afterwards, so it is set before the
  // page. The page's address is the same at each refresh, and setSource alone would not read it
  // again; reload does.
  FwbCSSPreview->document()->setDefaultStyleSheet(FmemCSS->toPlainText());
  FwbCSSPreview->setSource(QUrl::fromLocalFile(folder + QStringLiteral("HTMLReport.html")));
  FwbCSSPreview->reload();
}

void TfmBaseHTMLReportWizard::LoadTemplate(const QString &fileName) {
  Rules::TSettings current;
  // The header, footer, font size and show-report choice go to the rules as they stand on the
  // pages, but the folder goes as the process's current directory, not as the text of its box.
  current.OutputDirectory = QDir::currentPath();
  current.DDLFontSize = FtbDDLFontSize->value();
  current.Header = FmemHeader->toPlainText();
  current.Footer = FmemFooter->toPlainText();
  current.LoadReport = FcbShowReport->isChecked();
  const Rules::TSettings s = Rules::LoadTemplate(fileName, current);
  FedOutputDir->setText(s.OutputDirectory);
  // Ticks the boxes that are there now, those of the database chosen before loading. SaveTemplate
  // stores no database, and choosing another one later fills the group anew.
  SetReportedObjects(s.DatabaseObjects);
  FtbDDLFontSize->setValue(s.DDLFontSize);
  FcbShowReport->setChecked(s.LoadReport);
  FmemHeader->setPlainText(s.Header);
  FmemFooter->setPlainText(s.Footer);
  if (s.CSSModified) {
    // Set as the code's own change, so the template box is not turned to Custom here; its entry
    // comes from the file just below. With entry 0 this text stays, while a higher entry has the
    // timer replace it with the template's text.
    SetCSSText(s.CSS, false);
    FCSSModified = true;
  }
  // A changed entry starts the timer through its signal. An equal one raises no signal, so the
  // timer is started by hand, and not for entry 0, which has no template to apply.
  if (FcbCSSTemplate->currentIndex() != s.CSSTemplate)
    FcbCSSTemplate->setCurrentIndex(s.CSSTemplate); // the timer applies it
  else if (s.CSSTemplate > 0)
    FtiChangeTemplate->start();
  UpdateButtons();
}

void TfmBaseHTMLReportWizard::SaveTemplate(const QString &fileName) {
  Rules::TSettings s;
  s.OutputDirectory = FedOutputDir->text();
  s.DatabaseObjects = GetReportedObjects();
  s.DDLFontSize = FtbDDLFontSize->value();
  s.Header = FmemHeader->toPlainText();
  s.Footer = FmemFooter->toPlainText();
  s.LoadReport = FcbShowReport->isChecked();
  s.CSSTemplate = FcbCSSTemplate->currentIndex();
  // The text is saved in either case, but LoadTemplate uses it just when this flag is set.
  s.CSSModified = FCSSModified;
  s.CSS = CSSLines();
  Rules::SaveTemplate(fileName, s);
}

// The values are copied on the main thread before the run, so later edits on the pages do not
// reach it. The kinds, the style sheet and the show-report choice are not copied; Execute asks the
// wizard for them.
TWizardThread *TfmBaseHTMLReportWizard::CreateWizardThread() {
  TBaseHTMLReportThread *thread = CreateReportThread();
  thread->SetHeaderPayload(FmemHeader->toPlainText());
  thread->SetFooterPayload(FmemFooter->toPlainText());
  thread->SetPath(FedOutputDir->text());
  thread->SetDDLFontSizeInc(FtbDDLFontSize->value());
  thread->SetHost(FHost);
  thread->SetManagerDatabase(FManagerDatabase);
  return thread;
}

// --- TBaseHTMLReportThread

TBaseHTMLReportThread::TBaseHTMLReportThread(TfmBaseHTMLReportWizard *wizard, QObject *progress)
    : TWizardThread(wizard, progress), FReportWizard(wizard) {}

// Execute uses the thread's members until it returns, so a run still going is told to stop and
// waited for before they are destroyed.
TBaseHTMLReportThread::~TBaseHTMLReportThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

void TBaseHTMLReportThread::Send(int code, qint64 value, const QString &text) {
  SendProgressMessage(ProgressHWND(), code, value, text);
}

// Runs on the worker thread: makes the report, locks and connects the database, hands over the
// settings and generates. Widgets are read through Synchronize, on the main thread.
void TBaseHTMLReportThread::Execute() {
  FHTMLReport = CreateHTMLReport();
  SetupReport();
  TManagerDatabase *db = ManagerDatabase();
  struct TCleanUp {
    TBaseHTMLReportThread *Thread;
    TManagerDatabase *Db;
    bool Locked = false;
    // Runs on each way out of Execute. The report goes first, while its connection is still open,
    // then the lock, then the connection. Errors are swallowed here because an exception leaving a
    // destructor would end the program.
    ~TCleanUp() {
      Thread->FHTMLReport.reset();
      if (!Db)
        return;
      try {
        if (Locked)
          Db->UnlockDatabase();
        if (Db->Active())
          Db->Disconnect();
      } catch (...) {
      }
    }
  } cleanUp{this, db};
  Send(1, 0);
  Send(3, 0, GetMessageString(QStringLiteral("sPreparing"), QStringLiteral("Preparing...")));
  // Failures of connecting and of generating both end here, so the wizard is marked as finished
  // with errors in either case.
  auto failed = [this](const QString &message) {
    Send(12, 0,
         GetMessageString(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"))
             .replace(QLatin1String("%s"), message));
    Send(9);
    FReportWizard->SetFinishedWithErrors(true);
  };
  try {
    if (db) {
      // A login dialog cannot be opened from a worker thread, so a refused login has to come back
      // as a failed connection.
      db->SetLoginPrompt(false);
      db->LockDatabase();
      // Set after the lock is taken, so a failure to lock does not lead to an unlock in the
      // clean-up.
      cleanUp.Locked = true;
      // A connection that fails ends the run with the server's error
      // rather than with no word at all.
      if (!db->Active() && !db->Connect())
        throw Exception(GetMessageString(QStringLiteral("sCannotConnect"),
                                         QStringLiteral("Cannot connect to the database.")));
    }
  } catch (const Exception &e) {
    failed(e.Message());
    return;
  }
  THTMLReport *report = FHTMLReport.get();
  // A missing picture gives an empty array and does not stop the run.
  auto image = [](const char *name) {
    QFile file(QStringLiteral(":/reports/html/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  report->SetPrevImage(image("GoPrev.bmp"));
  report->SetIndexImage(image("GoIndex.bmp"));
  report->SetNextImage(image("GoNext.bmp"));
  report->SetYesImage(image("Yes.bmp"));
  report->SetPKImage(image("PK.bmp"));
  report->SetFKImage(image("FK.bmp"));
  report->OnGetTotalObjects = [this](THTMLReport *, int count) { Send(11, count); };
  report->OnGetObjectType = [](THTMLReport *, int, const QString &) {};
  // Pausing and stopping take effect here, between objects and not within one. The pause comes
  // before the check, so a stop asked for during the pause is seen before the next object is
  // started.
  report->OnGetObject = [this](THTMLReport *, const QString &name, bool &abort) {
    Send(3, 0,
         GetMessageString(QStringLiteral("sHTMLReportGeneratingFmt"),
                          QStringLiteral("Generating report for '%s'..."))
             .replace(QLatin1String("%s"), name));
    Send(2, -1);
    PauseIfNeed();
    if (Terminated())
      abort = true;
  };
  report->SetHeaderPayload(FHeaderPayload);
  report->SetFooterPayload(FFooterPayload);
  report->SetPath(FPath);
  report->SetCharset(FCharset);
  report->SetDDLFontSizeInc(FDDLFontSizeInc);
  // The report must not open itself: the thread does that below, through the hook and on the main
  // thread.
  report->SetShowReport(false);
  Synchronize([this, report] { report->SetReportedObjects(FReportWizard->GetReportedObjects()); });
  try {
    // The style sheet is handed over by a free function, not through the report object, and has to
    // be in place before Generate.
    Synchronize([this] {
      if (FReportWizard->CSSModified())
        SetHTMLReportCSS(FReportWizard->CSSLines());
    });
    PrepareSources();
    report->Generate();
    // An interrupted run raises no exception, so it is told apart here. It is not marked as an
    // error, and its unfinished report is not opened.
    if (report->Aborted()) {
      Send(
          6, 0,
          GetMessageString(QStringLiteral("sInterrupted"), QStringLiteral("Interrupted by user!")));
      return;
    }
    // Read after generating, so a tick set or removed during the run still counts.
    Synchronize([this] { FShowReport = FReportWizard->cbShowReport()->isChecked(); });
    if (FShowReport) {
      Send(3, 0,
           GetMessageString(QStringLiteral("sOpeningReport"), QStringLiteral("Opening report...")));
      const QString index = report->ReportFolder() + QStringLiteral("Index.html");
      // The path is captured by value, and the hook runs on the main thread, where opening a page
      // on the desktop belongs.
      Synchronize([index] { HTMLReportOpenHook()(index); });
    }
    Send(7, 0,
         GetMessageString(QStringLiteral("sCompletedSuccessfully"),
                          QStringLiteral("Process completed successfully!")));
  } catch (const Exception &e) {
    failed(e.Message());
  }
}

// A wheel turn over the template box would change the style sheet while the user means to scroll
// the preview. It is swallowed unless the box has the focus; with the text tab in front the event
// goes on as usual.
bool TfmBaseHTMLReportWizard::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FcbCSSTemplate && event->type() == QEvent::Wheel &&
      FpcCSSEditor->currentIndex() == 0 && !FcbCSSTemplate->hasFocus())
    return true;
  return TfmThreadedWizard::eventFilter(watched, event);
}
