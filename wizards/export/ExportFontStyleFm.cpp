/*
 * Builds a widget for choosing a font, its size, style and colour, the alignment and a background
 * colour, and reports edits through the OnChange callback. The constructor creates and wires all
 * controls; most signals lead straight to ControlChange, while the colour buttons first run a
 * picker and store its result. Each colour lives in a field with a small label painted from it, so
 * the setters change both together. SetXLSFontColor switches the font colour button from free
 * colours to palette indexes. The remaining methods let the host hide, show or rearrange buttons
 * to suit its form.
 */
#include "wizards/export/ExportFontStyleFm.h"

#include "exportlib/xls/Outfeed4XLS.h"
#include "wizards/export/ExportXLSColorEditorF.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The parent owns the button, so nothing here deletes it. The object name makes it reachable
// through findChild.
QToolButton *Toggle(QWidget *parent, const char *name, const QString &text, const QString &hint) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  b->setAutoRaise(true);
  return b;
}

} // namespace

TExportFontStyleFrame::TExportFontStyleFrame(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ExportFontStyleFrame"));
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto *laFont = new QLabel(QStringLiteral("Font"), this);
  FcbFont = new QFontComboBox(this);
  FcbFont->setObjectName(QStringLiteral("cbFont"));
  auto *laSize = new QLabel(QStringLiteral("Size"), this);
  FcbSize = new QComboBox(this);
  FcbSize->setObjectName(QStringLiteral("cbSize"));
  // The listed sizes are suggestions: a user can type another value, so the text need not be a
  // number.
  FcbSize->setEditable(true);
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FcbSize->addItem(QString::number(size));
  laFont->setBuddy(FcbFont);
  laSize->setBuddy(FcbSize);
  grid->addWidget(laFont, 0, 0);
  grid->addWidget(FcbFont, 0, 1);
  grid->addWidget(laSize, 0, 2);
  grid->addWidget(FcbSize, 0, 3);

  auto *styles = new QHBoxLayout;
  FshColor = new QLabel(this);
  FshColor->setObjectName(QStringLiteral("shColor"));
  FbuColor = new QToolButton(this);
  FbuColor->setObjectName(QStringLiteral("buColor"));
  FbuColor->setText(QStringLiteral("A"));
  FbuColor->setToolTip(QStringLiteral("Font Color"));
  FbuBold = Toggle(this, "buBold", QStringLiteral("B"), QStringLiteral("Bold"));
  FbuItalic = Toggle(this, "buItalic", QStringLiteral("I"), QStringLiteral("Italic"));
  FbuStrikeout = Toggle(this, "buStrikeout", QStringLiteral("S"), QStringLiteral("Strike Out"));
  const char *underlineNames[4] = {"buUnderline", "buUnderlineDbl", "buUnderlineAccounting",
                                   "buUnderlineAccountingDbl"};
  const char *underlineHints[4] = {"Underline", "Double Underline", "Accounting",
                                   "Double Accounting"};
  const char *underlineTexts[4] = {"U", "UU", "Ua", "UUa"};
  styles->addWidget(FshColor);
  styles->addWidget(FbuColor);
  for (QToolButton *b : {FbuBold, FbuItalic, FbuStrikeout})
    styles->addWidget(b);
  // The position in the arrays is the meaning of a button: 0 is the plain underline, 1 to 3 the
  // extra kinds that ShowExtraUnderlineButtons reveals.
  for (int i = 0; i < 4; ++i) {
    FbuUnderline[i] = Toggle(this, underlineNames[i], QLatin1String(underlineTexts[i]),
                             QLatin1String(underlineHints[i]));
    styles->addWidget(FbuUnderline[i]);
    // One underline at a time, or none.
    connect(FbuUnderline[i], &QToolButton::toggled, this, [this, i](bool on) {
      // Reacts to switching on only. Unchecking the others emits toggled(false), which ends here
      // without further effect, so the handlers do not chase each other. An exclusive QButtonGroup
      // would not let the user switch the last underline off.
      if (on)
        for (int j = 0; j < 4; ++j)
          if (j != i)
            FbuUnderline[j]->setChecked(false);
    });
    // The extra kinds stay hidden until the host asks for them.
    if (i > 0)
      FbuUnderline[i]->hide();
  }
  styles->addSpacing(8);
  FgrAlign = new QButtonGroup(this);
  const char *alignNames[4] = {"buAlignLeft", "buAlignCenter", "buAlignRight", "buAlignJustify"};
  const char *alignHints[4] = {"Left", "Center", "Right", "Justify"};
  const char *alignTexts[4] = {"L", "C", "R", "J"};
  for (int i = 0; i < 4; ++i) {
    FbuAlign[i] =
        Toggle(this, alignNames[i], QLatin1String(alignTexts[i]), QLatin1String(alignHints[i]));
    // The group id equals the array index, 0 for left up to 3 for justify. A button group is
    // exclusive by default, so once the left button is checked below, one stays checked unless
    // SetAlignOptional lifts that.
    FgrAlign->addButton(FbuAlign[i], i);
    styles->addWidget(FbuAlign[i]);
  }
  FbuAlign[0]->setChecked(true);
  styles->addSpacing(8);
  FgrAlignVert = new QButtonGroup(this);
  const char *vertNames[3] = {"buAlignVertTop", "buAlignVertCenter", "buAlignVertBottom"};
  const char *vertHints[3] = {"Top", "Center", "Bottom"};
  const char *vertTexts[3] = {"T", "M", "Bt"};
  for (int i = 0; i < 3; ++i) {
    FbuAlignVert[i] =
        Toggle(this, vertNames[i], QLatin1String(vertTexts[i]), QLatin1String(vertHints[i]));
    FgrAlignVert->addButton(FbuAlignVert[i], i);
    styles->addWidget(FbuAlignVert[i]);
  }
  FbuAlignVert[0]->setChecked(true);
  styles->addStretch(1);
  grid->addLayout(styles, 1, 0, 1, 4);

  auto *background = new QHBoxLayout;
  FchBackground = new QCheckBox(QStringLiteral("Background"), this);
  FchBackground->setObjectName(QStringLiteral("chBackground"));
  FshBackgroundColor = new QLabel(this);
  FshBackgroundColor->setObjectName(QStringLiteral("shBackgroundColor"));
  FbuBackgroundColor = new QToolButton(this);
  FbuBackgroundColor->setObjectName(QStringLiteral("buBackgroundColor"));
  FbuBackgroundColor->setText(QStringLiteral("..."));
  FbuBackgroundColor->setToolTip(QStringLiteral("Background Color"));
  background->addWidget(FchBackground);
  background->addWidget(FshBackgroundColor);
  background->addWidget(FbuBackgroundColor);
  background->addStretch(1);
  grid->addLayout(background, 2, 0, 1, 4);
  grid->setColumnStretch(1, 1);

  // The first painting uses the fields' initial values, and it happens before any signal is
  // connected, so construction does not call OnChange.
  PaintSwatch(FshColor, FFontColor);
  PaintSwatch(FshBackgroundColor, FBackgroundColor);
  UpdateBackgroundControls();

  // The pickers are callable members, so the click handlers run whichever function is assigned at
  // that time.
  PickPaletteColor = [this](int start) { return PickXlsColor(start, this); };
  // A cancelled QColorDialog returns an invalid colour; ok carries that to the caller, which then
  // leaves its colour alone.
  PickColor = [this](const QColor &start, bool &ok) {
    const QColor c = QColorDialog::getColor(start, this);
    ok = c.isValid();
    return c;
  };
  // clicked comes from the user's action and not from setChecked, so a host can set these buttons
  // without causing OnChange. It also follows toggled, so the other underline buttons are already
  // off when OnChange runs.
  for (QToolButton *b : {FbuBold, FbuItalic, FbuStrikeout, FbuUnderline[0], FbuUnderline[1],
                         FbuUnderline[2], FbuUnderline[3], FbuAlign[0], FbuAlign[1], FbuAlign[2],
                         FbuAlign[3], FbuAlignVert[0], FbuAlignVert[1], FbuAlignVert[2]})
    connect(b, &QToolButton::clicked, this, &TExportFontStyleFrame::ControlChange);
  // Unlike clicked, the font and size signals also fire when code changes the value, so filling
  // these two boxes can call OnChange.
  connect(FcbFont, &QFontComboBox::currentFontChanged, this, &TExportFontStyleFrame::ControlChange);
  connect(FcbSize, &QComboBox::currentTextChanged, this, &TExportFontStyleFrame::ControlChange);
  connect(FbuColor, &QToolButton::clicked, this, &TExportFontStyleFrame::buColorClick);
  connect(FbuBackgroundColor, &QToolButton::clicked, this,
          &TExportFontStyleFrame::buBackgroundColorClick);
  // The colour controls are updated before the change is reported, so OnChange sees them in their
  // new state.
  connect(FchBackground, &QCheckBox::toggled, this, [this] {
    UpdateBackgroundControls();
    ControlChange();
  });
}

