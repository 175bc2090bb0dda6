// The MySQL data frame's value side: the editors of the SQL date, time and
// interval fields and of ENUM and SET columns, the display formats of the
// MySQL field classes, and the red marking of dates that are no dates.

#include "dataview/MyDataFm.h"

#include "dataview/FormViewEditors.h"
#include "dataview/GridItemRules.h"
#include "dataview/GridRules.h"
#include "dataview/MyBlobFm.h"
#include "dataview/SetToUnixTimeF.h"
#include "dataview/cxSqlDateEdit.h"
#include "dataview/cxSqlTimeEdit.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/GridOptions.h"
#include "appcore/MyServer.h"
#include "appcore/ToolOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "sqllang/SqlTextRoutines.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTime.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "shell/ActionList.h"
#include "shell/MissingWindows.h"
#include "platform/ui/ReadableColour.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <cmath>
#include <memory>

namespace {

// The caller gets a reference, never a null. With no application grid options in place, one
// default object stands in; it is created on first use and lives until the program ends, so the
// formats below need no null checks.
TBaseGridOptions &Options() {
  if (TBaseGridOptions *o = DataFrameGridOptions())
    return *o;
  static TBaseGridOptions defaults;
  return defaults;
}

// Display width in characters for a format, with a floor of 15. A format of 10 characters or an
// empty one gives 15, and one of 19 gives 19.
int WidthOf(const QString &Format) {
  return std::max(int(Format.size()), 15);
}

// The interval's format without a grid time format: the system's long time
// without its AM/PM part, and the fraction digits of the field.
QString IntervalFormat(int FractionDigits) {
  // A time format set in the grid options is returned as it stands, without fraction digits added.
  // Only the system fallback below is adapted to the field.
  QString format = Options().TimeFormat();
  if (format.isEmpty()) {
    format = FormatSettings.LongTimeFormat;
    if (!FormatSettings.TimeAMString.isEmpty()) {
      const int at = format.indexOf(QLatin1String("AMPM"), 0, Qt::CaseInsensitive);
      if (at >= 0)
        format.remove(at, 4);
      format = format.trimmed();
    }
    // The dot counts as one character, hence the plus one: 3 fraction digits take 4 characters,
    // ".zzz". The cap of 7 stops at six digits, so 6 or more give ".zzzzzz", and 0 adds nothing,
    // not even the dot.
    if (FractionDigits > 0)
      format += QStringLiteral(".zzzzzz").left(std::min(FractionDigits + 1, 7));
  }
  return format;
}

} // namespace

// ---------------------------------------------------------------------------
// Table columns

TMyTable *TMyDataFrame::ColumnsTable() {
  // Finds the metadata of the frame's table, or returns nullptr when there is no database, no
  // table name or no active connection. Callers must treat nullptr as "nothing known about the
  // columns" and go on without it.
  TMyDatabase *db = MyDatabase();
  if (!db || FTableName.isEmpty() || !db->Active())
    return nullptr;
  try {
    TMyTable *table = db->Tables()->FindByName(FTableName);
    // The table list is loaded only if it never was. A name missing from a list already refreshed
    // is taken as unknown at once, so repeated calls for such a name do not reload the list each
    // time.
    if (!table && !db->Tables()->Refreshed()) {
      db->Tables()->Refresh();
      table = db->Tables()->FindByName(FTableName);
    }
    // The columns are loaded on the first use of the table. A caller that only asks for one column
    // can therefore set off this refresh, and a failure in it ends in the catch below.
    if (table && !table->Refreshed())
      table->Refresh();
    return table;
  } catch (const Exception &) {
    // Without the table's columns the fields keep the plain editors.
    return nullptr;
  }
}

// The match is by field name alone. A computed or renamed field whose name is no column of the
// table gives nullptr, and the callers then fall back to the behaviour of the base class.
TMyField *TMyDataFrame::TableColumn(const TField *Field) {
  if (!Field)
    return nullptr;
  TMyTable *table = ColumnsTable();
  return table ? table->Fields()->FindByName(Field->FieldName()) : nullptr;
}

QStringList TMyDataFrame::EnumSetValues(const TField *Field) {
  TMyField *column = TableColumn(Field);
  if (!column || !IsEnumOrSetFieldType(column->FieldType()))
    return {};
  // The member list is parsed from the type's text. The text as the server states it comes first;
  // when that is empty, type name and dimension are joined to give the parser the same kind of
  // text.
  return GridItemRules::EnumSetValues(column->TypeAsIs().isEmpty()
                                          ? column->TypeAsString() + column->GetDimension()
                                          : column->TypeAsIs());
}

// ---------------------------------------------------------------------------
// Formats

namespace {

// The column's length: the descriptor's, else the one its type declares
// ("bit(64)"); a table's own descriptors leave the length of numbers unset.
int DeclaredLength(const TFieldDesc *desc) {
  // A descriptor length above 0 wins over the type text. Otherwise "bigint(20)" gives 20 from
  // between the brackets, and a type without brackets gives 0. For "decimal(10,2)" the part "10,2"
  // is no integer, so toInt gives 0; this is why the caller checks Precision for decimals.
  if (desc->Length > 0)
    return desc->Length;
  const qsizetype open = desc->TypeName.indexOf(QLatin1Char('('));
  if (open < 0)
    return 0;
  const qsizetype close = desc->TypeName.indexOf(QLatin1Char(')'), open);
  return close < 0 ? 0 : desc->TypeName.mid(open + 1, close - open - 1).toInt();
}

} // namespace

