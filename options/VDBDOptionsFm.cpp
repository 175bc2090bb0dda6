/*
 * Edits two bound objects in place: the general diagram options and the element styles of a theme.
 * SetOptions binds them and fills the controls; from then on ControlChange writes the switches,
 * grid sizes and notation, and StyleChange writes the font and colours of the element picked in
 * the list. There is no separate save step. While code fills the controls,
 * FIsPropertiesChangeLocked keeps their change signals from writing back. The objects are held as
 * plain pointers, so they must stay alive while the frame can still write to them.
 */
#include "options/VDBDOptionsFm.h"

#include "appcore/AppearanceVDBDOptions.h"
#include "appcore/BaseServer.h"
#include "appcore/ToolOptions.h"
#include "options/ColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The list's entries with their element codes and the theme style each edits.
struct TElementEntry {
  const char *Caption;
  // Also the bit number tested in the server's mask of supported elements, so a code must be
  // unique and below 32.
  int Code;
  TAppearanceVDBDElement Style;
};
// The order here is the order on screen and has no tie to the codes: "Selected item" comes second
// but has code 6. The first entry that the server supports is the one selected after loading.
constexpr TElementEntry kElements[] = {
    {"Workspace", 0, vdeWorkspace},
    {"Selected item", 6, vdeSelected},
    {"Table", 2, vdeTable},
    {"View", 3, vdeView},
    {"Function", 4, vdeSQLFunction},
    {"Procedure", 5, vdeSQLProcedure},
    {"Relation", 1, vdeRelation},
    {"Field", 7, vdeColumn},
    {"Primary key", 8, vdeKeyPrimary},
    {"Unique field", 12, vdeColumnUnique},
    {"Foreign key", 9, vdeKeyForeign},
    {"Autoincrement field", 10, vdeColumnAutoIncrement},
    {"Not null field", 11, vdeColumnNotNull},
    {"Comment", 13, vdeComment},
};

const TElementEntry *EntryOfCode(int code) {
  for (const TElementEntry &entry : kElements)
    if (entry.Code == code)
      return &entry;
  // lstElementsClick takes null as no element, so no style is selected for an unknown code.
  return nullptr;
}

// "#RRGGBB" of a theme style; an unreadable text is no colour.
QColor StyleColor(const QString &text) {
  // The invalid colour given for unreadable text matters later: StyleChange skips invalid colours
  // instead of storing them.
  const QColor color = QColor::fromString(text);
  return color.isValid() ? color : QColor();
}

QString StyleColorText(const QColor &color) {
  // name() gives lower-case digits without alpha, so "#ff8000" is stored as "#FF8000" and any
  // transparency is lost.
  return QStringLiteral("#") + color.name().mid(1).toUpper();
}

} // namespace

