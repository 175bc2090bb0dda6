/*
 * Edits a report on two tabs: one with the object tree, a drawn canvas and a property table, the
 * other with the data components, their properties and SQL. Edits go straight into the report's
 * objects and then through Changed, which rebuilds the views from those objects; typing SQL only
 * sets the modified mark. Tree, canvas and property table share the choice in FSelected.
 * FRefreshing is raised while widgets are filled, so that their signals are not taken for user
 * input. New, open, save and preview check the restrictions, then offer the work to a host
 * callback before doing it here.
 */
#include "platform/ui/report/ReportDesigner.h"

#include "platform/ui/report/ReportPreview.h"
#include "platform/ui/report/ReportProgress.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// In pixels. The strip lies above a band's own rectangle, so layout, painting and hit testing each
// have to allow for it.
constexpr int BandCaptionHeight = 14;
// Side in pixels of the square at the lower right corner that resizes the selected object.
constexpr int Handle = 6;

} // namespace

// The report page as the designer draws it: bands one under the other with
// their captions, views inside them; the mouse selects, drags to move and
// drags the corner to resize.
class TReportDesignCanvas : public QWidget {
public:
  explicit TReportDesignCanvas(TReportDesigner *designer) : QWidget(nullptr), FDesigner(designer) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

  // Where the band starts on the canvas: bands keep their order by Top and
  // each gets a caption strip above it.
  QRectF BandRect(TReportBand *band) const {
    TReportPage *page = FDesigner->CurrentPage();
    // Top only decides the order; the place comes from adding up the bands before. With heights 24
    // and 40 the first band starts at 10 + 14 = 24 and the second at 24 + 24 + 4 + 14 = 66. A band
    // that is not on the current page gets an empty rectangle.
    double y = Margin();
    for (TReportBand *b : SortedBands(page)) {
      y += BandCaptionHeight;
      if (b == band)
        return QRectF(Margin(), y, PageWidth(), std::max(4.0, b->Height()));
      y += std::max(4.0, b->Height()) + 4;
    }
    return {};
  }
  // Turns an object's own coordinates into canvas coordinates. A view in a band is placed relative
  // to that band's drawn position, so it follows when the bands are stacked differently; anything
  // else that is not a band is offset by the margin alone.
  QRectF ObjectRect(TReportComponent *c) const {
    if (auto *band = qobject_cast<TReportBand *>(c))
      return BandRect(band);
    if (auto *band = qobject_cast<TReportBand *>(c->parent()))
      return c->Bounds().translated(BandRect(band).topLeft());
    return c->Bounds().translated(Margin(), Margin());
  }
  void Relayout() {
    TReportPage *page = FDesigner->CurrentPage();
    // Adds up the same strips, minimum heights and gaps as BandRect, so the two must change
    // together. Bands of 24 and 40 give 10 + 42 + 58, and 10 more for the lower margin, 120 in
    // all; the paper height wins when it is larger. The scroll area takes its range from this
    // size.
    double height = Margin();
    for (TReportBand *b : SortedBands(page))
      height += BandCaptionHeight + std::max(4.0, b->Height()) + 4;
    const double pageHeight = page ? page->PaperHeight() * ReportPixelsPerMm : 300.0;
    resize(qRound(PageWidth() + 2 * Margin()), qRound(std::max(height + Margin(), pageHeight)));
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    TReportPage *page = FDesigner->CurrentPage();
    if (!page)
      return;
    p.setPen(palette().color(QPalette::Text));
    for (TReportBand *band : SortedBands(page)) {
      const QRectF r = BandRect(band);
      const QRectF caption(r.left(), r.top() - BandCaptionHeight, r.width(), BandCaptionHeight);
      p.fillRect(caption, palette().color(QPalette::Button));
      p.setPen(palette().color(QPalette::ButtonText));
      p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 QStringLiteral("%1: %2").arg(ReportBandKindName(band->Kind()), band->Name()));
      p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
      p.drawRect(r);
      for (TReportView *v : band->Views())
        DrawView(p, v);
    }
    for (TReportView *v : page->Views())
      DrawView(p, v);
    // The frame comes last so that no band or view covers it. Its filled corner is where a drag
    // resizes.
    if (TReportComponent *s = FDesigner->Selected()) {
      const QRectF r = ObjectRect(s);
      p.setPen(QPen(palette().color(QPalette::Highlight), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r);
      p.fillRect(QRectF(r.right() - Handle, r.bottom() - Handle, Handle, Handle),
                 palette().color(QPalette::Highlight));
    }
  }

