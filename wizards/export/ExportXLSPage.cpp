/*
 * Builds the page that edits the spreadsheet exporter's cell formats, extensions and sheet
 * options. Selecting a node in one of the three format lists runs ShowFormat, which loads its
 * format into one shared editor; a change in the editor goes through PropertiesChange to
 * ApplyFormat, which writes the editor back to the current format. Field and option nodes point at
 * copies this page owns, which reach the exporter in StoreOptionFormats, while strip styles are
 * edited in the exporter itself. FLocked and Filling() keep loading from being taken for an edit.
 * XLSTabChange lends the editor pages and the sample to the extensions tab.
 */
#include "wizards/export/ExportXLSPage.h"

#include "exportlib/xls/Outfeed4XLS.h"
#include "foundation/localization/MessageStrings.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportOptionsPageRules.h"
#include "wizards/export/ExportXLSColorEditorF.h"
#include "wizards/export/ExportXLSExtensionsTab.h"
#include "wizards/export/ExportXLSPageRules.h"
#include "wizards/export/XlsSamplePainters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Outfeed4Xls;

namespace {

// Hands the same pointer back, so that a widget can be created, named and stored in one
// expression.
template <class T> T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Data role that keeps the address of a node's format as a number. The node does not own the
// format, so a format may be freed only once its node is gone or has been given another one.
const int kFormatRole = Qt::UserRole + 1;

// A null node and a node without the role both give nullptr, because an unset QVariant converts to
// 0. Callers use that to tell nodes that carry no format.
TxlsFormat *NodeFormat(const QTreeWidgetItem *node) {
  return node ? reinterpret_cast<TxlsFormat *>(node->data(0, kFormatRole).value<quintptr>())
              : nullptr;
}

// A TxlsFieldFormat passed here is converted to TxlsFormat before its address becomes a number.
// NodeFormat casts the number back to that same base type, so both ends must keep TxlsFormat; use
// dynamic_cast afterwards to reach the field format.
void SetNodeFormat(QTreeWidgetItem *node, TxlsFormat *format) {
  node->setData(0, kFormatRole, QVariant::fromValue(quintptr(format)));
}

// An index outside the palette is clamped to its first or last entry. TColor holds red in the low
// byte, so 0x00FF8040 becomes red 0x40, green 0x80 and blue 0xFF.
QColor PaletteColor(int index) {
  const TColor c = XlsColorToColor(TxlsColor(qBound(0, index, kXlsColorCount - 1)));
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Several nodes may be selected at once, which ResetItem relies on to reset them together; the
// editor still follows the current node alone.
QTreeWidget *MakeList(QWidget *parent, const char *name) {
  auto *list = Named(new QTreeWidget(parent), name);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return list;
}

// The sample cell: the current format as the sheet would show it.
class TXlsCellSample : public QWidget {
public:
  TXlsCellSample(const TExportXLSPage *page, QWidget *parent) : QWidget(parent), FPage(page) {
    setMinimumSize(120, 44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

protected:
  // The format is asked for at paint time and not stored, so the sample cannot hold on to a
  // deleted one. It asks the page and not its parent widget, which is why it keeps working after
  // XLSTabChange has moved it to the extensions tab.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (const TxlsFormat *format = FPage->CurrentFormat())
      Outfeed4Common::PaintXlsFormatSample(p, rect().adjusted(0, 0, -1, -1), *format);
  }

private:
  const TExportXLSPage *FPage;
};

// The position is the side number that Side() and the border arrays use. The names also go into
// object names and message ids, such as sXLSTopBorder and sXLSTopBorderColor, so they must not be
// translated here.
const char *const kSideNames[4] = {"Top", "Bottom", "Left", "Right"};

// Returns a reference into the format, so assigning to it changes the format directly. The cases
// must stay in the order of kSideNames; a number other than 0, 1 or 2 gives the right border.
TxlsBorder &Side(TxlsFormat *format, int side) {
  TxlsBorders &b = format->Borders();
  switch (side) {
  case 0:
    return b.Top;
  case 1:
    return b.Bottom;
  case 2:
    return b.Left;
  default:
    return b.Right;
  }
}

} // namespace

// The tabs must be added in this order: CurrentFormat and XLSTabChange know them by index, 0 for
// the data format, 1 for the extensions and 2 for the advanced options.
TExportXLSPage::TExportXLSPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsXLS"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FpcXLS = Named(new QTabWidget(this), "pcXLS");
  layout->addWidget(FpcXLS);
  auto *data = Named(new QWidget(FpcXLS), "tsXLSDataFormat");
  FpcXLS->addTab(data, ExportMessage("sXLSDataFormat", "&Data format"));
  BuildDataFormat(data);
  FExtensions = new TExportXLSExtensionsTab(this, FpcXLS);
  FpcXLS->addTab(FExtensions, ExportMessage("sXLSExtensions", "E&xtensions"));
  auto *advanced = Named(new QWidget(FpcXLS), "tsXLSAdvanced");
  FpcXLS->addTab(advanced, ExportMessage("sXLSAdvanced", "&Advanced"));
  BuildAdvanced(advanced);
  // Connected last, because adding the first tab to an empty QTabWidget already emits
  // currentChanged, and XLSTabChange needs FExtensions and the finished editor.
  connect(FpcXLS, &QTabWidget::currentChanged, this, &TExportXLSPage::XLSTabChange);
}

TExportXLSPage::~TExportXLSPage() {
  // The engine, whose exporter the nodes point at, may be gone already:
  // nothing may follow the nodes any more.
  for (QTreeWidget *list : FLists)
    list->disconnect(this);
  // This tree reports to the extensions tab and not to the page, so it has to be cut off from that
  // receiver separately.
  FExtensions->tlXLSExtensions()->disconnect(FExtensions);
  // Clearing changes the current item, which is why the lists were disconnected first. The nodes
  // go here while the format copies still exist; the copies are members and are destroyed before
  // the base class deletes the child widgets.
  for (QTreeWidget *list : FLists)
    list->clear();
}

TOutfeed4XLS *TExportXLSPage::Exporter() const {
  return Engine()->XLSExport();
}

void TExportXLSPage::BuildDataFormat(QWidget *tab) {
  auto *layout = new QHBoxLayout(tab);
  FpcXLSFormats = Named(new QTabWidget(tab), "pcXLSFormats");
  layout->addWidget(FpcXLSFormats, 1);
  // The index chosen here is used throughout: FLists[0] holds the fields, FLists[1] the option
  // formats and FLists[2] the strip styles, and the tab of the same index shows the list.
  const char *listNames[3] = {"lstXLSFields", "lstXLSOptions", "lstXLSStyles"};
  const char *tabNames[3] = {"tshXLSFields", "tshXLSOptions", "tshXLSStyles"};
  const QString captions[3] = {ExportMessage("sXLSFields", "Fields"),
                               ExportMessage("sXLSOptions", "Options"),
                               ExportMessage("sXLSStyles", "Styles")};
  for (int i = 0; i < 3; ++i) {
    auto *page = Named(new QWidget(FpcXLSFormats), tabNames[i]);
    auto *pageLayout = new QVBoxLayout(page);
    FLists[i] = MakeList(page, listNames[i]);
    // The list fills its tab, whose caption names it for a screen reader.
    FLists[i]->setAccessibleName(QString(captions[i]).remove(QLatin1Char('&')));
    if (i == 2) {
      // Removing and moving act on the current node, so here the selection is kept to that one
      // node.
      FLists[i]->setSelectionMode(QAbstractItemView::SingleSelection);
      auto *tools = new QHBoxLayout;
      // The position in this table is the index in FStyleTools, which the connections below and
      // UpdateStyleButtons use: 0 add, 1 remove, 2 up, 3 down, 4 load, 5 save.
      const struct {
        const char *Name, *Id, *Hint, *Text;
      } buttons[6] = {{"tbtAddXLSStyle", "sAddStyle", "Add style", "+"},
                      {"tbtDelXLSStyle", "sRemoveStyle", "Remove style", "-"},
                      {"tbtUpXLSStyle", "sMoveStyleUp", "Move style up", "↑"},
                      {"tbtDownXLSStyle", "sMoveStyleDown", "Move style down", "↓"},
                      {"tbtLoadXLSStyle", "sLoadStyles", "Load styles", "Load..."},
                      {"tbtSaveXLSStyle", "sSaveStyles", "Save styles", "Save..."}};
      // The file tools go on a row of their own: the list tab is narrow.
      auto *fileTools = new QHBoxLayout;
      for (int b = 0; b < 6; ++b) {
        FStyleTools[b] = Named(new QToolButton(page), buttons[b].Name);
        FStyleTools[b]->setText(QString::fromUtf8(buttons[b].Text));
        FStyleTools[b]->setToolTip(ExportMessage(buttons[b].Id, buttons[b].Hint));
        (b < 4 ? tools : fileTools)->addWidget(FStyleTools[b]);
      }
      tools->addStretch(1);
      fileTools->addStretch(1);
      pageLayout->addLayout(tools);
      pageLayout->addLayout(fileTools);
    }
    pageLayout->addWidget(FLists[i], 1);
    if (i == 2) {
      auto *strip = Named(new QGroupBox(ExportMessage("sXLSStripStyle", " Strip style "), page),
                          "rgXLSStripStyle");
      auto *stripLayout = new QHBoxLayout(strip);
      FrgXLSStripStyle = new QButtonGroup(this);
      // The position becomes the button id, which is cast straight to TxlsStripType when clicked
      // and looked up again from StripType in FillStyleList. The order must therefore match that
      // enum.
      const char *items[3] = {"None", "Col", "Row"};
      for (int s = 0; s < 3; ++s) {
        auto *r = new QRadioButton(QLatin1String(items[s]), strip);
        FrgXLSStripStyle->addButton(r, s);
        stripLayout->addWidget(r);
      }
      FrgXLSStripStyle->button(0)->setChecked(true);
      pageLayout->addWidget(strip);
    }
    FpcXLSFormats->addTab(page, captions[i]);
  }
  // Narrow, but wide enough for the style tools and the strip choices.
  FpcXLSFormats->setMaximumWidth(qMax(190, FpcXLSFormats->minimumSizeHint().width()));

  auto *right = new QVBoxLayout;
  layout->addLayout(right, 4);
  FpcXLSDataFormat = Named(new QTabWidget(tab), "pcXLSDataFormat");
  right->addWidget(FpcXLSDataFormat, 1);

  FtsFont = Named(new QWidget(FpcXLSDataFormat), "tsXLSFont");
  auto *fontLayout = new QVBoxLayout(FtsFont);
  FFontStyle = Named(new TExportFontStyleFrame(FtsFont), "frmXLSFontStyle");
  FFontStyle->ShowExtraUnderlineButtons();
  FFontStyle->StackButtonRows();
  FFontStyle->SetAlignOptional(true);
  FFontStyle->chBackground()->hide();
  FFontStyle->buBackgroundColor()->hide();
  // The frame is shared with other uses and has its own background controls. Here the background
  // belongs to the Fill page, so the swatch is hidden along with its button; it is found by object
  // name.
  if (auto *swatch = FFontStyle->findChild<QLabel *>(QStringLiteral("shBackgroundColor")))
    swatch->hide();
  FFontStyle->SetXLSFontColor(0);
  FFontStyle->PickPaletteColor = [this](int start) { return PickXlsColor(start); };
  // The font frame reports its changes through this one hook, so they pass the same guards in
  // PropertiesChange as the borders and the fill.
  FFontStyle->OnChange = [this] { PropertiesChange(); };
  fontLayout->addWidget(FFontStyle);
  fontLayout->addStretch(1);
  FpcXLSDataFormat->addTab(FtsFont, ExportMessage("sXLSFont", "&Font"));

  FtsBorders = Named(new QWidget(FpcXLSDataFormat), "tsXLSBorders");
  auto *borders = new QGridLayout(FtsBorders);
  for (int side = 0; side < 4; ++side) {
    const QString sideName = QLatin1String(kSideNames[side]);
    FbuBorder[side] = new QToolButton(FtsBorders);
    FbuBorder[side]->setObjectName(QStringLiteral("buXLSBorder") + sideName);
    FbuBorder[side]->setCheckable(true);
    FbuBorder[side]->setAutoRaise(true);
    FbuBorder[side]->setText(sideName);
    FbuBorder[side]->setToolTip(
        GetMessageString(QStringLiteral("sXLS%1Border").arg(sideName), sideName + " Border"));
    // Item s stands for TxlsBorderStyle s, so that the index and the style can be cast to each
    // other. The pictures are painted later by RepaintFormatCombos, in the colour of the current
    // format's side.
    FcbBorder[side] = new QComboBox(FtsBorders);
    FcbBorder[side]->setObjectName(QStringLiteral("cbBorder") + sideName);
    FcbBorder[side]->setIconSize(QSize(72, 14));
    // Its items are pictures: the side's toggle names it.
    for (int s = 0; s <= bstSlantedDashDot; ++s)
      FcbBorder[side]->addItem(QString::number(s));
    FshBorderColor[side] = new QLabel(FtsBorders);
    FshBorderColor[side]->setObjectName(QStringLiteral("shXLSBorder%1Color").arg(sideName));
    FbuBorderColor[side] = new QToolButton(FtsBorders);
    FbuBorderColor[side]->setObjectName(QStringLiteral("buXLSBorder%1Color").arg(sideName));
    FbuBorderColor[side]->setText(QStringLiteral("..."));
    FbuBorderColor[side]->setToolTip(GetMessageString(
        QStringLiteral("sXLS%1BorderColor").arg(sideName), sideName + " Border Color"));
    FcbBorder[side]->setAccessibleName(FbuBorder[side]->toolTip());
    SetSwatch(FshBorderColor[side], 0);
    borders->addWidget(FbuBorder[side], side, 0);
    borders->addWidget(FcbBorder[side], side, 1);
    borders->addWidget(FshBorderColor[side], side, 2);
    borders->addWidget(FbuBorderColor[side], side, 3);
    connect(FbuBorder[side], &QToolButton::clicked, this, [this, side] { BorderToggleClick(side); });
    // Connected after the items are in: the first addItem on an empty combo moves its index from
    // -1 to 0 and would run PropertiesChange on a half-built page.
    connect(FcbBorder[side], &QComboBox::currentIndexChanged, this, [this] { PropertiesChange(); });
    connect(FbuBorderColor[side], &QToolButton::clicked, this,
            [this, side] { BorderColorClick(side); });
  }
  borders->setColumnStretch(1, 1);
  borders->setRowStretch(4, 1);
  FpcXLSDataFormat->addTab(FtsBorders, ExportMessage("sXLSBorders", "&Borders"));

  FtsFill = Named(new QWidget(FpcXLSDataFormat), "tsXLSFill");
  auto *fill = new QGridLayout(FtsFill);
  FshFillBackground = Named(new QLabel(FtsFill), "shXLSFillBackground");
  FbuFillBackground = Named(new QToolButton(FtsFill), "buXLSFillBackground");
  FbuFillBackground->setText(ExportMessage("sXLSBackgroundColor", "Background Color"));
  FshFillForeground = Named(new QLabel(FtsFill), "shXLSFillForeground");
  FbuFillForeground = Named(new QToolButton(FtsFill), "buXLSFillForeground");
  FbuFillForeground->setText(ExportMessage("sXLSForegroundColor", "Foreground Color"));
  // As with the borders, the item index is the TxlsPattern value, with 0 for no pattern. Its
  // signal is likewise connected only after the items are added.
  FcbPattern = Named(new QComboBox(FtsFill), "cbPattern");
  FcbPattern->setIconSize(QSize(72, 14));
  for (int s = 0; s <= ptThinThinSpots; ++s)
    FcbPattern->addItem(QString::number(s));
  SetSwatch(FshFillBackground, clrWhite);
  SetSwatch(FshFillForeground, clrBlack);
  fill->addWidget(FshFillBackground, 0, 0);
  fill->addWidget(FbuFillBackground, 0, 1);
  fill->addWidget(FshFillForeground, 1, 0);
  fill->addWidget(FbuFillForeground, 1, 1);
  auto *patternLabel = new QLabel(ExportMessage("sXLSPattern", "Pattern"), FtsFill);
  patternLabel->setBuddy(FcbPattern);
  fill->addWidget(patternLabel, 2, 0, 1, 2);
  fill->addWidget(FcbPattern, 3, 0, 1, 2);
  fill->setColumnStretch(2, 1);
  fill->setRowStretch(4, 1);
  FpcXLSDataFormat->addTab(FtsFill, ExportMessage("sXLSFill", "F&ill"));
  connect(FbuFillBackground, &QToolButton::clicked, this, [this] { FillColorClick(true); });
  connect(FbuFillForeground, &QToolButton::clicked, this, [this] { FillColorClick(false); });
  connect(FcbPattern, &QComboBox::currentIndexChanged, this, &TExportXLSPage::PatternChange);

  FtsAggregate = Named(new QWidget(FpcXLSDataFormat), "tsXLSAggregate");
  auto *aggregate = new QVBoxLayout(FtsAggregate);
  auto *function =
      Named(new QGroupBox(ExportMessage("sXLSFunction", "Function"), FtsAggregate), "rgXLSFunction");
  auto *functionLayout = new QVBoxLayout(function);
  // The button id is cast to TxlsAggregate in ApplyFormat, so the order of the captions must
  // follow that enum.
  FrgXLSFunction = new QButtonGroup(this);
  const char *functions[5] = {"None", "SUM", "AVG", "MIN", "MAX"};
  for (int f = 0; f < 5; ++f) {
    auto *r = new QRadioButton(QLatin1String(functions[f]), function);
    FrgXLSFunction->addButton(r, f);
    functionLayout->addWidget(r);
  }
  FrgXLSFunction->button(0)->setChecked(true);
  aggregate->addWidget(function);
  aggregate->addStretch(1);
  FpcXLSDataFormat->addTab(FtsAggregate, ExportMessage("sXLSAggregate", "&Aggregate"));
  // idClicked comes from a click and not from setChecked, so ShowFormat can set the buttons
  // without starting an edit.
  connect(FrgXLSFunction, &QButtonGroup::idClicked, this, [this] { PropertiesChange(); });

  auto *below = new QHBoxLayout;
  FsbuXLSResetAll =
      Named(new QPushButton(ExportMessage("sResetAll", "Reset All"), tab), "sbuXLSResetAll");
  FsbuXLSResetItem =
      Named(new QPushButton(ExportMessage("sResetItem", "Reset Item"), tab), "sbuXLSResetItem");
  below->addWidget(FsbuXLSResetAll);
  below->addWidget(FsbuXLSResetItem);
  right->addLayout(below);
  // This panel is the sample's home. It stays here, empty, while the extensions tab has the
  // sample, and XLSTabChange puts the sample back into its layout.
  FpaXLSSample = Named(new QWidget(tab), "paXLSSample");
  auto *sampleLayout = new QVBoxLayout(FpaXLSSample);
  sampleLayout->setContentsMargins(0, 0, 0, 0);
  FpbXLSCell = Named(new TXlsCellSample(this, FpaXLSSample), "pbXLSCell");
  sampleLayout->addWidget(FpbXLSCell);
  right->addWidget(FpaXLSSample);
  connect(FsbuXLSResetAll, &QPushButton::clicked, this, &TExportXLSPage::ResetAll);
  connect(FsbuXLSResetItem, &QPushButton::clicked, this, &TExportXLSPage::ResetItem);

  // A new current node in a list is the trigger that loads the editor. Code that rebuilds or
  // reorders a list has to block this signal wherever nodes and formats are briefly out of step.
  for (QTreeWidget *list : FLists)
    connect(list, &QTreeWidget::currentItemChanged, this, [this] { ListNodeChanged(); });
  connect(FpcXLSFormats, &QTabWidget::currentChanged, this, &TExportXLSPage::FormatsTabChange);
  connect(FStyleTools[0], &QToolButton::clicked, this, &TExportXLSPage::AddStyle);
  connect(FStyleTools[1], &QToolButton::clicked, this, &TExportXLSPage::RemoveStyle);
  connect(FStyleTools[2], &QToolButton::clicked, this, [this] { MoveStyle(-1); });
  connect(FStyleTools[3], &QToolButton::clicked, this, [this] { MoveStyle(1); });
  connect(FStyleTools[4], &QToolButton::clicked, this, [this] {
    QString name;
    if (ChooseFile(false, false, name))
      LoadStyles(name);
  });
  connect(FStyleTools[5], &QToolButton::clicked, this, [this] {
    QString name;
    if (ChooseFile(true, false, name))
      SaveStyles(name);
  });
  connect(FrgXLSStripStyle, &QButtonGroup::idClicked, this, [this](int id) {
    if (!Filling())
      Exporter()->StripType = TxlsStripType(id);
  });
}

void TExportXLSPage::BuildAdvanced(QWidget *tab) {
  auto *form = new QFormLayout(tab);
  auto *panel = Named(new QWidget(tab), "paXLS_Advanced");
  (void)panel;
  FedXLSPageHeader = Named(new QLineEdit(tab), "edXLSPageHeader");
  FedXLSPageFooter = Named(new QLineEdit(tab), "edXLSPageFooter");
  FedXLSSheetTitle = Named(new QLineEdit(tab), "edXLSSheetTitle");
  FedXLSPageBackground = Named(new QLineEdit(tab), "edXLSPageBackground");
  auto *backgroundRow = new QHBoxLayout;
  backgroundRow->addWidget(FedXLSPageBackground, 1);
  auto *browse = Named(new QToolButton(tab), "buXLSPageBackground");
  browse->setText(QStringLiteral("..."));
  backgroundRow->addWidget(browse);
  FchXLSAutoCalcColWidth = Named(
      new QCheckBox(ExportMessage("sXLSAutoCalcColWidth", "Calculate column width automatically"),
                    tab),
      "chXLSAutoCalcColWidth");
  form->addRow(ExportMessage("sXLSPageHeader", "Page header"), FedXLSPageHeader);
  form->addRow(ExportMessage("sXLSPageFooter", "Page footer"), FedXLSPageFooter);
  form->addRow(ExportMessage("sXLSSheetTitle2", "Sheet title"), FedXLSSheetTitle);
  form->addRow(ExportMessage("sXLSPageBackground", "Page background"), backgroundRow);
  // The row is the box and its button: the label leads to the box.
  if (auto *label = qobject_cast<QLabel *>(form->labelForField(backgroundRow)))
    label->setBuddy(FedXLSPageBackground);
  form->addRow(FchXLSAutoCalcColWidth);
  // setText emits textChanged too, so without the Filling() test loading the page would write the
  // values back to the exporter. Outside a fill, each keystroke is stored at once; the other boxes
  // of this tab work alike.
  connect(FedXLSPageHeader, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Exporter()->Options->PageHeader = text;
  });
  connect(FedXLSPageFooter, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Exporter()->Options->PageFooter = text;
  });
  connect(FedXLSSheetTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Exporter()->Options->SetSheetTitle(text);
  });
  connect(FedXLSPageBackground, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->SetXLSPageBackground(text);
  });
  // The picked name is only put into the box; the box's textChanged handler then stores it in the
  // engine. The current text is passed along as the place where the dialog starts.
  connect(browse, &QToolButton::clicked, this, [this] {
    QString name = FedXLSPageBackground->text();
    if (ChooseFile(false, true, name))
      FedXLSPageBackground->setText(name);
  });
  connect(FchXLSAutoCalcColWidth, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->SetXLSAutoCalcColWidth(on);
  });
}

