// The export component, its run, the writer base and the branches.

#include "exportlib/core/Outfeed4.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4StrIDs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <cstdio>
#include <mutex>

using namespace Outfeed4Common;

namespace {

// This is a flush threshold, not a limit on size: it is tested after bytes are appended, so one
// append of 200000 bytes sits whole in the buffer and then goes to the stream in a single write.
constexpr qsizetype kWriterBufferSize = 64 * 1024;

// A function-local static is built on first use, so a handler can be installed during static
// initialisation of another unit. Callers hold HandlerMutex while they touch the reference.
TOutfeed4Text::TShellHandler &ShellHandler() {
  static TOutfeed4Text::TShellHandler handler;
  return handler;
}

// One mutex guards both the shell and the clipboard handler. It is held only to store or copy a
// handler, not while one runs.
std::mutex &HandlerMutex() {
  static std::mutex m;
  return m;
}

TOutfeed4Memory::TClipboardHandler &ClipboardHandler() {
  static TOutfeed4Memory::TClipboardHandler handler;
  return handler;
}

QString SourceMessage(int id, const QString &sourceName) {
  return Format(LoadExportString(id), {sourceName});
}

} // namespace

// ---------------------------------------------------------------------------
// TOutfeedWriter

TOutfeedWriter::TOutfeedWriter(TOutfeed4 *owner, TStream *stream)
    : FOwner(owner), FStream(stream) {}

// The stream must outlive the writer, because the last bytes may go out here. Errors are swallowed
// since an exception leaving a destructor ends the program; a caller that needs to know of a
// failed write calls Flush itself first.
TOutfeedWriter::~TOutfeedWriter() {
  // The run flushes on its normal path; here only what an error left behind.
  try {
    Flush();
  } catch (...) {
  }
}

void TOutfeedWriter::WriteBytes(const QByteArray &bytes) {
  FBuffer += bytes;
  if (FBuffer.size() >= kWriterBufferSize)
    Flush();
}

void TOutfeedWriter::PendingAdded() {
  if (FBuffer.size() >= kWriterBufferSize)
    Flush();
}

// Without a stream the bytes stay in the buffer, and the first flush after SetStream supplies one
// writes them.
void TOutfeedWriter::Flush() {
  if (FBuffer.isEmpty() || !FStream)
    return;
  // The buffer keeps its room for the next bytes; it is emptied also when
  // the stream fails, so that nothing is written twice.
  struct Empty {
    QByteArray &buffer;
    ~Empty() { buffer.resize(0); }
  } empty{FBuffer};
  FStream->WriteBuffer(FBuffer);
}

// The charset comes from the owner, so a writer without an owner drops the text.
void TOutfeedWriter::WriteText(const QString &S) {
  if (!FOwner || S.isEmpty())
    return;
  WriteEncoded(S, FOwner->CharsetType());
}

// UTF-8 is encoded in place at the end of the buffer; other charsets go through EncodeText and
// WriteBytes. The encoder is new on each call, so both halves of a surrogate pair must arrive in
// the same S.
void TOutfeedWriter::WriteEncoded(const QString &S, TOutfeedCharsetType charsetType) {
  if (charsetType != ectUTF8) {
    WriteBytes(EncodeText(S, charsetType));
    return;
  }
  // Straight into the buffer: the usual case costs no copy of its own.
  QStringEncoder encoder(QStringEncoder::Utf8);
  const qsizetype had = FBuffer.size();
  // The buffer grows by the worst case first and is cut back to what was written. With 10 bytes
  // pending, "é" adds 2 bytes and the truncate leaves 12.
  FBuffer.resize(had + encoder.requiredSpace(S.size()));
  char *end = encoder.appendToBuffer(FBuffer.data() + had, S);
  FBuffer.truncate(end - FBuffer.constData());
  if (FBuffer.size() >= kWriterBufferSize)
    Flush();
}