// The base class sets its formats first, and the branches then override them by field class. Where
// a field formats its own text, the grid's format text is cleared, so that the value is not
// formatted a second time.
void TMyDataFrame::SetFieldDisplayFormat(TField *Field) {
  TZThreadedDataFrame::SetFieldDisplayFormat(Field);
  if (!Field)
    return;
  const TBaseGridOptions &o = Options();
  // With text fields hidden by the options, a string field longer than 254 is narrowed to 25
  // characters at most. A field that is already narrower keeps its width.
  if (auto *s = dynamic_cast<TStringField *>(Field); s && s->Size() > 254 && !o.ShowTextFields())
    Field->SetDisplayWidth(std::min(Field->DisplayWidth(), 25));
  if (auto *time = dynamic_cast<TZMySqlTimeStringField *>(Field)) {
    const QString format =
        o.TimeFormat().isEmpty() ? FormatSettings.LongTimeFormat : o.TimeFormat();
    time->SetDisplayFormat(format);
    Field->SetDisplayWidth(WidthOf(format));
  } else if (auto *dt = dynamic_cast<TZMySqlDateTimeField *>(Field)) {
    // The field formats its own text.
    QString format = Field->DataType() == ftDate   ? o.DateFormat()
                     : Field->DataType() == ftTime ? o.TimeFormat()
                                                   : o.DateTimeFormat();
    // Only a date with time falls back to the system formats here. A DATE or TIME without a grid
    // format passes the empty format on to the field and gets the minimum width of 15.
    if (format.isEmpty() && Field->DataType() == ftDateTime)
      format = FormatSettings.ShortDateFormat + QLatin1Char(' ') + FormatSettings.LongTimeFormat;
    dt->SetDisplayFormat(format);
    SetFieldFormatText(Field, QString());
    Field->SetDisplayWidth(WidthOf(format));
  } else if (auto *i = dynamic_cast<TZMySqlIntegerField *>(Field); i && i->IsYear()) {
    // A year is a number by type only. Clearing the format keeps a grouping number format from
    // showing 2024 with a thousands separator.
    SetFieldFormatText(Field, QString());
  } else if (dynamic_cast<TZLargeintField *>(Field) || dynamic_cast<TFMTBCDField *>(Field)) {
    // Numbers of more than 18 digits read as identifiers, not amounts: no
    // digit grouping. An unsigned BIGINT arrives as an exact decimal.
    if (auto *q = dynamic_cast<TZMySqlQuery *>(Field->DataSet()))
      if (const TFieldDesc *desc = q->FieldDescOf(Field)) {
        const bool bigint = desc->TypeName.startsWith(QLatin1String("bigint"), Qt::CaseInsensitive);
        // Two ways for a large integer field to count as too long: a declared length above 18, or
        // a decimal type with a precision above 18. A "bigint(20)" column has length 20 and loses
        // the format; an "int(10)" column keeps it.
        const bool large =
            dynamic_cast<TZLargeintField *>(Field) &&
            (DeclaredLength(desc) > 18 ||
             (desc->TypeName.startsWith(QLatin1String("decimal"), Qt::CaseInsensitive) &&
              desc->Precision > 18));
        // An exact decimal field loses its format only when its type is bigint. A real DECIMAL
        // column held in such a field keeps the amount format, whatever its precision.
        if (large || (bigint && dynamic_cast<TFMTBCDField *>(Field)))
          SetFieldFormatText(Field, QString());
      }
  } else if (auto *sd = dynamic_cast<TSqlDateTimeField *>(Field)) {
    QString format;
    int width;
    // The date and the interval class both derive from TSqlDateTimeField, so they are asked for
    // first. What reaches the last branch holds a date together with a time.
    if (dynamic_cast<TSqlDateField *>(Field)) {
      format = o.DateFormat();
      width = WidthOf(format);
    } else if (dynamic_cast<TSqlTimeIntervalField *>(Field)) {
      format = IntervalFormat(Field->Size());
      width = WidthOf(format);
    } else {
      format = o.DateTimeFormat();
      width = format.size() < 16 ? 15 : int(format.size());
    }
    sd->SetDisplayFormat(format);
    SetFieldFormatText(Field, QString());
    Field->SetDisplayWidth(width);
  }
}

// ---------------------------------------------------------------------------
// Editors

TDataGridEditorKind TMyDataFrame::GetEditPropertiesClass(TField *Field) {
  // The base class proposes an editor, and the tests below replace it where the field's class or
  // the table's column says more. A null field keeps the base's answer.
  TDataGridEditorKind kind = TZThreadedDataFrame::GetEditPropertiesClass(Field);
  if (!Field)
    return kind;
  // ENUM and SET values arrive as strings, so the table's column has to tell them from plain text.
  // The cheap tests come first because TableColumn may load metadata. A SET takes a check list, as
  // it can hold several members at once, and an ENUM a combo box.
  if ((Field->DataType() == ftString || Field->DataType() == ftWideString) &&
      !FTableName.isEmpty() && !dynamic_cast<TZMySqlTimeStringField *>(Field))
    if (TMyField *column = TableColumn(Field); column && IsEnumOrSetFieldType(column->FieldType()))
      kind = column->FieldType() == myftSet ? ekCheckList : ekComboBox;
  // The order matters: an interval is also a TSqlDateTimeField and would get the date editor if
  // the general class were tested before it.
  if (dynamic_cast<TSqlDateField *>(Field))
    kind = ekSqlDate;
  else if (dynamic_cast<TSqlTimeIntervalField *>(Field))
    kind = ekSqlTimeInterval;
  else if (dynamic_cast<TSqlDateTimeField *>(Field))
    kind = ekSqlDate;
  if (auto *sd = dynamic_cast<TSqlDateTimeField *>(Field))
    sd->SetEditMask(QStringLiteral("1"));
  return kind;
}

