/*
 * Asks for a routine's input values in a dialog with one row per parameter that is not OUT: name,
 * type, Null box and an editor chosen by ParamEditorTraits. FEditControls and FNullControls share
 * the row number, while each editor's Tag property holds the position of its value in
 * FParamValues. Typing unticks Null and ticking Null empties the editor, with FLocked keeping the
 * two from answering each other. A history row can refill the editors. OK passes through done,
 * which checks the rows, then writes the values and adds them to the history. The two spin boxes
 * keep full 64-bit integers and exact decimal digits.
 */
#include "sqlwindows/InputFuncParamsF.h"

#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataview/cxSqlDateEdit.h"
#include "dataview/cxSqlTimeEdit.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/db/DB.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>
#include <memory>

TParamEditorTraits ParamEditorTraits(const TMyParameter &Param) {
  const bool unsignedType = Param.Flags & mypfUnsigned;
  TParamEditorTraits traits;
  // The signed minimum follows from the maximum: 127 gives -128 to 127, and the unsigned flag
  // turns that into 0 to 255.
  auto integer = [&](qint64 signedMax, qint64 unsignedMax) {
    traits.Kind = pekInteger;
    traits.Min = unsignedType ? 0 : -signedMax - 1;
    traits.Max = unsignedType ? unsignedMax : signedMax;
  };
  switch (Param.DataType) {
  case myftTinyInt:
  case myftBoolean: // a TINYINT(1) on the server, which takes its numbers
    integer(127, 255);
    break;
  case myftSmallInt:
    integer(32767, 65535);
    break;
  case myftMediumInt:
    integer(8388607, 16777215);
    break;
  case myftInteger:
    integer(2147483647, 4294967295LL);
    break;
  // No range is set here; CreateEditor leaves the spin box at its widest range when both limits
  // are 0.
  case myftBit:
    traits.Kind = pekInteger;
    break;
  // Typed as text; 20 characters hold both -9223372036854775808 and 18446744073709551615.
  case myftBigInt:
    traits.Kind = pekText;
    traits.MaxLength = 20;
    traits.DoubleWidth = true;
    break;
  case myftFloat:
  case myftDouble:
  case myftDecimal:
    traits.Kind = pekFloat;
    break;
  case myftDate:
    traits.Kind = pekDate;
    break;
  case myftDateTime:
  case myftTimestamp:
    traits.Kind = pekDateTime;
    traits.DoubleWidth = true;
    break;
  case myftTime:
    traits.Kind = pekTime;
    break;
  case myftYear:
    traits.Kind = pekInteger;
    traits.Min = 1901;
    traits.Max = 2155;
    break;
  default:
    traits.Kind = pekText;
    traits.DoubleWidth = true;
    break;
  }
  return traits;
}

// ---------------------------------------------------------------------------
// TIntSpinEdit

TIntSpinEdit::TIntSpinEdit(QWidget *Parent)
    : QAbstractSpinBox(Parent), FMin(std::numeric_limits<qint64>::min()),
      FMax(std::numeric_limits<quint64>::max()) {
  // textEdited fires for typing but not for setText, so values set by code do not report an edit.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Q_EMIT ValueEdited(); });
}

// A leading minus selects the signed reading and anything else the unsigned one, so both
// -9223372036854775808 and 18446744073709551615 are read. Text that is no number, or one beyond 64
// bits, answers false.
bool TIntSpinEdit::Parse(const QString &Text, TWide &Value) {
  const QString t = Text.trimmed();
  bool ok = false;
  if (t.startsWith(u'-'))
    Value = t.toLongLong(&ok);
  else
    Value = t.toULongLong(&ok);
  return ok;
}

QString TIntSpinEdit::Text(TWide Value) {
  return Value < 0 ? QString::number(qint64(Value)) : QString::number(quint64(Value));
}

bool TIntSpinEdit::HasValue() const {
  TWide value = 0;
  return Parse(text(), value) && value >= FMin && value <= FMax;
}

// Text that cannot be read counts as 0 and is then brought into the range, so an empty editor
// limited to 1901 to 2155 answers 1901. Use HasValue to tell a real number from this substitute.
TIntSpinEdit::TWide TIntSpinEdit::WideValue() const {
  TWide value = 0;
  if (!Parse(text(), value))
    value = 0;
  return qBound(FMin, value, FMax);
}

// Numbers above the signed maximum are cut to it; NumberValue is the one that keeps them.
qint64 TIntSpinEdit::Value() const {
  return qint64(qBound(TWide(std::numeric_limits<qint64>::min()), WideValue(),
                       TWide(std::numeric_limits<qint64>::max())));
}

