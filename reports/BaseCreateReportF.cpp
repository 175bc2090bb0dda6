/*
 * Leads the user through making a report and stores it in a database's report collection.
 * NewReport resets the wizard and runs it as a dialog; NextExecute checks the report table and
 * imports a file if asked, the band and style pages change the report through FBuilder, and Run
 * applies the page options and calls StoreReport. The builder and the wizard work on the same
 * report, FfrxReport, so the band lists are refilled from the builder after changes. Three flags
 * guard the flow: FChangingDatabase and FFillingOptions silence signals, and FReportDestroyed asks
 * for a fresh page.
 */
#include "reports/BaseCreateReportF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseClassFactory.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/BaseDBDependF.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/ImagesDm.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both band lists keep the band's code under this role; it is the key by which a list item is
// found again in the builder.
constexpr int CodeRole = Qt::UserRole + 1;
// Like the next constant, an index into the shared menu images, drawn beside a band in the report
// list.
constexpr int QueryGivenPicture = 21;
constexpr int QueryClearedPicture = 160;

// The field takes any text; FseNumber alone gets a validator later. What is typed goes to the
// builder as text through PageOptions.
QLineEdit *NumberField(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaximumWidth(120);
  return edit;
}

// A small table of three rows and three columns drawn in a report style:
// its frame lines (none, between the columns, between the rows, a grid)
// or its silver strips (every other column, every other row).
QPixmap StylePicture(int style, const QPalette &palette) {
  // The picture is one pixel larger than its cells, 3 * 36 + 1 = 109 by 3 * 18 + 1 = 55, so that
  // the closing grid lines at x = 108 and y = 54 still fall inside it.
  constexpr int cols = 3, rows = 3, cellW = 36, cellH = 18;
  QPixmap picture(cols * cellW + 1, rows * cellH + 1);
  picture.fill(palette.color(QPalette::Base));
  QPainter painter(&picture);
  const QColor silver(0xC0, 0xC0, 0xC0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // The text bar drawn below is this cell cut down to 22 by 3 pixels: 36 - 7 - 7 wide and 18 -
      // 7 - 8 high.
      const QRect cell(c * cellW, r * cellH, cellW, cellH);
      // Vertical strips colour columns 0 and 2; horizontal strips colour row 1 alone, leaving the
      // first and last rows plain.
      if ((style == rsVerticalStrip && c % 2 == 0) || (style == rsHorizontalStrip && r % 2 == 1))
        painter.fillRect(cell, silver);
      // a line of text in each cell
      painter.fillRect(cell.adjusted(7, 7, -7, -8), palette.color(QPalette::Mid));
    }
  painter.setPen(QPen(palette.color(QPalette::WindowText), 1));
  // The vertical style draws the inner lines only, at x = 36 and 72; the grid adds the outer ones
  // at 0 and 108.
  if (style == rsVertical || style == rsGrid)
    for (int c = style == rsGrid ? 0 : 1; c <= (style == rsGrid ? cols : cols - 1); ++c)
      painter.drawLine(c * cellW, 0, c * cellW, rows * cellH);
  // Unlike the vertical style, the horizontal one includes the outer lines: y = 0, 18, 36 and 54.
  if (style == rsHorizontal || style == rsGrid)
    for (int r = 0; r <= rows; ++r)
      painter.drawLine(0, r * cellH, cols * cellW, r * cellH);
  return picture;
}

// A sheet of paper standing upright or lying on its side, with a folded
// corner and lines of text.
QPixmap OrientationPicture(bool landscape, const QPalette &palette) {
  const QSize sheet = landscape ? QSize(44, 32) : QSize(32, 44);
  // The two spare pixels leave room for the half pixel offset and the width of the outline pen,
  // which would otherwise be clipped at the right and bottom.
  QPixmap picture(sheet + QSize(2, 2));
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const int fold = 9;
  // The half pixel offset puts a one pixel line in the middle of a pixel, so antialiasing does not
  // smear it over two.
  const QRectF r(0.5, 0.5, sheet.width(), sheet.height());
  QPolygonF outline;
  // Five points, since the top right corner is cut off by the fold; the polyline below draws the
  // flap over the cut.
  outline << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
          << r.bottomRight() << r.bottomLeft();
  painter.setPen(QPen(palette.color(QPalette::WindowText), 1));
  painter.setBrush(palette.color(QPalette::Base));
  painter.drawPolygon(outline);
  painter.drawPolyline(QPolygonF() << QPointF(r.right() - fold, r.top())
                                   << QPointF(r.right() - fold, r.top() + fold)
                                   << QPointF(r.right(), r.top() + fold));
  painter.setPen(QPen(palette.color(QPalette::Mid), 2));
  // The lines start below the fold and stop short of the bottom edge. The upright sheet gets six,
  // at y = 14.5 to 39.5 in steps of 5; the lying one gets three, at 14.5, 19.5 and 24.5.
  for (qreal y = r.top() + fold + 5; y < r.bottom() - 4; y += 5)
    painter.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
  return picture;
}

// The picture of a band of the report list: the picture of its query's
// state (none before it has a query) followed by the band's own, so that
// the bands' pictures stand one below the other.
// Drawn for the screen's pixel density, as sharp as the pictures it joins.
QIcon ReportBandIcon(int code, int statePicture, qreal density) {
  const QSize size = ReportBandIconSize();
  // The pictures are asked for in device pixels. At a density of 2 each part is 32 by 32 in a
  // pixmap of 72 by 32, while the painter below still works in the 36 by 16 units.
  const QSize part = QSize(16, 16) * density;
  QPixmap picture(size * density);
  // Has to be set before the painter is opened, because the painter takes its scale from the
  // pixmap at that time.
  picture.setDevicePixelRatio(density);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // A negative index means no state picture. Its place stays transparent, and the band's picture
  // keeps its position at x = 20.
  if (statePicture >= 0)
    painter.drawPixmap(QRect(0, 0, 16, 16), SharedMenuImages()->Pixmap(statePicture, part));
  painter.drawPixmap(QRect(size.width() - 16, 0, 16, 16),
                     dmImages()->ilBands()->Pixmap(code, part));
  return QIcon(picture);
}

} // namespace

// Two pictures of 16 with a gap of 4 between them. BuildBandsPage gives the same size to the
// report list, so the list has room for the whole icon.
QSize ReportBandIconSize() {
  return {36, 16};
}

// Returns a reference to a single static function, so assigning to the result replaces the file
// dialog for later imports. An empty result means that no file was chosen.
std::function<QString(QWidget *owner, const QString &folder)> &CreateReportImportFileHook() {
  static std::function<QString(QWidget *, const QString &)> hook = [](QWidget *owner,
                                                                      const QString &folder) {
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Select report for import"), folder,
                                        QStringLiteral("Reports (*.fr3);;All Files (*)"));
  };
  return hook;
}