// Completes the properties according to the editor kind already stored in them. CreateItemEditor
// later reads DateTimeKind and FractionDigits from here, not from the field, so the two methods
// have to agree on their meaning.
void TMyDataFrame::SetupEditProperties(TDataGridItemProperties &Properties, TField *Field) {
  TZThreadedDataFrame::SetupEditProperties(Properties, Field);
  switch (Properties.Kind) {
  case ekComboBox:
  case ekCheckList:
    Properties.Items = EnumSetValues(Field);
    Properties.FixedList = true;
    break;
  case ekSqlDate:
    // Anything but a plain DATE is edited with its time. A DATETIME(3) field has size 3 and gets
    // three fraction digits, and a DATE gets none. A null field counts as date and time with 0
    // digits.
    Properties.DateTimeKind = !dynamic_cast<TSqlDateField *>(Field);
    Properties.FractionDigits = Properties.DateTimeKind && Field ? Field->Size() : 0;
    break;
  case ekSqlTimeInterval:
    Properties.FractionDigits = Field ? Field->Size() : 0;
    break;
  default:
    break;
  }
}

// Builds the editors for SQL dates and intervals as a widget plus callbacks; other kinds return
// the structure as it was created, with no widget set here. The callbacks hold a plain pointer to
// the widget, so they may be called only while it exists. Their flags sit in shared pointers
// because several callbacks use them after this method has returned.
TDataGridCustomEditor TMyDataFrame::CreateItemEditor(TDataGridTableView *View, QWidget *Parent,
                                                     int Item) {
  const TDataGridItemProperties &p = View->ItemProperties(Item);
  TDataGridCustomEditor e;
  if (p.Kind == ekSqlDate) {
    auto *edit = new TcxSqlDateEdit(Parent);
    edit->Properties().SetKind(p.DateTimeKind ? ckDateTime : ckDate);
    edit->Properties().SetFracSecondsDigits(p.FractionDigits);
    edit->PropertiesChanged();
    e.Widget = edit;
    // A stored zero date shows as the empty editor and a stored date that is
    // no calendar date does not read as one: left untouched, either stays as
    // the server has it (neither becomes NULL nor keeps the cell open).
    auto touched = std::make_shared<bool>(false);
    auto shown = std::make_shared<QVariant>();
    edit->OnChange = [touched] { *touched = true; };
    e.SetValue = [edit, touched, shown](const QVariant &v) {
      // The value is set first and the flag cleared after it, so a change reported while loading
      // does not count as the user's. What is remembered is the value read back from the editor,
      // not the one passed in: a zero date reads back as empty, and a comparison with the original
      // would always find a change.
      edit->SetValue(v);
      *touched = false;
      *shown = edit->Value();
    };
    e.Changed = [edit, touched, shown] {
      // Any one sign is enough: a reported change, text modified by typing, or a value that
      // differs from the one first shown.
      return *touched || edit->isModified() || edit->Value() != *shown;
    };
    // An emptied editor (the zero date typed, or the text cleared) holds no
    // value at all: the field is given the NULL, which it takes, where it
    // refuses a value never assigned.
    e.Value = [edit]() {
      // The editor first settles the typed text and only then is asked for its value. The other
      // way round, the value could be the one from before the last typing.
      edit->ValidateEdit();
      const QVariant value = edit->Value();
      return VarIsEmpty(value) ? Null() : value;
    };
    // The capture copies e.Changed, so it must stay after the assignment of e.Changed above; a
    // copy taken earlier would be an empty function, and calling it throws. An unchanged editor
    // passes without a check, which lets a stored date that is not valid be left again.
    e.Validate = [edit, changed = e.Changed](QString &error) {
      return !changed() || edit->CheckEdit(error);
    };
  } else if (p.Kind == ekSqlTimeInterval) {
    auto *edit = new TcxSqlTimeIntervalEdit(Parent);
    edit->Properties().SetFracSecondsDigits(p.FractionDigits);
    edit->PropertiesChanged();
    e.Widget = edit;
    // A NULL shows as the zero time while it is edited: left untouched it
    // stays NULL, where the zero time would be written.
    auto null = std::make_shared<bool>(false);
    auto touched = std::make_shared<bool>(false);
    // Qt sends textEdited for the user's typing but not for text set by code, so loading a value
    // does not raise the flag.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [touched] { *touched = true; });
    e.SetValue = [edit, null, touched](const QVariant &v) {
      edit->SetValue(v);
      *null = v.isNull();
      *touched = false;
    };
    e.Value = [edit, null, touched]() {
      // All three conditions are needed: the value was NULL, nothing was typed and the editor is
      // not modified. Someone who types 00:00:00 over a NULL therefore gets the zero time written.
      if (*null && !*touched && !edit->isModified())
        return Null();
      edit->ValidateEdit();
      return edit->Value();
    };
    // Left as it showed (neither typed into nor spun), the cell writes
    // nothing: the row stays out of its edit.
    e.Changed = [edit, touched] { return *touched || edit->isModified(); };
    e.Validate = [edit](QString &error) { return edit->CheckEdit(error); };
  }
  return e;
}

