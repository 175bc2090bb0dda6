#include "dataview/MyBlobFm.h"

#include "dataview/XmlEditorF.h"

#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"

#include "foundation/storage/Charsets.h"
#include "frames/MemoEditFm.h"
#include "platform/db/DB.h"

TMyBlobFrame::TMyBlobFrame(QWidget *parent) : TBlobFrame(parent) {}

QByteArray TMyBlobFrame::TextToBytes(const QString &text) const {
  if (FClientEncoding == 0)
    return text.toUtf8();
  return UnicodeToMySqlCharset(text, TMyCharsetType(FClientEncoding));
}

QString TMyBlobFrame::BytesToText(const QByteArray &bytes) const {
  if (FClientEncoding == 0)
    return QString::fromUtf8(bytes);
  return EncodingToUnicode(bytes, MySqlCharsetToEncoding(FClientEncoding));
}

// A file without a byte-order mark is taken as the bytes the value is kept
// as, in the connection's character set; beside a UTF-8 connection, a file
// that is no UTF-8 text is read as ANSI so that none of its letters is lost.
QString TMyBlobFrame::WideFileText(const QByteArray &bytes) {
  const int charset = FClientEncoding & 0x7F;
  if (charset == 0 || charset == myctUtf8 || charset == myctUtf8mb4) {
    const QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? text : TBlobFrame::WideFileText(bytes);
  }
  return BytesToText(bytes);
}

void TMyBlobFrame::LoadTextView() {
  if (!IsUnicodeField()) {
    TBlobFrame::LoadTextView();
    return;
  }
  frmBlobMemo()->SetText(BytesToText(Stream()));
  frmBlobMemo()->SetModified(false);
}

void TMyBlobFrame::SaveTextView() {
  if (!IsUnicodeField()) {
    TBlobFrame::SaveTextView();
    return;
  }
  if (frmBlobMemo()->Modified())
    SetStream(TextToBytes(frmBlobMemo()->Text()));
}

void TMyBlobFrame::LoadXmlView() {
  // Never as UTF-16: the stream holds the server's bytes.
  frmXmlEditor()->OpenXmlExecute(Stream(), false, rnrNotRequire);
  frmXmlEditor()->SetModified(false);
}

void TMyBlobFrame::SaveXmlView() {
  frmXmlEditor()->EndEdit();
  if (frmXmlEditor()->Modified())
    SetStream(frmXmlEditor()->SaveXmlExecute(false));
}

void TMyBlobFrame::WriteWideField(TField *field, const QByteArray &stream) {
  field->SetAsWideString(BytesToText(stream));
}

// A text column's value is text, never a picture: it gets no Image page.
void TMyBlobFrame::UpdatePages() {
  TBlobFrame::UpdatePages();
  const bool image = !IsUnicodeField();
  pcBlob()->Pages(pgImage)->SetTabVisible(image);
  if (!image && ActivePage() == pgImage)
    SetActivePage(pgText);
}

bool TMyBlobFrame::IsTextBarVisible() {
  return TBlobFrame::IsTextBarVisible() && !IsUnicodeField();
}

TRootNodeRequirement TMyBlobFrame::GetRootRequirement(TField *) {
  return rnrNotRequire;
}
