// The data frame's Form View page: the focused record as rows of a name
// label, a type label, a "Null" box and an editor by the field's type.

#include "dataview/BaseDataFm.h"

#include "dataview/FormViewEditors.h"
#include "dataview/cxSqlDateEdit.h"
#include "dataview/cxSqlTimeEdit.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/GridOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace FormViewRules;

namespace {

// Index of the form's sheet in FPages. CreateFormPage fills that sheet, and RefreshNullCheckBoxes
// compares the active page with the same number.
enum { pgForm = 1 };

// Callers read options through a reference with no null test: when there are no application
// settings they get one shared default object instead.
TBaseGridOptions &FormOptions() {
  if (TBaseGridOptions *o = DataFrameGridOptions())
    return *o;
  static TBaseGridOptions defaults;
  return defaults;
}

// These types get the multi-line text editor in CreateEditorForField, a short string as much as a
// memo; IsMemoLike then decides on height and scroll bars.
bool IsStringLike(TFieldType type) {
  return type == ftString || type == ftMemo || type == ftWideString || type == ftOraClob ||
         type == ftWideMemo || type == ftFixedChar || type == ftFixedWideChar;
}

} // namespace

// Makes the empty scroll area only. Its content comes later from BuildFormView, which needs
// FpaForm to exist for the viewport width.
void TBaseDataFrame::CreateFormPage() {
  TTabSheet *page = FPages->Pages(pgForm);
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  FpaForm = new QScrollArea(page);
  FpaForm->setObjectName(QStringLiteral("paForm"));
  // The rows are placed by fixed coordinates, so the panel must keep the size BuildFormView gives
  // it and be scrolled, not stretched to the viewport.
  FpaForm->setWidgetResizable(false);
  FpaForm->setFrameShape(QFrame::NoFrame);
  layout->addWidget(FpaForm);
}

// QFontInfo reports the pixel size of the font really in use, even where the font was set in
// points and QFont::pixelSize() would give -1.
int TBaseDataFrame::FormFontHeight() const {
  return QFontInfo(QApplication::font()).pixelSize();
}

// Prefers the source of the level's data model, then the view's own. The frame's FDS serves a data
// set that has no level, or whose level has no view.
TDataSource *TBaseDataFrame::SourceOfDataSet(TDataSet *DataSet) const {
  if (TDataGridLevel *level = FdgData->LevelOfDataSet(DataSet))
    if (TDataGridTableView *view = level->View())
      return view->DataModel()->DataSource() ? view->DataModel()->DataSource() : view->DataSource();
  return FDS;
}

// The field is looked up by name on each call rather than kept as a pointer, so a box gives null,
// not a stale field, once the data set is closed or the form cleared.
TField *TBaseDataFrame::NullBoxField(const QCheckBox *Box) const {
  if (!FFormDataSet || !FFormDataSet->Active())
    return nullptr;
  return FFormDataSet->FindField(Box->property("FieldName").toString());
}

namespace {

// Puts a date or a time still in its editor into the record; false when the
// text is no value.
template <class Edit> bool EndDateTimeEdits(QWidget *Panel, QString &Error, QWidget *&Refused) {
  // Stops at the first editor that refuses its text. Editors before it have already written to the
  // record by then.
  for (Edit *edit : Panel->findChildren<Edit *>()) {
    // An editor the user has not touched is passed over, so ending the edit does not write values
    // nobody changed.
    if (!edit->isModified() || edit->isReadOnly())
      continue;
    if (!edit->CheckEdit(Error)) {
      Refused = edit;
      return false;
    }
    edit->UpdateRecord();
  }
  return true;
}

// The same for a text typed that has not read as its field's value yet.
bool EndUnreadTexts(QWidget *Panel, QString &Error, QWidget *&Refused) {
  for (TFormFieldBinding *binding : Panel->findChildren<TFormFieldBinding *>()) {
    if (!binding->HoldsUnreadText())
      continue;
    // EditorLeft reports text that does not read as a value by throwing. The message becomes the
    // error that EndFormEdit shows.
    try {
      binding->EditorLeft();
    } catch (const Exception &e) {
      Error = e.Message();
      Refused = binding->Editor();
      // False is returned only with an editor to blame, because the caller sets the focus on it
      // without a test.
      if (Refused)
        return false;
    }
  }
  return true;
}

} // namespace