// --- filling ------------------------------------------------------------------

void TExportXLSPage::DoFillFromEngine() {
  TOutfeed4XLS *x = Exporter();
  FedXLSPageHeader->setText(x->Options->PageHeader);
  FedXLSPageFooter->setText(x->Options->PageFooter);
  FedXLSSheetTitle->setText(x->Options->SheetTitle());
  FedXLSPageBackground->setText(Engine()->XLSPageBackground());
  FchXLSAutoCalcColWidth->setChecked(Engine()->XLSAutoCalcColWidth());
  // This also reloads the field list from the exporter, so edits on the field and option copies
  // that StoreOptionFormats has not written yet are dropped by a fill.
  FillFormatLists();
  FillStyleList();
  FExtensions->FillTree();
}

void TExportXLSPage::FillFormatLists() {
  TOutfeed4XLS *x = Exporter();
  QTreeWidget *options = FLists[1];
  // The nodes must go before the loop replaces the copies, since assigning a new copy frees the
  // old one that a node would still point at.
  options->clear();
  // The order is shared with the targets in StoreOptionFormats, and index 4 is taken to be the
  // hyperlink format in PropertiesChange and ApplyHyperlinkFormatToHyperlinks. Insert or move an
  // entry only together with those places.
  const struct {
    const char *Id, *Text;
    TxlsFormat *Format;
  } parts[5] = {{"sYrtD_XLS_Header", "HEADER", x->Options->HeaderFormat()},
                {"sYrtD_XLS_Caption", "CAPTION", x->Options->CaptionsFormat()},
                {"sYrtD_XLS_Aggregate", "AGGREGATE", x->Options->AggregateFormat()},
                {"sYrtD_XLS_Footer", "FOOTER", x->Options->FooterFormat()},
                {"sYrtD_XLS_Hyperlink", "HYPERLINK", x->Options->HyperlinkFormat()}};
  for (int i = 0; i < 5; ++i) {
    // The copy is a TxlsFieldFormat although an option has no field. A successful dynamic_cast to
    // that type therefore does not prove that a format belongs to a field.
    FOptionCopies[i] = std::make_unique<TxlsFieldFormat>();
    FOptionCopies[i]->Assign(parts[i].Format);
    auto *node = new QTreeWidgetItem(
        options, {GetMessageString(QLatin1String(parts[i].Id), QLatin1String(parts[i].Text))});
    SetNodeFormat(node, FOptionCopies[i].get());
  }
  options->setCurrentItem(options->topLevelItem(0));
  // The same fields are listed again, but with fresh copies taken from the exporter.
  SetFieldList(FFields, false);
}