// ---------------------------------------------------------------------------
// Summaries of dates, times and intervals

bool TMyDataFrame::SummaryValueNumber(TDataGridTableView *, int, const QVariant &Value,
                                      double &Number) {
  // An interval in nanoseconds; a date and time as days, to the microsecond.
  if (VarIsSqlTimeInterval(Value)) {
    // A double holds whole numbers exactly up to about 9.0e15. The longest MySQL TIME, 838:59:59,
    // is about 3.02e15 nanoseconds, so a single interval loses nothing here.
    Number = double(SqlTimeToNanoSeconds(VarToSqlTimeInterval(Value)));
    return true;
  }
  if (VarIsSqlDateTime(Value)) {
    try {
      Number = SqlDateTimeToDateTime(VarToSqlDateTime(Value));
      return true;
    } catch (const Exception &) {
      return false; // a zero or invalid date is compared as the grid does
    }
  }
  return false;
}

// Turns a summary back into text in the field's own format. An average arrives as a plain number
// in the units of SummaryValueNumber, so the two methods must change together. Returning false
// leaves the text to the caller.
bool TMyDataFrame::SummaryValueText(TDataGridTableView *View, int Item, TDataGridSummaryKind Kind,
                                    const QVariant &Summary, QString &Text) {
  TField *field = View ? View->ItemField(Item) : nullptr;
  if (!field)
    return false;
  QVariant value = Summary;
  if (Kind == skAverage && Summary.typeId() == QMetaType::Double) {
    // The interval is tested before the date because it is a subclass of it, and the units differ:
    // nanoseconds here, days there. For 01:00:00 and 02:00:00 the numbers are 3.6e12 and 7.2e12,
    // their average is 5.4e12, and the text is that of 01:30:00.
    if (dynamic_cast<TSqlTimeIntervalField *>(field))
      value = VarSqlTimeIntervalCreate(NanoSecondsToSqlTime(std::llround(Summary.toDouble())));
    else if (dynamic_cast<TSqlDateTimeField *>(field))
      value = VarSqlDateTimeCreate(DateTimeToSqlDateTime(Summary.toDouble()));
    else
      return false;
  } else if (!VarIsSqlDateTime(Summary) && !VarIsSqlTimeInterval(Summary)) {
    // Summaries other than an average are handled only if they still hold an SQL date or interval,
    // as a minimum or maximum can. A count is a plain number and is turned away.
    return false;
  }
  Text = field->TextOf(value);
  return true;
}

// ---------------------------------------------------------------------------
// Painting

bool TMyDataFrame::IsInvalidDateValue(const TField *Field, const QVariant &Value) {
  // NULL is a proper absence of a date, not an invalid one, and is not marked.
  if (!Field || !Value.isValid() || Value.isNull())
    return false;
  if (auto *dt = dynamic_cast<const TZMySqlDateTimeField *>(Field)) {
    Q_UNUSED(dt);
    // The field reads a stored text that is no date or time as -2.
    return (Value.typeId() == QMetaType::Int || Value.typeId() == QMetaType::LongLong ||
            Value.typeId() == QMetaType::Double) &&
           Value.toDouble() == -2;
  }
  if (dynamic_cast<const TSqlDateTimeField *>(Field) && VarIsSqlDateTime(Value)) {
    const TSqlDateTime v = VarToSqlDateTime(Value);
    // The zero date is named on its own, so it is marked whatever the validity check makes of it.
    // A stored 2024-02-30 is caught by that check.
    return (v.Year == 0 && v.Month == 0 && v.Day == 0) || !IsValidSqlDateTime(v);
  }
  return false;
}

void TMyDataFrame::CustomDrawCell(TDataGridCellDraw &Draw) {
  // The base class paints first, so the red replaces a text colour it may have chosen, and the
  // shade is worked out against the background as the base left it.
  TZThreadedDataFrame::CustomDrawCell(Draw);
  if (Draw.View && IsInvalidDateValue(Draw.View->ItemField(Draw.Item), Draw.Value))
    // Red, in a shade that reads on the cell (the themes' grounds differ).
    Draw.TextColor = ReadableColour(QColor(0xFF, 0, 0), Draw.Background);
}

// ---------------------------------------------------------------------------
// Value actions

