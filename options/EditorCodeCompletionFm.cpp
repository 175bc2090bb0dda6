/*
 * Edits an editor's code completion settings in place: the automatic features, and the look of the
 * elements in the completion list. SetEditorProperties binds the frame to a TEditorProperties and
 * fills the controls; after that a change by the user is written straight back, with no separate
 * apply step. FSelectedStyle points at the style of the current row in the active scheme and
 * drives the toggle button, the font editor and the reset. FIsPropertiesChangeLocked stops the
 * loading of the controls from being saved as if the user had made the changes.
 */
#include "options/EditorCodeCompletionFm.h"

#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/localization/MessageStrings.h"
#include "options/EditorFontStyleFm.h"
#include "platform/ui/ImageList.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The box is created without a parent; adding it to the group box's grid gives it one, which then
// owns and deletes it.
QCheckBox *NewCheck(const char *name, const QString &caption) {
  auto *box = new QCheckBox(caption);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// A colour of the scheme ("#RRGGBB"); the fallback when there is none.
QColor StyleColour(const QString &text, const QColor &fallback) {
  const QColor color(text);
  return color.isValid() ? color : fallback;
}

} // namespace

TEditorCodeCompletionFrame::TEditorCodeCompletionFrame(QWidget *parent)
    : TLocalizedFrame(parent),
      FchCodeCompletion(NewCheck("chCodeCompletion", QStringLiteral("Code &completion"))),
      FchParametersCompletion(
          NewCheck("chParametersCompletion", QStringLiteral("&Parameters completion"))),
      FchKeyTemplate(NewCheck("chKeyTemplate", QStringLiteral("Auto launch &keyboard templates"))),
      FchSortColumns(NewCheck("chSortColumns", QStringLiteral("Sort column names"))),
      FchShowHint(NewCheck("chShowHint", QStringLiteral("Show information hints"))),
      FchAcceptBySpace(NewCheck("chAcceptBySpace", QStringLiteral("Accept by Space key too"))),
      FchGroupByType(NewCheck("chGroupByType", QStringLiteral("Group by type"))),
      FlaDelay(new QLabel(QStringLiteral("&Delay (sec)"))), FedDelay(new QDoubleSpinBox),
      FlaSensitivity(new QLabel(QStringLiteral("Sensitivity (char)"))),
      FseSensitivity(new QSpinBox), FlbObject(new QListWidget),
      FbuToggleObject(new QPushButton(QStringLiteral("Disable element"))),
      FfrmFontStyle(CreateFrame<TEditorFontStyleFrame>()), FmeSample(new QListWidget) {
  setObjectName(QStringLiteral("frmEditorCodeCompletion"));
  FedDelay->setObjectName(QStringLiteral("edDelay"));
  // The box works in seconds and the settings in milliseconds, so what it can store runs from 100
  // to 5000. A stored delay of 250 shows as 0.25; one of 50 is shown as 0.1, and the next saved
  // change writes 100.
  FedDelay->setRange(0.1, 5);
  FedDelay->setSingleStep(0.1);
  FedDelay->setDecimals(2);
  FlaDelay->setBuddy(FedDelay);
  FseSensitivity->setObjectName(QStringLiteral("seSensitivity"));
  FseSensitivity->setRange(1, 100);
  FlaSensitivity->setBuddy(FseSensitivity);
  FlbObject->setObjectName(QStringLiteral("lbObject"));
  FlbObject->setMinimumHeight(140);
  // With this policy Qt builds the context menu from the list's own actions, so adding the reset
  // action below is enough to show it.
  FlbObject->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *reset = new QAction(QStringLiteral("Reset Style"), FlbObject);
  reset->setObjectName(QStringLiteral("bbResetStyle"));
  FlbObject->addAction(reset);
  FbuToggleObject->setObjectName(QStringLiteral("buToggleObject"));
  FmeSample->setObjectName(QStringLiteral("meSample"));
  FmeSample->setSelectionMode(QAbstractItemView::NoSelection);
  FmeSample->setFocusPolicy(Qt::NoFocus);
  FmeSample->setMinimumHeight(140);

  auto *features = new QGroupBox(QStringLiteral(" Automatic features "));
  features->setObjectName(QStringLiteral("gbAutomaticFeatures"));
  auto *grid = new QGridLayout(features);
  const QList<QCheckBox *> boxes = {
      FchCodeCompletion, FchParametersCompletion, FchKeyTemplate, FchSortColumns,
      FchShowHint,       FchAcceptBySpace,        FchGroupByType};
  // Two boxes to a row: the seventh, at index 6, lands in row 3, column 0.
  for (int i = 0; i < boxes.size(); ++i)
    grid->addWidget(boxes[i], i / 2, i % 2);
  auto *numbers = new QFormLayout;
  numbers->addRow(FlaDelay, FedDelay);
  numbers->addRow(FlaSensitivity, FseSensitivity);
  // Rounding up gives the first free row: seven boxes fill rows 0 to 3, and (7 + 1) / 2 is 4. It
  // stays right for an even number, as eight boxes also give 4.
  grid->addLayout(numbers, int(boxes.size() + 1) / 2, 0, 1, 2);

  auto *elements = new QGroupBox(QStringLiteral(" Completion list object "));
  elements->setObjectName(QStringLiteral("gbCompletionObjects"));
  auto *left = new QVBoxLayout;
  left->addWidget(FlbObject, 1);
  left->addWidget(FbuToggleObject, 0, Qt::AlignLeft);
  auto *right = new QVBoxLayout;
  right->addWidget(FfrmFontStyle);
  right->addWidget(FmeSample, 1);
  auto *row = new QHBoxLayout(elements);
  row->addLayout(left, 1);
  row->addLayout(right, 1);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(features);
  layout->addWidget(elements, 1);

  FbuToggleObject->setEnabled(false);
  FfrmFontStyle->SetFrameEnabled(false);
  // The signals are connected after the ranges are set. Setting the delay's range moves its value
  // from 0 to 0.1, which would otherwise already call ControlChange.
  for (QCheckBox *box : boxes)
    connect(box, &QCheckBox::toggled, this, [this] { ControlChange(); });
  connect(FedDelay, &QDoubleSpinBox::valueChanged, this, [this] { ControlChange(); });
  connect(FseSensitivity, &QSpinBox::valueChanged, this, [this] { ControlChange(); });
  connect(FlbObject, &QListWidget::currentRowChanged, this, [this] { lbObjectClick(); });
  connect(FbuToggleObject, &QPushButton::clicked, this, [this] { buToggleObjectClick(); });
  connect(reset, &QAction::triggered, this, [this] { ResetElementStyle(); });
  FfrmFontStyle->OnChange = [this] { FillSample(); };
}