  void mousePressEvent(QMouseEvent *event) override {
    setFocus();
    const QPointF at = event->position();
    // The choice is made before the corner is tested, so a single press can select an object and
    // begin to resize it. A press on empty ground selects nothing, and no drag starts.
    FDesigner->Select(ObjectAt(at));
    FDragStart = at;
    FResizing = false;
    if (TReportComponent *s = FDesigner->Selected()) {
      const QRectF r = ObjectRect(s);
      FResizing =
          QRectF(r.right() - Handle, r.bottom() - Handle, Handle + 2, Handle + 2).contains(at);
    }
    FDragging = FDesigner->Selected() != nullptr;
  }
  void mouseMoveEvent(QMouseEvent *event) override {
    // Mouse tracking is on, so moves arrive with no button held as well; they must not shift the
    // selected object.
    if (!FDragging || !(event->buttons() & Qt::LeftButton))
      return;
    // Each event passes on only the distance since the previous one. A drag from 100 over 103 to
    // 107 moves the object by 3 and then by 4; without resetting the start, the first 3 would
    // count twice.
    const QPointF delta = event->position() - FDragStart;
    FDragStart = event->position();
    if (FResizing)
      FDesigner->ResizeSelected(delta.x(), delta.y());
    else
      FDesigner->MoveSelected(delta.x(), delta.y());
  }
  void mouseReleaseEvent(QMouseEvent *) override { FDragging = false; }
  void keyPressEvent(QKeyEvent *event) override {
    // An arrow key moves by 4 pixels, or by 1 with Ctrl for fine work; Shift turns the same step
    // into a change of size.
    const double step = event->modifiers() & Qt::ControlModifier ? 1 : 4;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
      dx = -step;
      break;
    case Qt::Key_Right:
      dx = step;
      break;
    case Qt::Key_Up:
      dy = -step;
      break;
    case Qt::Key_Down:
      dy = step;
      break;
    case Qt::Key_Delete:
      FDesigner->DeleteSelected();
      return;
    default:
      // Keys not used here go to the base class, which leaves them to the parent widgets.
      QWidget::keyPressEvent(event);
      return;
    }
    resize ? FDesigner->ResizeSelected(dx, dy) : FDesigner->MoveSelected(dx, dy);
  }

private:
  static QList<TReportBand *> SortedBands(TReportPage *page) {
    QList<TReportBand *> bands = page ? page->Bands() : QList<TReportBand *>();
    // A stable sort keeps bands with equal Top in the page's order, so they do not swap places
    // between two paints. Drawing, layout and hit testing all go through this order and therefore
    // agree on where a band lies.
    std::stable_sort(bands.begin(), bands.end(),
                     [](auto *a, auto *b) { return a->Top() < b->Top(); });
    return bands;
  }
  double Margin() const { return 10; }
  double PageWidth() const {
    TReportPage *page = FDesigner->CurrentPage();
    return page
               ? (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * ReportPixelsPerMm
               : 600;
  }
  void DrawView(QPainter &p, TReportView *v) {
    const QRectF r = ObjectRect(v);
    if (v->Color().isValid())
      p.fillRect(r, v->Color());
    p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    p.drawRect(r);
    QString text;
    if (auto *m = qobject_cast<TReportMemoView *>(v)) {
      p.setFont(m->Font());
      p.setPen(m->FontColor());
      text = m->Text();
      p.drawText(r.adjusted(2, 1, -2, -1), int(m->HAlign() | m->VAlign()) | Qt::TextWordWrap, text);
    } else {
      p.setPen(palette().color(QPalette::Text));
      p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop,
                 QStringLiteral("[%1] %2").arg(v->TypeName(), v->Name()));
    }
  }
  TReportComponent *ObjectAt(const QPointF &at) const {
    TReportPage *page = FDesigner->CurrentPage();
    if (!page)
      return nullptr;
    // Views placed directly on the page are painted over the bands, so they are tried first.
    // Within a band its views come before the band itself, which is hit on its free area or on the
    // caption strip above it.
    for (TReportView *v : page->Views())
      if (ObjectRect(v).contains(at))
        return v;
    for (TReportBand *band : SortedBands(page)) {
      for (TReportView *v : band->Views())
        if (ObjectRect(v).contains(at))
          return v;
      const QRectF r = BandRect(band);
      if (r.adjusted(0, -BandCaptionHeight, 0, 0).contains(at))
        return band;
    }
    return nullptr;
  }

  TReportDesigner *FDesigner;
  QPointF FDragStart;
  bool FDragging = false;
  bool FResizing = false;
};