namespace {

// Tells whether the query delivers this date or time column as text. The field's own type then
// says string, so the type on the server is asked for. ServerType is of use only when the result
// is true; on false it may be unchanged or hold some other type.
bool IsDateAsString(const TField *Field, TFieldType &ServerType) {
  auto *q = Field ? dynamic_cast<TZMySqlQuery *>(Field->DataSet()) : nullptr;
  if (!q || !q->HasExtraOption(moDateTimeAsString))
    return false;
  ServerType = q->GetOriginalFieldType(Field);
  return ServerType == ftDate || ServerType == ftTime || ServerType == ftDateTime;
}

TSqlDateTime SqlNow() {
  const QDateTime now = QDateTime::currentDateTime();
  TSqlDateTime v;
  v.Year = int16_t(now.date().year());
  v.Month = uint8_t(now.date().month());
  v.Day = uint8_t(now.date().day());
  v.Hour = int16_t(now.time().hour());
  v.Minute = int8_t(now.time().minute());
  v.Second = int8_t(now.time().second());
  // Fractions are in nanoseconds. The clock gives milliseconds, so 123 becomes 123000000; the
  // largest, 999, gives 999000000, which still fits a 32-bit integer.
  v.Fractions = now.time().msec() * 1000000;
  return v;
}

} // namespace

void TMyDataFrame::CreateValueActions() {
  const QString category = QStringLiteral("Set Field Value");
  // Creates an action, ties it to a member function and puts it in the "Set to" menu. Exceptions
  // are caught inside the slot and shown there, because Qt does not support an exception passing
  // through its event loop.
  auto add = [&](const char *name, const QString &caption, void (TMyDataFrame::*handler)()) {
    QAction *a = FrameActions()->AddAction(QLatin1String(name), caption);
    a->setProperty("Category", category);
    connect(a, &QAction::triggered, this, [this, handler] {
      try {
        (this->*handler)();
      } catch (...) {
        ShowException(std::current_exception());
      }
    });
    SetToMenu()->addAction(a);
  };
  add("aSetToZero", QStringLiteral("Set to \"Zero\" ('0000-00-00')"),
      &TMyDataFrame::aSetToZeroExecute);
  add("aSetToUnixTime", QStringLiteral("Set to UNIX Time"), &TMyDataFrame::aSetToUnixTimeExecute);
}

void TMyDataFrame::CreateExportActions() {
  QAction *php = FrameActions()->AddAction(QStringLiteral("aExportAsPHPPage"),
                                           QStringLiteral("Export as PHP Page..."));
  php->setProperty("Category", QStringLiteral("Export/Import"));
  php->setToolTip(QStringLiteral("Export as PHP Page"));
  connect(php, &QAction::triggered, this, [this] {
    try {
      ExportDataAsPHPPage();
    } catch (...) {
      ShowException(std::current_exception());
    }
  });
  // After the frame's own export and import, before Load and Save Data.
  DataManipulationMenu()->insertAction(FrameAction(QStringLiteral("aLoadData")), php);
}

void TMyDataFrame::ExportDataAsPHPPage() {
  const auto &show = DataFrameWizards().ShowExportPHPPageWizard;
  // Without a registered wizard, or with a focused dataset that is no MySQL query, nothing
  // happens, and no row in edit is posted for an export that cannot start.
  if (!show || !qobject_cast<TZMySqlQuery *>(FocusedDataset()))
    return;
  // The page reads the server: a row in edit goes there first.
  if (!PostAllIfEditing(false))
    return;
  // The parameters are brought up to date before GetDataSQL is asked for the statement below.
  RefreshQueryParams();
  const int owner = GetOwnerObjectType();
  // A frame with a table name, and an owner type other than 10 and 12, exports the whole table
  // regardless of what the grid shows. The wizard receives the table name in the other case too,
  // where it may be empty.
  if (!TableName().isEmpty() && owner != 10 && owner != 12)
    show(QStringLiteral("SELECT * FROM %1;").arg(QuoteName(TableName())), TableName(), Database());
  else
    show(GetDataSQL(true, false), TableName(), Database());
}

// A date or time delivered as text looks like any string field to the base class, yet an empty
// string is no date. The same goes for JSON, where an empty text is no valid document.
bool TMyDataFrame::CanSetEmptyString(TField *Field) {
  if (!TZThreadedDataFrame::CanSetEmptyString(Field))
    return false;
  TFieldType serverType = ftUnknown;
  if (IsDateAsString(Field, serverType) || dynamic_cast<TZMySqlTimeStringField *>(Field))
    return false;
  return !TMyServer::IsJsonField(Field);
}

bool TMyDataFrame::CanSetNull(TField *Field) {
  if (TMyField *column = TableColumn(Field); column && (column->Flags() & myffNotNull))
    return false;
  return TZThreadedDataFrame::CanSetNull(Field);
}

// Adds to the base's answer the fields this class can fill itself. Each kind accepted here has its
// own branch in SetFieldToNow, so a new kind belongs in both.
bool TMyDataFrame::CanSetNow(TField *Field) {
  TFieldType serverType = ftUnknown;
  return TZThreadedDataFrame::CanSetNow(Field) || IsDateAsString(Field, serverType) ||
         dynamic_cast<TSqlDateTimeField *>(Field) || dynamic_cast<TZMySqlTimeStringField *>(Field);
}