// Looked up on each call, so it follows the active scheme; the result is null without properties
// or without an active scheme, and callers test for that.
TEditorCodeCompletionStyles *TEditorCodeCompletionFrame::Styles() const {
  TEditorScheme *scheme = FProperties ? FProperties->GetActiveScheme() : nullptr;
  return scheme ? scheme->CodeCompletion() : nullptr;
}

void TEditorCodeCompletionFrame::SetEditorProperties(TEditorProperties *properties) {
  FProperties = properties;
  // Cleared before the list is refilled, because it may point into the properties shown before.
  FSelectedStyle = nullptr;
  {
    // Setting a control fires ControlChange, which saves the whole group. Unlocked, loading the
    // first check box would write the old state of the others over settings not read yet.
    FIsPropertiesChangeLocked = true;
    const auto unlock = qScopeGuard([this] { FIsPropertiesChangeLocked = false; });
    LoadCompletionOptions();
    FillElementList();
  }
  // Needed even though ControlChange does the same: a control whose loaded value equals the one it
  // shows sends no signal.
  UpdateEnabledStates();
  // FillElementList blocks the list's signals, so lbObjectClick does not run and the button and
  // editor are put back to "nothing selected" by hand.
  FbuToggleObject->setEnabled(false);
  ShowStyleEditor();
  FillSample();
}

