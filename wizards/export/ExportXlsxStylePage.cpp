/*
 * Edits the cell styles of the xlsx export: four base styles and a list of strip styles share one
 * editor under two tabs. FStrip and FIndex say which style is being edited; CurrentStyle turns
 * them into a pointer into the exporter's own options, ShowStyle loads the controls from it and
 * StoreStyle writes them back on a change. Edits therefore reach the exporter at once, without an
 * apply step. Adding, deleting, moving and loading strip styles end in FillStripList, which
 * rebuilds the captions and selects a row again.
 */
#include "wizards/export/ExportXlsxStylePage.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names a widget and hands it back with its own type, so that creating, naming and assigning fit
// in one expression.
template <class T> T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The frame's alignment buttons are left, centre, right, justify.
constexpr TMSCellAlignment kFrameAlign[4] = {caLeft, caCenter, caRight, caJustify};

// Turns an alignment into the index of its button. An alignment without a button answers 0, so the
// editor shows it as left.
int FrameAlignIndex(TMSCellAlignment a) {
  for (int i = 0; i < 4; ++i)
    if (kFrameAlign[i] == a)
      return i;
  return 0;
}

} // namespace

// Builds the widgets first and connects the signals last, so that adding tabs and items does not
// run handlers on members that are not set yet. The tab order is relied on elsewhere: 0 is the
// base styles, 1 the strip styles.
TExportXlsxPage::TExportXlsxPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsXlsx"));
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  FpcXlsxStyles = Named(new QTabWidget(this), "pcXlsxStyles");
  page->addWidget(FpcXlsxStyles, 1);

  // Base styles.
  auto *base = Named(new QWidget(FpcXlsxStyles), "tsXlsxBaseStyles");
  auto *baseLayout = new QVBoxLayout(base);
  FtlXlsxBaseStyles = Named(new QListView(base), "tlXlsxBaseStyles");
  // The row order is the order of the base array in CurrentStyle: header, caption, data, footer. A
  // row moved here must move there too, or the editor changes another style than the one selected.
  FtlXlsxBaseStyles->setModel(new QStringListModel(
      {GetMessageString(QStringLiteral("sYrtD_XLSX_HeaderUpperCase"), QStringLiteral("HEADER")),
       GetMessageString(QStringLiteral("sYrtD_XLSX_CaptionUpperCase"), QStringLiteral("CAPTION")),
       GetMessageString(QStringLiteral("sYrtD_XLSX_DataUpperCase"), QStringLiteral("DATA")),
       GetMessageString(QStringLiteral("sYrtD_XLSX_FooterUpperCase"), QStringLiteral("FOOTER"))},
      FtlXlsxBaseStyles));
  FtlXlsxBaseStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  baseLayout->addWidget(FtlXlsxBaseStyles, 1);
  auto *sheetRow = new QFormLayout;
  FedXlsxSheetName = Named(new QLineEdit(base), "edXlsxSheetName");
  auto *sheetLabel = new QLabel(ExportMessage("sSheetName", "Sheet Name"), base);
  sheetLabel->setBuddy(FedXlsxSheetName);
  sheetRow->addRow(sheetLabel, FedXlsxSheetName);
  baseLayout->addLayout(sheetRow);
  FpcXlsxStyles->addTab(base, ExportMessage("sBaseStyles", "Base Styles"));

  // Strip styles.
  auto *strips = Named(new QWidget(FpcXlsxStyles), "tsXlsxStripStyles");
  auto *stripLayout = new QHBoxLayout(strips);
  auto *stripLeft = new QVBoxLayout;
  auto *tools = new QHBoxLayout;
  // The order counts: the connections at the end of the constructor address the buttons by index,
  // 0 to 5.
  const struct {
    const char *Name, *Id, *Hint, *Text;
  } buttons[6] = {{"tbtAddXlsxStyle", "sAddStyle", "Add style", "+"},
                  {"tbtDelXlsxStyle", "sDeleteStyle", "Delete style", "-"},
                  {"tbtMoveXlsxStyleUp", "sMoveStyleUp", "Move style up", "↑"},
                  {"tbtMoveXlsxStyleDown", "sMoveStyleDown", "Move style down", "↓"},
                  {"tbtLoadXlsxStyle", "sLoadStyles", "Load styles", "Load..."},
                  {"tbtSaveXlsxStyle", "sSaveStyles", "Save styles", "Save..."}};
  QToolButton *tool[6];
  for (int i = 0; i < 6; ++i) {
    tool[i] = Named(new QToolButton(strips), buttons[i].Name);
    tool[i]->setText(QString::fromUtf8(buttons[i].Text));
    tool[i]->setToolTip(ExportMessage(buttons[i].Id, buttons[i].Hint));
    if (i == 4)
      tools->addSpacing(8);
    tools->addWidget(tool[i]);
  }
  tools->addStretch(1);
  stripLeft->addLayout(tools);
  FtlXlsxStripStyles = Named(new QListView(strips), "tlXlsxStripStyles");
  FStripModel = new QStringListModel(FtlXlsxStripStyles);
  FtlXlsxStripStyles->setModel(FStripModel);
  // The captions are made from the positions in the list, so text typed over them would have no
  // place in the exporter to go to.
  FtlXlsxStripStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  stripLeft->addWidget(FtlXlsxStripStyles, 1);
  stripLayout->addLayout(stripLeft, 1);
  auto *type =
      Named(new QGroupBox(ExportMessage("sStripType", " Strip type "), strips), "rgXlsxStripType");
  auto *typeLayout = new QVBoxLayout(type);
  FrgXlsxStripType = new QButtonGroup(this);
  const char *types[3] = {"None", "Col", "Row"};
  for (int i = 0; i < 3; ++i) {
    auto *r = new QRadioButton(QLatin1String(types[i]), type);
    // The button id is the TMSStripStyleType value: the click handler casts it to the enum and
    // DoFillFromEngine finds the button by it.
    FrgXlsxStripType->addButton(r, i);
    typeLayout->addWidget(r);
  }
  typeLayout->addStretch(1);
  stripLayout->addWidget(type);
  FpcXlsxStyles->addTab(strips, ExportMessage("sStripStyles", "Strip Styles"));

  // The editor.
  auto *editor = Named(new QWidget(this), "paXlsxProperties");
  auto *editorLayout = new QVBoxLayout(editor);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  FfrmXlsxFontStyle = Named(new TExportFontStyleFrame(editor), "frmXlsxFontStyle");
  FfrmXlsxFontStyle->HideStrikeoutButton();
  FfrmXlsxFontStyle->HideAlignJustifyButton();
  editorLayout->addWidget(FfrmXlsxFontStyle);
  auto *extra = new QHBoxLayout;
  FbXlsxWrapText = Named(new QToolButton(editor), "bXlsxWrapText");
  FbXlsxWrapText->setText(ExportMessage("sWrapText", "Wrap Text"));
  FbXlsxWrapText->setCheckable(true);
  FchXlsxBorder = Named(new QCheckBox(ExportMessage("sBorder", "Border"), editor), "chXlsxBorder");
  FcbXlsxBorderStyle = Named(new QComboBox(editor), "cbXlsxBorderStyle");
  // The item order must match TXlsxBorderStyle, because ShowStyle and StoreStyle convert between
  // the combo index and the enum by a plain cast. Inserting or sorting items would silently change
  // the meaning of stored borders.
  FcbXlsxBorderStyle->addItems(
      {QStringLiteral("Thin"), QStringLiteral("Dashed"), QStringLiteral("DashDot"),
       QStringLiteral("DashDotDot"), QStringLiteral("Dotted"), QStringLiteral("Hair"),
       QStringLiteral("Double"), QStringLiteral("Thick"), QStringLiteral("Medium"),
       QStringLiteral("MediumDashed"), QStringLiteral("MediumDashDot"),
       QStringLiteral("SlantDashDot"), QStringLiteral("MediumDashDotDot")});
  FcbXlsxBorderStyle->setToolTip(ExportMessage("sBorderStyle", "Border Style"));
  auto *resetItem =
      Named(new QPushButton(ExportMessage("sResetItem", "Reset Item"), editor), "bXlsxResetItem");
  auto *resetAll =
      Named(new QPushButton(ExportMessage("sResetAll", "Reset All"), editor), "bXlsxResetAll");
  extra->addWidget(FbXlsxWrapText);
  extra->addWidget(FchXlsxBorder);
  extra->addWidget(FcbXlsxBorderStyle);
  extra->addStretch(1);
  extra->addWidget(resetItem);
  extra->addWidget(resetAll);
  editorLayout->addLayout(extra);
  page->addWidget(editor);

  // A view gets a new selection model with setModel, so these connections have to come after the
  // models are set. An invalid index means that no row is current, and the editor then stays on
  // the style it had.
  connect(FtlXlsxBaseStyles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              SelectStyle(false, current.row());
          });
  connect(FtlXlsxStripStyles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              SelectStyle(true, current.row());
          });
  // Switching tabs changes the current row of neither list, so no currentChanged comes from them.
  // The row already current in the newly shown list is selected here, or the editor would go on
  // changing the style of the hidden tab.
  connect(FpcXlsxStyles, &QTabWidget::currentChanged, this, [this](int tab) {
    QListView *list = tab == 0 ? FtlXlsxBaseStyles : FtlXlsxStripStyles;
    const QModelIndex current = list->currentIndex();
    if (current.isValid())
      SelectStyle(tab == 1, current.row());
  });
  // Filling the page sets the text too, and that must not be written back to the exporter as if
  // the user had typed it.
  connect(FedXlsxSheetName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->XlsxExport()->SetSheetName(text);
  });
  connect(FrgXlsxStripType, &QButtonGroup::idClicked, this, [this](int id) {
    if (!Filling())
      Engine()->XlsxExport()->XlsxOptions().StripStyleType = TMSStripStyleType(id);
  });
  FfrmXlsxFontStyle->OnChange = [this] { StoreStyle(); };
  connect(FbXlsxWrapText, &QToolButton::toggled, this, [this] { StoreStyle(); });
  // The border style can be chosen only while the border is on. Switching the border off leaves
  // the chosen line style in the combo, and StoreStyle keeps it for when the border is switched on
  // again.
  connect(FchXlsxBorder, &QCheckBox::toggled, this, [this] {
    FcbXlsxBorderStyle->setEnabled(FchXlsxBorder->isChecked());
    StoreStyle();
  });
  connect(FcbXlsxBorderStyle, &QComboBox::currentIndexChanged, this, [this] { StoreStyle(); });
  connect(tool[0], &QToolButton::clicked, this, [this] { AddStripStyle(); });
  connect(tool[1], &QToolButton::clicked, this, [this] { DeleteStripStyle(); });
  connect(tool[2], &QToolButton::clicked, this, [this] { MoveStripStyle(-1); });
  connect(tool[3], &QToolButton::clicked, this, [this] { MoveStripStyle(1); });
  connect(tool[4], &QToolButton::clicked, this, [this] { LoadStyles(); });
  connect(tool[5], &QToolButton::clicked, this, [this] { SaveStyles(); });
  connect(resetItem, &QPushButton::clicked, this, [this] { ResetItem(); });
  connect(resetAll, &QPushButton::clicked, this, [this] { ResetAll(); });
}

