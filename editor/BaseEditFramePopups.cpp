// The editor frame's pop-ups and highlighters: completion, keyboard and
// code templates, the parameter hint, misprints, aliases and variables,
// the incremental search and the character map.

#include "editor/BaseEditFrame.h"

#include "editor/SQLUniMemo.h"
#include "editor/SearchMemo.h"
#include "editorcore/EditorCodeCompletionStyles.h"
#include "editorcore/EditorFontStyles.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/EditorSchemes.h"
#include "foundation/core/AppSettingsClasses.h"
#include "foundation/localization/MessageStrings.h"
#include "appcore/BaseAppSettings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/ReadableColour.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

using SB = QsciScintillaBase;

namespace {

constexpr int CompletionListId = 1;
constexpr int TemplateListId = 2;
// Between an entry of a list and the number of its picture (a question mark,
// the editor's own, may stand in a quoted name).
constexpr char ListTypeSeparator = '\x1e';
constexpr int MisprintIndicator = 5;
constexpr int AliasIndicator = 6;
constexpr int VariableIndicator = 7;

// The pieces of the text an indicator marks (position, length).
QList<QPair<int, int>> IndicatorRanges(const TSQLUniMemo *Memo, int Indicator) {
  QList<QPair<int, int>> ranges;
  auto *memo = const_cast<TSQLUniMemo *>(Memo);
  const int length = int(memo->SendScintilla(SB::SCI_GETLENGTH));
  for (int at = 0; at < length;) {
    const int end = int(memo->SendScintilla(SB::SCI_INDICATOREND, Indicator, long(at)));
    if (memo->SendScintilla(SB::SCI_INDICATORVALUEAT, Indicator, long(at))) {
      const int pos = memo->ByteToPos(at);
      ranges.append({pos, memo->ByteToPos(end) - pos});
    }
    if (end <= at)
      break;
    at = end;
  }
  return ranges;
}

// The character map: the characters 32 to 255 of the editor's font.
class TCharacterMap : public QWidget {
public:
  TCharacterMap(QWidget *Parent, const QFont &Font, std::function<void(QChar)> Chosen)
      : QWidget(Parent, Qt::Popup), FChosen(std::move(Chosen)) {
    setObjectName(QStringLiteral("scEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *table = new QTableWidget(14, 16, this);
    table->setFont(Font);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int cell = QFontMetrics(Font).height() + 6;
    for (int i = 0; i < 16; ++i)
      table->setColumnWidth(i, cell);
    for (int r = 0; r < 14; ++r) {
      table->setRowHeight(r, cell);
      for (int c = 0; c < 16; ++c) {
        auto *item = new QTableWidgetItem(QString(QChar(char16_t(32 + r * 16 + c))));
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, c, item);
      }
    }
    connect(table, &QTableWidget::itemActivated, this, [this](QTableWidgetItem *item) {
      FChosen(item->text().at(0));
      close();
    });
    connect(table, &QTableWidget::itemClicked, this, [this](QTableWidgetItem *item) {
      FChosen(item->text().at(0));
      close();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(table);
    resize(16 * cell + 4, 14 * cell + 4);
  }

private:
  std::function<void(QChar)> FChosen;
};

} // namespace

// ---------------------------------------------------------------------------
// Completion

bool TBaseEditFrame::CompletionActive() const {
  return FsmmEdit->SendScintilla(SB::SCI_AUTOCACTIVE) != 0;
}

void TBaseEditFrame::CloseCompletion() {
  FCompletionTimer->stop();
  HideCompletionInfo();
  if (CompletionActive())
    FsmmEdit->SendScintilla(SB::SCI_AUTOCCANCEL);
  FComplPos = 0;
}

void TBaseEditFrame::StartCompletionTimer() {
  FCompletionTimer->start(FCompletionDelay);
}

void TBaseEditFrame::ShowCompletion() {
  FCompletionTimer->stop();
  if (FsmmEdit->SendScintilla(SB::SCI_AUTOCACTIVE))
    FsmmEdit->SendScintilla(SB::SCI_AUTOCCANCEL);
  QStringList items, display;
  GetCompletionList(items, display);
  AddStaticCompletionItems(items, display);
  if (display.size() != items.size())
    display = items;
  if (items.isEmpty())
    return;
  const int caret = FsmmEdit->CaretPos();
  const int start = CompletionStartAt(caret);
  FCompletionWordStart = start;
  FCompletionItems = items;
  FCompletionDisplay = display;
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETORDER, SB::SC_ORDER_CUSTOM);
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETSEPARATOR, '\n');
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETIGNORECASE, 1);
  // With "accept by space" a blank takes the selected entry and then
  // follows it; otherwise it closes the list and stays a plain blank.
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETFILLUPS, 0UL, FCompletion.AcceptBySpace ? " " : "");
  // Each entry shows the picture of its kind in front of it: the entry's
  // kind follows its text after a separator no name holds.
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETTYPESEPARATOR, ListTypeSeparator);
  FsmmEdit->SendScintilla(SB::SCI_CLEARREGISTEREDIMAGES);
  QSet<int> registered;
  QStringList entries;
  entries.reserve(display.size());
  for (int row = 0; row < display.size(); ++row) {
    const int image = CompletionImageIndex(row);
    if (image >= 0 && !registered.contains(image)) {
      registered.insert(image);
      const QPixmap picture = CompletionPicture(image);
      if (!picture.isNull())
        FsmmEdit->SendScintilla(SB::SCI_REGISTERIMAGE, image, picture);
    }
    entries << display[row] + QChar(ListTypeSeparator) + QString::number(std::max(image, -1));
  }
  const QByteArray list = entries.join(u'\n').toUtf8();
  FsmmEdit->SendScintilla(SB::SCI_USERLISTSHOW, CompletionListId, list.constData());
  StyleCompletionList();
  PlaceCompletionList();
  if (QListWidget *shown = CompletionList()) {
    connect(shown, &QListWidget::currentRowChanged, this,
            [this](int Row) { ShowCompletionInfo(Row); });
    connect(shown, &QObject::destroyed, this, [this] { HideCompletionInfo(); });
  }
  // The entry that begins with the word typed so far is the selected one.
  if (start < caret) {
    const QByteArray word = FsmmEdit->TextRange(start, caret - start).toUtf8();
    FsmmEdit->SendScintilla(SB::SCI_AUTOCSELECT, 0UL, word.constData());
  }
  if (QListWidget *shown = CompletionList())
    ShowCompletionInfo(shown->currentRow());
}