void TEditorCodeCompletionFrame::LoadCompletionOptions() {
  if (!FProperties)
    return;
  const TEditorCodeCompletion *c = FProperties->CodeCompletion();
  FchCodeCompletion->setChecked(c->CodeCompletion());
  FchParametersCompletion->setChecked(c->ParametersCompletion());
  FchKeyTemplate->setChecked(c->UseKeyboardTemplate());
  FchSortColumns->setChecked(c->SortColumns());
  FchShowHint->setChecked(c->ShowHint());
  FchAcceptBySpace->setChecked(c->AcceptBySpace());
  FchGroupByType->setChecked(c->GroupByType());
  FseSensitivity->setValue(c->Sensitivity());
  FedDelay->setValue(c->Delay() / 1000.0);
}

void TEditorCodeCompletionFrame::SaveCompletionOptions() {
  if (!FProperties)
    return;
  TEditorCodeCompletion *c = FProperties->CodeCompletion();
  c->SetCodeCompletion(FchCodeCompletion->isChecked());
  c->SetParametersCompletion(FchParametersCompletion->isChecked());
  c->SetUseKeyboardTemplate(FchKeyTemplate->isChecked());
  c->SetSortColumns(FchSortColumns->isChecked());
  c->SetShowHint(FchShowHint->isChecked());
  c->SetAcceptBySpace(FchAcceptBySpace->isChecked());
  c->SetGroupByType(FchGroupByType->isChecked());
  c->SetSensitivity(FseSensitivity->value());
  // The spin box holds what it shows: 0.5 is 500 milliseconds, not 499.
  c->SetDelay(int(qRound64(FedDelay->value() * 1000)));
}

// The enabled states are refreshed even while loading; only the saving is held back by the lock.
void TEditorCodeCompletionFrame::ControlChange() {
  UpdateEnabledStates();
  if (!FIsPropertiesChangeLocked)
    SaveCompletionOptions();
}

void TEditorCodeCompletionFrame::UpdateEnabledStates() {
  // The delay serves both kinds of completion, the sensitivity only code completion. With code
  // completion off and parameters completion on, the delay can be edited and the sensitivity
  // cannot.
  const bool code = FchCodeCompletion->isChecked();
  const bool delay = code || FchParametersCompletion->isChecked();
  FedDelay->setEnabled(delay);
  FlaDelay->setEnabled(delay);
  FseSensitivity->setEnabled(code);
  FlaSensitivity->setEnabled(code);
}

void TEditorCodeCompletionFrame::FillElementList() {
  // Keeps clear() from running lbObjectClick while the list is being rebuilt. Disabled styles get
  // a row too, in grey, so a row number equals the style's index; lbObjectClick and
  // ResetElementStyle rely on that, and sorting or filtering the list would break them.
  const QSignalBlocker block(FlbObject);
  FlbObject->clear();
  if (TEditorCodeCompletionStyles *styles = Styles())
    for (int i = 0; i < styles->Count(); ++i) {
      auto *item = new QListWidgetItem(styles->GetItems(i)->Name(), FlbObject);
      item->setData(Qt::UserRole, i);
      if (!styles->GetItems(i)->Enabled())
        item->setForeground(QBrush(Qt::gray));
    }
}