// Answers the style the editor works on, or null when no strip style is at FIndex. The pointer
// leads into the exporter's options and the strip list can be rebuilt, so callers fetch it anew
// each time and do not keep it.
TXlsxCellStyle *TExportXlsxPage::CurrentStyle() const {
  TOutfeed4XlsxOptions &o = Engine()->XlsxExport()->XlsxOptions();
  if (FStrip) {
    if (FIndex < 0 || FIndex >= o.StripStylesList.Count())
      return nullptr;
    return &o.StripStylesList.GetItem(FIndex).Options;
  }
  TXlsxCellStyle *base[4] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle};
  // A base style always exists, so the index is clamped instead of checked: an FIndex of -1 gives
  // the header style, 7 the footer style.
  return base[qBound(0, FIndex, 3)];
}

// Points the editor at a style and makes the matching list row current, for callers that do not
// come from a click. The members are set first because setCurrentIndex comes back here through
// currentChanged; on that second pass the row is already current, so it goes no deeper.
void TExportXlsxPage::SelectStyle(bool strip, int index) {
  FStrip = strip;
  FIndex = index;
  QListView *list = strip ? FtlXlsxStripStyles : FtlXlsxBaseStyles;
  const QModelIndex item = list->model()->index(index, 0);
  if (item.isValid() && list->currentIndex() != item)
    list->setCurrentIndex(item);
  // Needed even when the row was current already: no signal comes then, yet the style behind the
  // row may have changed, as after a reset or a load.
  ShowStyle();
}