TVDBDOptionsFrame::TVDBDOptionsFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("frmVDBDOptions"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto *top = new QHBoxLayout;
  auto *visual = new QGroupBox(QStringLiteral(" Visual settings "));
  visual->setObjectName(QStringLiteral("gbVisualSettings"));
  auto *visualLayout = new QVBoxLayout(visual);
  FcbNotation = new QComboBox;
  FcbNotation->setObjectName(QStringLiteral("cbNotation"));
  FcbNotation->addItems({QStringLiteral("IDEF1x (Integration DEFinition for information modeling)"),
                         QStringLiteral("IE (Information Engineering)")});
  auto *notation = new QLabel(QStringLiteral("Model notation"));
  notation->setBuddy(FcbNotation);
  visualLayout->addWidget(notation);
  visualLayout->addWidget(FcbNotation);
  connect(FcbNotation, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
  // The third text of each entry is the property that LoadControls reads and ControlChange writes
  // on the options object, so it has to match the property's name there exactly.
  for (const auto &[name, caption, property] :
       {std::tuple{"chDrawPKFirst", "Draw PRIMARY KEY fields separately", "DrawPKFirst"},
        std::tuple{"chShowEntIcons", "Draw entities icons", "ShowEntIcons"},
        std::tuple{"chShowAttrIcons", "Draw attributes icons", "ShowAttrIcons"},
        std::tuple{"chDrawFKNames", "Draw FOREIGN KEY name", "DrawFKNames"},
        std::tuple{"chShowOnlyNames", "Draw only names of entities", "ShowOnlyNames"},
        std::tuple{"chShowAttrInfo", "Draw attribute information", "ShowAttrInfo"},
        std::tuple{"chDrawPageBounds", "Draw page borders", "DrawPageBounds"}})
    visualLayout->addWidget(Check(name, QLatin1String(caption), property));
  visualLayout->addStretch(1);
  top->addWidget(visual, 1);

  auto *grid = new QGroupBox(QStringLiteral(" Grid options "));
  grid->setObjectName(QStringLiteral("gbGridOptions"));
  auto *gridLayout = new QGridLayout(grid);
  FseGridX = new QSpinBox;
  FseGridX->setObjectName(QStringLiteral("seGridXSize"));
  FseGridY = new QSpinBox;
  FseGridY->setObjectName(QStringLiteral("seGridYSize"));
  int row = 0;
  for (QSpinBox *size : {FseGridX, FseGridY}) {
    // A stored size outside this range is shown at the nearest bound, and the next ControlChange
    // stores that bound: a size of 1 appears as 2 and is then saved as 2.
    size->setRange(2, 200);
    auto *label = new QLabel(size == FseGridX ? QStringLiteral("X") : QStringLiteral("Y"));
    label->setBuddy(size);
    gridLayout->addWidget(label, row, 0);
    gridLayout->addWidget(size, row++, 1);
    connect(size, &QSpinBox::valueChanged, this, [this] { ControlChange(); });
  }
  gridLayout->addWidget(Check("chShowGrid", QStringLiteral("Show grid"), "ShowGrid"), row++, 0, 1,
                        2);
  gridLayout->addWidget(Check("chSnapToGrid", QStringLiteral("Snap to grid"), "SnapToGrid"), row++,
                        0, 1, 2);
  gridLayout->setRowStretch(row, 1);
  top->addWidget(grid);
  layout->addLayout(top);

  FgbStyle = new QGroupBox(QStringLiteral(" Style && Color "));
  // The option finder treats the colour labels of this group as swatch names.
  FgbStyle->setObjectName(QStringLiteral("gbVDDColors"));
  auto *styleLayout = new QHBoxLayout(FgbStyle);
  FlstElements = new QListWidget;
  FlstElements->setObjectName(QStringLiteral("lstElements"));
  for (const TElementEntry &entry : kElements) {
    auto *item = new QListWidgetItem(QLatin1String(entry.Caption));
    // The code travels with the item because rows shift when PrepareElementList removes entries; a
    // row number is no index into kElements.
    item->setData(Qt::UserRole, entry.Code);
    FlstElements->addItem(item);
  }
  FlstElements->setMinimumWidth(160);
  styleLayout->addWidget(FlstElements);
  connect(FlstElements, &QListWidget::currentRowChanged, this, [this] { lstElementsClick(); });
  auto *controls = new QGridLayout;
  FcbFontName = new QFontComboBox;
  FcbFontName->setObjectName(QStringLiteral("cbFontName"));
  FcbFontSize = new QComboBox;
  FcbFontSize->setObjectName(QStringLiteral("cbFontSize"));
  FcbFontSize->setEditable(true);
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FcbFontSize->addItem(QString::number(size));
  // The validator stops letters and numbers above 999, but an emptied box still reports its
  // change, which StyleChange has to handle.
  FcbFontSize->lineEdit()->setValidator(new QIntValidator(0, 999, FcbFontSize));
  FedFontColor = new TColorButton(QStringLiteral("edFontColor"), true);
  FedBrushColor = new TColorButton(QStringLiteral("edBrushColor"), true);
  FedPenColor = new TColorButton(QStringLiteral("edPenColor"), true);
  FlaFontName = new QLabel(QStringLiteral("Font name"));
  FlaFontSize = new QLabel(QStringLiteral("Font size"));
  FlaFontColor = new QLabel(QStringLiteral("Font color"));
  auto *laBrush = new QLabel(QStringLiteral("Brush color"));
  FlaPenColor = new QLabel(QStringLiteral("Pen color"));
  const std::pair<QLabel *, QWidget *> rows[] = {{FlaFontName, FcbFontName},
                                                 {FlaFontSize, FcbFontSize},
                                                 {FlaFontColor, FedFontColor},
                                                 {laBrush, FedBrushColor},
                                                 {FlaPenColor, FedPenColor}};
  row = 0;
  for (const auto &[label, control] : rows) {
    label->setBuddy(control);
    controls->addWidget(label, row, 0);
    controls->addWidget(control, row++, 1);
  }
  FgbFontStyle = new QGroupBox(QStringLiteral(" Font style "));
  FgbFontStyle->setObjectName(QStringLiteral("gbFontStyle"));
  auto *fontStyle = new QHBoxLayout(FgbFontStyle);
  FchBold = new QCheckBox(QStringLiteral("Bold"));
  FchBold->setObjectName(QStringLiteral("chBold"));
  FchItalic = new QCheckBox(QStringLiteral("Italic"));
  FchItalic->setObjectName(QStringLiteral("chItalic"));
  FchUnderline = new QCheckBox(QStringLiteral("Underline"));
  FchUnderline->setObjectName(QStringLiteral("chUnderline"));
  for (QCheckBox *box : {FchBold, FchItalic, FchUnderline}) {
    fontStyle->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this] { StyleChange(); });
  }
  controls->addWidget(FgbFontStyle, row++, 0, 1, 2);
  FbuApplyToAll = new QPushButton(QStringLiteral("Apply to All"));
  FbuApplyToAll->setObjectName(QStringLiteral("buApplyToAll"));
  FbuApplyToAll->setToolTip(QStringLiteral("Apply Style & Color to All Elements"));
  controls->addWidget(FbuApplyToAll, row++, 1, Qt::AlignRight);
  controls->setRowStretch(row, 1);
  styleLayout->addLayout(controls, 1);
  layout->addWidget(FgbStyle, 1);

  // Signals that come before SetOptions change nothing, since StyleChange returns while no style
  // is selected.
  connect(FcbFontName, &QFontComboBox::currentFontChanged, this, [this] { StyleChange(); });
  connect(FcbFontSize, &QComboBox::currentTextChanged, this, [this] { StyleChange(); });
  for (TColorButton *color : {FedFontColor, FedBrushColor, FedPenColor})
    color->OnChange = [this] { StyleChange(); };
  connect(FbuApplyToAll, &QPushButton::clicked, this, [this] { buApplyToAllClick(); });
  // The list is cut to the server kind in force at this moment; a later change of kind does not
  // alter the list of this frame.
  PrepareElementList();
}