TReportDesigner::TReportDesigner(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ReportDesigner"));
  auto *root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  FMainMenu = new QMenuBar(this);
  FMainMenu->setObjectName(QStringLiteral("MainMenu"));
  root->setMenuBar(FMainMenu);
  FFileMenu = FMainMenu->addMenu(QStringLiteral("&File"));
  FFileMenu->setObjectName(QStringLiteral("FileMenu"));
  FaNew = FFileMenu->addAction(QStringLiteral("&New"), this, &TReportDesigner::NewReport);
  FaOpen = FFileMenu->addAction(QStringLiteral("&Open..."), this, &TReportDesigner::OpenReport);
  FaSave = FFileMenu->addAction(QStringLiteral("&Save"), this, [this] { SaveReport(false); });
  FaSaveAs =
      FFileMenu->addAction(QStringLiteral("Save &As..."), this, [this] { SaveReport(true); });
  FFileMenu->addSeparator();
  FaPreview =
      FFileMenu->addAction(QStringLiteral("Pre&view"), this, &TReportDesigner::PreviewReport);
  FFileMenu->addSeparator();
  FaClose = FFileMenu->addAction(QStringLiteral("&Close"), this, [this] {
    // The designer does not close itself: the host may refuse in CloseQuery, and OnClose has to do
    // the closing.
    if (CloseQuery() && OnClose)
      OnClose();
  });
  FaNew->setShortcut(QKeySequence::New);
  FaOpen->setShortcut(QKeySequence::Open);
  FaSave->setShortcut(QKeySequence::Save);
  FaPreview->setShortcut(Qt::CTRL | Qt::Key_P);

  FEditMenu = FMainMenu->addMenu(QStringLiteral("&Edit"));
  FEditMenu->setObjectName(QStringLiteral("EditMenu"));
  auto band = [this](const QString &caption, TReportBandKind kind) {
    FEditMenu->addAction(caption, this, [this, kind] { AddBand(kind); });
  };
  band(QStringLiteral("Add report title"), bkReportTitle);
  band(QStringLiteral("Add page header"), bkPageHeader);
  band(QStringLiteral("Add header"), bkHeader);
  band(QStringLiteral("Add master data"), bkMasterData);
  band(QStringLiteral("Add group header"), bkGroupHeader);
  band(QStringLiteral("Add detail data"), bkDetailData);
  band(QStringLiteral("Add subdetail data"), bkSubdetailData);
  band(QStringLiteral("Add group footer"), bkGroupFooter);
  band(QStringLiteral("Add footer"), bkFooter);
  band(QStringLiteral("Add page footer"), bkPageFooter);
  band(QStringLiteral("Add report summary"), bkReportSummary);
  FEditMenu->addSeparator();
  FEditMenu->addAction(QStringLiteral("Add text"), this,
                       [this] { AddView(QStringLiteral("Memo")); });
  FEditMenu->addAction(QStringLiteral("Add rich text"), this,
                       [this] { AddView(QStringLiteral("Rich")); });
  QMenu *components = FEditMenu->addMenu(QStringLiteral("Add data component"));
  // The submenu is filled each time it opens, so component types registered after the designer was
  // built appear too.
  connect(components, &QMenu::aboutToShow, this, [this, components] {
    components->clear();
    for (const QString &type : RegisteredReportDataComponents())
      components->addAction(type, this, [this, type] { AddDataComponent(type); });
  });
  FEditMenu->addSeparator();
  FaDelete =
      FEditMenu->addAction(QStringLiteral("&Delete"), this, &TReportDesigner::DeleteSelected);
  FaDelete->setShortcut(QKeySequence::Delete);
  FaDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FEditMenu->addAction(QStringLiteral("Bring to front"), this, [this] {
    if (auto *v = qobject_cast<TReportView *>(FSelected.data())) {
      // QObject appends a child when its parent is set, so detaching and attaching again moves the
      // view to the end of its parent's children. The parent has to be remembered first, because
      // setParent(nullptr) clears it.
      QObject *parent = v->parent();
      v->setParent(nullptr);
      v->setParent(parent);
      Changed();
    }
  });

  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("pcPages"));
  // The report page: objects, canvas and properties.
  auto *design = new QSplitter(FPages);
  design->setObjectName(QStringLiteral("spDesign"));
  FTree = new QTreeWidget(design);
  FTree->setObjectName(QStringLiteral("tvObjects"));
  FTree->setHeaderLabel(QStringLiteral("Objects"));
  FTree->setAccessibleName(FTree->headerItem()->text(0));
  auto *scroll = new QScrollArea(design);
  scroll->setBackgroundRole(QPalette::Dark);
  // Created without a parent; the scroll area takes ownership in setWidget.
  FCanvas = new TReportDesignCanvas(this);
  scroll->setWidget(FCanvas);
  FProps = new QTableWidget(0, 2, design);
  FProps->setObjectName(QStringLiteral("tbProperties"));
  FProps->setAccessibleName(QStringLiteral("Properties"));
  FProps->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  FProps->horizontalHeader()->setStretchLastSection(true);
  FProps->verticalHeader()->hide();
  FProps->verticalHeader()->setDefaultSectionSize(FProps->fontMetrics().height() + 6);
  design->addWidget(FTree);
  design->addWidget(scroll);
  design->addWidget(FProps);
  design->setStretchFactor(1, 1);
  design->setSizes({160, 600, 240});
  FPages->addTab(design, QStringLiteral("Page"));
  // The data page: components, and the properties and the SQL of the
  // chosen one.
  auto *data = new QSplitter(Qt::Horizontal, FPages);
  data->setObjectName(QStringLiteral("spData"));
  FComponents = new QListWidget(data);
  FComponents->setObjectName(QStringLiteral("lbComponents"));
  FComponents->setAccessibleName(QStringLiteral("Components"));
  auto *dataRight = new QSplitter(Qt::Vertical, data);
  FDataProps = new QTableWidget(0, 2, dataRight);
  FDataProps->setObjectName(QStringLiteral("tbDataProperties"));
  FDataProps->setAccessibleName(QStringLiteral("Properties"));
  FDataProps->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  FDataProps->horizontalHeader()->setStretchLastSection(true);
  FDataProps->verticalHeader()->hide();
  FDataProps->verticalHeader()->setDefaultSectionSize(FDataProps->fontMetrics().height() + 6);
  FSQL = new QPlainTextEdit(dataRight);
  FSQL->setObjectName(QStringLiteral("mmSQL"));
  FSQL->setPlaceholderText(QStringLiteral("SQL of the selected query"));
  FSQL->setAccessibleName(FSQL->placeholderText());
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  FSQL->setFont(mono);
  data->addWidget(FComponents);
  data->addWidget(dataRight);
  data->setStretchFactor(1, 1);
  data->setSizes({220, 680});
  dataRight->setSizes({320, 200});
  FPages->addTab(data, QStringLiteral("Data"));
  root->addWidget(FPages, 1);

  // Rebuilding the tree changes its current item as well. The flag keeps that from calling Select,
  // which would alter the choice in the middle of a refresh.
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
    if (FRefreshing || !item)
      return;
    Select(qobject_cast<TReportComponent *>(item->data(0, Qt::UserRole).value<QObject *>()));
  });
  connect(FProps, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (column == 1)
      PropertyEdited(FProps, FSelected, row);
  });
  connect(FDataProps, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (column == 1)
      PropertyEdited(FDataProps, CurrentDataComponent(), row);
  });
  connect(FComponents, &QListWidget::currentRowChanged, this, [this] {
    if (FRefreshing)
      return;
    TReportDataComponent *c = CurrentDataComponent();
    // Setting the text fires textChanged, which would write the SQL back and mark the report as
    // modified just for choosing another row. The flag can simply be lowered afterwards, since the
    // handler returned above if it was already raised.
    FRefreshing = true;
    FSQL->setPlainText(c && c->HasSQL() ? c->SQL() : QString());
    FSQL->setEnabled(c && c->HasSQL());
    FRefreshing = false;
    FillProperties(FDataProps, c);
    UpdateActions();
  });
  connect(FPages, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
  connect(FSQL, &QPlainTextEdit::textChanged, this, [this] {
    if (FRefreshing || !FReport || !FReport->DataPage())
      return;
    if (TReportDataComponent *c = CurrentDataComponent(); c && c->HasSQL()) {
      // Each keystroke goes straight into the component. SetModified is used instead of Changed so
      // that lists and tables are not rebuilt while the user types.
      c->SetSQL(FSQL->toPlainText());
      SetModified(true);
    }
  });
  // Comes last because it reads the tabs and the component list and switches actions that must all
  // exist by then.
  UpdateActions();
}

