/*
 * Edits the paragraph and cell styles of the office export formats: a shared page with a base
 * style list, a strip style list, a font editor and a sample, followed by its XLSX and DOCX
 * versions. FStrip and FIndex name the style being edited, with -1 for none. Selecting a row runs
 * SelectStyle and ShowStyle, which load the controls from ReadStyle; a change in a control runs
 * StoreStyle, which writes back through WriteStyle and repaints the sample. FShowing and Filling
 * keep the first path from setting off the second. A derived constructor must fill FBaseExtra and
 * FEditorExtra before it calls Build.
 */
#include "wizards/export/ExportOfficeStylePage.h"

#include "exportlib/formats/Outfeed4Docx.h"
#include "exportlib/formats/Outfeed4Xlsx.h"
#include "foundation/localization/MessageStrings.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportFontStyleFm.h"
#include "wizards/export/ExportOptionsPageRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hands the widget back unchanged in type, so naming fits inside the expression that creates it.
template <class T> T *Named(T *widget, const QString &name) {
  widget->setObjectName(name);
  return widget;
}

// The frame's alignment buttons are left, centre, right, justify; the
// formats count left, right, centre, justify.
constexpr TMSCellAlignment kFrameAlign[4] = {caLeft, caCenter, caRight, caJustify};

// Inverse of kFrameAlign: caCenter gives button 1, caRight button 2.
int FrameAlignIndex(TMSCellAlignment a) {
  for (int i = 0; i < 4; ++i)
    if (kFrameAlign[i] == a)
      return i;
  // An alignment missing from the table is shown as left.
  return 0;
}

// The style sample: the box in the style's fill, the highlight and
// "Aa Zz" in its font where the format's placement puts it.
class TStyleSampleBox : public QWidget {
public:
  TStyleSampleBox(const TExportOfficeStylePage *page, QWidget *parent)
      : QWidget(parent), FPage(page) {
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    // drawRect with a thin pen reaches one pixel beyond the rectangle's width and height, so the
    // box is one smaller to keep its right and bottom lines inside the widget.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    // Stays visible when there is no style to show; otherwise the style's fill covers it.
    p.fillRect(box, palette().window());
    TStyleSample probe;
    QFont font;
    QSize text;
    // The text's size depends on the font the placement does not know yet.
    if (FPage->SampleFor(box.size(), QSize(), probe)) {
      // First pass: only the font of the probe is used. The text is measured with it, and the
      // second SampleFor call places the text by that size.
      font = OfficeQFont(probe.Font);
      const QFontMetrics m(font);
      text = m.size(Qt::TextSingleLine, TStyleSample::Text());
      TStyleSample sample;
      FPage->SampleFor(box.size(), text, sample);
      p.fillRect(box, TExportOptionsPage::ToQColor(sample.Fill));
      if (sample.Highlight)
        p.fillRect(sample.HighlightRect, TExportOptionsPage::ToQColor(sample.HighlightColor));
      p.setFont(font);
      p.setPen(TExportOptionsPage::ToQColor(sample.Font.Color));
      // Keeps a large font from painting outside the box; clipping is switched off again before
      // the outline is drawn.
      p.setClipRect(box);
      p.drawText(QRect(sample.TextAt, text), Qt::AlignLeft | Qt::AlignTop, TStyleSample::Text());
      p.setClipping(false);
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(box);
  }

private:
  static QFont OfficeQFont(const TOfficeFont &f) {
    QFont font(f.Name.isEmpty() ? QStringLiteral("Sans") : f.Name);
    // Points become pixels at 96 per inch, rounded: 11 points give 14.67, so 15 pixels. The limits
    // 4 and 96 keep tiny and huge sizes drawable, so 100 points, 133 pixels, is drawn at 96.
    font.setPixelSize(qBound(4, int(f.Size * 96.0 / 72.0 + 0.5), 96));
    font.setBold(f.Bold());
    font.setItalic(f.Italic());
    font.setUnderline(f.Underline());
    font.setStrikeOut(f.StrikeOut());
    return font;
  }
  // Not owned: the box sits inside this page and goes with it.
  const TExportOfficeStylePage *FPage;
};

} // namespace

// --- TExportOfficeStylePage -----------------------------------------------------

TExportOfficeStylePage::TExportOfficeStylePage(TExportEngine *engine, QWidget *parent,
                                               const char *prefix, const char *format)
    : TExportOptionsPage(engine, parent), FPrefix(QLatin1String(prefix)),
      FFormat(QLatin1String(format)) {
  // Gives "tsXlsx" for the prefix "Xlsx".
  setObjectName(Name("ts"));
  // Both holders are made here and not in Build, because derived constructors put controls in them
  // before Build runs. Until then the page itself is their parent.
  FBaseExtra = new QWidget(this);
  FEditorExtra = new QWidget(this);
}

// Builds object names from a stem: with the prefix "Xlsx", "tbtAdd%Style" becomes
// "tbtAddXlsxStyle", and a stem without "%" gets the prefix at its end.
QString TExportOfficeStylePage::Name(const char *stem) const {
  // "tbtAdd%Style" style names put the prefix where the "%" stands.
  QString name = QLatin1String(stem);
  if (name.contains(QLatin1Char('%')))
    return name.replace(QLatin1Char('%'), FPrefix);
  return name + FPrefix;
}