void TExportXLSPage::SetFields(const std::vector<TXLSFieldEntry> &fields) {
  SetFieldList(fields, true);
}

// Rebuilds the field nodes and their copies, and adds a format to the exporter for a field that
// has none. With keepEdits, the copy of a field that is in both the old and the new list moves
// over with its edits. A field left out loses its copy when this method ends, so if it is chosen
// again later, it starts from the exporter's format.
void TExportXLSPage::SetFieldList(const std::vector<TXLSFieldEntry> &fields, bool keepEdits) {
  // FillFormatLists passes FFields itself, so this can be a self-assignment, which leaves the
  // vector as it is. Clearing FFields first would empty the argument as well.
  FFields = fields;
  TOutfeed4XLS *x = Exporter();
  QTreeWidget *list = FLists[0];
  list->clear();
  // A field chosen again keeps what was edited on its node.
  std::vector<std::unique_ptr<TxlsFieldFormat>> old = std::move(FFieldCopies);
  FFieldCopies.clear();
  for (const TXLSFieldEntry &field : fields) {
    int index = x->FieldFormats->IndexByName(field.Name);
    // The field is new to the exporter: its format starts with the entry's width and no aggregate,
    // and the copy below is then made from it.
    if (index < 0) {
      TxlsFieldFormat *added = x->FieldFormats->Add();
      added->SetFieldName(field.Name);
      added->SetWidth(field.Width);
      added->SetAggregate(aggNone);
      index = added->Index();
    }
    std::unique_ptr<TxlsFieldFormat> copy;
    // A copy that was handed to an earlier entry leaves a null pointer behind, hence the test of
    // kept before its name is read. Names are compared without regard to case.
    for (auto &kept : old)
      if (keepEdits && kept &&
          kept->FieldName().compare(field.Name, Qt::CaseInsensitive) == 0)
        copy = std::move(kept);
    if (!copy) {
      copy = std::make_unique<TxlsFieldFormat>();
      copy->Assign(x->FieldFormats->Item(index));
    }
    auto *node = new QTreeWidgetItem(list, {field.Label});
    // The address stays valid after the move into FFieldCopies: moving a unique_ptr, or the vector
    // growing, does not move the format it points at.
    SetNodeFormat(node, copy.get());
    FFieldCopies.push_back(std::move(copy));
  }
  if (list->topLevelItemCount() > 0)
    list->setCurrentItem(list->topLevelItem(0));
  FExtensions->SetColumns(fields);
}