// Writes the client's current date and time in the form the field takes. It neither starts an edit
// nor posts in its own branches; that is left to the caller.
void TMyDataFrame::SetFieldToNow(TField *Field) {
  TFieldType serverType = ftUnknown;
  const QDateTime now = QDateTime::currentDateTime();
  if (IsDateAsString(Field, serverType)) {
    // The text follows MySQL's own notation and not the grid's display formats, because this
    // string is the value stored: 2024-03-05 for a date, 14:07:09 for a time, both joined by a
    // space for a date with time.
    Field->SetAsString(serverType == ftDate ? now.toString(QStringLiteral("yyyy-MM-dd"))
                       : serverType == ftTime
                           ? now.toString(QStringLiteral("HH:mm:ss"))
                           : now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return;
  }
  if (auto *sql = dynamic_cast<TSqlDateTimeField *>(Field)) {
    TSqlDateTime v = SqlNow();
    // SqlNow fills every part, so the parts the field's type lacks are set to 0 here: the date for
    // an interval, the time for a plain date.
    if (dynamic_cast<TSqlTimeIntervalField *>(Field)) {
      // The time of day only.
      v.Year = 0;
      v.Month = 0;
      v.Day = 0;
    } else if (dynamic_cast<TSqlDateField *>(Field)) {
      v.Hour = 0;
      v.Minute = 0;
      v.Second = 0;
      v.Fractions = 0;
    }
    sql->SetValue(v);
    return;
  }
  if (auto *text = dynamic_cast<TZMySqlTimeStringField *>(Field)) {
    text->SetAsString(now.toString(QStringLiteral("HH:mm:ss")));
    return;
  }
  TZThreadedDataFrame::SetFieldToNow(Field);
}

void TMyDataFrame::SetFieldToEmptyString(TField *Field) {
  if (dynamic_cast<TZWideMemoField *>(Field))
    Field->SetAsWideString(QStringLiteral(""));
  else
    TZThreadedDataFrame::SetFieldToEmptyString(Field);
}

void TMyDataFrame::UpdateActions() {
  TZThreadedDataFrame::UpdateActions();
  TField *field = FocusedField();
  // The state of "Set to Now" is read after the base class has updated it, and "Set to Zero"
  // builds on it. Times and intervals are left out because they have no date part that could be
  // zero.
  QAction *now = FrameAction(QStringLiteral("aSetToNow"));
  FrameAction(QStringLiteral("aSetToZero"))
      ->setEnabled(now && now->isEnabled() && field &&
                   !dynamic_cast<TZMySqlTimeStringField *>(field) &&
                   !dynamic_cast<TSqlTimeIntervalField *>(field));
  const TFieldType type = field ? field->DataType() : ftUnknown;
  // A UNIX time is a number of seconds, so date, time, BLOB and variant fields are excluded, while
  // number and text fields can take it. Without a focused field the action is off.
  const bool unix = field && type != ftDate && type != ftTime && type != ftDateTime &&
                    type != ftBlob && type != ftVariant &&
                    !dynamic_cast<TZMySqlTimeStringField *>(field) &&
                    !IsReadOnlyDataSet(field->DataSet());
  FrameAction(QStringLiteral("aSetToUnixTime"))->setEnabled(unix);
  EnableEntryCommand(FrameAction(QStringLiteral("aExportAsPHPPage")),
                     IsResultSet() && CanExport() && qobject_cast<TZMySqlQuery *>(FocusedDataset()),
                     bool(DataFrameWizards().ShowExportPHPPageWizard),
                     QStringLiteral("ShowExportPHPPageWizard"));
  // This can only switch the menu off, never on, so it has to come after the base class has set
  // its state.
  QuickFilterMenu()->setEnabled(QuickFilterMenu()->isEnabled() && field && !IsEditAsBlob(field));
}

void TMyDataFrame::aSetToZeroExecute() {
  ForEachSelectedRecord([](TField *f) {
    TDataSet *ds = f->DataSet();
    // Edit is called only when the record is not already being edited or inserted, so a pending
    // change of the user is continued and not started anew.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
      ds->Edit();
    if (auto *sql = dynamic_cast<TSqlDateTimeField *>(f))
      sql->SetValue(EmptySqlDateTime);
    else
      f->SetAsString(QStringLiteral("0000-00-00"));
    // Posted record by record, before the loop moves to the next one.
    ds->Post();
  });
}

void TMyDataFrame::aSetToUnixTimeExecute() {
  ForEachSelectedRecord([this](TField *f) {
    QDateTime value = QDateTime::currentDateTime();
    bool now = false;
    const bool ok =
        SelectUnixTimeHook ? SelectUnixTimeHook(value, now) : SelectUnixTime(value, now);
    // Leaves only the callback for the current record: nothing was created or put into edit yet,
    // so there is nothing to undo.
    if (!ok)
      return;
    // For "now" the argument stays empty and the statement is SELECT UNIX_TIMESTAMP(), the
    // server's clock. Otherwise it is a quoted text such as '2024-03-05 10:00:00', which the
    // server converts using the time zone of the session.
    const QString argument =
        now ? QString()
            : EscapeMySqlString(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), true);
    TDataSet *query = CreateLevelDataSet(QStringLiteral("SELECT UNIX_TIMESTAMP(%1)").arg(argument));
    TDataSet *ds = f->DataSet();
    try {
      query->Open();
      if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
      f->SetAsVariant(query->Fields()->Fields(0)->AsVariant());
      ds->Post();
    } catch (...) {
      // The helper dataset is freed on both ways out. The error is passed on after that, and the
      // value is read from the dataset before either release.
      FreeLevelDataSet(query);
      throw;
    }
    FreeLevelDataSet(query);
  });
}

