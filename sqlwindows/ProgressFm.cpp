#include "sqlwindows/ProgressFm.h"

#include "editor/SQLUniMemo.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/ui/ReadableColour.h"
#include "shell/ShellHooks.h"
#include "shell/WindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The error lines' text colour (an indicator over the line).
constexpr int ErrorTextIndicator = 4;

QString LogMark(const QString &Key, const QString &BuiltIn) {
  return GetMessageStringFmt(QStringLiteral("sLogMarkFmt"),
                             QStringLiteral(" ================= %s ================= "),
                             {GetMessageString(Key, BuiltIn)});
}

QString ClickText() {
  return GetMessageString(QStringLiteral("sClickFinish"),
                          QStringLiteral("Click the \"Run\" button to start the process"));
}

class TProgressMessageEvent : public QEvent {
public:
  TProgressMessageEvent(int Code, qint64 Value, const QString &Text)
      : QEvent(QEvent::Type(QEvent::User + wmProgressFrame)), FCode(Code), FValue(Value),
        FText(Text) {}
  int FCode;
  qint64 FValue;
  QString FText;
};

} // namespace

void SendProgressMessage(QObject *Frame, int Code, qint64 Value, const QString &Text) {
  if (!Frame)
    return;
  if (QThread::currentThread() == Frame->thread()) {
    TProgressMessageEvent event(Code, Value, Text);
    QCoreApplication::sendEvent(Frame, &event);
    return;
  }
  // The worker waits until the GUI thread has handled the message, as a sent
  // window message does.
  QMetaObject::invokeMethod(
      Frame,
      [Frame, Code, Value, Text] {
        TProgressMessageEvent event(Code, Value, Text);
        QCoreApplication::sendEvent(Frame, &event);
      },
      Qt::BlockingQueuedConnection);
}

TProgressFrame::TProgressFrame(QWidget *Parent) : TLocalizedFrame(Parent) {
  setObjectName(QStringLiteral("ProgressFrame"));
  resize(400, 250);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);

  FlaStatus = new QLabel(this);
  FlaStatus->setObjectName(QStringLiteral("laStatus"));
  FlaStatus->setAlignment(Qt::AlignCenter);
  FlaStatus->setMinimumHeight(31);
  FlaStatus->setWordWrap(false);
  FlaStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  layout->addWidget(FlaStatus);

  FProgressBar = new QProgressBar(this);
  FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  FProgressBar->setRange(0, 1000);
  FProgressBar->setValue(0);
  FProgressBar->setTextVisible(false);
  layout->addWidget(FProgressBar);

  auto *laLine = new QFrame(this);
  laLine->setObjectName(QStringLiteral("laLine"));
  laLine->setFrameShape(QFrame::HLine);
  laLine->setFrameShadow(QFrame::Sunken);
  layout->addWidget(laLine);

  FpcDetails = new QTabWidget(this);
  FpcDetails->setObjectName(QStringLiteral("pcDetails"));
  FpcDetails->tabBar()->hide();
  // Its tabs are hidden: Tab goes to the log inside, not to the tabs, where
  // the focus could not go and so stayed on the control before.
  FpcDetails->setFocusPolicy(Qt::NoFocus);
  FpcDetails->setDocumentMode(true);
  auto *tsOperations = new QWidget(FpcDetails);
  tsOperations->setObjectName(QStringLiteral("tsOperations"));
  auto *pageLayout = new QVBoxLayout(tsOperations);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  FsmmLog = new TSQLUniMemo(tsOperations);
  FsmmLog->setObjectName(QStringLiteral("smmLog"));
  FsmmLog->SetSyntObj(nullptr);
  FsmmLog->setReadOnly(true);
  // No gutter at all: a log is no code editor, and the editor settings
  // (line numbers, lines running on past the right edge), which the
  // program gives every control with a code editor's gutter, stay away.
  FsmmLog->setMargins(0);
  FsmmLog->setFolding(QsciScintilla::NoFoldStyle);
  FsmmLog->setEdgeMode(QsciScintilla::EdgeNone);
  // With the vertical scroll bar alone a line longer than the log is wide
  // goes on in the rows below it, so that no message is cut off.
  FsmmLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FsmmLog->setWrapMode(QsciScintilla::WrapWord);
  FsmmLog->setTabWidth(4);
  FsmmLog->SetHideSelection(true);
  FsmmLog->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0L);
  FsmmLog->indicatorDefine(QsciScintilla::TextColorIndicator, ErrorTextIndicator);
  pageLayout->addWidget(FsmmLog);
  FitLogToMarks();
  connect(FsmmLog, &QsciScintillaBase::SCN_PAINTED, this, [this] { LogPainted(); });
  FpcDetails->addTab(tsOperations, QStringLiteral("Operations"));
  layout->addWidget(FpcDetails, 1);

  FtiWriteMessages = new QTimer(this);
  FtiWriteMessages->setObjectName(QStringLiteral("tiWriteMessages"));
  FtiWriteMessages->setInterval(500);
  connect(FtiWriteMessages, &QTimer::timeout, this, [this] { FlushCache(); });
  FtiWriteProgMsgStatus = new QTimer(this);
  FtiWriteProgMsgStatus->setObjectName(QStringLiteral("tiWriteProgMsgStatus"));
  FtiWriteProgMsgStatus->setInterval(150);
  connect(FtiWriteProgMsgStatus, &QTimer::timeout, this, [this] { ShowPendingStatus(); });

  FlaStatus->setText(ClickText());
}