QCheckBox *TVDBDOptionsFrame::Check(const char *name, const QString &caption,
                                    const char *property) {
  // The box has no parent yet; the group box becomes its owner when the caller adds it to the
  // layout.
  auto *box = new QCheckBox(caption);
  box->setObjectName(QLatin1String(name));
  // Only the pointer to the property name is kept, not a copy of the text, so callers must pass a
  // string that outlives the frame, such as a literal.
  FSwitches.append({box, property});
  connect(box, &QCheckBox::toggled, this, [this] { ControlChange(); });
  return box;
}

void TVDBDOptionsFrame::PrepareElementList() {
  // Elements the server kind does not draw are left out.
  TBaseServer *server = GetServerKind();
  // Without a server kind every bit is set and the whole list stays. With a mask of 0x0C, bits 2
  // and 3, only Table and View would remain.
  const quint32 supported = server ? server->GetSupportedVDDElements() : ~0u;
  // Runs from the last row up, so that a removal does not shift rows still to be checked. takeItem
  // gives up ownership of the item, hence the delete.
  for (int row = FlstElements->count() - 1; row >= 0; --row) {
    const int code = FlstElements->item(row)->data(Qt::UserRole).toInt();
    if (!(supported & (1u << code)))
      delete FlstElements->takeItem(row);
  }
}

QList<int> TVDBDOptionsFrame::ElementCodes() const {
  QList<int> codes;
  for (int row = 0; row < FlstElements->count(); ++row)
    codes << FlstElements->item(row)->data(Qt::UserRole).toInt();
  return codes;
}

// Either object may be null: ControlChange writes nothing without options, and lstElementsClick
// selects no style without theme options. The frame does not take ownership of them.
void TVDBDOptionsFrame::SetOptions(TBaseVDDOptions *options, TAppearanceVDBDOptions *themeOptions) {
  FOptions = options;
  FThemeOptions = themeOptions;
  LoadControls();
}

void TVDBDOptionsFrame::LoadControls() {
  // Without the lock the first box to change would call ControlChange, which writes all the
  // controls and so would overwrite options not yet loaded with the old contents of the frame.
  FIsPropertiesChangeLocked = true;
  if (FOptions) {
    for (const auto &[box, property] : FSwitches)
      box->setChecked(FOptions->property(property).toBool());
    FseGridX->setValue(FOptions->GridXSize());
    FseGridY->setValue(FOptions->GridYSize());
    const int notation = int(FOptions->Notation());
    // The box index stands for the enum value directly. A value outside the list shows as the
    // first entry; the stored one stays until the next ControlChange, which then stores 0.
    FcbNotation->setCurrentIndex(notation >= 0 && notation < FcbNotation->count() ? notation : 0);
  }
  // The lock is a plain flag, not a counter, and lstElementsClick sets and clears it itself, so it
  // is released before a row is selected.
  FIsPropertiesChangeLocked = false;
  // Selecting the first row also moves FSelectedStyle from the previous theme's object to the new
  // one; otherwise later edits would still go to the old theme.
  if (FlstElements->count() > 0) {
    // A row already current would not announce itself.
    if (FlstElements->currentRow() == 0)
      lstElementsClick();
    else
      FlstElements->setCurrentRow(0);
  }
}