// True means nothing typed is left outside the record, which includes having no form at all. The
// three steps run in turn and the first refusal ends them, so the user sees one error at a time.
bool TBaseDataFrame::EndFormEdit() {
  if (!FFormPanel)
    return true;
  QString error;
  QWidget *refused = nullptr;
  if (EndDateTimeEdits<TcxDBSqlDateEdit>(FFormPanel, error, refused) &&
      EndDateTimeEdits<TcxDBSqlTimeIntervalEdit>(FFormPanel, error, refused) &&
      EndUnreadTexts(FFormPanel, error, refused))
    return true;
  // Each step sets the refused editor before it returns false, so the pointer is not null here.
  // The focus moves before the message box opens.
  refused->setFocus();
  ShowErrorBox(error);
  return false;
}

// The counterpart of EndFormEdit for giving up an edit: it calls neither CheckEdit nor
// UpdateRecord, so text that is no value raises no message.
void TBaseDataFrame::CancelFormEdit() {
  if (!FFormPanel)
    return;
  for (TcxDBSqlDateEdit *edit : FFormPanel->findChildren<TcxDBSqlDateEdit *>())
    if (edit->isModified())
      edit->RecordChanged();
  for (TcxDBSqlTimeIntervalEdit *edit : FFormPanel->findChildren<TcxDBSqlTimeIntervalEdit *>())
    if (edit->isModified())
      edit->RecordChanged();
  for (TFormFieldBinding *binding : FFormPanel->findChildren<TFormFieldBinding *>())
    binding->DropUnreadText();
}

// Finds the field from the editor's object name, walking up from the inner widget to the direct
// child of the panel. PlaceFieldEditor names editors "ed_" plus the field name, so "ed_PRICE"
// without its first three characters gives "PRICE".
TField *TBaseDataFrame::FormEditorField() const {
  if (!FFormPanel || !FFormDataSet || !FFormDataSet->Active())
    return nullptr;
  // The editor whose menu was opened goes before the focused one, since a right click need not
  // move the focus.
  QWidget *editor = FFormMenuEditor ? FFormMenuEditor.data() : QApplication::focusWidget();
  // A spin edit's text box stands inside its editor.
  for (QWidget *w = editor; w && w != FFormPanel; w = w->parentWidget())
    if (w->parentWidget() == FFormPanel && w->objectName().startsWith(QLatin1String("ed_")))
      return FFormDataSet->FindField(w->objectName().mid(3));
  return nullptr;
}

void TBaseDataFrame::aCopyFormViewExecute() {
  TField *field = FormEditorField();
  // Cleared as soon as the field is known, and before any early return, so that the next command
  // started without the menu goes by the focus again.
  FFormMenuEditor = nullptr;
  if (!field || field->DataSet()->IsEmpty())
    return;
  // Only a blob that cannot be copied as text goes out in blob form. Every other field is copied
  // as text.
  if (IsEditAsBlob(field) && !IsCopyableField(field)) {
    CopyBlobToClipboard(field);
    return;
  }
  QGuiApplication::clipboard()->setText(CopiedFieldText(field));
}

