/*
 * Edits the extras of a spreadsheet export: hyperlinks, notes, charts with their series, single
 * cells and merged cells. A tree lists them in groups, and each node carries a kind and the
 * address of the exporter's item, or null for a group or a Series folder. Selecting a node brings
 * up the page for its kind and a Show method fills the fields from the item; an edit runs the
 * matching Apply method, which writes the whole page back at once. FLocked keeps the filling of a
 * page from being taken for an edit. The exporter's collections hold the data, so adding and
 * deleting must change the collection and the tree together.
 */
#include "wizards/export/ExportXLSExtensionsTab.h"

#include "exportlib/xls/Outfeed4XLS.h"
#include "foundation/localization/MessageStrings.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportOptionsPageRules.h"
#include "wizards/export/ExportXLSPage.h"
#include "wizards/export/ExportXLSPageRules.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Outfeed4Xls;

namespace {

// Returns the widget it was given, so that creating, naming and storing fit in one expression.
template <class T> T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Both values sit in column 0 of a tree node: the kind as a number, the item as its address.
// AddNode writes them, NodeKind and NodeItem read them.
const int kKindRole = Qt::UserRole + 1;
const int kItemRole = Qt::UserRole + 2;

// The sheet's extent: 256 columns, rows as far as a 16-bit number goes.
constexpr int kMaxCol = 256;
// The Apply methods cast row fields to quint16. With this maximum the largest entry still fits;
// 65536 would turn into 0.
constexpr int kMaxRow = 65535;

// Fields start at 0, so the unsigned casts in the Apply methods never see a negative number.
QSpinBox *Spin(QWidget *parent, const char *name, int max) {
  auto *spin = Named(new QSpinBox(parent), name);
  spin->setRange(0, max);
  return spin;
}

QString Msg(const char *id, const char *text) {
  return GetMessageString(QLatin1String(id), QString::fromUtf8(text));
}

// The caption is made of the cell's position and goes stale when that changes, so ApplyCell sets
// it anew after each edit.
QString CellCaption(const TxlsCell *cell) {
  return GetMessageStringFmt(QStringLiteral("sYrtD_XLS_Cell_DisplayName"),
                             QStringLiteral("Cell(Col: %d Row: %d)"),
                             {int(cell->Col), int(cell->Row)});
}

QColor FromTColor(TColor c) {
  return TExportOptionsPage::ToQColor(c);
}

// The colour goes into the style sheet as "#rrggbb", which leaves out any alpha part.
void PaintSwatch(QLabel *swatch, const QColor &color) {
  swatch->setFixedSize(16, 16);
  swatch->setStyleSheet(
      QStringLiteral("background-color: %1; border: 1px solid black;").arg(color.name()));
}

// The id comes back from checkedId and is cast straight to an enum by the Apply methods, so it has
// to equal the enum value the button stands for.
QRadioButton *Radio(QButtonGroup *group, QWidget *parent, QLayout *layout, const QString &text,
                    int id) {
  auto *r = new QRadioButton(text, parent);
  group->addButton(r, id);
  layout->addWidget(r);
  return r;
}

} // namespace

// Builds the tree on the left and a stack with one page per kind on the right, plus an empty page
// for when nothing is selected. The tree's signal is connected last, after every page exists,
// since NodeChanged switches between them. The tree itself stays empty until FillTree runs.
TExportXLSExtensionsTab::TExportXLSExtensionsTab(TExportXLSPage *page, QWidget *parent)
    : QWidget(parent), FPage(page) {
  setObjectName(QStringLiteral("tshXLSExtensions"));
  auto *layout = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  auto *tools = new QHBoxLayout;
  FbtAdd = Named(new QToolButton(this), "tbtAddXLSExtension");
  FbtAdd->setText(QStringLiteral("+"));
  FbtAdd->setToolTip(Msg("sExportXlsAddExtension", "Add Extension"));
  FbtDel = Named(new QToolButton(this), "tbtDelXLSExtension");
  FbtDel->setText(QStringLiteral("-"));
  FbtDel->setToolTip(Msg("sExportXlsDelExtension", "Delete Extension"));
  tools->addWidget(FbtAdd);
  tools->addWidget(FbtDel);
  tools->addStretch(1);
  left->addLayout(tools);
  FTree = Named(new QTreeWidget(this), "tlXLSExtensions");
  // The list fills the left of its tab, whose caption names it.
  FTree->setAccessibleName(Msg("sXLSExtensions", "E&xtensions").remove(QLatin1Char('&')));
  FTree->setHeaderHidden(true);
  FTree->setMinimumWidth(150);
  FTree->setIndentation(12);
  left->addWidget(FTree, 1);
  layout->addLayout(left, 0);
  FPages = Named(new QStackedWidget(this), "pcXLSExtensions");
  layout->addWidget(FPages, 1);
  FtshEmpty = new QWidget(FPages);
  FPages->addWidget(FtshEmpty);
  BuildHyperlinks();
  BuildNotes();
  BuildCharts();
  BuildSeries();
  BuildCells();
  BuildMergedCells();
  FPages->setCurrentWidget(FtshEmpty);
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { NodeChanged(); });
  connect(FbtAdd, &QToolButton::clicked, this, &TExportXLSExtensionsTab::AddExtension);
  connect(FbtDel, &QToolButton::clicked, this, &TExportXLSExtensionsTab::DeleteExtension);
  FbtDel->setEnabled(false);
}

// The tree is a child widget and is destroyed by the QWidget base, after this class's own part is
// gone. Cutting the connection first keeps a late change of the current node from calling
// NodeChanged on a half-destroyed tab.
TExportXLSExtensionsTab::~TExportXLSExtensionsTab() {
  FTree->disconnect(this);
}

// The exporter is asked from the page each time and not kept here, so there is no second pointer
// to keep up to date.
TOutfeed4XLS *TExportXLSExtensionsTab::Exporter() const {
  return FPage->Exporter();
}

// --- pages ----------------------------------------------------------------------

void TExportXLSExtensionsTab::BuildHyperlinks() {
  // The page's fields are connected at the end, once they hold their starting values. Each of them
  // leads to ApplyHyperlink, which does nothing unless a hyperlink node is current.
  FtshHyperlinks = Named(new QWidget(FPages), "tshXLSHyperlinks");
  auto *form = new QFormLayout(FtshHyperlinks);
  FedHyperlinkRow = Spin(FtshHyperlinks, "edXLSHyperlinkRow", 10000);
  FedHyperlinkCol = Spin(FtshHyperlinks, "edXLSHyperlinkCol", 10000);
  form->addRow(Msg("sXLSRow", "Row"), FedHyperlinkRow);
  form->addRow(Msg("sXLSCol", "Col"), FedHyperlinkCol);
  auto *style = Named(new QGroupBox(Msg("sXLSHyperlinkStyle", " Style "), FtshHyperlinks),
                      "rgXLSHyperlinkStyle");
  auto *styleLayout = new QHBoxLayout(style);
  FrgHyperlinkStyle = new QButtonGroup(this);
  // The ids 0 and 1 are the values ApplyHyperlink casts to the link's Style, and ShowHyperlink
  // uses the Style as the id of the button to check.
  Radio(FrgHyperlinkStyle, style, styleLayout, QStringLiteral("URL"), 0)->setChecked(true);
  Radio(FrgHyperlinkStyle, style, styleLayout, QStringLiteral("Local file"), 1);
  form->addRow(style);
  FedHyperlinkTitle = Named(new QLineEdit(FtshHyperlinks), "edXLSHyperlinkTitle");
  form->addRow(Msg("sXLSTitle", "Title"), FedHyperlinkTitle);
  auto *target = new QHBoxLayout;
  FedHyperlinkTarget = Named(new QLineEdit(FtshHyperlinks), "edXLSHyperlinkTarget");
  FbuHyperlinkOpen = Named(new QToolButton(FtshHyperlinks), "buXLSHyperlinkTarget");
  FbuHyperlinkOpen->setText(QStringLiteral("..."));
  FbuHyperlinkOpen->setToolTip(Msg("sXLSOpenHyperlinkTarget", "Open the target"));
  target->addWidget(FedHyperlinkTarget, 1);
  target->addWidget(FbuHyperlinkOpen);
  form->addRow(Msg("sXLSTarget", "Target"), target);
  FPages->addWidget(FtshHyperlinks);
  for (QSpinBox *s : {FedHyperlinkRow, FedHyperlinkCol})
    connect(s, &QSpinBox::valueChanged, this, [this] { ApplyHyperlink(); });
  // idClicked comes only from a click by the user, not from setChecked, so showing a link does not
  // trigger it.
  connect(FrgHyperlinkStyle, &QButtonGroup::idClicked, this, [this] { ApplyHyperlink(); });
  for (QLineEdit *e : {FedHyperlinkTitle, FedHyperlinkTarget})
    connect(e, &QLineEdit::textChanged, this, [this] { ApplyHyperlink(); });
  connect(FbuHyperlinkOpen, &QToolButton::clicked, this,
          &TExportXLSExtensionsTab::OpenHyperlinkTarget);
}

