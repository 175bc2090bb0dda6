// The MySQL data frame's value side: the editors of the SQL date, time and
// interval fields and of ENUM and SET columns, the display formats of the
// MySQL field classes, and the red marking of dates that are no dates.

#include "dataview/MyDataFm.h"

#include "dataview/GridItemRules.h"
#include "dataview/cxSqlDateEdit.h"
#include "dataview/cxSqlTimeEdit.h"

#include "appcore/GridOptions.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "metadata/MySQLMeta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DataGrid.h"

namespace {

TBaseGridOptions &Options() {
  if (TBaseGridOptions *o = DataFrameGridOptions())
    return *o;
  static TBaseGridOptions defaults;
  return defaults;
}

int WidthOf(const QString &Format) {
  return std::max(int(Format.size()), 15);
}

// The interval's format without a grid time format: the system's long time
// without its AM/PM part, and the fraction digits of the field.
QString IntervalFormat(int FractionDigits) {
  QString format = Options().TimeFormat();
  if (format.isEmpty()) {
    format = FormatSettings.LongTimeFormat;
    if (!FormatSettings.TimeAMString.isEmpty()) {
      const int at = format.indexOf(QLatin1String("AMPM"), 0, Qt::CaseInsensitive);
      if (at >= 0)
        format.remove(at, 4);
      format = format.trimmed();
    }
    if (FractionDigits > 0)
      format += QStringLiteral(".zzzzzz").left(std::min(FractionDigits + 1, 7));
  }
  return format;
}

} // namespace

// ---------------------------------------------------------------------------
// Table columns

TMyTable *TMyDataFrame::ColumnsTable() {
  TMyDatabase *db = MyDatabase();
  if (!db || FTableName.isEmpty() || !db->Active())
    return nullptr;
  try {
    TMyTable *table = db->Tables()->FindByName(FTableName);
    if (!table && !db->Tables()->Refreshed()) {
      db->Tables()->Refresh();
      table = db->Tables()->FindByName(FTableName);
    }
    if (table && !table->Refreshed())
      table->Refresh();
    return table;
  } catch (const Exception &) {
    // Without the table's columns the fields keep the plain editors.
    return nullptr;
  }
}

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
  return GridItemRules::EnumSetValues(column->TypeAsIs().isEmpty()
                                          ? column->TypeAsString() + column->GetDimension()
                                          : column->TypeAsIs());
}

// ---------------------------------------------------------------------------
// Formats

void TMyDataFrame::SetFieldDisplayFormat(TField *Field) {
  TZThreadedDataFrame::SetFieldDisplayFormat(Field);
  if (!Field)
    return;
  const TBaseGridOptions &o = Options();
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
    if (format.isEmpty() && Field->DataType() == ftDateTime)
      format = FormatSettings.ShortDateFormat + QLatin1Char(' ') + FormatSettings.LongTimeFormat;
    dt->SetDisplayFormat(format);
    SetFieldFormatText(Field, QString());
    Field->SetDisplayWidth(WidthOf(format));
  } else if (auto *i = dynamic_cast<TZMySqlIntegerField *>(Field); i && i->IsYear()) {
    SetFieldFormatText(Field, QString());
  } else if (dynamic_cast<TZLargeintField *>(Field) || dynamic_cast<TFMTBCDField *>(Field)) {
    // Numbers of more than 18 digits read as identifiers, not amounts: no
    // digit grouping. An unsigned BIGINT arrives as an exact decimal.
    if (auto *q = dynamic_cast<TZMySqlQuery *>(Field->DataSet()))
      if (const TFieldDesc *desc = q->FieldDescOf(Field)) {
        const bool bigint = desc->TypeName.startsWith(QLatin1String("bigint"), Qt::CaseInsensitive);
        const bool large =
            dynamic_cast<TZLargeintField *>(Field) &&
            (desc->Length > 18 ||
             (desc->TypeName.startsWith(QLatin1String("decimal"), Qt::CaseInsensitive) &&
              desc->Precision > 18));
        if (large || (bigint && dynamic_cast<TFMTBCDField *>(Field)))
          SetFieldFormatText(Field, QString());
      }
  } else if (auto *sd = dynamic_cast<TSqlDateTimeField *>(Field)) {
    QString format;
    int width;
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
  TDataGridEditorKind kind = TZThreadedDataFrame::GetEditPropertiesClass(Field);
  if (!Field)
    return kind;
  if ((Field->DataType() == ftString || Field->DataType() == ftWideString) &&
      !FTableName.isEmpty() && !dynamic_cast<TZMySqlTimeStringField *>(Field))
    if (TMyField *column = TableColumn(Field); column && IsEnumOrSetFieldType(column->FieldType()))
      kind = ekComboBox;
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

void TMyDataFrame::SetupEditProperties(TDataGridItemProperties &Properties, TField *Field) {
  TZThreadedDataFrame::SetupEditProperties(Properties, Field);
  switch (Properties.Kind) {
  case ekComboBox:
    Properties.Items = EnumSetValues(Field);
    Properties.FixedList = true;
    break;
  case ekSqlDate:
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
    e.SetValue = [edit](const QVariant &v) { edit->SetValue(v); };
    e.Value = [edit]() {
      edit->ValidateEdit();
      return edit->Value();
    };
  } else if (p.Kind == ekSqlTimeInterval) {
    auto *edit = new TcxSqlTimeIntervalEdit(Parent);
    edit->Properties().SetFracSecondsDigits(p.FractionDigits);
    edit->PropertiesChanged();
    e.Widget = edit;
    e.SetValue = [edit](const QVariant &v) { edit->SetValue(v); };
    e.Value = [edit]() {
      edit->ValidateEdit();
      return edit->Value();
    };
  }
  return e;
}

// ---------------------------------------------------------------------------
// Painting

bool TMyDataFrame::IsInvalidDateValue(const TField *Field, const QVariant &Value) {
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
    return (v.Year == 0 && v.Month == 0 && v.Day == 0) || !IsValidSqlDateTime(v);
  }
  return false;
}

void TMyDataFrame::CustomDrawCell(TDataGridCellDraw &Draw) {
  TZThreadedDataFrame::CustomDrawCell(Draw);
  if (Draw.View && IsInvalidDateValue(Draw.View->ItemField(Draw.Item), Draw.Value))
    Draw.TextColor = QColor(0xFF, 0, 0);
}