namespace {

// The controls inside the widget that Tab stops at, in the window's order.
QList<QWidget *> TabStops(QWidget *container) {
  QList<QWidget *> stops;
  // The focus chain is a ring through the whole window, so the walk ends when it comes back to the
  // container. Widgets with a focus proxy are skipped, as their focus goes to another widget.
  for (QWidget *w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain())
    if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
      stops << w;
  return stops;
}

} // namespace

// Call once, from the derived constructor, after its extra controls exist: the Tab order is
// gathered from them here. Signals are connected last, so adding the tabs and setting the models
// does not reach the handlers.
void TExportOfficeStylePage::Build() {
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  FpcStyles = Named(new QTabWidget(this), Name("pc%Styles"));
  page->addWidget(FpcStyles, 1);

  auto *base = Named(new QWidget(FpcStyles), Name("ts%BaseStyles"));
  auto *baseLayout = new QVBoxLayout(base);
  FtlBaseStyles = Named(new QListView(base), Name("tl%BaseStyles"));
  // The row order is the base index used everywhere else: 0 header, 1 caption, 2 data, 3 footer.
  // The base arrays of the formats must keep the same order.
  const char *nodes[4][2] = {
      {"Header", "HEADER"}, {"Caption", "CAPTION"}, {"Data", "DATA"}, {"Footer", "FOOTER"}};
  QStringList captions;
  for (const auto &node : nodes)
    captions << GetMessageString(BaseStyleMessageId(QLatin1String(node[0])),
                                 QLatin1String(node[1]));
  FtlBaseStyles->setModel(new QStringListModel(captions, FtlBaseStyles));
  // QStringListModel items are editable by default; without this a double click would let the user
  // rename a style in the list alone.
  FtlBaseStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  baseLayout->addWidget(FtlBaseStyles, 1);
  FBaseExtra->setParent(base);
  baseLayout->addWidget(FBaseExtra);
  FpcStyles->addTab(base, ExportMessage("sBaseStyles", "Base Styles"));
  // Each list fills its tab: the tab's caption names it.
  FtlBaseStyles->setAccessibleName(FpcStyles->tabText(FpcStyles->indexOf(base)));

  auto *strips = Named(new QWidget(FpcStyles), Name("ts%StripStyles"));
  auto *stripLayout = new QHBoxLayout(strips);
  auto *stripLeft = new QVBoxLayout;
  auto *tools = new QHBoxLayout;
  // The row number ties each button to its action in the connections at the end: 0 add, 1 delete,
  // 2 up, 3 down, 4 load, 5 save.
  const struct {
    const char *Name, *Id, *Hint, *Text;
  } buttons[6] = {{"tbtAdd%Style", "sAddStyle", "Add style", "+"},
                  {"tbtDel%Style", "sDeleteStyle", "Delete style", "-"},
                  {"tbtMove%StyleUp", "sMoveStyleUp", "Move style up", "↑"},
                  {"tbtMove%StyleDown", "sMoveStyleDown", "Move style down", "↓"},
                  {"tbtLoad%Style", "sLoadStyles", "Load styles", "Load..."},
                  {"tbtSave%Style", "sSaveStyles", "Save styles", "Save..."}};
  QToolButton *tool[6];
  for (int i = 0; i < 6; ++i) {
    tool[i] = Named(new QToolButton(strips), Name(buttons[i].Name));
    tool[i]->setText(QString::fromUtf8(buttons[i].Text));
    tool[i]->setToolTip(ExportMessage(buttons[i].Id, buttons[i].Hint));
    // A gap sets the two file buttons apart from the editing ones.
    if (i == 4)
      tools->addSpacing(8);
    tools->addWidget(tool[i]);
  }
  tools->addStretch(1);
  stripLeft->addLayout(tools);
  FtlStripStyles = Named(new QListView(strips), Name("tl%StripStyles"));
  // Empty until DoFillFromEngine or FillStripList supplies the captions.
  FStripModel = new QStringListModel(FtlStripStyles);
  FtlStripStyles->setModel(FStripModel);
  FtlStripStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  stripLeft->addWidget(FtlStripStyles, 1);
  stripLayout->addLayout(stripLeft, 1);
  auto *type = Named(new QGroupBox(ExportMessage("sStripType", " Strip type "), strips),
                     Name("rg%StripType"));
  auto *typeLayout = new QVBoxLayout(type);
  FrgStripType = new QButtonGroup(this);
  // The position becomes the button id, and that id is what StripType returns and SetStripType
  // receives.
  const char *types[3] = {"None", "Col", "Row"};
  for (int i = 0; i < 3; ++i) {
    auto *r = new QRadioButton(QLatin1String(types[i]), type);
    FrgStripType->addButton(r, i);
    typeLayout->addWidget(r);
  }
  typeLayout->addStretch(1);
  stripLayout->addWidget(type);
  FpcStyles->addTab(strips, ExportMessage("sStripStyles", "Strip Styles"));
  FtlStripStyles->setAccessibleName(FpcStyles->tabText(FpcStyles->indexOf(strips)));

  auto *editor = Named(new QWidget(this), Name("pa%Properties"));
  auto *editorLayout = new QVBoxLayout(editor);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  FFontStyle = Named(new TExportFontStyleFrame(editor), Name("frm%FontStyle"));
  editorLayout->addWidget(FFontStyle);
  FpbSample = Named(new TStyleSampleBox(this, editor), Name("pb%Sample"));
  editorLayout->addWidget(FpbSample);
  auto *extra = new QHBoxLayout;
  FEditorExtra->setParent(editor);
  extra->addWidget(FEditorExtra);
  extra->addStretch(1);
  auto *resetItem = Named(new QPushButton(ExportMessage("sResetItem", "Reset Item"), editor),
                          Name("b%ResetItem"));
  auto *resetAll =
      Named(new QPushButton(ExportMessage("sResetAll", "Reset All"), editor), Name("b%ResetAll"));
  extra->addWidget(resetItem);
  extra->addWidget(resetAll);
  // Kept as fields so that ShowStyle can disable both when no style is selected.
  FbResetItem = resetItem;
  FbResetAll = resetAll;
  editorLayout->addLayout(extra);
  page->addWidget(editor);
  // The format's own boxes were made before the page: Tab reaches them
  // where they stand, below the base styles and below the font.
  QList<QWidget *> baseOrder = {FtlBaseStyles};
  baseOrder << TabStops(FBaseExtra);
  QList<QWidget *> editorOrder = TabStops(FFontStyle);
  // With no Tab stop in the font frame, the base list takes its place, so that last() below has an
  // element to return.
  if (editorOrder.isEmpty())
    editorOrder << FtlBaseStyles;
  // Only the frame's last stop is needed: the chain goes on from there to the extra controls and
  // the two reset buttons, and the order inside the frame is left alone.
  editorOrder = {editorOrder.last()};
  editorOrder << TabStops(FEditorExtra) << resetItem << resetAll;
  for (const QList<QWidget *> &order : {baseOrder, editorOrder})
    for (qsizetype i = 1; i < order.size(); ++i)
      setTabOrder(order[i - 1], order[i]);

  // Must follow setModel, which gives the view a new selection model; a connection to the earlier
  // one would never fire.
  connect(FtlBaseStyles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            // The index is invalid when the list loses its current row, and then no style is
            // selected from here.
            if (current.isValid())
              SelectStyle(false, current.row());
          });
  connect(FtlStripStyles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              SelectStyle(true, current.row());
          });
  connect(FpcStyles, &QTabWidget::currentChanged, this, [this](int tab) {
    // The format adapts its controls first, since the selection below already shows a style in
    // them.
    StylesTabChanged(tab);
    if (tab > 1) {
      // The format's own tabs edit no style.
      FIndex = -1;
      ShowStyle();
      return;
    }
    // Each list remembers its own current row, so coming back to a tab returns to the style left
    // there, or to the first row if none was chosen.
    QListView *list = tab == 0 ? FtlBaseStyles : FtlStripStyles;
    const QModelIndex current = list->currentIndex();
    if (current.isValid()) {
      SelectStyle(tab == 1, current.row());
    } else if (list->model()->rowCount() > 0) {
      SelectStyle(tab == 1, 0);
    } else {
      // An empty list: nothing to edit.
      FStrip = tab == 1;
      FIndex = -1;
      ShowStyle();
    }
  });
  // idClicked answers the user's clicks and not setChecked, so filling the page does not store the
  // strip type.
  connect(FrgStripType, &QButtonGroup::idClicked, this, [this](int id) {
    if (!Filling())
      SetStripType(id);
  });
  FFontStyle->OnChange = [this] { StoreStyle(); };
  // The page's colour chooser serves the frame too.
  FFontStyle->PickColor = [this](const QColor &start, bool &ok) {
    QColor color = start;
    ok = ChooseColor(color);
    return color;
  };
  connect(tool[0], &QToolButton::clicked, this, [this] { AddStripStyle(); });
  connect(tool[1], &QToolButton::clicked, this, [this] { DeleteStripStyle(); });
  connect(tool[2], &QToolButton::clicked, this, [this] { MoveStripStyle(-1); });
  connect(tool[3], &QToolButton::clicked, this, [this] { MoveStripStyle(1); });
  connect(tool[4], &QToolButton::clicked, this, [this] { LoadStyles(); });
  connect(tool[5], &QToolButton::clicked, this, [this] { SaveStyles(); });
  connect(resetItem, &QPushButton::clicked, this, [this] { ResetItem(); });
  connect(resetAll, &QPushButton::clicked, this, [this] { ResetAll(); });
}