TProgressFrame::~TProgressFrame() = default;

QString TProgressFrame::Status() const {
  return FlaStatus->text();
}

void TProgressFrame::SetStatus(const QString &Value) {
  FlaStatus->setText(Value);
}

void TProgressFrame::SetMin(double Value) {
  FMin = Value;
  UpdateBar();
}

void TProgressFrame::SetMax(double Value) {
  FMax = Value;
  UpdateBar();
}

void TProgressFrame::SetProgress(double Value) {
  FProgress = Value;
  UpdateBar();
}

int TProgressFrame::Percent() const {
  if (FMax <= FMin)
    return 0;
  const double share = (qBound(FMin, FProgress, FMax) - FMin) / (FMax - FMin);
  return int(std::floor(share * 100.0));
}

void TProgressFrame::UpdateBar() {
  // The bar counts in thousandths, so a maximum beyond the range of int
  // (a byte count) still moves it smoothly.
  const double span = FMax - FMin;
  const double share = span > 0 ? (qBound(FMin, FProgress, FMax) - FMin) / span : 0.0;
  FProgressBar->setValue(int(share * 1000.0));
}

void TProgressFrame::Start() {
  FStopped = false;
}

void TProgressFrame::Finish() {
  SetProgress(FMax);
  Completed();
  FStopped = true;
}

void TProgressFrame::Init(const QString &AInitMsg) {
  SetProgress(FMin);
  SetStatus(AInitMsg.isEmpty() ? ClickText() : AInitMsg);
  FStopped = true;
  FErrorCount = 0;
  ClearLog();
}

QString InterruptedMessage(int ErrorCount) {
  return ErrorCount > 0
             ? GetMessageStringFmt(
                   QStringLiteral("sInterruptedWithErrorFmt"),
                   QStringLiteral("Interrupted. %d error(s) occured during process!"), {ErrorCount})
             : GetMessageString(QStringLiteral("sInterrupted"),
                                QStringLiteral("Interrupted by user!"));
}

QString CompletedMessage(int ErrorCount) {
  return ErrorCount > 0
             ? GetMessageStringFmt(QStringLiteral("sCompletedWithErrorsFmt"),
                                   QStringLiteral("Completed with %d error(s)"), {ErrorCount})
             : GetMessageString(QStringLiteral("sCompletedSuccessfully"),
                                QStringLiteral("Process completed successfully!"));
}

void TProgressFrame::Completed() {
  SetStatus(CompletedMessage(FErrorCount));
}

QWidget *TProgressFrame::OwnerWindow() const {
  return window();
}

void TProgressFrame::RestoreCaption() {
  FStopped = true;
  if (!FShowInFormCaption)
    return;
  if (QWidget *owner = OwnerWindow(); owner && owner != this)
    owner->setWindowTitle(FFormCaption);
  FFormCaption.clear();
  if (ShellHooks().Explorer)
    PostWindowMessage(ShellHooks().Explorer(), wmWindowListChanged, wlcRepaintCaptions);
}

void TProgressFrame::ClearLog() {
  QMutexLocker lock(&FCS);
  FLogCache.clear();
  FErrorLines.clear();
  FsmmLog->SetText(QString());
}

void TProgressFrame::AddLogLine(const QString &Line) {
  QMutexLocker lock(&FCS);
  FLogCache << Line;
  WriteLogFile(Line);
}