// The variant is unsigned only when the number does not fit a signed 64-bit integer, so 255
// travels as signed and 18446744073709551615 as unsigned.
QVariant TIntSpinEdit::NumberValue() const {
  const TWide value = WideValue();
  if (value > std::numeric_limits<qint64>::max())
    return QVariant::fromValue<qulonglong>(quint64(value));
  return QVariant::fromValue<qlonglong>(qint64(value));
}

void TIntSpinEdit::SetValue(qint64 Value) {
  lineEdit()->setText(Text(qBound(FMin, TWide(Value), FMax)));
}

// Unlike SetValue, this does not clamp: a text that is unreadable or out of range is refused and
// the editor stays as it was.
bool TIntSpinEdit::SetNumberText(const QString &Text) {
  TWide value = 0;
  if (!Parse(Text, value) || value < FMin || value > FMax)
    return false;
  lineEdit()->setText(this->Text(value));
  return true;
}

// Text already in the editor is not adjusted, so set the range before the value.
void TIntSpinEdit::SetRange(qint64 Min, qint64 Max) {
  FMin = Min;
  FMax = Max;
}

// With the range 1901 to 2155, "19" is Intermediate because more digits may bring it in, "1999" is
// Acceptable and "2156" is Invalid. A lone minus is let through only when the range has negative
// numbers.
QValidator::State TIntSpinEdit::validate(QString &Input, int &Pos) const {
  Q_UNUSED(Pos);
  const QString text = Input.trimmed();
  if (text.isEmpty() || (text == QLatin1String("-") && FMin < 0))
    return QValidator::Intermediate;
  TWide value = 0;
  if (!Parse(text, value))
    return QValidator::Invalid;
  if (value >= FMin && value <= FMax)
    return QValidator::Acceptable;
  // A number whose digits may still lead into the range stays editable;
  // one past it is refused.
  if (value > FMax && value > 0)
    return QValidator::Invalid;
  // More digits only move a negative number further down, so one already below the minimum cannot
  // recover.
  if (value < FMin && value < 0)
    return QValidator::Invalid;
  return QValidator::Intermediate;
}

// Moves a readable number to the nearest limit, so "20" becomes 1901 in a year editor; empty or
// unreadable text is left as it is.
void TIntSpinEdit::fixup(QString &Input) const {
  TWide value = 0;
  if (Parse(Input, value))
    Input = Text(qBound(FMin, value, FMax));
}

// The sum is formed in the wide type and then limited, so stepping up from 255 in an unsigned
// TINYINT stays at 255. The signal is sent by hand because setText raises no textEdited, and
// without it a step would leave Null ticked.
void TIntSpinEdit::stepBy(int Steps) {
  lineEdit()->setText(Text(qBound(FMin, WideValue() + Steps, FMax)));
  Q_EMIT ValueEdited();
}

QAbstractSpinBox::StepEnabled TIntSpinEdit::stepEnabled() const {
  StepEnabled enabled = StepNone;
  const TWide value = WideValue();
  if (value < FMax)
    enabled |= StepUpEnabled;
  if (value > FMin)
    enabled |= StepDownEnabled;
  return enabled;
}

// ---------------------------------------------------------------------------
// TNumberSpinEdit