TReportDesigner::~TReportDesigner() = default;

// Runs OnShow each time the widget is shown, not just the first time, so the callback has to cope
// with repeated calls.
void TReportDesigner::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (OnShow)
    OnShow();
}

// Also called with the report already held, after it was cleared or loaded anew. The selection is
// dropped before anything is refreshed, because it may point to an object of the earlier content.
// A null report leaves the tree and the list empty.
void TReportDesigner::SetReport(TReport *Report) {
  FReport = Report;
  FSelected = nullptr;
  RefreshTree();
  RefreshData();
  FCanvas->Relayout();
  SetModified(false);
  UpdateActions();
}

// The first TReportPage is the one being edited. Pages of other types are passed over, and further
// report pages show up in the tree while the canvas draws the bands and views of this one.
TReportPage *TReportDesigner::CurrentPage() const {
  if (!FReport)
    return nullptr;
  for (TReportBasePage *page : FReport->Pages())
    if (auto *p = qobject_cast<TReportPage *>(page))
      return p;
  return nullptr;
}

void TReportDesigner::SetRestrictions(int Value) {
  FRestrictions = Value;
  UpdateActions();
}

// The callback runs only when the mark really changes, so a long drag notifies the host once and
// not at every step.
void TReportDesigner::SetModified(bool Value) {
  if (FModified == Value)
    return;
  FModified = Value;
  if (OnModifiedChange)
    OnModifiedChange();
}