int TBaseEditFrame::CompletionStartAt(int Pos) const {
  const int line = FsmmEdit->LineOfPos(Pos);
  const int lineStart = FsmmEdit->PosOfLine(line);
  const QString text = FsmmEdit->LineText(line).left(std::max(0, Pos - lineStart));
  int start = int(text.size());
  while (start > 0 && IsEditWordChar(text[start - 1]))
    --start;
  // The line up to Pos: an identifier quote opened and not closed there
  // (outside strings and comments) begins the name.
  TBaseServer *kind = GetServerKind();
  const QChar open = kind && !kind->GetStartQuote().isEmpty() ? kind->GetStartQuote()[0] : u'`';
  QChar quote;
  int opened = -1;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar(); // a doubled quote closes and opens again
      else if (c == u'\\' && quote != open)
        ++i;
      continue;
    }
    if (c == u'\'' || c == u'"' || c == open) {
      quote = c;
      opened = i;
    } else if (c == u'#' ||
               (c == u'-' && i + 2 < text.size() && text[i + 1] == u'-' && text[i + 2].isSpace())) {
      break;
    } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
      const int end = int(text.indexOf(QStringLiteral("*/"), i + 2));
      if (end < 0)
        break;
      i = end + 1;
    }
  }
  if (quote == open && opened + 1 < start)
    start = opened + 1;
  return lineStart + start;
}

QListWidget *TBaseEditFrame::CompletionList() const {
  // A list just closed may wait for its deletion beside the new one: the
  // newest shown list is the pop-up's.
  const QList<QListWidget *> lists = FsmmEdit->findChildren<QListWidget *>();
  for (auto it = lists.crbegin(); it != lists.crend(); ++it)
    if ((*it)->isVisible())
      return *it;
  return nullptr;
}

namespace {

// A colour of the scheme ("#RRGGBB"); Fallback when the text is none.
QColor SchemeColour(const QString &Text, const QColor &Fallback) {
  TColor color = Graphics::clBlack;
  if (!TryEditorColorTextToColor(Text, color))
    return Fallback;
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The list's entries without the focus frame: the keyboard stays in the
// editor, the selection shows the current entry, and the frame's tint would
// pale the selection under the entry's text.
class TCompletionItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->state &= ~QStyle::State_HasFocus;
  }
};