void TBaseDataFrame::aPasteFormViewExecute() {
  TField *field = FormEditorField();
  FFormMenuEditor = nullptr;
  if (!field)
    return;
  TDataSet *ds = field->DataSet();
  const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
  // Blob data on the clipboard counts only for a field edited as a blob. Any other field, or a
  // clipboard without that format, takes the plain text.
  const bool blob = IsEditAsBlob(field) && mime && mime->hasFormat(BlobDataMimeType());
  const QString text = QGuiApplication::clipboard()->text();
  // Edit is called only from a state that is not yet an editing one, so a paste into a record
  // being inserted stays part of that insert.
  if (ds->State() != dsEdit && ds->State() != dsInsert)
    ds->Edit();
  // The record stays in edit state for the user to post or cancel.
  if (blob)
    PasteBlobFromClipboard(field);
  else
    field->SetAsString(text);
}

void TBaseDataFrame::ClearFormView() {
  // The list holds bare pointers to boxes owned by the panel, so it is emptied before the panel is
  // deleted.
  FFields.clear();
  FFormDataSet = nullptr;
  if (FFormPanel) {
    // takeWidget hands ownership back from the scroll area, which makes the delete that follows
    // the only one.
    FpaForm->takeWidget();
    delete FFormPanel;
    FFormPanel = nullptr;
  }
}

// Builds the form anew each time. With no data set, or a closed one, the old form is still removed
// and the page stays empty.
void TBaseDataFrame::BuildFormView(TDataSet *DataSet) {
  ClearFormView();
  if (!DataSet || !DataSet->Active())
    return;
  FFormDataSet = DataSet;
  FFormPanel = new QWidget();
  FFormPanel->setObjectName(QStringLiteral("paFormPanel"));
  QFont font = QApplication::font();
  font.setBold(false);
  FFormPanel->setFont(font);
  // The height of 10 is only a start. The real height is known after the loop, when top has passed
  // the last editor.
  FFormPanel->resize(FpaForm->viewport()->width(), 10);
  // Running y position of the rows. Only PlaceFieldEditor advances it, so a field AcceptField
  // turns down leaves no gap.
  int top = FirstTop;
  const int count = DataSet->FieldCount();
  for (int i = 0; i < count; ++i) {
    TField *field = DataSet->Fields()->Fields(i);
    if (AcceptField(field, i, count))
      CreateFieldEditor(field, top, FindTableColumnItem(field));
  }
  FFormPanel->resize(FFormPanel->width(), top + RowGap);
  FpaForm->setWidget(FFormPanel);
  RefreshNullCheckBoxes();
}

// A Boolean field has no label or Null box, as its check box carries the field name itself. The
// editor must come last: the label and the box take Top by value, and PlaceFieldEditor moves it on
// to the next row.
void TBaseDataFrame::CreateFieldEditor(TField *Field, int &Top, TMetaItem *TableItem) {
  if (Field->DataType() != ftBoolean) {
    CreateFieldLabel(Field->FieldName(), IsEditAsBlob(Field), TableItem, Top);
    CreateNullCheckBox(Field, TableItem, Top);
  }
  PlaceFieldEditor(Field, TableItem, Top);
}

void TBaseDataFrame::CreateFieldLabel(const QString &Caption, bool IsBlob, TMetaItem *TableItem,
                                      int Top) {
  Q_UNUSED(IsBlob);
  auto *label = new QLabel(Caption, FFormPanel);
  label->setObjectName(QStringLiteral("lbName_") + Caption);
  QFont bold = FFormPanel->font();
  bold.setBold(true);
  label->setFont(bold);
  label->adjustSize();
  label->move(LabelLeft, Top);
  // A name too long for the column is cut with an ellipsis, and the tooltip keeps it in full.
  if (label->width() > LabelMaxWidth) {
    label->setToolTip(Caption);
    label->setText(label->fontMetrics().elidedText(Caption, Qt::ElideRight, LabelMaxWidth));
    label->resize(LabelMaxWidth, label->height());
  }
  const int half = FormFontHeight() / 2;
  if (!TableItem || label->width() >= LabelMaxWidth + half)
    return;
  // The type label gets what the name leaves of the label column. Were LabelMaxWidth 150, a name
  // 60 wide with a font 12 high would leave 150 - 60 - 6 = 84. With nothing left, no type is
  // shown.
  const int room = LabelMaxWidth - label->width() - half;
  if (room <= 0)
    return;
  auto *type = new QLabel(GetFieldTypeText(TableItem), FFormPanel);
  type->setObjectName(QStringLiteral("lbType_") + Caption);
  QPalette pal = type->palette();
  // Borrows the disabled text colour for a dimmer look while the label itself stays enabled.
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Disabled, QPalette::WindowText));
  type->setPalette(pal);
  type->move(label->x() + label->width() + half, Top);
  type->resize(room, label->height());
}