// The one test of whether FStrip and FIndex name a style. -1 fails it for both lists, which is how
// an empty selection is expressed.
bool TExportOfficeStylePage::HasStyle(bool strip, int index) const {
  return strip ? index >= 0 && index < StripCount() : index >= 0 && index < 4;
}

// Makes a style current, both for the editor and in its list.
void TExportOfficeStylePage::SelectStyle(bool strip, int index) {
  FStrip = strip;
  FIndex = index;
  QListView *list = strip ? FtlStripStyles : FtlBaseStyles;
  const QModelIndex item = list->model()->index(index, 0);
  // Moving the list's current row calls SelectStyle again through currentChanged. That inner call
  // finds the row already current and goes on to ShowStyle, so the recursion ends after one step.
  if (item.isValid() && list->currentIndex() != item)
    list->setCurrentIndex(item);
  ShowStyle();
}

// Loads the current style into the controls. Without a style it disables the editor and returns,
// leaving the old values in the controls.
void TExportOfficeStylePage::ShowStyle() {
  const bool has = HasStyle(FStrip, FIndex);
  FFontStyle->setEnabled(has);
  FEditorExtra->setEnabled(has);
  FbResetItem->setEnabled(has);
  FbResetAll->setEnabled(has);
  // Requested before the early return, so that the sample also goes blank when no style is left.
  FpbSample->update();
  if (!has)
    return;
  const TOfficeStyleValues v = ReadStyle(FStrip, FIndex);
  // Setting a control can fire its change signal. Without the flag, the first one would make
  // StoreStyle write the new font name together with the previous style's size, colour and
  // buttons.
  FShowing = true;
  TExportFontStyleFrame *f = FFontStyle;
  f->cbFont()->setEditText(v.Font.Name);
  f->cbSize()->setEditText(QString::number(v.Font.Size));
  f->SetFontColor(ToQColor(v.Font.Color));
  f->buBold()->setChecked(v.Font.Bold());
  f->buItalic()->setChecked(v.Font.Italic());
  f->buUnderline(0)->setChecked(v.Font.Underline());
  f->buStrikeout()->setChecked(v.Font.StrikeOut());
  // The clamp keeps a value outside the range from asking for a button that does not exist.
  f->buAlign(qBound(0, v.Align, 3))->setChecked(true);
  f->buAlignVert(qBound(0, v.AlignVert, 2))->setChecked(true);
  f->chBackground()->setChecked(v.UseBackground);
  f->SetBackgroundColor(ToQColor(v.BackgroundColor));
  ShowExtra(v);
  FShowing = false;
}