QString TOutfeedWriter::AlignToStr(TOutfeedColAlign value) {
  switch (value) {
  case ecaLeft:
    return QStringLiteral("Left alignment");
  case ecaCenter:
    return QStringLiteral("Center alignment");
  case ecaRight:
    return QStringLiteral("Right alignment");
  }
  return QStringLiteral("Unknown alignment");
}

// Text and line break go out in one call, so an override of WriteText receives the whole line, and
// the break is encoded in the same charset as the text.
void TOutfeedWriter::WriteLn(const QString &S) {
  Write(S + QStringLiteral("\r\n"));
}

void TOutfeedWriter::CharLine(QChar chr, int count) {
  if (count > 0)
    WriteLn(QString(count, chr));
}

// Goes into the buffer like other bytes, so it must be called before the first text to stand at
// the start of the output.
void TOutfeedWriter::WriteSignature() {
  if (FOwner)
    WriteBytes(CharsetSignature(FOwner->CharsetType()));
}

// Text that is too long loses its end, not its start: "12345" at count 3 gives "123", while "42"
// padded with 0 to 5 gives "00042". A negative count gives an empty string.
QString TOutfeedWriter::PadL(const QString &S, QChar chr, int count) {
  if (S.size() > count)
    return S.left(qMax(count, 0));
  return QString(count - S.size(), chr) + S;
}

QString TOutfeedWriter::PadR(const QString &S, QChar chr, int count) {
  if (S.size() > count)
    return S.left(qMax(count, 0));
  return S + QString(count - S.size(), chr);
}

QString TOutfeedWriter::PadC(const QString &S, QChar chr, int count) {
  if (S.size() >= count)
    return S.left(qMax(count, 0));
  // An odd remainder goes to the right: "abc" at count 6 has a fill of 3, one character before and
  // two after.
  const int fill = count - static_cast<int>(S.size());
  return QString(fill / 2, chr) + S + QString(fill - fill / 2, chr);
}

QByteArray CharsetSignature(TOutfeedCharsetType charsetType) {
  switch (charsetType) {
  case ectUTF8:
    return QByteArray("\xEF\xBB\xBF", 3);
  case ectUTF16:
    return QByteArray("\xFF\xFE", 2);
  case ectUTF32:
    // The length is given explicitly because the mark contains zero bytes; read as a C string it
    // would stop after two bytes and equal the UTF-16 mark.
    return QByteArray("\xFF\xFE\x00\x00", 4);
  default:
    return QByteArray();
  }
}

QByteArray EncodeText(const QString &S, TOutfeedCharsetType charsetType) {
  QByteArray bytes;
  switch (charsetType) {
  case ectLocalANSI:
    bytes = WideToCodePage(S, SystemAnsiCodePage());
    break;
  case ectLocalOEM:
    bytes = WideToCodePage(S, SystemOemCodePage());
    break;
  case ectLocalMAC:
    bytes = WideToCodePage(S, SystemMacCodePage());
    break;
  case ectUTF8:
    bytes = S.toUtf8();
    break;
  // Low byte first whatever the host's byte order, matching CharsetSignature: U+00E9 becomes E9
  // 00. Surrogates pass through as two separate units.
  case ectUTF16: {
    bytes.resize(S.size() * 2);
    char *p = bytes.data();
    for (QChar c : S) {
      const ushort u = c.unicode();
      *p++ = static_cast<char>(u & 0xFF);
      *p++ = static_cast<char>(u >> 8);
    }
    break;
  }
  case ectUTF32: {
    // toUcs4 joins surrogate pairs, so the size must come from codes and not from S. U+1F600 is
    // two QChars but one code, written as 00 F6 01 00.
    const QList<uint> codes = S.toUcs4();
    bytes.resize(codes.size() * 4);
    char *p = bytes.data();
    for (uint u : codes) {
      *p++ = static_cast<char>(u & 0xFF);
      *p++ = static_cast<char>((u >> 8) & 0xFF);
      *p++ = static_cast<char>((u >> 16) & 0xFF);
      *p++ = static_cast<char>(u >> 24);
    }
    break;
  }
  }
  return bytes;
}

