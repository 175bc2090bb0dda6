/*
 * Shows and edits rich text in a frame that holds a paragraph ruler, a text editor and a status
 * bar. User commands arrive through actions, change the editor's document and end in ReportChange,
 * which marks the text modified and calls OnChange. SelectionChange runs the other way, copying
 * the format at the caret into the ruler, the checkable actions and the status bar. Two flags keep
 * these paths apart: FLoading mutes the editor's own change signal while code edits the document,
 * and FUpdating turns format commands away while the controls are being refreshed. RTF goes in and
 * out through LoadRtf and SaveRtf, and Print sends the document to a printer or a file.
 */
#include "dataview/RichEditorF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ToolOptions.h"
#include "dataview/RichTextRtf.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/report/PrintFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

// Setting 1 gives Letter. Every other value gives A4, including the 0 that Print passes when it
// finds no settings.
QPageSize::PageSizeId RichEditPaperSize(int paperSizeSetting) {
  return paperSizeSetting == 1 ? QPageSize::Letter : QPageSize::A4;
}

// The paragraph ruler: tick marks and the first-line, left and right indent
// markers of the paragraph under the caret, dragged to change them. Indents
// are points; the ruler shows them at 4/3 pixels a point.
class TRichRuler : public QWidget {
public:
  explicit TRichRuler(QWidget *parent) : QWidget(parent) { setFixedHeight(26); }

  // First counts from Left, not from the edge, so it is negative for a hanging indent.
  // SelectionChange writes the three fields directly and must call update() afterwards.
  double First = 0, Left = 0, Right = 0;
  // Called once, when the mouse button goes up. During the drag only the ruler's own fields move,
  // so the document gets one edit instead of one for each mouse step.
  std::function<void(double first, double left, double right)> OnIndentsChanged;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    // Point 0 lies 6 pixels from the left edge. Ticks are 12 pixels apart, which is 9 points, and
    // every fourth one is longer, so the long ticks stand 36 points apart.
    for (int x = 6, i = 0; x < width(); x += 12, ++i)
      p.drawLine(x, i % 4 == 0 ? 12 : 16, x, 19);
    p.setBrush(palette().color(QPalette::Highlight));
    for (int m = 0; m < 3; ++m)
      p.drawRect(MarkerRect(m));
  }
  void mousePressEvent(QMouseEvent *e) override {
    // The loop runs on after a hit, so where the left and right markers overlap the right one is
    // taken.
    for (int m = 0; m < 3; ++m)
      if (MarkerRect(m).contains(e->position().toPoint()))
        FDragged = m;
  }
  void mouseMoveEvent(QMouseEvent *e) override {
    if (FDragged < 0)
      return;
    // The reverse of MarkerRect, without its rounding: x = 46 gives (46 - 6) * 3 / 4 = 30 points,
    // and Left = 30 draws a marker from x = 41 that is 11 wide, with its middle at 46.
    const double pt = (e->position().x() - 6) * 3.0 / 4.0;
    // The pointer gives the place from the edge, so Left is taken off again. With Left = 30, a
    // drag to x = 22 means 12 points and stores First = -18. Dragging the left marker keeps First
    // as it is, so the first-line marker travels along with it.
    if (FDragged == 0)
      First = std::max(0.0, pt) - Left;
    else if (FDragged == 1)
      Left = std::max(0.0, pt);
    else
      Right = std::max(0.0, (width() - 6 - e->position().x()) * 3.0 / 4.0);
    update();
  }
  void mouseReleaseEvent(QMouseEvent *) override {
    if (FDragged >= 0 && OnIndentsChanged)
      OnIndentsChanged(First, Left, Right);
    FDragged = -1;
  }

private:
  // Markers 0, 1 and 2 are first line, left and right. The first-line marker sits above the ticks
  // and the other two below, so it can be grabbed even when First is 0 and it stands right over
  // the left one.
  QRect MarkerRect(int marker) const {
    if (marker == 0)
      return QRect(int((Left + First) * 4 / 3) + 1, 0, 11, 10);
    if (marker == 1)
      return QRect(int(Left * 4 / 3) + 1, 15, 11, 10);
    return QRect(width() - int(Right * 4 / 3) - 12, 15, 11, 10);
  }
  // The marker being dragged, numbered as in MarkerRect, or -1 when there is none. Mouse moves
  // without a drag are ignored because of the -1.
  int FDragged = -1;
};

