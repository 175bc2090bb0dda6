#include "frames/DDLFrame.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "frames/EditFm.h"
#include "frames/ThreadProgress.h"
#include "platform/rtl/Classes.h"
#include "shell/WaitingFm.h"
#include "shell/WindowMessages.h"

#include <QLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

TBaseDDLFrame::TBaseDDLFrame(QWidget *parent) : TBaseFrame(parent) {
  setObjectName(QStringLiteral("DDLFm"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FEditFrame = CreateFrame<TEditFrame>(this);
  FEditFrame->setObjectName(QStringLiteral("frmEdit"));
  FEditFrame->SetReadOnly(true);
  // Coloured in full at once, not in the background: the view is copied
  // and printed as it is shown.
  Memo()->SetColourInFull(true);
  layout->addWidget(FEditFrame, 1);
  // Cancel on the waiting display reaches the owner's handler as well.
  TWaitingFrame *waiting = FEditFrame->frmWaiting();
  auto ownCancel = waiting->OnCancel;
  waiting->OnCancel = [this, ownCancel](TWaitingFrame *frame) {
    if (ownCancel)
      ownCancel(frame);
    if (FEditFrame->OnCancel)
      FEditFrame->OnCancel(this);
  };
}

TSQLUniMemo *TBaseDDLFrame::Memo() const {
  return FEditFrame->smmEdit();
}

QString TBaseDDLFrame::Text() const {
  return FEditFrame->GetText();
}

void TBaseDDLFrame::SetText(const QString &text) {
  FEditFrame->SetReadOnly(false);
  FEditFrame->SetText(text);
  FEditFrame->SetReadOnly(true);
  Memo()->SetCaretXY(0, 0);
  // A hidden page may be too small for one line; the caret's place then
  // scrolls the view past the first line, and it would open there.
  Memo()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0);
  Memo()->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0);
}

QStringList TBaseDDLFrame::Lines() const {
  return Text().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

TManagerDatabase *TBaseDDLFrame::Database() const {
  return FEditFrame->Database();
}

void TBaseDDLFrame::SetDatabase(TManagerDatabase *database) {
  FEditFrame->SetDatabase(database);
}

TStatusBar *TBaseDDLFrame::Status() const {
  return FEditFrame->Status();
}

void TBaseDDLFrame::SetStatus(TStatusBar *status) {
  FEditFrame->SetStatus(status);
}

bool TBaseDDLFrame::Stoppable() const {
  return FEditFrame->frmWaiting()->Stoppable();
}

void TBaseDDLFrame::SetStoppable(bool value) {
  FEditFrame->frmWaiting()->SetStoppable(value);
}

std::function<void(QObject *Sender)> &TBaseDDLFrame::OnCancel() {
  return FEditFrame->OnCancel;
}

void TBaseDDLFrame::Clear() {
  SetText(QString());
  Stop();
}

void TBaseDDLFrame::Start(const QString &message) {
  FEditFrame->frmWaiting()->Start(message);
}

void TBaseDDLFrame::Stop() {
  FEditFrame->frmWaiting()->Stop();
}

void TBaseDDLFrame::Info(const QString &message) {
  FEditFrame->frmWaiting()->Info(message);
}

QString TBaseDDLFrame::Message() const {
  return FEditFrame->frmWaiting()->Message();
}

bool TBaseDDLFrame::Waiting() const {
  return FEditFrame->frmWaiting()->Started();
}

void TBaseDDLFrame::ProgressMessage(int code, const QString &text) {
  switch (code) {
  case 3:
    if (!text.isNull())
      Start(FirstLine(text));
    break;
  case 7:
    if (!text.isNull())
      Info(FirstLine(text));
    break;
  case 8:
    Stop();
    break;
  default:
    break;
  }
}

bool TBaseDDLFrame::event(QEvent *event) {
  if (TWindowMessageEvent::Is(event, wmDDLFrameProgress)) {
    auto *message = static_cast<TWindowMessageEvent *>(event);
    ProgressMessage(int(message->WParam()),
                    message->Data().isValid() ? message->Data().toString() : QString());
    return true;
  }
  return TBaseFrame::event(event);
}

void TBaseDDLFrame::RestoreColouring() {
  if (!FEditFrame->DisableLexer() && !Memo()->SyntObj())
    if (TdmGlobal *dm = dmGlobal(); dm && dm->SQLPars()) {
      Memo()->SetSyntObj(dm->SQLPars());
      Memo()->UpdateHighlighting();
    }
}

void TBaseDDLFrame::RefreshDDL(const TExplorerObject *object, bool refresh) {
  if (!object)
    return;
  TBaseServer *server = GetServerKind();
  if (!server)
    return;
  // The text is made first: a failed read leaves the view as it was for
  // the caller to say why.
  TStringList lines;
  server->RefreshDDL(&lines, object, refresh);
  TSQLUniMemo *memo = Memo();
  FEditFrame->BeginUpdate();
  try {
    memo->ClearErrors();
    SetText(lines.Text());
    memo->SendScintilla(QsciScintillaBase::SCI_FOLDALL, QsciScintillaBase::SC_FOLDACTION_EXPAND);
    SetDatabase(object->Database());
    RestoreColouring();
  } catch (...) {
    FEditFrame->EndUpdate();
    throw;
  }
  FEditFrame->EndUpdate();
  const TPrecompilerError &error = object->PrecompilerError();
  if (object->Erroneous() == ekBad && error.ErrorLine > 0 && error.ErrorCol > 0)
    memo->SetErrorPos(error.ErrorLine + 1, error.ErrorCol - 1);
}

void TBaseDDLFrame::ShowRefreshError(const TExplorerObject *object, const QString &error) {
  TBaseServer *server = GetServerKind();
  const QString kind =
      server && object ? QLocale().toLower(server->GetObjectName(object->ObjType())) : QString();
  Memo()->SetSyntObj(nullptr);
  Memo()->ClearErrors();
  SetText(GetMessageStringFmt(QStringLiteral("sRefreshObjectErrorFmt"),
                              QStringLiteral("Can't refresh %s '%s'.\r\n%s"),
                              {kind, object ? object->Name() : QString(), error}));
}

TBaseDDLFrame *CreateDDLFrame(QPointer<TBaseDDLFrame> &frame, QWidget *panel) {
  if (!frame) {
    TBaseClassFactory *factory = ClassFactory();
    if (factory && factory->BaseDDLFrame.Registered())
      frame = factory->CreateDDLFrame(panel);
    else
      frame = CreateFrame<TDDLFrame>(panel);
    frame->setParent(panel);
    if (TdmGlobal *dm = dmGlobal())
      dm->GlobalUpdateComponents(frame);
  }
  if (panel && panel->layout() && panel->layout()->indexOf(frame) < 0)
    panel->layout()->addWidget(frame);
  else if (panel && !panel->layout())
    frame->setGeometry(panel->rect());
  frame->show();
  return frame;
}

TBaseDDLFrame *ShowExplorerObjectDDL(QPointer<TBaseDDLFrame> &frame, QWidget *panel, bool wordWrap,
                                     bool refresh, const TExplorerObject *object) {
  TBaseDDLFrame *ddl = CreateDDLFrame(frame, panel);
  TSQLUniMemo *memo = ddl->Memo();
  if (!wordWrap)
    memo->setWrapMode(QsciScintilla::WrapNone);
  try {
    ddl->RefreshDDL(object, refresh);
  } catch (const std::exception &) {
    ddl->ShowRefreshError(object, ExceptionMessage(std::current_exception()));
  }
  return ddl;
}