void TExportXLSExtensionsTab::BuildNotes() {
  // Three tabs edit one note: its place and text, its font, and its fill. They are all read
  // together by ApplyNote, whichever of them changed.
  FtshNotes = Named(new QWidget(FPages), "tshXLSNotes");
  auto *outer = new QVBoxLayout(FtshNotes);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *tabs = Named(new QTabWidget(FtshNotes), "pcXLSNotes");
  outer->addWidget(tabs);

  auto *base = new QWidget(tabs);
  auto *form = new QFormLayout(base);
  // A note's place is a cell of the sheet; the fields take nothing beyond it.
  FedNoteRow = Spin(base, "edXLSNoteRow", kMaxRow);
  // Columns count from 0, so the last of the 256 is 255.
  FedNoteCol = Spin(base, "edXLSNoteCol", kMaxCol - 1);
  form->addRow(Msg("sXLSRow", "Row"), FedNoteRow);
  form->addRow(Msg("sXLSCol", "Col"), FedNoteCol);
  FmmNoteLines = Named(new QPlainTextEdit(base), "mmXLSNoteLines");
  form->addRow(Msg("sXLSText", "Text"), FmmNoteLines);
  auto *orientation = Named(new QGroupBox(Msg("sXLSOrientation", " Orientation "), base),
                            "rgXLSNoteOrientation");
  auto *oLayout = new QGridLayout(orientation);
  FrgNoteOrientation = new QButtonGroup(this);
  // The order gives the button ids, and these are cast to the note's Orientation; a new text
  // cannot be put in between without shifting the ones behind it.
  const char *orientations[4] = {"No rotation", "Top to bottom", "Counter clock wise", "Clock wise"};
  for (int i = 0; i < 4; ++i) {
    auto *r = new QRadioButton(QLatin1String(orientations[i]), orientation);
    FrgNoteOrientation->addButton(r, i);
    oLayout->addWidget(r, i, 0);
  }
  FrgNoteOrientation->button(0)->setChecked(true);
  form->addRow(orientation);
  tabs->addTab(base, Msg("sXLSBase", "Base"));

  auto *fontTab = new QWidget(tabs);
  auto *fontLayout = new QVBoxLayout(fontTab);
  FNoteFont = Named(new TExportFontStyleFrame(fontTab), "frmXLSNoteFontStyle");
  FNoteFont->ShowExtraUnderlineButtons();
  FNoteFont->StackButtonRows();
  FNoteFont->SetAlignOptional(true);
  // The note's background is chosen on the Fill tab, so the font frame's own background box,
  // button and swatch are hidden. The swatch has no accessor here and is looked up by its object
  // name.
  FNoteFont->chBackground()->hide();
  FNoteFont->buBackgroundColor()->hide();
  if (auto *swatch = FNoteFont->findChild<QLabel *>(QStringLiteral("shBackgroundColor")))
    swatch->hide();
  FNoteFont->SetXLSFontColor(0);
  // The frame reaches this tab through two callbacks: one to pick a palette colour through the
  // page, the other to have each change written to the current note.
  FNoteFont->PickPaletteColor = [this](int start) { return FPage->PickXlsColor(start); };
  FNoteFont->OnChange = [this] { ApplyNote(); };
  fontLayout->addWidget(FNoteFont);
  fontLayout->addStretch(1);
  tabs->addTab(fontTab, Msg("sXLSFont", "Font"));

  auto *fillTab = new QWidget(tabs);
  auto *fill = new QVBoxLayout(fillTab);
  auto *type = Named(new QGroupBox(Msg("sXLSFillType", " Fill Type "), fillTab), "gbXLSNoteFillType");
  auto *typeLayout = new QHBoxLayout(type);
  FrbNoteFillSolid = Named(new QRadioButton(QStringLiteral("Solid"), type), "rbXLSNoteFillSolid");
  FrbNoteFillGradient =
      Named(new QRadioButton(QStringLiteral("Gradient"), type), "rbXLSNoteFillGradient");
  FrbNoteFillSolid->setChecked(true);
  typeLayout->addWidget(FrbNoteFillSolid);
  typeLayout->addWidget(FrbNoteFillGradient);
  fill->addWidget(type);
  auto *gradient = new QGroupBox(Msg("sXLSGradient", " Gradient "), fillTab);
  auto *gLayout = new QGridLayout(gradient);
  FrgNoteGradient = new QButtonGroup(this);
  // Each row is an object name and a caption. The row number becomes the button id and so the
  // gradient value, and it also gives the place in two columns: number 3 lands in row 1, column 1.
  const char *gradients[6][2] = {{"rbXLSNoteGradientHorizontal", "Horizontal"},
                                 {"rbXLSNoteGradientVertical", "Vertical"},
                                 {"rbXLSNoteGradientDiagonalUp", "Diagonal Up"},
                                 {"rbXLSNoteGradientDiagonalDown", "Diagonal Down"},
                                 {"rbXLSNoteGradientFromCorner", "From Corner"},
                                 {"rbXLSNoteGradientFromCenter", "From Center"}};
  for (int i = 0; i < 6; ++i) {
    auto *r = Named(new QRadioButton(QLatin1String(gradients[i][1]), gradient), gradients[i][0]);
    FrgNoteGradient->addButton(r, i);
    gLayout->addWidget(r, i / 2, i % 2);
  }
  FrgNoteGradient->button(0)->setChecked(true);
  fill->addWidget(gradient);
  auto *colours = new QGridLayout;
  FshNoteBackground = new QLabel(fillTab);
  FshNoteForeground = new QLabel(fillTab);
  FbuNoteBackground = Named(new QToolButton(fillTab), "buXLSNoteBackgroundColor");
  FbuNoteBackground->setText(Msg("sXLSBackgroundColor", "Background Color"));
  FbuNoteForeground = Named(new QToolButton(fillTab), "buXLSNoteForegroundColor");
  FbuNoteForeground->setText(Msg("sXLSForegroundColor", "Foreground Color"));
  colours->addWidget(FshNoteBackground, 0, 0);
  colours->addWidget(FbuNoteBackground, 0, 1);
  colours->addWidget(FshNoteForeground, 1, 0);
  colours->addWidget(FbuNoteForeground, 1, 1);
  colours->setColumnStretch(2, 1);
  fill->addLayout(colours);
  // The layout's parent widget is the Fill tab, which is where the label belongs.
  FlaNoteTransparency = Named(new QLabel(fill->parentWidget()), "laXLSNoteTransparency");
  FlaNoteTransparency->setText(Msg("sYrtD_XLS_Note_Transparency", "Transparency") +
                               QStringLiteral(" - 0%"));
  fill->addWidget(FlaNoteTransparency);
  auto *bar = new QHBoxLayout;
  FtrNoteTransparency = Named(new QSlider(Qt::Horizontal, fillTab), "trXLSNoteTransparency");
  FtrNoteTransparency->setRange(0, 100);
  bar->addWidget(new QLabel(QStringLiteral("0%"), fillTab));
  bar->addWidget(FtrNoteTransparency, 1);
  bar->addWidget(new QLabel(QStringLiteral("100%"), fillTab));
  fill->addLayout(bar);
  fill->addStretch(1);
  tabs->addTab(fillTab, Msg("sXLSFill", "Fill"));
  FPages->addWidget(FtshNotes);

  for (QSpinBox *s : {FedNoteRow, FedNoteCol})
    connect(s, &QSpinBox::valueChanged, this, [this] { ApplyNote(); });
  connect(FmmNoteLines, &QPlainTextEdit::textChanged, this, [this] { ApplyNote(); });
  connect(FrgNoteOrientation, &QButtonGroup::idClicked, this, [this] { ApplyNote(); });
  connect(FrgNoteGradient, &QButtonGroup::idClicked, this, [this] { ApplyNote(); });
  // Switching between the two fires toggled twice, once for the button going off and once for the
  // one going on. Only the latter applies the note, so a switch is written once and with the new
  // button already checked.
  for (QRadioButton *r : {FrbNoteFillSolid, FrbNoteFillGradient})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        ApplyNote();
    });
  connect(FbuNoteBackground, &QToolButton::clicked, this, [this] { NoteColorClick(true); });
  connect(FbuNoteForeground, &QToolButton::clicked, this, [this] { NoteColorClick(false); });
  // The label is updated before ApplyNote looks at the lock, so it also follows the slider when
  // ShowNote moves it. Applying is what the lock holds back.
  connect(FtrNoteTransparency, &QSlider::valueChanged, this, [this](int value) {
    FlaNoteTransparency->setText(Msg("sYrtD_XLS_Note_Transparency", "Transparency") +
                                 QStringLiteral(" - %1%").arg(value));
    ApplyNote();
  });
}