// The band building of the wizard: the wizard's own operations supply the
// components, the query text and the field lists.
class TfmBaseCreateReport::TBuilder : public TReportBandBuilder {
public:
  // The wizard owns this builder, so a plain pointer back to it is enough as long as the builder
  // is destroyed first.
  TBuilder(TfmBaseCreateReport *wizard, TReport *report)
      : TReportBandBuilder(report), FWizard(wizard) {}

protected:
  TReportCustomDatabase *CreateDatabaseComponent(TReportDataPage *page) override {
    // The database is asked for at the time of the call, so a later choice in the combo box is
    // respected.
    return FWizard->CreateDatabaseComponent(FWizard->Database(), page);
  }
  TReportCustomQuery *CreateQueryComponent(TReportDataPage *page) override {
    return FWizard->CreateQueryComponent(page);
  }
  bool EditQueryText(QString &text) override {
    return FWizard->EditQueryText(FWizard->Database(), text);
  }
  void UpdateQueryFields(TReportDataComponent *query) override {
    FWizard->UpdateQueryFields(query);
  }
  QStringList QueryFieldNames(TReportDataComponent *query) override {
    return FWizard->GetQueryFieldDefs(query);
  }
  bool EditGroupCondition(const QString &queryName, const QStringList &fields,
                          QString &condition) override {
    return FWizard->EditGroupCondition(queryName, fields, condition);
  }

private:
  TfmBaseCreateReport *FWizard;
};

TfmBaseCreateReport::TfmBaseCreateReport(QObject *owner)
    : TfmWizard(qobject_cast<QWidget *>(owner)), FfrxReport(std::make_unique<TReport>()) {
  setObjectName(QStringLiteral("fmCreateReport"));
  AssignHelpContext(9171);
  // The report is already made in the initializer list, which the builder relies on. The page
  // builders below come after it because their signal handlers use FBuilder.
  FBuilder = std::make_unique<TBuilder>(this, FfrxReport.get());
  // The builder shows no windows of its own for questions and notices; it asks through these two
  // callbacks.
  FBuilder->OnConfirm = [](const QString &text) { return ConfirmYesNo(text); };
  FBuilder->OnMessage = [](const QString &text) { ShowInfoMessage(text); };
  BuildBeginPage();
  BuildBandsPage();
  BuildStylePage();
  BuildFinishPage();
  wipWizard()->SetCaption(
      GetMessageString(QStringLiteral("sCreateReport"), QStringLiteral("Create Report Wizard")));
  // Page numbers follow the order of the tabs: 0 begin, 1 bands, 2 style, 3 finish.
  SetPageInfoItem(0, QStringLiteral("Choose your report options"));
  SetPageInfoItem(1, QStringLiteral("Select the bands which you need for your report"));
  SetPageInfoItem(2, QStringLiteral("Select the report style"));
  SetPageInfoItem(3, QStringLiteral("Choose your page settings and click the \"Run\" button."));

  // Every connected registered database that is not marked erroneous.
  for (TManagerDatabase *db : TfmBaseDBDepend::RegisteredDatabases())
    if (db && db->Active() && !db->Erroneous())
      FicbDatabases->addItem(db->Alias(), QVariant::fromValue<QObject *>(db));
  if (FicbDatabases->count() > 0)
    DatabaseChosen();

  // The base wizard's own connection has to go first. With both in place one click would run the
  // plain step as well as NextExecute, which makes the step itself.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, &TfmBaseCreateReport::NextExecute);
  disconnect(aBack(), &QAction::triggered, this, nullptr);
  connect(aBack(), &QAction::triggered, this, [this] {
    GoBack();
    // The bands page may have switched Next off while the report had no bands; the page gone back
    // to can be left forwards again.
    aNext()->setEnabled(true);
  });
  // The earlier handler is copied and called first, so that page changes still do what was set up
  // before, and PageChanged works on the result.
  auto previous = pcWizard()->OnChange;
  pcWizard()->OnChange = [this, previous] {
    if (previous)
      previous();
    PageChanged();
  };
  // Checking the button runs the typeChanged handler, which touches the Bands and Style tabs and
  // the builder, so this must stay after the pages are built.
  FrbNewReport->setChecked(true);
  FillBandLists();
  InitPageOptions(true);
  pcWizard()->SetActivePage(tsBegin());
  FormatCaption();
  // room for the save options below the welcome text
  setMinimumSize(660, 520);
}

TfmBaseCreateReport::~TfmBaseCreateReport() {
  // Destroyed by hand, ahead of the other members, because the builder points at both the wizard
  // and the report.
  FBuilder.reset();
}

TReportBandBuilder *TfmBaseCreateReport::Builder() const {
  return FBuilder.get();
}

void TfmBaseCreateReport::BuildBeginPage() {
  tsBegin()->SetHelpContext(9172);
  laWelcome()->setText(QStringLiteral(
      "Welcome to the Create Report Wizard!\nThis wizard will take you through the steps of "
      "creating a \"data-aware\" report. The finished report will be saved to your database and "
      "can be edited later."));
  laWill()->hide();
  // Null when the page's layout is of another kind; the box is then left out of the layout instead
  // of crashing at the insert.
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *box = new QWidget(tsBegin());
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *dbRow = new QFormLayout;
  FicbDatabases = new QComboBox(box);
  FicbDatabases->setObjectName(QStringLiteral("icbDatabases"));
  FicbDatabases->setMinimumWidth(260);
  dbRow->addRow(QStringLiteral("&Database"), FicbDatabases);
  layout->addLayout(dbRow);

  auto *createType = new QGroupBox(QStringLiteral(" Report creation method "), box);
  createType->setObjectName(QStringLiteral("rgCreateType"));
  auto *ct = new QVBoxLayout(createType);
  FrbNewReport = new QRadioButton(QStringLiteral("&New report"), createType);
  FrbNewReport->setObjectName(QStringLiteral("rbNewReport"));
  FrbImport = new QRadioButton(QStringLiteral("&Import from file..."), createType);
  FrbImport->setObjectName(QStringLiteral("rbImport"));
  ct->addWidget(FrbNewReport);
  ct->addWidget(FrbImport);
  layout->addWidget(createType);

  // Radio buttons exclude each other within one parent, so the save choice needs a group box apart
  // from that of the creation method.
  auto *save = new QGroupBox(QStringLiteral(" Save options "), box);
  save->setObjectName(QStringLiteral("gbSaveOptions"));
  auto *so = new QFormLayout(save);
  FedReportName = new QLineEdit(save);
  FedReportName->setObjectName(QStringLiteral("edReportName"));
  so->addRow(QStringLiteral("Report &name"), FedReportName);
  FrbSaveDB = new QRadioButton(QStringLiteral("Save to &database"), save);
  FrbSaveDB->setObjectName(QStringLiteral("rbSaveDB"));
  FrbSaveDB->setChecked(true);
  FrbSaveFile = new QRadioButton(QStringLiteral("Save to &file (*.fr3)"), save);
  FrbSaveFile->setObjectName(QStringLiteral("rbSaveFile"));
  so->addRow(FrbSaveDB);
  so->addRow(FrbSaveFile);
  layout->addWidget(save);
  // The box goes in before the layout's last item, or at the start of an empty layout.
  if (begin)
    begin->insertWidget(begin->count() > 0 ? begin->count() - 1 : 0, box);

  // SetDatabase moves the index itself and sets FDatabase afterwards, so the signal is ignored
  // while its flag is up.
  connect(FicbDatabases, &QComboBox::currentIndexChanged, this, [this] {
    if (!FChangingDatabase)
      DatabaseChosen();
  });
  // An import has no bands or style to choose, so both tabs vanish and the wizard goes from the
  // first page to the last. For a new report the Style tab also waits for a first band;
  // UpdateBandActions repeats that test after the lists change.
  auto typeChanged = [this] {
    const bool fresh = FrbNewReport->isChecked();
    FtsBands->SetTabVisible(fresh);
    FtsReportDesign->SetTabVisible(fresh && !FBuilder->ReportBands().isEmpty());
  };
  connect(FrbNewReport, &QRadioButton::toggled, this, typeChanged);
  // The clicked signal comes from the user alone, so setting these buttons in code does not touch
  // the report name. Code that wants the name adjusted has to call SaveKindClicked itself, as
  // NextExecute does.
  connect(FrbSaveDB, &QRadioButton::clicked, this, &TfmBaseCreateReport::SaveKindClicked);
  connect(FrbSaveFile, &QRadioButton::clicked, this, &TfmBaseCreateReport::SaveKindClicked);
}