QCheckBox *TBaseDataFrame::CreateNullCheckBox(TField *Field, TMetaItem *TableItem, int Top) {
  Q_UNUSED(TableItem);
  if (!Field)
    return nullptr;
  auto *box =
      new QCheckBox(GetMessageString(QStringLiteral("sNull"), QStringLiteral("Null")), FFormPanel);
  box->setObjectName(QStringLiteral("cbNull_") + Field->FieldName());
  box->setGeometry(NullBoxLeft, Top, NullBoxWidth, NullBoxHeight);
  box->setCursor(Qt::PointingHandCursor);
  // NullBoxField reads this property to find the field again.
  box->setProperty("FieldName", Field->FieldName());
  TDataSet *ds = Field->DataSet();
  box->setEnabled(ds && ds->CanModify() && !Field->ReadOnly() && !IsReadOnlyDataSet(ds));
  // Set before the connect below, so showing the starting state does not count as a click.
  box->setChecked(Field->IsNull());
  // The toggled signal also comes from setChecked in code, hence the FNullBoxesLocked test in the
  // handler. Exceptions are caught here because they must not pass through Qt's signal delivery.
  connect(box, &QCheckBox::toggled, this, [this, box] {
    try {
      NullCheckBoxClick(box);
    } catch (...) {
      ShowException(std::current_exception());
    }
  });
  FFields.append({Field->FieldName(), box});
  return box;
}

// Carries the user's tick into the record: ticked clears the field, unticked gives a NULL field a
// neutral value. The record is left in edit state.
void TBaseDataFrame::NullCheckBoxClick(QCheckBox *Box) {
  TField *field = NullBoxField(Box);
  if (FNullBoxesLocked || !field || !Box->isEnabled())
    return;
  // The editors show the record again while it changes: the boxes keep
  // the user's choice meanwhile.
  const bool ticked = Box->isChecked();
  FNullBoxesLocked = true;
  // The guard opens the lock again even when Edit or a field assignment throws; otherwise the
  // boxes would stay dead.
  const auto unlock = qScopeGuard([&] { FNullBoxesLocked = false; });
  TDataSet *ds = field->DataSet();
  if (ds->State() != dsEdit && ds->State() != dsInsert)
    ds->Edit();
  if (ticked) {
    field->Clear();
  } else if (field->IsNull()) {
    // A field that already has a value keeps it. Where there is no neutral value for the type, the
    // field stays NULL although the box is unticked.
    const QVariant value = NeutralValue(field);
    if (value.isValid())
      field->SetAsVariant(value);
  }
  QPalette pal = Box->palette();
  pal.setColor(QPalette::WindowText, ticked ? GridColors().NullValuesFont : GridColors().Text);
  Box->setPalette(pal);
  NullCheckBoxToggled(Box, field);
}

void TBaseDataFrame::RefreshNullCheckBoxes() {
  if (FPages->ActivePageIndex() != pgForm)
    return;
  // Without the lock each setChecked that changes a box would run NullCheckBoxClick and put the
  // data set into edit state.
  FNullBoxesLocked = true;
  for (const auto &[name, box] : std::as_const(FFields)) {
    // A box that cannot be changed (a read-only field or data set) still
    // tells a NULL from an empty value.
    TField *field = NullBoxField(box);
    box->setChecked(field && field->IsNull());
  }
  FNullBoxesLocked = false;
}