// Three tabs edit one chart: general settings, position, and the source of the category labels.
// The spin boxes are kept in arrays of four, and ShowChart and ApplyChart address them by index,
// so the order of the name tables below is part of the contract.
void TExportXLSExtensionsTab::BuildCharts() {
  FtshCharts = Named(new QWidget(FPages), "tshXLSCharts");
  auto *outer = new QVBoxLayout(FtshCharts);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *tabs = Named(new QTabWidget(FtshCharts), "pcXLSCharts");
  outer->addWidget(tabs);

  auto *base = new QWidget(tabs);
  auto *form = new QFormLayout(base);
  FedChartTitle = Named(new QLineEdit(base), "edXLSChartTitle");
  form->addRow(Msg("sXLSTitle", "Title"), FedChartTitle);
  FcbChartStyle = Named(new QComboBox(base), "cbXLSChartStyle");
  // The position in the box is cast to the chart's Style and back, so the entries have to stay in
  // the order of that enum.
  for (const char *s : {"Column", "Column 3D", "Bar", "Bar 3D", "Line", "Line Mark", "Line 3D",
                        "Pie", "Pie 3D", "Area", "Area 3D", "Surface", "Surface 3D", "Radar",
                        "Radar Area"})
    FcbChartStyle->addItem(QLatin1String(s));
  form->addRow(Msg("sXLSStyle", "Style"), FcbChartStyle);
  auto *legend = Named(new QGroupBox(Msg("sXLSLegendPosition", " Legend position "), base),
                       "rgXLSChartLegendPosition");
  auto *lLayout = new QGridLayout(legend);
  FrgChartLegendPosition = new QButtonGroup(this);
  // The index is the button id and the legend placement value; it also places the button, three to
  // a row, so number 4 comes to row 1, column 1.
  const char *legends[5] = {"Bottom", "Corner", "Top", "Right", "Left"};
  for (int i = 0; i < 5; ++i) {
    auto *r = new QRadioButton(QLatin1String(legends[i]), legend);
    FrgChartLegendPosition->addButton(r, i);
    lLayout->addWidget(r, i / 3, i % 3);
  }
  FrgChartLegendPosition->button(0)->setChecked(true);
  form->addRow(legend);
  FchChartShowLegend = Named(new QCheckBox(Msg("sXLSShowLegend", "Show legend"), base),
                             "chXLSChartShowLegend");
  FchChartAutoColor =
      Named(new QCheckBox(Msg("sXLSAutoColor", "Auto color"), base), "chXLSChartAutoColor");
  form->addRow(FchChartShowLegend);
  form->addRow(FchChartAutoColor);
  tabs->addTab(base, Msg("sXLSBase", "Base"));

  auto *position = new QWidget(tabs);
  auto *pLayout = new QGridLayout(position);
  // These two buttons exclude each other because they share the tab as parent. The placement
  // buttons sit in a group box of their own and do not take part.
  FrbChartAutoPosition =
      Named(new QRadioButton(QStringLiteral("Auto"), position), "rbXLSChartAutoPosition");
  FrbChartCustomPosition =
      Named(new QRadioButton(QStringLiteral("Custom"), position), "rbXLSChartCustomPosition");
  FrbChartAutoPosition->setChecked(true);
  pLayout->addWidget(FrbChartAutoPosition, 0, 0, 1, 2);
  auto *placement =
      Named(new QGroupBox(Msg("sXLSPlacement", " Placement "), position), "rgXLSChartPlacement");
  auto *plLayout = new QHBoxLayout(placement);
  FrgChartPlacement = new QButtonGroup(this);
  Radio(FrgChartPlacement, placement, plLayout, QStringLiteral("Bottom"), 0)->setChecked(true);
  Radio(FrgChartPlacement, placement, plLayout, QStringLiteral("Right"), 1);
  pLayout->addWidget(placement, 1, 0, 1, 2);
  // ShowChart and ApplyChart rely on this order: 0 is Left, 1 Top, 2 Height and 3 Width.
  const char *autoNames[4][2] = {{"edXLSChartLeft", "Left"},
                                 {"edXLSChartTop", "Top"},
                                 {"edXLSChartHeight", "Height"},
                                 {"edXLSChartWidth", "Width"}};
  for (int i = 0; i < 4; ++i) {
    FedChartAuto[i] = Spin(position, autoNames[i][0], kMaxRow);
    pLayout->addWidget(new QLabel(QLatin1String(autoNames[i][1]), position), 2 + i, 0);
    pLayout->addWidget(FedChartAuto[i], 2 + i, 1);
  }
  pLayout->addWidget(FrbChartCustomPosition, 0, 2, 1, 2);
  // Even positions are columns and odd ones rows, which decides the maximum below and the cast in
  // ApplyChart.
  const char *customNames[4][2] = {{"edXLSChartPositionX1", "X1"},
                                   {"edXLSChartPositionY1", "Y1"},
                                   {"edXLSChartPositionX2", "X2"},
                                   {"edXLSChartPositionY2", "Y2"}};
  for (int i = 0; i < 4; ++i) {
    // X is a column (8 bits), Y a row.
    FedChartCustom[i] = Spin(position, customNames[i][0], i % 2 == 0 ? 255 : kMaxRow);
    pLayout->addWidget(new QLabel(QLatin1String(customNames[i][1]), position), 2 + i, 2);
    pLayout->addWidget(FedChartCustom[i], 2 + i, 3);
  }
  pLayout->setRowStretch(6, 1);
  tabs->addTab(position, Msg("sXLSPosition", "Position"));

  auto *category = new QWidget(tabs);
  auto *cLayout = new QGridLayout(category);
  FrbChartCategoryColumn =
      Named(new QRadioButton(QStringLiteral("Column"), category), "rbXLSChartCategoryLabelColumn");
  FcbChartCategoryColumn = Named(new QComboBox(category), "cbXLSChartCategoryLabelColumn");
  FrbChartCategoryCustom =
      Named(new QRadioButton(QStringLiteral("Custom"), category), "rbXLSChartCategoryLabelCustom");
  FrbChartCategoryColumn->setChecked(true);
  cLayout->addWidget(FrbChartCategoryColumn, 0, 0);
  cLayout->addWidget(FcbChartCategoryColumn, 0, 1, 1, 3);
  cLayout->addWidget(FrbChartCategoryCustom, 1, 0);
  const char *rangeNames[4][2] = {{"edXLSChartCategoryLabelsCol1", "Col 1"},
                                  {"edXLSChartCategoryLabelsRow1", "Row 1"},
                                  {"edXLSChartCategoryLabelsCol2", "Col 2"},
                                  {"edXLSChartCategoryLabelsRow2", "Row 2"}};
  for (int i = 0; i < 4; ++i) {
    // A column stops at 255 because ApplyChart stores it in a quint8, where 256 would become 0.
    // Rows go into a quint16 and may reach kMaxRow.
    FedChartCategory[i] = Spin(category, rangeNames[i][0], i % 2 == 0 ? 255 : kMaxRow);
    // Two pairs fit in a row of the grid: for i = 3 the label goes to row 3, column 2 and its
    // field to column 3.
    cLayout->addWidget(new QLabel(QLatin1String(rangeNames[i][1]), category), 2 + i / 2,
                       (i % 2) * 2);
    cLayout->addWidget(FedChartCategory[i], 2 + i / 2, (i % 2) * 2 + 1);
  }
  cLayout->setRowStretch(4, 1);
  tabs->addTab(category, Msg("sXLSCategoryLabels", "Category Labels"));
  FPages->addWidget(FtshCharts);

  connect(FedChartTitle, &QLineEdit::textChanged, this, [this] { ApplyChart(); });
  connect(FcbChartStyle, &QComboBox::currentIndexChanged, this, [this] { ApplyChart(); });
  connect(FcbChartCategoryColumn, &QComboBox::currentIndexChanged, this, [this] { ApplyChart(); });
  for (QButtonGroup *g : {FrgChartLegendPosition, FrgChartPlacement})
    connect(g, &QButtonGroup::idClicked, this, [this] { ApplyChart(); });
  for (QCheckBox *c : {FchChartShowLegend, FchChartAutoColor})
    connect(c, &QCheckBox::toggled, this, [this] { ApplyChart(); });
  // The four buttons form two independent pairs, one on the Position tab and one on the Category
  // Labels tab. As with the notes, only the button that goes on applies the chart.
  for (QRadioButton *r : {FrbChartAutoPosition, FrbChartCustomPosition, FrbChartCategoryColumn,
                          FrbChartCategoryCustom})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        ApplyChart();
    });
  // All twelve spin boxes lead to the same ApplyChart, which reads the whole page; it need not
  // know which one moved.
  for (int i = 0; i < 4; ++i)
    for (QSpinBox *s : {FedChartAuto[i], FedChartCustom[i], FedChartCategory[i]})
      connect(s, &QSpinBox::valueChanged, this, [this] { ApplyChart(); });
}