void TfmBaseCreateReport::BuildBandsPage() {
  FtsBands = AddPage(QStringLiteral("Bands"), QStringLiteral("tsBands"));
  FtsBands->SetHelpContext(9173);
  auto *layout = new QHBoxLayout(FtsBands);
  // Both lists are made alike, so one maker keeps their look and selection mode the same.
  auto makeList = [this](const char *name, const QString &caption) {
    auto *list = new QTreeWidget(FtsBands);
    list->setObjectName(QLatin1String(name));
    list->setHeaderLabels({caption});
    // The column's caption names the list for a screen reader.
    list->setAccessibleName(caption);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumWidth(170);
    return list;
  };
  FtlBands = makeList("tlBands", QStringLiteral("Available Bands"));
  FtlReports = makeList("tlReports", QStringLiteral("Report Bands"));
  FtlReports->setIconSize(ReportBandIconSize());
  // The actions carry the command and its enabled state; buttons and context menus are only ways
  // to reach them.
  auto action = [this](const char *name, const QString &caption) {
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  FaMoveToReport = action("aMoveToReport", QStringLiteral("Add to Report"));
  FaMoveAllToReport = action("aMoveAllToReport", QStringLiteral("Add all to Report"));
  FaMoveToAvailable = action("aMoveToAvailable", QStringLiteral("Remove from Report"));
  FaMoveAllToAvailable = action("aMoveAllToAvailable", QStringLiteral("Remove all from Report"));
  FaEdit = action("aEdit", QStringLiteral("Edit band..."));
  FaEdit->setToolTip(QStringLiteral("Edit band in Query Builder"));
  // Pictures and hints only; the pictures are those of the shared list.
  auto button = [this](const char *name, QAction *a, int picture, const QString &hint) {
    auto *b = new QPushButton(FtsBands);
    b->setObjectName(QLatin1String(name));
    b->setIcon(SharedMenuImages()->Icon(picture));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // A button does not follow an action by itself, so its enabled state is copied whenever the
    // action changes. Both start out enabled, so no first copy is needed.
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    return b;
  };
  FbSelect = button("bSelect", FaMoveToReport, 612, FaMoveToReport->text());
  FbSelectAll = button("bSelectAll", FaMoveAllToReport, 613, FaMoveAllToReport->text());
  FbRemove = button("bRemove", FaMoveToAvailable, 614, FaMoveToAvailable->text());
  FbRemoveAll = button("bRemoveAll", FaMoveAllToAvailable, 615, FaMoveAllToAvailable->text());
  FbEdit = button("bEdit", FaEdit, 616, FaEdit->toolTip());
  auto *middle = new QVBoxLayout;
  middle->addStretch(1);
  for (QPushButton *b : {FbSelect, FbSelectAll, FbRemove, FbRemoveAll})
    middle->addWidget(b);
  middle->addStretch(1);
  auto *right = new QVBoxLayout;
  right->addWidget(FtlReports, 1);
  right->addWidget(FbEdit, 0, Qt::AlignLeft);
  layout->addWidget(FtlBands, 1);
  layout->addLayout(middle);
  layout->addLayout(right, 1);

  connect(FaMoveToReport, &QAction::triggered, this, &TfmBaseCreateReport::aMoveToReportExecute);
  connect(FaMoveAllToReport, &QAction::triggered, this,
          &TfmBaseCreateReport::aMoveAllToReportExecute);
  connect(FaMoveToAvailable, &QAction::triggered, this,
          &TfmBaseCreateReport::aMoveToAvailableExecute);
  connect(FaMoveAllToAvailable, &QAction::triggered, this,
          &TfmBaseCreateReport::aMoveAllToAvailableExecute);
  connect(FaEdit, &QAction::triggered, this, &TfmBaseCreateReport::aEditExecute);
  // Double clicking bypasses the action, so its enabled state is brought up to date and checked by
  // hand before the move.
  connect(FtlBands, &QTreeWidget::itemDoubleClicked, this, [this] {
    UpdateBandActions();
    if (FaMoveToReport->isEnabled())
      aMoveToReportExecute();
  });
  connect(FtlReports, &QTreeWidget::itemDoubleClicked, this, [this] {
    UpdateBandActions();
    if (FaEdit->isEnabled())
      aEditExecute();
  });
  // Both signals are needed: the current item can change without the selection changing, for one
  // to an item that cannot be selected, and the other way round.
  for (QTreeWidget *list : {FtlBands, FtlReports}) {
    connect(list, &QTreeWidget::currentItemChanged, this, [this] { UpdateBandActions(); });
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateBandActions(); });
    // Without this policy the requested signals handled below would not be sent.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  connect(FtlBands, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    QMenu menu;
    menu.addAction(FaMoveToReport);
    menu.addAction(FaMoveAllToReport);
    // The position arrives in the coordinates of the viewport, not of the whole list with its
    // header, so it is mapped from there.
    menu.exec(FtlBands->viewport()->mapToGlobal(at));
  });
  connect(FtlReports, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    QMenu menu;
    menu.addAction(FaMoveToAvailable);
    menu.addAction(FaMoveAllToAvailable);
    menu.addSeparator();
    menu.addAction(FaEdit);
    menu.exec(FtlReports->viewport()->mapToGlobal(at));
  });
}

