/*
 * Shows the pages of a grid report in a scrolling, zoomable view, changes the report's settings
 * through dialogs and prints it. User commands are named actions in FActions whose handlers lead
 * to a few setters: SetSettings lays the report out again and reapplies the zoom, SetZoom works
 * out the factor and has the page view take its new size, SetCurrentPage scrolls. These end in
 * UpdateControls, which writes the state back to the actions, the page edit and their overflow
 * twins. FUpdating is true while code itself scrolls or fills controls; handlers then ignore the
 * signals, and UpdateControls returns at once, so a guard must end before it is called.
 */
#include "dataview/DataPrnPrvw.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/ToolOptions.h"
#include "dataview/OverflowWidgetAction.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/report/Report.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The file the last print of grid data went into. The program's printer is
// shared with the reports: a file it holds that another print chose is
// that print's file, not one to print the grid over.
QString &LastDataPrintFile() {
  // Handed out by reference because PrintClick both compares it with the printer's file and
  // assigns it. It stays empty until a print to PDF has passed its target check.
  static QString file;
  return file;
}

// The gap is in screen pixels and does not grow with the zoom, which is why SetZoom subtracts it
// before dividing the viewport among the pages. The zoom limits are percentages.
constexpr int PageGap = 12;
constexpr int MinZoom = 10;
constexpr int MaxZoom = 500;

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

// The stored report settings, or none before the application has them.
TBaseReportOptions *ReportOptions() {
  TBaseAppSettings *settings = GetAppSettings();
  return settings ? settings->Reports() : nullptr;
}

// False also when there are no stored options at all, so the dialogs then change the report
// without writing anything back.
bool IsSaved(TPrintDataOption Kind) {
  TBaseReportOptions *options = ReportOptions();
  return options && options->SavedPrintDataOpts().testFlag(Kind);
}

// The order matters: SetZoomText turns index i into ZoomClick(i + 1), tag 0 being plain 100%. "Two
// Pages" is index 2 and so tag 3, which shows 2 x 1 pages.
const char *const ZoomModeCaptions[] = {"Page Width", "Whole Page", "Two Pages", "Four Pages",
                                        "Widen to Source Width"};
const char *const ZoomModeActions[] = {"aPageWidth", "aOnePage", "aTwoPage", "aFourPage",
                                       "aWidenToSourceWidth"};

} // namespace

// ---------------------------------------------------------------------------
// The page area

TDataPrintPageView::TDataPrintPageView(TfmDataPrnPrvw *Preview)
    : QWidget(nullptr), FPreview(Preview) {
  setObjectName(QStringLiteral("Preview"));
  setAutoFillBackground(false);
  // The actions' keys work only while the focus is inside the preview, so the page area must be
  // able to take it by click and by Tab.
  setFocusPolicy(Qt::StrongFocus);
}

// The size of one page on screen at a zoom in percent. A paper of 595 x 842 points gives 793 x
// 1123 pixels at 100. Neither side falls below 1, so SetZoom can divide by them.
QSize TDataPrintPageView::PageSizeAt(int Factor) const {
  const QSizeF paper = FPreview->Report().PageSize();
  // Points to screen pixels (96 dpi), then the zoom.
  const double k = 96.0 / 72.0 * Factor / 100.0;
  return QSize(std::max(1, int(std::lround(paper.width() * k))),
               std::max(1, int(std::lround(paper.height() * k))));
}

// Where a page lies in the view, for painting, scrolling and finding the current page alike. Pages
// fill a row from left to right before the next row starts, and the whole block is centred. With 2
// columns, pages of 400 x 500 and a view 1000 wide, the block takes 836, the left rest is 82, and
// page 3 starts at x = 82 + 12 + 412 = 506, y = 12 + 512 = 524.
QRect TDataPrintPageView::PageRect(int Page) const {
  const int columns =
      FPreview->ZoomMode() == TfmDataPrnPrvw::zmWholePages ? FPreview->ZoomColumns() : 1;
  const QSize page = PageSizeAt(FFactor);
  const int content = columns * (page.width() + PageGap) + PageGap;
  const int left = std::max(0, (width() - content) / 2);
  return QRect(left + PageGap + (Page % columns) * (page.width() + PageGap),
               PageGap + (Page / columns) * (page.height() + PageGap), page.width(), page.height());
}

// Must run after any change of the factor, the columns or the page count, since the scroll bars
// take their range from the size set here. An empty report still gets the room of one page.
void TDataPrintPageView::Relayout() {
  const int count = std::max(1, FPreview->Report().PageCount());
  const int columns =
      FPreview->ZoomMode() == TfmDataPrnPrvw::zmWholePages ? FPreview->ZoomColumns() : 1;
  // Rounded up, so a last row that is not full counts: 5 pages in 2 columns make 3 rows.
  const int rows = (count + columns - 1) / columns;
  const QSize page = PageSizeAt(FFactor);
  setMinimumSize(columns * (page.width() + PageGap) + PageGap,
                 rows * (page.height() + PageGap) + PageGap);
  // The scroll area does not resize its widget, so the view itself grows to fill the viewport when
  // the pages are smaller. PageRect centres the pages within this width.
  resize(std::max(minimumWidth(), parentWidget() ? parentWidget()->width() : 0),
         std::max(minimumHeight(), parentWidget() ? parentWidget()->height() : 0));
  update();
}

// The background is filled by hand because the widget's automatic fill is off. The pages are all
// visited but only those touching the exposed part are drawn, which keeps scrolling through a long
// report cheap.
void TDataPrintPageView::paintEvent(QPaintEvent *Event) {
  QPainter painter(this);
  painter.fillRect(Event->rect(), palette().color(QPalette::Mid));
  TDataPrintReport &report = FPreview->Report();
  for (int page = 0; page < report.PageCount(); ++page) {
    const QRect r = PageRect(page);
    if (!r.intersects(Event->rect()))
      continue;
    painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
    report.PaintPage(painter, page, r);
    painter.setPen(page == FPreview->CurrentPage() ? palette().color(QPalette::Highlight)
                                                   : QColor(Qt::black));
    // A one-pixel outline reaches one pixel past the rectangle to the right and below, hence the
    // -1 that keeps it on the page.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (FPreview->MarginsVisible()) {
      const QPageLayout layout = report.Settings().Layout;
      const QRectF full = layout.fullRect(QPageLayout::Point);
      const QRectF paint = layout.paintRect(QPageLayout::Point);
      // The margins are known in points and the page on screen in pixels. A paper 595 points wide
      // shown 1190 pixels wide gives kx = 2, so a left margin of 36 points is drawn 72 pixels in.
      const double kx = r.width() / full.width(), ky = r.height() / full.height();
      QPen pen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine);
      painter.setPen(pen);
      painter.drawRect(QRectF(r.left() + paint.left() * kx, r.top() + paint.top() * ky,
                              paint.width() * kx, paint.height() * ky));
    }
  }
}

// ---------------------------------------------------------------------------
// The preview