void TExportXLSExtensionsTab::BuildSeries() {
  // A series takes its data either from an exported column, chosen in the box, or from a custom
  // cell range. Both stay on the page together, and UpdateSeriesRangeControls enables the half in
  // use.
  FtshSeries = Named(new QWidget(FPages), "tshXLSSeries");
  auto *layout = new QVBoxLayout(FtshSeries);
  auto *form = new QFormLayout;
  FedSeriesTitle = Named(new QLineEdit(FtshSeries), "edXLSSeriesTitle");
  form->addRow(Msg("sXLSTitle", "Title"), FedSeriesTitle);
  layout->addLayout(form);
  auto *range = new QGroupBox(Msg("sXLSDataRange", " Data range "), FtshSeries);
  auto *rLayout = new QGridLayout(range);
  FrbSeriesColumn = Named(new QRadioButton(QStringLiteral("Column"), range), "rbXLSSeriesColumn");
  FcbSeriesColumn = Named(new QComboBox(range), "cbXLSSeriesColumn");
  FrbSeriesCustom = Named(new QRadioButton(QStringLiteral("Custom"), range), "rbXLSSeriesCustom");
  FrbSeriesColumn->setChecked(true);
  rLayout->addWidget(FrbSeriesColumn, 0, 0);
  rLayout->addWidget(FcbSeriesColumn, 0, 1, 1, 3);
  rLayout->addWidget(FrbSeriesCustom, 1, 0);
  const char *names[4][2] = {{"edXLSSeriesCol1", "Col 1"},
                             {"edXLSSeriesRow1", "Row 1"},
                             {"edXLSSeriesCol2", "Col 2"},
                             {"edXLSSeriesRow2", "Row 2"}};
  for (int i = 0; i < 4; ++i) {
    // The fields alternate column and row, with limits that fit the quint8 and quint16 casts in
    // ApplySeries.
    FedSeriesRange[i] = Spin(range, names[i][0], i % 2 == 0 ? 255 : kMaxRow);
    rLayout->addWidget(new QLabel(QLatin1String(names[i][1]), range), 2 + i / 2, (i % 2) * 2);
    rLayout->addWidget(FedSeriesRange[i], 2 + i / 2, (i % 2) * 2 + 1);
  }
  layout->addWidget(range);
  auto *colour = new QHBoxLayout;
  FshSeriesColor = new QLabel(FtshSeries);
  FbuSeriesColor = Named(new QToolButton(FtshSeries), "buXLSSeriesColor");
  FbuSeriesColor->setText(Msg("sXLSColor", "Color"));
  colour->addWidget(FshSeriesColor);
  colour->addWidget(FbuSeriesColor);
  colour->addStretch(1);
  layout->addLayout(colour);
  layout->addStretch(1);
  FPages->addWidget(FtshSeries);
  connect(FedSeriesTitle, &QLineEdit::textChanged, this, [this] { ApplySeries(); });
  connect(FcbSeriesColumn, &QComboBox::currentIndexChanged, this, [this] { ApplySeries(); });
  for (QRadioButton *r : {FrbSeriesColumn, FrbSeriesCustom})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        ApplySeries();
    });
  // Setting these from ShowSeries fires the same signal as typing does; the lock tells the two
  // apart.
  for (QSpinBox *s : FedSeriesRange)
    connect(s, &QSpinBox::valueChanged, this, [this] { ApplySeries(); });
  connect(FbuSeriesColor, &QToolButton::clicked, this, &TExportXLSExtensionsTab::SeriesColorClick);
}

void TExportXLSExtensionsTab::BuildCells() {
  // The tabs and the sample below them are separate children of the page. ShowCell disables only
  // the tabs, so the sample is not greyed out with them when the Cells group itself is selected.
  FtshCells = Named(new QWidget(FPages), "tshXLSCells");
  auto *layout = new QVBoxLayout(FtshCells);
  layout->setContentsMargins(0, 0, 0, 0);
  FpcXLSCells = Named(new QTabWidget(FtshCells), "pcXLSCells");
  layout->addWidget(FpcXLSCells, 1);
  FtsCellBase = new QWidget(FpcXLSCells);
  auto *form = new QFormLayout(FtsCellBase);
  FedCellCol = Spin(FtsCellBase, "edXLSCellCol", kMaxCol);
  FedCellRow = Spin(FtsCellBase, "edXLSCellRow", kMaxRow);
  form->addRow(Msg("sXLSCol", "Col"), FedCellCol);
  form->addRow(Msg("sXLSRow", "Row"), FedCellRow);
  FcbCellType = Named(new QComboBox(FtsCellBase), "cbXLSCellType");
  // The position in the box is the numeric value of the cell type: ShowCell sets it from the enum
  // and UpdateCellFormatControls compares it with ctDateTime and ctNumeric.
  for (const char *t : {"Boolean", "DateTime", "Numeric", "String"})
    FcbCellType->addItem(QLatin1String(t));
  form->addRow(Msg("sXLSCellType", "Cell type"), FcbCellType);
  FedCellValue = Named(new QLineEdit(FtsCellBase), "edXLSCellValue");
  form->addRow(Msg("sXLSValue", "Value"), FedCellValue);
  auto *formats = new QGroupBox(Msg("sXLSFormats", " Formats "), FtsCellBase);
  auto *fLayout = new QFormLayout(formats);
  FedCellDateTimeFormat = Named(new QLineEdit(formats), "edXLSCellDateTimeFormat");
  FedCellNumericFormat = Named(new QLineEdit(formats), "edXLSCellNumericFormat");
  fLayout->addRow(Msg("sXLSDateTime", "Date time"), FedCellDateTimeFormat);
  fLayout->addRow(Msg("sXLSNumeric", "Numeric"), FedCellNumericFormat);
  form->addRow(formats);
  FpcXLSCells->addTab(FtsCellBase, Msg("sXLSBase", "Base"));
  // An empty holder at first; TakeSample later puts a widget into it.
  FpaCellSample = new QWidget(FtshCells);
  auto *sampleLayout = new QVBoxLayout(FpaCellSample);
  sampleLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpaCellSample);
  FPages->addWidget(FtshCells);
  for (QSpinBox *s : {FedCellCol, FedCellRow})
    connect(s, &QSpinBox::valueChanged, this, [this] { ApplyCell(); });
  connect(FcbCellType, &QComboBox::currentIndexChanged, this, [this] { ApplyCell(); });
  for (QLineEdit *e : {FedCellValue, FedCellDateTimeFormat, FedCellNumericFormat})
    connect(e, &QLineEdit::textChanged, this, [this] { ApplyCell(); });
}

void TExportXLSExtensionsTab::BuildMergedCells() {
  FtshMergedCells = Named(new QWidget(FPages), "tshXLSMergedCells");
  auto *form = new QFormLayout(FtshMergedCells);
  const char *names[4][2] = {{"edXLSMergedCellsFirstCol", "First col"},
                             {"edXLSMergedCellsFirstRow", "First row"},
                             {"edXLSMergedCellsLastCol", "Last col"},
                             {"edXLSMergedCellsLastRow", "Last row"}};
  for (int i = 0; i < 4; ++i) {
    // Even positions hold the columns and odd ones the rows, the order in which ShowMergedCells
    // and ApplyMergedCells use the array.
    FedMerged[i] = Spin(FtshMergedCells, names[i][0], i % 2 == 0 ? kMaxCol : kMaxRow);
    form->addRow(QLatin1String(names[i][1]), FedMerged[i]);
    connect(FedMerged[i], &QSpinBox::valueChanged, this, [this] { ApplyMergedCells(); });
  }
  FPages->addWidget(FtshMergedCells);
}

void TExportXLSExtensionsTab::TakeSample(QWidget *sample) {
  // Giving a widget a new parent hides it, even if it was visible before, which is why it is shown
  // again at the end. The holder becomes its owner and deletes it with the page.
  sample->setParent(FpaCellSample);
  FpaCellSample->layout()->addWidget(sample);
  sample->show();
}

// Refills the two column boxes. The label is what the user reads, the field name is the item's
// data and is what charts and series store.
void TExportXLSExtensionsTab::SetColumns(const std::vector<TXLSFieldEntry> &fields) {
  // Clearing and filling a box changes its current index. Without the lock, the first column added
  // would be written into the current chart or series as if the user had picked it. The earlier
  // state is put back because the lock might already be set on entry.
  const bool locked = FLocked;
  FLocked = true;
  for (QComboBox *box : {FcbChartCategoryColumn, FcbSeriesColumn}) {
    box->clear();
    for (const TXLSFieldEntry &field : fields)
      box->addItem(field.Label, field.Name);
  }
  FLocked = locked;
  // The boxes have lost their selection, so the current page is shown again and finds its column
  // by name in the new list.
  ShowFocusedNode();
}

// --- the tree -------------------------------------------------------------------

TExportXLSExtensionsTab::TKind TExportXLSExtensionsTab::NodeKind(const QTreeWidgetItem *node) {
  // Every node made here has a kind, groups included; a group and its items share the same one,
  // and NodeItem tells them apart.
  return TKind(node->data(0, kKindRole).toInt());
}

// Null means there is nothing to edit or delete: no node, a group, which never stored an address,
// or a Series folder, which stored a null one. The address was saved as a TxlsCustomItem pointer
// and must be read back as that type before any cast to a derived one.
TxlsCustomItem *TExportXLSExtensionsTab::NodeItem(const QTreeWidgetItem *node) {
  return node ? reinterpret_cast<TxlsCustomItem *>(node->data(0, kItemRole).value<quintptr>())
              : nullptr;
}

QTreeWidgetItem *TExportXLSExtensionsTab::Current() const {
  return FTree->currentItem();
}

// Gives null when no node is current, when a group is, or when the item is of another type. The
// Apply methods depend on this: a signal from a page that does not match the current node changes
// nothing.
template <class T> T *TExportXLSExtensionsTab::CurrentItem() const {
  return dynamic_cast<T *>(NodeItem(Current()));
}

// Only the top level is searched. Null comes back until FillTree has added the groups.
QTreeWidgetItem *TExportXLSExtensionsTab::GroupNode(TKind kind) const {
  for (int i = 0; i < FTree->topLevelItemCount(); ++i)
    if (NodeKind(FTree->topLevelItem(i)) == kind)
      return FTree->topLevelItem(i);
  return nullptr;
}

// A negative position appends the group at the end.
QTreeWidgetItem *TExportXLSExtensionsTab::AddGroup(TKind kind, const QString &caption, int at) {
  auto *node = new QTreeWidgetItem({caption});
  node->setData(0, kKindRole, int(kind));
  if (at < 0)
    FTree->addTopLevelItem(node);
  else
    FTree->insertTopLevelItem(at, node);
  return node;
}