void TfmBaseCreateReport::BuildStylePage() {
  FtsReportDesign = AddPage(QStringLiteral("Style"), QStringLiteral("tsReportDesign"));
  FtsReportDesign->SetHelpContext(9174);
  auto *layout = new QGridLayout(FtsReportDesign);
  auto *group = new QActionGroup(this);
  group->setExclusive(true);
  // The position in this list is the style number handed to StylePicture and StyleExecute, so the
  // order has to match the rs constants.
  const QList<QPair<const char *, QString>> styles = {
      {"aSimple", QStringLiteral("Simple")},        {"aVertLines", QStringLiteral("Vertical")},
      {"aHorLines", QStringLiteral("Horizontal")},  {"aGrid", QStringLiteral("Grid")},
      {"aFrame", QStringLiteral("Vertical strip")}, {"aStrip", QStringLiteral("Horizontal strip")}};
  for (int i = 0; i < styles.size(); ++i) {
    auto *a = new QAction(styles[i].second, group);
    a->setObjectName(QLatin1String(styles[i].first));
    a->setToolTip(styles[i].second);
    a->setCheckable(true);
    a->setChecked(i == rsSimple);
    FStyleActions << a;
    auto *b = new QToolButton(FtsReportDesign);
    // The button takes the action's name with bb in place of the leading a: aSimple gives
    // bbSimple.
    b->setObjectName(QStringLiteral("bb") + QLatin1String(styles[i].first).mid(1));
    b->setDefaultAction(a);
    a->setIcon(StylePicture(i, palette()));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The icon is shown at its drawn size; the fallback of 109 by 55 is the size StylePicture
    // produces.
    b->setIconSize(a->icon().availableSizes().value(0, QSize(109, 55)));
    b->setMinimumSize(120, 60);
    // The two rows of pictures share the page's height: no empty band
    // under them.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FStyleButtons << b;
    // Three buttons to a row: style 4 lands in row 1, column 1.
    layout->addWidget(b, i / 3, i % 3);
    // Bound to triggered, not toggled, so that setting the check mark in code, as InitPageOptions
    // does, does not apply a style.
    connect(a, &QAction::triggered, this, [this, i] { StyleExecute(i); });
  }
}

void TfmBaseCreateReport::BuildFinishPage() {
  tsFinish()->SetHelpContext(9175);
  laReady()->setText(QStringLiteral("Click \"Run\" to create report"));
  // May be null like the layout of the first page, hence the test before the inserts.
  auto *finish = qobject_cast<QVBoxLayout *>(tsFinish()->layout());
  FchOpenReport =
      new QCheckBox(QStringLiteral("Open the report after the wizard has finished"), tsFinish());
  FchOpenReport->setObjectName(QStringLiteral("chOpenReport"));
  FchOpenReport->setChecked(true);
  FpcPageOptions = new QTabWidget(tsFinish());
  FpcPageOptions->setObjectName(QStringLiteral("pcPageOptions"));

  auto *paper = new QWidget;
  auto *pl = new QGridLayout(paper);
  FcbSize = new QComboBox(paper);
  FcbSize->setObjectName(QStringLiteral("cbSize"));
  // The items are added in the order of ReportPaperSizes, so the combo box index can be used as an
  // index into that list. Sorting or filtering the items here would break PaperIndex.
  for (const TReportPaperSize &s : ReportPaperSizes())
    FcbSize->addItem(s.Caption, s.Code);
  FedWidth = NumberField(paper, "edWidth");
  FedHeight = NumberField(paper, "edHeight");
  FlaWidth = new QLabel(QStringLiteral("Width, mm"), paper);
  FlaHeight = new QLabel(QStringLiteral("Height, mm"), paper);
  FlaWidth->setBuddy(FedWidth);
  FlaHeight->setBuddy(FedHeight);
  // No label stands for the paper size: it is named for a screen reader.
  FcbSize->setAccessibleName(QStringLiteral("Paper size"));
  FrbPortrait = new QRadioButton(QStringLiteral("Portrait"), paper);
  FrbPortrait->setObjectName(QStringLiteral("rbPortrait"));
  FrbLandscape = new QRadioButton(QStringLiteral("Landscape"), paper);
  FrbLandscape->setObjectName(QStringLiteral("rbLandscape"));
  FimOrientation = new QLabel(paper);
  FimOrientation->setObjectName(QStringLiteral("imOrientation"));
  pl->addWidget(FcbSize, 0, 0, 1, 4);
  pl->addWidget(FlaWidth, 1, 0);
  pl->addWidget(FedWidth, 1, 1);
  pl->addWidget(FlaHeight, 1, 2);
  pl->addWidget(FedHeight, 1, 3);
  pl->addWidget(FrbPortrait, 2, 0);
  pl->addWidget(FrbLandscape, 2, 1);
  pl->addWidget(FimOrientation, 2, 2, 1, 2);
  pl->setRowStretch(3, 1);
  FpcPageOptions->addTab(paper, QStringLiteral("Paper"));

  auto *margins = new QWidget;
  auto *ml = new QGridLayout(margins);
  FedLeft = NumberField(margins, "edLeft");
  FedTop = NumberField(margins, "edTop");
  FedRight = NumberField(margins, "edRight");
  FedBottom = NumberField(margins, "edBottom");
  const QStringList marginCaptions = {QStringLiteral("Left, mm"), QStringLiteral("Top, mm"),
                                      QStringLiteral("Right, mm"), QStringLiteral("Bottom, mm")};
  const QList<QLineEdit *> marginFields = {FedLeft, FedTop, FedRight, FedBottom};
  for (int i = 0; i < 4; ++i) {
    auto *label = new QLabel(marginCaptions[i], margins);
    label->setBuddy(marginFields[i]);
    FMarginLabels << label;
    // Two label and field pairs per row. Left and Top share row 0; Right, with i = 2, goes to row
    // 1, columns 0 and 1, and Bottom to columns 2 and 3.
    ml->addWidget(label, i / 2, (i % 2) * 2);
    ml->addWidget(marginFields[i], i / 2, (i % 2) * 2 + 1);
  }
  FchStretch = new QCheckBox(QStringLiteral("Stretch to print area"), margins);
  FchStretch->setObjectName(QStringLiteral("chStretch"));
  ml->addWidget(FchStretch, 2, 0, 1, 4);
  ml->setRowStretch(3, 1);
  FpcPageOptions->addTab(margins, QStringLiteral("Margins"));

  auto *other = new QWidget;
  auto *ol = new QGridLayout(other);
  FchPrint = new QCheckBox(QStringLiteral("Print to previous page"), other);
  FchPrint->setObjectName(QStringLiteral("chPrint"));
  FchPass = new QCheckBox(QStringLiteral("Two-pass report"), other);
  FchPass->setObjectName(QStringLiteral("chPass"));
  FchNumbering = new QCheckBox(QStringLiteral("Page numbering"), other);
  FchNumbering->setObjectName(QStringLiteral("chNumbering"));
  // Page numbering goes with two passes, so it stays out of reach until PassClicked or
  // InitPageOptions allows it.
  FchNumbering->setEnabled(false);
  auto *columns = new QGroupBox(QStringLiteral(" Columns "), other);
  auto *cl = new QFormLayout(columns);
  FseNumber = NumberField(columns, "seNumber");
  // Holds typing to whole numbers from 0 to the largest 32-bit int. It does not check text set in
  // code.
  FseNumber->setValidator(new QIntValidator(0, 2147483647, FseNumber));
  FedGap = NumberField(columns, "edGap");
  cl->addRow(QStringLiteral("Number"), FseNumber);
  cl->addRow(QStringLiteral("Gap, mm"), FedGap);
  ol->addWidget(FchPrint, 0, 0);
  ol->addWidget(FchPass, 1, 0);
  ol->addWidget(FchNumbering, 2, 0);
  ol->addWidget(columns, 0, 1, 3, 1);
  ol->setRowStretch(3, 1);
  FpcPageOptions->addTab(other, QStringLiteral("Other"));
  if (finish) {
    finish->insertWidget(0, FchOpenReport);
    finish->insertWidget(1, FpcPageOptions, 1);
  }

  // This signal and the toggled ones below also fire when code sets the value, which is why
  // PageOptionEdited tests FFillingOptions.
  connect(FcbSize, &QComboBox::currentIndexChanged, this, &TfmBaseCreateReport::PageOptionEdited);
  // textEdited reports typing only, so texts filled in by code do not mark the report as modified.
  for (QLineEdit *e :
       {FedWidth, FedHeight, FedLeft, FedTop, FedRight, FedBottom, FseNumber, FedGap})
    connect(e, &QLineEdit::textEdited, this, &TfmBaseCreateReport::PageOptionEdited);
  for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
           FrbPortrait, FrbLandscape, FchStretch, FchPrint, FchNumbering})
    connect(b, &QAbstractButton::toggled, this, &TfmBaseCreateReport::PageOptionEdited);
  // Not in the list above because PassClicked calls PageOptionEdited itself after setting the
  // numbering box.
  connect(FchPass, &QCheckBox::toggled, this, &TfmBaseCreateReport::PassClicked);
}