// Has to run after each change of report, selection, tab or restrictions, as nothing else switches
// these actions. The commands for new, open, save and preview test the restriction bits again,
// which covers calls that do not come from the menu.
void TReportDesigner::UpdateActions() {
  FaNew->setEnabled(!(FRestrictions & drDontCreateReport));
  FaOpen->setEnabled(!(FRestrictions & drDontLoadReport));
  FaSave->setEnabled(!(FRestrictions & drDontSaveReport) && FReport);
  FaSaveAs->setEnabled(!(FRestrictions & drDontSaveReport) && FReport);
  FaPreview->setEnabled(!(FRestrictions & drDontPreviewReport) && FReport);
  // Tab 1 is the data page, where Delete applies to the chosen component and not to FSelected. The
  // order of the addTab calls matters here, in DeleteSelected and in AddDataComponent.
  FaDelete->setEnabled(FPages->currentIndex() == 1 ? CurrentDataComponent() != nullptr
                                                   : FSelected != nullptr);
}

// The common end of an edit to the report's objects. The actions are not updated here, so a method
// that also changes the selection calls UpdateActions itself afterwards.
void TReportDesigner::Changed() {
  SetModified(true);
  RefreshTree();
  RefreshData();
  RefreshProperties();
  FCanvas->Relayout();
}

void TReportDesigner::RefreshTree() {
  FRefreshing = true;
  FTree->clear();
  QTreeWidgetItem *current = nullptr;
  // The lambda calls itself for the children, which needs a named std::function; a plain auto
  // lambda cannot refer to itself.
  std::function<void(QTreeWidgetItem *, TReportComponent *)> add = [&](QTreeWidgetItem *parent,
                                                                       TReportComponent *c) {
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    item->setText(0, c->Name().isEmpty() ? c->TypeName() : c->Name());
    // The item keeps a bare pointer to its object, so the tree must be rebuilt after an object is
    // deleted and before an item is used again.
    item->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(c));
    if (c == FSelected)
      current = item;
    for (TReportComponent *child : c->Objects())
      add(item, child);
  };
  if (FReport)
    for (TReportBasePage *page : FReport->Pages())
      add(nullptr, page);
  FTree->expandAll();
  if (current)
    FTree->setCurrentItem(current);
  // Lowers the flag whatever it was before, unlike FillProperties and RefreshData, which restore
  // it. A caller that still needs it raised has to set it again after this call.
  FRefreshing = false;
}

// The tree keeps its items, and the branches the user folded, when only the
// choice changes: it is rebuilt only when it does not hold the object yet.
// A click in the tree chooses from inside the tree's own handling of the
// click, which must not find its items gone.
void TReportDesigner::ShowSelectedInTree() {
  QTreeWidgetItem *found = nullptr;
  for (QTreeWidgetItemIterator it(FTree); *it && !found; ++it)
    if ((*it)->data(0, Qt::UserRole).value<QObject *>() == FSelected.data())
      found = *it;
  // RefreshTree marks the current item itself, so nothing is left to do after it. With no
  // selection there is no item to find and no need to rebuild; the code below then just clears the
  // current item.
  if (FSelected && !found) {
    RefreshTree();
    return;
  }
  FRefreshing = true;
  if (found) {
    // chosen on the page: its folded branch opens to show it
    for (QTreeWidgetItem *p = found->parent(); p; p = p->parent())
      p->setExpanded(true);
    FTree->setCurrentItem(found);
  } else
    FTree->setCurrentItem(nullptr);
  FRefreshing = false;
}

void TReportDesigner::RefreshProperties() {
  FillProperties(FProps, FSelected);
  FillProperties(FDataProps, CurrentDataComponent());
}

TReportDataComponent *TReportDesigner::CurrentDataComponent() const {
  TReportDataPage *page = FReport ? FReport->DataPage() : nullptr;
  const int row = FComponents->currentRow();
  if (!page || row < 0)
    return nullptr;
  const QList<TReportDataComponent *> components = page->Components();
  // The list row doubles as the index into Components, so RefreshData has to list them in that
  // same order. The size check covers the moment after a deletion, when the list still has a row
  // too many.
  return row < components.size() ? components[row] : nullptr;
}