void TVDBDOptionsFrame::ControlChange() {
  if (FIsPropertiesChangeLocked || !FOptions)
    return;
  // Whichever control changed, all of them are written, so each must already show its option's
  // value.
  for (const auto &[box, property] : FSwitches)
    FOptions->setProperty(property, box->isChecked());
  FOptions->SetGridXSize(FseGridX->value());
  FOptions->SetGridYSize(FseGridY->value());
  // An index of -1, when nothing is chosen, is not cast to a notation.
  if (FcbNotation->currentIndex() == 0 || FcbNotation->currentIndex() == 1)
    FOptions->SetNotation(TvdModelNotation(FcbNotation->currentIndex()));
}

void TVDBDOptionsFrame::lstElementsClick() {
  QListWidgetItem *item = FlstElements->currentItem();
  const TElementEntry *entry = item ? EntryOfCode(item->data(Qt::UserRole).toInt()) : nullptr;
  // The style belongs to the theme options. When it is null the controls keep their last contents,
  // but StyleChange ignores edits to them.
  FSelectedStyle = entry && FThemeOptions ? FThemeOptions->Styles(entry->Style) : nullptr;
  if (!FSelectedStyle)
    return;
  // FSelectedStyle is already the new element's style here. Unlocked, setting the font name would
  // fire StyleChange and copy the previous element's size, colours and font style into it.
  FIsPropertiesChangeLocked = true;
  FcbFontName->setCurrentFont(QFont(FSelectedStyle->Font()));
  FcbFontSize->setCurrentText(QString::number(FSelectedStyle->FontSize()));
  FedFontColor->SetColor(StyleColor(FSelectedStyle->FontColor()));
  FedBrushColor->SetColor(StyleColor(FSelectedStyle->BackgroundColor()));
  FedPenColor->SetColor(StyleColor(FSelectedStyle->PenColor()));
  FchBold->setChecked(FSelectedStyle->IsBold());
  FchItalic->setChecked(FSelectedStyle->IsItalic());
  FchUnderline->setChecked(FSelectedStyle->IsUnderline());
  const int code = entry->Code;
  // Lines belong to relations, the boxes and comments; the workspace and the
  // selection have no text of their own.
  const bool pen = (code >= 1 && code <= 5) || code == 13;
  // For example, a primary key (8) gets font controls but no pen, the selection (6) keeps only
  // font and brush colour, and the workspace (0) only the brush. Disabled controls are still
  // loaded, and StyleChange still writes them.
  const bool font = code != 0 && code != 6;
  for (QWidget *control :
       {static_cast<QWidget *>(FedPenColor), static_cast<QWidget *>(FlaPenColor)})
    control->setEnabled(pen);
  for (QWidget *control : {static_cast<QWidget *>(FcbFontName), static_cast<QWidget *>(FlaFontName),
                           static_cast<QWidget *>(FcbFontSize), static_cast<QWidget *>(FlaFontSize),
                           static_cast<QWidget *>(FgbFontStyle)})
    control->setEnabled(font);
  FedFontColor->setEnabled(code != 0);
  FlaFontColor->setEnabled(code != 0);
  FIsPropertiesChangeLocked = false;
}

void TVDBDOptionsFrame::StyleChange() {
  if (FIsPropertiesChangeLocked || !FSelectedStyle)
    return;
  FSelectedStyle->SetFont(FcbFontName->currentFont().family());
  bool ok = false;
  const int size = FcbFontSize->currentText().toInt(&ok);
  // An emptied or unreadable size is stored as 10 at once, without changing the text in the box.
  FSelectedStyle->SetFontSize(ok ? size : 10);
  // An invalid colour means there is nothing to store, so the style keeps the text it had; the
  // same holds for the other two colours.
  if (FedFontColor->Color().isValid())
    FSelectedStyle->SetFontColor(StyleColorText(FedFontColor->Color()));
  if (FedBrushColor->Color().isValid())
    FSelectedStyle->SetBackgroundColor(StyleColorText(FedBrushColor->Color()));
  if (FedPenColor->Color().isValid())
    FSelectedStyle->SetPenColor(StyleColorText(FedPenColor->Color()));
  FSelectedStyle->SetIsBold(FchBold->isChecked());
  FSelectedStyle->SetIsItalic(FchItalic->isChecked());
  FSelectedStyle->SetIsUnderline(FchUnderline->isChecked());
}

void TVDBDOptionsFrame::buApplyToAllClick() {
  // The source is the stored style, not the controls, as StyleChange has already put each edit
  // into it. It is left out of the loop below, so the controls need no reload afterwards.
  if (!FThemeOptions || !FSelectedStyle)
    return;
  // Every element, also those the list does not show.
  for (int element = 0; element < vdeCount; ++element)
    if (TAppearanceVDBDElementStyle *style = FThemeOptions->Styles(TAppearanceVDBDElement(element));
        style != FSelectedStyle)
      style->Assign(FSelectedStyle);
}