// Loads the controls from the current style. Without a style the font frame is disabled and the
// other controls keep their last values, which StoreStyle does not write anywhere.
void TExportXlsxPage::ShowStyle() {
  const TXlsxCellStyle *s = CurrentStyle();
  FfrmXlsxFontStyle->setEnabled(s != nullptr);
  if (!s)
    return;
  // Setting a control fires the same signals as a user's click. Without this flag, a change of the
  // wrap button would run StoreStyle before the border controls are loaded, and the border of the
  // style shown before would be written into this one.
  FShowing = true;
  TExportFontStyleFrame *f = FfrmXlsxFontStyle;
  f->cbFont()->setEditText(s->Font.Name);
  f->cbSize()->setEditText(QString::number(s->Font.Size));
  f->SetFontColor(ToQColor(s->Font.Color));
  f->buBold()->setChecked(s->Font.Bold());
  f->buItalic()->setChecked(s->Font.Italic());
  f->buUnderline(0)->setChecked(s->Font.Underline());
  f->buAlign(FrameAlignIndex(s->Alignment))->setChecked(true);
  f->buAlignVert(int(s->VerticalAligment))->setChecked(true);
  f->chBackground()->setChecked(s->UseBackground);
  f->SetBackgroundColor(ToQColor(s->BackgroundColor));
  FbXlsxWrapText->setChecked(s->WrapText);
  FchXlsxBorder->setChecked(s->UseBorder);
  FcbXlsxBorderStyle->setCurrentIndex(int(s->Border.Style));
  // Set here as well as in the toggled handler, because setChecked gives no signal when the border
  // box already had that state.
  FcbXlsxBorderStyle->setEnabled(s->UseBorder);
  FShowing = false;
}