TRichEditorFm::TRichEditorFm(QWidget *parent) : TLocalizedFrame(parent) {
  setObjectName(QStringLiteral("TRichEditorFm"));
  setAcceptDrops(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FRuler = new TRichRuler(this);
  layout->addWidget(FRuler);
  FEditor = new QTextEdit(this);
  FEditor->setObjectName(QStringLiteral("Editor"));
  FEditor->setAcceptRichText(true);
  FEditor->setTabChangesFocus(false);
  // Drops are refused here so that they reach the frame, whose dropEvent loads the file. An editor
  // that took them would handle the drop itself.
  FEditor->setAcceptDrops(false);
  FEditor->setLineWrapMode(QTextEdit::NoWrap);
  FEditor->document()->setDocumentMargin(6);
  layout->addWidget(FEditor, 1);
  FStatusBar = new TStatusBar(this);
  // Panel 0 shows the caret position, 1 the modified mark, 2 read only and 3 the insert or
  // overwrite mode. The methods below address them by these numbers.
  FStatusBar->SetPanelCount(4);
  FStatusBar->SetPanelWidth(0, 120);
  FStatusBar->SetPanelWidth(1, 60);
  FStatusBar->SetPanelWidth(2, 60);
  layout->addWidget(FStatusBar);

  // Adding the action to the frame is what gives its shortcut a place to work: with this context
  // the keys act only while the focus is in the frame or one of its children.
  auto action = [this](const QString &name, const QString &caption, const QString &hint) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
  };
  FaOpenFile = action(QStringLiteral("aOpenFile"), tr("Load..."), tr("Load From File"));
  FaSaveFile = action(QStringLiteral("aSaveFile"), tr("Save As..."), tr("Save To File"));
  FaRichPrint = action(QStringLiteral("aRichPrint"), tr("Print..."), tr("Print"));
  FaRichCut = action(QStringLiteral("aRichCut"), tr("Cut"), tr("Cut To Clipboard"));
  FaRichCopy = action(QStringLiteral("aRichCopy"), tr("Copy"), tr("Copy To Clipboard"));
  FaRichPaste = action(QStringLiteral("aRichPaste"), tr("Paste"), tr("Paste From Clipboard"));
  FaRichUndo = action(QStringLiteral("aRichUndo"), tr("Undo"), tr("Undo"));
  FaRichBold = action(QStringLiteral("aRichBold"), tr("Bold"), QString());
  FaRichItalic = action(QStringLiteral("aRichItalic"), tr("Italic"), QString());
  FaRichUnderline = action(QStringLiteral("aRichUnderline"), tr("Underline"), QString());
  FaRichLeftAlign = action(QStringLiteral("aRichLeftAlign"), tr("Align Left"), QString());
  FaRichRightAlign = action(QStringLiteral("aRichRightAlign"), tr("Align Right"), QString());
  FaRichCenterAlign = action(QStringLiteral("aRichCenterAlign"), tr("Center"), QString());
  FaRichBullets = action(QStringLiteral("aRichBullets"), tr("Bullets"), tr("Enter bullet mode"));
  FaFontName = action(QStringLiteral("aFontName"), tr("Font Name"), QString());
  FaFontSize = action(QStringLiteral("aFontSize"), tr("Font Size"), QString());
  FaSelectAll = action(QStringLiteral("aSelectAll"), tr("Select All"), QString());
  for (QAction *a : {FaRichBold, FaRichItalic, FaRichUnderline, FaRichLeftAlign, FaRichRightAlign,
                     FaRichCenterAlign, FaRichBullets})
    a->setCheckable(true);
  FaRichLeftAlign->setChecked(true);
  // The group is exclusive, so checking one alignment unchecks the others. SelectionChange relies
  // on this and only ever checks one.
  auto *align = new QActionGroup(this);
  for (QAction *a : {FaRichLeftAlign, FaRichRightAlign, FaRichCenterAlign})
    align->addAction(a);
  FaRichBold->setShortcut(QKeySequence::Bold);
  FaRichItalic->setShortcut(QKeySequence::Italic);
  FaRichUnderline->setShortcut(QKeySequence::Underline);

  connect(FaRichCut, &QAction::triggered, FEditor, &QTextEdit::cut);
  connect(FaRichCopy, &QAction::triggered, FEditor, &QTextEdit::copy);
  connect(FaRichPaste, &QAction::triggered, FEditor, &QTextEdit::paste);
  connect(FaRichUndo, &QAction::triggered, this, [this] {
    if (FEditor->document()->isUndoAvailable())
      FEditor->undo();
  });
  connect(FaSelectAll, &QAction::triggered, FEditor, &QTextEdit::selectAll);
  connect(FaRichPrint, &QAction::triggered, this, &TRichEditorFm::Print);
  connect(FaRichBold, &QAction::triggered, this, &TRichEditorFm::ToggleBold);
  connect(FaRichItalic, &QAction::triggered, this, &TRichEditorFm::ToggleItalic);
  connect(FaRichUnderline, &QAction::triggered, this, &TRichEditorFm::ToggleUnderline);
  connect(FaRichBullets, &QAction::triggered, this, &TRichEditorFm::ToggleBullets);
  connect(FaRichLeftAlign, &QAction::triggered, this, [this] { AlignText(Qt::AlignLeft); });
  connect(FaRichRightAlign, &QAction::triggered, this, [this] { AlignText(Qt::AlignRight); });
  connect(FaRichCenterAlign, &QAction::triggered, this, [this] { AlignText(Qt::AlignHCenter); });

  connect(FEditor, &QTextEdit::textChanged, this, &TRichEditorFm::RichEditChange);
  connect(FEditor, &QTextEdit::cursorPositionChanged, this, &TRichEditorFm::SelectionChange);
  connect(FEditor, &QTextEdit::selectionChanged, this, &TRichEditorFm::SelectionChange);
  // FLoading is not set here, so the edit comes back through textChanged and RichEditChange
  // reports it. No call to ReportChange is needed.
  FRuler->OnIndentsChanged = [this](double first, double left, double right) {
    QTextBlockFormat f = FEditor->textCursor().blockFormat();
    f.setTextIndent(first);
    f.setLeftMargin(left);
    f.setRightMargin(right);
    FEditor->textCursor().setBlockFormat(f);
    SelectionChange();
  };

  FPopupMenu = new QMenu(this);
  FPopupMenu->addActions({FaRichCut, FaRichCopy, FaRichPaste, FaSelectAll});
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(FaRichUndo);
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(FaRichPrint);
  FEditor->setContextMenuPolicy(Qt::CustomContextMenu);
  // Moving the caret does not refresh the enabled states, so they are brought up to date just
  // before the menu opens.
  connect(FEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    ActionListUpdate();
    FPopupMenu->popup(FEditor->mapToGlobal(p));
  });

  // Held in a function so that it can be replaced. Returning false cancels the printing, and with
  // an empty function Print goes ahead without asking.
  ExecPrintDialog = [this](QPrinter &printer) {
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
  };
  QTextCharFormat defaults;
  defaults.setFontFamilies({QApplication::font().family()});
  // A font whose size is set in pixels reports a point size of -1. Such a font gets 10 points
  // here.
  defaults.setFontPointSize(
      QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10);
  FEditor->setCurrentCharFormat(defaults);
  FEditor->document()->setDefaultFont(QApplication::font());
  SelectionChange();
  ActionListUpdate();
}

