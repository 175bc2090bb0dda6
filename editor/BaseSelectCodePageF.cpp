/*
 * Lets the user pick the character set a script is read in and shows the start of the script
 * decoded with it. Three radio buttons and a list hold the choice; CharSet reads them and
 * SetCharSet sets them, while RadioChanged keeps the list in step. Changes of choice or stream end
 * in UpdatePreview, which also decides whether OK is available. SetManagerDatabase has to run
 * before SetStream, because SetStream proposes the database's default only when that button is
 * enabled. SelectScriptCodePage makes these calls in order and hands back the result.
 */
#include "editor/BaseSelectCodePageF.h"

#include "appcore/BaseServer.h"
#include "editor/BaseEditFrame.h"
#include "editor/SQLUniMemo.h"
#include "foundation/core/EncoderStream.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/Streams.h"
#include "shell/OkCancelFr.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QString DecodeScriptPreview(const QByteArray &Bytes, TCharsetType Charset) {
  const TCharsetCodec &codec = GetCharsetCodec(Charset);
  // Room for one UTF-16 unit per byte and one more: 100 bytes get 101 units. The characters start
  // uninitialized, so the text must be cut to the count Decode returns before it is read.
  QString text(Bytes.size() + 1, Qt::Uninitialized);
  qint64 consumed = 0;
  const qint64 units = codec.Decode(Bytes.constData(), Bytes.size(), -1, true,
                                    reinterpret_cast<char16_t *>(text.data()), consumed);
  text.truncate(units);
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  return text;
}

TfmBaseSelectCodePage::TfmBaseSelectCodePage(QWidget *Owner) : TfmDialog(Owner) {
  setObjectName(QStringLiteral("fmBaseSelectCodePage"));
  setWindowTitle(QStringLiteral("Script Conversion"));
  auto *top = new QGroupBox(QStringLiteral(" Select encoding for script conversion"), this);
  top->setObjectName(QStringLiteral("paTop"));
  FrbDBDef = new QRadioButton(QStringLiteral("Database default"), top);
  FrbDBDef->setObjectName(QStringLiteral("rbDBDef"));
  FrbOther = new QRadioButton(QStringLiteral("Other encoding"), top);
  FrbOther->setObjectName(QStringLiteral("rbOther"));
  FrbWinDef = new QRadioButton(QStringLiteral("Windows default"), top);
  FrbWinDef->setObjectName(QStringLiteral("rbWinDef"));
  auto *group = new QButtonGroup(this);
  for (QRadioButton *b : {FrbDBDef, FrbOther, FrbWinDef}) {
    group->addButton(b);
    // A switch toggles two buttons, one off and one on; acting on the one that goes on runs
    // RadioChanged once.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        RadioChanged();
    });
  }
  FlbEncList = new QListWidget(top);
  FlbEncList->setObjectName(QStringLiteral("lbEncList"));
  connect(FlbEncList, &QListWidget::currentRowChanged, this, [this] { UpdatePreview(); });
  auto *grid = new QGridLayout(top);
  grid->addWidget(FrbDBDef, 0, 0);
  grid->addWidget(FrbWinDef, 1, 0);
  grid->addWidget(FrbOther, 2, 0);
  grid->addWidget(FlbEncList, 0, 1, 4, 1);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);

  auto *bottom = new QGroupBox(QStringLiteral(" Preview"), this);
  bottom->setObjectName(QStringLiteral("paBottom"));
  FEditFm = CreateFrame<TBaseEditFrame>(bottom);
  FEditFm->setObjectName(QStringLiteral("EditFm"));
  auto *preview = new QVBoxLayout(bottom);
  preview->addWidget(FEditFm);

  FbuOK = new QPushButton(QStringLiteral("&OK"), this);
  FbuOK->setObjectName(QStringLiteral("buOK"));
  FbuOK->setDefault(true);
  FbuCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  FbuCancel->setObjectName(QStringLiteral("buCancel"));
  FbuHelp = new QPushButton(QStringLiteral("&Help"), this);
  FbuHelp->setObjectName(QStringLiteral("buHelp"));
  connect(FbuOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FbuCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(FbuHelp, &QPushButton::clicked, this, [this] { ShowOwnerHelp(FbuHelp); });
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FbuOK);
  buttons->addWidget(FbuCancel);
  buttons->addWidget(FbuHelp);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(top, 2);
  layout->addWidget(bottom, 3);
  layout->addLayout(buttons);
  resize(560, 480);
}

