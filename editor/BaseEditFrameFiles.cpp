// The editor frame's script files: the loader thread, its messages, and
// saving in a character set.

#include "editor/BaseEditFrame.h"

#include "editor/BaseSelectCodePageF.h"
#include "editor/SQLUniMemo.h"
#include "editor/VantixDialogs.h"
#include "editorcore/EditorOptions.h"
#include "foundation/core/EncoderStream.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/Streams.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace {

bool IsCompressedScript(const QString &FileName) {
  return QFileInfo(FileName).suffix().compare(u"zsql", Qt::CaseInsensitive) == 0;
}

bool IsUnicode(TCharsetType Charset) {
  return Charset == ctUndefined || Charset == ctUnicode;
}

// The maximum part size of a compressed script written in one part: the
// largest the part header keeps whole.
constexpr qint64 OnePartSize = (qint64(1) << 56) - 1;

} // namespace

// ---------------------------------------------------------------------------
// TEncodeThread

TEncodeThread::TEncodeThread(TBaseEditFrame *Owner, const QString &FileName, TCharsetType Charset,
                             TLoadCharsetMode Mode, bool ShowDialog)
    : FOwner(Owner), FHasProgress(Owner->HasProgress()), FDatabase(Owner->Database()),
      FFromFile(true), FCharset(Charset), FMode(Mode), FShowDialog(ShowDialog),
      FFileName(FileName) {}

TEncodeThread::TEncodeThread(TBaseEditFrame *Owner, TCharsetType Charset,
                             std::unique_ptr<TStream> Stream)
    : FOwner(Owner), FHasProgress(Owner->HasProgress()), FDatabase(Owner->Database()),
      FFromFile(false), FCharset(Charset), FSrcStream(std::move(Stream)) {}

TEncodeThread::~TEncodeThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

void TEncodeThread::Post(int Code, qint64 Value, const QString &Text) {
  if (FHasProgress)
    PostWindowMessage(FOwner.data(), wmEditFrameLoader, Code, qintptr(Value), Text);
}

void TEncodeThread::Progress(qint64 Position) {
  if (Position - FPosition >= FBlockSize) {
    Post(2, Position);
    FPosition = Position;
  }
}

bool TEncodeThread::ChooseCharset(TStream *Source) {
  if (FMode == lcmGiven && FCharset != ctUndefined)
    return true;
  Source->SetPosition(0);
  if (FMode == lcmManual) {
    bool accepted = false;
    TCharsetType charset = ctUndefined;
    Synchronize([&] {
      if (FOwner)
        accepted = FOwner->SelectFileCodePage(Source, FDatabase, false, charset);
    });
    FCodePageSelected = accepted;
    if (accepted)
      FCharset = charset;
  } else {
    TCharsetType charset = ctUndefined;
    if (!DetectStreamEncoding(Source, charset)) {
      Source->SetPosition(0);
      return false;
    }
    if (!FFromFile || charset == ctUtf8 || charset == ctUnicode || charset == ctUtf16) {
      FCharset = charset;
      FCodePageSelected = false;
    } else {
      // Any 8-bit code page reads every byte, so the one the detector names
      // is a guess (a UTF-8 dump with raw BLOB bytes reads as Windows-1252,
      // every text and binary value changed): the user chooses, with the
      // preview and the database's own character set offered.
      Source->SetPosition(0);
      bool accepted = false;
      Synchronize([&] {
        if (FOwner)
          accepted = FOwner->SelectFileCodePage(Source, FDatabase, false, charset);
      });
      Source->SetPosition(0);
      if (!accepted) {
        FChoiceCancelled = true;
        return false;
      }
      FCharset = charset;
      FCodePageSelected = true;
    }
  }
  Source->SetPosition(0);
  return FMode != lcmManual || FCodePageSelected;
}