constexpr QLatin1StringView CompletionListGripName("CompletionListGrip");

// The corner of the completion list by which the user sizes it, under the
// list's scroll bar; the size the user leaves the list in goes to the
// completion options.
class TCompletionListGrip : public QWidget {
public:
  TCompletionListGrip(QListWidget *List, std::function<void(QSize)> Sized)
      : QWidget(List), FList(List), FSized(std::move(Sized)) {
    setObjectName(QString(CompletionListGripName));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::SizeFDiagCursor);
    // Square: the scroll bar above it takes the rest of the height.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    List->addScrollBarWidget(this, Qt::AlignBottom);
  }
  QSize sizeHint() const override {
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FList);
    return {side, side};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    QStyleOptionSizeGrip option;
    option.initFrom(this);
    option.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
  }
  void mousePressEvent(QMouseEvent *Event) override {
    if (Event->button() != Qt::LeftButton)
      return;
    FFrom = Event->globalPosition().toPoint();
    FSize = FList->size();
    FDragging = true;
  }
  void mouseMoveEvent(QMouseEvent *Event) override {
    if (!FDragging)
      return;
    const QPoint by = Event->globalPosition().toPoint() - FFrom;
    const int least = 2 * FList->frameWidth() + 4 * sizeHint().height();
    FList->resize(std::max(least, FSize.width() + by.x()),
                  std::max(least, FSize.height() + by.y()));
  }
  void mouseReleaseEvent(QMouseEvent *Event) override {
    if (!FDragging || Event->button() != Qt::LeftButton)
      return;
    FDragging = false;
    if (FList->size() != FSize)
      FSized(FList->size());
  }

private:
  QListWidget *FList;
  std::function<void(QSize)> FSized;
  QPoint FFrom;
  QSize FSize;
  bool FDragging = false;
};

// A list of the editor (completion or templates) draws its selected entry
// in the skin's selection colours, its text readable on them, without the
// focus frame's tint.
void ShowSelectionReadably(QListWidget *List) {
  if (!dynamic_cast<TCompletionItemDelegate *>(List->itemDelegate()))
    List->setItemDelegate(new TCompletionItemDelegate(List));
  const QPalette skin = QApplication::palette(List);
  QPalette palette = List->palette();
  const QColor selection = skin.color(QPalette::Active, QPalette::Highlight);
  palette.setColor(QPalette::Highlight, selection);
  palette.setColor(
      QPalette::HighlightedText,
      ReadableColour(skin.color(QPalette::Active, QPalette::HighlightedText), selection));
  List->setPalette(palette);
}

} // namespace

void TBaseEditFrame::StyleCompletionList() {
  // The pop-up's list takes the scheme's pop-up colour, each entry the
  // completion style of its kind; the selected entry keeps the skin's
  // selection colours.
  TEditorProperties *settings = EditorProperties();
  TEditorScheme *scheme = settings ? settings->GetActiveScheme() : nullptr;
  QListWidget *list = CompletionList();
  if (!scheme || !list)
    return;
  ShowSelectionReadably(list);
  TEditorColorsGeneral *colors = scheme->General();
  QPalette palette = list->palette();
  const TColor popup = ColorToRGB(colors->AutocompletePopup());
  const QColor paper(GetRValue(popup), GetGValue(popup), GetBValue(popup));
  // The light scheme's list has the window colour of the skin, dark in the
  // dark skin, while its texts are black: a colour of the scheme stays
  // where it reads on the list, else the skin's own text colour serves.
  constexpr double Least = 4.5;
  const QColor skinInk = QApplication::palette(list).color(QPalette::Text);
  const auto readable = [&](const QColor &colour, const QColor &ground) {
    if (ColourContrast(colour, ground) >= Least)
      return colour;
    return ReadableColour(skinInk, ground, Least);
  };
  const QColor ink = readable(
      SchemeColour(colors->DefaultText()->ForegroundColor(), palette.color(QPalette::Text)), paper);
  palette.setColor(QPalette::Base, paper);
  palette.setColor(QPalette::Window, paper);
  palette.setColor(QPalette::Text, ink);
  palette.setColor(QPalette::WindowText, ink);
  list->setPalette(palette);
  TEditorCodeCompletionStyles *styles = scheme->CodeCompletion();
  for (int row = 0; row < list->count(); ++row) {
    QListWidgetItem *item = list->item(row);
    const int image = CompletionImageIndex(row);
    TEditorCodeCompletionStyle *style = image >= 0 ? styles->FindByImageIndex(image) : nullptr;
    const QColor ground = style && style->UseBackgroundColor()
                              ? SchemeColour(style->BackgroundColor(), paper)
                              : paper;
    if (style && style->UseBackgroundColor())
      item->setBackground(ground);
    item->setForeground(readable(
        style && style->UseForegroundColor() ? SchemeColour(style->ForegroundColor(), ink) : ink,
        ground));
    QFont font = list->font();
    font.setBold(style && style->IsBold());
    font.setItalic(style && style->IsItalic());
    item->setFont(font);
  }
}

