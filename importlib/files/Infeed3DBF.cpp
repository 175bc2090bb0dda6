#include "importlib/files/Infeed3DBF.h"

#include "foundation/storage/Charsets.h"
#include "importlib/Infeed3Utils.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/IniFiles.h"

#include <array>

namespace {

const QString SDbfOptions = QStringLiteral("DBF_OPTIONS");

// By ordinal of TDBFCharSet. The sets listed without a code page of their
// own use the character set of that name.
constexpr std::array<const char *, DBFCharSetCount> ConverterNames = {nullptr,
                                                                      "CP1252",
                                                                      "ARMSCII-8",
                                                                      "ANSI_X3.4-1968",
                                                                      "CP850",
                                                                      "CP852",
                                                                      "CP866",
                                                                      "CP1250",
                                                                      "CP1251",
                                                                      "CP1256",
                                                                      "CP1257",
                                                                      "DEC-MCS",
                                                                      "GEORGIAN-PS",
                                                                      "ISO-8859-7",
                                                                      "ISO-8859-8",
                                                                      "HP-ROMAN8",
                                                                      nullptr,
                                                                      "KOI8-R",
                                                                      "KOI8-U",
                                                                      "IBM870",
                                                                      "IBM1026",
                                                                      "ISO-8859-13",
                                                                      "MAC-CENTRALEUROPE",
                                                                      "MACINTOSH",
                                                                      "SEN_850200_B",
                                                                      nullptr,
                                                                      "ISO-8859-3",
                                                                      "ISO-8859-4",
                                                                      "ISO-8859-10",
                                                                      "ISO-8859-14",
                                                                      "ISO-8859-5",
                                                                      "ISO-8859-6",
                                                                      "IBM1026",
                                                                      "CP1254",
                                                                      "CP1255",
                                                                      "CP1258",
                                                                      "CP437",
                                                                      "IBM500",
                                                                      "CP737",
                                                                      "CP855",
                                                                      "IBM856",
                                                                      "CP857",
                                                                      "CP860",
                                                                      "CP862",
                                                                      "CP863",
                                                                      "CP864",
                                                                      "CP865",
                                                                      "CP869",
                                                                      "CP874",
                                                                      "IBM875",
                                                                      "IBM871",
                                                                      "CP950",
                                                                      "CP949",
                                                                      "EUC-JP",
                                                                      "CP936",
                                                                      "SHIFT_JIS",
                                                                      "ISO-8859-9",
                                                                      "ISO-8859-4",
                                                                      "CP1252",
                                                                      "CP1253",
                                                                      "CP775",
                                                                      "CP858"};

} // namespace

// ----------------------------------------------------------- TDBFTextDecoder

const char *TDBFTextDecoder::ConverterName(TDBFCharSet CharSet) {
  return CharSet >= 0 && CharSet < DBFCharSetCount ? ConverterNames[size_t(CharSet)] : nullptr;
}

TDBFTextDecoder::TDBFTextDecoder(TDBFCharSet CharSet) : FCharSet(CharSet) {
  if (const char *name = ConverterName(CharSet))
    FIconv = std::make_unique<TIconvDecoder>(name);
}

QString TDBFTextDecoder::Decode(const QByteArray &Bytes) const {
  if (Bytes.isEmpty())
    return QString();
  if (FIconv)
    return FIconv->Decode(Bytes);
  if (FCharSet == dcsUtf8)
    return QString::fromUtf8(Bytes);
  // Kamenicky has no glibc converter; the character set of that name has
  // its own table.
  if (FCharSet == dcsKeybcs2)
    return EncodingToUnicode(Bytes, ctKeybcs2);
  return AnsiToText(Bytes);
}

// --------------------------------------------------------------- TInfeed3DBF

TInfeed3DBF::TInfeed3DBF(QObject *Owner) : TInfeed3(Owner) {}

TInfeed3DBF::~TInfeed3DBF() = default;

TDateTime TInfeed3DBF::DBFDateToDateTime(const QString &Text) {
  auto part = [&](int From, int Count) {
    bool ok = false;
    const int n = Text.mid(From, Count).toInt(&ok);
    return ok ? n : 0;
  };
  TDateTime date = 0;
  if (!TryEncodeDate(part(0, 4), part(4, 2), part(6, 2), date))
    return 0;
  return date;
}

void TInfeed3DBF::BeforeImportRun() {
  FDBF = std::make_unique<TDBFRead>(FileName());
  FDecoder = std::make_unique<TDBFTextDecoder>(FCharSet);
  FTotalRecCount = FDBF->RecordCount();
  if (!Formats().BooleanTrue().contains(QLatin1String("T")))
    Formats().BooleanTrue().append(QStringLiteral("T"));
  if (!Formats().BooleanFalse().contains(QLatin1String("F")))
    Formats().BooleanFalse().append(QStringLiteral("F"));
  TInfeed3::BeforeImportRun();
}