void TfmBaseSelectCodePage::FormCreate() {
  BeforeCreate();
  TfmDialog::FormCreate();
  // The first row is selected while the list is still enabled, so that RadioChanged stores row 0
  // in FOldEncItemIndex and a later change to "Other encoding" starts there.
  if (FlbEncList->currentRow() < 0 && FlbEncList->count() > 0)
    FlbEncList->setCurrentRow(0);
  FEditFm->SetReadOnly(true);
  FrbDBDef->setEnabled(FManagerDatabase != nullptr);
  if (!FrbDBDef->isChecked() && !FrbOther->isChecked() && !FrbWinDef->isChecked())
    FrbWinDef->setChecked(true);
  RadioChanged();
  // Without a help topic OK and Cancel take the places on the right.
  FbuHelp->setVisible(HelpContext() != 0);
  AfterCreate();
}

void TfmBaseSelectCodePage::SetManagerDatabase(TMetaDatabase *Value) {
  FManagerDatabase = Value;
  FrbDBDef->setEnabled(Value != nullptr);
  FrbWinDef->setChecked(true);
}

void TfmBaseSelectCodePage::SetStream(TStream *Value) {
  if (Value == FStream)
    return;
  FStream = Value;
  if (FStream) {
    const qint64 at = FStream->Position();
    TCharsetType detected = ctUndefined;
    const bool known = DetectStreamEncoding(FStream, detected);
    FStream->SetPosition(at);
    // An 8-bit code page reads any bytes, so naming one is only a guess: the
    // database's default character set, when there is one, is offered first.
    const bool unicode = detected == ctUtf8 || detected == ctUnicode || detected == ctUtf16;
    const TCharsetType database = FrbDBDef->isEnabled() ? DatabaseDefaultCharset() : ctUndefined;
    // With an 8-bit set detected and a database default of ctUtf8, ctUtf8 is selected; a detected
    // ctUtf8 stays as detected. When nothing is known the current choice stands.
    if (known && !unicode && database != ctUndefined)
      SetCharSet(database);
    else if (known)
      SetCharSet(detected);
  }
  UpdatePreview();
}

TCharsetType TfmBaseSelectCodePage::CharSet() const {
  if (FrbWinDef->isChecked())
    return GetSystemEncoding();
  if (FrbDBDef->isChecked())
    return DatabaseDefaultCharset();
  // "Other encoding" without a selected row falls through to ctUndefined, which UpdatePreview
  // takes as no choice and answers by disabling OK.
  if (FrbOther->isChecked() && FlbEncList->currentItem())
    return FindEncodingByDisplayName(FlbEncList->currentItem()->text());
  return ctUndefined;
}

// The system's code page is tested first, so a database default equal to it shows as "Windows
// default". The database button is chosen only when it is enabled and its set matches; other sets
// are looked up in the list by display name, ignoring letter case.
void TfmBaseSelectCodePage::SetCharSet(TCharsetType Value) {
  if (Value == GetSystemEncoding()) {
    FrbWinDef->setChecked(true);
  } else if (Value != DatabaseDefaultCharset() || !FrbDBDef->isEnabled()) {
    const QList<QListWidgetItem *> found =
        FlbEncList->findItems(GetEncodingDisplayName(Value), Qt::MatchFixedString);
    FrbOther->setChecked(true);
    FlbEncList->setEnabled(true);
    // The result of value(0) is null when the list lacks the name; no row is current then and
    // CharSet answers ctUndefined.
    FlbEncList->setCurrentItem(found.value(0));
    FOldEncItemIndex = FlbEncList->currentRow();
  } else {
    FrbDBDef->setChecked(true);
  }
  UpdatePreview();
}

// The list's enabled state tells whether "Other encoding" was on before, so a repeated call
// changes no row. Leaving it with row 4 selected stores 4, clears the selection and disables the
// list; coming back enables the list and selects row 4 again.
void TfmBaseSelectCodePage::RadioChanged() {
  const bool other = FrbOther->isChecked();
  if (other && !FlbEncList->isEnabled()) {
    FlbEncList->setEnabled(true);
    FlbEncList->setCurrentRow(FOldEncItemIndex);
  } else if (!other && FlbEncList->isEnabled()) {
    FOldEncItemIndex = FlbEncList->currentRow();
    FlbEncList->setCurrentRow(-1);
    FlbEncList->setEnabled(false);
  }
  UpdatePreview();
}