// Chooses the widget by field type and ties it to the field with a binding made of two functions:
// one shows the field in the editor, the other stores the editor in the field. FullWidth tells
// PlaceFieldEditor whether the editor may stretch across the panel. The blob button has no
// binding.
QWidget *TBaseDataFrame::CreateEditorForField(TField *Field, TMetaItem *TableItem,
                                              bool &FullWidth) {
  Q_UNUSED(TableItem);
  TDataSet *ds = Field->DataSet();
  TDataSource *source = SourceOfDataSet(ds);
  const bool readOnly = IsReadOnlyDataSet(ds) || Field->ReadOnly();
  const TBaseGridOptions &o = FormOptions();
  const int h = FormFontHeight();
  const TFieldType type = Field->DataType();
  FullWidth = false;
  TFormFieldBinding *binding = nullptr;
  QWidget *editor = nullptr;
  // The text a read-only editor shows: the value's, as the owner gives it
  // (an editor that writes back holds the value itself).
  auto shownText = [this, readOnly](TField *f) {
    if (!f || f->IsNull())
      return QString();
    QString text = f->AsString();
    if (readOnly && FOnFieldText)
      FOnFieldText(f, text);
    return text;
  };
  // A step of a binding, its error shown. A number typed goes into the
  // field as it comes to read as one ("-" before its digits does not yet);
  // the editor left tells one that never did.
  auto guarded = [this](TFormFieldBinding *b, void (TFormFieldBinding::*step)()) {
    // The lambda holds the step as a member pointer. The connections below name the binding as
    // their context, so they end with it and the pointer inside is not used afterwards.
    return [this, b, step] {
      try {
        (b->*step)();
      } catch (...) {
        ShowException(std::current_exception());
      }
    };
  };
  if (IsStringLike(type)) {
    auto *memo = new QPlainTextEdit(FFormPanel);
    const bool memoLike = IsMemoLike(Field);
    const bool wrap = memoLike ? o.FormColMemoWordWrap() : o.FormColStringWordWrap();
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    if (memoLike && o.FVBigMemo()) {
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      // Wrapped lines are never wider than the box, so the horizontal bar is needed only without
      // wrapping.
      memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
      memo->setFixedHeight(BigMemoHeight(h, qMax(1, o.FVMemoLines())));
    } else {
      // Both bars are off in a small memo. RefreshFormViewOptions later tells small memos from big
      // ones by this vertical policy.
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setFixedHeight(MemoHeight(h));
    }
    // Tab goes on to the next field, as from every other editor of the form.
    memo->setTabChangesFocus(true);
    memo->setReadOnly(readOnly);
    binding = new TFormFieldBinding(
        memo, source, Field->FieldName(),
        [memo, shownText](TField *f) { memo->setPlainText(shownText(f)); },
        [memo](TField *f) {
          // toPlainText parts lines with a bare line feed, so the field's present text goes along
          // as the model for the line breaks.
          f->SetAsString(MemoTextWithBreaksOf(memo->toPlainText(), f->AsString()));
        });
    connect(memo, &QPlainTextEdit::textChanged, binding,
            guarded(binding, &TFormFieldBinding::EditorChanged));
    editor = memo;
    FullWidth = true;
  } else if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat ||
             type == ftBCD || type == ftAutoInc || type == ftLargeint) {
    auto *spin = new TDataGridSpinEdit(FFormPanel);
    spin->SetFloatValues(type == ftFloat || type == ftBCD);
    spin->SetWidestText(WidestValueText(Field));
    spin->setReadOnly(readOnly);
    binding = new TFormFieldBinding(
        spin, source, Field->FieldName(),
        [spin](TField *f) {
          // A 64-bit number as its field writes it (a BIT column's bits
          // unsigned).
          spin->SetValue(!f || f->IsNull()                         ? QVariant()
                         : dynamic_cast<const TLargeintField *>(f) ? QVariant(f->AsString())
                                                                   : f->AsVariant());
        },
        [spin](TField *f) {
          // An emptied spin edit has no valid value and stores NULL, not 0.
          const QVariant v = spin->Value();
          if (v.isValid())
            f->SetAsVariant(v);
          else
            f->Clear();
        });
    // Typing and the spin buttons both change the text.
    connect(spin->TextEdit(), &QLineEdit::textChanged, binding,
            guarded(binding, &TFormFieldBinding::EditorTyped));
    connect(spin, &QAbstractSpinBox::editingFinished, binding,
            guarded(binding, &TFormFieldBinding::EditorLeft));
    editor = spin;
  } else if (type == ftBoolean) {
    auto *check = new QCheckBox(Field->FieldName(), FFormPanel);
    check->setFixedHeight(10 + h);
    check->setEnabled(!readOnly);
    // NULL and False look the same here, both unticked.
    binding = new TFormFieldBinding(
        check, source, Field->FieldName(),
        [check](TField *f) { check->setChecked(f && !f->IsNull() && f->AsBoolean()); },
        [check](TField *f) { f->SetAsBoolean(check->isChecked()); });
    // The clicked signal comes from the user and not from setChecked, so showing another record
    // does not write to the field.
    connect(check, &QCheckBox::clicked, binding,
            guarded(binding, &TFormFieldBinding::EditorChanged));
    editor = check;
    FullWidth = true;
  } else if (type == ftBytes || type == ftVarBytes || type == ftBlob || type == ftFmtMemo ||
             type == ftOraBlob || type == ftGraphic) {
    // The value is edited on the Blob View page.
    auto *button = new QPushButton(QStringLiteral("(BLOB)"), FFormPanel);
    const QString name = Field->FieldName();
    // Captures the name and not the field, since the button looks nothing up until it is pressed.
    connect(button, &QPushButton::clicked, this, [this, name] { EditBlob(name); });
    editor = button;
  } else {
    auto *edit = new QLineEdit(FFormPanel);
    // Leaves two characters beyond the digits: a precision of 10 allows 12.
    if (auto *bcd = dynamic_cast<TFMTBCDField *>(Field); bcd && bcd->Precision() > 0)
      edit->setMaxLength(bcd->Precision() + 2);
    if (const QString widest = WidestValueText(Field); !widest.isEmpty())
      edit->setMinimumWidth(LineEditWidthFor(edit, widest));
    edit->setReadOnly(readOnly);
    binding = new TFormFieldBinding(
        edit, source, Field->FieldName(),
        [edit, shownText](TField *f) { edit->setText(shownText(f)); },
        [edit](TField *f) { f->SetAsString(edit->text()); });
    // Unlike textChanged, textEdited is silent on setText, so showing a record is not taken for
    // typing.
    connect(edit, &QLineEdit::textEdited, binding,
            guarded(binding, &TFormFieldBinding::EditorTyped));
    connect(edit, &QLineEdit::editingFinished, binding,
            guarded(binding, &TFormFieldBinding::EditorLeft));
    editor = edit;
    FullWidth = type == ftGuid;
  }
  if (binding) {
    const QString name = Field->FieldName();
    // Keeps the Null box in step with values typed in the editor. While the lock is on, a click on
    // a box or a refresh is under way and sets the boxes itself.
    binding->OnValueChanged = [this, name](TField *f) {
      if (FNullBoxesLocked)
        return;
      for (const auto &[boxName, box] : std::as_const(FFields))
        if (boxName == name && NullBoxField(box) == f) {
          // Locked so that the box following the value does not act as a click and change the
          // field in turn.
          FNullBoxesLocked = true;
          box->setChecked(f->IsNull());
          FNullBoxesLocked = false;
        }
    };
  }
  return editor;
}