namespace {

// Takes "5", "5.", ".5" and "1e-3", but needs a digit before the exponent.
const QRegularExpression &NumberPattern() {
  static const QRegularExpression re(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  return re;
}

// Two magnitudes of decimal digits, added or the smaller taken from the
// larger.
QString AddDigits(const QString &A, const QString &B) {
  QString out;
  int carry = 0;
  for (qsizetype i = A.size() - 1, j = B.size() - 1; i >= 0 || j >= 0 || carry; --i, --j) {
    const int sum = (i >= 0 ? A[i].digitValue() : 0) + (j >= 0 ? B[j].digitValue() : 0) + carry;
    out.prepend(QChar(u'0' + sum % 10));
    carry = sum / 10;
  }
  return out;
}

// Larger must not be below Smaller, since a borrow left after the first digit is dropped. The
// result keeps the length of Larger: "102" less "7" gives "095", and AddWhole strips the leading
// zero.
QString SubtractDigits(const QString &Larger, const QString &Smaller) {
  QString out;
  int borrow = 0;
  for (qsizetype i = Larger.size() - 1, j = Smaller.size() - 1; i >= 0; --i, --j) {
    int d = Larger[i].digitValue() - (j >= 0 ? Smaller[j].digitValue() : 0) - borrow;
    borrow = d < 0;
    out.prepend(QChar(u'0' + (d + 10) % 10));
  }
  return out;
}

// Padded with zeros to one length, the texts sort in the same order as their numbers.
int CompareDigits(QString A, QString B) {
  const qsizetype n = qMax(A.size(), B.size());
  A = A.rightJustified(n, u'0');
  B = B.rightJustified(n, u'0');
  return A < B ? -1 : A > B ? 1 : 0;
}

// A plain decimal text plus a whole number, every digit kept.
QString AddWhole(const QString &Text, qint64 Steps) {
  QString t = Text.trimmed();
  bool negative = false;
  if (t.startsWith(u'-') || t.startsWith(u'+')) {
    negative = t.startsWith(u'-');
    t.remove(0, 1);
  }
  const qsizetype point = t.indexOf(u'.');
  const QString fraction = point < 0 ? QString() : t.mid(point + 1);
  const QString digits = (point < 0 ? t : t.left(point)) + fraction;
  // One zero per fraction digit lines the step up with the digits: a step of 1 on "0.10" becomes
  // "100".
  const QString step = QString::number(Steps < 0 ? -Steps : Steps) + QString(fraction.size(), u'0');
  QString magnitude;
  // Equal signs add up. Otherwise the smaller magnitude is taken from the larger, and the sign
  // changes only when the step outweighs the number.
  if (negative == (Steps < 0)) {
    magnitude = AddDigits(digits, step);
  } else if (CompareDigits(digits, step) >= 0) {
    magnitude = SubtractDigits(digits, step);
  } else {
    magnitude = SubtractDigits(step, digits);
    negative = !negative;
  }
  magnitude = magnitude.rightJustified(fraction.size() + 1, u'0');
  QString whole = magnitude.left(magnitude.size() - fraction.size());
  while (whole.size() > 1 && whole.startsWith(u'0'))
    whole.remove(0, 1);
  const QString part = magnitude.right(fraction.size());
  // Keeps a minus off zero: "-1.0" plus 1 gives "0.0", not "-0.0".
  if (whole == QLatin1String("0") && part.count(u'0') == part.size())
    negative = false;
  return (negative ? QStringLiteral("-") : QString()) + whole +
         (point < 0 ? QString() : QStringLiteral(".") + part);
}

} // namespace

TNumberSpinEdit::TNumberSpinEdit(QWidget *Parent) : QAbstractSpinBox(Parent) {
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Q_EMIT ValueEdited(); });
  // textChanged also fires for setText, so FLast follows numbers set by code as well as typed
  // ones.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &Text) {
    if (IsNumber(Text))
      FLast = Text.trimmed();
  });
  // Half-typed text such as "1e" goes back to the last number when editing ends, while an empty
  // editor is left alone here.
  connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
    if (!IsNumber(text()) && !text().trimmed().isEmpty())
      lineEdit()->setText(FLast);
  });
}

bool TNumberSpinEdit::IsNumber(const QString &Text) {
  return NumberPattern().match(Text.trimmed()).hasMatch();
}

// While the text is incomplete the last number stands in for it: after typing "1e" the value is
// still "1".
QString TNumberSpinEdit::Value() const {
  return IsNumber(text()) ? text().trimmed() : FLast;
}

void TNumberSpinEdit::SetValue(const QString &Text) {
  lineEdit()->setText(Text.trimmed());
}