// Goes straight to the stream, past any writer's buffer. When a writer is open on the same stream,
// flush it first or its pending text lands after this one.
void WriteEncodedText(TStream *stream, const QString &S, TOutfeedCharsetType charsetType) {
  if (S.isEmpty() || !stream)
    return;
  stream->WriteBuffer(EncodeText(S, charsetType));
}

// ---------------------------------------------------------------------------
// TOutfeed4

TOutfeed4::TOutfeed4(QObject *AOwner)
    : QObject(AOwner), FColumns(std::make_unique<TOutfeedColumns>(
                           this, [this](const QString &s) { return NormalString(s); })),
      FFormats(new TOutfeedFormats(this)), F_Version(QStringLiteral("4.14.1.10")),
      FAbout(QStringLiteral("Export of datasets to files, streams and the clipboard")) {
  FExportRow = std::make_unique<TOutfeedRow>(FColumns.get(), FFormats);
  // Gives RunSettings usable values before the first run; BeginExport computes them again for each
  // run.
  FRunSettings = FFormats->ApplyParams();
}

TOutfeed4::~TOutfeed4() {
  if (FShowResultThread) {
    FShowResultThread->Wait(1000);
    FShowResultThread.reset();
  }
  QObject::disconnect(FDataSetDestroyed);
}

void TOutfeed4::SetDataSet(IOutfeedDataSet *value) {
  // The old connection goes first; otherwise the later destruction of the previous dataset would
  // clear the reference to the new one.
  QObject::disconnect(FDataSetDestroyed);
  FDataSet = value;
  // A dataset that is also a component clears the reference when it goes away.
  if (auto *object = dynamic_cast<QObject *>(value))
    FDataSetDestroyed = connect(
        object, &QObject::destroyed, this, [this] { FDataSet = nullptr; }, Qt::DirectConnection);
}

// A snapshot of non-owning pointers: a source assigned later is not seen by a reference already
// taken.
TOutfeedSourceRef TOutfeed4::SourceRef() const {
  TOutfeedSourceRef ref;
  ref.Kind = FExportSource;
  ref.DataSet = FDataSet;
  ref.CustomSource = FCustomSource.data();
  return ref;
}

void TOutfeed4::Execute() {}

void TOutfeed4::ExportToStream(TStream *AStream) {
  std::unique_ptr<TOutfeedWriter> writer = CreateWriter(AStream);
  FWriter = writer.get();
  // Declared after writer and so destroyed before it: GetWriter returns null by the time the
  // writer is freed, also when the run throws.
  struct Release {
    TOutfeed4 *self;
    ~Release() { self->FWriter = nullptr; }
  } release{this};
  RunExport();
  // Flushed here rather than left to the destructor, so that a failing stream raises its error to
  // the caller.
  writer->Flush();
}

void TOutfeed4::Abort() {
  SetAborted(true);
}

// The handler starts from the present state and may reverse it: after an Abort it gets false, and
// setting true clears the flag and lets the run go on.
bool TOutfeed4::CanContinue() {
  bool canContinue = !Aborted();
  if (OnStopExport)
    OnStopExport(this, canContinue);
  SetAborted(!canContinue);
  return canContinue;
}

void TOutfeed4::StartShowResult() {
  // The display of the previous run still happens before that one is freed.
  if (FShowResultThread)
    FShowResultThread->Wait(5000);
  // Reset on its own line so that the old display object is destroyed before the new one is
  // constructed; a plain assignment would construct the new one first.
  FShowResultThread.reset();
  FShowResultThread = std::make_unique<TShowResultThread>(this);
}

bool TOutfeed4::WaitForShowResult(int msecs) {
  return !FShowResultThread || FShowResultThread->Wait(msecs);
}

std::unique_ptr<TOutfeedWriter> TOutfeed4::CreateWriter(TStream *stream) {
  return std::make_unique<TOutfeedWriter>(this, stream);
}

void TOutfeed4::ExportSourceSkip(int count) {
  const TOutfeedSourceRef src = SourceRef();
  for (int i = 0; i < count; ++i) {
    src.Next(FRecordCounter);
    if (OnSkippedRecord)
      OnSkippedRecord(this, FRecordCounter);
  }
}