// ---------------------------------------------------------------------------

QString TfmBaseCreateReport::ReportName() const {
  return FedReportName->text();
}

void TfmBaseCreateReport::SetReportName(const QString &value) {
  FedReportName->setText(value);
}

bool TfmBaseCreateReport::OpenReport() const {
  return FchOpenReport->isChecked();
}

int TfmBaseCreateReport::GetReportKind() const {
  return FrbSaveDB->isChecked() ? TMetaReport::DatabaseReportKind : TMetaReport::FileReportKind;
}

// Chooses the database in the combo box without running DatabaseChosen. One that is not listed, or
// null, falls back to the first entry; with an empty list the index is -1 and FDatabase becomes
// null, which NewReport takes as failure.
void TfmBaseCreateReport::SetDatabase(TManagerDatabase *database) {
  FChangingDatabase = true;
  int index = database ? FicbDatabases->findData(QVariant::fromValue<QObject *>(database)) : -1;
  if (index < 0 && FicbDatabases->count() > 0)
    index = 0;
  FicbDatabases->setCurrentIndex(index);
  FDatabase =
      index >= 0
          ? qobject_cast<TManagerDatabase *>(FicbDatabases->itemData(index).value<QObject *>())
          : nullptr;
  FChangingDatabase = false;
  FormatCaption();
}

void TfmBaseCreateReport::DatabaseChosen() {
  // With no current entry the database chosen before is kept.
  if (FicbDatabases->currentIndex() < 0)
    return;
  FDatabase = qobject_cast<TManagerDatabase *>(FicbDatabases->currentData().value<QObject *>());
  FormatCaption();
}

void TfmBaseCreateReport::FormatCaption() {
  setWindowTitle(
      GetMessageString(QStringLiteral("sCreateReport"), QStringLiteral("Create Report Wizard")));
}

void TfmBaseCreateReport::SaveKindClicked() {
  QString name = FedReportName->text();
  if (GetReportKind() == TMetaReport::FileReportKind) {
    // a file report's name is a file name inside the report folder
    const QString clean = MakeValidFileName(name.trimmed());
    // If nothing is left after cleaning, the name stays as typed.
    if (!clean.isEmpty())
      name = clean;
  }
  // The kind is part of the check for a unique name, so a switch between database and file needs a
  // new one. The field is rewritten only when the function returns true.
  if (MakeUniqueReportName(name, FDatabase, GetReportKind(), true))
    FedReportName->setText(name);
}

// Shows the wizard for a new report and returns true once it closes with mrOk, which Run gives
// after storing. The name passed in is a proposal: it is made unique for the database and kind
// before it is shown.
bool TfmBaseCreateReport::NewReport(TManagerDatabase *database, const QString &name, int kind) {
  SetDatabase(database);
  if (!FDatabase)
    return false;
  if (kind == TMetaReport::FileReportKind)
    FrbSaveFile->setChecked(true);
  else
    FrbSaveDB->setChecked(true);
  QString unique = name;
  MakeUniqueReportName(unique, FDatabase, kind, false);
  FedReportName->setText(unique);
  // The order matters: the old report is emptied, then the builder lists its bands anew, and then
  // the lists copy them from the builder.
  FfrxReport->Clear();
  FBuilder->FillAvailableBands();
  FillBandLists();
  pcWizard()->SetActivePage(tsBegin());
  return RunModalDialog(this) == mrOk;
}

// ---------------------------------------------------------------------------
// Bands