// Writes the edited copies back to the exporter; until this runs, the exporter still has the old
// field and option formats. Strip styles need no such step, because their nodes point at the
// exporter's own items.
void TExportXLSPage::StoreOptionFormats() {
  TOutfeed4XLS *x = Exporter();
  TxlsFormat *targets[5] = {x->Options->HeaderFormat(), x->Options->CaptionsFormat(),
                            x->Options->AggregateFormat(), x->Options->FooterFormat(),
                            x->Options->HyperlinkFormat()};
  // A copy is null as long as FillFormatLists has not run, and its target is then left alone.
  for (int i = 0; i < 5; ++i)
    if (FOptionCopies[i])
      targets[i]->Assign(FOptionCopies[i].get());
  // Field formats by the name they carry: the list need not hold every
  // field format of the exporter.
  for (const auto &copy : FFieldCopies) {
    const int index = x->FieldFormats->IndexByName(copy->FieldName());
    if (index >= 0)
      x->FieldFormats->Item(index)->Assign(copy.get());
  }
}

// These nodes point straight at the exporter's styles, so an edit acts at once. Node i must stay
// bound to style i, because removing and moving use the node's position as the style's index.
void TExportXLSPage::FillStyleList() {
  QTreeWidget *list = FLists[2];
  list->clear();
  TxlsFormats *styles = Exporter()->StripStyles;
  for (int i = 0; i < styles->Count(); ++i) {
    auto *node = new QTreeWidgetItem(list, {XLSStyleCaption(QString::number(i + 1))});
    SetNodeFormat(node, styles->Item(i));
  }
  if (list->topLevelItemCount() > 0)
    list->setCurrentItem(list->topLevelItem(0));
  // button() returns null for an id it does not know, so a strip type without a radio button
  // leaves the choice as it was.
  if (QAbstractButton *b = FrgXLSStripStyle->button(int(Exporter()->StripType)))
    b->setChecked(true);
  UpdateStyleButtons();
}