// The node keeps only the address and does not own the item. Whoever removes the item has to
// remove the node as well, or the address would point to freed memory.
QTreeWidgetItem *TExportXLSExtensionsTab::AddNode(QTreeWidgetItem *parent, TKind kind,
                                                  TxlsCustomItem *item, const QString &caption) {
  auto *node = new QTreeWidgetItem(parent, {caption});
  node->setData(0, kKindRole, int(kind));
  node->setData(0, kItemRole, QVariant::fromValue(quintptr(item)));
  return node;
}

// The folder has the kind of a series but no item. So adding works from the folder as well as from
// a series, while deleting is off for the folder.
QTreeWidgetItem *TExportXLSExtensionsTab::AddSeriesFolder(QTreeWidgetItem *chartNode) {
  return AddNode(chartNode, kSeries, nullptr, Msg("sYrtD_XLS_Series", "Series"));
}

// Numbers a new entry against the captions now in the group. It must run before the new node is
// attached, or that node's own caption would be counted; as an argument to AddNode it does, since
// arguments are evaluated before the call.
QString TExportXLSExtensionsTab::NextCaption(QTreeWidgetItem *group, const QString &format) const {
  QStringList captions;
  for (int i = 0; i < group->childCount(); ++i)
    captions << group->child(i)->text(0);
  const int n = NextFreeItemNumber(captions, [&](int k) { return format.arg(k); });
  return format.arg(n);
}

// Rebuilds the whole tree from the exporter's collections and then selects a first node. All nodes
// are made anew, so node pointers from before the call are no longer valid.
void TExportXLSExtensionsTab::FillTree() {
  TOutfeed4XLS *x = Exporter();
  {
    // Clearing and filling would report changes of the current node while groups are still
    // missing, so the tree stays silent inside this block.
    const QSignalBlocker quiet(FTree);
    FTree->clear();
    QTreeWidgetItem *links = AddGroup(kHyperlink, Msg("sXLSHyperlinks", "Hyperlinks"));
    for (int i = 0; i < x->Hyperlinks->Count(); ++i)
      AddNode(links, kHyperlink, x->Hyperlinks->Item(i), x->Hyperlinks->Item(i)->DisplayName());
    QTreeWidgetItem *notes = AddGroup(kNote, Msg("sXLSNotes", "Notes"));
    // A note brings no caption along, so it is numbered in the order of the collection. The
    // numbers are display only and may differ after a refill, for example when an earlier note was
    // deleted.
    const QString noteFormat = Msg("sYrtD_XLS_Note_DefaultTitle", "Note") + QStringLiteral("_%1");
    for (int i = 0; i < x->Notes->Count(); ++i)
      AddNode(notes, kNote, x->Notes->Item(i), NextCaption(notes, noteFormat));
    QTreeWidgetItem *charts = AddGroup(kChart, Msg("sXLSCharts", "Charts"));
    for (int i = 0; i < x->Charts->Count(); ++i) {
      TxlsChart *chart = x->Charts->Item(i);
      QTreeWidgetItem *node = AddNode(charts, kChart, chart, chart->DisplayName());
      // The folder is added even for a chart without series, since it is the place from which the
      // first series is added.
      QTreeWidgetItem *folder = AddSeriesFolder(node);
      for (int s = 0; s < chart->Series()->Count(); ++s)
        AddNode(folder, kSeries, chart->Series()->Item(s), chart->Series()->Item(s)->DisplayName());
      node->setExpanded(true);
      folder->setExpanded(true);
    }
    QTreeWidgetItem *cells = AddGroup(kCell, Msg("sXLSCells", "Cells"));
    for (int i = 0; i < x->Cells->Count(); ++i)
      AddNode(cells, kCell, x->Cells->Item(i), CellCaption(x->Cells->Item(i)));
    QTreeWidgetItem *merged = AddGroup(kMergedCells, Msg("sXLSMergedCells", "Merged Cells"));
    const QString mergedFormat =
        Msg("sYrtD_XLS_MergedCell_DefaultTitle", "Merged Cells") + QStringLiteral(" %1");
    for (int i = 0; i < x->MergedCells->Count(); ++i)
      AddNode(merged, kMergedCells, x->MergedCells->Item(i), NextCaption(merged, mergedFormat));
    for (QTreeWidgetItem *group : {links, notes, charts, cells, merged})
      group->setExpanded(true);
    // Leaves no node current while the signals are still off, so the selection below starts from a
    // known state.
    FTree->setCurrentItem(nullptr);
  }
  // The first hyperlink is preferred, then the first note. With neither, nothing is selected, even
  // if there are charts or cells.
  QTreeWidgetItem *first = nullptr;
  if (GroupNode(kHyperlink)->childCount() > 0)
    first = GroupNode(kHyperlink)->child(0);
  else if (GroupNode(kNote)->childCount() > 0)
    first = GroupNode(kNote)->child(0);
  FTree->setCurrentItem(first);
  // When there was nothing to select, the current node stays null and no signal comes, so the
  // empty page and the disabled delete button have to be set by this direct call.
  NodeChanged();
}

// Brings the buttons and the page in line with the current node. It is called by the tree's signal
// and also directly wherever that signal was blocked or may not come.
void TExportXLSExtensionsTab::NodeChanged() {
  QTreeWidgetItem *node = Current();
  if (!node) {
    FbtDel->setEnabled(false);
    FPages->setCurrentWidget(FtshEmpty);
    return;
  }
  // The row is picked by the numeric value of the node's kind, so the six rows have to follow the
  // order of TKind. In each row come the id and text for adding, then those for deleting.
  static const char *const hints[6][4] = {
      {"sExportXlsAddHyperlink", "Add hyperlink", "sExportXlsDelHyperlink", "Delete hyperlink"},
      {"sExportXlsAddNote", "Add note", "sExportXlsDelNote", "Delete note"},
      {"sExportXlsAddChart", "Add chart", "sExportXlsDelChart", "Delete chart"},
      {"sExportXlsAddSeries", "Add series", "sExportXlsDelSeries", "Delete series"},
      {"sExportXlsAddCell", "Add cell", "sExportXlsDelCell", "Delete cell"},
      {"sExportXlsAddMergedCell", "Add merged cells", "sExportXlsDelMergedCell",
       "Delete merged cells"}};
  const TKind kind = NodeKind(node);
  FbtAdd->setToolTip(Msg(hints[kind][0], hints[kind][1]));
  FbtDel->setToolTip(Msg(hints[kind][2], hints[kind][3]));
  // Groups stay, and so does a chart's Series folder (its series belong to
  // the chart).
  FbtDel->setEnabled(NodeItem(node) != nullptr);
  ShowNode(node);
}

void TExportXLSExtensionsTab::ShowFocusedNode() {
  // Fills the page from the item again without touching the buttons; with no current node the page
  // is left as it is.
  if (QTreeWidgetItem *node = Current())
    ShowNode(node);
}

void TExportXLSExtensionsTab::FocusTree() {
  FTree->setFocus();
}

// Each Show method first switches to its page and then deals with a node that has no item, so a
// group also brings up its page, only disabled.
void TExportXLSExtensionsTab::ShowNode(QTreeWidgetItem *node) {
  switch (NodeKind(node)) {
  case kHyperlink:
    ShowHyperlink(node);
    break;
  case kNote:
    ShowNote(node);
    break;
  case kChart:
    ShowChart(node);
    break;
  case kSeries:
    ShowSeries(node);
    break;
  case kCell:
    ShowCell(node);
    break;
  case kMergedCells:
    ShowMergedCells(node);
    break;
  }
}

void TExportXLSExtensionsTab::SetPageEnabled(QWidget *page, bool on) {
  page->setEnabled(on);
}

// Null unless a cell node is current, so a caller must be ready for it on the Cells group and on
// the other kinds.
TxlsFormat *TExportXLSExtensionsTab::CurrentCellFormat() const {
  auto *cell = CurrentItem<TxlsCell>();
  return cell ? cell->Format() : nullptr;
}

// --- add and delete ---------------------------------------------------------------