void TRichEditorFm::SetFileName(const QString &value) {
  FFileName = value;
  setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(value).fileName(),
                                               QCoreApplication::applicationName()));
}

// Sets the flag and its panel only. OnChange is not called, so loading and clearing can reset the
// state without looking like an edit.
void TRichEditorFm::SetModified(bool value) {
  FModified = value;
  FStatusBar->SetPanelText(
      1, value ? GetMessageString(QStringLiteral("sModified"), QStringLiteral("Modified"))
               : QString());
}

bool TRichEditorFm::ReadOnly() const {
  return FEditor->isReadOnly();
}

void TRichEditorFm::SetReadOnly(bool value) {
  FEditor->setReadOnly(value);
  FStatusBar->SetPanelText(
      2, value ? GetMessageString(QStringLiteral("sReadOnly"), QStringLiteral("Read Only"))
               : QString());
  ActionListUpdate();
}

bool TRichEditorFm::HasLines() const {
  return !FEditor->document()->isEmpty();
}

// FLoading keeps the replaced text from being reported as a user's change, and clearing the undo
// stacks keeps Undo from stepping back past the load. The modified mark is reset whether or not
// the conversion succeeded; the result and error tell the caller which it was.
bool TRichEditorFm::LoadRtf(const QByteArray &rtf, QString &error) {
  FLoading = true;
  const bool ok = RtfToDocument(rtf, *FEditor->document(), error);
  FEditor->document()->clearUndoRedoStacks();
  FLoading = false;
  SetModified(false);
  SelectionChange();
  return ok;
}

QByteArray TRichEditorFm::SaveRtf() const {
  return DocumentToRtf(*FEditor->document());
}

void TRichEditorFm::LoadRichFile(const QString &fileName) {
  // A file that cannot be opened throws before anything is touched, so the current text, file name
  // and modified mark stay.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  QString error;
  LoadRtf(file.readAll(), error);
  SetFileName(fileName);
  FEditor->setFocus();
  SetModified(false);
}