void TProgressFrame::WriteLogFile(const QString &Line) {
  if (FLogFileName.isEmpty())
    return;
  QMutexLocker lock(&FCS);
  // Appended as UTF-16 with CR LF and never a byte-order mark, so the file
  // may hold the logs of many runs one after the other.
  QFile file(FLogFileName);
  if (!file.open(QIODevice::ReadWrite))
    return;
  file.seek(file.size());
  const QString text = Line + QStringLiteral("\r\n");
  QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      std::swap(bytes[i], bytes[i + 1]);
  file.write(bytes);
}

void TProgressFrame::BeginUpdate() {
  if (FUpdateDepth++ == 0) {
    FStoreMsgTmrEnabled = FtiWriteMessages->isActive();
    FStoreStatusTmrEnabled = FtiWriteProgMsgStatus->isActive();
  }
  FCS.lock();
  FsmmLog->setUpdatesEnabled(false);
  FtiWriteMessages->stop();
  FtiWriteProgMsgStatus->stop();
}

void TProgressFrame::EndUpdate() {
  FCS.unlock();
  ShowLogEnd();
  if (--FUpdateDepth > 0)
    return;
  FsmmLog->setUpdatesEnabled(true);
  if (FStoreMsgTmrEnabled)
    FtiWriteMessages->start();
  if (FStoreStatusTmrEnabled)
    FtiWriteProgMsgStatus->start();
}

// Appends text to the read-only log; an empty log takes the first line
// without a line break in front.
static int AppendToLog(TSQLUniMemo *Log, const QString &Text) {
  const bool empty = Log->TextLength() == 0;
  const int firstLine = empty ? 0 : Log->LineCount();
  Log->setReadOnly(false);
  Log->append(empty ? Text : QStringLiteral("\n") + Text);
  Log->setReadOnly(true);
  // The log has no margins: the changed-line marks would paint the lines.
  Log->markerDeleteAll(-1);
  const long end = Log->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  Log->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, end);
  return firstLine;
}

void TProgressFrame::FlushCache() {
  if (FLogCache.isEmpty())
    return;
  BeginUpdate();
  AppendToLog(FsmmLog, FLogCache.join(QLatin1Char('\n')));
  FLogCache.clear();
  EndUpdate();
}

void TProgressFrame::AddErrorLine(const QString &Message) {
  BeginUpdate();
  FlushCache();
  const QString text = FNoErrorCaption
                           ? Message
                           : GetMessageStringFmt(QStringLiteral("sErrorFmt"),
                                                 QStringLiteral("Error: %s"), {Message});
  const int first = AppendToLog(FsmmLog, text);
  const int last = FsmmLog->LineCount() - 1;
  const int start = FsmmLog->PosToByte(FsmmLog->PosOfLine(first));
  const int end = FsmmLog->PosToByte(FsmmLog->TextLength());
  // Red, in a shade that reads on the log's page and on the band of the
  // current line, which the last line usually is.
  QColor red = ReadableColour(QColor(Qt::red), FsmmLog->PaperColor());
  if (FsmmLog->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE)) {
    const long band = FsmmLog->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK);
    red = ReadableColour(
        red, QColor(int(band & 0xFF), int((band >> 8) & 0xFF), int((band >> 16) & 0xFF)));
  }
  FsmmLog->setIndicatorForegroundColor(red, ErrorTextIndicator);
  FsmmLog->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, ErrorTextIndicator);
  FsmmLog->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
  for (int line = first; line <= last; ++line)
    FErrorLines << line;
  EndUpdate();
  // The file holds the error too, after the lines logged before it.
  WriteLogFile(text);
}

QString TProgressFrame::LogText() {
  FlushCache();
  return FsmmLog->Text();
}

void TProgressFrame::SetPendingStatus(const QString &Text) {
  if (FStopped)
    return;
  const qsizetype lineBreak = Text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  FProgMsgStatus = lineBreak < 0 ? Text : Text.left(lineBreak);
  // A running timer is left to run out: started again with every text, it
  // would never show one while a worker sends them faster than it ticks.
  if (!FtiWriteProgMsgStatus->isActive())
    FtiWriteProgMsgStatus->start();
  if (FlaStatus->text().isEmpty())
    ShowPendingStatus();
}

void TProgressFrame::ShowPendingStatus() {
  FtiWriteProgMsgStatus->stop();
  if (FStopped || FProgMsgStatus.isEmpty())
    return;
  SetStatus(FProgMsgStatus);
  FProgMsgStatus.clear();
}