// Collects the whole editor into the current style, whichever control changed. Ignored while
// values are being shown or filled in, and when no style is selected.
void TExportOfficeStylePage::StoreStyle() {
  if (FShowing || Filling() || !HasStyle(FStrip, FIndex))
    return;
  // Starts from the stored values, so whatever the controls do not supply, such as an alignment
  // with no button checked, is written back as it was.
  TOfficeStyleValues v = ReadStyle(FStrip, FIndex);
  TExportFontStyleFrame *f = FFontStyle;
  // A font box emptied while typing keeps the previous font name.
  if (!f->cbFont()->currentText().isEmpty())
    v.Font.Name = f->cbFont()->currentText();
  v.Font.Size = StyleFontSizeFromText(f->cbSize()->currentText(), DefaultFontSize());
  v.Font.Color = FromQColor(f->FontColor());
  Graphics::TFontStyles style;
  style.setFlag(Graphics::fsBold, f->buBold()->isChecked());
  style.setFlag(Graphics::fsItalic, f->buItalic()->isChecked());
  style.setFlag(Graphics::fsUnderline, f->buUnderline(0)->isChecked());
  // A hidden strikeout button counts as off, as on the XLSX page. isVisibleTo asks about the
  // button within the frame, so the result does not depend on the window being on screen.
  style.setFlag(Graphics::fsStrikeOut,
                f->buStrikeout()->isVisibleTo(f) && f->buStrikeout()->isChecked());
  v.Font.Style = style;
  for (int i = 0; i < 4; ++i)
    if (f->buAlign(i)->isChecked())
      v.Align = i;
  for (int i = 0; i < 3; ++i)
    if (f->buAlignVert(i)->isChecked())
      v.AlignVert = i;
  v.UseBackground = f->chBackground()->isChecked();
  v.BackgroundColor = FromQColor(f->BackgroundColor());
  // The format adds its own fields before the write; the sample is repainted after it, as it reads
  // the style from the engine.
  StoreExtra(v);
  WriteStyle(FStrip, FIndex, v);
  FpbSample->update();
}

// Called by the sample box on each repaint, twice if there is a style. Returns false and leaves
// sample untouched when none is selected.
bool TExportOfficeStylePage::SampleFor(QSize box, QSize text, TStyleSample &sample) const {
  if (!HasStyle(FStrip, FIndex))
    return false;
  sample = Sample(FStrip, FIndex, box, text);
  return true;
}

// Composes the message key from format and node: "XLSX" and "Data" give
// "sYrtD_XLSX_DataUpperCase".
QString TExportOfficeStylePage::BaseStyleMessageId(const QString &node) const {
  return QStringLiteral("sYrtD_%1_%2UpperCase").arg(FFormat, node);
}

QString TExportOfficeStylePage::StripCaption(int index) const {
  return StripStyleCaption(index);
}