void TEncodeThread::Decode(TStream *Source) {
  bool bigEndian = false;
  FHadMark = FFromFile && TEncoderStream::SkipPrefix(Source, FCharset, bigEndian) > 0;
  TEncoderStream encoder(Source, FCharset);
  // The editor holds text: bytes of a file that are no text in its
  // character set (the raw binary values of a dump) would become "?" and
  // be lost on the next save or changed by a run, so such a file is not
  // opened.
  encoder.SetRaiseOnError(FFromFile);
  encoder.OnCanRead = [this](TEncoderStream *) { return !Terminated(); };
  encoder.OnBlockReaded = [this](TEncoderStream *, qint64 Position) { Progress(Position); };
  FCurSize = Source->Size();
  Post(3, 0,
       GetMessageString(QStringLiteral("sConvertingScript"),
                        QStringLiteral("Converting script charset...")));
  FBlockSize = LoaderProgressStep(FCurSize);
  FPosition = 0;
  if (FCurSize > 0)
    Post(7, FCurSize);
  FText.reserve(qsizetype(FCharset == ctUnicode ? FCurSize / 2 : FCurSize));
  QString chunk;
  const auto noText = [&] {
    return Exception(
        QStringLiteral("The file \"%1\" holds bytes that are no %2 text, such as the raw "
                       "binary values of a dump; the editor cannot keep them, so the file was "
                       "not opened. Choose the character set the file was written in, or run "
                       "the file with the SQL Script window's Execute Script from File.")
            .arg(FFileName, GetEncodingDisplayName(FCharset)));
  };
  const auto read = [&] {
    try {
      return encoder.ReadString(1 << 20, chunk);
    } catch (const ECharsetEncodingError &) {
      throw noText();
    }
  };
  // UTF-16 is read two bytes at a time as they stand: an odd last byte, or
  // one half of a surrogate pair without the other, is no text the editor
  // can keep either (it would be dropped, or held as "?").
  const bool wholeUnits = FFromFile && FCharset == ctUnicode;
  if (wholeUnits && FCurSize % 2 != 0)
    throw noText();
  while (read() > 0) {
    if (wholeUnits)
      for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (chunk[i].isHighSurrogate() && i + 1 < chunk.size() && chunk[i + 1].isLowSurrogate())
          ++i;
        else if (chunk[i].isSurrogate())
          throw noText();
      }
    FText += chunk;
    if (FDocumentLoader) {
      const QByteArray bytes = chunk.toUtf8();
      if (!FDocumentLoader->AddData(bytes.constData(), bytes.size()))
        throw Exception(QStringLiteral("The script is too large to be edited."));
    }
    if (Terminated())
      return;
  }
  FSrcStream.reset();
  if (Terminated())
    return;
  if (!FDocumentLoader)
    FUtf8 = FText.toUtf8();
  if (Terminated())
    return;
  FDecoded = true;
  Post(8, 0);
}

void TEncodeThread::Execute() {
  try {
    Post(1);
    if (FFromFile) {
      QString name = FFileName;
      if (name.trimmed().isEmpty())
        return;
      if (IsCompressedScript(name)) {
        TDecompressor decompressor(FFileName, FTempHeader, QString(), this);
        decompressor.OnBlockDecompressed = [this](QObject *, const QString &, qint64 Position,
                                                  qint64 Size) {
          if (Position < 0) {
            Post(3, 0,
                 GetMessageString(QStringLiteral("sDecompressingScript"),
                                  QStringLiteral("Decompessing script file...")));
            Post(7, Size);
            FBlockSize = LoaderProgressStep(Size);
            FPosition = 0;
          } else {
            Progress(Position);
          }
        };
        name = decompressor.Run();
      }
      Post(3, 0);
      if (Terminated())
        return;
      FSrcStream = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite);
    }
    if (!FSrcStream)
      return;
    if (!ChooseCharset(FSrcStream.get())) {
      FSrcStream.reset();
      return;
    }
    Decode(FSrcStream.get());
  } catch (const Exception &e) {
    FErrorOnLoading = true;
    FErrorText = e.Message();
    Post(8, 0, e.Message());
  }
}

// ---------------------------------------------------------------------------
// TSaveThread

TSaveThread::TSaveThread(TBaseEditFrame *Owner, const QString &FileName, QString Text,
                         TCharsetType Charset, bool AddBOM)
    : FOwner(Owner), FHasProgress(Owner->HasProgress()), FFileName(FileName),
      FText(std::move(Text)), FCharset(Charset), FAddBOM(AddBOM) {}