void TProgressFrame::HandleMessage(int Code, qint64 Value, const QString &Text) {
  switch (Code) {
  case 1: {
    Start();
    FMin = 0;
    FMax = double(Value);
    FProgress = 0;
    UpdateBar();
    SetStatus(QString());
    FErrorCount = 0;
    ClearLog();
    AddLogLine(LogMark(QStringLiteral("sStartOfLog"), QStringLiteral("START OF LOG")));
    FtiWriteMessages->start();
    if (FShowInFormCaption && FFormCaption.isEmpty()) {
      QWidget *owner = OwnerWindow();
      if (owner && owner != this && !owner->windowTitle().isEmpty()) {
        FFormCaption = owner->windowTitle();
        owner->setWindowTitle(FFormCaption + QStringLiteral(" - 0%"));
      } else
        FShowInFormCaption = false;
    }
    break;
  }
  case 2:
    SetProgress(Value < 0 ? FProgress + 1 : double(Value));
    if (FShowInFormCaption)
      if (QWidget *owner = OwnerWindow(); owner && owner != this)
        owner->setWindowTitle(FFormCaption + QStringLiteral(" - %1 %").arg(Percent()));
    break;
  case 3:
    SetPendingStatus(Text);
    AddLogLine(Text);
    break;
  case 13:
    SetPendingStatus(Text);
    break;
  case 14:
  case 15:
    AddLogLine(Text);
    break;
  case 6:
    SetStatus(InterruptedMessage(FErrorCount));
    RestoreCaption();
    FlushCache();
    FtiWriteMessages->stop();
    if (!Text.isEmpty())
      AddErrorLine(Text);
    break;
  case 7:
    SetProgress(FMax);
    Completed();
    RestoreCaption();
    if (!Text.isEmpty())
      AddLogLine(Text);
    AddLogLine(LogMark(QStringLiteral("sEndOfLog"), QStringLiteral("END OF LOG")));
    FlushCache();
    FtiWriteMessages->stop();
    Finish();
    break;
  case 9:
    SetStatus(GetMessageString(QStringLiteral("sErrorOccured"),
                               QStringLiteral("Error occured during process!")));
    RestoreCaption();
    AddLogLine(LogMark(QStringLiteral("sEndOfLog"), QStringLiteral("END OF LOG")));
    FlushCache();
    FtiWriteMessages->stop();
    break;
  case 10:
    ClearLog();
    break;
  case 11:
    SetMax(double(Value));
    break;
  case 12:
    ++FErrorCount;
    if (!Text.isEmpty())
      AddErrorLine(Text);
    break;
  default:
    break;
  }
}

void TProgressFrame::ShowLogEnd() {
  // The end of the log in view, its last row whole: the log scrolls by its
  // own rows, of which a line longer than the log is wide takes several.
  // Those rows are counted when the log is painted, which can push the end
  // out of view again: the first painting after new lines looks once more.
  const long end = FsmmLog->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  FsmmLog->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, end, end);
  FShowLogEndPending = true;
}

void TProgressFrame::LogPainted() {
  if (!FShowLogEndPending)
    return;
  const long end = FsmmLog->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const long top = FsmmLog->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, end);
  const long row = FsmmLog->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
  if (top >= 0 && top + row <= FsmmLog->viewport()->height())
    FShowLogEndPending = false;
  else
    FsmmLog->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, end, end);
}

void TProgressFrame::FitLogToMarks() {
  // The log is at least as wide as its start and end lines, so that each
  // stands on one row; a window holding the frame opens wide enough. A
  // blank's width more leaves the room the wrapping keeps at the right.
  const auto width = [this](const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return int(FsmmLog->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, utf8.constData()));
  };
  const int widest =
      std::max(width(LogMark(QStringLiteral("sStartOfLog"), QStringLiteral("START OF LOG"))),
               width(LogMark(QStringLiteral("sEndOfLog"), QStringLiteral("END OF LOG"))));
  const int edges = 2 * FsmmLog->frameWidth() +
                    int(FsmmLog->SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT)) +
                    int(FsmmLog->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT)) +
                    FsmmLog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FsmmLog);
  FsmmLog->setMinimumWidth(widest + width(QStringLiteral(" ")) + edges);
}

bool TProgressFrame::event(QEvent *Event) {
  if (Event->type() == QEvent::Show || Event->type() == QEvent::FontChange)
    FitLogToMarks();
  if (Event->type() == QEvent::Type(QEvent::User + wmProgressFrame)) {
    auto *message = static_cast<TProgressMessageEvent *>(Event);
    HandleMessage(message->FCode, message->FValue, message->FText);
    return true;
  }
  return TLocalizedFrame::event(Event);
}