void TfmBaseCreateReport::FillBandLists(int selectAvailable) {
  // Read before the lists are cleared, since clearing destroys the current item. The available
  // list gets its new current item from the selectAvailable parameter instead.
  const int focusedReport = FocusedCode(FtlReports);
  FtlBands->clear();
  for (const auto &a : FBuilder->Available()) {
    auto *item = new QTreeWidgetItem(FtlBands, {a.Caption});
    item->setData(0, CodeRole, a.Code);
    // the band's picture while it may be added
    if (a.Available) {
      item->setIcon(0, dmImages()->ilBands()->Icon(a.Code));
    } else {
      // none, in the room of one: the captions stand one below the other
      QPixmap none(16, 16);
      none.fill(Qt::transparent);
      item->setIcon(0, QIcon(none));
      // The item can still become current, just not selected; UpdateBandActions then keeps the
      // move action off for it.
      item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
      item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    if (a.Code == selectAvailable) {
      FtlBands->setCurrentItem(item);
      // A band that is no longer available becomes current without being selected, in line with
      // its flags.
      item->setSelected(a.Available);
    }
  }
  FtlReports->clear();
  for (const auto &n : FBuilder->ReportBands()) {
    auto *item = new QTreeWidgetItem(FtlReports, {n.Caption});
    item->setData(0, CodeRole, n.Code);
    // the band's query state as a picture of the menus (given, or
    // cleared) before the band's own picture
    int state = -1;
    if (n.State == TReportBandBuilder::qsQuery) {
      state = QueryGivenPicture;
      item->setToolTip(0, QStringLiteral("The band has a query"));
    } else if (n.State == TReportBandBuilder::qsCleared) {
      state = QueryClearedPicture;
      item->setToolTip(0, QStringLiteral("The band's query was cleared"));
    }
    // Drawn for the pixel density of the list itself, which can differ from one screen to another.
    item->setIcon(0, ReportBandIcon(n.Code, state, FtlReports->devicePixelRatioF()));
    if (n.Code == focusedReport)
      FtlReports->setCurrentItem(item);
  }
  UpdateBandActions();
}

// Codes of the selected items, or that of the current item when nothing is selected. The list is
// empty only if there is no current item either.
QList<int> TfmBaseCreateReport::SelectedCodes(QTreeWidget *list) const {
  QList<int> codes;
  for (QTreeWidgetItem *item : list->selectedItems())
    codes << item->data(0, CodeRole).toInt();
  if (codes.isEmpty() && list->currentItem())
    codes << list->currentItem()->data(0, CodeRole).toInt();
  return codes;
}

// Gives -1 when the list has no current item; callers test for a negative code.
int TfmBaseCreateReport::FocusedCode(QTreeWidget *list) const {
  QTreeWidgetItem *item = list->currentItem();
  return item ? item->data(0, CodeRole).toInt() : -1;
}

void TfmBaseCreateReport::aMoveToReportExecute() {
  // The builder answers with the code of the available band that should be current next, and
  // FillBandLists puts the cursor there.
  const int select = FBuilder->MoveBandsToReport(SelectedCodes(FtlBands), false);
  FillBandLists(select);
  // The number of report bands decides whether Next is enabled on this page, so it is looked at
  // again after every move.
  PageChanged();
}

void TfmBaseCreateReport::aMoveAllToReportExecute() {
  // With true the builder takes all bands, so no codes are passed.
  const int select = FBuilder->MoveBandsToReport({}, true);
  FillBandLists(select);
  PageChanged();
}

void TfmBaseCreateReport::aMoveToAvailableExecute() {
  FBuilder->MoveBandsToAvailable(SelectedCodes(FtlReports), false);
  FillBandLists();
  PageChanged();
}

void TfmBaseCreateReport::aMoveAllToAvailableExecute() {
  // The builder may leave bands in place, so the lists are refilled from its state and not simply
  // emptied.
  FBuilder->MoveBandsToAvailable({}, true);
  FillBandLists();
  PageChanged();
}

void TfmBaseCreateReport::aEditExecute() {
  const int code = FocusedCode(FtlReports);
  if (code < 0)
    return;
  // An exception must not leave a slot and pass through Qt's event loop, so it ends here as a
  // message.
  try {
    // When the edited band has a query, the column count field is put to 0. This is set in code,
    // so it does not pass through PageOptionEdited.
    if (FBuilder->EditBand(code) && FBuilder->HasQuery(code))
      FseNumber->setText(QStringLiteral("0"));
  } catch (...) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
  }
  // Runs after a failure too, because the edit may have changed the band's query state before it
  // stopped.
  FillBandLists();
}

void TfmBaseCreateReport::UpdateBandActions() {
  const int available = FocusedCode(FtlBands);
  const int i = FBuilder->IndexOfAvailable(available);
  // The current item decides here, while the move itself takes the selected items. Bands shown in
  // grey are in the list with Available false.
  FaMoveToReport->setEnabled(i >= 0 && FBuilder->Available()[i].Available);
  FaMoveAllToReport->setEnabled(!FBuilder->Available().isEmpty());
  const int focused = FocusedCode(FtlReports);
  FaMoveToAvailable->setEnabled(focused >= 0);
  FaMoveAllToAvailable->setEnabled(!FBuilder->ReportBands().isEmpty());
  // Editing works on a report band, so it is off while the keyboard focus is in the list of
  // available bands.
  FaEdit->setEnabled(focused >= 0 && !FtlBands->hasFocus() && FBuilder->CanEditBand(focused));
  FtsReportDesign->SetTabVisible(FrbNewReport->isChecked() && !FBuilder->ReportBands().isEmpty());
}

void TfmBaseCreateReport::StyleExecute(int style) {
  // A click on the style already in use applies nothing again; it just makes sure that its button
  // stays pressed.
  if (FBuilder->Style() == style) {
    FStyleActions.value(style)->setChecked(true);
    return;
  }
  FBuilder->ApplyReportStyle(style);
  FStyleActions.value(style)->setChecked(true);
}

// ---------------------------------------------------------------------------
// Page options

void TfmBaseCreateReport::InitPageOptions(bool freshPage) {
  // The builder sets up the page, new or taken from the loaded report, and returns its options;
  // the rest of the method copies them into the controls.
  const TReportPageOptions o = FBuilder->InitPageOptions(freshPage);
  // Setting the controls fires their signals. While this flag is up PageOptionEdited returns at
  // once, so filling the page does not mark the report as modified.
  FFillingOptions = true;
  FcbSize->setCurrentIndex(o.PaperIndex);
  FedWidth->setText(o.PaperWidth);
  FedHeight->setText(o.PaperHeight);
  // Width and height can be typed only for the paper entry with code 256; for the others they just
  // show the size. The index test covers a paper that is not in the list.
  const bool custom = o.PaperIndex >= 0 && ReportPaperSizes()[o.PaperIndex].Code == 256;
  for (QWidget *w : std::initializer_list<QWidget *>{FedWidth, FedHeight, FlaWidth, FlaHeight})
    w->setEnabled(custom);
  FrbPortrait->setChecked(!o.Landscape);
  FrbLandscape->setChecked(o.Landscape);
  ShowOrientationPicture();
  FchPrint->setChecked(o.PrintOnPreviousPage);
  FchStretch->setChecked(o.Stretch);
  FedLeft->setText(o.LeftMargin);
  FedTop->setText(o.TopMargin);
  FedRight->setText(o.RightMargin);
  FedBottom->setText(o.BottomMargin);
  for (QWidget *w : std::initializer_list<QWidget *>{FedLeft, FedTop, FedRight, FedBottom})
    w->setEnabled(!o.Stretch);
  for (QLabel *l : FMarginLabels)
    l->setEnabled(!o.Stretch);
  FedGap->setText(o.ColumnGap);
  FseNumber->setText(o.ColumnCount);
  FchPass->setChecked(o.TwoPass);
  // Set after the two-pass box, whose handler PassClicked also changes the numbering box.
  FchNumbering->setChecked(false);
  FchNumbering->setEnabled(o.TwoPass);
  FStyleActions.value(rsSimple)->setChecked(true);
  // The report has a usable page again. ImportReport raises the flag once more after its call,
  // since an imported page must not serve a new report.
  FReportDestroyed = false;
  FFillingOptions = false;
}

