// The designer window's "Object Customization" bar: the font name and size,
// Bold, Italic and Underline, and the font, pen and brush colours of the
// selected objects, each change one undo step.

#include "sqlwindows/BaseVDBDF.h"

#include "designer/model/vDBDModel.h"
#include "designer/window/vDBDDesignWindow.h"
#include "foundation/localization/MessageStrings.h"
#include "shell/ActionList.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QToolButton>

namespace {

QColor ToQColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor ToTColor(const QColor &c) {
  return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Columns and parameters have no pen of their own.
bool IsItem(const TvDBDFloatObject *o) {
  return o->ParentObj() != nullptr;
}

QList<TvDBDFloatObject *> SelectionOf(TvDBDCustomModelPage *page) {
  QList<TvDBDFloatObject *> list;
  for (int i = 0; page && i < page->SelectionCount(); ++i)
    list << page->GetSelection(i);
  return list;
}

} // namespace

template <class F> void TfmBaseVDBD::WithGroupUndo(F change) {
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  const QList<TvDBDFloatObject *> selection = SelectionOf(page);
  if (selection.isEmpty())
    return;
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  const bool group = !FModel->UndoBlocked();
  if (group)
    FModel->SetSingleOperation(true);
  try {
    for (TvDBDFloatObject *o : selection) {
      if (group)
        FModel->AddUndoItem(o, false);
      change(o);
    }
  } catch (...) {
    if (group)
      FModel->SetSingleOperation(false);
    throw;
  }
  if (group)
    FModel->SetSingleOperation(false);
  FMain->WindowInvalidate();
  FNavigator->WindowInvalidate();
  UpdateCommands();
  UpdateStyleControls();
}

void TfmBaseVDBD::ToggleFontStyle(int style) {
  const QList<TvDBDFloatObject *> selection = SelectionOf(FModel->CurrentPage());
  if (selection.isEmpty())
    return;
  const auto flag = TFontStyle(style);
  const bool remove = selection.first()->FontStyle().testFlag(flag);
  WithGroupUndo([flag, remove](TvDBDFloatObject *o) {
    TFontStyles styles = o->FontStyle();
    styles.setFlag(flag, !remove);
    o->SetFontStyle(styles);
  });
}

void TfmBaseVDBD::SetSelectionFontName(const QString &name) {
  if (name.trimmed().isEmpty())
    return;
  WithGroupUndo([name](TvDBDFloatObject *o) { o->SetFontName(name); });
}

bool TfmBaseVDBD::SetSelectionFontSize(const QString &text) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  if (text.trimmed().isEmpty() || !ok || size <= 0)
    return false;
  WithGroupUndo([size](TvDBDFloatObject *o) { o->SetFontSize(size); });
  return true;
}

void TfmBaseVDBD::SetSelectionColor(TColorTarget target, const QColor &color) {
  if (!color.isValid())
    return;
  const TColor value = ToTColor(color);
  WithGroupUndo([target, value](TvDBDFloatObject *o) {
    switch (target) {
    case ctFontColor:
      o->SetFontColor(value);
      break;
    case ctPenColor:
      if (!IsItem(o))
        o->SetPenColor(value);
      break;
    case ctBrushColor:
      o->SetBrushColor(value);
      break;
    }
  });
}

void TfmBaseVDBD::ChooseColor(TColorTarget target) {
  const QList<TvDBDFloatObject *> selection = SelectionOf(FModel->CurrentPage());
  if (selection.isEmpty())
    return;
  TvDBDFloatObject *first = selection.first();
  const QColor initial = ToQColor(target == ctFontColor  ? first->FontColor()
                                  : target == ctPenColor ? first->PenColor()
                                                         : first->BrushColor());
  const QColor chosen =
      OnChooseColor ? OnChooseColor(initial) : QColorDialog::getColor(initial, this);
  SetSelectionColor(target, chosen);
}

void TfmBaseVDBD::UpdateStyleControls() {
  if (!FcbFontName)
    return;
  TvDBDCustomModelPage *page = FModel->CurrentPage();
  const QList<TvDBDFloatObject *> selection = SelectionOf(page);
  const bool blocked = FModel->UndoBlocked();
  FModel->SetUndoBlocked(true);
  FUpdatingStyle = true;
  for (QWidget *control : std::as_const(FStyleControls))
    control->setEnabled(!selection.isEmpty());
  bool pen = false;
  for (TvDBDFloatObject *o : selection)
    pen = pen || !IsItem(o);
  FbbPenColor->setEnabled(pen);
  if (!selection.isEmpty()) {
    // The values all selected objects share; empty where they differ.
    QString name = selection.first()->FontName();
    int size = selection.first()->FontSize();
    for (TvDBDFloatObject *o : selection) {
      if (o->FontName() != name)
        name.clear();
      if (o->FontSize() != size)
        size = 0;
    }
    FcbFontName->setEditText(name);
    FcbFontSize->setEditText(size > 0 ? QString::number(size) : QString());
    const TFontStyles styles = selection.first()->FontStyle();
    Action(QStringLiteral("aBold"))->setChecked(styles.testFlag(fsBold));
    Action(QStringLiteral("aItalic"))->setChecked(styles.testFlag(fsItalic));
    Action(QStringLiteral("aUnderline"))->setChecked(styles.testFlag(fsUnderline));
  }
  for (const char *name : {"aBold", "aItalic", "aUnderline"})
    Action(QString::fromLatin1(name))->setEnabled(!selection.isEmpty());
  FUpdatingStyle = false;
  FModel->SetUndoBlocked(blocked);
}