void TBaseEditFrame::PlaceCompletionList() {
  // The list opens in the size of the completion options, wider where an
  // entry would be cut, under the caret's line or, where the screen has no
  // room for it there and more above, over that line.
  TEditorProperties *settings = EditorProperties();
  QListWidget *list = CompletionList();
  if (!settings || !list)
    return;
  const TEditorCodeCompletion *options = settings->CodeCompletion();
  const int frame = 2 * list->frameWidth();
  const int row = std::max(list->sizeHintForRow(0), list->fontMetrics().height());
  // A stored size too small to show an entry gives way to the least that does.
  QSize size(std::max(options->Width(), frame + 4 * row), std::max(options->Height(), frame + row));
  if (!list->findChild<QWidget *>(QString(CompletionListGripName)))
    new TCompletionListGrip(list, [this](QSize Size) {
      if (TEditorProperties *live = EditorProperties()) {
        live->CodeCompletion()->SetWidth(Size.width());
        live->CodeCompletion()->SetHeight(Size.height());
      }
    });
  const int widest = list->sizeHintForColumn(0) + frame +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  size.setWidth(std::max(size.width(), widest));
  const QScreen *screen = list->screen() ? list->screen() : FsmmEdit->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  if (room.isValid())
    size = size.boundedTo(room.size());
  const int caret = FsmmEdit->CaretPos();
  const long at = FsmmEdit->PosToByte(caret);
  const QPoint point(int(FsmmEdit->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, at)),
                     int(FsmmEdit->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, at)));
  const int lineTop = FsmmEdit->viewport()->mapToGlobal(point).y();
  const int lineBottom =
      lineTop + int(FsmmEdit->SendScintilla(SB::SCI_TEXTHEIGHT, FsmmEdit->LineOfPos(caret)));
  int top = lineBottom;
  int left = list->x();
  if (room.isValid()) {
    const int below = room.bottom() + 1 - lineBottom, above = lineTop - room.top();
    if (size.height() > below && above > below)
      top = std::max(room.top(), lineTop - size.height());
    left = std::clamp(left, room.left(), room.right() + 1 - size.width());
  }
  list->setGeometry(left, top, size.width(), size.height());
}