TfmDataPrnPrvw::TfmDataPrnPrvw(QWidget *Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("fmDataPrnPrvw"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FScroll = new QScrollArea(this);
  FScroll->setObjectName(QStringLiteral("sbPreview"));
  FScroll->setWidgetResizable(false);
  FScroll->setBackgroundRole(QPalette::Mid);
  FView = new TDataPrintPageView(this);
  FScroll->setWidget(FView);
  // The viewport's resize events reach eventFilter, which fits the page-width and whole-page zooms
  // to the new size.
  FScroll->viewport()->installEventFilter(this);
  layout->addWidget(FScroll, 1);

  auto *status = new QWidget(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  auto *statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(4, 2, 4, 2);
  FPagesText = new QLabel(status);
  FPagesText->setObjectName(QStringLiteral("laPages"));
  FStatusText = new QLabel(status);
  FStatusText->setObjectName(QStringLiteral("laStatus"));
  FProgress = new QProgressBar(status);
  FProgress->setObjectName(QStringLiteral("pbProgress"));
  FProgress->setRange(0, 100);
  FProgress->setMaximumWidth(160);
  FProgress->setTextVisible(false);
  FProgress->hide();
  statusLayout->addWidget(FPagesText);
  statusLayout->addSpacing(16);
  statusLayout->addWidget(FStatusText, 1);
  statusLayout->addWidget(FProgress);
  layout->addWidget(status);

  // The zoom box and the page edit live hidden in the preview until CreateBarControls lends them
  // to a tool bar.
  FPredefinedZoom = new QComboBox(this);
  FPredefinedZoom->setObjectName(QStringLiteral("cbZoom"));
  FPredefinedZoom->setEditable(true);
  // A typed zoom such as 83% must not become a new entry of the list.
  FPredefinedZoom->setInsertPolicy(QComboBox::NoInsert);
  FPredefinedZoom->setMaxVisibleItems(14);
  FPredefinedZoom->setFixedWidth(80);
  FPredefinedZoom->setToolTip(Msg("sZoom", "Zoom"));
  for (const char *item : {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"})
    FPredefinedZoom->addItem(QLatin1String(item));
  for (const char *caption : ZoomModeCaptions)
    FPredefinedZoom->addItem(QLatin1String(caption));
  FPredefinedZoom->hide();
  // This signal comes only from a choice by the user, so the text written by WriteZoomText does
  // not set the zoom again. The focus then goes back to the pages, where the arrow and shortcut
  // keys are of use.
  connect(FPredefinedZoom, &QComboBox::activated, this, [this](int index) {
    SetZoomText(FPredefinedZoom->itemText(index));
    FView->setFocus();
  });
  // Enter sets the typed zoom; the box itself would look the text up in its
  // list as well.
  FPredefinedZoom->lineEdit()->installEventFilter(this);

  FActivePageEdt = new QSpinBox(this);
  FActivePageEdt->setObjectName(QStringLiteral("seActivePage"));
  FActivePageEdt->setToolTip(Msg("sActivePage", "Active Page"));
  FActivePageEdt->setFixedWidth(60);
  // The range reaches down to -1 because UpdateControls shows that value when there are no pages
  // to choose between.
  FActivePageEdt->setRange(-1, 1);
  FActivePageEdt->setValue(1);
  FActivePageEdt->hide();
  // Drops the values UpdateControls writes and the -1 that stands for no choice. The edit counts
  // from 1, the report from 0.
  connect(FActivePageEdt, &QSpinBox::valueChanged, this, [this](int value) {
    if (!FUpdating && value >= 1)
      SetCurrentPage(value - 1);
  });

  // Scrolling by the user moves the current page along; scrolling by code sets FUpdating and is
  // left out. With one column of pages 500 high, page 0 ends at 511, so it stays current up to
  // scroll value 498, and from 499 on page 1 takes over.
  connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (FUpdating)
      return;
    // The page whose row is at the top of the view becomes the current one.
    for (int page = 0; page < FReport.PageCount(); ++page)
      if (FView->PageRect(page).bottom() > value + PageGap) {
        // The guard ends with this block, before the call below it; UpdateControls would do
        // nothing under it.
        const QScopedValueRollback<bool> guard(FUpdating, true);
        FCurrentPage = page;
        break;
      }
    UpdateControls();
  });

  // The actions must exist before UpdateControls runs at the end of the constructor, since it uses
  // several of them without a null test.
  CreateActions();
  FView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    // The menu lasts only for this call. Its entries are the preview's own actions, which it does
    // not own, so they survive it with their state.
    QMenu menu(this);
    static const char *const items[] = {
        "aPrint",       "aPrintDialog",       "aPageSetup",       nullptr,
        "aViewMargins", "aViewStatusBar",     "aViewPageHeaders", "aViewPageFooters",
        nullptr,        "aShrinkToPageWidth", "aFormatTitle",     "aFormatPageNumbering"};
    for (const char *name : items) {
      if (!name)
        menu.addSeparator();
      else
        menu.addAction(Action(QLatin1String(name)));
    }
    QMenu *zoom = menu.addMenu(Msg("sZoom", "Zoom"));
    for (const char *name : {"aPercent100", "aPageWidth", "aOnePage", "aTwoPage", "aFourPage",
                             "aWidenToSourceWidth", "aZoomSetup"})
      zoom->addAction(Action(QLatin1String(name)));
    zoom->setEnabled(FReport.PageCount() > 0);
    menu.exec(FView->mapToGlobal(pos));
  });
  // The stored settings reach the report here, before it can have been built, so a build that
  // follows already uses them.
  LoadAllOptions();
  SetStatus(Msg("sReady", "Ready"));
  UpdateControls();
}

TfmDataPrnPrvw::~TfmDataPrnPrvw() {
  // Needed when the preview is destroyed during a print: the scope guard in PrintClick does
  // nothing once the preview is gone, so the filter on the application is taken off here.
  qApp->removeEventFilter(this);
  // The preview may go with the whole window around it: its zoom box and
  // page edit are not given back to it (a widget moved between dying
  // parents breaks the window's focus chain) but go with it.
  TakeBarItemsOff(false);
}

// Makes an action, registers it in FActions under its name and adds it to the preview so that its
// shortcut works there. Other methods find it by that name alone, so names must be unique: a
// second insert under the same name would replace the first. Handler may be null.
QAction *TfmDataPrnPrvw::AddAction(const QString &Name, const QString &Caption,
                                   const QKeySequence &Shortcut, int Tag,
                                   std::function<void()> Handler, bool Checkable) {
  auto *a = new QAction(Caption, this);
  a->setObjectName(Name);
  a->setToolTip(Caption);
  a->setShortcut(Shortcut);
  // The keys work while the focus is in the preview, not in the whole window.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  a->setProperty("Tag", Tag);
  a->setCheckable(Checkable);
  addAction(a);
  // Qt emits this signal when the user activates the action, not for setChecked, so UpdateControls
  // can set the check marks without running any handler.
  connect(a, &QAction::triggered, this, [this, Handler = std::move(Handler)] {
    if (!FUpdating && Handler)
      Handler();
  });
  FActions.insert(Name, a);
  return a;
}