// Gives the values a property can be picked from; an empty list means that it is typed as free
// text. References are recognised by property name and object type together, so a property called
// DataSet gets the list of data sets only on a band.
QStringList TReportDesigner::PropertyChoices(TReportComponent *Object, const QString &Name) const {
  if (!Object || !FReport)
    return {};
  QStringList names;
  if (Name == QLatin1String("Database") && qobject_cast<TReportCustomQuery *>(Object)) {
    for (TReportComponent *c : FReport->AllObjects())
      if (qobject_cast<TReportCustomDatabase *>(c))
        names << c->Name();
  } else if (Name == QLatin1String("Master") && qobject_cast<TReportCustomQuery *>(Object)) {
    // A query is left out of its own choices, so it cannot be picked as its own master.
    for (TReportComponent *c : FReport->AllObjects())
      if (qobject_cast<TReportCustomQuery *>(c) && c != Object)
        names << c->Name();
  } else if (Name == QLatin1String("DataSet") && qobject_cast<TReportBand *>(Object)) {
    for (TReportDataSet *d : FReport->DataSets())
      names << d->UserName();
  } else {
    // A property counts as a yes/no choice when its default reads true or false; its current value
    // is not looked at.
    for (const TReportProperty &p : Object->Properties())
      if (p.Name == Name &&
          (p.Default == QLatin1String("true") || p.Default == QLatin1String("false")))
        return {QStringLiteral("false"), QStringLiteral("true")};
    return {};
  }
  // The blank entry lets the user choose no object. It also keeps the list from being empty, so
  // the property still gets a combo box when the report has nothing to offer.
  names.prepend(QString());
  return names;
}

void TReportDesigner::FillProperties(QTableWidget *Table, TReportComponent *Object) {
  // The earlier state is restored at the end, so this can run inside another refresh without
  // lowering the flag too soon.
  const bool refreshing = FRefreshing;
  FRefreshing = true;
  Table->setRowCount(0);
  if (Object) {
    TReportProperties props = Object->Properties();
    // the SQL memo below the table edits the text of a query
    if (Table == FDataProps)
      props.removeIf([](const TReportProperty &p) {
        return p.Name == QLatin1String("SQL") || p.Name == QLatin1String("ecSQL");
      });
    Table->setRowCount(props.size());
    for (int i = 0; i < props.size(); ++i) {
      auto *name = new QTableWidgetItem(props[i].Name);
      // Enabled but not editable: PropertyEdited reads the property's name from this cell.
      name->setFlags(Qt::ItemIsEnabled);
      Table->setItem(i, 0, name);
      const QString value = props[i].Get();
      const QStringList choices = PropertyChoices(Object, props[i].Name);
      if (choices.isEmpty()) {
        Table->setItem(i, 1, new QTableWidgetItem(value));
        continue;
      }
      auto *box = new QComboBox;
      box->setObjectName(QStringLiteral("cb") + props[i].Name);
      box->addItems(choices);
      if (!choices.contains(value))
        box->addItem(value); // a name no object has (yet): kept as it stands
      box->setCurrentIndex(box->findText(value));
      Table->setItem(i, 1, new QTableWidgetItem(value));
      Table->setCellWidget(i, 1, box);
      const QString property = props[i].Name;
      // The pointer turns null when the object is deleted, so a box that still exists then does
      // nothing. The connection is made after the current entry is set, so filling the box does
      // not count as a choice.
      const QPointer<TReportComponent> object(Object);
      connect(box, &QComboBox::currentIndexChanged, this, [this, box, object, property] {
        if (FRefreshing || !object)
          return;
        QString error;
        if (!SetProperty(object, property, box->currentText(), &error)) {
          // A refused value is still on display, so the tables are filled again from the object
          // before the message appears.
          RefreshProperties();
          if (!error.isEmpty())
            QMessageBox::warning(this, QStringLiteral("Property"), error);
        }
      });
    }
  }
  FRefreshing = refreshing;
}

void TReportDesigner::RefreshData() {
  const bool refreshing = FRefreshing;
  FRefreshing = true;
  const int row = FComponents->currentRow();
  FComponents->clear();
  if (FReport && FReport->DataPage())
    for (TReportDataComponent *c : FReport->DataPage()->Components())
      FComponents->addItem(QStringLiteral("%1 (%2)").arg(c->Name(), c->TypeName()));
  // Keeps the chosen row where it still exists. If the last of three components was deleted, row 2
  // is not below the count of 2 and row 1 is taken; an empty list ends at -1, which means no
  // choice.
  FComponents->setCurrentRow(row < FComponents->count() ? row : FComponents->count() - 1);
  TReportDataComponent *c = CurrentDataComponent();
  // Text that is already right is left alone, since setting it again would throw away the cursor
  // position and the undo history.
  if (FSQL->toPlainText() != (c && c->HasSQL() ? c->SQL() : QString()))
    FSQL->setPlainText(c && c->HasSQL() ? c->SQL() : QString());
  FSQL->setEnabled(c && c->HasSQL());
  FRefreshing = refreshing;
  FillProperties(FDataProps, c);
}

// Handles typed values for both tables. Either cell of a row can be absent while a table is being
// built, hence the test of both items.
void TReportDesigner::PropertyEdited(QTableWidget *Table, TReportComponent *Object, int Row) {
  if (FRefreshing || !Object || !Table->item(Row, 0) || !Table->item(Row, 1))
    return;
  const QString name = Table->item(Row, 0)->text();
  QString error;
  if (!SetProperty(Object, name, Table->item(Row, 1)->text(), &error)) {
    RefreshProperties();
    if (!error.isEmpty())
      QMessageBox::warning(this, QStringLiteral("Property"), error);
  }
}