TSaveThread::~TSaveThread() {
  if (isRunning()) {
    Terminate();
    WaitFor();
  }
}

void TSaveThread::Post(int Code, qint64 Value, const QString &Text) {
  if (FHasProgress)
    PostWindowMessage(FOwner.data(), wmEditFrameLoader, Code, qintptr(Value), Text);
}

std::function<void()> &SaveThreadStartHook() {
  static std::function<void()> hook;
  return hook;
}

void TSaveThread::Execute() {
  Post(9, 0,
       GetMessageString(QStringLiteral("sSavingScript"),
                        QStringLiteral("Saving script to file...")));
  if (const std::function<void()> &hook = SaveThreadStartHook())
    hook();
  if (FCompressed) {
    WriteCompressed();
    return;
  }
  QSaveFile file(FFileName);
  if (!file.open(QIODevice::WriteOnly)) {
    FError = QStringLiteral("Cannot save the file \"%1\": %2").arg(FFileName, file.errorString());
    Post(8, 0);
    return;
  }
  const bool unicode = IsUnicode(FCharset);
  bool written = true;
  if (FAddBOM && unicode)
    written = file.write("\xFF\xFE", 2) == 2;
  else if (FAddBOM && FCharset == ctUtf8)
    written = file.write("\xEF\xBB\xBF", 3) == 3;
  const qsizetype size = FText.size();
  const qint64 step = LoaderProgressStep(size);
  if (size > 0)
    Post(7, size);
  // Blocks end after a line break (or before a high surrogate), so that no
  // character is split between two conversions.
  constexpr qsizetype Block = qsizetype(1) << 20;
  qint64 posted = 0;
  for (qsizetype from = 0; written && from < size && !Terminated();) {
    qsizetype to = std::min(size, from + Block);
    if (to < size) {
      const qsizetype lineEnd = FText.lastIndexOf(u'\n', to - 1);
      if (lineEnd >= from)
        to = lineEnd + 1;
      else if (FText.at(to - 1).isHighSurrogate())
        --to;
    }
    const QStringView part = QStringView(FText).mid(from, to - from);
    QByteArray data;
    if (unicode) {
      data = QByteArray(reinterpret_cast<const char *>(part.utf16()), part.size() * 2);
    } else {
      // A character the code page has no byte for would go to the file as
      // "?" and be lost: the save is refused and the old file stays.
      try {
        data = UnicodeToEncoding(part.toString(), FCharset, true);
      } catch (const ECharsetEncodingError &e) {
        file.cancelWriting();
        FError = QStringLiteral("Cannot save the file \"%1\" in %2: %3")
                     .arg(FFileName, GetEncodingDisplayName(FCharset), e.Message());
        Post(8, 0);
        return;
      }
    }
    written = file.write(data) == data.size();
    from = to;
    if (from - posted >= step || from == size) {
      Post(2, from);
      posted = from;
    }
  }
  if (Terminated()) {
    file.cancelWriting();
    Post(8, 0);
    return;
  }
  if (!written || !CommitSaveFile(file)) {
    FError = QStringLiteral("Cannot save the file \"%1\": %2").arg(FFileName, file.errorString());
    Post(8, 0);
    return;
  }
  FSaved = true;
  Post(8, 0);
}

std::unique_ptr<TSaveThread> TSaveThread::Compressed(TBaseEditFrame *Owner, const QString &FileName,
                                                     QString Text, TCharsetType Charset,
                                                     int Compression) {
  auto thread = std::make_unique<TSaveThread>(Owner, FileName, std::move(Text), Charset, false);
  thread->FCompressed = true;
  thread->FCompression = Compression;
  return thread;
}