void TBaseDataFrame::PlaceFieldEditor(TField *Field, TMetaItem *TableItem, int &Top) {
  bool fullWidth = false;
  QWidget *editor = CreateEditorForField(Field, TableItem, fullWidth);
  if (!editor)
    return;
  editor->setObjectName(QStringLiteral("ed_") + Field->FieldName());
  editor->setParent(FFormPanel);
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint &pos) {
    // Remembered because the focus may be elsewhere when the menu command runs; copy and paste
    // reset it.
    FFormMenuEditor = editor;
    FFormViewMenu->popup(editor->mapToGlobal(pos));
  });
  const int h = FormFontHeight();
  const int scroll = FpaForm->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int panelWidth = FpaForm->viewport()->width();
  const bool ownLine =
      IsMemoLike(Field) && FormOptions().FVBigMemo() && qobject_cast<QPlainTextEdit *>(editor);
  int left = EditorLeft;
  int top = Top;
  int width;
  if (ownLine) {
    left = LabelLeft;
    // Puts a big memo below its label. With a font height of 13 the step is (273 + 5) / 11 = 25
    // pixels.
    top = Top + (h * 21 + 5) / 11;
    width = panelWidth - left - scroll - 7;
  } else if (fullWidth && panelWidth >= scroll + left + 157) {
    // The condition leaves at least 150 pixels here: a panel exactly scroll + left + 157 wide
    // gives 157 - 7 = 150. Room for the vertical scroll bar is kept whether it shows or not.
    width = panelWidth - left - scroll - 7;
  } else {
    width = qobject_cast<QCheckBox *>(editor) ? 154 : 150;
    // An editor that needs more (a date and time with fractions, the widest
    // number of its column) is not cut.
    width = std::min(std::max({width, editor->sizeHint().width(), editor->minimumWidth()}),
                     std::max(150, panelWidth - left - scroll - 7));
  }
  // Memos and check boxes had a fixed height set, which shows up as their minimum height. The
  // others go by their size hint.
  const int height =
      editor->minimumHeight() > 0 ? editor->minimumHeight() : editor->sizeHint().height();
  editor->setGeometry(left, top, qMax(width, 20), height);
  Top = top + height + RowGap;
}