void TBaseEditFrame::ShowCompletionInfo(int Row) {
  TEditorProperties *settings = EditorProperties();
  QListWidget *list = CompletionList();
  QString info = settings && settings->CodeCompletion()->ShowHint() && list && Row >= 0
                     ? CompletionInfo(Row).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     : QString();
  // Descriptions end with a line break, which the label would show as an
  // empty line at its foot.
  while (info.endsWith(u'\n'))
    info.chop(1);
  if (info.trimmed().isEmpty()) {
    HideCompletionInfo();
    return;
  }
  if (!FCompletionInfo) {
    FCompletionInfo = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FCompletionInfo->setObjectName(QStringLiteral("CompletionInfo"));
    // Comments are the user's text: shown as they stand, never as markup.
    FCompletionInfo->setTextFormat(Qt::PlainText);
    FCompletionInfo->setWordWrap(true);
    FCompletionInfo->setMargin(4);
    FCompletionInfo->setFrameStyle(QFrame::Box | QFrame::Plain);
    FCompletionInfo->setAutoFillBackground(true);
    FCompletionInfo->setBackgroundRole(QPalette::ToolTipBase);
    FCompletionInfo->setForegroundRole(QPalette::ToolTipText);
  }
  FCompletionInfo->setPalette(QApplication::palette(FCompletionInfo));
  FCompletionInfo->setText(info);
  // As wide as its longest line, up to half again the list's width; a
  // longer text wraps.
  const QFontMetrics metrics(FCompletionInfo->font());
  int longest = 0;
  for (const QString &line : info.split(u'\n'))
    longest = std::max(longest, metrics.horizontalAdvance(line));
  const int chrome = 2 * (FCompletionInfo->margin() + FCompletionInfo->frameWidth()) + 2;
  const int width = std::min(longest + chrome, std::max(240, list->width() * 3 / 2));
  FCompletionInfo->resize(width, FCompletionInfo->heightForWidth(width));
  // Beside the list at the entry's height: right of it, or left where the
  // screen has no room on the right.
  const QRect frame = list->geometry();
  const QRect row = list->visualItemRect(list->item(Row));
  const QPoint rowTop = list->viewport()->mapToGlobal(row.topLeft());
  const QSize size = FCompletionInfo->size();
  int left = frame.right() + 1;
  int top = std::max(frame.top(), rowTop.y());
  if (const QScreen *screen = list->screen()) {
    const QRect room = screen->availableGeometry();
    if (left + size.width() > room.right() + 1)
      left = std::max(room.left(), frame.left() - size.width());
    top = std::clamp(top, room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
  }
  FCompletionInfo->move(left, top);
  FCompletionInfo->show();
}

void TBaseEditFrame::HideCompletionInfo() {
  if (FCompletionInfo)
    FCompletionInfo->hide();
}

void TBaseEditFrame::CompletionChosen(int Id, const QString &Text, bool ByBlank) {
  FComplPos = 0;
  HideCompletionInfo();
  const int caret = FsmmEdit->CaretPos();
  QString insert;
  int start = FCompletionWordStart;
  if (Id == CompletionListId) {
    const int index = int(FCompletionDisplay.indexOf(Text));
    insert = CompletionInsertText(index >= 0 ? FCompletionItems.value(index) : Text, index);
  } else if (Id == TemplateListId) {
    FKeyboardTemplatesOff = false;
    TKeyTemplates *templates = GetAppSettings() ? GetAppSettings()->KeyTemplates() : nullptr;
    const int i = templates ? templates->IndexOf(Text) : -1;
    if (i < 0)
      return;
    InsertKeyTemplate(templates->GetItems(i), start);
    return;
  } else {
    return;
  }
  FChangeFromCompletion = true;
  FsmmEdit->SetSel(start, caret);
  FsmmEdit->InsertText(insert);
  FChangeFromCompletion = false;
  // The blank goes after a function's parentheses, not between them.
  if (FIsACMoveCursor && !ByBlank) {
    FsmmEdit->SetCaretPos(FsmmEdit->CaretPos() - 1);
    if (FParametersCompletion)
      FParamTimer->start(FCompletionDelay);
  }
  FIsACMoveCursor = false;
}

void TBaseEditFrame::ShowParamHint() {
  const QStringList params = GetParamList();
  const QString hint =
      params.isEmpty() ? QStringLiteral("** No parameters expected **") : params.join(u'\n');
  const QByteArray text = hint.toUtf8();
  // The hint opens at the caret; near the editor's right edge it opens
  // further left on the caret's line, so that it is not cut off there.
  long anchor = FsmmEdit->PosToByte(FsmmEdit->CaretPos());
  // (drawn in the call-tip style or, unless told to use it, the default
  // style, inside a small border)
  int widest = 0;
  for (const QString &line : hint.split(u'\n'))
    for (const int style : {int(SB::STYLE_CALLTIP), int(SB::STYLE_DEFAULT)})
      widest = std::max(widest, int(FsmmEdit->SendScintilla(SB::SCI_TEXTWIDTH, style,
                                                            line.toUtf8().constData())));
  widest += 16;
  const int right = FsmmEdit->viewport()->width() - 4;
  const long x = FsmmEdit->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, anchor);
  if (x + widest > right) {
    const long y = FsmmEdit->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, anchor);
    const long left =
        FsmmEdit->SendScintilla(SB::SCI_POSITIONFROMPOINT, std::max(0, right - widest), y);
    anchor = std::min(anchor, std::max(left, long(FsmmEdit->SendScintilla(
                                                  SB::SCI_POSITIONFROMLINE,
                                                  FsmmEdit->SendScintilla(
                                                      SB::SCI_LINEFROMPOSITION, anchor)))));
  }
  FsmmEdit->SendScintilla(SB::SCI_CALLTIPSHOW, anchor, text.constData());
}