// The source checks come before anything is changed, so a refused run fires no events and leaves
// columns and controls alone. Exceptions from the run reach the caller after EndExport and the
// re-enabling of the controls.
void TOutfeed4::RunExport() {
  FRecordCounter = 0;
  const TOutfeedSourceRef src = SourceRef();
  if (!src.Check())
    throw EOutfeedError(SourceMessage(sYrtM_ExportSourceNotAssigned, src.Name()));
  if (!src.Active())
    throw EOutfeedError(SourceMessage(sYrtM_ExportSourceNotActive, src.Name()));
  if (!FExportEmpty && src.Empty())
    throw EOutfeedError(SourceMessage(sYrtM_ExportSourceEmpty, src.Name()));

  src.DisableControls();
  struct Enable {
    const TOutfeedSourceRef &src;
    ~Enable() { src.EnableControls(); }
  } enable{src};

  BeginExport();
  if (Aborted())
    return;
  // Must follow BeginExport, which builds the columns to be measured, and precede the caption row,
  // which may already depend on the widths.
  if (FAutoCalcColWidth) {
    FColumns->AutoCalcColWidth(FAllowCaptions, &FRunSettings);
    if (Aborted())
      return;
  }

  // A lambda so that its early returns leave only the row stage: EndExport below still runs after
  // an abort.
  auto rows = [this, &src] {
    if (FAllowCaptions) {
      WriteCaptionRow();
      if (Aborted())
        return;
    }
    if (FGoToFirstRecord) {
      FRecordCounter = 0;
      src.First();
    }
    BeforeExportRows();
    if (Aborted())
      return;
    ExportSourceSkip(FSkipRecCount);
    if (Aborted())
      return;
    // Skipped records do not count towards the limit: with a skip of 10 and a limit of 5, counting
    // restarts at 0 and the loop ends when the counter reaches 5.
    FRecordCounter = 0;
    while (true) {
      if (EndOfSource())
        break;
      // A limit of 0 means no limit. The counter is passed to Next for rejected rows too, so the
      // limit applies to records read, not to rows written.
      if (FExportRecCount != 0 && FExportRecCount <= FRecordCounter)
        break;
      if (Aborted() && !CanContinue())
        break;
      bool accept = true;
      // The row is filled before the event so that the handler sees all values and can change them
      // or refuse the row.
      FillExportRow();
      if (OnBeforeExportRow)
        OnBeforeExportRow(this, FExportRow.get(), accept);
      if (accept) {
        WriteDataRow();
        if (OnExportedRecord)
          OnExportedRecord(this, FRecordCounter);
      }
      // Leaves before Next, so the source stays on the record just exported.
      if (FCurrentRecordOnly)
        break;
      src.Next(FRecordCounter);
    }
    AfterExportRows();
  };

  try {
    rows();
  } catch (...) {
    EndExport();
    throw;
  }
  // Outside the try block, so an exception from EndExport itself does not cause a second call.
  EndExport();
}

void TOutfeed4::BeginExport() {
  FColumns->Clear();
  FColumns->Fill(true);
  // Runs before the row is built, so that columns a format adjusts here are reflected in the row.
  AfterFillColumns();
  FRunSettings = FFormats->ApplyParams();
  FExportRow->Clear();
  FExportRow->ClearIndex();
  for (int i = 0; i < FColumns->Count(); ++i) {
    const QString name = FColumns->Items(i)->Name().trimmed();
    // Row entry i belongs to column i; FillColumnValue relies on this when it stores by index.
    FExportRow->Add(name, i);
    FExportRow->AddIndex(name, i);
  }
  // Clears an abort left from an earlier run. It stands before the event so that an Abort made in
  // OnBeginExport still counts.
  SetAborted(false);
  if (OnBeginExport)
    OnBeginExport(this);
}

void TOutfeed4::EndExport() {
  if (OnEndExport)
    OnEndExport(this);
}

bool TOutfeed4::EndOfSource() {
  return ExportSourceEof();
}