// Writes all the controls into the current style, whichever of them changed. It does nothing while
// ShowStyle or a fill is setting the controls, or when there is no style.
void TExportXlsxPage::StoreStyle() {
  TXlsxCellStyle *s = CurrentStyle();
  if (FShowing || Filling() || !s)
    return;
  TExportFontStyleFrame *f = FfrmXlsxFontStyle;
  // An emptied font box keeps the previous name, so a style does not lose its font while the user
  // is retyping it.
  if (!f->cbFont()->currentText().isEmpty())
    s->Font.Name = f->cbFont()->currentText();
  s->Font.Size = StyleFontSizeFromText(f->cbSize()->currentText(), 11);
  s->Font.Color = FromQColor(f->FontColor());
  Graphics::TFontStyles style;
  style.setFlag(Graphics::fsBold, f->buBold()->isChecked());
  style.setFlag(Graphics::fsItalic, f->buItalic()->isChecked());
  style.setFlag(Graphics::fsUnderline, f->buUnderline(0)->isChecked());
  s->Font.Style = style;
  // All four alignments are tried, justify included, although the constructor hides that button: a
  // style that arrives justified stays so when something else is edited.
  for (int i = 0; i < 4; ++i)
    if (f->buAlign(i)->isChecked())
      s->Alignment = kFrameAlign[i];
  // The button index is the TMSCellVerticalAligment value, as in ShowStyle.
  for (int i = 0; i < 3; ++i)
    if (f->buAlignVert(i)->isChecked())
      s->VerticalAligment = TMSCellVerticalAligment(i);
  s->UseBackground = f->chBackground()->isChecked();
  s->BackgroundColor = FromQColor(f->BackgroundColor());
  s->WrapText = FbXlsxWrapText->isChecked();
  s->UseBorder = FchXlsxBorder->isChecked();
  // The index is -1 when the combo has no selection; the border style then stays as it was.
  if (FcbXlsxBorderStyle->currentIndex() >= 0)
    s->Border.Style = TXlsxBorderStyle(FcbXlsxBorderStyle->currentIndex());
}

// Rebuilds the captions after the strip list has changed and turns the editor to the row asked
// for, clamped to the rows there are. With an empty list, an editor on a strip style is left
// without one, while an editor on a base style is not disturbed.
void TExportXlsxPage::FillStripList(int focus) {
  const TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  QStringList captions;
  for (int i = 0; i < list.Count(); ++i)
    captions << StripStyleCaption(i);
  // Replacing the strings resets the model, and the view loses its current row, which is why a row
  // has to be selected again below.
  FStripModel->setStringList(captions);
  if (captions.isEmpty()) {
    if (FStrip) {
      FIndex = -1;
      ShowStyle();
    }
    return;
  }
  SelectStyle(true, qBound(0, focus, int(captions.size()) - 1));
}

void TExportXlsxPage::AddStripStyle() {
  TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  list.Add();
  FillStripList(list.Count() - 1);
}

// Removes the current strip style by copying the others into a second list and filling the emptied
// list from it. The row that moves up is selected next, or the last one: deleting row 2 of 0 to 2
// selects row 1. Deleting the only style passes -1, which the empty list in FillStripList never
// uses.
void TExportXlsxPage::DeleteStripStyle() {
  TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  const int at = FtlXlsxStripStyles->currentIndex().row();
  if (at < 0 || at >= list.Count())
    return;
  TXlsxStyleList kept;
  for (int i = 0; i < list.Count(); ++i)
    if (i != at)
      kept.Add() = list.GetItem(i);
  list.Clear();
  list.AddList(kept);
  FillStripList(qMin(at, list.Count() - 1));
}