// ---------------------------------------------------------------------------
// Templates

QString TBaseEditFrame::TemplateAuthor() const {
  if (FDatabase)
    return FDatabase->Login();
  if (const passwd *pw = getpwuid(geteuid()))
    return QString::fromLocal8Bit(pw->pw_name).left(510);
  return QString();
}

void TBaseEditFrame::ShowTemplatePopup() {
  // The completion list closes, and one still waiting for its delay after
  // the typing does not come up over the templates.
  FCompletionTimer->stop();
  if (FsmmEdit->SendScintilla(SB::SCI_AUTOCACTIVE))
    FsmmEdit->SendScintilla(SB::SCI_AUTOCCANCEL);
  TKeyTemplates *templates = GetAppSettings() ? GetAppSettings()->KeyTemplates() : nullptr;
  if (!templates)
    return;
  // The word before the caret narrows the list to the templates it begins;
  // when it begins none, all are offered and the choice goes in at the
  // caret, the word kept.
  int start = 0;
  const int caret = FsmmEdit->CaretPos();
  if (const TKeyTemplate *named = TemplateNamedBySignsBefore(caret, start)) {
    InsertKeyTemplate(named, start);
    return;
  }
  QString word = WordAt(caret, &start);
  word.truncate(qMax(0, caret - start));
  QStringList names, matching;
  for (int i = 0; i < templates->Count(); ++i)
    if (const TKeyTemplate *t = templates->GetItems(i); t->Active()) {
      names << t->Name();
      if (!word.isEmpty() && t->Name().startsWith(word, Qt::CaseInsensitive))
        matching << t->Name();
    }
  if (names.isEmpty())
    return;
  if (matching.size() == 1) {
    // The name typed leads to one template: it goes in at once, as the
    // list would give it.
    InsertKeyTemplate(templates->GetItems(templates->IndexOf(matching.first())), start);
    return;
  }
  if (!matching.isEmpty())
    names = matching;
  FCompletionWordStart = matching.isEmpty() ? caret : start;
  FKeyboardTemplatesOff = true;
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETORDER, SB::SC_ORDER_CUSTOM);
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETSEPARATOR, '\n');
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETFILLUPS, 0UL, "");
  FsmmEdit->SendScintilla(SB::SCI_AUTOCSETTYPESEPARATOR, ListTypeSeparator);
  const QByteArray list = names.join(u'\n').toUtf8();
  FsmmEdit->SendScintilla(SB::SCI_USERLISTSHOW, TemplateListId, list.constData());
  if (QListWidget *shown = CompletionList())
    ShowSelectionReadably(shown);
}

bool TBaseEditFrame::ExpandTemplateAtCaret(bool RemoveBlank) {
  TKeyTemplates *templates = GetAppSettings() ? GetAppSettings()->KeyTemplates() : nullptr;
  if (!templates)
    return false;
  const int caret = FsmmEdit->CaretPos();
  const int end = RemoveBlank ? caret - 1 : caret;
  if (end <= 0)
    return false;
  int named = 0;
  if (const TKeyTemplate *t = TemplateNamedBySignsBefore(end, named)) {
    InsertKeyTemplate(t, named);
    return true;
  }
  const QString line = FsmmEdit->LineText(FsmmEdit->LineOfPos(end));
  const int lineStart = FsmmEdit->PosOfLine(FsmmEdit->LineOfPos(end));
  int from = end - lineStart;
  const int to = from;
  while (from > 0 && from <= line.size() && IsEditWordChar(line[from - 1]))
    --from;
  const QString word = line.mid(from, to - from);
  if (word.isEmpty())
    return false;
  for (int i = 0; i < templates->Count(); ++i) {
    const TKeyTemplate *t = templates->GetItems(i);
    if (!t->Active() || t->Name().compare(word, Qt::CaseInsensitive) != 0)
      continue;
    InsertKeyTemplate(t, lineStart + from);
    return true;
  }
  return false;
}