// name() gives the colour as #rrggbb, so any transparency is lost in the swatch.
void TExportFontStyleFrame::PaintSwatch(QLabel *shape, const QColor &color) {
  shape->setFixedSize(16, 16);
  shape->setStyleSheet(
      QStringLiteral("background-color: %1; border: 1px solid black;").arg(color.name()));
}

// Stores and paints without calling ControlChange; the click handler reports the change itself.
void TExportFontStyleFrame::SetFontColor(const QColor &color) {
  FFontColor = color;
  PaintSwatch(FshColor, color);
}

void TExportFontStyleFrame::SetBackgroundColor(const QColor &color) {
  FBackgroundColor = color;
  PaintSwatch(FshBackgroundColor, color);
}

// Also turns on palette mode, after which buColorClick works with indexes. Nothing in the other
// methods turns it off again.
void TExportFontStyleFrame::SetXLSFontColor(int index) {
  FXLSFontColorMode = true;
  FXLSFontColor = index;
  const TColor c = Outfeed4Xls::XlsColorToColor(Outfeed4Xls::TxlsColor(index));
  // TColor holds red in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
  SetFontColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
}

void TExportFontStyleFrame::ControlChange() {
  if (OnChange)
    OnChange();
}

void TExportFontStyleFrame::buColorClick() {
  if (FXLSFontColorMode) {
    // The palette picker has no separate sign for a cancel. Getting the same index back counts as
    // no edit, and OnChange is not called.
    const int chosen = PickPaletteColor(FXLSFontColor);
    if (chosen == FXLSFontColor)
      return;
    SetXLSFontColor(chosen);
  } else {
    bool ok = false;
    QColor start = FFontColor;
    // Only the local copy is made opaque for the dialog; FFontColor keeps its alpha until a colour
    // is accepted.
    start.setAlpha(255);
    const QColor chosen = PickColor(start, ok);
    if (!ok)
      return;
    SetFontColor(chosen);
  }
  ControlChange();
}