void TExportXlsxPage::MoveStripStyle(int delta) {
  TXlsxStyleList &list = Engine()->XlsxExport()->XlsxOptions().StripStylesList;
  const int at = FtlXlsxStripStyles->currentIndex().row();
  const int to = at + delta;
  // Both ends need the check: without a current row, at is -1 and a move down would give 0, a
  // valid target. The first style cannot go up nor the last one down.
  if (at < 0 || to < 0 || to >= list.Count())
    return;
  // A copy, not a reference, because the next line overwrites this position.
  const TXlsxStyleItem moved = list.GetItem(at);
  list.SetItem(at, list.GetItem(to));
  list.SetItem(to, moved);
  FillStripList(to);
}

void TExportXlsxPage::ResetItem() {
  if (TXlsxCellStyle *s = CurrentStyle()) {
    // The style is changed behind the controls, so they must be loaded again; otherwise the next
    // edit would write the old values back over the defaults.
    s->SetIsDefault(true);
    ShowStyle();
  }
}

// Puts the four base styles and every strip style back to their defaults. The strip styles stay in
// the list, and the strip type and sheet name are not touched.
void TExportXlsxPage::ResetAll() {
  // The office pages reset without asking.
  TOutfeed4XlsxOptions &o = Engine()->XlsxExport()->XlsxOptions();
  for (TXlsxCellStyle *s : {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle})
    s->SetIsDefault(true);
  for (int i = 0; i < o.StripStylesList.Count(); ++i)
    o.StripStylesList.GetItem(i).Options.SetIsDefault(true);
  ShowStyle();
}

void TExportXlsxPage::SaveStyles() {
  QString name;
  // A set OnChooseFile replaces the dialog and answers false on cancel; the dialog reports a
  // cancel by an empty name. Either way nothing is written.
  if (OnChooseFile ? !OnChooseFile(true, name)
                   : (name = QFileDialog::getSaveFileName(
                          this, ExportMessage("sSaveStyles", "Save styles"), QString(),
                          QStringLiteral("Excel 2007 style file (*.est);;All files (*)")))
                         .isEmpty())
    return;
  try {
    SaveXlsxStripStyles(name, Engine()->XlsxExport()->XlsxOptions().StripStylesList);
  } catch (const Exception &e) {
    // The error ends here as a message, since an exception must not leave a slot and pass through
    // the Qt event loop. The cast gives both branches of the conditional the type void.
    OnError ? OnError(e.Message()) : (void)QMessageBox::warning(this, windowTitle(), e.Message());
  }
}

void TExportXlsxPage::LoadStyles() {
  QString name;
  if (OnChooseFile ? !OnChooseFile(false, name)
                   : (name = QFileDialog::getOpenFileName(
                          this, ExportMessage("sLoadStyles", "Load styles"), QString(),
                          QStringLiteral("Excel 2007 style file (*.est);;All files (*)")))
                         .isEmpty())
    return;
  if (!LoadXlsxStripStyles(name, Engine()->XlsxExport()->XlsxOptions().StripStylesList)) {
    const QString text =
        GetMessageStringFmt(QStringLiteral("sNoStripStyles"),
                            QStringLiteral("The file %s holds no strip styles; the current "
                                           "styles are kept."),
                            {name});
    OnError ? OnError(text) : (void)QMessageBox::warning(this, windowTitle(), text);
    return;
  }
  // The tab handler may first select a row number from before the load. If the new list is
  // shorter, CurrentStyle answers null for it, and FillStripList then selects row 0 of the loaded
  // styles.
  FpcXlsxStyles->setCurrentIndex(1);
  FillStripList(0);
}

// Starts over on the base tab with the header style, whatever the export type. The explicit
// selection is needed because changing the tab returns only to the row last used there, and does
// nothing when that tab is already open.
void TExportXlsxPage::TypeChanged(int exportType) {
  (void)exportType;
  FpcXlsxStyles->setCurrentIndex(0);
  SelectStyle(false, 0);
}

void TExportXlsxPage::DoFillFromEngine() {
  TOutfeed4Xlsx *x = Engine()->XlsxExport();
  FedXlsxSheetName->setText(x->SheetName());
  // The group has no button for a value outside its three ids; the choice then stays as it is.
  if (QAbstractButton *b = FrgXlsxStripType->button(int(x->XlsxOptions().StripStyleType)))
    b->setChecked(true);
  const TXlsxStyleList &list = x->XlsxOptions().StripStylesList;
  QStringList captions;
  for (int i = 0; i < list.Count(); ++i)
    captions << StripStyleCaption(i);
  // The captions are set directly because FillStripList would turn the editor to a strip style,
  // while the page opens on the header style. No strip row is current after this, so deleting and
  // moving do nothing until one is.
  FStripModel->setStringList(captions);
  SelectStyle(false, 0);
}
