#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4FormatSettings.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

// A value of a column read at the source's record and kept for a writer on
// another thread, in a few bytes (the many values of a run cross from one
// thread to the other): the value's kind and number, and the bytes of its
// text kept in order after those of the values before it, or the value's
// text itself where no view stands for it.
struct TOutfeedHeldValue {
  qint64 Number = 0; // an integer, a float's bits or a date's day number
  qint32 Part = 0;   // the count of its bytes, or a time's milliseconds
  TFieldValueView::TKind Kind = TFieldValueView::fvNull;
  bool Written = false; // its bytes are the value's text (as AppendUtf8 writes it)
};

// The text of one exported dataset column, its kind, format and texts
// decided once per run: Append writes what GetColumnValue gives for the
// column's value at the source's current record, without a text of its own
// for the value where the value's type allows. A text export writes every
// value of a table through it.
class TOutfeedColumnText {
public:
  // field: the column's field; the formats and settings are the run's and
  // are not copied (they live as long as the run).
  TOutfeedColumnText(const IOutfeedField *field, const TOutfeedColumn *column,
                     const TOutfeedFormats *formats, const TOutfeedFormatSettings &settings);
  ~TOutfeedColumnText();
  TOutfeedColumnText(const TOutfeedColumnText &) = delete;
  TOutfeedColumnText &operator=(const TOutfeedColumnText &) = delete;

  const TOutfeedColumn *Column() const { return FColumn; }
  void Append(QString &out) const;
  // The same text in UTF-8, the bytes the writer makes of it in a row (see
  // OutfeedAppendUtf8): a text read as UTF-8 goes across without a text of
  // its own.
  void AppendUtf8(QByteArray &out) const;
  // The value at the source's current record kept in Value, its bytes after
  // what Bytes holds, so that AppendHeld writes what AppendUtf8 writes now.
  void Hold(TOutfeedHeldValue &value, QByteArray &bytes) const;
  // The UTF-8 text of a value that Hold kept, its bytes (if any) at Bytes,
  // which it moves past them. It reads no field, so it may run on another
  // thread than the reading one, on a column text of its own (each keeps
  // texts of the values it met).
  void AppendHeld(QByteArray &out, const TOutfeedHeldValue &value, const char *&bytes) const;

private:
  enum TKind : uint8_t {
    ckGeneral,
    ckText,
    ckInteger,
    ckFloat,
    ckBoolean,
    ckDate,
    ckExactDecimal,
    ckExactFloat
  };

  // Append and AppendUtf8: Out is a QString or a QByteArray of UTF-8.
  template <class Out> void AppendTo(Out &out) const;
  // The general way: the text of the field's variant.
  template <class Out> void AppendValue(Out &out) const;
  // The value read without a variant (see IOutfeedField::ReadValue); false
  // when its variant must decide (where TakesView gives false).
  template <class Out> bool AppendView(Out &out, const TFieldValueView &view) const;
  bool TakesView(const TFieldValueView &view) const { return (FTakes >> view.Kind) & 1u; }
  void AppendDate(QString &out, const QVariant &data) const;
  void AppendDate(QByteArray &out, const QVariant &data) const;
  // A date (Time none), a time (Date none) or a date-time of both.
  void AppendDate(QString &out, int type, const QDate &date, const QTime &time) const;
  // The text AppendDate gives, made from the fields each time.
  void MakeDate(QString &out, int type, const QDate &date, const QTime &time) const;
  void AppendDate(QByteArray &out, int type, const QDate &date, const QTime &time) const;
  bool AppendDateTimeParts(QByteArray &out, const QDate &date, const QTime &time) const;

  const IOutfeedField *FField;
  const TOutfeedColumn *FColumn;
  const TOutfeedFormats *FFormats;
  const TOutfeedFormatSettings &FSettings;
  TKind FKind = ckGeneral;
  // The view kinds the column's kind takes, a bit for each (see TakesView).
  quint8 FTakes = 1u << TFieldValueView::fvNull;
  std::unique_ptr<TOutfeedNumberFormat> FNumber;
  std::unique_ptr<TOutfeedDateFormat> FDate;
  mutable QString FScratch; // a date's text on its way into UTF-8
  // The texts of the days a date column met (UTF-8, or UTF-16 for the
  // texts a text event sees), by day number modulo their count: a column
  // holds few days many times over (made on first use).
  template <class C> struct TDayText {
    qint64 Day = std::numeric_limits<qint64>::min();
    quint8 Size = 0;
    C Text[39];
    // Keeps the text that Out holds from Start on, where it fits.
    template <class Out> void Keep(qint64 day, const Out &out, qsizetype start) {
      const qsizetype size = out.size() - start;
      if (size > qsizetype(std::size(Text)))
        return;
      Day = day;
      Size = quint8(size);
      std::memcpy(Text, out.constData() + start, size_t(size) * sizeof(C));
    }
  };
  template <class C> using TDayTexts = std::unique_ptr<TDayText<C>[]>;
  // The day's text from Texts when they hold it, else made by Make (false
  // when it could not: nothing is kept) and kept.
  template <class C, class Out, class Make>
  static bool AppendDayText(TDayTexts<C> &texts, qint64 day, Out &out, const Make &make);
  mutable TDayTexts<char> FDayTexts;
  mutable TDayTexts<char16_t> FWideDayTexts;
  // Likewise the texts of the date part of the date-times (see
  // TOutfeedDateFormat::SplitsAtTime).
  mutable TDayTexts<char> FDatePartTexts;
};