void TInfeed3DBF::AfterImportRun() {
  FDBF.reset();
  FDecoder.reset();
  TInfeed3::AfterImportRun();
}

void TInfeed3DBF::BeginRead() {
  FFieldColumns.assign(size_t(std::max(0, FDBF->FieldCount())), {});
  FRuleColumns.clear();
  const TInfeedRow &row = *ImportRow();
  std::vector<bool> mapped(size_t(row.Count()), false);
  for (const TMappedLine &line : MappedLines(*this)) {
    mapped[size_t(line.RowIndex)] = true;
    // Table field names are upper case; the map may name them in any case.
    const int field = FDBF->GetNumField(line.Source);
    if (field >= 0)
      FFieldColumns[size_t(field)].push_back(line.RowIndex);
  }
  for (int i = 0; i < row.Count(); ++i)
    if (!mapped[size_t(i)])
      FRuleColumns.push_back(i);
}

QString TInfeed3DBF::FieldText(int Field, const QByteArray &Bytes, bool Binary) const {
  // Bytes for a binary column go one character per byte of the system
  // ANSI code page, which the base writes back unchanged.
  QString text = Binary ? AnsiToText(Bytes) : FDecoder->Decode(Bytes);
  if (!Binary && FDBF->GetFieldType(Field) == 'C') {
    // A character field is blank-padded to its width: the padding is no
    // part of the value.
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
      --n;
    text.truncate(n);
  }
  if (FDBF->GetFieldType(Field) == 'D' && !text.isEmpty()) {
    // A blank date is dBASE's empty date, not a day.
    if (text.trimmed().isEmpty())
      return QString();
    text = FormatDateTime(FourDigitYearFormat(RunSettings().ShortDateFormat),
                          DBFDateToDateTime(text), RunSettings().PlatformSettings());
  }
  return text;
}

void TInfeed3DBF::LoadCurrentRecord() {
  TInfeedRow &row = *ImportRow();
  row.ClearValues();
  FRowIsEmpty = true;
  FRecordError = nullptr;
  for (int i = 0; i < FDBF->FieldCount(); ++i) {
    QByteArray bytes;
    try {
      bytes = FDBF->GetData(i);
    } catch (const EDBFError &e) {
      // A memo that cannot be read spoils its record only; the table
      // itself failing ends the run.
      if (FDBF->GetFieldType(i) != 'M' || i == 0)
        throw;
      if (!FRecordError)
        FRecordError = std::current_exception();
      continue;
    }
    for (const int k : FFieldColumns[size_t(i)]) {
      TInfeedCol *col = row.Get(k);
      const bool binary = IsBinaryColumn(col->ColumnIndex());
      QString text = FieldText(i, bytes, binary);
      if (AutoTrimValue())
        text = text.trimmed();
      if (!text.isEmpty())
        FRowIsEmpty = false;
      row.SetValue(col->Key(), text, binary);
      ApplyFieldFormat(col);
    }
  }
  for (const int k : FRuleColumns)
    ApplyFieldFormat(row.Get(k));
  // Error lines name the record.
  SetCurrentLineNumber(FDBF->RecNo() - 1);
}

TInfeedRowResult TInfeed3DBF::StoreCurrentRecord() {
  if (Canceled() && !CanContinue())
    return rrStop;
  const int record = FDBF->RecNo() - 1;
  if (SkipFirstRows() > 0 && record <= SkipFirstRows()) {
    CancelPendingChange();
    return rrPassed;
  }
  if (FSkipDeleted && FDBF->Deleted())
    return rrPassed;
  if (FRecordError) {
    try {
      std::rethrow_exception(FRecordError);
    } catch (const std::exception &e) {
      HandleImportError(e, TInfeedStage::Import);
    }
    FRecordError = nullptr;
    return rrPassed;
  }
  return StoreRowByCommonPattern();
}

void TInfeed3DBF::EndRead() {
  RequestFinalCommit();
  FFieldColumns.clear();
  FRuleColumns.clear();
}

void TInfeed3DBF::ReadReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::ReadReaderSettings(Ini);
  SetSkipFirstRows(Ini.ReadInteger(SDbfOptions, QStringLiteral("SkipLines"), SkipFirstRows()));
  // A number outside the sets names none: the current set stays.
  const int charset = Ini.ReadInteger(SDbfOptions, QStringLiteral("CharSet"), FCharSet);
  if (charset >= 0 && charset < DBFCharSetCount)
    FCharSet = TDBFCharSet(charset);
}

void TInfeed3DBF::WriteReaderSettings(TCustomIniFile &Ini) {
  TInfeed3::WriteReaderSettings(Ini);
  Ini.WriteInteger(SDbfOptions, QStringLiteral("SkipLines"), SkipFirstRows());
  Ini.WriteInteger(SDbfOptions, QStringLiteral("CharSet"), FCharSet);
}
