#pragma once

#include "exportlib/core/Outfeed4.h"
#include "exportlib/core/Outfeed4FormatSettings.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <limits>
#include <memory>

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
  // The value read without a variant (see IOutfeedField::ReadValue); false
  // when its variant must decide.
  template <class Out> bool AppendView(Out &out, const TFieldValueView &view) const;
  void AppendDate(QString &out, const QVariant &data) const;
  void AppendDate(QByteArray &out, const QVariant &data) const;
  // A date (Time none), a time (Date none) or a date-time of both.
  void AppendDate(QString &out, int type, const QDate &date, const QTime &time) const;
  void AppendDate(QByteArray &out, int type, const QDate &date, const QTime &time) const;
  bool AppendDateTimeParts(QByteArray &out, const QDate &date, const QTime &time) const;

  const IOutfeedField *FField;
  const TOutfeedColumn *FColumn;
  const TOutfeedFormats *FFormats;
  const TOutfeedFormatSettings &FSettings;
  TKind FKind = ckGeneral;
  std::unique_ptr<TOutfeedNumberFormat> FNumber;
  std::unique_ptr<TOutfeedDateFormat> FDate;
  mutable QString FScratch; // a date's text on its way into UTF-8
  // The UTF-8 texts of the days a date column met, by day number modulo
  // their count: a column holds few days many times over (made on first use).
  struct TDayText {
    qint64 Day = std::numeric_limits<qint64>::min();
    quint8 Size = 0;
    char Text[39];
    // Keeps the text that Out holds from Start on, where it fits.
    void Keep(qint64 day, const QByteArray &out, qsizetype start) {
      const qsizetype size = out.size() - start;
      if (size > qsizetype(sizeof Text))
        return;
      Day = day;
      Size = quint8(size);
      std::memcpy(Text, out.constData() + start, size_t(size));
    }
  };
  mutable std::unique_ptr<TDayText[]> FDayTexts;
  // Likewise the texts of the date part of the date-times (see
  // TOutfeedDateFormat::SplitsAtTime).
  mutable std::unique_ptr<TDayText[]> FDatePartTexts;
};