void TEditorCodeCompletionFrame::FillSample() {
  FmeSample->clear();
  TEditorCodeCompletionStyles *styles = Styles();
  if (!styles)
    return;
  // The sample's normal text colour, used when a style sets no foreground or one that QColor
  // cannot read.
  const QColor ink = FmeSample->palette().color(QPalette::Text);
  for (int i = 0; i < styles->Count(); ++i) {
    TEditorCodeCompletionStyle *style = styles->GetItems(i);
    if (!style->Enabled())
      continue;
    auto *line = new QListWidgetItem(QStringLiteral(" ") + style->Name(), FmeSample);
    line->setIcon(SharedMenuImages()->Icon(style->ImageIndex()));
    line->setForeground(style->UseForegroundColor() ? StyleColour(style->ForegroundColor(), ink)
                                                    : ink);
    if (style->UseBackgroundColor())
      line->setBackground(StyleColour(style->BackgroundColor(), Qt::transparent));
    // Starts from the sample list's font, so a style changes only bold and italic, not family or
    // size.
    QFont font = FmeSample->font();
    font.setBold(style->IsBold());
    font.setItalic(style->IsItalic());
    line->setFont(font);
  }
}

void TEditorCodeCompletionFrame::UpdateToggleCaption() {
  if (!FSelectedStyle)
    return;
  // The caption names what a click will do, not the present state: an enabled element shows
  // "Disable element".
  FbuToggleObject->setText(
      FSelectedStyle->Enabled()
          ? GetMessageString(QStringLiteral("sDisableElement"), QStringLiteral("Disable element"))
          : GetMessageString(QStringLiteral("sEnableElement"), QStringLiteral("Enable element")));
}

void TEditorCodeCompletionFrame::lbObjectClick() {
  TEditorCodeCompletionStyles *styles = Styles();
  const int row = FlbObject->currentRow();
  // The row is -1 when nothing is current, which gives null. The pointer is set first because the
  // calls below read it.
  FSelectedStyle = styles && row >= 0 && row < styles->Count() ? styles->GetItems(row) : nullptr;
  FbuToggleObject->setEnabled(FSelectedStyle != nullptr);
  UpdateToggleCaption();
  ShowStyleEditor();
}

void TEditorCodeCompletionFrame::ShowStyleEditor() {
  // The editor works on the style itself; a switched-off element is shown
  // but cannot be edited.
  FfrmFontStyle->SetStyle(FSelectedStyle ? FSelectedStyle->Style() : nullptr);
  const bool editable = FSelectedStyle && FSelectedStyle->Enabled();
  FfrmFontStyle->setEnabled(editable);
  if (!editable)
    FfrmFontStyle->SetFrameEnabled(false);
}

void TEditorCodeCompletionFrame::buToggleObjectClick() {
  if (!FSelectedStyle)
    return;
  FSelectedStyle->SetEnabled(!FSelectedStyle->Enabled());
  // An empty brush removes the grey, and the item is drawn in the list's normal text colour again.
  if (QListWidgetItem *item = FlbObject->currentItem())
    item->setForeground(FSelectedStyle->Enabled() ? QBrush() : QBrush(Qt::gray));
  UpdateToggleCaption();
  ShowStyleEditor();
  FillSample();
}

void TEditorCodeCompletionFrame::ResetElementStyle() {
  TEditorCodeCompletionStyles *styles = Styles();
  const int row = FlbObject->currentRow();
  if (!FSelectedStyle || !styles || !FProperties)
    return;
  // A temporary set of schemes is filled by the same callback as the real one, which has to be
  // handed over before the styles are initialised. It ends with this method, so the values are
  // taken over with Assign and no pointer into it is kept.
  TEditorSchemes builtIn;
  builtIn.OnInitCodeCompletionStyles = FProperties->Schemes()->OnInitCodeCompletionStyles;
  builtIn.InitCodeCompletionStyles();
  TEditorScheme *fresh = builtIn.FindByName(FProperties->GetActiveScheme()->Name());
  // An active scheme whose name is not among the built-in ones has nothing to go back to, so the
  // style stays as it is.
  if (!fresh || row < 0 || row >= fresh->CodeCompletion()->Count())
    return;
  FSelectedStyle->Assign(fresh->CodeCompletion()->GetItems(row));
  UpdateToggleCaption();
  ShowStyleEditor();
  FillSample();
}