// The file name and window title are kept; only the text and the modified mark are reset.
void TRichEditorFm::Clear() {
  FLoading = true;
  FEditor->clear();
  FLoading = false;
  SetModified(false);
}

// Without a selection the editor's current format is asked, because a format chosen for the next
// typing is kept there and is not yet on any character.
QTextCharFormat TRichEditorFm::TextAttributes() const {
  const QTextCursor c = FEditor->textCursor();
  return c.hasSelection() ? c.charFormat() : FEditor->currentCharFormat();
}

QFont TRichEditorFm::TextFont() const {
  // The format may name only some attributes; the document's default font fills in the rest.
  return TextAttributes().font().resolve(FEditor->document()->defaultFont());
}

// The format passed in should hold only the property to change. Merging leaves the others alone,
// so making a mixed selection bold keeps its different fonts and sizes.
void TRichEditorFm::MergeFormat(const QTextCharFormat &format) {
  const bool selected = FEditor->textCursor().hasSelection();
  // Without a selection the format only applies to what is typed next: the
  // value does not change, so no change is reported.
  FLoading = true;
  FEditor->mergeCurrentCharFormat(format);
  FLoading = false;
  if (selected)
    ReportChange();
}

void TRichEditorFm::ReportChange() {
  // The mark is set first, so an OnChange handler already finds the text modified.
  SetModified(true);
  if (OnChange)
    OnChange();
}

void TRichEditorFm::SetTextFontName(const QString &name) {
  // SelectionChange calls OnSelectionChange with FUpdating set. A handler that shows the current
  // font in a box may set the box off and land here; without this test, moving the caret would
  // reformat the text.
  if (FUpdating)
    return;
  QTextCharFormat f;
  f.setFontFamilies({name});
  MergeFormat(f);
}

void TRichEditorFm::SetTextFontSize(double size) {
  if (FUpdating || size <= 0)
    return;
  QTextCharFormat f;
  f.setFontPointSize(size);
  MergeFormat(f);
}