void TExportXLSPage::TypeChanged(int exportType) {
  (void)exportType;
  // This has to come first. If the extensions tab was in front, the change runs XLSTabChange,
  // which brings the font page back into FpcXLSDataFormat; before that, setCurrentWidget below
  // would not find it there.
  FpcXLS->setCurrentIndex(0);
  // Without fields the option formats are shown instead, as the field list would have nothing to
  // edit.
  FpcXLSFormats->setCurrentIndex(FLists[0]->topLevelItemCount() > 0 ? 0 : 1);
  FpcXLSDataFormat->setCurrentWidget(FtsFont);
  if (FLists[1]->topLevelItemCount() > 0 && FpcXLSFormats->currentIndex() == 1)
    FLists[1]->setCurrentItem(FLists[1]->topLevelItem(0));
  // If none of the tabs or nodes above changed, no signal was sent, so the editor is loaded
  // explicitly.
  ShowFormat();
}

// --- the current format -------------------------------------------------------------

QTreeWidget *TExportXLSPage::CurrentList() const {
  const int tab = FpcXLSFormats->currentIndex();
  return tab >= 0 && tab < 3 ? FLists[tab] : nullptr;
}

// Gives the format that the editor and the sample work on, or nullptr when no node is current, the
// focused extension is no cell, or the Advanced tab is in front. The pointer is borrowed: it may
// lead to a copy of this page or to an item of the exporter, so don't keep it across a change of
// the lists.
TxlsFormat *TExportXLSPage::CurrentFormat() const {
  switch (FpcXLS->currentIndex()) {
  case 0: {
    QTreeWidget *list = CurrentList();
    return list ? NodeFormat(list->currentItem()) : nullptr;
  }
  case 1:
    return FExtensions->CurrentCellFormat();
  default:
    return nullptr;
  }
}

// True only when the page and the windows around it are shown. The tab handlers ask this before
// they set the focus, so that switching tabs on a hidden page doesn't move it.
bool TExportXLSPage::PageShown() const {
  return isVisible();
}

// The swatch carries the palette index as a property, since the style sheet has only the resulting
// colour and the index could not be read back from it.
void TExportXLSPage::SetSwatch(QLabel *swatch, int paletteIndex) {
  swatch->setFixedSize(16, 16);
  swatch->setProperty("paletteIndex", paletteIndex);
  swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                            .arg(PaletteColor(paletteIndex).name()));
}

// Loads the current format into the editor. With no format the controls keep their last values and
// only the sample is repainted; the edit handlers check CurrentFormat for themselves.
void TExportXLSPage::ShowFormat() {
  TxlsFormat *f = CurrentFormat();
  if (!f) {
    RepaintSample();
    return;
  }
  // Setting the controls below fires their change signals. FLocked makes PropertiesChange and
  // PatternChange return at once; otherwise the first control set would write the rest of the
  // editor, still showing the previous format, into the new one.
  FPainting = true;
  FLocked = true;
  try {
    FFontStyle->cbFont()->setCurrentFont(QFont(f->Font()->Name()));
    FFontStyle->cbFont()->setEditText(f->Font()->Name());
    FFontStyle->cbSize()->setEditText(QString::number(f->Font()->Size()));
    FFontStyle->SetXLSFontColor(f->Font()->Color());
    const TxlsFontStyles style = f->Font()->Style();
    FFontStyle->buBold()->setChecked(style & XlsStyleBit(xfsBold));
    FFontStyle->buItalic()->setChecked(style & XlsStyleBit(xfsItalic));
    FFontStyle->buStrikeout()->setChecked(style & XlsStyleBit(xfsStrikeOut));
    // Underline and horizontal alignment keep 0 for none, so button i stands for value i + 1 and 0
    // leaves the four buttons up. Vertical alignment has no such value, and there button i stands
    // for value i.
    for (int i = 0; i < 4; ++i)
      FFontStyle->buUnderline(i)->setChecked(int(f->Font()->Underline()) == i + 1);
    for (int i = 0; i < 4; ++i)
      FFontStyle->buAlign(i)->setChecked(int(f->Alignment().Horizontal) == i + 1);
    for (int i = 0; i < 3; ++i)
      FFontStyle->buAlignVert(i)->setChecked(int(f->Alignment().Vertical) == i);
    for (int side = 0; side < 4; ++side) {
      const TxlsBorder &b = Side(f, side);
      FbuBorder[side]->setChecked(b.Style != bstNone);
      FcbBorder[side]->setCurrentIndex(int(b.Style));
      // The swatch only displays the colour. ApplyFormat takes it from FBorderColor, as it takes
      // the fill colours from FFillBackground and FFillForeground, so these members have to be
      // loaded along with the controls.
      FBorderColor[side] = int(b.Color);
      SetSwatch(FshBorderColor[side], int(b.Color));
    }
    FFillBackground = int(f->Fill().Background);
    FFillForeground = int(f->Fill().Foreground);
    SetSwatch(FshFillBackground, FFillBackground);
    SetSwatch(FshFillForeground, FFillForeground);
    FcbPattern->setCurrentIndex(int(f->Fill().Pattern));
    // The option copies are field formats too, so the cast alone is not enough; aggregateShown
    // also requires that the Fields list is in front.
    auto *field = dynamic_cast<TxlsFieldFormat *>(f);
    const bool aggregateShown = FpcXLSDataFormat->indexOf(FtsAggregate) >= 0 &&
                                FpcXLSFormats->currentIndex() == 0 && FpcXLS->currentIndex() == 0;
    // An exclusive group refuses to uncheck its last checked button, so exclusiveness is lifted
    // while the old choice is cleared. The group may stay without a choice, and checkedId() is
    // then -1.
    FrgXLSFunction->setExclusive(false);
    for (QAbstractButton *b : FrgXLSFunction->buttons())
      b->setChecked(false);
    FrgXLSFunction->setExclusive(true);
    if (aggregateShown && field && int(field->Aggregate()) < 5)
      FrgXLSFunction->button(int(field->Aggregate()))->setChecked(true);
  } catch (...) {
    // Both flags are reset on an exception too; if FLocked stayed set, later edits would be
    // silently ignored.
    FPainting = false;
    FLocked = false;
    throw;
  }
  FPainting = false;
  FLocked = false;
  // The combo pictures are drawn in the current format's colours, so they are out of date after a
  // change of format.
  RepaintFormatCombos();
  RepaintSample();
}

// The common end of the editor's edits. It stores the whole editor and not just the control that
// changed, so the controls and colour members must already be up to date when it is called.
void TExportXLSPage::PropertiesChange() {
  if (FLocked || Filling())
    return;
  TxlsFormat *f = CurrentFormat();
  if (!f)
    return;
  ApplyFormat(f);
  RepaintFormatCombos();
  RepaintSample();
  QTreeWidget *list = CurrentList();
  // Node 4 of the options is the hyperlink format. Its change is also copied to the exporter's
  // existing hyperlinks at once, while the option format itself waits for StoreOptionFormats.
  if (FpcXLS->currentIndex() == 0 && list == FLists[1] && list->currentItem() &&
      list->indexOfTopLevelItem(list->currentItem()) == 4)
    ApplyHyperlinkFormatToHyperlinks();
}