void TExportXLSExtensionsTab::AddExtension() {
  // The kind of the new item is that of the current node, whether this is a group or one of its
  // items. Without a current node there is no kind to add, and nothing happens.
  QTreeWidgetItem *focused = Current();
  if (!focused)
    return;
  TOutfeed4XLS *x = Exporter();
  const TKind kind = NodeKind(focused);
  const bool onGroup = NodeItem(focused) == nullptr;
  QTreeWidgetItem *added = nullptr;
  // The tree is silent until the end of the method, because a new node should not be shown before
  // its item and its folder are complete. NodeChanged is therefore called by hand at the end.
  const QSignalBlocker quiet(FTree);
  switch (kind) {
  case kHyperlink: {
    QTreeWidgetItem *group = GroupNode(kHyperlink);
    // The caption is found before the link is added, and it becomes the link's title as well, so
    // tree and item start out with the same text.
    const QString caption =
        NextCaption(group, Msg("sYrtD_XLS_Hyperlink_DefaultTitle", "Hyperlink") +
                               QStringLiteral("_%1"));
    TxlsHyperlink *link = x->Hyperlinks->Add();
    link->Title = caption;
    // This comes after Add, so that the new link is already among the hyperlinks when the page's
    // format is applied to them.
    FPage->ApplyHyperlinkFormatToHyperlinks();
    added = AddNode(group, kHyperlink, link, caption);
    break;
  }
  case kNote: {
    QTreeWidgetItem *group = GroupNode(kNote);
    added = AddNode(group, kNote, x->Notes->Add(),
                    NextCaption(group, Msg("sYrtD_XLS_Note_DefaultTitle", "Note") +
                                           QStringLiteral("_%1")));
    break;
  }
  case kChart: {
    QTreeWidgetItem *group = GroupNode(kChart);
    const QString caption = NextCaption(
        group, Msg("sYrtD_XLS_Chart_DefaultTitle", "Chart") + QStringLiteral("_%1"));
    TxlsChart *chart = x->Charts->Add();
    chart->Title = caption;
    added = AddNode(group, kChart, chart, caption);
    // A chart gets its folder at once, or there would be no node from which to add a series to it.
    AddSeriesFolder(added);
    added->setExpanded(true);
    break;
  }
  case kSeries: {
    // Into the focused folder, or the folder of the focused series.
    QTreeWidgetItem *folder = onGroup ? focused : focused->parent();
    // The path must be chart, folder, series. If the folder or the chart above it is missing, the
    // method leaves before anything has been added.
    if (!folder || !folder->parent())
      return;
    // The series goes into the chart that owns the folder, so with several charts the focus
    // decides which one grows.
    auto *chart = dynamic_cast<TxlsChart *>(NodeItem(folder->parent()));
    if (!chart)
      return;
    const QString caption = NextCaption(
        folder, Msg("sYrtD_XLS_Series_DefaultTitle", "Series") + QStringLiteral("_%1"));
    TxlsChartSeries *series = chart->Series()->Add();
    series->Title = caption;
    added = AddNode(folder, kSeries, series, caption);
    folder->setExpanded(true);
    break;
  }
  case kCell: {
    // A cell is captioned by its position and not numbered, so two new cells may carry the same
    // text until one is moved.
    TxlsCell *cell = x->Cells->Add();
    added = AddNode(GroupNode(kCell), kCell, cell, CellCaption(cell));
    break;
  }
  case kMergedCells: {
    QTreeWidgetItem *group = GroupNode(kMergedCells);
    added = AddNode(group, kMergedCells, x->MergedCells->Add(),
                    NextCaption(group, Msg("sYrtD_XLS_MergedCell_DefaultTitle", "Merged Cells") +
                                           QStringLiteral(" %1")));
    break;
  }
  }
  if (added && added->parent())
    added->parent()->setExpanded(true);
  // From a group or Series folder the focus moves to the new node, ready for editing. From an item
  // it stays where it was, so several can be added in a row without leaving the one being edited.
  if (added && onGroup)
    FTree->setCurrentItem(added);
  NodeChanged();
}

void TExportXLSExtensionsTab::DeleteExtension() {
  QTreeWidgetItem *node = Current();
  // NodeItem accepts a null node, so it may be asked before the node is tested. Groups and Series
  // folders have no item and stop here.
  TxlsCustomItem *item = NodeItem(node);
  if (!node || !item || !node->parent())
    return;
  QTreeWidgetItem *group = node->parent();
  // The position is taken while the node still exists; it decides afterwards which neighbour gets
  // the focus.
  const int at = group->indexOfChild(node);
  {
    // Between the two deletions the node holds the address of an item that is gone. With the
    // signals off, nothing is called that could read it.
    const QSignalBlocker quiet(FTree);
    // An item in a collection is removed through the collection, which keeps its count in step;
    // only one without a collection is deleted directly.
    if (TCollection *collection = item->Collection())
      collection->Delete(item->Index());
    else
      delete item;
    delete node;
  }
  // The node that moved up into the gap is chosen, or the new last one: deleting number 2 of three
  // leaves two, and min(2, 1) picks number 1. An emptied group is selected itself, so adding can
  // go on from there.
  QTreeWidgetItem *next = group->childCount() > 0
                              ? group->child(qMin(at, group->childCount() - 1))
                              : group;
  FTree->setCurrentItem(next);
  next->setSelected(true);
  // Removing the node may already have moved the current one to this neighbour while signals were
  // off. Selecting it again then reports no change, so the page and buttons are updated here.
  NodeChanged();
}