const TKeyTemplate *TBaseEditFrame::TemplateNamedBySignsBefore(int Caret, int &Start) const {
  TKeyTemplates *templates = GetAppSettings() ? GetAppSettings()->KeyTemplates() : nullptr;
  if (!templates || Caret <= 0)
    return nullptr;
  const int line = FsmmEdit->LineOfPos(Caret);
  const int lineStart = FsmmEdit->PosOfLine(line);
  const QString before = FsmmEdit->LineText(line).left(Caret - lineStart);
  int from = int(before.size());
  while (from > 0 && !before[from - 1].isSpace())
    --from;
  // The longest name first: from the blank, then from each later place in
  // the typed run but the middle of a word.
  for (int i = from; i < before.size(); ++i) {
    if (i > from && IsEditWordChar(before[i - 1]) && IsEditWordChar(before[i]))
      continue;
    const QString name = before.mid(i);
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return IsEditWordChar(c); }))
      break;
    for (int k = 0; k < templates->Count(); ++k) {
      const TKeyTemplate *t = templates->GetItems(k);
      if (t->Active() && t->Name().compare(name, Qt::CaseInsensitive) == 0) {
        Start = lineStart + i;
        return t;
      }
    }
  }
  return nullptr;
}

void TBaseEditFrame::InsertKeyTemplate(const TKeyTemplate *Template, int Start) {
  TKeyTemplates *templates = GetAppSettings() ? GetAppSettings()->KeyTemplates() : nullptr;
  TTemplateExpansion e = ExpandKeyTemplate(
      Template->Value(), Template->OldStyle(), templates ? templates->TemplateCase() : 0,
      TemplateAuthor(), QApplication::clipboard()->text(), QDateTime::currentDateTime());
  // The template's lines break as the text's do; the places found in it
  // move with the characters taken out.
  const QString lineBreak = FsmmEdit->eolMode() == QsciScintilla::EolWindows
                                ? QStringLiteral("\r\n")
                            : FsmmEdit->eolMode() == QsciScintilla::EolMac ? QStringLiteral("\r")
                                                                           : QStringLiteral("\n");
  if (lineBreak != QLatin1String("\r\n")) {
    const auto shift = [&e](int at) {
      return at - int(e.Text.left(at).count(QLatin1String("\r\n")));
    };
    if (e.CaretOffset >= 0)
      e.CaretOffset = shift(e.CaretOffset);
    for (int &marker : e.Markers)
      marker = shift(marker);
    e.Text.replace(QLatin1String("\r\n"), lineBreak);
  }
  FChangeFromCompletion = true;
  FsmmEdit->SetSel(Start, FsmmEdit->CaretPos());
  FsmmEdit->InsertText(e.Text);
  for (int marker : e.Markers) {
    FsmmEdit->SetCaretPos(Start + marker);
    FsmmEdit->ExecCommand(430);
  }
  FChangeFromCompletion = false;
  FsmmEdit->SetCaretPos(Start + (e.CaretOffset < 0 ? int(e.Text.size()) : e.CaretOffset));
}

// ---------------------------------------------------------------------------
// Misprints, aliases and variables

void TBaseEditFrame::MarkWords(int Indicator, const std::function<bool(const QString &)> &Marked,
                               bool OutsideQuotedNames) {
  const int first = FsmmEdit->FirstVisibleLine();
  const int last = std::min(first + FsmmEdit->VisibleLineCount() + 1, FsmmEdit->LineCount() - 1);
  const int from = FsmmEdit->PosToByte(FsmmEdit->PosOfLine(first));
  const int to = FsmmEdit->PosToByte(FsmmEdit->PosOfLine(last + 1));
  FsmmEdit->SendScintilla(SB::SCI_SETINDICATORCURRENT, Indicator);
  FsmmEdit->SendScintilla(SB::SCI_INDICATORCLEARRANGE, from, long(to - from));
  if (!Marked)
    return;
  for (int l = first; l <= last; ++l) {
    const QString text = FsmmEdit->LineText(l);
    const int lineStart = FsmmEdit->PosOfLine(l);
    bool quotedName = false;
    for (int i = 0; i < text.size();) {
      if (!IsEditWordChar(text[i])) {
        if (OutsideQuotedNames && text[i] == u'`' && !FsmmEdit->IsComment(lineStart + i) &&
            !FsmmEdit->IsString(lineStart + i))
          quotedName = !quotedName; // a doubled quote closes and opens again
        ++i;
        continue;
      }
      int j = i;
      while (j < text.size() && IsEditWordChar(text[j]))
        ++j;
      const QString word = text.mid(i, j - i);
      const int pos = lineStart + i;
      if (!quotedName && !FsmmEdit->IsComment(pos) && !FsmmEdit->IsString(pos) && Marked(word)) {
        const int b = FsmmEdit->PosToByte(pos);
        FsmmEdit->SendScintilla(SB::SCI_INDICATORFILLRANGE, b,
                                long(FsmmEdit->PosToByte(pos + int(word.size())) - b));
      }
      i = j;
    }
  }
}