// Does not check for a key itself; the caller asks only for a table without one. True means go on,
// either by the stored option or by the user's answer.
bool TMyDataFrame::AskKeylessTableEdit(const QString &TableName) {
  TBaseAppSettings *settings = GetAppSettings();
  auto *tools = settings ? dynamic_cast<TMyToolOptions *>(settings->Tools()) : nullptr;
  TMyTableEditorOptions *options = tools ? tools->MyTableEditor() : nullptr;
  if (options && options->AllowEditTablesWithNoKey())
    return true;
  TMyDatabase *db = MyDatabase();
  // A name that is not among the database's tables is let through without a question.
  if (!db || !db->Tables()->FindByName(TableName))
    return true;
  bool allowAlways = false;
  const int answer = MessageDlgCheck(
      GetMessageStringFmt(
          QStringLiteral("sEditTableWithoutUniqueKey"),
          QStringLiteral("Table '%s' doesn't have PRIMARY KEY and UNIQUE indices and so the "
                         "result of data editing or deleting cannot be predicted!\r\nIt's "
                         "recommended to create primary keys for all your MySQL tables.\r\n\r\n"
                         "Do you wish to continue data editing anyway?"),
          {TVarRec(TableName)}),
      mtWarning, MsgDlgButton(mbYes) | MsgDlgButton(mbNo), QString(),
      GetMessageString(QStringLiteral("sAllowKeylessTableEditing"),
                       QStringLiteral("Allow table edits without keys and don't show this "
                                      "message again.")),
      allowAlways);
  if (answer != mrYes)
    return false;
  // The check box counts only together with Yes. After No the option stays as it was, and the
  // question comes again on the next attempt.
  if (allowAlways && options)
    options->SetAllowEditTablesWithNoKey(true);
  return true;
}

// ---------------------------------------------------------------------------
// BLOB page

TBlobFrame *TMyDataFrame::CreateBlobFrame() {
  // The frame is created without a parent, so whoever receives it takes over its ownership.
  // Without a database it is returned with neither encoding nor table set.
  auto *frame = new TMyBlobFrame();
  if (TMyDatabase *db = MyDatabase()) {
    frame->SetClientEncoding(db->ClientEncoding());
    if (!FTableName.isEmpty() && db->Tables()->FindByName(FTableName))
      frame->SetTable(db->Alias(), FTableName);
  }
  return frame;
}

// ---------------------------------------------------------------------------
// Form view

TMetaItem *TMyDataFrame::FindTableColumnItem(TField *Field) {
  return TableColumn(Field);
}

QString TMyDataFrame::GetFieldTypeText(TMetaItem *TableItem) {
  auto *column = dynamic_cast<TMyField *>(TableItem);
  if (!column)
    return QString();
  // The type as the server states it: name and dimension.
  return column->TypeAsIs().isEmpty() ? column->TypeAsString().toLower() + column->GetDimension()
                                      : column->TypeAsIs();
}

// Returns nullptr instead of a disabled box. It follows the same NOT NULL rule as CanSetNull, read
// here from the column passed in.
QCheckBox *TMyDataFrame::CreateNullCheckBox(TField *Field, TMetaItem *TableItem, int Top) {
  // A NOT NULL column cannot be set to NULL.
  if (auto *column = dynamic_cast<TMyField *>(TableItem); column && (column->Flags() & myffNotNull))
    return nullptr;
  return TZThreadedDataFrame::CreateNullCheckBox(Field, TableItem, Top);
}