QString TOutfeed4::GetCaptionRow() {
  QString row;
  for (int i = 0; i < FColumns->Count(); ++i)
    row += GetColCaption(i);
  return row;
}

void TOutfeed4::FillExportRow() {
  for (int i = 0; i < FColumns->Count(); ++i)
    FillColumnValue(i);
}

QString TOutfeed4::GetDataRow() {
  QString row;
  // Rows of a run are alike in length: no growing step by step.
  row.reserve(FDataRowReserve);
  for (int i = 0; i < FExportRow->Count(); ++i)
    row += GetExportedValue(FExportRow->Items(i));
  // The reserve only grows: a row of 100 characters sets it to 116, and a following row of 90
  // leaves it there.
  FDataRowReserve = qMax(FDataRowReserve, row.size() + 16);
  return row;
}

QString TOutfeed4::GetColCaption(int index) {
  return NormalString(FColumns->Items(index)->Caption());
}

QString TOutfeed4::GetColData(const QString &value, TOutfeedColumn *) {
  return value;
}

// The events run in a fixed order: OnCustomFormat, for datasets only, then OnGetExportText, which
// has the last word. Both change just the text; the data stays as GetColumnValue delivered it.
void TOutfeed4::FillColumnValue(int index) {
  QString text;
  QVariant data;
  const TOutfeedSourceRef src = SourceRef();
  GetColumnValue(src, FFormats, FColumns.get(), index, FSkipRecCount, FRecordCounter, FRunSettings,
                 text, data);
  if (src.Kind == esDataSet && OnCustomFormat && src.DataSet)
    OnCustomFormat(this, src.DataSet->Field(FColumns->Items(index)->Number()), text);
  if (OnGetExportText)
    OnGetExportText(this, index, text);
  // The row takes the value without a copy (the events above saw the row as
  // it was); what it held goes with the locals.
  FExportRow->TakeValueAt(index, text, data);
}

// The column is null when the entry's index matches no column, so overrides of GetColData must
// accept null. NormalString is applied first, and GetColData receives its result.
QString TOutfeed4::GetExportedValue(TOutfeedCol *col) {
  TOutfeedColumn *column = col->ColumnIndex() >= 0 && col->ColumnIndex() < FColumns->Count()
                               ? FColumns->Items(col->ColumnIndex())
                               : nullptr;
  return GetColData(NormalString(col->Value()), column);
}

void TOutfeed4::GetCellParams(int recNo, int colNo, const QString &value, TOutfeedColAlign &align,
                              unsigned &background) {
  if (OnGetCellParams)
    OnGetCellParams(this, recNo, colNo, value, align, background);
}

// ---------------------------------------------------------------------------
// TOutfeed4Text

TOutfeed4Text::TOutfeed4Text(QObject *AOwner) : TOutfeed4(AOwner) {}

void TOutfeed4Text::SetShellHandler(TShellHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  ShellHandler() = std::move(handler);
}

QString AddDateTimeToFileName(const QString &fileName) {
  const TOutfeedFormatSettings fs = TOutfeedFormatSettings::System();
  QString pattern = u'_' + fs.ShortDateFormat + u'_' + fs.ShortTimeFormat;
  // Separators are removed to keep the name free of slashes and colons. With formats yyyy-mm-dd
  // and hh:nn the pattern becomes _yyyymmdd_hhnn.
  pattern.remove(fs.DateSeparator);
  pattern.remove(fs.TimeSeparator);
  pattern.remove(u'/');
  pattern.remove(u':');
  const QString stamp = FormatDateTime(pattern, Now(), fs);
  const QFileInfo info(fileName);
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot counts only after the last slash: "out.d/report" has no extension and gets the stamp at
  // its end, while "out.d/report.csv" gets it before ".csv".
  if (dot > slash && dot >= 0)
    return fileName.left(dot) + stamp + fileName.mid(dot);
  return fileName + stamp;
}

void TOutfeed4Text::StampFileName() {
  if (FAppendDateTimeToFileName) {
    FOldFileName = FFileName;
    FFileName = AddDateTimeToFileName(FFileName);
  }
}