void TRichEditorFm::ToggleBold() {
  if (FUpdating)
    return;
  QTextCharFormat f;
  // The weight is compared, not tested for equality: a weight of 900 counts as bold and goes to
  // normal, while 600 is below QFont::Bold (700) and becomes bold. SelectionChange uses the same
  // limit for the button.
  f.setFontWeight(TextAttributes().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
  MergeFormat(f);
}

void TRichEditorFm::ToggleItalic() {
  if (FUpdating)
    return;
  QTextCharFormat f;
  f.setFontItalic(!TextAttributes().fontItalic());
  MergeFormat(f);
}

void TRichEditorFm::ToggleUnderline() {
  if (FUpdating)
    return;
  QTextCharFormat f;
  f.setFontUnderline(!TextAttributes().fontUnderline());
  MergeFormat(f);
}

void TRichEditorFm::ToggleBullets() {
  if (FUpdating)
    return;
  QTextCursor c = FEditor->textCursor();
  const bool selected = c.hasSelection();
  FLoading = true;
  // The list at the caret decides for the whole selection: if there is one, bullets are taken
  // away, otherwise the selected paragraphs become one new list.
  if (QTextList *list = c.currentList()) {
    // Only paragraphs of this list that the selection touches are taken out. For a selection from
    // 10 to 25, a block at 8 with length 6 ends at 14 and is removed, while one at 0 with length 8
    // ends at 8 and stays. Without a selection both ends are the caret, which leaves just its own
    // paragraph.
    for (QTextBlock b = FEditor->document()->begin(); b.isValid(); b = b.next())
      if (b.textList() == list && b.position() <= c.selectionEnd() &&
          b.position() + b.length() > c.selectionStart())
        list->remove(b);
    // Leaving a list hands the list's indent on to the paragraph, so it is set back to 0. The
    // format is read after the removal, since an earlier copy would still name the list.
    QTextBlockFormat f = c.blockFormat();
    f.setIndent(0);
    c.setBlockFormat(f);
  } else {
    c.createList(QTextListFormat::ListDisc);
  }
  FLoading = false;
  if (selected)
    ReportChange();
  SelectionChange();
}

// Alignment belongs to the paragraph and changes the document even without a selection, so it is
// reported in either case. FLoading mutes the editor's own signal to keep that to a single report.
void TRichEditorFm::AlignText(Qt::Alignment alignment) {
  if (FUpdating)
    return;
  FLoading = true;
  FEditor->setAlignment(alignment);
  FLoading = false;
  ReportChange();
  SelectionChange();
}

void TRichEditorFm::Print() {
  QPrinter printer(QPrinter::HighResolution);
  int paper = 0;
  if (TBaseAppSettings *settings = GetAppSettings())
    if (settings->Tools() && settings->Tools()->Reports())
      paper = settings->Tools()->Reports()->PaperSize();
  // Set before the dialog, which then starts from this paper size and can still change it.
  printer.setPageSize(QPageSize(RichEditPaperSize(paper)));
  printer.setDocName(FFileName);
  if (ExecPrintDialog && !ExecPrintDialog(printer))
    return;
  // Into a file the pages go beside it and take its place only when whole:
  // a full disk is told, and the old file stays.
  TPrintFile file(printer);
  FEditor->document()->print(&file.Printer());
  if (!file.Commit())
    ShowErrorMessage(file.NotWrittenMessage());
}

void TRichEditorFm::RichEditChange() {
  // Typing, pasting and undo arrive here. Methods that set FLoading decide for themselves whether
  // to report.
  if (!FLoading)
    ReportChange();
}

void TRichEditorFm::ShowCaretPosition() {
  const QTextCursor c = FEditor->textCursor();
  const int line = c.blockNumber() + 1;
  const int column = c.positionInBlock() + 1;
  FStatusBar->SetPanelText(0, GetMessageStringFmt(QStringLiteral("sColRowInfo"),
                                                  QStringLiteral("Line: %3d   Col: %3d"),
                                                  {line, column}));
}

void TRichEditorFm::UpdateKeyboardState() {
  FStatusBar->SetPanelText(3, FEditor->overwriteMode() ? QStringLiteral("OVR")
                                                       : QStringLiteral("INS"));
}

void TRichEditorFm::SelectionChange() {
  // Set until the handler at the end has returned. It is a plain flag, not a counter, so a nested
  // run of this method would clear it for the outer one too.
  FUpdating = true;
  const QTextCursor c = FEditor->textCursor();
  const QTextBlockFormat bf = c.blockFormat();
  FRuler->First = bf.textIndent();
  FRuler->Left = bf.leftMargin();
  FRuler->Right = bf.rightMargin();
  FRuler->update();
  const QTextCharFormat cf = TextAttributes();
  FaRichBold->setChecked(cf.fontWeight() >= QFont::Bold);
  FaRichItalic->setChecked(cf.fontItalic());
  FaRichUnderline->setChecked(cf.fontUnderline());
  FaRichBullets->setChecked(c.currentList() != nullptr);
  // The mask drops the vertical bits, which would otherwise spoil the comparison. Justified text
  // has no button of its own and shows as left aligned.
  const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
  (a == Qt::AlignHCenter ? FaRichCenterAlign
   : a == Qt::AlignRight ? FaRichRightAlign
                         : FaRichLeftAlign)
      ->setChecked(true);
  ShowCaretPosition();
  UpdateKeyboardState();
  if (OnSelectionChange)
    OnSelectionChange();
  FUpdating = false;
}

// Runs at construction, on SetReadOnly and before the popup menu, not on each edit or caret move.
// Copying, saving, printing and selecting stay possible in a read-only text.
void TRichEditorFm::ActionListUpdate() {
  const bool ro = ReadOnly();
  const bool selected = FEditor->textCursor().hasSelection();
  FaSaveFile->setEnabled(HasLines());
  FaOpenFile->setEnabled(!ro);
  FaRichCut->setEnabled(!ro && selected);
  FaRichCopy->setEnabled(selected);
  FaRichPaste->setEnabled(!ro);
  FaRichUndo->setEnabled(!ro && FEditor->document()->isUndoAvailable());
  FaRichPrint->setEnabled(HasLines());
  FaSelectAll->setEnabled(HasLines());
}

void TRichEditorFm::dragEnterEvent(QDragEnterEvent *event) {
  // Whether the link is a local file is not checked until the drop.
  if (!ReadOnly() && event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TRichEditorFm::dropEvent(QDropEvent *event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first link counts; others dropped with it are ignored, and a web address leaves the
  // text as it was.
  if (urls.isEmpty() || !urls.first().isLocalFile())
    return;
  LoadRichFile(urls.first().toLocalFile());
  event->acceptProposedAction();
}

void TRichEditorFm::resizeEvent(QResizeEvent *event) {
  TLocalizedFrame::resizeEvent(event);
  // The refresh includes OnSelectionChange, so its handler also runs on a resize, when the caret
  // has not moved.
  SelectionChange();
}