QValidator::State TNumberSpinEdit::validate(QString &Input, int &Pos) const {
  Q_UNUSED(Pos);
  if (IsNumber(Input))
    return QValidator::Acceptable;
  // what may still become a number: "-", ".", "1e", "1e-"
  static const QRegularExpression start(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*([eE][+-]?)?\\s*$"));
  return start.match(Input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void TNumberSpinEdit::fixup(QString &Input) const {
  if (!IsNumber(Input))
    Input = FLast;
}

// AddWhole knows no exponents, so "1e3" goes through a double and steps to "1001", while "0.10" is
// stepped as text to "1.10" and keeps its trailing zero.
void TNumberSpinEdit::stepBy(int Steps) {
  const QString value = Value();
  if (value.contains(u'e', Qt::CaseInsensitive))
    SetValue(QString::number(value.toDouble() + Steps, 'g', QLocale::FloatingPointShortest));
  else
    SetValue(AddWhole(value, Steps));
  Q_EMIT ValueEdited();
}

// ---------------------------------------------------------------------------
// TfmInputProcParams

namespace {
constexpr int DateColumn = 0;
// Set on the date column, it keeps the pointer to the row's history item; NullRole marks the value
// cells that stand for NULL.
constexpr int ItemRole = Qt::UserRole;
constexpr int NullRole = Qt::UserRole + 1;
} // namespace

TfmInputProcParams::TfmInputProcParams(const TMyParameters &Params, TParams &ParamValues,
                                       TMetaDatabase *DB, TMyParamObjType ObjType,
                                       const QString &ObjName, TMyParamHistory *History,
                                       QWidget *Owner)
    : TfmDialog(Owner), FParams(Params), FParamValues(ParamValues), FObjType(ObjType),
      FObjName(ObjName), FDB(DB), FHistory(History) {
  setObjectName(QStringLiteral("fmInputProcParams"));
  setWindowTitle(QStringLiteral("Enter parameter values"));

  FsbParams = new QScrollArea(this);
  FsbParams->setObjectName(QStringLiteral("sbParams"));
  FsbParams->setWidgetResizable(true);
  FsbParams->setFrameShape(QFrame::NoFrame);
  FpaParams = new QWidget(FsbParams);
  FpaParams->setObjectName(QStringLiteral("paParams"));
  FsbParams->setWidget(FpaParams);

  auto *paHistory = new QWidget(this);
  paHistory->setObjectName(QStringLiteral("paHistory"));
  auto *historyLayout = new QVBoxLayout(paHistory);
  historyLayout->setContentsMargins(0, 0, 0, 0);
  auto *historyTitle = new QLabel(QStringLiteral("Parameter history"), paHistory);
  historyTitle->setObjectName(QStringLiteral("laHistory"));
  historyLayout->addWidget(historyTitle);
  auto *stack = new QStackedLayout;
  // Both widgets lie on top of each other, and FillHistory raises or lowers the label to choose
  // which one is seen.
  stack->setStackingMode(QStackedLayout::StackAll);
  FtlHistory = new QTreeWidget(paHistory);
  FtlHistory->setObjectName(QStringLiteral("tlHistory"));
  FtlHistory->setRootIsDecorated(false);
  FtlHistory->setSortingEnabled(false);
  FtlHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
  FtlHistory->setMinimumHeight(110);
  connect(FtlHistory, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *row) { TakeHistoryRow(row); });
  auto *aDeleteCurrent = new QAction(QStringLiteral("Delete current item"), FtlHistory);
  aDeleteCurrent->setObjectName(QStringLiteral("aDeleteCurrent"));
  connect(aDeleteCurrent, &QAction::triggered, this, [this] { DeleteCurrentItem(); });
  auto *aDeleteAll = new QAction(QStringLiteral("Delete all items"), FtlHistory);
  aDeleteAll->setObjectName(QStringLiteral("aDeleteAll"));
  connect(aDeleteAll, &QAction::triggered, this, [this] { DeleteAllItems(); });
  FtlHistory->addActions({aDeleteCurrent, aDeleteAll});
  FlaNoHistory = new QLabel(QStringLiteral("No data for parameter history"), paHistory);
  FlaNoHistory->setObjectName(QStringLiteral("laNoHistory"));
  FlaNoHistory->setAlignment(Qt::AlignCenter);
  // Without a filled background the list beneath would show through the label.
  FlaNoHistory->setAutoFillBackground(true);
  FlaNoHistory->setBackgroundRole(QPalette::Base);
  stack->addWidget(FlaNoHistory);
  stack->addWidget(FtlHistory);
  historyLayout->addLayout(stack, 1);

  auto *buOK = new QPushButton(QStringLiteral("OK"), this);
  buOK->setObjectName(QStringLiteral("buOK"));
  buOK->setDefault(true);
  auto *buCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buCancel->setObjectName(QStringLiteral("buCancel"));
  // Both buttons go through done, where the OK result has to pass the checks before the dialog
  // closes.
  connect(buOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(buCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(buOK);
  buttons->addWidget(buCancel);
  buttons->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  // The parameter area must stay the first item: FitRows counts the layout's items from index 1 as
  // everything else.
  layout->addWidget(FsbParams);
  layout->addWidget(paHistory, 1);
  layout->addLayout(buttons);

  // Needs the dialog's layout in place, because it ends in FitRows, which reads margins and
  // minimum sizes from it.
  BuildRows();
  FillHistory();
}

// Must be called before the editor and its Null box are added to their lists, as the row number is
// taken from the current length. The start value is set before the change handler is connected;
// otherwise filling an editor could call EditorChanged for a Null box that is not in the list yet.
QWidget *TfmInputProcParams::CreateEditor(const TMyParameter &Param, const TParam *Value,
                                          int Index) {
  const TParamEditorTraits traits = ParamEditorTraits(Param);
  const bool hasValue = Value && !Value->IsNull();
  const int unit = fontMetrics().averageCharWidth();
  const int width = unit * (traits.DoubleWidth ? 36 : 18);
  QWidget *editor = nullptr;
  // `Index` is the value's place in the list, which holds the OUT
  // parameters too; the editor's row is the one it is given next.
  const int row = int(FEditControls.size());
  auto changed = [this, row] { EditorChanged(row); };
  switch (traits.Kind) {
  case pekInteger: {
    auto *spin = new TIntSpinEdit(FpaParams);
    // Two zero limits mean that the type gave none, so the spin box keeps the range from its
    // constructor.
    if (traits.Min != 0 || traits.Max != 0)
      spin->SetRange(traits.Min, traits.Max);
    // The text is tried first because it keeps unsigned numbers above the signed maximum; a
    // refused text falls back to SetValue, which clamps to the range.
    if (hasValue && !spin->SetNumberText(Value->AsString()))
      spin->SetValue(Value->AsLargeInt());
    connect(spin, &TIntSpinEdit::ValueEdited, this, changed);
    editor = spin;
    break;
  }
  case pekFloat: {
    auto *spin = new TNumberSpinEdit(FpaParams);
    if (hasValue)
      spin->SetValue(Value->AsString());
    connect(spin, &TNumberSpinEdit::ValueEdited, this, changed);
    editor = spin;
    break;
  }
  case pekTime: {
    // The server's TIME is an interval of -838:59:59 to 838:59:59 with the
    // parameter's fraction digits, which a time of day cannot hold.
    auto *edit = new TcxSqlTimeIntervalEdit(FpaParams);
    edit->Properties().SetFracSecondsDigits(qMax(0, Param.DataSize));
    edit->PropertiesChanged();
    edit->SetShowsNull(true);
    if (hasValue) {
      const QVariant v = Value->Value();
      // A QTime is turned into text with milliseconds, the form the interval editor is given for
      // other values too.
      edit->SetValue(edit->Properties().PrepareEditValue(
          v.typeId() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"))
                                         : v.toString()));
    } else {
      edit->SetValue(QVariant());
    }
    connect(edit, &QLineEdit::textEdited, this, changed);
    editor = edit;
    break;
  }
  case pekDate:
  case pekDateTime: {
    // The server's DATE runs from the year 1000 (and its DATETIME and
    // TIMESTAMP keep up to six fraction digits), more than a platform
    // date-time holds: the grid's date editor, with the parameter's digits.
    const bool withTime = traits.Kind == pekDateTime;
    auto *edit = new TcxSqlDateEdit(FpaParams);
    edit->Properties().SetKind(withTime ? ckDateTime : ckDate);
    edit->Properties().SetFracSecondsDigits(withTime ? qMax(0, Param.DataSize) : 0);
    edit->PropertiesChanged();
    if (hasValue) {
      const QVariant v = Value->Value();
      QString text = v.toString();
      if (v.typeId() == QMetaType::QDateTime)
        text = v.toDateTime().toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                : QStringLiteral("yyyy-MM-dd"));
      else if (v.typeId() == QMetaType::QDate)
        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
      // A start value that reads as no date is shown as it stands and marked as modified, so the
      // user sees it and can correct it.
      try {
        edit->SetValue(edit->Core().PrepareEditValue(text));
      } catch (const EConvertError &) {
        edit->setText(text);
        edit->setModified(true);
      }
    }
    edit->OnChange = changed;
    editor = edit;
    break;
  }
  case pekText: {
    auto *edit = new QLineEdit(FpaParams);
    if (traits.MaxLength > 0)
      edit->setMaxLength(traits.MaxLength);
    edit->setText(hasValue ? Value->AsString() : QString());
    // textChanged fires for setText as well as for typing, so this connection has to come after
    // the start value.
    connect(edit, &QLineEdit::textChanged, this, changed);
    editor = edit;
    break;
  }
  }
  editor->setObjectName(QStringLiteral("pedit__%1").arg(Index));
  // WriteValues and the error message in done use this number to find the parameter, as the row
  // number may differ from it.
  editor->setProperty("Tag", Index);
  editor->setMinimumWidth(width);
  return editor;
}

void TfmInputProcParams::BuildRows() {
  auto *grid = new QGridLayout(FpaParams);
  const int s = qMax(8, font().pointSize());
  grid->setContentsMargins(s, s, s, s);
  grid->setHorizontalSpacing(s * 4 / 8 + 4);
  grid->setVerticalSpacing(s * 4 / 8);
  int row = 0;
  for (int i = 0; i < FParams.Count(); ++i) {
    const TMyParameter &param = *FParams.GetItems(i);
    // OUT parameters get no row, so rows and list positions drift apart: with IN, OUT, IN listed
    // in that order, the third parameter sits in row 1 but at position 2.
    if (param.ParamType == myptOut)
      continue;
    // Every row writes into a value of the list; a parameter the caller
    // left out gets one, so that OK has somewhere to put its value.
    TParam *value = FParamValues.FindParam(param.Name);
    if (!value)
      value = FParamValues.CreateParam(ftUnknown, param.Name, ptInput);
    int index = 0;
    // The search ends because the value was either found in this list or just created in it.
    while (FParamValues.Items(index) != value)
      ++index;
    const bool hasValue = !value->IsNull();

    auto *name = new QLabel(param.Name, FpaParams);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *definition = new QLabel(param.TypeDefinition().toLower(), FpaParams);
    QWidget *editor = CreateEditor(param, value, index);
    const int rowIndex = FEditControls.size();
    auto *null =
        new QCheckBox(GetMessageString(QStringLiteral("sNull"), QStringLiteral("Null")), FpaParams);
    null->setObjectName(QStringLiteral("pnull__%1").arg(index));
    null->setProperty("Tag", index);
    // Ticked before the signal is connected, so NullToggled does not run while the row is being
    // built.
    null->setChecked(!hasValue);
    connect(null, &QCheckBox::toggled, this,
            [this, rowIndex](bool on) { NullToggled(rowIndex, on); });
    // The two lists must grow together, because one row number indexes both.
    FEditControls << editor;
    FNullControls << null;
    grid->addWidget(name, row, 0, Qt::AlignVCenter);
    grid->addWidget(definition, row, 1, Qt::AlignVCenter);
    grid->addWidget(null, row, 2, Qt::AlignVCenter);
    grid->addWidget(editor, row, 3);
    // Tab goes from an editor to its Null box and on to the next row's editor.
    if (rowIndex > 0)
      setTabOrder(FNullControls[rowIndex - 1], editor);
    setTabOrder(editor, null);
    ++row;
  }
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
  if (!FEditControls.isEmpty())
    FEditControls.first()->setFocus();

  FitRows();
}

// As large as the rows need, up to 600 pixels for the parameters and what
// the screen holds below the title bar; the scroll area keeps the rows'
// height, so that the rows show whole without a scroll bar while they fit,
// and the history list takes the rest of the dialog's height. The width is
// that of the rows and the dialog's margins, with room for the scroll bar
// when the rows scroll: narrower, a horizontal bar took part of the rows'
// height and cut the last one. Done again when shown: the program's font
// comes after the constructor and makes the rows taller. The dialog takes
// the size its parts need, not that of any new window.
void TfmInputProcParams::FitRows() {
  const int s = qMax(8, font().pointSize());
  auto *box = qobject_cast<QBoxLayout *>(layout());
  const QMargins margins = box ? box->contentsMargins() : QMargins();
  // The history and the buttons at their least, with the gaps and margins.
  int others = margins.top() + margins.bottom();
  for (int i = 1; box && i < box->count(); ++i)
    others += qMax(0, box->spacing()) + box->itemAt(i)->minimumSize().height();
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  // Before the window is shown its frame may not count yet, so the style's own title bar and frame
  // sizes serve as a lower limit.
  const int title = qMax(frameGeometry().height() - height(),
                         style()->pixelMetric(QStyle::PM_TitleBarHeight) + frame);
  const QRect screen =
      this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 4096, 4096);
  const int screenHeight = screen.height() - title;
  const int screenWidth = screen.width() - frame;

  const QSize rows = FpaParams->sizeHint();
  const int border = 2 * FsbParams->frameWidth();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FsbParams);
  // Takes the least of the rows' height, 600 and what the screen leaves after the other parts. The
  // next line then keeps at least a small strip of rows on a low screen.
  int area = qMin(qMin(rows.height(), 600), screenHeight - others - border);
  area = qMax(area, qMin(rows.height(), 4 * s));
  const int needed =
      rows.width() + margins.left() + margins.right() + border + (rows.height() > area ? bar : 0);
  // Keeps the width from 420 to 900, or to the screen if that is narrower: rows needing 300 give
  // 420, and rows needing 1200 on a wide screen give 900.
  const int width = qMin(qMax(needed, 420), qMin(900, screenWidth));
  // The rows are now wider than the dialog and a horizontal bar appears, so the area grows by its
  // height where the screen allows.
  if (needed > width)
    area = qMin(area + bar, qMax(area, screenHeight - others - border));
  area += border;
  FsbParams->setFixedHeight(area);
  // Aims at 220 pixels below the parameters, but not less than the other parts need. With an area
  // of 200 and others at 180 the height is 420, provided the screen and the layout's minimum allow
  // it.
  const int height = qMax(qMin(area + 220, screenHeight),
                          qMax(area + others, box ? box->minimumSize().height() : 0));
  setMinimumSize(qMin(width, 500), qMin(height, 500));
  resize(width, height);
}

void TfmInputProcParams::showEvent(QShowEvent *Event) {
  TfmDialog::showEvent(Event);
  // Fitted on the first show only, so a size the user chose survives hiding and showing again.
  if (!FFitted) {
    FFitted = true;
    FitRows();
  }
}

// Returns under the lock because clearing an editor in NullToggled can signal a change, which
// would untick the box that was just ticked.
void TfmInputProcParams::EditorChanged(int Row) {
  if (FLocked)
    return;
  FLocked = true;
  FNullControls[Row]->setChecked(false);
  FLocked = false;
}

// Ticking empties the editor; unticking leaves it empty for the user to fill.
void TfmInputProcParams::NullToggled(int Row, bool Checked) {
  if (FLocked || !Checked)
    return;
  FLocked = true;
  QWidget *editor = FEditControls[Row];
  // The time editor is itself a QLineEdit, so the plain line edit test has to come after the
  // special editors here, in SetEditorText and in WriteValues.
  if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
    spin->clear();
  else if (auto *time = qobject_cast<TcxSqlTimeIntervalEdit *>(editor))
    time->SetValue(QVariant());
  else if (auto *date = qobject_cast<TcxSqlDateEdit *>(editor))
    date->Clear();
  else if (auto *edit = qobject_cast<QLineEdit *>(editor))
    edit->clear();
  FLocked = false;
}

QString TfmInputProcParams::EditorText(QWidget *Editor) {
  if (auto *edit = qobject_cast<QLineEdit *>(Editor))
    return edit->text();
  if (auto *spin = qobject_cast<QAbstractSpinBox *>(Editor))
    return spin->text();
  return QString();
}

void TfmInputProcParams::SetEditorText(QWidget *Editor, const QString &Text) {
  if (auto *time = qobject_cast<TcxSqlTimeIntervalEdit *>(Editor))
    time->SetValue(time->Properties().PrepareEditValue(Text));
  else if (auto *dateTime = qobject_cast<TcxSqlDateEdit *>(Editor)) {
    // A DATE's earlier sets hold the platform's date-time text
    // ("2024-02-29T00:00:00.000"): its date is the value.
    static const QRegularExpression platformText(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));
    QString text = Text;
    // For a DATE the first ten characters remain, "2024-02-29"; otherwise the T becomes a space,
    // giving "2024-02-29 00:00:00.000".
    if (platformText.match(text).hasMatch())
      text = dateTime->Properties().Kind() == ckDate ? text.left(10) : text.replace(10, 1, u' ');
    // A text that reads as no date and time is shown as it is, for OK to
    // refuse with its reason.
    try {
      dateTime->SetValue(dateTime->Core().PrepareEditValue(text));
    } catch (const EConvertError &) {
      dateTime->setText(Text);
      dateTime->setModified(true);
    }
  } else if (auto *edit = qobject_cast<QLineEdit *>(Editor))
    edit->setText(Text);
  else if (auto *spin = qobject_cast<TIntSpinEdit *>(Editor))
    spin->SetNumberText(Text);
  else if (auto *number = qobject_cast<TNumberSpinEdit *>(Editor))
    number->SetValue(Text);
  else
    throw Exception(QStringLiteral("Unknown ctrl type"));
  // A value taken counts as typed, also when it equals the editor's.
  EditorChanged(int(FEditControls.indexOf(Editor)));
}