void TOutfeed4Text::RestoreFileName() {
  // Taken before the restore, so ExportedFileName keeps the stamped name while FileName returns to
  // the one that was set, and the next run does not stamp a stamp.
  FExportedFileName = FFileName;
  if (FAppendDateTimeToFileName)
    FFileName = FOldFileName;
}

void TOutfeed4Text::Execute() {
  // The display of the previous run uses that run's name and flags: it is
  // done before this run changes them.
  WaitForShowResult(5000);
  StampFileName();
  try {
    const QString folder = FFileName.contains(u'/') ? QFileInfo(FFileName).path()
                                                    : QCoreApplication::applicationDirPath();
    if (!QFileInfo(folder).isDir()) {
      QDir().mkpath(folder);
      // The folder is tested again instead of relying on mkpath's result, so one that something
      // else created meanwhile is accepted.
      if (!QFileInfo(folder).isDir())
        throw EOutfeedError(Format(LoadExportString(sYrtM_DirNotFound), {folder}));
    }
    // The run writes a temporary file beside the target and replaces the
    // target only when it succeeded: a failed run (a lost connection, a full
    // disk) leaves the previous file as it was and no half-written one.
    const QString temporary =
        FFileName + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    try {
      {
        // The inner scope closes the file before the rename.
        TFileStream file(temporary, fmCreate);
        ExportToStream(&file);
      }
      if (std::rename(QFile::encodeName(temporary).constData(),
                      QFile::encodeName(FFileName).constData()) != 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(FFileName, QString::fromLocal8Bit(strerror(errno))));
    } catch (...) {
      QFile::remove(temporary);
      throw;
    }
    // Kept apart from FFileName, which RestoreFileName resets while the display may still be
    // waiting to run.
    FShownFileName = FFileName;
    // Only a file to be opened or printed needs the main thread afterwards:
    // without one, a run on a worker ends without waiting for that thread,
    // which may itself be waiting for the run.
    if (FShowFile || FPrintFile)
      StartShowResult();
  } catch (...) {
    RestoreFileName();
    throw;
  }
  RestoreFileName();
}

void TOutfeed4Text::ShowResult() {
  if (Aborted())
    return;
  TShellHandler handler;
  {
    // The handler is copied under the lock and called without it, so it may itself install another
    // handler without deadlock.
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = ShellHandler();
  }
  if (!handler)
    return;
  if (FShowFile)
    handler(QStringLiteral("open"), GetShownFileName());
  if (FPrintFile)
    handler(QStringLiteral("print"), GetPrintedFileName());
}

// ---------------------------------------------------------------------------
// TOutfeed4Memory

TOutfeed4Memory::TOutfeed4Memory(QObject *AOwner) : TOutfeed4(AOwner) {}

void TOutfeed4Memory::SetClipboardHandler(TClipboardHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  ClipboardHandler() = std::move(handler);
}

void TOutfeed4Memory::Execute() {
  // The exporter's own handler takes precedence over the shared one.
  TClipboardHandler handler = OnClipboardText;
  if (!handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = ClipboardHandler();
  }
  // Emptied before the run, so a failed or empty run leaves no text of an earlier export behind.
  if (handler)
    handler(QString());
  TMemoryStream stream;
  ExportToStream(&stream);
  if (stream.Size() == 0)
    return;
  // Size counts bytes and fromUtf16 wants code units: 10 bytes are 5 units. The text is copied, so
  // it does not depend on the stream's memory.
  const QString text = QString::fromUtf16(static_cast<const char16_t *>(stream.Memory()),
                                          static_cast<qsizetype>(stream.Size() / 2));
  if (handler)
    handler(text);
}

QString TOutfeed4Memory::GetColData(const QString &value, TOutfeedColumn *column) {
  QString text = TOutfeed4::GetColData(value, column);
  // A zero character would end the text early for a receiver that reads it as zero-terminated.
  if (FReplaceZeroChars)
    text.replace(QChar(0), QChar(u' '));
  return text;
}