// Writes the editor's state into f. It reads the controls and colour members without checking that
// they were loaded from f, so ShowFormat must have run for the same format before.
void TExportXLSPage::ApplyFormat(TxlsFormat *f) {
  TxlsFont *font = f->Font();
  const QString name = FFontStyle->cbFont()->currentText();
  // An empty name box, as while a new name is being typed, leaves the font name as it was.
  if (!name.isEmpty() && name != font->Name())
    font->SetName(name);
  const int size = StyleFontSizeFromText(FFontStyle->cbSize()->currentText(), 10);
  if (size != font->Size())
    font->SetSize(size);
  if (FFontStyle->XLSFontColor() != int(font->Color()))
    font->SetColor(TxlsColor(FFontStyle->XLSFontColor()));
  Outfeed4Common::SetXlsFontStyle(font, xfsBold, FFontStyle->buBold()->isChecked());
  Outfeed4Common::SetXlsFontStyle(font, xfsItalic, FFontStyle->buItalic()->isChecked());
  Outfeed4Common::SetXlsFontStyle(font, xfsStrikeOut, FFontStyle->buStrikeout()->isChecked());
  // Single, single accounting, double, double accounting: the last one down.
  TxlsFontUnderline underline = fulNone;
  // Gives double underlining precedence if several buttons are down, because the last match wins.
  // With buttons 0 and 1 down, i runs 0, 2, 1, 3 and the result is 1 + 1 = 2; plain order would
  // let button 2 override button 1.
  const int order[4] = {0, 2, 1, 3};
  for (int i : order)
    if (FFontStyle->buUnderline(i)->isChecked())
      underline = TxlsFontUnderline(i + 1);
  font->SetUnderline(underline);
  // No button down means general alignment. The vertical case below differs: with no button down,
  // the format keeps its previous value.
  TxlsHorizontalAlignment horizontal = halGeneral;
  for (int i = 0; i < 4; ++i)
    if (FFontStyle->buAlign(i)->isChecked())
      horizontal = TxlsHorizontalAlignment(i + 1);
  f->Alignment().Horizontal = horizontal;
  for (int i = 0; i < 3; ++i)
    if (FFontStyle->buAlignVert(i)->isChecked())
      f->Alignment().Vertical = TxlsVerticalAlignment(i);
  for (int side = 0; side < 4; ++side) {
    TxlsBorder &b = Side(f, side);
    // The combo decides the style and the toggle follows it. An index of -1 is stored as style 0.
    // setChecked does not emit clicked, so BorderToggleClick is not entered again.
    const int style = FcbBorder[side]->currentIndex();
    b.Style = TxlsBorderStyle(qMax(style, 0));
    FbuBorder[side]->setChecked(style > 0);
    b.Color = TxlsColor(FBorderColor[side]);
  }
  f->Fill().Background = TxlsColor(FFillBackground);
  f->Fill().Pattern = TxlsPattern(qMax(FcbPattern->currentIndex(), 0));
  f->Fill().Foreground = TxlsColor(FFillForeground);
  auto *field = dynamic_cast<TxlsFieldFormat *>(f);
  // The aggregate is written only from the Fields list. Elsewhere its page is out of the editor,
  // and the buttons say nothing about the format, even if that is a TxlsFieldFormat such as an
  // option copy.
  if (field && FpcXLS->currentIndex() == 0 && FpcXLSFormats->currentIndex() == 0 &&
      FrgXLSFunction->checkedId() >= 0)
    field->SetAggregate(TxlsAggregate(FrgXLSFunction->checkedId()));
}

// Overwrites the format of each hyperlink in the exporter with the page's own copy of the
// hyperlink option, so the links follow edits that have not been stored yet. The copy is null
// before the first fill.
void TExportXLSPage::ApplyHyperlinkFormatToHyperlinks() {
  TxlsFormat *source = FOptionCopies[4].get();
  if (!source)
    return;
  TxlsHyperlinks *links = Exporter()->Hyperlinks;
  for (int i = 0; i < links->Count(); ++i)
    links->Item(i)->Format()->Assign(source);
}

// --- the editor's controls ------------------------------------------------------------

int TExportXLSPage::PickXlsColor(int start) {
  // A handler that has been set takes the place of the colour dialog. Callers compare the result
  // with the colour they passed in, so returning start means no change.
  if (OnPickXlsColor)
    return OnPickXlsColor(start);
  // The leading colons are needed: inside the class the plain name finds this method, which hides
  // the free function. The callback repaints the combo pictures, as their colours come from the
  // palette.
  return ::PickXlsColor(start, this, [this](TfmExportXLSColorEditor *) { RepaintFormatCombos(); });
}

// The toggle does not write to the format itself. It picks a new combo index, and the combo's
// change signal runs PropertiesChange, which stores the style.
void TExportXLSPage::BorderToggleClick(int side) {
  if (!CurrentFormat())
    return;
  FcbBorder[side]->setCurrentIndex(
      XLSBorderStyleAfterToggle(FbuBorder[side]->isChecked(), FcbBorder[side]->currentIndex()));
  // The combo's change stored the style and set the toggle.
  FbuBorder[side]->setChecked(FcbBorder[side]->currentIndex() > 0);
  RepaintFormatCombos();
  if (!FPainting)
    RepaintSample();
}

void TExportXLSPage::BorderColorClick(int side) {
  if (!CurrentFormat())
    return;
  const int chosen = PickXlsColor(FBorderColor[side]);
  if (chosen != FBorderColor[side]) {
    // The member is set before PropertiesChange, because ApplyFormat reads the colour from it.
    // Picking the same colour again writes nothing.
    FBorderColor[side] = chosen;
    SetSwatch(FshBorderColor[side], chosen);
    PropertiesChange();
  }
  RepaintFormatCombos();
}

void TExportXLSPage::FillColorClick(bool background) {
  if (!CurrentFormat())
    return;
  // A reference to the member, so the assignment below updates the very value that ApplyFormat
  // reads.
  int &current = background ? FFillBackground : FFillForeground;
  const int chosen = PickXlsColor(current);
  if (chosen != current) {
    current = chosen;
    SetSwatch(background ? FshFillBackground : FshFillForeground, chosen);
    // A background may call for another pattern, just as PatternChange may adjust the background
    // for a pattern. The foreground has no such tie.
    if (background) {
      const int pattern = XLSPatternAfterBackground(chosen, FcbPattern->currentIndex());
      if (pattern != FcbPattern->currentIndex()) {
        // Unblocked, this would run PatternChange, which could change the background just picked
        // and would store the format before this method is done. PropertiesChange below stores
        // colour and pattern in one go.
        const QSignalBlocker quiet(FcbPattern);
        FcbPattern->setCurrentIndex(pattern);
      }
    }
    PropertiesChange();
  }
  RepaintSample();
  RepaintFormatCombos();
}

void TExportXLSPage::PatternChange() {
  if (FLocked || Filling())
    return;
  // The background is settled before PropertiesChange, so that the pattern and its matching
  // background are stored together.
  const int background = XLSBackgroundAfterPattern(FcbPattern->currentIndex(), FFillBackground);
  if (background != FFillBackground) {
    FFillBackground = background;
    SetSwatch(FshFillBackground, background);
  }
  PropertiesChange();
  if (!FPainting)
    RepaintSample();
  RepaintFormatCombos();
}

// Redraws the item pictures of the five combos from the current format; without a format they are
// plain white. Setting an icon does not change the current index, so no edit follows from it.
void TExportXLSPage::RepaintFormatCombos() {
  const TxlsFormat *f = CurrentFormat();
  for (int side = 0; side < 4; ++side) {
    // Side() takes a non-const format, hence the cast; the colour is only read here.
    const QColor pen = f ? PaletteColor(int(Side(const_cast<TxlsFormat *>(f), side).Color))
                         : QColor(Qt::black);
    for (int s = 0; s < FcbBorder[side]->count(); ++s) {
      QPixmap pixmap(FcbBorder[side]->iconSize());
      pixmap.fill(Qt::white);
      // The painter lives only inside this block. It must be finished before the pixmap is copied
      // into the icon below, and the pattern loop keeps to the same scope.
      if (f) {
        QPainter p(&pixmap);
        p.setPen(pen);
        Outfeed4Common::PaintXlsBorderPreview(TxlsBorderStyle(s), p, pixmap.rect());
      }
      FcbBorder[side]->setItemIcon(s, QIcon(pixmap));
    }
  }
  for (int s = 0; s < FcbPattern->count(); ++s) {
    QPixmap pixmap(FcbPattern->iconSize());
    pixmap.fill(Qt::white);
    if (f) {
      QPainter p(&pixmap);
      if (s > 0) {
        p.fillRect(pixmap.rect(), PaletteColor(int(f->Fill().Background)));
        p.setPen(PaletteColor(int(f->Fill().Foreground)));
        // The pattern is tiled in steps of 4 pixels. For an icon of 72 by 14, y takes the values
        // 0, 4 and 8 and x runs from 0 to 72; what goes past the right edge is cut off by the
        // pixmap.
        for (int y = 0; y <= pixmap.height() - 4; y += 4)
          for (int x = 0; x <= pixmap.width(); x += 4)
            Outfeed4Common::DrawXlsPatternCell(p, TxlsPattern(s), x, y);
      } else {
        p.setPen(Qt::black);
        p.drawText(pixmap.rect(), Qt::AlignCenter,
                   ExportMessage("sYrtD_XLS_Fill_Pattern_None", "None"));
      }
    }
    FcbPattern->setItemIcon(s, QIcon(pixmap));
  }
}