// Applies changed word wrap options to the memos in place, without rebuilding the form.
void TBaseDataFrame::RefreshFormViewOptions() {
  if (!FFormPanel)
    return;
  const TBaseGridOptions &o = FormOptions();
  bool asked = false;
  for (QPlainTextEdit *memo : FFormPanel->findChildren<QPlainTextEdit *>()) {
    auto *binding = memo->findChild<TFormFieldBinding *>();
    TField *field = binding ? binding->Field() : nullptr;
    if (!field)
      continue;
    const bool memoLike = IsMemoLike(field);
    const bool wrap = memoLike ? o.FormColMemoWordWrap() : o.FormColStringWordWrap();
    const auto mode = wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    // A memo already in the right mode is skipped before the question, so the user is asked only
    // when something will change.
    if (memo->lineWrapMode() == mode)
      continue;
    TDataSet *ds = field->DataSet();
    // Asked once for the whole pass, and before the first memo is altered. Cancel therefore leaves
    // this memo and those after it as they were.
    if (!asked && ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
      asked = true;
      const int answer = ConfirmYesNoCancel(GetMessageString(
          QStringLiteral("sConfirmPostRecord"),
          QStringLiteral("To apply option changes you have to post data in the editing "
                         "record.\r\nDo you want to post the record? Click 'No' to discard "
                         "changes.")));
      if (answer == mrCancel)
        return;
      if (answer == mrYes)
        ds->Post();
      else
        ds->Cancel();
    }
    // Big memos only: a small one has its vertical bar switched off and must keep both off.
    if (memoLike && memo->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
      memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    memo->setLineWrapMode(mode);
  }
}
