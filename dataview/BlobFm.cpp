/*
 * Shows the value of one dataset column on six pages (hex, text, rich text, image, HTML, XML) and
 * writes edits back to the field. The pages share one byte buffer, FStream: LoadData fills it from
 * the field, LoadView turns it into the active page's view, SaveView takes an edited view back
 * into it, and WriteStreamToField hands it to the field. FLockUpdates marks filling by code, so
 * that it is not taken for an edit, and FChangingField does the same for the combos. OpenBlob
 * comes first and CloseBlob ends the work; CloseBlob clears the views without saving, so changes
 * must be saved before it.
 */
#include "dataview/BlobFm.h"

#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "dataview/HexEditorF.h"
#include "dataview/RichEditorF.h"
#include "dataview/XmlEditorF.h"
#include "exportlib/core/Outfeed4Common.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/storage/Charsets.h"
#include "foundation/localization/MessageStrings.h"
#include "editor/SQLUniMemo.h"
#include "frames/CommonFunx.h"
#include "frames/MemoEditFm.h"
#include "platform/db/DB.h"
#include "platform/registry/Registry.h"
#include "platform/report/PrintFiles.h"
#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/HexEditGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "shell/VantixGUICommonFunx.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace Pictures = Outfeed4Common;

namespace {

QString Msg(const char *ident, const char *builtIn) {
  return GetMessageString(QString::fromLatin1(ident), QString::fromUtf8(builtIn));
}

// The position in this list is the charset index used throughout: Decode and Encode switch on it
// and the registry stores it. A new entry belongs at the end, together with a case in both
// functions and wider range checks in SetCharsetIndex and ReadStoredCharset.
const QStringList CharsetItems() {
  return {QStringLiteral("ANSI"), QStringLiteral("Unicode (UTF-8)"),
          QStringLiteral("Unicode (UTF-16)")};
}

// The HTML page: server data shown without scripts and without loading
// anything, local or remote, that the value refers to. The document needs
// its own refusal too: without one it reads local files by itself.
class TBlobDocument : public QTextDocument {
public:
  using QTextDocument::QTextDocument;

protected:
  QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

class TBlobBrowser : public QTextBrowser {
public:
  explicit TBlobBrowser(QWidget *parent) : QTextBrowser(parent) {
    // The browser owns the document through its parent. Later calls of setHtml, setPlainText and
    // clear fill this same document, so the refusal to load resources holds for every value shown.
    setDocument(new TBlobDocument(this));
  }
  QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

} // namespace

// ---------------------------------------------------------------------------

QString BlobRules::SizeText(qint64 size) {
  // Rounds up to whole kilobytes, so a value that is not empty never shows as 0: 1 byte gives 0 +
  // 1 = 1 K, 1024 bytes give 1 K and 1025 give 2 K. Only an empty value shows 0 K.
  const qint64 k = size / 1024 + (size % 1024 ? 1 : 0);
  return GetMessageStringFmt(QStringLiteral("sSize"), QStringLiteral("Size: %d K"), {int(k)});
}

// Judges by the first 100 bytes what the value is, and returns the extension with its dot. A null
// string means binary data, for which LoadHtmlView shows an empty page.
QString BlobRules::HtmlExtension(const QByteArray &value) {
  if (value.isEmpty())
    return QStringLiteral(".htm");
  const QByteArray head = value.left(100);
  // Leading blanks and control bytes are skipped for the two signature tests only. With a line
  // feed and a space before "<?xml version", i stops at 2 and the result is ".xml".
  int i = 0;
  while (i < head.size() && uchar(head[i]) <= 32)
    ++i;
  const QByteArray upper = head.mid(i).toUpper();
  if (upper.startsWith("<?XML "))
    return QStringLiteral(".xml");
  if (upper.startsWith("MIME "))
    return QStringLiteral(".mht");
  // This runs over the whole head, the skipped bytes included. Zero is allowed, so UTF-16 text
  // still counts as a page, while a PNG is turned down by the 1A byte in its signature.
  for (char c : head)
    if (uchar(c) < 32 && c != 0 && c != 9 && c != 10 && c != 13)
      return QString();
  return QStringLiteral(".htm");
}

// Index 0 and any value outside 1 and 2 read as ANSI. Encode has the same cases, so text read with
// an index goes back to bytes in the same coding.
QString BlobRules::Decode(const QByteArray &bytes, int charsetIndex) {
  switch (charsetIndex) {
  case 1:
    return QString::fromUtf8(bytes);
  case 2:
    return FromUtf16LeBytes(bytes);
  default:
    return AnsiToUnicode(bytes);
  }
}

QByteArray BlobRules::Encode(const QString &text, int charsetIndex) {
  switch (charsetIndex) {
  case 1:
    return text.toUtf8();
  case 2:
    return Utf16LeBytes(text);
  default:
    return UnicodeToAnsi(text);
  }
}

// Returns the length of the mark, which the caller has to cut off, and sets the coding it stands
// for. Without a mark the length is 0 and the index is 0. Index 3 exists only between this
// function and LoadFromFile; it must not reach FCharsetIndex, which runs from 0 to 2.
int BlobRules::ByteOrderMark(const QByteArray &bytes, int &charsetIndex) {
  if (bytes.startsWith("\xFF\xFE")) {
    charsetIndex = 2;
    return 2;
  }
  if (bytes.startsWith("\xFE\xFF")) {
    charsetIndex = 3; // big-endian: decoded by the caller
    return 2;
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    charsetIndex = 1;
    return 3;
  }
  charsetIndex = 0;
  return 0;
}

// An empty result means that the kind is not known as a picture. LoadImageView relies on that when
// Qt can't read the bytes.
QString BlobRules::GraphicKindName(int kind) {
  switch (kind) {
  case Pictures::iptBmp:
    return QStringLiteral("Bitmap");
  case Pictures::iptGif:
    return QStringLiteral("GIFImage");
  case Pictures::iptPng:
    return QStringLiteral("PngImage");
  case Pictures::iptWmf:
  case Pictures::iptEmf:
    return QStringLiteral("Metafile");
  case Pictures::iptIcon:
    return QStringLiteral("Icon");
  case Pictures::iptPcx:
    return QStringLiteral("PCXImage");
  case Pictures::iptJpeg:
    return QStringLiteral("JPEGImage");
  case Pictures::iptTiff:
    return QStringLiteral("WICImage");
  default:
    return QString();
  }
}

// The two names are escaped because a backslash inside one would read as a further key level.
// ReadStoredCharset and StoreCharset both build their path here, so they stay on the same key.
QString BlobRules::CharsetKey(const QString &dbFormsKey, const QString &databaseAlias,
                              const QString &tableName) {
  return dbFormsKey + QLatin1Char('\\') + EscapeRegKeyName(databaseAlias) +
         QStringLiteral("\\Tables\\") + EscapeRegKeyName(tableName);
}

// ---------------------------------------------------------------------------

TBlobFrame::TBlobFrame(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("TBlobFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FpcBlob = new TPageControl(this);
  FpcBlob->setObjectName(QStringLiteral("pcBlob"));
  layout->addWidget(FpcBlob);
  // Names and captions must stay in the order of the pg constants: FPages is filled by position
  // here and read by constant below, and ActivePage is compared with the same constants.
  const char *names[] = {"tsHex", "tsText", "tsRich", "tsImage", "tsHTML", "tsXml"};
  const QString captions[] = {tr("Hexadecimal"), tr("Text"), tr("Rich text"),
                              tr("Image"),       tr("HTML"), tr("XML")};
  for (int i = 0; i < 6; ++i) {
    FPages[i] = FpcBlob->AddPage(captions[i], QString::fromLatin1(names[i]));
    auto *l = new QVBoxLayout(FPages[i]);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
  }
  FfrmHexEditor = new THexEditorFm(FPages[pgHex]);
  FPages[pgHex]->layout()->addWidget(FfrmHexEditor);
  FfrmBlobMemo = new TMemoEditFrame(FPages[pgText]);
  FfrmBlobMemo->setObjectName(QStringLiteral("frmBlobMemo"));
  FPages[pgText]->layout()->addWidget(FfrmBlobMemo);
  FfrmRichEditor = new TRichEditorFm(FPages[pgRich]);
  FfrmRichEditor->Editor()->setTabChangesFocus(false);
  FPages[pgRich]->layout()->addWidget(FfrmRichEditor);
  FsbImage = new QScrollArea(FPages[pgImage]);
  FsbImage->setObjectName(QStringLiteral("sbImage"));
  FBlobImage = new QLabel(FsbImage);
  FBlobImage->setObjectName(QStringLiteral("BlobImage"));
  FBlobImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FsbImage->setWidget(FBlobImage);
  FsbImage->setWidgetResizable(true);
  FPages[pgImage]->layout()->addWidget(FsbImage);
  FImageStatusBar = new TStatusBar(FPages[pgImage]);
  FImageStatusBar->SetPanelCount(3);
  FImageStatusBar->SetPanelWidth(0, 120);
  FImageStatusBar->SetPanelWidth(1, 60);
  FPages[pgImage]->layout()->addWidget(FImageStatusBar);
  FBlobBrowser = new TBlobBrowser(FPages[pgHtml]);
  FBlobBrowser->setObjectName(QStringLiteral("BlobBrowser"));
  // A click on a link in the value does nothing: the browser neither follows it nor hands it to
  // the desktop.
  FBlobBrowser->setOpenLinks(false);
  FBlobBrowser->setOpenExternalLinks(false);
  FPages[pgHtml]->layout()->addWidget(FBlobBrowser);
  FfrmXmlEditor = new TXmlEditorFm(FPages[pgXml]);
  FPages[pgXml]->layout()->addWidget(FfrmXmlEditor);

  auto action = [this](const QString &name, const QString &caption, const QString &hint) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint);
    // The shortcut works only while the focus is in this frame or a child of it, so Ctrl+Z
    // elsewhere in the window is left alone. Qt needs the action added to the widget for that,
    // which addAction does.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
  };
  FaOpenFile = action(QStringLiteral("aOpenFile"), tr("Load..."), tr("Load from File"));
  FaSaveFile = action(QStringLiteral("aSaveFile"), tr("Save As..."), tr("Save to File"));
  FaCut = action(QStringLiteral("aCut"), tr("Cut"), tr("Cut to Clipboard"));
  FaCopy = action(QStringLiteral("aCopy"), tr("Copy"), tr("Copy to Clipboard"));
  FaPaste = action(QStringLiteral("aPaste"), tr("Paste"), tr("Paste from Clipboard"));
  FaUndo = action(QStringLiteral("aUndo"), tr("Undo"), tr("Undo"));
  FaUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  FaPrint = action(QStringLiteral("aPrint"), tr("Print..."), tr("Print"));
  connect(FaOpenFile, &QAction::triggered, this, &TBlobFrame::aOpenFileExecute);
  connect(FaSaveFile, &QAction::triggered, this, &TBlobFrame::aSaveFileExecute);
  connect(FaCut, &QAction::triggered, this, [this] { CutCopyPaste(0); });
  connect(FaCopy, &QAction::triggered, this, [this] { CutCopyPaste(1); });
  connect(FaPaste, &QAction::triggered, this, [this] { CutCopyPaste(2); });
  connect(FaUndo, &QAction::triggered, this, [this] { CutCopyPaste(3); });
  connect(FaPrint, &QAction::triggered, this, &TBlobFrame::Print);