void TSaveThread::WriteCompressed() {
  // Written into a part beside the file that replaces it only when whole, so
  // that a failed or stopped save keeps the old file.
  QTemporaryFile part(QFileInfo(FFileName).absoluteDir().filePath(QStringLiteral(".zsql-XXXXXX")));
  if (!part.open()) {
    FError = QStringLiteral("Cannot save the file \"%1\": %2").arg(FFileName, part.errorString());
    Post(8, 0);
    return;
  }
  const QString partName = part.fileName();
  part.close();
  const qsizetype size = FText.size();
  const qint64 step = LoaderProgressStep(size);
  if (size > 0)
    Post(7, size);
  try {
    TCompressedFileStream stream(TCompressionLevel(FCompression), partName, OnePartSize);
    // The pieces are encoded here rather than by the stream, strictly: a
    // character the code page has no byte for would go into the script as
    // "?" and be lost, so the save is refused and the old file stays.
    const bool unicode = IsUnicode(FCharset);
    if (unicode)
      stream.WriteBuffer("\xFF\xFE", 2);
    // Each line with CR LF, in pieces of whole lines; a line ends where the
    // editor ends it: at CR LF, LF or CR. A break at the end of the text
    // ends its last line and starts none, so that the text read back is
    // the text saved, and an empty text has no line.
    constexpr qsizetype Piece = qsizetype(1) << 20;
    QString piece;
    qint64 posted = 0;
    for (qsizetype from = 0; from < size && !Terminated();) {
      qsizetype end = from;
      while (end < size && FText.at(end) != u'\n' && FText.at(end) != u'\r')
        ++end;
      piece += QStringView(FText).mid(from, end - from);
      piece += QStringLiteral("\r\n");
      if (end < size)
        end += FText.at(end) == u'\r' && end + 1 < size && FText.at(end + 1) == u'\n' ? 2 : 1;
      from = end;
      const bool last = from >= size;
      if (piece.size() >= Piece || last) {
        if (unicode) {
          stream.WriteBuffer(piece.utf16(), piece.size() * 2);
        } else {
          try {
            stream.WriteBuffer(UnicodeToEncoding(piece, FCharset, true));
          } catch (const ECharsetEncodingError &e) {
            FError = QStringLiteral("Cannot save the file \"%1\" in %2: %3")
                         .arg(FFileName, GetEncodingDisplayName(FCharset), e.Message());
            Post(8, 0);
            return; // the part goes with its temporary file
          }
        }
        piece.clear();
      }
      if (from - posted >= step || last) {
        Post(2, from);
        posted = from;
      }
    }
    if (Terminated()) {
      Post(8, 0);
      return; // the part goes with its temporary file
    }
    stream.Finish();
  } catch (const Exception &e) {
    FError = e.Message();
    Post(8, 0);
    return;
  }
  QFile::setPermissions(partName, QFileInfo::exists(FFileName)
                                      ? QFile::permissions(FFileName)
                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
  if (std::rename(QFile::encodeName(partName).constData(),
                  QFile::encodeName(FFileName).constData()) != 0) {
    FError = QStringLiteral("Cannot save the file \"%1\"").arg(FFileName);
    Post(8, 0);
    return;
  }
  part.setAutoRemove(false);
  FSaved = true;
  Post(8, 0);
}

// ---------------------------------------------------------------------------
// Loading

void TBaseEditFrame::FreeLoader() {
  if (!FEncodeThread)
    return;
  if (FEncodeThread->isRunning()) {
    FThreadStopped = true;
    FEncodeThread->Terminate();
    FEncodeThread->WaitFor();
  }
  FEncodeThread.reset();
}

void TBaseEditFrame::DeleteTempFile() {
  if (!FTempHeader.TmpName.isEmpty()) {
    QFile::remove(FTempHeader.TmpName);
    FTempHeader.TmpName.clear();
  }
}

QStringList TBaseEditFrame::CharsetNames() const {
  return ScriptCharsetNames();
}

TCodePageOpenDlg *TBaseEditFrame::dlgOpen() {
  if (!FdlgOpen) {
    FdlgOpen = new TCodePageOpenDlg(this);
    FdlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    FdlgOpen->setNameFilters({QStringLiteral("SQL scripts (*.sql *.zsql)"),
                              QStringLiteral("Text files (*.txt)"),
                              QStringLiteral("All files (*)")});
  }
  return FdlgOpen;
}

TCodePageSaveDlg *TBaseEditFrame::dlgSave() {
  if (!FdlgSave) {
    FdlgSave = new TCodePageSaveDlg(this);
    FdlgSave->setObjectName(QStringLiteral("dlgSave"));
    FdlgSave->setNameFilters(
        {QStringLiteral("SQL scripts (*.sql)"), QStringLiteral("Compressed SQL scripts (*.zsql)"),
         QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    FdlgSave->setDefaultSuffix(QStringLiteral("sql"));
  }
  return FdlgSave;
}

bool TBaseEditFrame::LoadFromFile(QString &FileName, bool ShowDlg, const QString &InitDir,
                                  TCharsetType Charset) {
  FreeLoader();
  FErrorOnLoading = false;
  TLoadCharsetMode mode = Charset == ctUndefined ? lcmDetect : lcmGiven;
  if (ShowDlg) {
    TCodePageOpenDlg *dlg = dlgOpen();
    const QString dir = FileName.isEmpty() ? InitDir : QFileInfo(FileName).absolutePath();
    if (!dir.isEmpty())
      dlg->setDirectory(dir);
    if (FFirstOpeningOpenDialog && EditorProperties())
      dlg->SetCharsetName(EditorProperties()->LastOpenFileCharsetName());
    FFirstOpeningOpenDialog = false;
    dlg->SetCharsetList(CharsetNames());
    if (!dlg->Execute())
      return false;
    FileName = dlg->FileName();
    FileChosen(FileName);
    switch (dlg->CharsetStatus()) {
    case csAutoDetect:
      mode = lcmDetect;
      Charset = ctUndefined;
      break;
    case csManually:
      mode = lcmManual;
      Charset = ctUndefined;
      break;
    default:
      mode = lcmGiven;
      Charset = FindEncodingByDisplayName(dlg->CharsetName());
      if (Charset == ctUndefined)
        mode = lcmDetect;
      break;
    }
    if (!dlg->CharsetName().isEmpty() && EditorProperties())
      EditorProperties()->SetLastOpenFileCharsetName(dlg->CharsetName());
  }
  CheckFileBeforeLoad(FileName);
  if (FUpdateCount == 0 && OnChanging)
    OnChanging(this);
  if (IsCompressedScript(FileName))
    DeleteTempFile(); // the previous unpacked script
  auto thread = std::make_unique<TEncodeThread>(this, FileName, Charset, mode, ShowDlg);
  if (FLoadIntoOwnDocument)
    thread->SetDocumentLoader(FsmmEdit->CreateDocumentLoader(QFileInfo(FileName).size()));
  StartLoader(std::move(thread));
  return true;
}

void TBaseEditFrame::LoadFromStream(std::unique_ptr<TStream> Stream, TCharsetType Charset) {
  FreeLoader();
  FErrorOnLoading = false;
  if (FUpdateCount == 0 && OnChanging)
    OnChanging(this);
  StartLoader(std::make_unique<TEncodeThread>(this, Charset, std::move(Stream)));
}

void TBaseEditFrame::StartLoader(std::unique_ptr<TEncodeThread> Thread) {
  FThreadStopped = false;
  FThreadTerminated = false;
  FFileLoading = true;
  FEncodeThread = std::move(Thread);
  FEncodeThread->OnTerminate = [this](TSafeThread *Sender) {
    LoaderTerminated(static_cast<TEncodeThread *>(Sender));
  };
  FEncodeThread->Start();
}

void TBaseEditFrame::WaitForLoader() {
  if (FEncodeThread)
    FEncodeThread->WaitFor();
  QCoreApplication::sendPostedEvents(this);
}

void TBaseEditFrame::StopLoading() {
  if (FSaveThread) {
    FSaveStopped = true;
    FSaveThread->Terminate();
    return;
  }
  if (!FEncodeThread || FThreadTerminated)
    return;
  FEncodeThread->Resume();
  FEncodeThread->Terminate();
  FThreadStopped = true;
  if (OnCancel)
    OnCancel(this);
}

void TBaseEditFrame::LoaderTerminated(TEncodeThread *Thread) {
  FFileLoading = false;
  FThreadTerminated = true;
  FErrorOnLoading = Thread->ErrorOnLoading();
  FLoadChoiceCancelled = Thread->ChoiceCancelled();
  FLoadError = Thread->ErrorText();
  if (!Thread->TempHeader().TmpName.isEmpty())
    FTempHeader = Thread->TempHeader();
  bool loaded = false;
  if (!FThreadStopped) {
    FFileLoaded = Thread->CodePageSelected();
    if (Thread->Decoded()) {
      // The editor takes the bytes the thread encoded; the thread keeps
      // no copy of the text.
      BeginUpdate();
      const QString text = Thread->TakeText();
      if (std::unique_ptr<TSQLUniMemo::TDocumentLoader> document = Thread->TakeDocumentLoader()) {
        FsmmEdit->ShowLoadedDocument(std::move(document), text);
      } else {
        const QByteArray bytes = Thread->TakeUtf8();
        FsmmEdit->BeginTextFeed();
        FsmmEdit->FeedText(bytes.constData(), bytes.size());
        FsmmEdit->EndTextFeed(text);
      }
      // New lines of a script written with CR LF end so too: the file
      // saved again has one kind of line break, not LF among its CR LF.
      FsmmEdit->FollowLineBreaksOf(text);
      EndUpdate();
      SetModified(false);
      SetCurrCharset(Thread->Charset());
      // Saved again without the dialog, a file keeps its mark or its lack
      // of one: UTF-16 without it would not be known for UTF-16 again.
      if (Thread->FromFile())
        FCurrAddBOM = Thread->HadMark();
      loaded = true;
      if (OnChange)
        OnChange(this);
    }
  }
  FLastLoadDone = loaded;
  SendWindowMessage(this, wmEditFrameLoader, 8, 0);
  // A loader with a progress bar tells its error through its messages; one
  // without would end with nothing said, as if the file had opened. The box
  // waits until the loader thread has ended.
  if (!Thread->HasProgress() && FReportsLoadErrors && !FThreadStopped && !FLoadError.isEmpty())
    QMetaObject::invokeMethod(
        this, [this, error = FLoadError] { ShowErrorMessage(error); }, Qt::QueuedConnection);
  if (OnLoaded)
    OnLoaded(this, loaded);
}

void TBaseEditFrame::LoaderMessage(int Code, qint64 Value, const QString &Text) {
  const int panel = FMessageStatusPanelIndex;
  switch (Code) {
  case 1:
    FfrmWaiting->SetStoppable(FProgress != nullptr);
    FfrmWaiting->setGeometry(rect());
    FfrmWaiting->Start(GetMessageString(QStringLiteral("sLoadingScript"),
                                        QStringLiteral("Loading script from file...")));
    break;
  case 9: // a save starts
    FfrmWaiting->SetStoppable(FProgress != nullptr);
    FfrmWaiting->setGeometry(rect());
    FfrmWaiting->Start(Text);
    SetStatusText(panel, Text);
    break;
  case 2:
    if (FProgress)
      FProgress->setValue(int(std::min<qint64>(Value, FProgress->maximum())));
    break;
  case 3:
    SetStatusText(panel, Text.section(u'\n', 0, 0).section(u'\r', 0, 0));
    break;
  case 7:
    if (FProgress) {
      // The bar counts in units that fit an int.
      FProgress->setRange(0, int(std::min<qint64>(Value, std::numeric_limits<int>::max())));
      FProgress->setValue(0);
      if (FStatus)
        FStatus->SetPanelVisible(7, true);
    }
    break;
  case 8:
    if (FStatus)
      FStatus->SetPanelVisible(7, false);
    if (FSaveThread ? FSaveStopped : FThreadStopped) {
      SetStatusText(panel, GetMessageString(QStringLiteral("sInterruptedByUser"),
                                            QStringLiteral("Interrupted by user!")));
    } else if (!Text.isEmpty()) {
      SetStatusText(panel, GetMessageStringFmt(QStringLiteral("sErrorFmt"),
                                               QStringLiteral("Error: %s"), {Text}));
      ShowErrorMessage(Text);
    } else {
      SetStatusText(panel, QString());
    }
    FfrmWaiting->Stop();
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// Saving

bool TBaseEditFrame::SaveToFile(QString &FileName, bool ShowDlg, const QString &InitDir) {
  TCharsetType charset = FCurrCharset;
  // Without the dialog the text goes as the last dialog wrote it.
  bool addBOM = FCurrAddBOM;
  if (ShowDlg) {
    TCodePageSaveDlg *dlg = dlgSave();
    const QString dir = FileName.isEmpty() ? InitDir : QFileInfo(FileName).absolutePath();
    if (!dir.isEmpty())
      dlg->setDirectory(dir);
    if (!FileName.isEmpty())
      dlg->selectFile(FileName);
    TEditorProperties *settings = EditorProperties();
    if (settings)
      dlg->SetDontAddBOM(settings->General()->DontAddBOM());
    if (FFirstOpeningSaveDialog && FCurrCharset == ctUndefined && settings) {
      dlg->SetCharsetName(settings->LastSaveFileCharsetName());
      dlg->SetDontAddBOM(!settings->LastSaveByteOrderMark());
    } else {
      dlg->SetCharsetName(IsUnicode(FCurrCharset) ? QString()
                                                  : GetEncodingDisplayName(FCurrCharset));
    }
    FFirstOpeningSaveDialog = false;
    dlg->SetCharsetList(CharsetNames());
    if (!dlg->Execute())
      return false;
    if (settings)
      settings->General()->SetDontAddBOM(dlg->DontAddBOM());
    FileName = dlg->FileName();
    charset = FindEncodingByDisplayName(dlg->CharsetName());
    if (!dlg->CharsetName().isEmpty() && settings) {
      settings->SetLastSaveFileCharsetName(dlg->CharsetName());
      settings->SetLastSaveByteOrderMark(!dlg->DontAddBOM());
    }
    addBOM = !dlg->DontAddBOM();
  }
  FsmmEdit->TrimEditedLine();
  bool saved;
  try {
    saved = IsCompressedScript(FileName) ? WriteCompressedFile(FileName, charset)
                                         : WriteFile(FileName, charset, addBOM);
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
    saved = false;
  }
  // A refused save leaves the old file as it was, in its code page: the
  // text keeps that code page (and the next save without the dialog its
  // byte-order mark).
  if (saved) {
    SetCurrCharset(charset);
    FCurrAddBOM = addBOM;
    SetModified(false);
    FsmmEdit->TextSaved();
  }
  return saved;
}

bool TBaseEditFrame::WriteFile(const QString &FileName, TCharsetType Charset, bool AddBOM) {
  if (FSaveThread)
    return false; // one save at a time
  return RunSaveThread(std::make_unique<TSaveThread>(this, FileName, GetText(), Charset, AddBOM));
}

bool TBaseEditFrame::WriteTextToFile(const QString &FileName, const QString &Text,
                                     TCharsetType Charset, bool AddBOM) {
  if (FSaveThread)
    return false;
  if (IsCompressedScript(FileName))
    return RunSaveThread(TSaveThread::Compressed(this, FileName, Text, Charset, clFastest));
  return RunSaveThread(std::make_unique<TSaveThread>(this, FileName, Text, Charset, AddBOM));
}

bool TBaseEditFrame::WriteCompressedFile(const QString &FileName, TCharsetType Charset) {
  if (FSaveThread)
    return false;
  if (FTempHeader.Name != FileName || FTempHeader.Size <= 0) {
    FTempHeader.Compression = clFastest;
    FTempHeader.Size = -1;
    FTempHeader.Name = FileName;
  }
  return RunSaveThread(
      TSaveThread::Compressed(this, FileName, GetText(), Charset, FTempHeader.Compression));
}

bool TBaseEditFrame::RunSaveThread(std::unique_ptr<TSaveThread> Thread) {
  // The writer encodes and writes in its thread while the window stays live;
  // the editor is read-only meanwhile, so that what is marked saved is what
  // was written.
  FSaveStopped = false;
  const bool readOnly = FsmmEdit->isReadOnly();
  FsmmEdit->setReadOnly(true);
  FSaveThread = std::move(Thread);
  FSaveThread->Start();
  FSaveThread->WaitFor();
  QCoreApplication::sendPostedEvents(this, TWindowMessageEvent::Type(wmEditFrameLoader));
  const std::unique_ptr<TSaveThread> thread = std::move(FSaveThread);
  FsmmEdit->setReadOnly(readOnly);
  if (!thread->Saved()) {
    if (!FSaveStopped && !thread->Error().isEmpty())
      ShowErrorMessage(thread->Error());
    return false;
  }
  return true;
}