void TExportXLSPage::RepaintSample() {
  // update() only queues a repaint, and Qt merges several requests into one, so callers may ask
  // for it more than once in the same step.
  FpbXLSCell->update();
}

// --- lists ----------------------------------------------------------------------

void TExportXLSPage::ListNodeChanged() {
  // The signal can come from a list that is not in front, for instance while the page is filled.
  // ShowFormat goes by the visible list, so the editor still shows the right format.
  ShowFormat();
  UpdateStyleButtons();
}

void TExportXLSPage::FormatsTabChange() {
  // Aggregates apply to fields only, so their page is in the editor just while the Fields list is
  // in front. removeTab takes the page out without deleting it, and it can be added again; testing
  // at keeps it from being added twice.
  const bool fields = FpcXLSFormats->currentIndex() == 0;
  const int at = FpcXLSDataFormat->indexOf(FtsAggregate);
  if (fields && at < 0)
    FpcXLSDataFormat->addTab(FtsAggregate, ExportMessage("sXLSAggregate", "&Aggregate"));
  else if (!fields && at >= 0)
    FpcXLSDataFormat->removeTab(at);
  ShowFormat();
  if (QTreeWidget *list = CurrentList(); list && PageShown() && FpcXLS->currentIndex() == 0)
    list->setFocus();
  RepaintSample();
}

// Call this after a change of the style list or of its current node. With three styles and the
// last one current (at = 2), up is enabled and down is not, as 2 < 2 fails; a single style can't
// be moved at all. Adding and loading stay available.
void TExportXLSPage::UpdateStyleButtons() {
  QTreeWidget *list = FLists[2];
  const int count = list->topLevelItemCount();
  const int at = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
  FStyleTools[1]->setEnabled(at >= 0);
  FStyleTools[2]->setEnabled(at > 0 && count >= 2);
  FStyleTools[3]->setEnabled(at >= 0 && count >= 2 && at < count - 1);
  FStyleTools[5]->setEnabled(count > 0);
}

// Captions go by position, so they have to be redone after a removal or a move. This also replaces
// the captions that LoadStyles took from a file with plain numbers.
void TExportXLSPage::RenumberStyles() {
  QTreeWidget *list = FLists[2];
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setText(0, XLSStyleCaption(QString::number(i + 1)));
}

void TExportXLSPage::AddStyle() {
  QTreeWidget *list = FLists[2];
  TxlsFormat *style = Exporter()->StripStyles->Add();
  // The caption is built before the node joins the list, hence the + 1: with two styles present
  // the new one gets number 3.
  auto *node =
      new QTreeWidgetItem(list, {XLSStyleCaption(QString::number(list->topLevelItemCount() + 1))});
  SetNodeFormat(node, style);
  list->setCurrentItem(node);
  list->setFocus();
  UpdateStyleButtons();
}

void TExportXLSPage::RemoveStyle() {
  QTreeWidget *list = FLists[2];
  QTreeWidgetItem *node = list->currentItem();
  if (!node)
    return;
  const int at = list->indexOfTopLevelItem(node);
  TxlsFormats *styles = Exporter()->StripStyles;
  {
    // Deleting the current node makes the list choose another one and report it. The signal is
    // held back until the style is deleted as well and positions match again. The node goes first,
    // so no node is left pointing at a deleted style.
    const QSignalBlocker quiet(list);
    delete list->takeTopLevelItem(at);
    styles->Delete(at);
  }
  // The node that moved up into the gap becomes current, or the new last one. Removing index 2 of
  // three leaves two, and min(2, 1) picks 1; removing index 0 picks 0, the former second style.
  const int count = list->topLevelItemCount();
  if (count > 0)
    list->setCurrentItem(list->topLevelItem(qMin(at, count - 1)));
  else
    list->setCurrentItem(nullptr);
  RenumberStyles();
  list->setFocus();
  UpdateStyleButtons();
  // Needed even after setCurrentItem: the list may already have moved to that node while its
  // signals were blocked, and then no change is reported.
  ShowFormat();
}

// Moves the current style by delta places in the exporter and in the list alike. A move past
// either end does nothing.
void TExportXLSPage::MoveStyle(int delta) {
  QTreeWidget *list = FLists[2];
  QTreeWidgetItem *node = list->currentItem();
  if (!node)
    return;
  const int at = list->indexOfTopLevelItem(node);
  const int to = at + delta;
  if (to < 0 || to >= list->topLevelItemCount())
    return;
  TxlsFormats *styles = Exporter()->StripStyles;
  {
    const QSignalBlocker quiet(list);
    styles->Item(at)->SetIndex(to);
    // Taking a node out does not delete it, so the same node goes back in. The target index holds
    // for both directions: moving 0 to 1 among three leaves two nodes, and inserting at 1 puts it
    // between them.
    list->takeTopLevelItem(at);
    list->insertTopLevelItem(to, node);
    // Node i stays bound to style i.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      SetNodeFormat(list->topLevelItem(i), styles->Item(i));
  }
  RenumberStyles();
  // Taking the node out made another one current, so it is chosen again; repeated clicks then keep
  // moving the same style.
  list->setCurrentItem(node);
  UpdateStyleButtons();
  ShowFormat();
}

void TExportXLSPage::SaveStyles(const QString &fileName) {
  try {
    SaveXLSStyleFile(fileName, Exporter()->StripStyles);
  } catch (const Exception &e) {
    ShowError(e.Message());
  }
}

void TExportXLSPage::LoadStyles(const QString &fileName) {
  QStringList suffixes;
  bool loaded = false;
  try {
    loaded = LoadXLSStyleFile(fileName, Exporter()->StripStyles, suffixes);
  } catch (const Exception &e) {
    ShowError(e.Message());
    return;
  }
  // An exception and a file without styles are reported with different messages. In both cases the
  // method returns before the list is rebuilt.
  if (!loaded) {
    ShowError(GetMessageStringFmt(QStringLiteral("sXLSNoStylesInFile"),
                                  QStringLiteral("The file %s holds no spreadsheet styles."),
                                  {fileName}));
    return;
  }
  QTreeWidget *list = FLists[2];
  {
    // The exporter's styles have already been changed by the load, so the old nodes are dropped
    // with signals blocked, before the editor can read a format through one of them.
    const QSignalBlocker quiet(list);
    list->clear();
    TxlsFormats *styles = Exporter()->StripStyles;
    for (int i = 0; i < styles->Count(); ++i) {
      // value() gives an empty string when there are fewer suffixes than styles, where operator[]
      // would be out of range.
      auto *node = new QTreeWidgetItem(list, {XLSStyleCaption(suffixes.value(i))});
      SetNodeFormat(node, styles->Item(i));
    }
  }
  if (list->topLevelItemCount() > 0) {
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
  }
  UpdateStyleButtons();
  // Also covers an empty list: its clearing was not reported, and the sample has to be repainted
  // without a format.
  ShowFormat();
}