  FfrmHexEditor->OnChange = [this] { DoChange(); };
  // FTextModified must be set before DoChange, because DoChange may save at once and SaveTextView
  // skips a text that is not marked as modified. Text put in by code arrives with FLockUpdates set
  // and leaves the mark alone.
  FfrmBlobMemo->OnChange = [this](QObject *) {
    if (!FLockUpdates)
      FTextModified = true;
    DoChange();
  };
  FfrmRichEditor->OnChange = [this] { DoChange(); };
  FfrmRichEditor->OnSelectionChange = [this] {
    // Text without a size or font of its own shows the editor's default.
    const QFont font = FfrmRichEditor->TextFont();
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    if (FBlobViewFontSpin)
      FBlobViewFontSpin->SetText(QString::number(points));
    if (FBlobViewFontCombo)
      FBlobViewFontCombo->SetText(font.families().value(0, font.family()));
  };
  FfrmXmlEditor->OnChange = [this] { DoChange(); };

  // This and the next two are function members, and their users test them before the call. With
  // none set, a missing AskFileName acts like a cancelled dialog, a missing ConfirmOkCancel like
  // consent, and a missing ShowMessage drops the text.
  AskFileName = [this](bool save, const QString &filter, const QString &defaultExt) {
    QFileDialog dialog(this);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(defaultExt);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  ConfirmOkCancel = [this](const QString &m) {
    return QMessageBox::warning(this, QString(), m, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  ShowMessage = [this](const QString &m) { QMessageBox::warning(this, QString(), m); };

  // The first page is chosen before the handlers below are set, so that this choice neither saves
  // nor loads a view.
  FpcBlob->SetActivePageIndex(pgHex);
  FpcBlob->OnChanging = [this](TTabSheet *page, bool &allow) {
    PageChanging(FpcBlob->IndexOfPage(page), allow);
  };
  FpcBlob->OnChange = [this] { PageChanged(); };

  // Action states follow the views, as an idle-time update would.
  auto *timer = new QTimer(this);
  // Button states may trail the views by up to a quarter of a second. A hidden frame skips the
  // work, and PageChanged updates at once without waiting for the timer.
  timer->setInterval(250);
  connect(timer, &QTimer::timeout, this, [this] {
    if (isVisible())
      ActionListUpdate();
  });
  timer->start();
  ClearViews();
  ActionListUpdate();
}

// The copy written for the HTML page lies on disk under a name only this object keeps, so it would
// stay behind if it were not removed here.
TBlobFrame::~TBlobFrame() {
  DeleteBrowserFile();
}

int TBlobFrame::ActivePage() const {
  return FpcBlob->ActivePageIndex();
}
void TBlobFrame::SetActivePage(int page) {
  FpcBlob->SetActivePageIndex(page);
}

// To be called before CreateBlobTextBarItems and before FreeBlobTextBarItems: they read and store
// the charset under this alias and table, and with an empty table name both do nothing.
void TBlobFrame::SetTable(const QString &databaseAlias, const QString &tableName) {
  FDatabaseAlias = databaseAlias;
  FTableName = tableName;
}

// --- bars ---------------------------------------------------------------------

namespace {
// Finds the bar by comparing the address of its links. Null is a normal result, without a manager
// or when the links belong to no bar, and the callers then leave the bar's visibility alone.
TBar *BarOfLinks(TBarManager *manager, TBarItemLinks *links) {
  for (int i = 0; manager && i < manager->BarCount(); ++i)
    if (manager->Bars(i)->ItemLinks() == links)
      return manager->Bars(i);
  return nullptr;
}
} // namespace

// Without a manager or links no combo is made. The frame still works then: FFieldName alone holds
// the column, and SelectField switches it.
void TBlobFrame::CreateBlobBarItems(TBarItemLinks *links, int category) {
  if (!FBarManager || !links)
    return;
  FBlobFieldsCombo = FBarManager->CreateCombo(QStringLiteral("cbBlobFields"), category);
  FBlobFieldsCombo->SetWidth(150);
  FBlobFieldsCombo->SetEditable(false);
  FBlobFieldsCombo->SetHint(Msg("sBlobColumn", "Select BLOB Column"));
  FBlobFieldsCombo->OnChange = [this](TBarControlItem *) { BlobFieldsComboChange(); };
  links->Add(FBlobFieldsCombo);
  AddActionBarButton(links, FaOpenFile, category, false);
  AddActionBarButton(links, FaSaveFile, category, false);
  AddActionBarButton(links, FaCut, category, true);
  AddActionBarButton(links, FaCopy, category, false);
  AddActionBarButton(links, FaPaste, category, false);
  AddActionBarButton(links, FaUndo, category, false);
  AddActionBarButton(links, FaPrint, category, true);
}

void TBlobFrame::CreateBlobTextBarItems(TBarItemLinks *links, int category) {
  if (!FBarManager || !links)
    return;
  FBlobFontCharsetCombo = FBarManager->CreateCombo(QStringLiteral("cbBlobCharset"), category);
  FBlobFontCharsetCombo->SetWidth(120);
  FBlobFontCharsetCombo->SetEditable(false);
  FBlobFontCharsetCombo->SetItems(CharsetItems());
  FBlobFontCharsetCombo->SetItemIndex(0);
  FBlobFontCharsetCombo->OnChange = [this](TBarControlItem *) {
    // A combo with no item chosen reports a negative index, which is taken as ANSI here;
    // SetCharsetIndex would ignore it.
    SetCharsetIndex(std::max(0, FBlobFontCharsetCombo->ItemIndex()));
  };
  links->Add(FBlobFontCharsetCombo);
  // The combo must exist by now, since the stored index is also shown in it. It stays disabled and
  // the bar hidden until UpdateCharsetCombo and UpdateBars find an open column on the text page.
  ReadStoredCharset();
  FBlobFontCharsetCombo->SetEnabled(false);
  if ((FTextBar = BarOfLinks(FBarManager, links)))
    FTextBar->SetVisible(false);
}

void TBlobFrame::CreateBlobRichBarItems(TBarItemLinks *links, int category) {
  if (!FBarManager || !links)
    return;
  FBlobViewFontCombo = FBarManager->CreateCombo(QStringLiteral("cbBlobViewFont"), category);
  FBlobViewFontCombo->SetWidth(120);
  FBlobViewFontCombo->SetItems(QFontDatabase::families());
  FBlobViewFontCombo->SetHint(Msg("sFont", "Font"));
  FBlobViewFontCombo->OnChange = [this](TBarControlItem *item) {
    FfrmRichEditor->SetTextFontName(item->Text());
  };
  links->Add(FBlobViewFontCombo);
  FBlobViewFontSpin = FBarManager->CreateEdit(QStringLiteral("seBlobViewFontSize"), category);
  FBlobViewFontSpin->SetWidth(40);
  FBlobViewFontSpin->SetText(QStringLiteral("8"));
  FBlobViewFontSpin->SetHint(Msg("sFontSize", "Font Size"));
  FBlobViewFontSpin->OnChange = [this](TBarControlItem *item) {
    // Text that is no number, such as an emptied box, is ignored and the selection keeps its size.
    bool ok = false;
    const double size = item->Text().toDouble(&ok);
    if (ok)
      FfrmRichEditor->SetTextFontSize(size);
  };
  links->Add(FBlobViewFontSpin, true);
  AddActionBarButton(links, FfrmRichEditor->aRichBold(), category, true);
  AddActionBarButton(links, FfrmRichEditor->aRichItalic(), category, false);
  AddActionBarButton(links, FfrmRichEditor->aRichUnderline(), category, false);
  AddActionBarButton(links, FfrmRichEditor->aRichLeftAlign(), category, true);
  AddActionBarButton(links, FfrmRichEditor->aRichCenterAlign(), category, false);
  AddActionBarButton(links, FfrmRichEditor->aRichRightAlign(), category, false);
  AddActionBarButton(links, FfrmRichEditor->aRichBullets(), category, true);
  if ((FRichBar = BarOfLinks(FBarManager, links))) {
    FRichBar->SetVisible(false);
    // Puts this bar where the text bar sits, as the two belong to different pages. It takes effect
    // only if the text bar items were created first.
    if (FTextBar)
      FRichBar->SetDockedLeft(FTextBar->DockedLeft());
  }
}

// The pointers are set to null along with the links because the rest of the frame tests them to
// learn whether a combo or bar exists. The two functions below keep the same rule.
void TBlobFrame::FreeBlobBarItems(TBarItemLinks *links) {
  if (links)
    ClearBarItemLinks(links, true);
  FBlobFieldsCombo = nullptr;
}

void TBlobFrame::FreeBlobTextBarItems(TBarItemLinks *links) {
  // Stores FCharsetIndex, not the combo's item, so it does not depend on the combo still being
  // there.
  StoreCharset();
  if (links)
    ClearBarItemLinks(links, true);
  FBlobFontCharsetCombo = nullptr;
  FTextBar = nullptr;
}

void TBlobFrame::FreeBlobRichBarItems(TBarItemLinks *links) {
  if (links)
    ClearBarItemLinks(links, true);
  FBlobViewFontCombo = nullptr;
  FBlobViewFontSpin = nullptr;
  FRichBar = nullptr;
}

void TBlobFrame::ReadStoredCharset() {
  TBaseServer *server = GetServerKind();
  if (FTableName.isEmpty() || !server)
    return;
  TRegistry reg;
  if (reg.OpenKeyReadOnly(
          BlobRules::CharsetKey(server->GetDBFormsKey(), FDatabaseAlias, FTableName)) &&
      reg.ValueExists(QStringLiteral("BlobCharset"))) {
    const int index = reg.ReadInteger(QStringLiteral("BlobCharset"));
    // Values outside 0 to 2 are passed over, and the index and combo stay as they were. The same
    // happens when the key or the value is absent.
    if (index >= 0 && index < 3) {
      FCharsetIndex = index;
      if (FBlobFontCharsetCombo)
        FBlobFontCharsetCombo->SetItemIndex(index);
    }
  }
}

void TBlobFrame::StoreCharset() {
  TBaseServer *server = GetServerKind();
  if (FTableName.isEmpty() || !server)
    return;
  TRegistry reg;
  // The second argument lets the key be created when the table has none yet.
  if (reg.OpenKey(BlobRules::CharsetKey(server->GetDBFormsKey(), FDatabaseAlias, FTableName), true))
    reg.WriteInteger(QStringLiteral("BlobCharset"), FCharsetIndex);
}

void TBlobFrame::UpdateBars() {
  if (!FBarManager)
    return;
  // Both bars change within one update, so the manager can lay them out once. After CloseBlob
  // there is no data source, and the rich text bar is hidden whatever the page.
  FBarManager->BeginUpdate();
  if (FTextBar)
    FTextBar->SetVisible(IsTextBarVisible());
  if (FRichBar)
    FRichBar->SetVisible(FDataSource && ActivePage() == pgRich);
  FBarManager->EndUpdate();
}

bool TBlobFrame::IsTextBarVisible() {
  return FDataSource && ActivePage() == pgText;
}

void TBlobFrame::UpdateCharsetCombo() {
  // The charset is a choice for narrow values only. A wide column is kept as UTF-16 in FStream,
  // and reading it in another coding would show garbage.
  FCharsetEnabled = FDataSource && ActivePage() == pgText && !FIsUnicodeField;
  if (FBlobFontCharsetCombo)
    FBlobFontCharsetCombo->SetEnabled(FCharsetEnabled);
}

// --- opening and loading -----------------------------------------------------

bool TBlobFrame::IsBlobForEditor(TField *field) {
  // The server kind decides when there is one, since column types differ between servers.
  // Otherwise the class of the field does.
  if (TBaseServer *server = GetServerKind())
    return server->IsBlobForEditor(field);
  return dynamic_cast<TBlobField *>(field) || dynamic_cast<TBinaryField *>(field);
}

bool TBlobFrame::IsWideField(TField *field) {
  return field && (field->DataType() == ftWideString || field->DataType() == ftWideMemo);
}

// Wide memos are left out although they descend from the BLOB class: their value is text and goes
// through the wide string path, not through raw bytes. A null field gives false.
bool TBlobFrame::IsBlobField(TField *field) const {
  return dynamic_cast<TBlobField *>(field) && !dynamic_cast<TWideMemoField *>(field);
}

TRootNodeRequirement TBlobFrame::GetRootRequirement(TField *) {
  return rnrRequire;
}

// Looks the field up by name on each call and keeps no pointer, so a dataset that rebuilds its
// fields leaves nothing dangling. Null means no data source, no dataset, no column chosen or no
// such column, and callers have to test for it.
TField *TBlobFrame::CurrentField() const {
  if (!FDataSource || !FDataSource->DataSet() || FFieldName.isEmpty())
    return nullptr;
  return FDataSource->DataSet()->FindField(FFieldName);
}

// Locks the four pages that can be edited; the image and HTML pages have no editing to lock.
// FReadOnly is tested again in EditDataSet, WriteStreamToField and LoadFromFile, so nothing is
// written even if a view reports a change.
void TBlobFrame::SetReadOnly(bool value) {
  FReadOnly = value;
  FfrmHexEditor->SetViewOnly(value);
  FfrmRichEditor->SetReadOnly(value);
  FfrmBlobMemo->SetReadOnly(value);
  FfrmXmlEditor->SetReadOnly(value);
}

// Collects the columns fit for this editor and picks one: the name given, else the column shown
// last, else the first. With B shown last and no name given, a dataset with A and B opens on B,
// and one with only C opens on C. With no such column the name is empty and the views are cleared.
void TBlobFrame::OpenBlob(TDataSource *dataSource, const QString &fieldName, bool readOnly) {
  FDataSource = dataSource;
  SetReadOnly(readOnly);
  FFieldNames.clear();
  if (dataSource && dataSource->DataSet()) {
    TDataSet *ds = dataSource->DataSet();
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (IsBlobForEditor(ds->Fields()->Fields(i)))
        FFieldNames.append(ds->Fields()->Fields(i)->FieldName());
  }
  if (!fieldName.isEmpty())
    FFieldName = fieldName;
  if (!FFieldNames.contains(FFieldName))
    FFieldName = FFieldNames.value(0);
  // Filling the combo would otherwise run BlobFieldsComboChange halfway, with the list set and the
  // text not yet. The one call below does the load. FFieldName already equals the combo's text by
  // then, so that call does not save.
  FChangingField = true;
  if (FBlobFieldsCombo) {
    FBlobFieldsCombo->SetItems(FFieldNames);
    FBlobFieldsCombo->SetText(FFieldName);
  }
  FChangingField = false;
  BlobFieldsComboChange();
}

void TBlobFrame::SelectField(const QString &name) {
  if (FBlobFieldsCombo) {
    FBlobFieldsCombo->SetText(name); // runs the change
    return;
  }
  // Saving must come before the new name is set. CurrentField goes by FFieldName, so the other
  // order would write the old column's bytes into the new column.
  if (!FFieldName.isEmpty() && FModified)
    SaveChanges();
  FFieldName = name;
  BlobFieldsComboChange();
}

// The one path by which a column becomes current: save the old value if it was changed, take the
// new name, set the coding, refresh pages and bars, then load. The coding has to be known before
// LoadData, as it decides how the field is read.
void TBlobFrame::BlobFieldsComboChange() {
  if (FChangingField)
    return;
  if (FBlobFieldsCombo) {
    if (!FFieldName.isEmpty() && FModified && FFieldName != FBlobFieldsCombo->Text())
      SaveChanges();
    FFieldName = FBlobFieldsCombo->Text();
  }
  FIsUnicodeField = IsWideField(CurrentField());
  FCharsetIndex = FIsUnicodeField ? 2 : 0;
  if (FBlobFontCharsetCombo) {
    // Without this flag, setting the item would come back through SetCharsetIndex and draw the
    // text page from the previous column's bytes.
    FChangingField = true;
    FBlobFontCharsetCombo->SetItemIndex(FCharsetIndex);
    FChangingField = false;
  }
  UpdateCharsetCombo();
  UpdatePages();
  UpdateBars();
  if (!FFieldName.isEmpty()) {
    LoadData();
  } else {
    FLockUpdates = true;
    ClearViews();
    FLockUpdates = false;
  }
}

// Changes how the bytes are read, not the bytes. On another page the index is only noted, and
// LoadTextView picks it up when the text page is next shown.
void TBlobFrame::SetCharsetIndex(int index) {
  if (FChangingField || index < 0 || index > 2)
    return;
  FCharsetIndex = index;
  CharsetComboChange();
}

void TBlobFrame::CharsetComboChange() {
  if (ActivePage() == pgText)
    LoadView(pgText);
}

void TBlobFrame::LoadData() {
  // Widgets may be touched only in their own thread. A call from another thread queues itself
  // there and returns at once, so that caller can't count on the value being loaded yet.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this] { LoadData(); }, Qt::QueuedConnection);
    return;
  }
  // While this is set, the change events of the views end in DoChange without effect. Otherwise
  // merely showing a record would put the dataset into edit mode.
  FLockUpdates = true;
  try {
    ClearViews();
    if (TField *field = CurrentField()) {
      FStream.clear();
      // Raw columns skip the text conversions on the way in and out, so their bytes survive
      // unchanged. WriteStreamToField makes the same split, and the two must agree.
      const bool bytes = IsBlobField(field) || dynamic_cast<TBinaryField *>(field);
      QString shown;
      // The hook may replace the text shown, but only in read-only mode, where the replacement
      // can't be written back as the value. A string that is still null below means the hook did
      // not run.
      if (FReadOnly && OnFieldText && !bytes && !field->IsNull()) {
        shown = field->AsString();
        OnFieldText(field, shown);
      }
      if (!shown.isNull() && shown != field->AsString())
        FStream = FIsUnicodeField ? WideTextToStream(shown) : UnicodeToAnsi(shown);
      else if (FIsUnicodeField)
        FStream = ReadWideField(field);
      else if (bytes)
        FStream = field->AsBytes();
      else
        FStream = UnicodeToAnsi(field->AsString());
      LoadActiveView();
    }
  } catch (...) {
    // The flags are reset here too, since a lock left behind would make the frame ignore every
    // later edit. The error itself goes on to the caller.
    FModified = false;
    FLockUpdates = false;
    throw;
  }
  FModified = false;
  FLockUpdates = false;
}

// In this class a wide value lies in FStream as little-endian UTF-16, so the hex page shows A as
// 41 00. WriteWideField is the way back and must use the same coding.
QByteArray TBlobFrame::ReadWideField(TField *field) {
  return WideTextToStream(field->AsString());
}

// Used for a file without a byte order mark that is loaded into a wide column: its bytes are taken
// as ANSI.
QString TBlobFrame::WideFileText(const QByteArray &bytes) {
  return AnsiToUnicode(bytes);
}

QByteArray TBlobFrame::WideTextToStream(const QString &text) {
  return Utf16LeBytes(text);
}

// Empties FStream as well, so LoadData has to call it before it fills the buffer. The earlier lock
// state is put back and not simply cleared, because LoadData calls this while holding the lock
// itself.
void TBlobFrame::ClearViews() {
  const bool lock = FLockUpdates;
  FLockUpdates = true;
  FStream.clear();
  FfrmHexEditor->Clear();
  FfrmBlobMemo->Clear();
  FTextModified = false;
  FfrmRichEditor->Clear();
  FfrmXmlEditor->Clear();
  ClearImage();
  FBlobBrowser->clear();
  DeleteBrowserFile();
  FModified = false;
  FLockUpdates = lock;
}

void TBlobFrame::ClearImage() {
  FBlobImage->clear();
  FImageShown = false;
  FImageType = Pictures::iptUnknown;
  FImageStatusBar->SetPanelText(0, Msg("sEmpty", "(empty)"));
  FImageStatusBar->SetPanelText(1, BlobRules::SizeText(0));
}

// The name is cleared with the file, so a second call does nothing. A null or empty name means
// that there is no copy.
void TBlobFrame::DeleteBrowserFile() {
  if (!FBrowserURL.isEmpty())
    QFile::remove(FBrowserURL);
  FBrowserURL.clear();
}

void TBlobFrame::LoadView(int page) {
  if (!CurrentField())
    return;
  // The lock is restored to what it was: inside LoadData it stays set until LoadData ends, and
  // after a page change it is released here. An exception restores it as well.
  const bool lock = FLockUpdates;
  FLockUpdates = true;
  try {
    switch (page) {
    case pgHex:
      LoadHexView();
      break;
    case pgText:
      LoadTextView();
      break;
    case pgRich:
      LoadRichView();
      break;
    case pgImage:
      LoadImageView();
      break;
    case pgHtml:
      LoadHtmlView();
      break;
    case pgXml:
      LoadXmlView();
      break;
    }
  } catch (...) {
    FLockUpdates = lock;
    throw;
  }
  FLockUpdates = lock;
}

// Moves the view into FStream only; the field is written by SaveChanges. Views that were not
// edited leave FStream as it is, so leafing through the pages does not change the value.
void TBlobFrame::SaveView(int page) {
  if (!CurrentField())
    return;
  switch (page) {
  case pgHex:
    SaveHexView();
    break;
  case pgText:
    SaveTextView();
    break;
  case pgRich:
    SaveRichView();
    break;
  case pgHtml:
    DeleteBrowserFile();
    break;
  case pgXml:
    SaveXmlView();
    break;
  default:
    // The picture is shown from the value's own bytes; they stay as they are.
    break;
  }
}

void TBlobFrame::LoadActiveView() {
  LoadView(ActivePage());
}
void TBlobFrame::SaveActiveView() {
  SaveView(ActivePage());
}

void TBlobFrame::LoadHexView() {
  FfrmHexEditor->LoadFromBytes(FStream);
  // Reset after the load, as SaveHexView goes by this flag and a load must not count as an edit.
  // The rich text and XML pages do the same.
  FfrmHexEditor->SetModified(false);
}

void TBlobFrame::SaveHexView() {
  if (FfrmHexEditor->Modified())
    FStream = FfrmHexEditor->Bytes();
}

void TBlobFrame::LoadTextView() {
  // Remembers the coding the text was read with, so SaveTextView encodes with that one even if
  // FCharsetIndex has moved since. The bytes C3 A9 read as UTF-8 show one letter and go back as C3
  // A9.
  FTextCoding = FCharsetIndex;
  FfrmBlobMemo->SetText(BlobRules::Decode(FStream, FCharsetIndex));
  FTextModified = false;
}

void TBlobFrame::SaveTextView() {
  // Unedited text is never encoded again, because decoding can lose bytes. A lone FF read as UTF-8
  // becomes the replacement character, and encoding that would store EF BF BD.
  if (FTextModified)
    FStream = BlobRules::Encode(FfrmBlobMemo->Text(), FTextCoding);
}

void TBlobFrame::LoadRichView() {
  QString error;
  // A value that is no valid rich text is reported only while the frame is visible. The modified
  // flag is cleared in this case too, so the value stays untouched until someone edits the page.
  if (!FfrmRichEditor->LoadRtf(FStream, error) && ShowMessage && isVisible())
    ShowMessage(error);
  FfrmRichEditor->SetModified(false);
}

void TBlobFrame::SaveRichView() {
  // An editor without lines stores an empty value and not the RTF header and font table that an
  // empty document would still produce.
  if (FfrmRichEditor->Modified())
    FStream = FfrmRichEditor->HasLines() ? FfrmRichEditor->SaveRtf() : QByteArray();
}

void TBlobFrame::LoadXmlView() {
  FfrmXmlEditor->OpenXmlExecute(FStream, FIsUnicodeField, GetRootRequirement(CurrentField()));
  FfrmXmlEditor->SetModified(false);
}

void TBlobFrame::SaveXmlView() {
  // Comes before the test, so that an entry still being typed is closed and counts as a
  // modification.
  FfrmXmlEditor->EndEdit();
  if (FfrmXmlEditor->Modified())
    FStream = FfrmXmlEditor->SaveXmlExecute(FIsUnicodeField);
}

void TBlobFrame::LoadImageView() {
  ClearImage();
  // Two independent tests: the kind comes from the signature in the bytes, while loaded says
  // whether Qt can draw them. Either one is enough to show type and size, but only a drawn picture
  // sets FImageShown, which enables Save As.
  FImageType = Pictures::DetectPictureKind(FStream);
  QImage image;
  const bool loaded = !FStream.isEmpty() && image.loadFromData(FStream) && !image.isNull();
  const QString kind = BlobRules::GraphicKindName(FImageType);
  const QString typeFormat = QStringLiteral("Type: %s");
  if (loaded || (!kind.isEmpty() && FImageType != Pictures::iptUnknown)) {
    // Metafiles and PCX pictures are known by their header; no reader here
    // draws them, so they show their type and size without a picture.
    if (loaded) {
      FBlobImage->setPixmap(QPixmap::fromImage(image));
      FImageShown = true;
    }
    // A picture that Qt can read but whose kind has no name here is shown as "Bitmap". For an
    // empty value neither branch runs, and the "(empty)" text from ClearImage stays.
    FImageStatusBar->SetPanelText(
        0, GetMessageStringFmt(QStringLiteral("sImageType"), typeFormat,
                               {kind.isEmpty() ? QStringLiteral("Bitmap") : kind}));
    FImageStatusBar->SetPanelText(1, BlobRules::SizeText(FStream.size()));
  } else if (!FStream.isEmpty()) {
    FImageStatusBar->SetPanelText(0, GetMessageStringFmt(QStringLiteral("sImageType"), typeFormat,
                                                         {Msg("sUnknown", "Unknown")}));
  }
}

void TBlobFrame::LoadHtmlView() {
  // Must come before FBrowserURL takes a new name, or the earlier copy could no longer be found
  // and removed.
  DeleteBrowserFile();
  const QString ext = BlobRules::HtmlExtension(FStream);
  // A private file of our own (0700 folder, made atomically) that holds the
  // bytes exactly, for Save As of the page; it is removed when the page is
  // left or the value changes.
  FBrowserURL = GetTempFileNameExt(QStringLiteral("mm"), ext);
  if (!FBrowserURL.isEmpty()) {
    QFile file(FBrowserURL);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(FStream);
  }
  if (ext == QLatin1String(".htm")) {
    // Takes the charset declared in the page itself and falls back to UTF-8 when there is none.
    QStringDecoder decoder(
        QStringConverter::encodingForHtml(FStream).value_or(QStringConverter::Utf8));
    FBlobBrowser->setHtml(decoder.decode(FStream));
  } else if (ext.isEmpty()) {
    FBlobBrowser->setPlainText(QString());
  } else {
    // XML and MIME archives are shown as their source text, since they are not rendered as pages.
    FBlobBrowser->setPlainText(QString::fromUtf8(FStream));
  }
}

// --- change tracking and write-back --------------------------------------------

void TBlobFrame::EditDataSet() {
  // Does nothing when the dataset is already being edited or inserted into, so it can be called
  // before every change. An error from Edit reaches the caller after the flag is reset.
  if (FReadOnly || !FDataSource || !FDataSource->DataSet())
    return;
  TDataSet *ds = FDataSource->DataSet();
  if (ds->State() == dsEdit || ds->State() == dsInsert)
    return;
  FChangingData = true;
  try {
    ds->Edit();
  } catch (...) {
    FChangingData = false;
    throw;
  }
  FChangingData = false;
}

// The first edit after a load is written to the field at once. Later ones only make sure that the
// dataset is in edit mode; they wait in the view until SaveChanges runs, as it does on a change of
// column. Code that posts the record has to call SaveChanges first.
void TBlobFrame::DoChange() {
  if (FLockUpdates)
    return;
  EditDataSet();
  if (!FModified) {
    FModified = true;
    SaveChanges();
  }
}

void TBlobFrame::SaveChanges() {
  // The order matters: the view goes into FStream, then FStream into the field. The other way
  // round would write the bytes from before the edit.
  SaveActiveView();
  WriteStreamToField();
}

void TBlobFrame::ClearField(TField *field) {
  field->Clear();
}

void TBlobFrame::WriteWideField(TField *field, const QByteArray &stream) {
  // An edit on the hex page can lead here: 41 00 42 is one UTF-16 unit and a stray byte.
  // WriteStreamToField catches the exception and shows its text, and the field keeps its old
  // value.
  if (stream.size() % 2 != 0) {
    // No UTF-16 text has an odd number of bytes: the value is kept rather
    // than replaced by an empty text.
    throw Exception(Msg("sOddWideValue", "The value has an odd number of bytes and is no "
                                         "UTF-16 text. It was not written to the column."));
  }
  field->SetAsWideString(FromUtf16LeBytes(stream));
}

void TBlobFrame::WriteStreamToField() {
  TField *field = CurrentField();
  if (!field || FReadOnly)
    return;
  try {
    EditDataSet();
    // Set after EditDataSet and not before, because EditDataSet clears the flag again when it has
    // to start an edit.
    FChangingData = true;
    if (FIsUnicodeField)
      WriteWideField(field, FStream);
    else if (IsBlobField(field) || dynamic_cast<TBinaryField *>(field))
      // An emptied value is an empty value, not NULL.
      field->SetAsBytes(FStream.isNull() ? QByteArray("") : FStream);
    else
      field->SetAsString(AnsiToUnicode(FStream));
  } catch (const Exception &e) {
    // The error ends here as a message and does not reach the caller. FStream and the view keep
    // the edited value, so the user can correct it.
    FChangingData = false;
    if (ShowMessage)
      ShowMessage(e.Message());
    return;
  }
  FChangingData = false;
}

// Saves nothing. FFieldName is kept, so the next OpenBlob without a name returns to the same
// column if the dataset has it.
void TBlobFrame::CloseBlob() {
  FLockUpdates = true;
  ClearViews();
  FLockUpdates = false;
  FDataSource = nullptr;
  UpdateCharsetCombo();
  UpdateBars();
}

// Runs while the old page is still the active one, so its edits reach FStream before PageChanged
// draws the new page from it. Text typed on the text page therefore shows up as bytes on the hex
// page.
void TBlobFrame::PageChanging(int, bool &allow) {
  allow = true;
  SaveActiveView();
}

void TBlobFrame::PageChanged() {
  LoadActiveView();
  UpdateCharsetCombo();
  UpdateBars();
  ActionListUpdate();
}

// --- files ---------------------------------------------------------------------

QString TBlobFrame::OpenFilter() const {
  // Entries are joined with two semicolons, the separator at which AskFileName splits them again.
  const QString all = Msg("sAllFiles", "All files") + QStringLiteral(" (*)");
  switch (ActivePage()) {
  case pgText:
    return Msg("sTextFiles", "Text files") + QStringLiteral(" (*.txt);;") + all;
  case pgRich:
    return Msg("sRichTextFiles", "Rich text files") + QStringLiteral(" (*.rtf);;") + all;
  case pgImage:
    return Msg("sImages", "Images") +
           QStringLiteral(" (*.bmp *.wmf *.emf *.ico *.jpg *.jpeg *.gif *.png *.pcx *.tif "
                          "*.tiff);;") +
           all;
  case pgHtml:
    return Msg("sHTMLFiles", "HTML files") + QStringLiteral(" (*.html *.htm);;") + all;
  case pgXml:
    return Msg("sXMLFiles", "XML files") + QStringLiteral(" (*.xml);;") + all;
  default:
    return all;
  }
}

void TBlobFrame::aOpenFileExecute() {
  const QString name = AskFileName ? AskFileName(false, OpenFilter(), QString()) : QString();
  if (!name.isEmpty())
    LoadFromFile(name);
}

// Replaces the value with the file's contents. Nothing is changed until the file has been read and
// its size accepted; a file that can't be opened raises EFOpenError.
void TBlobFrame::LoadFromFile(const QString &fileName) {
  TField *field = CurrentField();
  if (!field || FReadOnly)
    return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  const QByteArray bytes = file.readAll();
  const QString tooLarge = QStringLiteral(
      "The file size (%d) is more than the field size (%d). Data will be truncated on "
      "posting the record.");
  auto confirmSize = [&](qint64 length) {
    // A field size of 0 means no limit to check against. If the value is too long the user may
    // still go on.
    if (field->Size() > 0 && length > field->Size())
      return !ConfirmOkCancel ||
             ConfirmOkCancel(GetMessageStringFmt(QStringLiteral("sFileLargerFieldSize"), tooLarge,
                                                 {int(length), field->Size()}));
    return true;
  };
  QByteArray stream;
  if (FIsUnicodeField) {
    int coding;
    const int mark = BlobRules::ByteOrderMark(bytes, coding);
    const qint64 length = mark ? bytes.size() / 2 - 1 : bytes.size();
    if (!confirmSize(length))
      return;
    const QByteArray rest = bytes.mid(mark);
    QString text;
    if (ActivePage() == pgXml || coding == 1)
      text = QString::fromUtf8(rest);
    else if (coding == 2)
      text = FromUtf16LeBytes(rest);
    else if (coding == 3)
      text = QStringDecoder(QStringConverter::Utf16BE).decode(rest);
    else
      text = WideFileText(rest);
    // The buffer holds UTF-16 from here on, whatever the file's coding was, so index and combo are
    // set to match. The flag keeps the combo from reloading the text page with the old bytes.
    FCharsetIndex = 2;
    if (FBlobFontCharsetCombo) {
      FChangingField = true;
      FBlobFontCharsetCombo->SetItemIndex(2);
      FChangingField = false;
    }
    stream = WideTextToStream(text);
  } else {
    // Raw BLOB columns are not checked; narrow text and binary columns are, by their byte count.
    if (!IsBlobField(field) && !confirmSize(bytes.size()))
      return;
    stream = bytes;
  }
  // Must run before FStream is assigned. It starts the edit and may call SaveChanges, which copies
  // the view's own content into FStream and would overwrite the bytes just read.
  DoChange();
  FStream = stream;
  FModified = true;
  const bool lock = FLockUpdates;
  LoadActiveView();
  FLockUpdates = lock;
  // The value is the file's bytes as they are: the view that shows them
  // keeps them until it is edited, so a page that shows the bytes as text,
  // rich text or XML does not write its own form of them back.
  WriteStreamToField();
}

void TBlobFrame::aSaveFileExecute() {
  const QString all = Msg("sAllFiles", "All files") + QStringLiteral(" (*)");
  QString filter = all, ext;
  switch (ActivePage()) {
  case pgText:
    filter = Msg("sTextFiles", "Text files") + QStringLiteral(" (*.txt);;") + all;
    ext = QStringLiteral("txt");
    break;
  case pgRich:
    filter = Msg("sRichTextFiles", "Rich text files") + QStringLiteral(" (*.rtf);;") + all;
    ext = QStringLiteral("rtf");
    break;
  case pgImage: {
    const QString kindExt = Pictures::PictureKindToExt(Pictures::TImagePictureType(FImageType));
    // Indexed by the picture kind, so the rows must keep the order of those constants; WMF and EMF
    // are two kinds and need a row each. A new kind needs its row here and a higher bound in the
    // test below.
    static const char *kindNames[][2] = {{"sBitmaps", "Bitmaps"},
                                         {"sGIFImages", "GIF images"},
                                         {"sPNGImages", "PNG images"},
                                         {"sWinMetafiles", "Windows metafiles"},
                                         {"sWinMetafiles", "Windows metafiles"},
                                         {"sIcons", "Icons"},
                                         {"sPCXImages", "PCX images"},
                                         {"sJPEGImages", "JPEG images"},
                                         {"sTIFFImages", "TIFF images"}};
    if (!kindExt.isEmpty() && FImageType < 9) {
      const QString pattern = FImageType == Pictures::iptJpeg
                                  ? QStringLiteral(" (*.jpg *.jpeg)")
                                  : QStringLiteral(" (*.%1)").arg(kindExt);
      filter = Msg(kindNames[FImageType][0], kindNames[FImageType][1]) + pattern +
               QStringLiteral(";;") + all;
      ext = kindExt;
    }
    break;
  }
  case pgHtml:
    filter = Msg("sHTMLFiles", "HTML files") + QStringLiteral(" (*.html *.htm);;") + all;
    // Drops the dot, as the dialog wants a bare suffix: ".htm" becomes "htm". The null string for
    // binary data stays empty.
    ext = BlobRules::HtmlExtension(FStream).mid(1);
    break;
  case pgXml:
    filter = Msg("sXMLFiles", "XML files") + QStringLiteral(" (*.xml);;") + all;
    ext = QStringLiteral("xml");
    break;
  default:
    break;
  }
  const QString name = AskFileName ? AskFileName(true, filter, ext) : QString();
  if (!name.isEmpty())
    SaveToFile(name);
}

// The hex, text, rich text and XML pages write what the editor holds now, so edits not yet in
// FStream are included. The field and the buffer are not changed.
void TBlobFrame::SaveToFile(const QString &fileName) {
  QByteArray bytes;
  switch (ActivePage()) {
  case pgHex:
    bytes = FfrmHexEditor->Bytes();
    break;
  case pgText: {
    // A wide column's text is shown as Unicode whatever a subclass keeps
    // its bytes in: it is written as UTF-16, the coding its selector shows.
    const QString text = FfrmBlobMemo->Text();
    const int coding = FIsUnicodeField ? 2 : FTextCoding;
    // The letter A is written as 41 in ANSI, EF BB BF 41 in UTF-8 and FF FE 41 00 in UTF-16.
    // ByteOrderMark knows both marks, so such a file loads into a wide column as the same text.
    bytes = coding == 1   ? QByteArray("\xEF\xBB\xBF") + text.toUtf8()
            : coding == 2 ? QByteArray("\xFF\xFE") + Utf16LeBytes(text)
                          : UnicodeToAnsi(text);
    break;
  }
  case pgRich:
    bytes = FfrmRichEditor->SaveRtf();
    break;
  case pgImage:
    // Leaves before the file is opened, so for any other column no file is created or emptied.
    if (!IsBlobField(CurrentField()))
      return;
    bytes = FStream;
    break;
  case pgHtml:
    // The page's bytes exactly as the value holds them.
    bytes = FStream;
    break;
  case pgXml:
    bytes = FfrmXmlEditor->SaveXmlExecute(false);
    break;
  }
  QFile file(fileName);
  // QFile buffers its writes, so a full count from write does not prove that the bytes reached the
  // disk. The flush brings out such a late error, and any of the three failures raises the same
  // exception.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
      !FlushWholeFile(file))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

// --- clipboard, undo, print, action states -----------------------------------

void TBlobFrame::CutCopyPaste(int what) {
  // The argument is 0 for cut, 1 for copy, 2 for paste and 3 for undo, as connected in the
  // constructor. XML has no undo and the hex page has nothing but undo; ActionListUpdate enables
  // the actions to match.
  switch (ActivePage()) {
  case pgText:
    if (what == 0)
      FfrmBlobMemo->Memo()->cut();
    else if (what == 1)
      FfrmBlobMemo->Memo()->copy();
    else if (what == 2)
      FfrmBlobMemo->Memo()->paste();
    else
      FfrmBlobMemo->Memo()->undo();
    break;
  case pgRich: {
    // The array must stay in the order of those four numbers, as it is indexed by them.
    QAction *a[] = {FfrmRichEditor->aRichCut(), FfrmRichEditor->aRichCopy(),
                    FfrmRichEditor->aRichPaste(), FfrmRichEditor->aRichUndo()};
    a[what]->trigger();
    break;
  }
  case pgXml:
    if (what == 0)
      FfrmXmlEditor->aCutNodeExecute();
    else if (what == 1)
      FfrmXmlEditor->aCopyNodeExecute();
    else if (what == 2)
      FfrmXmlEditor->aPasteNodeExecute();
    break;
  case pgHex:
    if (what == 3)
      FfrmHexEditor->aUndo()->trigger();
    break;
  default:
    break;
  }
}

void TBlobFrame::Print() {
  // Only the HTML page is printed here; the text and rich text editors have their own printing,
  // and the other pages have none.
  QTextDocument *document = nullptr;
  switch (ActivePage()) {
  case pgText:
    FfrmBlobMemo->Print();
    return;
  case pgRich:
    FfrmRichEditor->Print();
    return;
  case pgHtml:
    document = FBlobBrowser->document();
    break;
  default:
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  // Into a file the pages go beside it and take its place only when whole:
  // a full disk is told, and the old file stays.
  TPrintFile file(printer);
  // Drawing goes to the printer of the TPrintFile object and not to the local one, as the output
  // is completed only by Commit.
  document->print(&file.Printer());
  if (!file.Commit())
    ShowErrorMessage(file.NotWrittenMessage());
}

void TBlobFrame::ActionListUpdate() {
  // The editors refresh their own actions first, because the lines below read the enabled state of
  // those actions. In the other order the bar would show the state of the previous round.
  FfrmHexEditor->ActionListUpdate();
  FfrmRichEditor->ActionListUpdate();
  FfrmXmlEditor->UpdateNodeActions();
  const int page = ActivePage();
  const bool textSelected = FfrmBlobMemo->IsCopyEnabled();
  const bool hasLines = !FfrmBlobMemo->Text().isEmpty();
  FaSaveFile->setEnabled((page == pgHex && FfrmHexEditor->HasData()) ||
                         (page == pgText && hasLines) ||
                         (page == pgRich && FfrmRichEditor->aSaveFile()->isEnabled()) ||
                         (page == pgImage && FImageShown) || page == pgHtml || page == pgXml);
  // Loading depends on read-only mode alone, so it also works for an empty value. LoadFromFile
  // itself returns when there is no current field.
  FaOpenFile->setEnabled(!FReadOnly);
  FaCut->setEnabled(!FReadOnly && ((page == pgText && textSelected) ||
                                   (page == pgRich && FfrmRichEditor->aRichCut()->isEnabled()) ||
                                   (page == pgXml && FfrmXmlEditor->aCutNode()->isEnabled())));
  FaCopy->setEnabled((page == pgText && textSelected) ||
                     (page == pgRich && FfrmRichEditor->aRichCopy()->isEnabled()) ||
                     (page == pgXml && FfrmXmlEditor->aCopyNode()->isEnabled()));
  FaPaste->setEnabled(!FReadOnly &&
                      (page == pgText ||
                       (page == pgRich && FfrmRichEditor->aRichPaste()->isEnabled()) ||
                       (page == pgXml && FfrmXmlEditor->aPasteNode()->isEnabled())));
  FaUndo->setEnabled(!FReadOnly && ((page == pgHex && FfrmHexEditor->aUndo()->isEnabled()) ||
                                    (page == pgText && FfrmBlobMemo->IsUndoEnabled()) ||
                                    (page == pgRich && FfrmRichEditor->aRichUndo()->isEnabled())));
  FaPrint->setEnabled((page == pgText && hasLines) ||
                      (page == pgRich && FfrmRichEditor->aRichPrint()->isEnabled()) ||
                      page == pgHtml);
  // Set after the rich editor's own update, so it has the last word: formatting is open only on
  // the rich text page of a value that may be edited. The font boxes follow the same rule and
  // exist only while the bar items do.
  const bool rich = !FReadOnly && page == pgRich;
  for (QAction *a : {FfrmRichEditor->aRichBold(), FfrmRichEditor->aRichItalic(),
                     FfrmRichEditor->aRichUnderline(), FfrmRichEditor->aRichLeftAlign(),
                     FfrmRichEditor->aRichCenterAlign(), FfrmRichEditor->aRichRightAlign(),
                     FfrmRichEditor->aRichBullets()})
    a->setEnabled(rich);
  if (FBlobViewFontCombo)
    FBlobViewFontCombo->SetEnabled(rich);
  if (FBlobViewFontSpin)
    FBlobViewFontSpin->SetEnabled(rich);
}