QWidget *TfmBaseVDBD::BuildStyleBar() {
  auto *bar = new QWidget;
  bar->setObjectName(QStringLiteral("tbObjectCustomization"));
  auto *layout = new QHBoxLayout(bar);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  // The "New object" tools first.
  struct Tool {
    const char *Name, *Caption, *Short;
    TDrawingTool Tool;
  };
  for (const Tool &t :
       {Tool{"aSelectTool", "Select", "Select", dtSelect},
        Tool{"aCreateRelation", "Create Relation", "Relation", dtRelation},
        Tool{"aCreateVirtualRelation", "Create Virtual Relation", "Virtual", dtVirtualRelation},
        Tool{"aCreateComment", "Create Comment", "Comment", dtComment}}) {
    QAction *a = ObjectActions()->AddAction(
        QString::fromLatin1(t.Name),
        GetMessageString(QString::fromLatin1(t.Name), QString::fromLatin1(t.Caption)),
        QKeySequence());
    a->setCheckable(true);
    a->setChecked(t.Tool == dtSelect);
    const TDrawingTool tool = t.Tool;
    connect(a, &QAction::triggered, this, [this, tool] { SelectDrawingTool(tool); });
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("bb") + QLatin1String(t.Name + 1));
    button->setDefaultAction(a);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(QString::fromLatin1(t.Short));
    button->setToolTip(a->text());
    layout->addWidget(button);
  }
  layout->addSpacing(12);
  auto *fontName = new QFontComboBox;
  fontName->setObjectName(QStringLiteral("cbFontName"));
  fontName->setEditable(true);
  fontName->setInsertPolicy(QComboBox::NoInsert);
  fontName->setMinimumContentsLength(14);
  FcbFontName = fontName;
  connect(fontName, &QComboBox::textActivated, this, [this](const QString &text) {
    if (!FUpdatingStyle)
      SetSelectionFontName(text);
  });
  FcbFontSize = new QComboBox;
  FcbFontSize->setObjectName(QStringLiteral("cbFontSize"));
  FcbFontSize->setEditable(true);
  FcbFontSize->setInsertPolicy(QComboBox::NoInsert);
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FcbFontSize->addItem(QString::number(size));
  // Only digits can be typed.
  FcbFontSize->lineEdit()->setValidator(new QIntValidator(1, 999, FcbFontSize));
  FcbFontSize->setMinimumContentsLength(3);
  connect(FcbFontSize, &QComboBox::textActivated, this, [this](const QString &text) {
    if (!FUpdatingStyle)
      SetSelectionFontSize(text);
  });
  connect(FcbFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (!FUpdatingStyle && FcbFontSize->isEnabled())
      SetSelectionFontSize(FcbFontSize->currentText());
  });
  layout->addWidget(FcbFontName);
  layout->addWidget(FcbFontSize);
  FStyleControls << FcbFontName << FcbFontSize;
  struct Style {
    const char *Name, *Caption, *Text;
    int Flag;
    QKeySequence Key;
  };
  for (const Style &st :
       {Style{"aBold", "Bold", "B", int(fsBold), QKeySequence::Bold},
        Style{"aItalic", "Italic", "I", int(fsItalic), QKeySequence::Italic},
        Style{"aUnderline", "Underline", "U", int(fsUnderline), QKeySequence::Underline}}) {
    QAction *a = ObjectActions()->AddAction(
        QString::fromLatin1(st.Name),
        GetMessageString(QString::fromLatin1(st.Name), QString::fromLatin1(st.Caption)), st.Key);
    a->setCheckable(true);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    const int flag = st.Flag;
    connect(a, &QAction::triggered, this, [this, flag] {
      if (!FUpdatingStyle)
        ToggleFontStyle(flag);
    });
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("bb") + QLatin1String(st.Name + 1));
    button->setDefaultAction(a);
    button->setText(QString::fromLatin1(st.Text));
    QFont f = button->font();
    f.setBold(flag == int(fsBold));
    f.setItalic(flag == int(fsItalic));
    f.setUnderline(flag == int(fsUnderline));
    button->setFont(f);
    layout->addWidget(button);
  }
  struct Colour {
    const char *Name, *Caption, *Short;
    TColorTarget Target;
  };
  for (const Colour &c : {Colour{"bbFontColor", "Font Color", "Font...", ctFontColor},
                          Colour{"bbPenColor", "Pen Color", "Pen...", ctPenColor},
                          Colour{"bbBrushColor", "Brush Color", "Brush...", ctBrushColor}}) {
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(c.Name));
    button->setText(QString::fromLatin1(c.Short));
    button->setToolTip(
        GetMessageString(QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption)));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const TColorTarget target = c.Target;
    connect(button, &QToolButton::clicked, this, [this, target] { ChooseColor(target); });
    layout->addWidget(button);
    FStyleControls << button;
    if (target == ctPenColor)
      FbbPenColor = button;
  }
  layout->addStretch();
  return bar;
}