// --- reset ----------------------------------------------------------------------

void TExportXLSPage::ResetNode(QTreeWidgetItem *node) {
  // Restores one node's format to its defaults in place, so the node's pointer stays valid. A node
  // without a format stands for its children, which are reset instead.
  TxlsFormat *f = NodeFormat(node);
  if (!f) {
    for (int i = 0; i < node->childCount(); ++i)
      ResetNode(node->child(i));
    return;
  }
  // The name is saved before the defaults are set and put back afterwards, because
  // StoreOptionFormats finds the exporter's field format by the name the copy carries.
  const QString fieldName = f->FieldName();
  f->SetDefault();
  if (auto *field = dynamic_cast<TxlsFieldFormat *>(f))
    field->SetFieldName(fieldName); // the format still belongs to its field
  const QString caption = node->text(0);
  // The caption and hyperlink options have defaults of their own on top of SetDefault: bold for
  // the one, blue with a single underline for the other. They are recognised by their text, so the
  // message ids and fallback texts must stay the same as in FillFormatLists.
  if (caption.compare(GetMessageString(QStringLiteral("sYrtD_XLS_Caption"),
                                       QStringLiteral("CAPTION")),
                      Qt::CaseInsensitive) == 0) {
    Outfeed4Common::SetXlsFontStyle(f->Font(), xfsBold, true);
  } else if (caption.compare(GetMessageString(QStringLiteral("sYrtD_XLS_Hyperlink"),
                                              QStringLiteral("HYPERLINK")),
                             Qt::CaseInsensitive) == 0) {
    f->Font()->SetUnderline(fulSingle);
    f->Font()->SetColor(clrBlue);
    // As with an edit in PropertiesChange, the reset hyperlink option is passed on to the existing
    // links.
    if (node->treeWidget() == FLists[1])
      ApplyHyperlinkFormatToHyperlinks();
  }
}

void TExportXLSPage::ResetItem() {
  QTreeWidget *list = CurrentList();
  if (!list)
    return;
  // Resets the selected nodes, which can be more than the current one. The editor shows only the
  // current format, so it is loaded again afterwards.
  for (QTreeWidgetItem *node : list->selectedItems())
    if (NodeFormat(node))
      ResetNode(node);
  ShowFormat();
}

void TExportXLSPage::ResetAll() {
  QTreeWidget *list = CurrentList();
  if (!list)
    return;
  // Asks first, since the formats are overwritten in place and no former values are kept. Only the
  // list in front is affected, not the other two.
  if (!Confirm(ExportMessage("sResetAllMsg",
                             "This will reset all formats in the selected list. Continue?")))
    return;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    ResetNode(list->topLevelItem(i));
  ShowFormat();
}

// --- tabs -----------------------------------------------------------------------

void TExportXLSPage::XLSTabChange(int tab) {
  QTabWidget *cells = FExtensions->pcXLSCells();
  // There is one set of editor pages, and it moves between the two tab widgets. FLastXLSTab makes
  // each move happen once per visit: going from 0 to 2 moves nothing, while 2 to 1 lends the pages
  // and 1 to 2 brings them back.
  if (tab == 1 && FLastXLSTab != 1) {
    // The index must be read before the pages are taken out, since removing tabs shifts it. It is
    // used to return to the same page later; FCellsPageIndex does the same for the cell tabs.
    FDataFormatPageIndex = FpcXLSDataFormat->currentIndex();
    const QSignalBlocker quiet(cells);
    for (QWidget *w : {FtsFont, FtsBorders, FtsFill}) {
      FpcXLSDataFormat->removeTab(FpcXLSDataFormat->indexOf(w));
    }
    // The pages go in from position 1, which leaves the cell tabs' own first page in front of
    // them.
    cells->insertTab(1, FtsFont, ExportMessage("sXLSFont", "&Font"));
    cells->insertTab(2, FtsBorders, ExportMessage("sXLSBorders", "&Borders"));
    cells->insertTab(3, FtsFill, ExportMessage("sXLSFill", "F&ill"));
    cells->setCurrentIndex(FCellsPageIndex);
    FExtensions->TakeSample(FpbXLSCell);
  } else if (tab != 1 && FLastXLSTab == 1) {
    FCellsPageIndex = cells->currentIndex();
    {
      const QSignalBlocker quiet(FpcXLSDataFormat);
      for (QWidget *w : {FtsFont, FtsBorders, FtsFill})
        cells->removeTab(cells->indexOf(w));
      // Inserted at 0 to 2, so that the Aggregate page, if present, ends up last again and the
      // saved index means the same page as before.
      FpcXLSDataFormat->insertTab(0, FtsFont, ExportMessage("sXLSFont", "&Font"));
      FpcXLSDataFormat->insertTab(1, FtsBorders, ExportMessage("sXLSBorders", "&Borders"));
      FpcXLSDataFormat->insertTab(2, FtsFill, ExportMessage("sXLSFill", "F&ill"));
      FpcXLSDataFormat->setCurrentIndex(FDataFormatPageIndex);
    }
    // The enabled state that the pages had among the cell tabs must not carry over to the format
    // lists, so they are switched on here.
    for (QWidget *w : {FtsFont, FtsBorders, FtsFill})
      w->setEnabled(true);
    FpcXLSDataFormat->setEnabled(true);
    // setParent hides a widget, which is why show() is needed after the sample is back in its
    // layout.
    FpbXLSCell->setParent(FpaXLSSample);
    FpaXLSSample->layout()->addWidget(FpbXLSCell);
    FpbXLSCell->show();
  }
  FLastXLSTab = tab;
  // Done after the pages have moved, so that the controls are loaded where they are shown. On the
  // Advanced tab there is no format, and ShowFormat merely repaints the sample.
  if (tab == 1)
    FExtensions->ShowFocusedNode();
  else
    ShowFormat();
  if (PageShown()) {
    if (tab == 0 && CurrentList())
      CurrentList()->setFocus();
    else if (tab == 1)
      FExtensions->FocusTree();
    else if (tab == 2)
      FedXLSPageHeader->setFocus();
  }
}

// --- dialogs --------------------------------------------------------------------

bool TExportXLSPage::Confirm(const QString &question) {
  // A handler that has been set answers in place of the message box, as OnError and OnChooseFile
  // do for their dialogs.
  if (OnConfirm)
    return OnConfirm(question);
  return QMessageBox::warning(this, windowTitle(), question,
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TExportXLSPage::ShowError(const QString &text) {
  // Both branches of the conditional operator must have type void here, hence the cast of the
  // message box's result.
  OnError ? OnError(text) : (void)QMessageBox::warning(this, windowTitle(), text);
}

// name is both input and output. A picture dialog starts from it, while a style dialog ignores it.
// It is changed only when true is returned, so after a cancel the caller's text is intact.
bool TExportXLSPage::ChooseFile(bool save, bool picture, QString &name) {
  if (OnChooseFile)
    return OnChooseFile(save, picture, name);
  QString chosen;
  if (picture) {
    chosen = QFileDialog::getOpenFileName(
        this, QString(), name,
        ExportMessage("sXLSPictureFilter",
                      "Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.wmf *.emf);;All files (*)"));
  } else {
    // The message text separates captions and masks with bars, unlike the picture filter above,
    // which is already in the form QFileDialog takes; it goes through DialogFilterOf first.
    const QString filter = DialogFilterOf(
        ExportMessage("sXLSStyleFilter", "Excel style file (*.xst)|*.xst|All files (*.*)|*.*"));
    QFileDialog dialog(this, QString(), QString(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Loading requires a file that exists, while saving accepts a new name. With the default
    // suffix, a name typed as "plain" is returned as "plain.xst".
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("xst"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().first();
  }
  if (chosen.isEmpty())
    return false;
  name = chosen;
  return true;
}