void TBaseEditFrame::CheckMisprints() {
  const bool on = FMisprintsOn && !FReadOnly && !FMisprints.IsEmpty();
  MarkWords(MisprintIndicator,
            on ? std::function<bool(const QString &)>([this](const QString &w) {
              return !FSkip.contains(w, Qt::CaseInsensitive) &&
                     !FMisprints.Suggestions(w).isEmpty();
            })
               : nullptr,
            true); // a quoted name is the object's own, however it is spelt
}

QList<QPair<int, int>> TBaseEditFrame::MisprintMarks() const {
  return IndicatorRanges(FsmmEdit, MisprintIndicator);
}

void TBaseEditFrame::HighlightAliasesAndVariables() {
  TEditorProperties *settings = EditorProperties();
  const bool aliases =
      settings && settings->General()->ResolveAliases() && !FReadOnly && !FTableAliases.isEmpty();
  MarkWords(AliasIndicator, aliases
                                ? std::function<bool(const QString &)>([this](const QString &w) {
                                    return FTableAliases.contains(w, Qt::CaseInsensitive);
                                  })
                                : nullptr);
  const bool variables = settings && settings->General()->SeekVariables() && !FVariable.isEmpty();
  MarkWords(VariableIndicator, variables
                                   ? std::function<bool(const QString &)>([this](const QString &w) {
                                       return FVariable.contains(w, Qt::CaseInsensitive);
                                     })
                                   : nullptr);
}

void TBaseEditFrame::SkipMisprint() {
  const QString word = WordAt(FsmmEdit->CaretPos());
  if (!word.isEmpty() && !FSkip.contains(word, Qt::CaseInsensitive)) {
    FSkip << word;
    FSkip.sort(Qt::CaseInsensitive);
  }
  CheckMisprints();
}

void TBaseEditFrame::SkipAllMisprints() {
  for (const auto &[pos, len] : MisprintMarks()) {
    const QString word = FsmmEdit->TextRange(pos, len);
    if (!FSkip.contains(word, Qt::CaseInsensitive))
      FSkip << word;
  }
  FSkip.sort(Qt::CaseInsensitive);
  CheckMisprints();
}

void TBaseEditFrame::CorrectAllMisprints() {
  const QList<QPair<int, int>> marks = MisprintMarks();
  FsmmEdit->beginUndoAction();
  FChangeFromCompletion = true;
  // From the end, so that the earlier places stay where they are.
  for (auto it = marks.crbegin(); it != marks.crend(); ++it) {
    const QString fixed = FMisprints.Correction(FsmmEdit->TextRange(it->first, it->second));
    if (fixed.isEmpty())
      continue;
    FsmmEdit->SendScintilla(SB::SCI_SETTARGETRANGE, FsmmEdit->PosToByte(it->first),
                            long(FsmmEdit->PosToByte(it->first + it->second)));
    const QByteArray utf8 = fixed.toUtf8();
    FsmmEdit->SendScintilla(SB::SCI_REPLACETARGET, utf8.size(), utf8.constData());
  }
  FChangeFromCompletion = false;
  FsmmEdit->endUndoAction();
  CheckMisprints();
}

// ---------------------------------------------------------------------------
// Incremental search

// ---------------------------------------------------------------------------
// Character map

void TBaseEditFrame::ShowCharacterMap() {
  if (FReadOnly)
    return;
  auto *map = new TCharacterMap(this, FsmmEdit->font(), [this](QChar c) {
    FsmmEdit->InsertText(QString(c));
    FsmmEdit->setFocus();
  });
  int x = 0, y = 0;
  FsmmEdit->PosToCursor(x, y);
  map->move(FsmmEdit->viewport()->mapToGlobal(QPoint(x, y + FsmmEdit->textHeight(0))));
  map->show();
}