// Picks the form's editor from the most specific case to the general one: large integers held as
// text, DATE, interval, date with time, ENUM, then the base class. Moving the general date test up
// would swallow the two date subclasses. FullWidth is an output that only the base class may turn
// on.
QWidget *TMyDataFrame::CreateEditorForField(TField *Field, TMetaItem *TableItem, bool &FullWidth) {
  TDataSet *ds = Field->DataSet();
  TDataSource *source = SourceOfDataSet(ds);
  const bool readOnly = IsReadOnlyDataSet(ds) || Field->ReadOnly();
  FullWidth = false;
  // A date or time typed, chosen or spun is a value: the field's "Null" box
  // is cleared at once (its own change is not run: the value goes to the
  // field as the editor is left).
  auto clearsNullBox = [this, name = Field->FieldName()] {
    // The returned function keeps the field's name and not its pointer, and looks the box up when
    // it runs, since it is called long after this method has ended.
    return [this, name] {
      for (const auto &[boxName, box] : FormNullBoxes())
        if (boxName == name && box->isChecked()) {
          // Signals are blocked because NullCheckBoxToggled writes the current date into a field
          // that is still NULL, which would get in the way of the value being typed.
          const QSignalBlocker block(box);
          box->setChecked(false);
        }
    };
  };
  auto bindDate = [&](TcxDBSqlDateEdit *edit, TcxCalendarKind kind, int digits) {
    // Kind and fraction digits are set before the data source is attached, so the first value
    // already meets an editor of the right kind.
    edit->Properties().SetKind(kind);
    edit->Properties().SetFracSecondsDigits(digits);
    edit->PropertiesChanged();
    edit->DataBinding().SetDataField(Field->FieldName());
    edit->DataBinding().SetSource(source);
    edit->setReadOnly(readOnly);
    edit->OnChange = clearsNullBox();
    // Once left, the box says whether the value taken is NULL: a date the
    // editor refused leaves it empty, and the field NULL.
    edit->OnValueTaken = [this, edit, name = Field->FieldName()] {
      const bool null = edit->Value().isNull();
      // Works in both directions: an empty editor checks the box, a value unchecks it. A box that
      // already agrees is left alone.
      for (const auto &[boxName, box] : FormNullBoxes())
        if (boxName == name && box->isChecked() != null) {
          const QSignalBlocker block(box);
          box->setChecked(null);
        }
    };
    return edit;
  };
  auto *q = dynamic_cast<TZMySqlQuery *>(ds);
  if (q && (Field->DataType() == ftString || Field->DataType() == ftWideString) &&
      q->GetOriginalFieldType(Field) == ftLargeint) {
    QWidget *editor = TZThreadedDataFrame::CreateEditorForField(Field, TableItem, FullWidth);
    // Digits only, up to the 20 of an unsigned BIGINT, every one in sight.
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
      // The editor is the validator's parent and deletes it along with itself. An empty text is
      // accepted too, as the pattern allows zero digits.
      edit->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("^[0-9]{0,20}$")), edit));
      edit->setMinimumWidth(LineEditWidthFor(edit, QString(20, QLatin1Char('0'))));
    }
    FullWidth = false;
    return editor;
  }
  if (dynamic_cast<TSqlDateField *>(Field))
    return bindDate(new TcxDBSqlDateEdit(FormPanel()), ckDate, 0);
  if (dynamic_cast<TSqlTimeIntervalField *>(Field)) {
    auto *edit = new TcxDBSqlTimeIntervalEdit(FormPanel());
    edit->Properties().SetFracSecondsDigits(Field->Size());
    edit->PropertiesChanged();
    edit->DataBinding().SetDataField(Field->FieldName());
    edit->DataBinding().SetSource(source);
    edit->setReadOnly(readOnly);
    edit->OnChange = clearsNullBox();
    return edit;
  }
  if (dynamic_cast<TSqlDateTimeField *>(Field))
    return bindDate(new TcxDBSqlDateEdit(FormPanel()), ckDateTime, Field->Size());
  auto *column = dynamic_cast<TMyField *>(TableItem);
  const TFieldType type = Field->DataType();
  // The column must be an ENUM and the field must carry text. An ENUM that reaches the form as
  // another type goes to the base class, since the list of member names would not match its
  // values.
  if (column && column->FieldType() == myftEnum &&
      (type == ftString || type == ftMemo || type == ftWideString || type == ftWideMemo)) {
    auto *combo = new QComboBox(FormPanel());
    combo->addItems(EnumSetValues(Field));
    // QComboBox has no read-only mode, so it is disabled instead.
    combo->setEnabled(!readOnly);
    auto *binding = new TFormFieldBinding(
        combo, source, Field->FieldName(),
        [combo](TField *f) {
          // NULL gives index -1, and so does a stored value that is not in the list, because
          // findText returns -1 for it. The combo then shows no selection.
          combo->setCurrentIndex(f && !f->IsNull() ? combo->findText(f->AsString()) : -1);
        },
        [combo](TField *f) {
          // With no selection nothing is written, so a NULL or an unlisted value is not
          // overwritten just because the record was shown.
          if (combo->currentIndex() >= 0)
            f->SetAsString(combo->currentText());
        });
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so moving to
    // another record does not write back. With the binding as the context, the connection ends
    // when the binding is destroyed.
    connect(combo, &QComboBox::activated, binding, [this, binding] {
      try {
        binding->EditorChanged();
      } catch (...) {
        ShowException(std::current_exception());
      }
    });
    return combo;
  }
  return TZThreadedDataFrame::CreateEditorForField(Field, TableItem, FullWidth);
}

void TMyDataFrame::NullCheckBoxToggled(QCheckBox *Box, TField *Field) {
  // The base class handles the toggle first. What follows acts only if the box was cleared and the
  // field is still NULL after that, so a value already there is kept.
  TZThreadedDataFrame::NullCheckBoxToggled(Box, Field);
  auto *sql = dynamic_cast<TSqlDateTimeField *>(Field);
  if (Box->isChecked() || !sql || !Field->IsNull())
    return;
  // An SQL date field gets the current value of its kind instead of NULL.
  SetFieldToNow(Field);
}

// ---------------------------------------------------------------------------
// Values as text

QString TMyDataFrame::DateTimeToSQLText(const QDateTime &Value) const {
  return GridRules::MyDateTimeToSQLText(Value);
}

QString TMyDataFrame::GetFieldDisplayText(TField *Field) {
  // A DATE copied as text reads as the grid shows dates. One with no month
  // or no day (the zero date) has no text in that format, a month name
  // least of all: it is copied as the server writes it, which reads back.
  if (auto *date = dynamic_cast<TSqlDateField *>(Field); date && !date->IsNull()) {
    // Both parts are tested because MySQL can store dates such as 2024-00-00 or 2024-03-00, not
    // just the zero date. A NULL date does not get here and takes the base class's text.
    const TSqlDateTime value = date->Value();
    if (value.Month == 0 || value.Day == 0)
      return SqlDateToSqlText(value);
    return SqlDateToStr(value);
  }
  return TBaseDataFrame::GetFieldDisplayText(Field);
}