void TExportXLSExtensionsTab::OpenHyperlinkTarget() {
  QUrl url;
  // The check both decides and fills the url; on refusal the user is told which targets can be
  // opened, and nothing is launched.
  if (!XLSHyperlinkTargetToOpen(FedHyperlinkTarget->text(), url)) {
    FPage->ShowError(GetMessageStringFmt(
        QStringLiteral("sXLSHyperlinkNotOpened"),
        QStringLiteral("'%s' is not opened: only web and mail addresses (http, https, mailto) "
                       "and existing files that are not programs are."),
        {FedHyperlinkTarget->text()}));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Override cursors are stacked, so each one set must be taken off once. The catch does that when
  // opening fails with an exception and then passes the exception on.
  try {
    // A handler set on the page replaces the desktop's own way of opening the address.
    if (FPage->OnOpenUrl)
      FPage->OnOpenUrl(url);
    else
      QDesktopServices::openUrl(url);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

// --- show and apply -----------------------------------------------------------------

namespace {
// Sets the lock while a page is filled, clearing it also on failure.
class TLock {
public:
  // The destructor always writes false and does not restore an earlier value, so two locks on the
  // same flag must not be nested: the inner one would open the outer one too early.
  explicit TLock(bool &flag) : FFlag(flag) { FFlag = true; }
  ~TLock() { FFlag = false; }

private:
  bool &FFlag;
};
} // namespace

// Fills the page from a link. On the group there is no link: the page is disabled and keeps the
// values it last showed.
void TExportXLSExtensionsTab::ShowHyperlink(QTreeWidgetItem *node) {
  FPages->setCurrentWidget(FtshHyperlinks);
  auto *link = dynamic_cast<TxlsHyperlink *>(NodeItem(node));
  SetPageEnabled(FtshHyperlinks, link != nullptr);
  if (!link)
    return;
  // Each setter below fires a signal that leads to ApplyHyperlink, which writes all fields.
  // Without the lock, setting the row would at once store the previous link's column, title and
  // target in this one.
  TLock lock(FLocked);
  FedHyperlinkRow->setValue(link->Row);
  FedHyperlinkCol->setValue(link->Col);
  FrgHyperlinkStyle->button(int(link->Style))->setChecked(true);
  FedHyperlinkTitle->setText(link->Title);
  FedHyperlinkTarget->setText(link->Target);
}

void TExportXLSExtensionsTab::ApplyHyperlink() {
  // Writes the whole page into the current link. The lock and the type test at the top are the
  // same in every Apply method and make it harmless to connect every field to it.
  auto *link = CurrentItem<TxlsHyperlink>();
  if (FLocked || !link)
    return;
  link->Row = quint16(FedHyperlinkRow->value());
  link->Col = quint16(FedHyperlinkCol->value());
  // checkedId is -1 when no button is checked; the lower bound turns that into the first style.
  link->Style = TxlsHyperlinkStyle(qMax(FrgHyperlinkStyle->checkedId(), 0));
  // The node's caption is the title, so it is renewed with it; edits of the other fields leave the
  // tree alone.
  if (link->Title != FedHyperlinkTitle->text()) {
    link->Title = FedHyperlinkTitle->text();
    Current()->setText(0, link->Title);
  }
  link->Target = FedHyperlinkTarget->text();
}

// Fills the three note tabs from the item and its format. The lock covers only the inner block, as
// the enabling of the gradient buttons afterwards writes nothing to the note.
void TExportXLSExtensionsTab::ShowNote(QTreeWidgetItem *node) {
  FPages->setCurrentWidget(FtshNotes);
  auto *note = dynamic_cast<TxlsNote *>(NodeItem(node));
  SetPageEnabled(FtshNotes, note != nullptr);
  if (!note) {
    // The gradient buttons are set here too, so they do not keep the state of the note shown
    // before.
    UpdateNoteGradientControls();
    return;
  }
  {
    TLock lock(FLocked);
    TxlsNoteFormat *f = note->Format();
    FedNoteRow->setValue(note->Row);
    // A column beyond the sheet, such as 300, is shown as 255, and the next edit of the note
    // stores 255.
    FedNoteCol->setValue(qMin(int(note->Col), FedNoteCol->maximum()));
    FmmNoteLines->setPlainText(note->Lines.join(QLatin1Char('\n')));
    FrgNoteOrientation->button(int(f->Orientation))->setChecked(true);
    // The first call picks a font, the second puts the stored name into the edit field word for
    // word. ApplyNote reads that text, so a name the system has no font for is kept.
    FNoteFont->cbFont()->setCurrentFont(QFont(f->Font()->Name()));
    FNoteFont->cbFont()->setEditText(f->Font()->Name());
    FNoteFont->cbSize()->setEditText(QString::number(f->Font()->Size()));
    FNoteFont->SetXLSFontColor(f->Font()->Color());
    const TxlsFontStyles style = f->Font()->Style();
    FNoteFont->buBold()->setChecked(style & XlsStyleBit(xfsBold));
    FNoteFont->buItalic()->setChecked(style & XlsStyleBit(xfsItalic));
    FNoteFont->buStrikeout()->setChecked(style & XlsStyleBit(xfsStrikeOut));
    // Button i stands for the underline value i + 1, since 0 has no button. With no underline all
    // four come up; the horizontal alignment below works the same way.
    for (int i = 0; i < 4; ++i)
      FNoteFont->buUnderline(i)->setChecked(int(f->Font()->Underline()) == i + 1);
    for (int i = 0; i < 4; ++i)
      FNoteFont->buAlign(i)->setChecked(int(f->Alignment.Horizontal) == i + 1);
    // The vertical values are not shifted: each of the three has its own button.
    for (int i = 0; i < 3; ++i)
      FNoteFont->buAlignVert(i)->setChecked(int(f->Alignment.Vertical) == i);
    (f->FillType == nftGradient ? FrbNoteFillGradient : FrbNoteFillSolid)->setChecked(true);
    FrgNoteGradient->button(int(f->Gradient))->setChecked(true);
    // The two fill colours live in members, because the swatches only display them; ApplyNote
    // reads the members.
    FNoteBackground = FromTColor(f->BackgroundColor);
    FNoteForeground = FromTColor(f->ForegroundColor);
    PaintSwatch(FshNoteBackground, FNoteBackground);
    PaintSwatch(FshNoteForeground, FNoteForeground);
    // Moving the slider also renews the percentage in the label, through the slider's own handler.
    FtrNoteTransparency->setValue(f->Transparency);
  }
  UpdateNoteGradientControls();
}

void TExportXLSExtensionsTab::ApplyNote() {
  // Writes all three tabs into the current note, whichever field caused the call.
  auto *note = CurrentItem<TxlsNote>();
  if (FLocked || !note)
    return;
  TxlsNoteFormat *f = note->Format();
  note->Row = quint16(FedNoteRow->value());
  note->Col = quint16(FedNoteCol->value());
  const QString text = FmmNoteLines->toPlainText();
  // Splitting an empty text would give a list with one empty line, so an empty field is turned
  // into an empty list instead.
  note->Lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  f->Orientation = TxlsOrientation(qMax(FrgNoteOrientation->checkedId(), 0));
  TxlsFont *font = f->Font();
  // An empty name, as happens while the user is retyping it, leaves the font as it was.
  if (!FNoteFont->cbFont()->currentText().isEmpty())
    font->SetName(FNoteFont->cbFont()->currentText());
  font->SetSize(StyleFontSizeFromText(FNoteFont->cbSize()->currentText(), 8));
  font->SetColor(TxlsColor(FNoteFont->XLSFontColor()));
  Outfeed4Common::SetXlsFontStyle(font, xfsBold, FNoteFont->buBold()->isChecked());
  Outfeed4Common::SetXlsFontStyle(font, xfsItalic, FNoteFont->buItalic()->isChecked());
  Outfeed4Common::SetXlsFontStyle(font, xfsStrikeOut, FNoteFont->buStrikeout()->isChecked());
  TxlsFontUnderline underline = fulNone;
  // The last checked button in this order wins: if 1 and 2 were both down, 1 would be taken, since
  // it comes after 2.
  for (int i : {0, 2, 1, 3})
    if (FNoteFont->buUnderline(i)->isChecked())
      underline = TxlsFontUnderline(i + 1);
  font->SetUnderline(underline);
  // With no alignment button down the note goes back to general alignment. The vertical loop below
  // has no such default and keeps the earlier value.
  TxlsHorizontalAlignment horizontal = halGeneral;
  for (int i = 0; i < 4; ++i)
    if (FNoteFont->buAlign(i)->isChecked())
      horizontal = TxlsHorizontalAlignment(i + 1);
  f->Alignment.Horizontal = horizontal;
  for (int i = 0; i < 3; ++i)
    if (FNoteFont->buAlignVert(i)->isChecked())
      f->Alignment.Vertical = TxlsVerticalAlignment(i);
  f->FillType = FrbNoteFillGradient->isChecked() ? nftGradient : nftSolid;
  f->Gradient = TxlsNoteGradient(qMax(FrgNoteGradient->checkedId(), 0));
  f->BackgroundColor = TExportOptionsPage::FromQColor(FNoteBackground);
  f->ForegroundColor = TExportOptionsPage::FromQColor(FNoteForeground);
  f->Transparency = FtrNoteTransparency->value();
  UpdateNoteGradientControls();
}

void TExportXLSExtensionsTab::UpdateNoteGradientControls() {
  // A gradient can be chosen only when a note is current and its fill is set to gradient. The
  // choice itself is kept while the buttons are disabled, and is stored with a solid fill as well.
  const bool on = CurrentItem<TxlsNote>() && FrbNoteFillGradient->isChecked();
  for (QAbstractButton *b : FrgNoteGradient->buttons())
    b->setEnabled(on);
}

void TExportXLSExtensionsTab::NoteColorClick(bool background) {
  if (!CurrentItem<TxlsNote>())
    return;
  // The dialog works on a copy, so a cancelled choice leaves the member and the swatch untouched.
  QColor colour = background ? FNoteBackground : FNoteForeground;
  if (!FPage->ChooseColor(colour))
    return;
  (background ? FNoteBackground : FNoteForeground) = colour;
  // The member has been changed by now, which matters because ApplyNote takes the colour from
  // there and not from the swatch.
  PaintSwatch(background ? FshNoteBackground : FshNoteForeground, colour);
  ApplyNote();
}

// Fills the three chart tabs from the item. Both position blocks and both label sources are
// loaded, not only the ones in use, so the user finds the other values when switching.
void TExportXLSExtensionsTab::ShowChart(QTreeWidgetItem *node) {
  FPages->setCurrentWidget(FtshCharts);
  auto *chart = dynamic_cast<TxlsChart *>(NodeItem(node));
  SetPageEnabled(FtshCharts, chart != nullptr);
  if (!chart)
    return;
  {
    TLock lock(FLocked);
    FedChartTitle->setText(chart->Title);
    FcbChartStyle->setCurrentIndex(int(chart->Style));
    FrgChartLegendPosition->button(int(chart->LegendPlacement))->setChecked(true);
    FchChartShowLegend->setChecked(chart->ShowLegend);
    FchChartAutoColor->setChecked(chart->AutoColor);
    TxlsChartPosition *p = chart->Position();
    (p->PositionType == cptCustom ? FrbChartCustomPosition : FrbChartAutoPosition)
        ->setChecked(true);
    FrgChartPlacement->button(int(p->AutoPosition()->Placement))->setChecked(true);
    FedChartAuto[0]->setValue(p->AutoPosition()->Left);
    FedChartAuto[1]->setValue(p->AutoPosition()->Top);
    FedChartAuto[2]->setValue(p->AutoPosition()->Height);
    FedChartAuto[3]->setValue(p->AutoPosition()->Width);
    FedChartCustom[0]->setValue(p->CustomPosition()->X1);
    FedChartCustom[1]->setValue(p->CustomPosition()->Y1);
    FedChartCustom[2]->setValue(p->CustomPosition()->X2);
    FedChartCustom[3]->setValue(p->CustomPosition()->Y2);
    (chart->CategoryLabelsType == rtCustom ? FrbChartCategoryCustom : FrbChartCategoryColumn)
        ->setChecked(true);
    // The box shows the field's label; no item when the field is not exported.
    FcbChartCategoryColumn->setCurrentIndex(
        FcbChartCategoryColumn->findData(chart->CategoryLabelsColumn));
    // The indexes follow the order in which BuildCharts made the fields: column, row, column, row.
    TxlsDataRange *r = chart->CategoryLabels();
    FedChartCategory[0]->setValue(r->Col1);
    FedChartCategory[1]->setValue(r->Row1);
    FedChartCategory[2]->setValue(r->Col2);
    FedChartCategory[3]->setValue(r->Row2);
  }
  UpdateChartControls();
}

void TExportXLSExtensionsTab::ApplyChart() {
  // Writes the three tabs into the current chart and then updates which fields are enabled, since
  // the edit may have been a switch between automatic and custom.
  auto *chart = CurrentItem<TxlsChart>();
  if (FLocked || !chart)
    return;
  if (chart->Title != FedChartTitle->text()) {
    chart->Title = FedChartTitle->text();
    // The tree shows the chart's display name, the same text FillTree uses, and not the raw title.
    Current()->setText(0, chart->DisplayName());
  }
  chart->Style = TxlsChartStyle(qMax(FcbChartStyle->currentIndex(), 0));
  chart->LegendPlacement = TxlsChartLegendPlacement(qMax(FrgChartLegendPosition->checkedId(), 0));
  chart->ShowLegend = FchChartShowLegend->isChecked();
  chart->AutoColor = FchChartAutoColor->isChecked();
  TxlsChartPosition *p = chart->Position();
  p->PositionType = FrbChartCustomPosition->isChecked() ? cptCustom : cptAuto;
  // The automatic and the custom position are both stored whatever the type says, so switching
  // back and forth loses neither.
  p->AutoPosition()->Placement = TxlsChartPlacement(qMax(FrgChartPlacement->checkedId(), 0));
  p->AutoPosition()->Left = FedChartAuto[0]->value();
  p->AutoPosition()->Top = FedChartAuto[1]->value();
  p->AutoPosition()->Height = FedChartAuto[2]->value();
  p->AutoPosition()->Width = FedChartAuto[3]->value();
  // The narrow casts lose nothing: BuildCharts limits X to 255 and Y to 65535.
  p->CustomPosition()->X1 = quint8(FedChartCustom[0]->value());
  p->CustomPosition()->Y1 = quint16(FedChartCustom[1]->value());
  p->CustomPosition()->X2 = quint8(FedChartCustom[2]->value());
  p->CustomPosition()->Y2 = quint16(FedChartCustom[3]->value());
  chart->CategoryLabelsType = FrbChartCategoryCustom->isChecked() ? rtCustom : rtColumn;
  // An index of -1 means that the stored field is not among the exported ones. The name is then
  // left in place, so editing the title, say, does not wipe it, and it is found again when the
  // field returns.
  if (FcbChartCategoryColumn->currentIndex() >= 0)
    chart->CategoryLabelsColumn = FcbChartCategoryColumn->currentData().toString();
  TxlsDataRange *r = chart->CategoryLabels();
  r->Col1 = quint8(FedChartCategory[0]->value());
  r->Row1 = quint16(FedChartCategory[1]->value());
  r->Col2 = quint8(FedChartCategory[2]->value());
  r->Row2 = quint16(FedChartCategory[3]->value());
  UpdateChartControls();
}

// With the custom position chosen, X1 to Y2 are open while the placement buttons and the Left to
// Width fields are closed, and the other way round for automatic. The label column and the label
// range exclude each other in the same way. Without a current chart everything here is disabled.
void TExportXLSExtensionsTab::UpdateChartControls() {
  const bool item = CurrentItem<TxlsChart>() != nullptr;
  const bool autoPos = FrbChartAutoPosition->isChecked();
  for (QAbstractButton *b : FrgChartPlacement->buttons())
    b->setEnabled(item && autoPos);
  for (int i = 0; i < 4; ++i) {
    FedChartAuto[i]->setEnabled(item && autoPos);
    FedChartCustom[i]->setEnabled(item && !autoPos);
    FedChartCategory[i]->setEnabled(item && FrbChartCategoryCustom->isChecked());
  }
  FcbChartCategoryColumn->setEnabled(item && FrbChartCategoryColumn->isChecked());
}

// Fills the page from a series. The Series folder has no item, so it shows the same page disabled.
void TExportXLSExtensionsTab::ShowSeries(QTreeWidgetItem *node) {
  FPages->setCurrentWidget(FtshSeries);
  auto *series = dynamic_cast<TxlsChartSeries *>(NodeItem(node));
  SetPageEnabled(FtshSeries, series != nullptr);
  if (!series)
    return;
  {
    TLock lock(FLocked);
    FedSeriesTitle->setText(series->Title);
    (series->DataRangeType == rtCustom ? FrbSeriesCustom : FrbSeriesColumn)->setChecked(true);
    // The column is looked up by field name; if it is not exported, findData gives -1 and the box
    // shows nothing. ApplySeries then keeps the stored name.
    FcbSeriesColumn->setCurrentIndex(FcbSeriesColumn->findData(series->DataColumn));
    TxlsDataRange *r = series->DataRange();
    FedSeriesRange[0]->setValue(r->Col1);
    FedSeriesRange[1]->setValue(r->Row1);
    FedSeriesRange[2]->setValue(r->Col2);
    FedSeriesRange[3]->setValue(r->Row2);
    // The member holds a palette index, not an RGB colour; only the swatch needs the conversion.
    FSeriesColor = int(series->Color);
    PaintSwatch(FshSeriesColor, FromTColor(XlsColorToColor(series->Color)));
  }
  UpdateSeriesRangeControls();
}

void TExportXLSExtensionsTab::ApplySeries() {
  // Writes the page into the current series, with the colour taken from FSeriesColor, as no field
  // on the page holds it.
  auto *series = CurrentItem<TxlsChartSeries>();
  if (FLocked || !series)
    return;
  if (series->Title != FedSeriesTitle->text()) {
    series->Title = FedSeriesTitle->text();
    Current()->setText(0, series->DisplayName());
  }
  series->DataRangeType = FrbSeriesCustom->isChecked() ? rtCustom : rtColumn;
  // Without a chosen entry the stored column name stays, as for the category labels of a chart.
  if (FcbSeriesColumn->currentIndex() >= 0)
    series->DataColumn = FcbSeriesColumn->currentData().toString();
  TxlsDataRange *r = series->DataRange();
  // The first and third fields are columns of at most 255, so they fit the quint8; the rows fit
  // the quint16.
  r->Col1 = quint8(FedSeriesRange[0]->value());
  r->Row1 = quint16(FedSeriesRange[1]->value());
  r->Col2 = quint8(FedSeriesRange[2]->value());
  r->Row2 = quint16(FedSeriesRange[3]->value());
  series->Color = TxlsColor(FSeriesColor);
  UpdateSeriesRangeControls();
}

void TExportXLSExtensionsTab::UpdateSeriesRangeControls() {
  // Exactly one of the column box and the range fields is open while a series is current, and
  // neither when none is.
  const bool item = CurrentItem<TxlsChartSeries>() != nullptr;
  FcbSeriesColumn->setEnabled(item && FrbSeriesColumn->isChecked());
  for (QSpinBox *s : FedSeriesRange)
    s->setEnabled(item && FrbSeriesCustom->isChecked());
}

void TExportXLSExtensionsTab::SeriesColorClick() {
  if (!CurrentItem<TxlsChartSeries>())
    return;
  const int chosen = FPage->PickXlsColor(FSeriesColor);
  // Getting the starting index back means that nothing changed, so the series is not written.
  if (chosen == FSeriesColor)
    return;
  // The member has to be set before ApplySeries, which copies it into the series.
  FSeriesColor = chosen;
  PaintSwatch(FshSeriesColor, FromTColor(XlsColorToColor(TxlsColor(chosen))));
  ApplySeries();
}

// Shows a cell's own data and has the page show the format that goes with it. The second part
// happens for the group as well, where CurrentCellFormat gives null.
void TExportXLSExtensionsTab::ShowCell(QTreeWidgetItem *node) {
  FPages->setCurrentWidget(FtshCells);
  auto *cell = dynamic_cast<TxlsCell *>(NodeItem(node));
  // Only the tabs are switched off, not the whole page, which also holds the sample.
  FpcXLSCells->setEnabled(cell != nullptr);
  if (!cell) {
    FPage->ShowFormat();
    return;
  }
  {
    TLock lock(FLocked);
    FedCellCol->setValue(cell->Col);
    FedCellRow->setValue(cell->Row);
    FcbCellType->setCurrentIndex(int(cell->CellType));
    FedCellValue->setText(cell->Value().toString());
    FedCellDateTimeFormat->setText(cell->DateTimeFormat);
    FedCellNumericFormat->setText(cell->NumericFormat);
  }
  // The cell type is in its box by now, and the enabling of the format fields is read from there.
  // The lock is already released, which does no harm, as enabling a field does not count as an
  // edit.
  UpdateCellFormatControls();
  FPage->ShowFormat();
}

void TExportXLSExtensionsTab::ApplyCell() {
  // Writes the base tab into the current cell. The cell's format is not touched here.
  auto *cell = CurrentItem<TxlsCell>();
  if (FLocked || !cell)
    return;
  cell->Col = quint16(FedCellCol->value());
  cell->Row = quint16(FedCellRow->value());
  cell->CellType = TxlsCellType(qMax(FcbCellType->currentIndex(), 0));
  // The field holds text, while the stored value may be of another type. If it already reads the
  // same, it is left alone, so changing the row of a numeric cell does not turn its value into a
  // string.
  if (cell->Value().toString() != FedCellValue->text())
    cell->SetValue(FedCellValue->text());
  cell->DateTimeFormat = FedCellDateTimeFormat->text();
  cell->NumericFormat = FedCellNumericFormat->text();
  // The caption contains column and row, either of which may just have changed.
  Current()->setText(0, CellCaption(cell));
  UpdateCellFormatControls();
}

void TExportXLSExtensionsTab::UpdateCellFormatControls() {
  // A format field is open only for its own type; a boolean or string cell has both closed, though
  // their texts are still stored.
  const int type = FcbCellType->currentIndex();
  FedCellDateTimeFormat->setEnabled(type == ctDateTime);
  FedCellNumericFormat->setEnabled(type == ctNumeric);
}

// Fills the four bounds of a merged range. There is nothing to enable or disable afterwards, so
// the lock may last to the end of the method.
void TExportXLSExtensionsTab::ShowMergedCells(QTreeWidgetItem *node) {
  FPages->setCurrentWidget(FtshMergedCells);
  auto *merged = dynamic_cast<TxlsMergedCells *>(NodeItem(node));
  SetPageEnabled(FtshMergedCells, merged != nullptr);
  if (!merged)
    return;
  // Without it, setting the first column would store the other three bounds of the range shown
  // before in this one.
  TLock lock(FLocked);
  FedMerged[0]->setValue(merged->FirstCol);
  FedMerged[1]->setValue(merged->FirstRow);
  FedMerged[2]->setValue(merged->LastCol);
  FedMerged[3]->setValue(merged->LastRow);
}

void TExportXLSExtensionsTab::ApplyMergedCells() {
  // Writes all four bounds whenever one changes. The node's caption is only a number and does not
  // depend on them, so the tree stays as it is.
  auto *merged = CurrentItem<TxlsMergedCells>();
  if (FLocked || !merged)
    return;
  merged->FirstCol = quint16(FedMerged[0]->value());
  merged->FirstRow = quint16(FedMerged[1]->value());
  merged->LastCol = quint16(FedMerged[2]->value());
  merged->LastRow = quint16(FedMerged[3]->value());
}