// OnConfirm, when set, answers instead of the message box. In the box, only Yes counts as consent.
bool TExportOfficeStylePage::Confirm(const QString &question) {
  if (OnConfirm)
    return OnConfirm(question);
  return QMessageBox::question(this, windowTitle(), question,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Rebuilds the captions after the list has changed, then selects the row given by focus. Replacing
// the strings drops the view's current row, so the selection has to be made again.
void TExportOfficeStylePage::FillStripList(int focus) {
  QStringList captions;
  for (int i = 0; i < StripCount(); ++i)
    captions << StripCaption(i);
  FStripModel->setStringList(captions);
  if (captions.isEmpty()) {
    // If a strip was being edited and none is left, the editor is switched off; a base style being
    // edited stays as it is.
    if (FStrip) {
      FIndex = -1;
      ShowStyle();
    }
    return;
  }
  SelectStyle(true, qBound(0, focus, int(captions.size()) - 1));
}

void TExportOfficeStylePage::AddStripStyle() {
  AddStrip();
  FillStripList(StripCount() - 1);
}

// The row below moves up and becomes current. Deleting the last of three, row 2, selects row 1.
void TExportOfficeStylePage::DeleteStripStyle() {
  const int at = FtlStripStyles->currentIndex().row();
  // row() is -1 when nothing is current, so the button then has no effect.
  if (at < 0 || at >= StripCount())
    return;
  RemoveStrip(at);
  FillStripList(qMin(at, StripCount() - 1));
}

// Swaps the current strip with its neighbour and keeps it selected: row 2 with delta -1 becomes
// row 1. At either end of the list nothing happens.
void TExportOfficeStylePage::MoveStripStyle(int delta) {
  const int at = FtlStripStyles->currentIndex().row();
  const int to = at + delta;
  if (at < 0 || to < 0 || to >= StripCount())
    return;
  SwapStrips(at, to);
  FillStripList(to);
}

// ResetStyle changes the engine alone; ShowStyle then brings the controls and the sample up to
// date.
void TExportOfficeStylePage::ResetItem() {
  if (!HasStyle(FStrip, FIndex))
    return;
  ResetStyle(FStrip, FIndex);
  ShowStyle();
}

void TExportOfficeStylePage::ResetAll() {
  // Every style of the list shown.
  const int tab = FpcStyles->currentIndex();
  // The tab test comes first, so no question is asked on a format's own tab, which has no styles
  // to reset.
  if (tab > 1 || !ConfirmResetAll())
    return;
  // The base list has its fixed four styles, the strip list as many as it holds now.
  const int count = tab == 0 ? 4 : StripCount();
  for (int i = 0; i < count; ++i)
    ResetStyle(tab == 1, i);
  ShowStyle();
}

void TExportOfficeStylePage::SaveStyles() {
  QString name;
  // OnChooseFile, when set, replaces the dialog and reports a cancel with false; the dialog
  // reports it with an empty name. Both end the save without a message.
  if (OnChooseFile
          ? !OnChooseFile(true, name)
          : (name = QFileDialog::getSaveFileName(this, ExportMessage("sSaveStyles", "Save styles"),
                                                 QString(), DialogFilterOf(StyleFileFilter())))
                .isEmpty())
    return;
  try {
    SaveStripFile(name);
  } catch (const Exception &e) {
    // The cast to void gives both branches of the conditional the same type, since warning returns
    // the button pressed.
    OnError ? OnError(e.Message()) : (void)QMessageBox::warning(this, windowTitle(), e.Message());
  }
}

void TExportOfficeStylePage::LoadStyles() {
  QString name;
  if (OnChooseFile
          ? !OnChooseFile(false, name)
          : (name = QFileDialog::getOpenFileName(this, ExportMessage("sLoadStyles", "Load styles"),
                                                 QString(), DialogFilterOf(StyleFileFilter())))
                .isEmpty())
    return;
  // A false result means that no styles were found in the file; the user is told, and neither the
  // tab nor the list changes.
  if (!LoadStripFile(name)) {
    const QString text = GetMessageStringFmt(
        QStringLiteral("sNoStripStyles"),
        QStringLiteral("The file %s holds no strip styles; the current styles are kept."), {name});
    OnError ? OnError(text) : (void)QMessageBox::warning(this, windowTitle(), text);
    return;
  }
  // Goes to the strip tab first, so the loaded styles are in view; FillStripList then replaces the
  // captions and shows the first strip.
  FpcStyles->setCurrentIndex(1);
  FillStripList(0);
}

void TExportOfficeStylePage::TypeChanged(int exportType) {
  (void)exportType;
  FpcStyles->setCurrentIndex(0);
  // Needed besides the tab change, because setCurrentIndex sends no signal when tab 0 is already
  // current.
  SelectStyle(false, 0);
}

// Brings the page in line with the engine: strip type, strip captions, the format's own controls,
// and finally the header style.
void TExportOfficeStylePage::DoFillFromEngine() {
  // button returns null for an id it does not have; the previous choice then stays checked.
  if (QAbstractButton *b = FrgStripType->button(StripType()))
    b->setChecked(true);
  QStringList captions;
  for (int i = 0; i < StripCount(); ++i)
    captions << StripCaption(i);
  // FillStripList is not used here, as it would make a strip style current instead of the header.
  FStripModel->setStringList(captions);
  FillExtraControls();
  SelectStyle(false, 0);
}

// --- the XLSX page --------------------------------------------------------------

namespace {

// Resolves a style to the object inside the engine's options. Strip entries wrap theirs in
// Options; base indexes are clamped to 0 to 3, strip indexes are not.
TXlsxCellStyle &XlsxStyle(TExportEngine *engine, bool strip, int index) {
  TOutfeed4XlsxOptions &o = engine->XlsxExport()->XlsxOptions();
  if (strip)
    return o.StripStylesList.GetItem(index).Options;
  TXlsxCellStyle *base[4] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle};
  return *base[qBound(0, index, 3)];
}

// The DOCX counterpart of XlsxStyle, with the same index rules.
TDocxCellStyle &DocxStyle(TExportEngine *engine, bool strip, int index) {
  TOutfeed4DocxOptions &o = engine->DocxExport()->DocxOptions();
  if (strip)
    return o.StripStylesList.at(size_t(index)).Options;
  TDocxCellStyle *base[4] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle};
  return *base[qBound(0, index, 3)];
}

} // namespace