// True means that the property now holds the value, also when it already did; that case neither
// marks the report as modified nor rebuilds anything. False with an empty Error means that the
// object has no property of this name, and the callers then show no message.
bool TReportDesigner::SetProperty(TReportComponent *Object, const QString &Name,
                                  const QString &Value, QString *Error) {
  for (const TReportProperty &p : Object->Properties()) {
    if (p.Name != Name)
      continue;
    if (p.Get() == Value)
      return true;
    // Setting a property can throw. Changed is reached only when it succeeded, so a refused value
    // does not set the modified mark.
    try {
      p.Set(Value);
    } catch (const std::exception &e) {
      // a refused value, or a connection the server refused
      if (Error) {
        // The library's own exceptions carry their text as a Unicode string; for others, what() is
        // read as text in the local encoding.
        const auto *own = dynamic_cast<const Exception *>(&e);
        *Error = own ? own->Message() : QString::fromLocal8Bit(e.what());
      }
      return false;
    }
    Changed();
    return true;
  }
  return false;
}

void TReportDesigner::Select(TReportComponent *Object) {
  // Stops the round trip in which showing the choice in the tree would select the same object
  // again. Selecting changes no object, so a repaint of the canvas is enough and no new layout is
  // needed.
  if (FSelected == Object)
    return;
  FSelected = Object;
  ShowSelectedInTree();
  RefreshProperties();
  UpdateActions();
  FCanvas->update();
}

TReportBand *TReportDesigner::AddBand(TReportBandKind Kind) {
  if (!FReport)
    return nullptr;
  TReportPage *page = CurrentPage();
  if (!page)
    page = FReport->AddPage();
  // The new band goes one pixel below the lowest one, so sorting by Top puts it last on the
  // canvas. After a band at 0 with height 24 it gets Top 25.
  double top = 0;
  for (TReportBand *b : page->Bands())
    top = std::max(top, b->Top() + b->Height() + 1);
  auto *band = new TReportBand(Kind, page);
  band->CreateUniqueName();
  band->SetBounds(
      0, top, (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * ReportPixelsPerMm,
      24);
  if (band->IsDataBand())
    band->SetRowCount(1);
  FSelected = band;
  Changed();
  UpdateActions();
  return band;
}

TReportView *TReportDesigner::AddView(const QString &TypeName) {
  auto *band = qobject_cast<TReportBand *>(FSelected.data());
  // A new view goes into the selected band, or into the band that holds the selected view. With no
  // band to be found it lies directly on the page, and without a page nothing is made.
  if (!band && FSelected)
    band = qobject_cast<TReportBand *>(FSelected->parent());
  QObject *parent = band ? static_cast<QObject *>(band) : CurrentPage();
  if (!parent)
    return nullptr;
  TReportView *view = TypeName == QLatin1String("Rich")
                          ? static_cast<TReportView *>(new TReportRichView(parent))
                          : new TReportMemoView(parent);
  view->CreateUniqueName();
  view->SetBounds(0, 0, 100, 20);
  // The name serves as the first text, so that the memo is not blank on the canvas;
  // CreateUniqueName therefore has to come first.
  if (auto *memo = qobject_cast<TReportMemoView *>(view))
    memo->SetText(memo->Name());
  FSelected = view;
  Changed();
  UpdateActions();
  return view;
}

TReportDataComponent *TReportDesigner::AddDataComponent(const QString &TypeName) {
  if (!FReport)
    return nullptr;
  TReportDataComponent *c = CreateReportDataComponent(TypeName, FReport->DataPage(true));
  if (!c)
    return nullptr;
  c->CreateUniqueName();
  // a new query takes the report's first database
  c->DesignCreate();
  FPages->setCurrentIndex(1);
  // The list must contain the new component before its row can be chosen. The last row is taken as
  // the new one, and the flag keeps the row handler quiet, because Changed then fills the SQL and
  // the properties for that row.
  RefreshData();
  FRefreshing = true;
  FComponents->setCurrentRow(FComponents->count() - 1);
  FRefreshing = false;
  Changed();
  UpdateActions();
  return c;
}

void TReportDesigner::DeleteSelected() {
  if (FPages->currentIndex() == 1) {
    if (TReportDataComponent *c = CurrentDataComponent()) {
      // The shared selection is cleared before the object goes, so that nothing refreshed
      // afterwards can reach it.
      if (FSelected == c)
        FSelected = nullptr;
      delete c;
      Changed();
      UpdateActions();
    }
    return;
  }
  // Pages cannot be deleted this way, only what lies on them.
  if (!FSelected || qobject_cast<TReportBasePage *>(FSelected.data()))
    return;
  // Views created inside a band are its QObject children and are deleted with it. Changed has to
  // follow, because the tree items still hold the old addresses.
  delete FSelected.data();
  FSelected = nullptr;
  Changed();
  UpdateActions();
}

void TReportDesigner::MoveSelected(double DX, double DY) {
  if (!FSelected || qobject_cast<TReportBasePage *>(FSelected.data()) || (DX == 0 && DY == 0))
    return;
  if (qobject_cast<TReportBand *>(FSelected.data()))
    DX = 0; // bands span the page
  // Positions stop at 0 on the left and at the top, with no limit the other way. For a band a new
  // Top can change the stacking order: with bands at 0 and 25, moving the first down by 30 draws
  // it second.
  FSelected->SetLeft(std::max(0.0, FSelected->Left() + DX));
  FSelected->SetTop(std::max(0.0, FSelected->Top() + DY));
  Changed();
}

void TReportDesigner::ResizeSelected(double DW, double DH) {
  if (!FSelected || qobject_cast<TReportBasePage *>(FSelected.data()) || (DW == 0 && DH == 0))
    return;
  if (qobject_cast<TReportBand *>(FSelected.data()))
    DW = 0;
  // Neither side shrinks below 4 pixels, so an object can still be seen and grabbed: a width of 10
  // changed by -20 becomes 4. BandRect uses the same minimum for drawing bands.
  FSelected->SetWidth(std::max(4.0, FSelected->Width() + DW));
  FSelected->SetHeight(std::max(4.0, FSelected->Height() + DH));
  Changed();
}

void TReportDesigner::NewReport() {
  if (!FReport || (FRestrictions & drDontCreateReport))
    return;
  bool done = false;
  // The host sets done when it has dealt with the request itself, and nothing further happens
  // here, not even a refresh. Otherwise the report is emptied and given one blank page, and
  // SetReport then drops the old selection and clears the modified mark.
  if (OnNewReport)
    OnNewReport(done);
  if (done)
    return;
  FReport->Clear();
  FReport->AddPage();
  SetReport(FReport);
}

void TReportDesigner::OpenReport() {
  if (!FReport || (FRestrictions & drDontLoadReport))
    return;
  bool done = false;
  if (OnLoadReport)
    OnLoadReport(done);
  // a host that handled it shows what it loaded, or keeps the report (and
  // its modified mark) when nothing was loaded
  if (done)
    return;
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Open report"), QString(),
                                   QStringLiteral("Reports (*.fr3);;All files (*)"));
  if (file.isEmpty())
    return;
  try {
    FReport->LoadFromFile(file);
  } catch (const EReportError &e) {
    QMessageBox::critical(this, QStringLiteral("Open report"), e.Message());
    return;
  }
  SetReport(FReport);
}