// Uses the free colour picker even when the font colour is in palette mode.
void TExportFontStyleFrame::buBackgroundColorClick() {
  bool ok = false;
  const QColor chosen = PickColor(FBackgroundColor, ok);
  if (!ok)
    return;
  SetBackgroundColor(chosen);
  ControlChange();
}

// Both conditions must hold: with the box unchecked, the button and swatch stay disabled even in
// an enabled frame.
void TExportFontStyleFrame::UpdateBackgroundControls() {
  const bool on = isEnabled() && FchBackground->isChecked();
  FbuBackgroundColor->setEnabled(on);
  FshBackgroundColor->setEnabled(on);
}

void TExportFontStyleFrame::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // isEnabled() is part of that state, so it is worked out again when the frame or a parent widget
  // is enabled or disabled.
  if (event->type() == QEvent::EnabledChange)
    UpdateBackgroundControls();
}

void TExportFontStyleFrame::SetAlignOptional(bool optional) {
  // Without exclusivity a click can uncheck the current button, so that no alignment is chosen.
  FgrAlign->setExclusive(!optional);
}

void TExportFontStyleFrame::HideAlignJustifyButton() {
  // Index 3 is the justify button from the constructor's arrays. Hiding leaves it in the group
  // with its id.
  FbuAlign[3]->hide();
}

void TExportFontStyleFrame::HideAlignVertButtons() {
  for (QToolButton *b : FbuAlignVert)
    b->hide();
}

void TExportFontStyleFrame::HideStrikeoutButton() {
  FbuStrikeout->hide();
}

// Moves the underline and alignment buttons out of the single style row into grid rows 3 and 4,
// below the background row. Adding a widget to a new layout takes it out of the old one, so no
// button appears twice. The colour, bold, italic and strikeout buttons stay in row 1, and hidden
// buttons remain hidden.
void TExportFontStyleFrame::StackButtonRows() {
  auto *grid = qobject_cast<QGridLayout *>(layout());
  if (!grid)
    return;
  auto *underlines = new QHBoxLayout;
  for (QToolButton *b : FbuUnderline)
    underlines->addWidget(b);
  underlines->addStretch(1);
  grid->addLayout(underlines, 3, 0, 1, 4);
  auto *row = new QHBoxLayout;
  for (QToolButton *b : FbuAlign)
    row->addWidget(b);
  row->addSpacing(8);
  for (QToolButton *b : FbuAlignVert)
    row->addWidget(b);
  row->addStretch(1);
  grid->addLayout(row, 4, 0, 1, 4);
}

void TExportFontStyleFrame::ShowExtraUnderlineButtons() {
  // Starts at 1 because the plain underline button was never hidden by the constructor.
  for (int i = 1; i < 4; ++i)
    FbuUnderline[i]->show();
}