TExportXlsxPage::TExportXlsxPage(TExportEngine *engine, QWidget *parent)
    : TExportOfficeStylePage(engine, parent, "Xlsx", "XLSX") {
  auto *sheet = new QFormLayout(FBaseExtra);
  sheet->setContentsMargins(0, 0, 0, 0);
  FedSheetName = Named(new QLineEdit(FBaseExtra), QStringLiteral("edXlsxSheetName"));
  auto *sheetLabel = new QLabel(ExportMessage("sSheetName", "Sheet Name"), FBaseExtra);
  sheetLabel->setBuddy(FedSheetName);
  sheet->addRow(sheetLabel, FedSheetName);

  auto *extra = new QHBoxLayout(FEditorExtra);
  extra->setContentsMargins(0, 0, 0, 0);
  FbWrapText = Named(new QToolButton(FEditorExtra), QStringLiteral("bXlsxWrapText"));
  FbWrapText->setText(ExportMessage("sWrapText", "Wrap Text"));
  FbWrapText->setCheckable(true);
  FchBorder = Named(new QCheckBox(ExportMessage("sBorder", "Border"), FEditorExtra),
                    QStringLiteral("chXlsxBorder"));
  FcbBorderStyle = Named(new QComboBox(FEditorExtra), QStringLiteral("cbXlsxBorderStyle"));
  // The position in this list is the stored TXlsxBorderStyle number, from 0 to 12. Moving an entry
  // would change the meaning of existing styles.
  FcbBorderStyle->addItems(
      {QStringLiteral("Thin"), QStringLiteral("Dashed"), QStringLiteral("DashDot"),
       QStringLiteral("DashDotDot"), QStringLiteral("Dotted"), QStringLiteral("Hair"),
       QStringLiteral("Double"), QStringLiteral("Thick"), QStringLiteral("Medium"),
       QStringLiteral("MediumDashed"), QStringLiteral("MediumDashDot"),
       QStringLiteral("SlantDashDot"), QStringLiteral("MediumDashDotDot")});
  FcbBorderStyle->setToolTip(ExportMessage("sBorderStyle", "Border Style"));
  FcbBorderStyle->setAccessibleName(FcbBorderStyle->toolTip());
  extra->addWidget(FbWrapText);
  extra->addWidget(FchBorder);
  extra->addWidget(FcbBorderStyle);
  Build();
  // The frame exists only after Build. With its strikeout button hidden, StoreStyle saves the
  // style without strikeout.
  FontStyleFrame()->HideStrikeoutButton();
  FontStyleFrame()->HideAlignJustifyButton();

  // Fires for the setText in FillExtraControls too; the Filling test stops the name from being
  // written back then.
  connect(FedSheetName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->XlsxExport()->SetSheetName(text);
  });
  connect(FbWrapText, &QToolButton::toggled, this, [this] { StoreStyle(); });
  // ShowExtra can trigger this as well; StoreStyle then returns because FShowing is set, and only
  // the enabling takes effect.
  connect(FchBorder, &QCheckBox::toggled, this, [this] {
    FcbBorderStyle->setEnabled(FchBorder->isChecked());
    StoreStyle();
  });
  connect(FcbBorderStyle, &QComboBox::currentIndexChanged, this, [this] { StoreStyle(); });
}