// Rebuilds the whole list from the history. Without a history the table stays empty, leaving the
// date column and the label that says there is no data.
void TfmInputProcParams::FillHistory() {
  FtlHistory->clear();
  TParamHistoryTable table;
  if (FHistory)
    table = FHistory->Table(ParamHistoryDBFullName(FDB), FObjName, FParams, FObjType);
  QStringList captions{QStringLiteral("Date")};
  captions << table.ColumnCaptions;
  FtlHistory->setColumnCount(captions.size());
  FtlHistory->setHeaderLabels(captions);
  for (const TParamHistoryRow &r : table.Rows) {
    auto *item = new QTreeWidgetItem(FtlHistory);
    int y, m, d, h, n, sec, ms;
    DecodeDateTime(r.Date, y, m, d, h, n, sec, ms);
    item->setText(DateColumn, QDateTime(QDate(y, m, d), QTime(h, n, sec))
                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The row borrows this pointer from the history, so the list has to be filled again after a
    // deletion.
    item->setData(DateColumn, ItemRole, QVariant::fromValue<void *>(r.Item));
    // Cells start one column to the right, since column 0 is the date.
    for (int c = 0; c < r.Cells.size(); ++c) {
      item->setText(c + 1, r.Cells[c]);
      item->setData(c + 1, NullRole, r.IsNulls[c]);
    }
  }
  FtlHistory->header()->resizeSections(QHeaderView::ResizeToContents);
  FlaNoHistory->setVisible(table.Rows.isEmpty());
  if (!table.Rows.isEmpty())
    FlaNoHistory->lower();
  else
    FlaNoHistory->raise();
}

void TfmInputProcParams::TakeHistoryRow(QTreeWidgetItem *Row) {
  if (!Row)
    return;
  // Column c belongs to editor c - 1, and the loop stops at whichever runs out first, columns or
  // editors.
  for (int c = 1; c < FtlHistory->columnCount() && c - 1 < FEditControls.size(); ++c) {
    // Ticking the box also empties the editor through NullToggled; in the other branch
    // SetEditorText unticks it.
    if (Row->data(c, NullRole).toBool())
      FNullControls[c - 1]->setChecked(true);
    else
      SetEditorText(FEditControls[c - 1], Row->text(c));
  }
}

void TfmInputProcParams::DeleteCurrentItem() {
  QTreeWidgetItem *row = FtlHistory->currentItem();
  if (!row || !FHistory)
    return;
  FHistory->Delete(
      static_cast<TMyParamHistoryItem *>(row->data(DateColumn, ItemRole).value<void *>()));
  // Drops the rows that still point at the deleted item.
  FillHistory();
}

void TfmInputProcParams::DeleteAllItems() {
  if (FHistory)
    FHistory->DeleteAll(ParamHistoryDBFullName(FDB), FObjName, FObjType);
  FillHistory();
}

// Expects rows that done has already checked.
void TfmInputProcParams::WriteValues() {
  for (int row = 0; row < FEditControls.size(); ++row) {
    QWidget *editor = FEditControls[row];
    TParam *value = FParamValues.Items(editor->property("Tag").toInt());
    // The Null box decides before the editor is looked at, so an empty text editor with Null
    // unticked gives an empty string, not NULL.
    if (FNullControls[row]->isChecked())
      value->Clear();
    else if (auto *spin = qobject_cast<TIntSpinEdit *>(editor)) {
      value->SetDataType(ftLargeint);
      value->SetValue(spin->NumberValue());
    }
    else if (auto *number = qobject_cast<TNumberSpinEdit *>(editor))
      value->SetAsString(number->Value());
    else if (auto *time = qobject_cast<TcxSqlTimeIntervalEdit *>(editor)) {
      // as its text, which the routine reads by the parameter's type
      time->ValidateEdit();
      value->SetAsString(time->Properties().FormatTime(time->Time()));
    } else if (auto *dateTime = qobject_cast<TcxSqlDateEdit *>(editor)) {
      // as its text with the parameter's fraction digits
      dateTime->ValidateEdit();
      value->SetAsString(
          dateTime->Properties().Kind() == ckDate
              ? SqlDateToSqlText(dateTime->Date())
              : SqlDateTimeToSqlText(dateTime->Date(), dateTime->Properties().FracSecondsDigits()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor))
      value->SetAsString(edit->text());
  }
}

// Any result but OK skips the checks and closes without writing the editors' values.
void TfmInputProcParams::done(int Result) {
  if (Result == mrOk) {
    // A time beyond the type's range, or a text that reads as no date and
    // time, is refused with its reason; the dialog stays open on it. So is
    // a date editor left empty (or given the zero date, which empties it)
    // without its Null box: it holds no value to send, and the zero date
    // it would read as is no value the user gave.
    for (int row = 0; row < FEditControls.size(); ++row) {
      if (FNullControls[row]->isChecked())
        continue;
      QWidget *editor = FEditControls[row];
      QString error;
      bool valid = true;
      if (auto *time = qobject_cast<TcxSqlTimeIntervalEdit *>(editor))
        valid = time->CheckEdit(error);
      else if (auto *dateTime = qobject_cast<TcxSqlDateEdit *>(editor)) {
        valid = dateTime->CheckEdit(error);
        if (valid) {
          // Takes the typed text into the value first, since the null test looks at the value and
          // not at the text.
          dateTime->ValidateEdit();
          if (dateTime->Value().isNull()) {
            valid = false;
            error =
                QStringLiteral("%1 holds no %2 (an empty text or the zero date): type one, "
                               "or tick Null to give NULL.")
                    .arg(FParamValues.Items(editor->property("Tag").toInt())->Name(),
                         dateTime->Properties().Kind() == ckDate ? QStringLiteral("date")
                                                                 : QStringLiteral("date and time"));
          }
        }
      }
      if (!valid) {
        MessageDlgEx(error, mtError, mbOKButton, 0);
        editor->setFocus();
        // Leaving without the base call keeps the dialog open, with the focus on the first row
        // that failed.
        return;
      }
    }
    // Runs after the whole loop, so a refused row leaves no values half written. The history comes
    // second because it is given FParamValues as just filled.
    WriteValues();
    if (FHistory)
      FHistory->Add(FParamValues, FDB, FObjType, FObjName);
  }
  TfmDialog::done(Result);
}

// Answers true when the caller may go on: at once for a routine without parameters, otherwise when
// the user confirmed with OK. The values then stand in ParamValues.
bool ShowRoutineParamsDialog(const TMyParameters &Params, TParams &ParamValues, TMetaDatabase *DB,
                             TMyParamObjType ObjType, const QString &ObjName) {
  if (Params.Count() == 0)
    return true;
  std::unique_ptr<TfmInputProcParams> form(CreateForm<TfmInputProcParams>(
      Params, ParamValues, DB, ObjType, ObjName, MyParamHistory(), QApplication::activeWindow()));
  return RunModalDialog(form.get()) == mrOk;
}