void TfmBaseSelectCodePage::UpdatePreview() {
  if (!FStream) {
    FbuOK->setEnabled(false);
    return;
  }
  const TCharsetType charset = CharSet();
  if (charset == ctUndefined) {
    FEditFm->SetText(QStringLiteral("-- %1 --")
                         .arg(GetMessageString(QStringLiteral("sEncodingNotAvailable"),
                                               QStringLiteral("Encoding is not available"))));
    FbuOK->setEnabled(false);
    return;
  }
  QString text;
  try {
    const qint64 at = FStream->Position();
    FStream->SetPosition(0);
    QByteArray bytes(int(std::min(FStream->Size(), PreviewSize)), Qt::Uninitialized);
    // A short read cuts the array, so bytes that were not filled are not decoded.
    bytes.truncate(int(FStream->Read(bytes.data(), bytes.size())));
    FStream->SetPosition(at);
    text = DecodeScriptPreview(bytes, charset);
  } catch (const Exception &e) {
    text = QStringLiteral("-- ") + e.Message();
  }
  FEditFm->SetText(text);
  FbuOK->setEnabled(true);
}

QString TfmBaseSelectCodePage::PreviewText() const {
  return FEditFm->GetText();
}

// ---------------------------------------------------------------------------

TfmSelectCodePage::TfmSelectCodePage(QWidget *Owner, const QStringList &Encodings)
    : TfmBaseSelectCodePage(Owner) {
  // UTF-16 first, as the file dialogs offer it.
  lbEncList()->addItem(GetEncodingDisplayName(ctUnicode));
  // The ctUnicode entry holds row 0, so it is the row FormCreate selects first.
  lbEncList()->addItems(Encodings);
}

TCharsetType TfmSelectCodePage::DatabaseDefaultCharset() const {
  TBaseServer *server = GetServerKind();
  if (!server || !ManagerDatabase())
    return ctUndefined;
  try {
    return TCharsetType(server->GetDBDefaultCharset(ManagerDatabase()));
  } catch (const Exception &) {
    // A server that fails to answer counts as having no default, so SetStream falls back on the
    // detected set.
    return ctUndefined;
  }
}

// ---------------------------------------------------------------------------
// The editor frame's choice of a file's character set

QStringList ScriptCharsetNames() {
  auto *list = new TStringList;
  std::unique_ptr<TStringList> owned(list);
  if (TBaseServer *server = GetServerKind()) {
    try {
      server->FillCharsetList(list);
    } catch (const Exception &) {
      // A list filled halfway is dropped, so a failure leads to the built-in names below, not to a
      // partial choice.
      list->Clear();
    }
  }
  QStringList names;
  for (int i = 0; i < list->Count(); ++i)
    names << list->Strings(i);
  // In this fallback ctUnicode is left out because TfmSelectCodePage puts it first itself.
  if (names.isEmpty())
    for (int c = 1; c < CharsetTypeCount; ++c)
      if (c != ctUnicode && c != ctUtf16 && c != ctUtf32 && c != ctBase64 && c != ctAscii)
        names << GetEncodingDisplayName(c);
  return names;
}

bool SelectScriptCodePage(QWidget *Owner, TStream *Stream, TMetaDatabase *Database,
                          bool AcceptUnicode, TCharsetType &Charset) {
  if (!Stream)
    return false;
  auto *window = CreateForm<TfmSelectCodePage>(Owner, ScriptCharsetNames());
  window->SetManagerDatabase(Database);
  window->SetStream(Stream);
  bool accepted;
  // SetStream has already chosen the set by now, so a script found to be ctUnicode needs no
  // question. Charset is written only on acceptance; a cancel leaves the caller's value.
  if (window->CharSet() == ctUnicode && AcceptUnicode)
    accepted = true;
  else
    accepted = window->exec() == mrOk;
  if (accepted)
    Charset = window->CharSet();
  // CharSet reads the window's controls, so the window is freed after it.
  window->Free();
  return accepted;
}

bool TBaseEditFrame::SelectFileCodePage(TStream *Stream, TMetaDatabase *Database,
                                        bool AcceptUnicode, TCharsetType &Charset) {
  return SelectScriptCodePage(this, Stream, Database, AcceptUnicode, Charset);
}