int TExportXlsxPage::StripCount() const {
  return Engine()->XlsxExport()->XlsxOptions().StripStylesList.Count();
}
void TExportXlsxPage::AddStrip() {
  Engine()->XlsxExport()->XlsxOptions().StripStylesList.Add();
}
// Removes by rebuilding: the other items are copied to a second list, which then refills the
// emptied original. Of A, B, C with index 1, A and C remain in their order.
void TExportXlsxPage::RemoveStrip(int index) {
  TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  TXlsxStyleList kept;
  for (int i = 0; i < list.Count(); ++i)
    if (i != index)
      kept.Add() = list.GetItem(i);
  list.Clear();
  list.AddList(kept);
}
void TExportXlsxPage::SwapStrips(int a, int b) {
  TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  // A copy and not a reference, because the next line overwrites item a.
  const TXlsxStyleItem moved = list.GetItem(a);
  list.SetItem(a, list.GetItem(b));
  list.SetItem(b, moved);
}
TOfficeStyleValues TExportXlsxPage::ReadStyle(bool strip, int index) const {
  const TXlsxCellStyle &s = XlsxStyle(Engine(), strip, index);
  TOfficeStyleValues v;
  v.Font = s.Font;
  v.Align = FrameAlignIndex(s.Alignment);
  v.AlignVert = int(s.VerticalAligment);
  v.UseBackground = s.UseBackground;
  v.BackgroundColor = s.BackgroundColor;
  v.WrapText = s.WrapText;
  v.UseBorder = s.UseBorder;
  // Carried as a plain number that ShowExtra uses as the combo box row.
  v.BorderStyle = int(s.Border.Style);
  return v;
}
void TExportXlsxPage::WriteStyle(bool strip, int index, const TOfficeStyleValues &v) {
  TXlsxCellStyle &s = XlsxStyle(Engine(), strip, index);
  s.Font = v.Font;
  s.Alignment = kFrameAlign[qBound(0, v.Align, 3)];
  s.VerticalAligment = TMSCellVerticalAligment(qBound(0, v.AlignVert, 2));
  s.UseBackground = v.UseBackground;
  s.BackgroundColor = v.BackgroundColor;
  s.WrapText = v.WrapText;
  s.UseBorder = v.UseBorder;
  // Limits the number to the 13 entries of the border list before the cast.
  s.Border.Style = TXlsxBorderStyle(qBound(0, v.BorderStyle, 12));
}
// Resets through SetIsDefault; ResetItem and ResetAll reread the style afterwards.
void TExportXlsxPage::ResetStyle(bool strip, int index) {
  XlsxStyle(Engine(), strip, index).SetIsDefault(true);
}
int TExportXlsxPage::StripType() const {
  return int(Engine()->XlsxExport()->XlsxOptions().StripStyleType);
}
void TExportXlsxPage::SetStripType(int type) {
  Engine()->XlsxExport()->XlsxOptions().StripStyleType = TMSStripStyleType(type);
}
QString TExportXlsxPage::StyleFileFilter() const {
  return QStringLiteral("Excel 2007 style file (*.est)|*.est|All files (*.*)|*.*");
}
void TExportXlsxPage::SaveStripFile(const QString &fileName) const {
  const TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  // The section prefix is shared with LoadStripFile and has to stay the same in both.
  SaveStripStyleFile(fileName, QStringLiteral("XLSX_STRIP_STYLE_"), list.Count(),
                     [&](TQIniFile &ini, const QString &section, int i) {
                       list.GetItem(i).Options.SaveToIni(ini, section);
                     });
}
bool TExportXlsxPage::LoadStripFile(const QString &fileName) {
  TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  // The list is emptied by the callback, not before the call, so a file without styles need not
  // cost the user the current ones.
  return LoadStripStyleFile(
      fileName, QStringLiteral("XLSX_STRIP_STYLE_"), [&] { list.Clear(); },
      [&](TQIniFile &ini, const QString &section) {
        list.Add().Options.LoadFromIni(ini, section);
      });
}
void TExportXlsxPage::FillExtraControls() {
  FedSheetName->setText(Engine()->XlsxExport()->SheetName());
}
TStyleSample TExportXlsxPage::Sample(bool strip, int index, QSize box, QSize text) const {
  return XlsxStyleSample(XlsxStyle(Engine(), strip, index), box, text);
}
void TExportXlsxPage::ShowExtra(const TOfficeStyleValues &v) {
  FbWrapText->setChecked(v.WrapText);
  FchBorder->setChecked(v.UseBorder);
  FcbBorderStyle->setCurrentIndex(v.BorderStyle);
  // Set explicitly because toggled stays silent when the tick does not change, for example between
  // two styles that both have no border.
  FcbBorderStyle->setEnabled(v.UseBorder);
}
void TExportXlsxPage::StoreExtra(TOfficeStyleValues &v) const {
  v.WrapText = FbWrapText->isChecked();
  v.UseBorder = FchBorder->isChecked();
  // With no row selected the index is -1, and the border style read earlier is kept.
  if (FcbBorderStyle->currentIndex() >= 0)
    v.BorderStyle = FcbBorderStyle->currentIndex();
}

// --- the DOCX page --------------------------------------------------------------

TExportDocxPage::TExportDocxPage(TExportEngine *engine, QWidget *parent)
    : TExportOfficeStylePage(engine, parent, "Docx", "DOCX") {
  auto *orientation =
      Named(new QGroupBox(ExportMessage("sPageOrientation", " Page orientation "), FBaseExtra),
            QStringLiteral("rgDocxPageOrientation"));
  auto *o = new QHBoxLayout(orientation);
  FrgPageOrientation = new QButtonGroup(this);
  const char *names[2] = {"Portrait", "Landscape"};
  // The ids 0 and 1 are cast directly to TOutfeedPageOrientation, so their order matters.
  for (int i = 0; i < 2; ++i) {
    auto *r = new QRadioButton(QLatin1String(names[i]), orientation);
    FrgPageOrientation->addButton(r, i);
    o->addWidget(r);
  }
  o->addStretch(1);
  (new QVBoxLayout(FBaseExtra))->addWidget(orientation);
  FBaseExtra->layout()->setContentsMargins(0, 0, 0, 0);

  auto *extra = new QHBoxLayout(FEditorExtra);
  extra->setContentsMargins(0, 0, 0, 0);
  FchAllowHighlight =
      Named(new QCheckBox(ExportMessage("sHighlighting", "Highlight"), FEditorExtra),
            QStringLiteral("chDocxAllowHighlight"));
  FcbHighlight = Named(new QComboBox(FEditorExtra), QStringLiteral("cbDocxHighlight"));
  // The colour of the box ticked beside it, which a screen reader reads it by.
  FcbHighlight->setAccessibleName(FchAllowHighlight->text().remove(QLatin1Char('&')));
  // As with the XLSX borders, the row is the stored number: 0 is hcNone, 15 is hcBlack.
  FcbHighlight->addItems(
      {QStringLiteral("hcNone"), QStringLiteral("hcYellow"), QStringLiteral("hcGreen"),
       QStringLiteral("hcCyan"), QStringLiteral("hcMagenta"), QStringLiteral("hcBlue"),
       QStringLiteral("hcRed"), QStringLiteral("hcDarkBlue"), QStringLiteral("hcDarkCyan"),
       QStringLiteral("hcDarkGreen"), QStringLiteral("hcDarkMagent"), QStringLiteral("hcDarkRed"),
       QStringLiteral("hcDarkYellow"), QStringLiteral("hcDarkGray"), QStringLiteral("hcLightGray"),
       QStringLiteral("hcBlack")});
  extra->addWidget(FchAllowHighlight);
  extra->addWidget(FcbHighlight);
  Build();
  // ReadStyle and WriteStyle of this page do not touch the vertical alignment, so its buttons
  // would have no effect.
  FontStyleFrame()->HideAlignVertButtons();

  // The orientation belongs to the document, not to a style, and goes straight to the options
  // without StoreStyle.
  connect(FrgPageOrientation, &QButtonGroup::idClicked, this, [this](int id) {
    if (!Filling())
      Engine()->DocxExport()->DocxOptions().PageOrientation = TOutfeedPageOrientation(id);
  });
  connect(FchAllowHighlight, &QCheckBox::toggled, this, [this] {
    FcbHighlight->setEnabled(FchAllowHighlight->isChecked());
    StoreStyle();
  });
  connect(FcbHighlight, &QComboBox::currentIndexChanged, this, [this] { StoreStyle(); });
}