// The reverse of the copying in InitPageOptions: an option added to one has to be added to the
// other. Numbers stay as typed, and Run catches what applying them raises.
TReportPageOptions TfmBaseCreateReport::PageOptions() const {
  TReportPageOptions o;
  o.PaperIndex = FcbSize->currentIndex();
  o.PaperWidth = FedWidth->text();
  o.PaperHeight = FedHeight->text();
  o.Landscape = FrbLandscape->isChecked();
  o.LeftMargin = FedLeft->text();
  o.TopMargin = FedTop->text();
  o.RightMargin = FedRight->text();
  o.BottomMargin = FedBottom->text();
  o.Stretch = FchStretch->isChecked();
  o.PrintOnPreviousPage = FchPrint->isChecked();
  o.TwoPass = FchPass->isChecked();
  o.PageNumbering = FchNumbering->isChecked();
  o.ColumnCount = FseNumber->text();
  o.ColumnGap = FedGap->text();
  return o;
}

// Brings the dependent controls in line with the edited option. A change of orientation toggles
// both radio buttons and so runs this twice, which does no harm as it only reads the current
// state.
void TfmBaseCreateReport::PageOptionEdited() {
  if (FFillingOptions)
    return;
  const int index = FcbSize->currentIndex();
  const bool custom = index >= 0 && ReportPaperSizes()[index].Code == 256;
  for (QWidget *w : std::initializer_list<QWidget *>{FedWidth, FedHeight, FlaWidth, FlaHeight})
    w->setEnabled(custom);
  const bool stretch = FchStretch->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{FedLeft, FedTop, FedRight, FedBottom})
    w->setEnabled(!stretch);
  for (QLabel *l : FMarginLabels)
    l->setEnabled(!stretch);
  ShowOrientationPicture();
  FBuilder->SetModified(true);
}

void TfmBaseCreateReport::ShowOrientationPicture() {
  const bool landscape = FrbLandscape->isChecked();
  FimOrientation->setPixmap(OrientationPicture(landscape, FimOrientation->palette()));
  FimOrientation->setToolTip(landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

void TfmBaseCreateReport::PassClicked() {
  // Cleared before it is disabled, so a ticked box cannot stay behind where the user is unable to
  // untick it.
  if (!FchPass->isChecked())
    FchNumbering->setChecked(false);
  FchNumbering->setEnabled(FchPass->isChecked());
  PageOptionEdited();
}

void TfmBaseCreateReport::ApplyPageOptions() {
  FBuilder->ApplyPageOptions(PageOptions());
}

// ---------------------------------------------------------------------------
// Steps

void TfmBaseCreateReport::PageChanged() {
  // Next is held back on the Bands page alone, until the report has a band; the band moves call
  // this again to release it.
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    aNext()->setEnabled(true);
  else if (page == FtsBands)
    aNext()->setEnabled(!FBuilder->ReportBands().isEmpty());
  else
    aNext()->setEnabled(true);
  UpdateBandActions();
}

// Asks for the value whose change starts a new group. The condition is left alone when the user
// cancels, and an empty text is a valid answer meaning no grouping.
bool TfmBaseCreateReport::EditGroupCondition(const QString &queryName, const QStringList &fields,
                                             QString &condition) {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("dlgGroupCondition"));
  dialog.setWindowTitle(
      GetMessageString(QStringLiteral("sGroupCondition"), QStringLiteral("Group condition")));
  auto *layout = new QVBoxLayout(&dialog);
  auto *label = new QLabel(
      GetMessageString(QStringLiteral("sGroupConditionPrompt"),
                       QStringLiteral("A new group starts when this value &changes (empty for "
                                      "no grouping):")),
      &dialog);
  auto *combo = new QComboBox(&dialog);
  combo->setObjectName(QStringLiteral("cbCondition"));
  combo->setEditable(true);
  // Typed text is read from the edit line; it is not to be added to the list of fields.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumContentsLength(32);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Quotes in a field name are doubled: field a"b of query Q becomes [Q."a""b"]. Both parts go
  // into one arg call, so a percent sign in a name is not taken for a placeholder.
  for (const QString &field : fields)
    combo->addItem(QStringLiteral("[%1.\"%2\"]")
                       .arg(queryName, QString(field).replace(u'"', QStringLiteral("\"\""))));
  // Has to follow the loop, because the first item added to an empty combo box becomes current and
  // overwrites the edit line.
  combo->setEditText(condition);
  label->setBuddy(combo);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(combo);
  layout->addWidget(buttons);
  if (RunModalDialog(&dialog) != QDialog::Accepted)
    return false;
  condition = combo->currentText();
  return true;
}

// Replaces the report by one read from a file. It returns false when the user picks no file, keeps
// the bands or the file fails to load, and NextExecute then stays on the first page.
bool TfmBaseCreateReport::ImportReport() {
  const QString folder = FDatabase ? FDatabase->ReportDir() : QString();
  const QString file = CreateReportImportFileHook()(this, folder);
  if (file.isEmpty())
    return false;
  if (!FBuilder->ReportBands().isEmpty()) {
    // Bands chosen earlier belong to the report about to be replaced. This goes through the
    // builder, whose OnConfirm lets the user refuse.
    FBuilder->MoveBandsToAvailable({}, true);
    FillBandLists();
    if (!FBuilder->ReportBands().isEmpty())
      return false; // the user kept the bands
  }
  // Raised before the report is cleared, so that after a failed load a switch to New report still
  // gets a fresh page from NextExecute.
  FReportDestroyed = true;
  FfrxReport->Clear();
  try {
    FfrxReport->LoadFromFile(file);
  } catch (const Exception &e) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sErrLoadReport"),
                                         QStringLiteral("Unable to load report from file '%s'."),
                                         {file}),
                     e.Message());
    return false;
  }
  // the page options of the imported report
  InitPageOptions(false);
  // InitPageOptions has just lowered the flag. Raised again, it makes NextExecute start afresh if
  // the user goes back and chooses New report.
  FReportDestroyed = true;
  return true;
}

// Stands in for the base wizard's Next. The checks for leaving a page come first, and an early
// return keeps the user on it; the step itself is made by GoNext at the end.
void TfmBaseCreateReport::NextExecute() {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin()) {
    // A report kept in the database needs its table there; one kept in a file skips this check.
    if (GetReportKind() == TMetaReport::DatabaseReportKind) {
      bool available = false;
      try {
        available = CheckReportTable();
      } catch (...) {
        ShowErrorMessage(ExceptionMessage(std::current_exception()));
        // The state of the table is unknown after an error, so the wizard stays on the page and
        // the user can try again or save to a file.
        return;
      }
      if (!available) {
        if (ConfirmYesNo(GetMessageStringFmt(
                QStringLiteral("sThereIsNoReportsTable"),
                QStringLiteral("There is no report repository in database '%s'.\nWould you like "
                               "to create one?"),
                {FDatabase ? FDatabase->Alias() : QString()}))) {
          try {
            CreateReportTable();
          } catch (...) {
            ShowErrorMessage(ExceptionMessage(std::current_exception()));
            return;
          }
        } else {
          // Declining the table does not stop the wizard: the report is saved to a file instead.
          // Setting the button sends no clicked signal, so the name is adjusted by a direct call.
          FrbSaveFile->setChecked(true);
          SaveKindClicked();
        }
      }
    }
    if (FrbImport->isChecked()) {
      if (!ImportReport())
        return;
    } else if (FReportDestroyed) {
      // A new report after an import, or after a failed one: the page and the lists are set up
      // again.
      InitPageOptions(true);
      FillBandLists();
    }
  } else if (page == FtsReportDesign) {
    // The last page opens on its Paper tab when it is reached from the Style page.
    FpcPageOptions->setCurrentIndex(0);
  }
  GoNext();
  PageChanged();
}