// True only when the report was saved, here or by the host, and only then is the modified mark
// cleared. A cancelled file dialog or a failed write returns false and leaves the mark, so a
// caller can tell that changes are still unsaved.
bool TReportDesigner::SaveReport(bool SaveAs) {
  if (!FReport || (FRestrictions & drDontSaveReport))
    return false;
  bool done = false;
  if (OnSaveReport)
    OnSaveReport(SaveAs, done);
  if (!done) {
    QString file = FReport->FileName();
    // The dialog appears for Save As and for a report that has no file name yet; a plain save
    // otherwise writes to the known file without asking.
    if (SaveAs || file.isEmpty())
      file = QFileDialog::getSaveFileName(this, QStringLiteral("Save report"), file,
                                          QStringLiteral("Reports (*.fr3)"));
    if (file.isEmpty())
      return false;
    try {
      FReport->SaveToFile(file);
    } catch (const EReportError &e) {
      QMessageBox::critical(this, QStringLiteral("Save report"), e.Message());
      return false;
    }
  }
  SetModified(false);
  return true;
}

void TReportDesigner::PreviewReport() {
  if (!FReport || (FRestrictions & drDontPreviewReport))
    return;
  // A host callback replaces the built-in preview completely, including the preparation of the
  // report.
  if (OnPreview) {
    OnPreview();
    return;
  }
  bool cancelled = false;
  if (!PrepareReportWithProgress(FReport, this, true, &cancelled)) {
    // Cancelling also makes the preparation return false, but it is the user's own wish and so
    // brings up no error message.
    if (!cancelled)
      QMessageBox::critical(this, QStringLiteral("Preview"), FReport->Error());
    return;
  }
  ShowReportPreview(FReport, this);
}

// Closing is allowed unless the host objects. Unsaved changes are not looked at here, so asking
// about them is up to OnCloseQuery.
bool TReportDesigner::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery)
    OnCloseQuery(canClose);
  return canClose;
}