int TExportDocxPage::StripCount() const {
  return int(Engine()->DocxExport()->DocxOptions().StripStylesList.size());
}
void TExportDocxPage::AddStrip() {
  Engine()->DocxExport()->DocxOptions().StripStylesList.emplace_back();
}
// Expects an index that DeleteStripStyle has checked.
void TExportDocxPage::RemoveStrip(int index) {
  TDocxStripStyleList &list = Engine()->DocxExport()->DocxOptions().StripStylesList;
  list.erase(list.begin() + index);
}
void TExportDocxPage::SwapStrips(int a, int b) {
  TDocxStripStyleList &list = Engine()->DocxExport()->DocxOptions().StripStylesList;
  std::swap(list.at(size_t(a)), list.at(size_t(b)));
}
// The highlight is a number from the fixed colour list here, held in HighlightColor, whereas the
// ODT page keeps a free colour in HighlightRGB.
TOfficeStyleValues TExportDocxPage::ReadStyle(bool strip, int index) const {
  const TDocxCellStyle &s = DocxStyle(Engine(), strip, index);
  TOfficeStyleValues v;
  v.Font = s.Font;
  v.Align = FrameAlignIndex(s.Alignment);
  v.UseBackground = s.UseBackground;
  v.BackgroundColor = s.BackgroundColor;
  v.UseHighlight = s.UseHighlight;
  v.HighlightColor = int(s.HighlightColor);
  return v;
}
void TExportDocxPage::WriteStyle(bool strip, int index, const TOfficeStyleValues &v) {
  TDocxCellStyle &s = DocxStyle(Engine(), strip, index);
  s.Font = v.Font;
  s.Alignment = kFrameAlign[qBound(0, v.Align, 3)];
  s.UseBackground = v.UseBackground;
  s.BackgroundColor = v.BackgroundColor;
  s.UseHighlight = v.UseHighlight;
  // 15 is the last row of the highlight list; a larger number would be stored as that one.
  s.HighlightColor = TMSHighlightColor(qBound(0, v.HighlightColor, 15));
}
void TExportDocxPage::ResetStyle(bool strip, int index) {
  DocxStyle(Engine(), strip, index).SetIsDefault(true);
}
int TExportDocxPage::StripType() const {
  return int(Engine()->DocxExport()->DocxOptions().StripStyleType);
}
void TExportDocxPage::SetStripType(int type) {
  Engine()->DocxExport()->DocxOptions().StripStyleType = TMSStripStyleType(type);
}
QString TExportDocxPage::StyleFileFilter() const {
  return QStringLiteral("Word 2007 style file (*.wst)|*.wst|All files (*.*)|*.*");
}
void TExportDocxPage::SaveStripFile(const QString &fileName) const {
  const TDocxStripStyleList &list = Engine()->DocxExport()->DocxOptions().StripStylesList;
  SaveStripStyleFile(fileName, QStringLiteral("DOCX_STRIP_STYLE_"), int(list.size()),
                     [&](TQIniFile &ini, const QString &section, int i) {
                       list.at(size_t(i)).Options.SaveToIni(ini, section);
                     });
}
bool TExportDocxPage::LoadStripFile(const QString &fileName) {
  TDocxStripStyleList &list = Engine()->DocxExport()->DocxOptions().StripStylesList;
  // The current strips are dropped only when LoadStripStyleFile calls back to clear them.
  return LoadStripStyleFile(
      fileName, QStringLiteral("DOCX_STRIP_STYLE_"), [&] { list.clear(); },
      [&](TQIniFile &ini, const QString &section) {
        list.emplace_back().Options.LoadFromIni(ini, section);
      });
}
// Called while the page fills. An orientation number without a button leaves the choice as it is.
void TExportDocxPage::FillExtraControls() {
  if (QAbstractButton *b =
          FrgPageOrientation->button(int(Engine()->DocxExport()->DocxOptions().PageOrientation)))
    b->setChecked(true);
}
TStyleSample TExportDocxPage::Sample(bool strip, int index, QSize box, QSize text) const {
  return DocxStyleSample(DocxStyle(Engine(), strip, index), box, text);
}
// The colour box is enabled here too, since the tick may be the same as for the style shown
// before, and then no signal does it.
void TExportDocxPage::ShowExtra(const TOfficeStyleValues &v) {
  FchAllowHighlight->setChecked(v.UseHighlight);
  FcbHighlight->setCurrentIndex(v.HighlightColor);
  FcbHighlight->setEnabled(v.UseHighlight);
}
void TExportDocxPage::StoreExtra(TOfficeStyleValues &v) const {
  v.UseHighlight = FchAllowHighlight->isChecked();
  // An empty choice, -1, leaves the colour that ReadStyle supplied.
  if (FcbHighlight->currentIndex() >= 0)
    v.HighlightColor = FcbHighlight->currentIndex();
}