void TfmDataPrnPrvw::CreateActions() {
  const auto ctrl = [](int key) { return QKeySequence(Qt::CTRL | key); };
  // What the printing system's own report designer, report explorer, page
  // background and auto texts offered has no counterpart here: hidden.
  for (const auto &[name, caption, key] :
       {std::tuple{"aReportDesigner", "Design Report", ctrl(Qt::Key_D)},
        {"aFileLoad", "Load Report", ctrl(Qt::Key_O)},
        {"aFileUnload", "Unload Report", QKeySequence()},
        {"aFileSave", "Save Report", ctrl(Qt::Key_S)},
        {"aViewExplorer", "Show Explorer", QKeySequence()},
        {"aPageBackground", "Background", ctrl(Qt::Key_K)},
        {"aFormatAutoText", "Autotext...", QKeySequence()},
        {"aFormatDateTime", "Date And Time ...", QKeySequence()},
        {"aFilePreferences", "Pre&ferences...", QKeySequence()},
        {"aViewMarginBar", "Margins Bar", QKeySequence()},
        {"aViewThumbnails", "Show Thumbnails", QKeySequence()},
        {"aHelp", "Help", QKeySequence()}}) {
    // These are still registered, so a lookup by name finds them. Being disabled as well as
    // hidden, they do not react to their keys either.
    QAction *a = AddAction(QLatin1String(name), QLatin1String(caption), key, 0, nullptr);
    a->setVisible(false);
    a->setEnabled(false);
  }
  AddAction(QStringLiteral("aPrint"), QStringLiteral("Print"), QKeySequence(), 0,
            [this] { PrintClick(false); });
  AddAction(QStringLiteral("aPrintDialog"), QStringLiteral("Print Dialog"), ctrl(Qt::Key_P), 1,
            [this] { PrintClick(true); });
  AddAction(QStringLiteral("aPageSetup"), QStringLiteral("Page Setup"), QKeySequence(), 0,
            [this] { PageSetupClick(); });
  AddAction(
      QStringLiteral("aShrinkToPageWidth"), QStringLiteral("Shrink To Page"), QKeySequence(), 0,
      [this] {
        // Works on a copy: the other settings stay as they are, and SetSettings lays the pages out
        // once with the changed one.
        TDataPrintSettings s = FReport.Settings();
        // Qt switches a checkable action before it reports the activation, so this is already the
        // new state.
        s.ShrinkToPageWidth = Action(QStringLiteral("aShrinkToPageWidth"))->isChecked();
        SetSettings(s);
      },
      true);
  // The position in this table is the tag given to ZoomClick, so the order has to match its cases:
  // "Four Pages" stands at 4, which shows 2 x 2.
  const struct {
    const char *name, *caption;
    QKeySequence key;
  } zooms[] = {{"aPercent100", "Zoom 100%", ctrl(Qt::Key_Backslash)},
               {"aPageWidth", "Page Width", ctrl(Qt::Key_0)},
               {"aOnePage", "Whole Page", ctrl(Qt::Key_1)},
               {"aTwoPage", "Two Pages", ctrl(Qt::Key_2)},
               {"aFourPage", "Four Pages", ctrl(Qt::Key_4)},
               {"aWidenToSourceWidth", "Widen to Source Width", ctrl(Qt::Key_W)}};
  for (int tag = 0; tag < 6; ++tag)
    AddAction(QLatin1String(zooms[tag].name), QLatin1String(zooms[tag].caption), zooms[tag].key,
              tag, [this, tag] { ZoomClick(tag); });
  AddAction(QStringLiteral("aMultiplePages"), QStringLiteral("Multiple Pages"), QKeySequence(), 0,
            [this] {
              QMenu menu(this);
              // Each pair is pages across and pages down. The 100 passed along has no effect,
              // because SetZoom works the factor out from the viewport in this mode.
              for (const auto &[c, r] :
                   {std::pair{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {4, 2}, {3, 3}, {4, 3}})
                menu.addAction(QStringLiteral("%1 x %2").arg(c).arg(r), this,
                               [this, c = c, r = r] { SetZoom(zmWholePages, 100, c, r); });
              menu.exec(QCursor::pos());
            });
  AddAction(QStringLiteral("aZoomSetup"), QStringLiteral("Setup Zoom..."), QKeySequence(), 0,
            [this] {
              bool ok = false;
              // The dialog starts from the factor in use, also when it came from fitting a page.
              // Accepting it leaves the fitting mode for a fixed factor, which no longer follows
              // the window's size.
              const int value = QInputDialog::getInt(this, Msg("sZoom", "Zoom"),
                                                     Msg("sZoom", "Zoom") + QLatin1Char(':'),
                                                     FZoomFactor, MinZoom, MaxZoom, 5, &ok);
              if (ok)
                SetZoom(zmFactor, value);
            });
  // As with the zooms, the position is the tag, here for GotoPageClick, and moveKeys must keep the
  // same order.
  const char *const moves[][2] = {{"aGotoFirstPage", "First Page"},
                                  {"aGotoPrevPage", "Previous Page"},
                                  {"aGotoNextPage", "Next Page"},
                                  {"aGotoLastPage", "Last Page"}};
  const QKeySequence moveKeys[] = {ctrl(Qt::Key_Home), ctrl(Qt::Key_Up), ctrl(Qt::Key_Down),
                                   ctrl(Qt::Key_End)};
  for (int tag = 0; tag < 4; ++tag)
    AddAction(QLatin1String(moves[tag][0]), QLatin1String(moves[tag][1]), moveKeys[tag], tag,
              [this, tag] { GotoPageClick(tag); });
  // It has no handler of its own, so activating it does nothing in this class; UpdateControls only
  // disables it while a print runs.
  AddAction(QStringLiteral("aClose"), QString(), QKeySequence(Qt::ALT | Qt::Key_X), 0, nullptr);
  // Makes a checkable action that passes its new state to the given setter. The name is kept as a
  // bare pointer in the handler, so it must be a string literal or live as long as the action.
  auto view = [this](const char *name, const char *caption, QKeySequence key,
                     std::function<void(bool)> set) {
    QAction *a = AddAction(
        QLatin1String(name), QLatin1String(caption), key, 0,
        [this, name, set = std::move(set)] { set(Action(QLatin1String(name))->isChecked()); },
        true);
    // Starts checked without calling the setter. For the actions backed by a setting,
    // UpdateControls corrects the mark afterwards.
    a->setChecked(true);
  };
  view("aViewMargins", "Margins", ctrl(Qt::Key_M), [this](bool on) { SetMarginsVisible(on); });
  // The status widget is found by the object name it gets in the constructor; the two strings must
  // stay equal, as the result is used without a test.
  view("aViewStatusBar", "Status Bar", QKeySequence(),
       [this](bool on) { findChild<QWidget *>(QStringLiteral("StatusBar"))->setVisible(on); });
  view("aViewPageHeaders", "Page Headers", QKeySequence(), [this](bool on) {
    TDataPrintSettings s = FReport.Settings();
    s.PageHeaders = on;
    SetSettings(s);
  });
  view("aViewPageFooters", "Page Footers", QKeySequence(), [this](bool on) {
    TDataPrintSettings s = FReport.Settings();
    s.PageFooters = on;
    SetSettings(s);
  });
  AddAction(QStringLiteral("aFormatTitle"), QStringLiteral("Title..."), QKeySequence(), 0,
            [this] { TitleClick(); });
  AddAction(QStringLiteral("aFormatPageNumbering"), QStringLiteral("Page Numbering ..."),
            QKeySequence(), 0, [this] { PageNumberingClick(); });
}

// Fills a tool bar with the preview's commands. Whatever stood on an earlier bar is taken off
// first, since there is only one zoom box and one page edit to lend. A null bar just takes them
// back.
void TfmDataPrnPrvw::CreateBarControls(QToolBar *Bar) {
  FreeBarItems();
  FBar = Bar;
  if (!Bar)
    return;
  // Puts one command on the bar, with a separator before it when it starts a group and is not the
  // first item. Without a menu the action itself goes on; with one, a button with a drop-down is
  // made, where a null entry means a separator.
  auto button = [&](const char *name, bool group, const QList<const char *> &menu = {}) {
    if (group && !FBarItems.isEmpty())
      FBarItems << Bar->addSeparator();
    QAction *a = Action(QLatin1String(name));
    if (menu.isEmpty()) {
      Bar->addAction(a);
      FBarItems << a;
      return;
    }
    auto *b = new QToolButton(Bar);
    // Swaps the leading letter of the action's name for a prefix: aPageSetup gives bbPageSetup.
    b->setObjectName(QStringLiteral("bb") + a->objectName().mid(1));
    b->setDefaultAction(a);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto *m = new QMenu(b);
    // In the bar's overflow menu the button is a sub-menu: its command
    // first, then the commands of its drop-down.
    auto *overflow = new QMenu(this);
    overflow->addAction(a);
    overflow->addSeparator();
    for (const char *item : menu) {
      if (!item) {
        m->addSeparator();
        overflow->addSeparator();
      } else {
        m->addAction(Action(QLatin1String(item)));
        overflow->addAction(Action(QLatin1String(item)));
      }
    }
    // The drop-down entries are brought up to date just before they are seen.
    connect(m, &QMenu::aboutToShow, this, [this] { UpdateControls(); });
    connect(overflow, &QMenu::aboutToShow, this, [this] { UpdateControls(); });
    b->setMenu(m);
    auto *item = new TOverflowWidgetAction(b, nullptr, nullptr, this);
    item->setMenu(overflow);
    // The overflow menu belongs to the preview, which outlives the bar's items. Without this tie
    // each refilling of a bar would leave another unused menu behind.
    connect(item, &QObject::destroyed, overflow, &QObject::deleteLater);
    // The wrapping item is a separate action, so the command's text, icon and enabled state have
    // to be copied to it, once now and again at each change.
    const auto follow = [item, a] {
      item->setText(a->text());
      item->setIcon(a->icon());
      item->setEnabled(a->isEnabled());
    };
    follow();
    // With the item as the receiver, the connection ends when the item is deleted, so the copy
    // never runs on a dead item.
    connect(a, &QAction::changed, item, follow);
    Bar->addAction(item);
    FBarItems << item;
  };
  // The zoom box and the page edit, with the twins the overflow menu shows
  // when the bar is too narrow for them.
  auto widget = [&](QWidget *w, TOverflowWidgetAction::TTwinMaker twin) {
    // The control was hidden by the constructor or when it was last taken off a bar.
    w->show();
    auto *item = new TOverflowWidgetAction(w, this, std::move(twin), this);
    item->setText(w->toolTip());
    Bar->addAction(item);
    FBarItems << item;
  };
  // The bar in the order of the printing system's own preview, less what
  // is hidden for want of a counterpart.
  button("aPrint", true);
  button("aPrintDialog", false);
  button("aPageSetup", true,
         {"aFormatPageNumbering", nullptr, "aViewMargins", "aViewStatusBar", "aViewPageHeaders",
          "aViewPageFooters"});
  button("aFormatTitle", true);
  button("aShrinkToPageWidth", true);
  button("aPercent100", true,
         {"aTwoPage", "aFourPage", "aWidenToSourceWidth", nullptr, "aZoomSetup"});
  button("aPageWidth", true);
  button("aOnePage", false);
  button("aMultiplePages", false);
  widget(FPredefinedZoom, [this](QWidget *Parent) { return MakeZoomTwin(Parent); });
  button("aGotoFirstPage", true);
  button("aGotoPrevPage", false);
  widget(FActivePageEdt, [this](QWidget *Parent) { return MakePageTwin(Parent); });
  button("aGotoNextPage", false);
  button("aGotoLastPage", false);
  // Gives the new items their enabled state and values.
  UpdateControls();
}

// Makes a second zoom box for the overflow menu, with the same entries and look as the real one.
// Its choices go through SetZoomText, and the resulting percentage comes back by way of
// WriteZoomText and SyncBarTwins. Null when there is no real box to copy.
QWidget *TfmDataPrnPrvw::MakeZoomTwin(QWidget *Parent) {
  if (!FPredefinedZoom)
    return nullptr;
  auto *box = new QComboBox(Parent);
  box->setObjectName(FPredefinedZoom->objectName());
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(FPredefinedZoom->maxVisibleItems());
  box->setFixedWidth(FPredefinedZoom->width());
  box->setToolTip(FPredefinedZoom->toolTip());
  for (int i = 0; i < FPredefinedZoom->count(); ++i)
    box->addItem(FPredefinedZoom->itemText(i));
  SyncZoomTwin(box);
  connect(box, &QComboBox::activated, this,
          [this, box](int index) { SetZoomText(box->itemText(index)); });
  connect(box->lineEdit(), &QLineEdit::returnPressed, this,
          [this, box] { SetZoomText(box->currentText()); });
  return box;
}

// The page edit's counterpart for the overflow menu, with the same filter on its values as the
// real edit. SetCurrentPage then updates both through UpdateControls.
QWidget *TfmDataPrnPrvw::MakePageTwin(QWidget *Parent) {
  if (!FActivePageEdt)
    return nullptr;
  auto *edit = new QSpinBox(Parent);
  edit->setObjectName(FActivePageEdt->objectName());
  edit->setFixedWidth(FActivePageEdt->width());
  edit->setToolTip(FActivePageEdt->toolTip());
  SyncPageTwin(edit);
  connect(edit, &QSpinBox::valueChanged, this, [this](int value) {
    if (!FUpdating && value >= 1)
      SetCurrentPage(value - 1);
  });
  return edit;
}

// Copies from the real box to the twin, never back. The signals are blocked so that the copied
// text is not taken for input.
void TfmDataPrnPrvw::SyncZoomTwin(QComboBox *Box) const {
  const QSignalBlocker block(Box);
  Box->setEnabled(FPredefinedZoom->isEnabled());
  Box->setEditText(FPredefinedZoom->currentText());
}

void TfmDataPrnPrvw::SyncPageTwin(QSpinBox *Edit) const {
  const QSignalBlocker block(Edit);
  Edit->setEnabled(FActivePageEdt->isEnabled());
  // The range comes before the value, because a spin box forces a value into its present range:
  // with -1 to 1 still set, page 7 would turn into 1.
  Edit->setRange(FActivePageEdt->minimum(), FActivePageEdt->maximum());
  Edit->setValue(FActivePageEdt->value());
}

// The twins are told apart by their class alone: a combo box gets the zoom, a spin box the page. A
// further control of either class on the bar would need another way to be recognised.
void TfmDataPrnPrvw::SyncBarTwins() {
  for (QAction *a : std::as_const(FBarItems))
    if (auto *item = qobject_cast<TOverflowWidgetAction *>(a))
      for (QWidget *twin : item->Twins()) {
        if (auto *box = qobject_cast<QComboBox *>(twin); box && FPredefinedZoom)
          SyncZoomTwin(box);
        else if (auto *edit = qobject_cast<QSpinBox *>(twin); edit && FActivePageEdt)
          SyncPageTwin(edit);
      }
}

void TfmDataPrnPrvw::FreeBarItems() {
  TakeBarItemsOff(true);
}

// Empties the bar. With KeepControls the zoom box and the page edit return hidden to the preview,
// ready for the next bar; without it they are deleted. Does nothing when no bar is in use, as the
// two are then still in the preview.
void TfmDataPrnPrvw::TakeBarItemsOff(bool KeepControls) {
  if (!FBar)
    return;
  for (QAction *a : std::as_const(FBarItems)) {
    // Null for plain commands and separators. These are only removed from the bar, and the delete
    // below does nothing for them, so the preview's actions stay usable in its menus and for the
    // next bar.
    auto *item = qobject_cast<TOverflowWidgetAction *>(a);
    if (item && !KeepControls)
      item->ForgetHome();
    FBar->removeAction(a);
    delete item;
  }
  FBarItems.clear();
  for (QWidget *w :
       {static_cast<QWidget *>(FPredefinedZoom), static_cast<QWidget *>(FActivePageEdt)}) {
    if (!KeepControls) {
      delete w;
    } else if (w) {
      w->hide();
      // Back under the preview, so that the control does not die with the bar it was lent to.
      w->setParent(this);
    }
  }
  FBar = nullptr;
}

// Shows the report from its first page with the zoom mode kept. The current page is reset before
// SetZoom, which scrolls to it and fits the pages anew.
void TfmDataPrnPrvw::InitContent() {
  FWasRun = true;
  FCurrentPage = 0;
  SetZoom(FZoomMode, FZoomFactor, FZoomColumns, FZoomRows);
  FScroll->verticalScrollBar()->setValue(0);
  UpdateControls();
}

// Every change of a setting made in the preview comes through here. The report lays its pages out
// first, then the current page is brought into the new count, and only then does SetZoom scroll to
// it. Someone on page 9 of a report that shrinks to 5 pages lands on page 5.
void TfmDataPrnPrvw::SetSettings(const TDataPrintSettings &Value) {
  FReport.SetSettings(Value);
  // Tells PageSetupClick that the pages really were laid out again.
  FWasRun = true;
  FCurrentPage = std::min(FCurrentPage, std::max(0, FReport.PageCount() - 1));
  SetZoom(FZoomMode, FZoomFactor, FZoomColumns, FZoomRows);
  UpdateControls();
}

// Takes a 0-based page and forces it into range, so callers may pass -1 or the page count. Does
// nothing for an empty report.
void TfmDataPrnPrvw::SetCurrentPage(int Page) {
  const int count = FReport.PageCount();
  if (count <= 0)
    return;
  FCurrentPage = std::clamp(Page, 0, count - 1);
  {
    // Without the guard the scroll handler would choose the page again from the scroll position.
    // Near the end the bar cannot bring the last page to the top, and an earlier page would become
    // current instead of the one asked for.
    const QScopedValueRollback<bool> guard(FUpdating, true);
    // This brings the page into view sideways, which matters with several columns; the next step
    // then puts its top edge at the top of the view.
    FScroll->ensureVisible(FView->PageRect(FCurrentPage).center().x(),
                           FView->PageRect(FCurrentPage).top(), 0, 0);
    FScroll->verticalScrollBar()->setValue(FView->PageRect(FCurrentPage).top() - PageGap);
  }
  FView->update();
  UpdateControls();
}

// Sets the zoom mode and works out the factor for it. Factor counts only in zmFactor, Columns and
// Rows only in zmWholePages; in the other modes both counts become 1. Calling it again with the
// stored values fits the pages to a changed viewport or paper.
void TfmDataPrnPrvw::SetZoom(TZoomMode Mode, int Factor, int Columns, int Rows) {
  FZoomMode = Mode;
  FZoomColumns = Mode == zmWholePages ? std::max(1, Columns) : 1;
  FZoomRows = Mode == zmWholePages ? std::max(1, Rows) : 1;
  const QSize page = FView->PageSizeAt(100);
  const QSize area = FScroll->viewport()->size();
  int factor = Factor;
  if (Mode == zmPageWidth) {
    // The gaps at both sides are taken off first. A viewport 817 wide and a page of 793 at 100%
    // give (817 - 24) * 100 / 793 = 100.
    factor = (area.width() - 2 * PageGap) * 100 / page.width();
  } else if (Mode == zmWholePages) {
    // The tighter direction decides, rounded down so that the pages fit. For 2 x 1 pages of 793 x
    // 1123 in a viewport of 829 x 600, fx is 793 / 2 / 793 = 0.5 and fy is 576 / 1123 = 0.51, so
    // the zoom is 50%.
    const double fx =
        double(area.width() - (FZoomColumns + 1) * PageGap) / FZoomColumns / page.width();
    const double fy = double(area.height() - (FZoomRows + 1) * PageGap) / FZoomRows / page.height();
    factor = int(std::floor(std::min(fx, fy) * 100));
  }
  // Also catches a viewport smaller than the gaps, where the result above is negative. At the
  // lower limit the pages asked for may not all fit, and the view scrolls.
  FZoomFactor = std::clamp(factor, MinZoom, MaxZoom);
  FView->SetFactor(FZoomFactor);
  // Has to come before the scrolling below, which needs the new page positions and the new range
  // of the bar.
  FView->Relayout();
  WriteZoomText();
  if (FReport.PageCount() > 0) {
    const QScopedValueRollback<bool> guard(FUpdating, true);
    FScroll->verticalScrollBar()->setValue(FView->PageRect(FCurrentPage).top() - PageGap);
  }
  UpdateControls();
}

// Understands a mode caption in any case, or a whole number with or without a percent sign: "75 %"
// loses the sign, is trimmed and gives 75. A number outside the limits is clamped by SetZoom, so
// 900 becomes 500. Anything else, such as "7.5" or a word, leaves the zoom alone and puts the
// present percentage back.
void TfmDataPrnPrvw::SetZoomText(const QString &Text) {
  const QString text = Text.trimmed();
  for (int i = 0; i < 5; ++i)
    if (text.compare(QLatin1String(ZoomModeCaptions[i]), Qt::CaseInsensitive) == 0) {
      ZoomClick(i + 1);
      return;
    }
  QString number = text;
  if (number.endsWith(QLatin1Char('%')))
    number.chop(1);
  bool ok = false;
  const int value = number.trimmed().toInt(&ok);
  if (ok)
    SetZoom(zmFactor, value);
  else
    WriteZoomText();
}

void TfmDataPrnPrvw::ZoomComboChanged() {
  if (FPredefinedZoom)
    SetZoomText(FPredefinedZoom->currentText());
}

// Writes the factor in use, so after choosing a mode such as "Whole Page" the box shows the
// resulting percentage instead of the caption. The overflow twins follow.
void TfmDataPrnPrvw::WriteZoomText() {
  QString text = QString::number(FZoomFactor);
  if (!text.endsWith(QLatin1Char('%')))
    text += QLatin1Char('%');
  if (!FPredefinedZoom)
    return;
  {
    const QSignalBlocker block(FPredefinedZoom.data());
    FPredefinedZoom->setEditText(text);
  }
  SyncBarTwins();
}

void TfmDataPrnPrvw::ZoomClick(int Tag) {
  switch (Tag) {
  case 0:
    SetZoom(zmFactor, 100);
    break;
  case 1:
    SetZoom(zmPageWidth, 100);
    break;
  case 2:
    SetZoom(zmWholePages, 100, 1, 1);
    break;
  case 3:
    SetZoom(zmWholePages, 100, 2, 1);
    break;
  case 4:
    SetZoom(zmWholePages, 100, 2, 2);
    break;
  case 5:
    // All column bands by all row chunks, which is every page at once: 3 bands and 4 chunks make
    // 12 pages in their order on paper.
    SetZoom(zmWholePages, 100, FReport.PageColumnCount(), FReport.PageRowCount());
    break;
  }
}

// Steps past either end are harmless here, as SetCurrentPage forces them into range.
void TfmDataPrnPrvw::GotoPageClick(int Tag) {
  switch (Tag) {
  case 0:
    SetCurrentPage(0);
    break;
  case 1:
    SetCurrentPage(FCurrentPage - 1);
    break;
  case 2:
    SetCurrentPage(FCurrentPage + 1);
    break;
  case 3:
    SetCurrentPage(FReport.PageCount() - 1);
    break;
  }
}

// Switches between building and ready. While it is on, UpdateControls holds back printing and the
// settings commands, and PrintClick refuses to start.
void TfmDataPrnPrvw::SetBuilding(bool Value) {
  FBuilding = Value;
  FProgress->setVisible(Value);
  FProgress->setValue(0);
  SetStatus(Value ? Msg("sBuildingReportStatusText", "Building report - Press Esc to cancel")
                  : Msg("sReady", "Ready"));
  UpdateControls();
  // Painted at once instead of on the next turn of the event loop, so the bar shows before a long
  // build begins.
  if (Value)
    FProgress->repaint();
}

void TfmDataPrnPrvw::ShowBuildProgress(int Percent) {
  if (FProgress->value() != Percent)
    FProgress->setValue(Percent);
}

// Sets both the flag the view paints by and the action's check mark, so a call from code keeps the
// two in step.
void TfmDataPrnPrvw::SetMarginsVisible(bool Value) {
  FMarginsVisible = Value;
  if (QAction *a = Action(QStringLiteral("aViewMargins"))) {
    const QSignalBlocker block(a);
    a->setChecked(Value);
  }
  FView->update();
}

void TfmDataPrnPrvw::SetStatus(const QString &Text) {
  FStatusText->setText(Text);
}

bool TfmDataPrnPrvw::eventFilter(QObject *Watched, QEvent *Event) {
  // Only the fitted modes depend on the window's size. The new zoom is queued because it resizes
  // the view, which may show or hide scroll bars and so resize the viewport again while this event
  // is still being handled.
  if (Watched == FScroll->viewport() && Event->type() == QEvent::Resize && FZoomMode != zmFactor)
    QMetaObject::invokeMethod(
        this, [this] { SetZoom(FZoomMode, FZoomFactor, FZoomColumns, FZoomRows); },
        Qt::QueuedConnection);
  if (FPredefinedZoom && Watched == FPredefinedZoom->lineEdit() &&
      Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ZoomComboChanged();
      // Keeps the key from the box's own handling, which would search its list for the text.
      return true;
    }
  }
  // While a print runs this filter sits on the whole application, so Esc is caught wherever the
  // focus is. It only sets a flag, which the print reads before each page.
  if (FPrinting && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
    FAbortPrinting = true;
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// Prints the report, with the print dialog first when Dialog is set. The shared printer gets the
// layout and the document name, the pages are chosen, the target is checked, and the report then
// prints page by page while Esc can stop it. Each way out passes through the scope guard below.
void TfmDataPrnPrvw::PrintClick(bool Dialog) {
  // A print asked for while one runs (its pages let events through) is
  // ignored.
  if (FPrinting || FBuilding || !FReport.Built() || FReport.PageCount() <= 0)
    return;
  FPrinting = true;
  FAbortPrinting = false;
  qApp->installEventFilter(this);
  // Said once the print has ended, so that Esc closes the message.
  QString failure;
  // The window may close while the pages let the events run: the print
  // then stops, and nothing of the preview is touched any more.
  const QPointer<TfmDataPrnPrvw> alive(this);
  // Runs on each return, a cancelled dialog included. The message text is taken by reference, so
  // it must be declared before the guard in order to outlive it.
  const auto restore = qScopeGuard([this, alive, &failure] {
    if (!alive)
      return;
    qApp->removeEventFilter(this);
    FPrinting = false;
    SetStatus(Msg("sReady", "Ready"));
    UpdateControls();
    if (!failure.isEmpty())
      ShowErrorMessage(failure);
  });
  // The program's printer: the one chosen in a print dialog before stays.
  QPrinter &printer = *ReportPrinter();
  // The shared printer may still hold the page range of an earlier print.
  printer.setPrintRange(QPrinter::AllPages);
  printer.setPageLayout(FReport.Settings().Layout);
  const QString document =
      FReport.Settings().Title.isEmpty() ? QStringLiteral("Data") : FReport.Settings().Title;
  printer.setDocName(document);
  // A file of another print: the grid goes into a file named after it, in
  // the same folder.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
      printer.outputFileName() != LastDataPrintFile())
    SetPrintDocument(printer, document);
  if (PreparePrinter)
    PreparePrinter(printer);
  // Zero for both prints the whole report; this stays so without a dialog or when the dialog is
  // left at all pages.
  int from = 0, to = 0;
  if (Dialog) {
    printer.setFromTo(1, FReport.PageCount());
    bool ok;
    if (ExecPrintDialog) {
      ok = ExecPrintDialog(printer);
    } else {
      // The dialog offers the report's pages, and the one shown.
      QPrintDialog dialog(&printer, this);
      dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
      dialog.setMinMax(1, FReport.PageCount());
      ok = RunModalDialog(&dialog) == QDialog::Accepted;
    }
    if (!ok)
      return;
    if (printer.printRange() == QPrinter::PageRange) {
      // The printer counts pages from 1, as the report's Print expects. Only FCurrentPage needs
      // the + 1: index 4 prints from 5 to 5.
      from = printer.fromPage();
      to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
      from = to = FCurrentPage + 1;
    }
  }
  // A text that is not empty ends the print before it starts, and the scope guard shows it.
  failure = PrinterWithoutTarget(printer);
  if (!failure.isEmpty())
    return;
  // Remembered so that the next grid print finds its own file on the printer and leaves the name
  // alone.
  if (printer.outputFormat() == QPrinter::PdfFormat)
    LastDataPrintFile() = printer.outputFileName();
  SetStatus(Msg("sPrintingReportStatusText", "Printing report - Press Esc to cancel"));
  UpdateControls();
  const bool done = FReport.Print(printer, from, to, [this, alive](int page) {
    if (OnPrintPage)
      OnPrintPage(page);
    // Keys waiting in the queue reach the Esc watcher between pages.
    QCoreApplication::processEvents();
    // The preview may have gone while the events ran, so alive is tested before the member is
    // read.
    return alive && !FAbortPrinting;
  });
  if (!alive)
    return;
  // Three ends are possible: all pages went out, Esc stopped the job, which is aborted without a
  // message, or Print failed without Esc, which is reported.
  if (!done && FAbortPrinting) {
    printer.abort();
  } else if (!done) {
    // The job never started: a file that cannot be written, or a printer
    // that refused it.
    const QString file = printer.outputFileName();
    failure = !file.isEmpty()
                  ? QStringLiteral("Cannot write the file %1").arg(file)
                  : QStringLiteral("The printer %1 cannot print").arg(printer.printerName());
  }
}

// FInDialog is shared with the title and page numbering dialogs, so only one of the three can be
// open at a time.
void TfmDataPrnPrvw::PageSetupClick() {
  if (FInDialog)
    return;
  const QScopedValueRollback<bool> guard(FInDialog, true);
  // Cleared here and set again by SetSettings, so after the dialog it tells whether the pages were
  // laid out anew.
  FWasRun = false;
  QPageLayout layout = FReport.Settings().Layout;
  bool ok;
  if (ExecPageSetup) {
    ok = ExecPageSetup(layout);
  } else {
    // The dialog works on a printer of its own; the shared one receives the layout in PrintClick.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, this);
    ok = dialog.exec() == QDialog::Accepted;
    if (ok)
      layout = printer.pageLayout();
  }
  // Accepting the dialog with nothing changed neither lays out the pages again nor stores
  // anything.
  if (ok && !layout.isEquivalentTo(FReport.Settings().Layout)) {
    TDataPrintSettings s = FReport.Settings();
    s.Layout = layout;
    SetSettings(s);
  }
  // Only a setup that changed the pages is kept.
  if (FWasRun && IsSaved(pdoPrinterPage))
    SavePrinterPage();
  FView->update();
}

void TfmDataPrnPrvw::TitleClick() {
  if (FInDialog)
    return;
  const QScopedValueRollback<bool> guard(FInDialog, true);
  QString title = FReport.Settings().Title;
  bool ok;
  if (ExecTitleDialog) {
    ok = ExecTitleDialog(title);
  } else {
    // An empty title is accepted too; PrintClick then names the document "Data".
    title = QInputDialog::getText(this, QStringLiteral("Report Title"), QStringLiteral("&Title:"),
                                  QLineEdit::Normal, title, &ok);
  }
  if (!ok)
    return;
  TDataPrintSettings s = FReport.Settings();
  s.Title = title;
  SetSettings(s);
  if (IsSaved(pdoReportTitle))
    SaveReportTitle();
}

void TfmDataPrnPrvw::PageNumberingClick() {
  if (FInDialog)
    return;
  const QScopedValueRollback<bool> guard(FInDialog, true);
  int format = FReport.Settings().PageNumberFormat;
  bool ok;
  if (ExecPageNumberingDialog) {
    ok = ExecPageNumberingDialog(format);
  } else {
    // The position in this list is the stored format number, 0 to 4, so entries must not be
    // reordered. Choosing "i, ii, iii, iv, ..." gives 3.
    const QStringList items = {QStringLiteral("1, 2, 3, 4, ..."), QStringLiteral("a, b, c, d, ..."),
                               QStringLiteral("A, B, C, D, ..."),
                               QStringLiteral("i, ii, iii, iv, ..."),
                               QStringLiteral("I, II, III, IV, ...")};
    const QString chosen =
        QInputDialog::getItem(this, QStringLiteral("Page Numbering"),
                              QStringLiteral("&Number format:"), items, format, false, &ok);
    format = std::max(0, int(items.indexOf(chosen)));
  }
  if (!ok)
    return;
  TDataPrintSettings s = FReport.Settings();
  // Also holds a number coming from ExecPageNumberingDialog within the known formats.
  s.PageNumberFormat = std::clamp(format, 0, 4);
  SetSettings(s);
  if (IsSaved(pdoPageNumberFormat))
    SavePageNumberFormat();
}

// Starts from the report's present settings and replaces only the parts whose flag is set in the
// stored options. Values that are missing or out of range fall back piece by piece, so a damaged
// entry does not spoil the others.
void TfmDataPrnPrvw::LoadAllOptions() {
  TBaseReportOptions *options = ReportOptions();
  if (!options)
    return;
  TDataPrintSettings s = FReport.Settings();
  const TPrintDataOptions saved = options->SavedPrintDataOpts();
  if (saved.testFlag(pdoPrinterPage)) {
    TStrings *v = options->PrintDataPrinterPage()->Values();
    bool ok = false;
    const int id = v->Values(QStringLiteral("PaperSize")).toInt(&ok);
    // A paper of the user's own size is kept by its width and height.
    QPageSize size;
    if (ok && id == QPageSize::Custom) {
      bool wide = false, high = false;
      const double w = v->Values(QStringLiteral("PaperWidth")).toDouble(&wide);
      const double h = v->Values(QStringLiteral("PaperHeight")).toDouble(&high);
      // Each side must lie between 10 and 10000 mm. Otherwise the size stays invalid, and the
      // whole page part, orientation and margins included, is skipped below.
      if (wide && high && w >= 10 && h >= 10 && w <= 10000 && h <= 10000)
        size = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    } else if (ok && id >= 0 && id <= QPageSize::LastPageSize) {
      size = QPageSize(static_cast<QPageSize::PageSizeId>(id));
    }
    if (size.isValid()) {
      const auto orientation = v->Values(QStringLiteral("Orientation")).toInt() == 1
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait;
      // Reads one margin in millimetres: "8.5" is taken, while a missing text, "-3" or "250" gives
      // the fallback.
      auto mm = [&](const char *name, double fallback) {
        bool good = false;
        const double value = v->Values(QLatin1String(name)).toDouble(&good);
        return good && value >= 0 && value < 200 ? value : fallback;
      };
      const QMarginsF margins(mm("MarginLeft", 12), mm("MarginTop", 12), mm("MarginRight", 12),
                              mm("MarginBottom", 12));
      // Made without margins first, so that setMargins can tell whether the paper holds the stored
      // ones. A left margin of 190 mm on paper 100 mm wide is refused.
      QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
      // Margins the paper cannot hold keep the defaults.
      if (layout.setMargins(margins))
        s.Layout = layout;
      else
        s.Layout = QPageLayout(size, orientation, s.Layout.margins(), QPageLayout::Millimeter);
    }
  }
  if (saved.testFlag(pdoPageNumberFormat))
    s.PageNumberFormat = std::clamp(int(options->PrintDataPageNumberFormat()), 0, 4);
  if (saved.testFlag(pdoReportTitle))
    s.Title = options->PrintDataReportTitle()->Values()->Values(QStringLiteral("Text"));
  // Goes straight to the report, without the new zoom and the update of the controls that
  // SetSettings brings; the constructor calls UpdateControls itself.
  FReport.SetSettings(s);
}

// Writes what LoadAllOptions reads, under the same names and in millimetres, whatever unit the
// layout uses. The paper's width and height are written for every size, though loading needs them
// only for a custom one.
void TfmDataPrnPrvw::SavePrinterPage() {
  TBaseReportOptions *options = ReportOptions();
  if (!options)
    return;
  const QPageLayout &layout = FReport.Settings().Layout;
  TStrings *v = options->PrintDataPrinterPage()->Values();
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  v->SetValues(QStringLiteral("PaperSize"), QString::number(int(layout.pageSize().id())));
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  v->SetValues(QStringLiteral("PaperWidth"), QString::number(paper.width()));
  v->SetValues(QStringLiteral("PaperHeight"), QString::number(paper.height()));
  // 1 is landscape; loading takes any other value as portrait.
  v->SetValues(QStringLiteral("Orientation"),
               QString::number(layout.orientation() == QPageLayout::Landscape ? 1 : 0));
  v->SetValues(QStringLiteral("MarginLeft"), QString::number(m.left()));
  v->SetValues(QStringLiteral("MarginTop"), QString::number(m.top()));
  v->SetValues(QStringLiteral("MarginRight"), QString::number(m.right()));
  v->SetValues(QStringLiteral("MarginBottom"), QString::number(m.bottom()));
}

void TfmDataPrnPrvw::SaveReportTitle() {
  if (TBaseReportOptions *options = ReportOptions())
    options->PrintDataReportTitle()->Values()->SetValues(QStringLiteral("Text"),
                                                         FReport.Settings().Title);
}

void TfmDataPrnPrvw::SavePageNumberFormat() {
  // The cast relies on the enumeration having the same numbers as PageNumberFormat; loading reads
  // them back the same way.
  if (TBaseReportOptions *options = ReportOptions())
    options->SetPrintDataPageNumberFormat(
        static_cast<AppOptionTypes::TdxPageNumberFormat>(FReport.Settings().PageNumberFormat));
}

// Brings every action, the page edit, the page text and the overflow twins in line with the report
// and the print or build state. It does nothing when FUpdating is already set, and sets it
// meanwhile so that the values written here do not come back as input.
void TfmDataPrnPrvw::UpdateControls() {
  if (FUpdating)
    return;
  const QScopedValueRollback<bool> guard(FUpdating, true);
  // Counts as no pages until the report is built, whatever PageCount says.
  const int pages = FReport.PageCount() > 0 && FReport.Built() ? FReport.PageCount() : 0;
  const bool has = pages > 0;
  // The print commands test only for a build, so they stay enabled while a print runs; PrintClick
  // ignores them then.
  const bool idle = !FPrinting && !FBuilding;
  auto set = [this](const char *name, bool enabled) {
    if (QAction *a = Action(QLatin1String(name)))
      a->setEnabled(enabled);
  };
  QString printHint = Msg("sPrint", "Print...");
  // With output to a file the printer's name is left out, and the hint names the system's default
  // printer instead, if there is one.
  QString printer = ReportPrinter()->outputFormat() == QPrinter::NativeFormat
                        ? ReportPrinter()->printerName()
                        : QString();
  if (printer.isEmpty())
    printer = QPrinterInfo::defaultPrinterName();
  if (!printer.isEmpty())
    printHint += QStringLiteral(" (") + printer + QLatin1Char(')');
  Action(QStringLiteral("aPrint"))->setToolTip(printHint);
  set("aPrint", has && !FBuilding);
  set("aPrintDialog", has && !FBuilding);
  set("aPageSetup", idle);
  for (const char *name : {"aPercent100", "aPageWidth", "aOnePage", "aWidenToSourceWidth",
                           "aMultiplePages", "aZoomSetup"})
    set(name, has);
  if (FPredefinedZoom)
    FPredefinedZoom->setEnabled(has);
  set("aTwoPage", pages > 1);
  set("aFourPage", pages > 3);
  set("aShrinkToPageWidth", has && !FPrinting);
  set("aWidenToSourceWidth", has && !FPrinting);
  set("aViewPageHeaders", has && idle);
  set("aViewPageFooters", has && idle);
  set("aGotoFirstPage", has && FCurrentPage > 0);
  set("aGotoPrevPage", has && FCurrentPage > 0);
  set("aGotoNextPage", has && FCurrentPage < pages - 1);
  set("aGotoLastPage", has && FCurrentPage < pages - 1);
  set("aFormatTitle", idle);
  set("aFormatPageNumbering", idle);
  set("aClose", !FPrinting);
  // The marks are taken from the settings, so they are right also when a setting changed by
  // another way than its action.
  for (const auto &[name, on] :
       {std::pair{"aShrinkToPageWidth", FReport.Settings().ShrinkToPageWidth},
        {"aViewPageHeaders", FReport.Settings().PageHeaders},
        {"aViewPageFooters", FReport.Settings().PageFooters},
        {"aViewMargins", FMarginsVisible}})
    Action(QLatin1String(name))->setChecked(on);
  if (FActivePageEdt) {
    FActivePageEdt->setEnabled(pages > 1);
    if (pages > 1) {
      // The range goes first, or the old one would cut the value. With 5 pages and index 2 the
      // edit runs from 1 to 5 and shows 3.
      FActivePageEdt->setRange(1, pages);
      FActivePageEdt->setValue(FCurrentPage + 1);
    } else {
      FActivePageEdt->setRange(-1, std::max(1, pages));
      // With one page or none there is nothing to choose; the edit's handler ignores this value.
      FActivePageEdt->setValue(-1);
    }
  }
  // Page index 2 of 12 reads "Page: 3 of 12 Pages" with the English texts.
  FPagesText->setText(has ? QStringLiteral("%1 %2 %3 %4 %5")
                                .arg(Msg("sPage", "Page") + QLatin1Char(':'))
                                .arg(FCurrentPage + 1)
                                .arg(Msg("sOf", "of"))
                                .arg(pages)
                                .arg(Msg("sPages", "Pages"))
                          : QString());
  // Comes last, since the twins copy the enabled state, range and value just given to the real
  // controls.
  SyncBarTwins();
}