void TfmBaseCreateReport::Run() {
  // Without a current page there is nothing to apply the options to, so the wizard stays open.
  if (!FBuilder->CurPage())
    return;
  try {
    // Applied at the last moment, so the report takes the controls as they stand now; a value that
    // cannot be applied shows its error and leaves the wizard open.
    ApplyPageOptions();
  } catch (...) {
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return;
  }
  if (!StoreReport())
    return;
  // Reached only after the report is stored; NewReport takes mrOk as its sign of success.
  done(mrOk);
}

// Adds the report to the database's collection and commits it. It returns false with the wizard
// still open if a check fails, the user refuses to replace a file or the commit fails.
bool TfmBaseCreateReport::StoreReport() {
  if (!FDatabase) {
    ShowErrorMessage(QStringLiteral("No database is chosen for the report."));
    return false;
  }
  const int kind = GetReportKind();
  QString name = ReportName();
  if (name.trimmed().isEmpty()) {
    ShowErrorMessage(QStringLiteral("The report needs a name."));
    return false;
  }
  TMetaReports *reports = FDatabase->Reports();
  if (!reports)
    return false;
  // Names are compared within one kind, so a database report and a file report may share a name.
  if (reports->FindByName(name, kind)) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sReportExists"),
                                         QStringLiteral("The report '%s' already exists in the "
                                                        "database '%s'."),
                                         {name, FDatabase->Alias()}));
    return false;
  }
  // From here on the collection holds an entry that is not stored yet, so each way out that fails
  // has to delete it again; otherwise the next attempt would find the name taken.
  TMetaReport *entry = reports->Add();
  entry->SetReportKind(kind);
  // The qualified call runs the base class's SetName directly, passing by any override in
  // TMetaReport.
  entry->TMetaNamedItem::SetName(name);
  try {
    if (kind == TMetaReport::FileReportKind) {
      // a file of that name that the collection does not know yet
      QString folder = FDatabase->ReportDir();
      // The name becomes the file name: Sales is looked for as Sales.fr3 in the report folder.
      const QString path = QDir(folder).filePath(name + QStringLiteral(".fr3"));
      if (QFileInfo::exists(path) &&
          !ConfirmYesNo(GetMessageStringFmt(
              QStringLiteral("sReportFileExists"),
              QStringLiteral("The file \"%s\" already exists.\nDo you want to replace it?"),
              {path}))) {
        reports->Delete(reports->IndexOf(entry), false);
        return false;
      }
    }
    const QByteArray xml = FfrxReport->SaveToXml();
    // Cleared before writing, so that no older and longer content is left after the new text.
    entry->ReportStream().Clear();
    entry->ReportStream().Write(xml.constData(), xml.size());
    // Writing leaves the position at the end; it is moved back so that a reader gets the text from
    // its start.
    entry->ReportStream().Seek(0, soBeginning);
    entry->AddModification(macModify);
    entry->Commit();
  } catch (const ETransactionRollback &) {
    // A rolled back transaction is dropped without a message here, unlike the other errors below.
    reports->Delete(reports->IndexOf(entry), false);
    return false;
  } catch (...) {
    const QString message = ExceptionMessage(std::current_exception());
    reports->Delete(reports->IndexOf(entry), false);
    ShowErrorMessage(message);
    return false;
  }
  return true;
}

bool TfmBaseCreateReport::CloseQuery() {
  return TfmWizard::CloseQuery();
}

void TfmBaseCreateReport::done(int result) {
  TfmWizard::done(result);
  // Checked whatever the result, because the table is created on leaving the first page and stays
  // there even if the wizard is cancelled later.
  if (RepositoryWasCreated() && FDatabase)
    if (TfmBaseDBExplorer *explorer = DBExplorer())
      explorer->RefreshObjects(1, FDatabase, false, true, true, true);
}

void TfmBaseCreateReport::SetQuerySQL(TReportDataComponent *query, const QStringList &lines) {
  if (query)
    query->SetSQL(lines.join(QLatin1Char('\n')));
}

QStringList TfmBaseCreateReport::GetQuerySQL(TReportDataComponent *query) {
  // No query gives an empty list, whereas a query with empty text gives a list of one empty line.
  if (!query)
    return {};
  return query->SQL().split(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------

namespace {

bool RunCreateReport(TfmBaseCreateReport *wizard, TManagerDatabase *database, const QString &name,
                     bool openAfter) {
  // Takes ownership at once, so the wizard is deleted on every way out. It lives until the end of
  // the function, which lets the closed dialog still be asked for its name, kind and options.
  std::unique_ptr<TfmBaseCreateReport> owned(wizard);
  if (!wizard)
    return false;
  // Starts with saving to the database; the user may change that on the first page.
  if (!wizard->NewReport(database, name, TMetaReport::DatabaseReportKind))
    return false;
  // Asked from the wizard because the user may have picked another database than the one passed
  // in.
  TManagerDatabase *db = wizard->Database();
  if (TfmBaseDBExplorer *explorer = DBExplorer())
    explorer->RefreshObjects(31, db, false, true, true, true);
  // Opening needs three things: the caller's wish, the user's tick on the last page and an entry
  // point that is set.
  if (openAfter && wizard->OpenReport() && ExplorerEntryPoints().ShowStoredReport)
    ExplorerEntryPoints().ShowStoredReport(wizard->ReportName(), wizard->GetReportKind(), db);
  return true;
}

} // namespace

// Without a class factory there is no wizard, and RunCreateReport answers a null one with false.
// The proposed name comes from the settings, or is empty without them.
bool CreateReport(TManagerDatabase *database, bool openAfter) {
  TBaseClassFactory *factory = ClassFactory();
  TfmBaseCreateReport *wizard = factory ? factory->CreateCreateReportForm(nullptr) : nullptr;
  TBaseAppSettings *settings = GetAppSettings();
  return RunCreateReport(wizard, database, settings ? settings->ReportName() : QString(),
                         openAfter);
}

// The wizard passed in must be made with new and not be used afterwards: it is deleted before this
// returns.
bool RunCreateReportWizard(TfmBaseCreateReport *wizard, TManagerDatabase *database,
                           const QString &name, bool openAfter) {
  return RunCreateReport(wizard, database, name, openAfter);
}
