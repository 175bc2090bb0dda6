/*
 * Edits a byte array as hexadecimal digits or characters and paints it in rows of sixteen. The
 * data class owns the bytes, a parallel list of changed flags, the undo steps and the cursor; an
 * edit goes through Apply, except that the second digit of a byte is patched in place and Undo
 * reverses a step itself. The grid turns keys and mouse positions into calls on the data and
 * learns of the result through two callbacks: OnChange refreshes the scroll range, OnStateChanged
 * scrolls to the cursor, and both repaint. Edits report OnChange first and the state change after
 * the cursor has settled.
 */
#include "platform/ui/HexEditGrid.h"

#include "platform/rtl/SaveFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The value 0 to 15 of a digit in either case ('b' and 'B' give 11), or -1 for any other
// character.
int HexValue(QChar c) {
  const ushort u = c.toLower().unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  return -1;
}

} // namespace

void THexEditData::SetData(const QByteArray &data) {
  FData = data;
  // One flag for each byte; later edits must resize this list together with FData.
  FChanged = QVector<bool>(data.size(), false);
  FUndo.clear();
  FModified = false;
  FPosition = FAnchor = 0;
  FLowNibble = false;
  // Only the state callback runs here, not OnChange, so a grid showing the data needs DataReset to
  // get its new scroll range.
  StateChanged();
}

void THexEditData::SetAllowInsertMode(bool value) {
  FAllowInsertMode = value;
  // Keeps the rule that insert mode is never on while it is not allowed.
  if (!value)
    FInsertMode = false;
}

void THexEditData::MoveTo(int position, bool extend) {
  // Callers may pass positions outside the data, such as pos - 16 on the first row. DataSize
  // itself is valid: it is the place where typing appends.
  FPosition = std::clamp(position, 0, DataSize());
  if (!extend)
    FAnchor = FPosition;
  // A move abandons a half-typed byte, so the next digit starts with the high nibble again.
  FLowNibble = false;
  StateChanged();
}

int THexEditData::SelCount() const {
  // The anchor may lie on either side of the cursor, depending on the direction of the selection.
  return std::abs(FPosition - FAnchor);
}

// The anchor goes to one end and the cursor to the other, so from may be greater than to for a
// backward selection.
void THexEditData::Select(int from, int to) {
  FAnchor = std::clamp(from, 0, DataSize());
  FPosition = std::clamp(to, 0, DataSize());
  FLowNibble = false;
  StateChanged();
}

// Replaces removeCount bytes at position with insert and records how to reverse it. It leaves the
// cursor alone: callers move it afterwards, which is why the FPosition stored here is the cursor
// from before the edit.
void THexEditData::Apply(int position, int removeCount, const QByteArray &insert,
                         bool mergeWithLast) {
  // Must be read before the replace below, which destroys these bytes.
  const QByteArray removed = FData.mid(position, removeCount);
  if (mergeWithLast && !FUndo.isEmpty())
    FUndo.last().Inserted = insert;
  else
    FUndo.append({position, removed, insert, FPosition});
  FData.replace(position, removeCount, insert);
  // The flags follow the same splice as the bytes: removing 2 of 8 and inserting 1 leaves 7 in
  // both, with the new one marked changed.
  FChanged.remove(position, std::min<int>(removeCount, FChanged.size() - position));
  FChanged.insert(position, insert.size(), true);
  FModified = true;
  Changed();
}

// Takes two calls to fill a byte. Typing A then 5 over 3C first writes AC and keeps the cursor
// there, then writes A5 and moves on; one Undo brings back 3C. In insert mode the first digit adds
// A0 and the second makes it A5.
bool THexEditData::TypeHex(QChar c) {
  const int v = HexValue(c);
  if (FReadOnlyView || FInCharField || v < 0)
    return false;
  // The second digit belongs to the byte the first one made; anything that
  // moved the cursor or took that byte away starts a new byte.
  if (FLowNibble && (FPosition >= DataSize() || FUndo.isEmpty()))
    FLowNibble = false;
  if (!FLowNibble) {
    // Only insert mode replaces a selection; in overwrite mode typing must not shorten the data,
    // so it just overwrites at the cursor.
    if (SelCount() > 0 && FInsertMode)
      DeleteSelection();
    // After the last byte there is nothing to overwrite, so typing appends there even in overwrite
    // mode.
    const bool insert = FInsertMode || FPosition >= DataSize();
    const uchar old = insert ? 0 : uchar(FData[FPosition]);
    Apply(FPosition, insert ? 0 : 1, QByteArray(1, char((v << 4) | (old & 0x0F))));
    // The cursor stays on the byte for its second digit, and any selection collapses.
    FAnchor = FPosition;
    FLowNibble = true;
  } else {
    // The second digit completes the byte of the first: one undo step.
    const uchar old = uchar(FData[FPosition]);
    FData[FPosition] = char((old & 0xF0) | v);
    // The undo step of the first digit still holds the half-made byte, so it is brought into line
    // with the data instead of adding a second step.
    FUndo.last().Inserted = FData.mid(FPosition, 1);
    FModified = true;
    Changed();
    FLowNibble = false;
    FPosition = FAnchor = FPosition + 1;
  }
  StateChanged();
  return true;
}

// Stores the character's Latin-1 code as one byte, so U+00E9 becomes E9; anything above FF does
// not fit and is refused, as is the null character.
bool THexEditData::TypeChar(QChar c) {
  if (FReadOnlyView || !FInCharField || c.unicode() > 0xFF || c.isNull())
    return false;
  if (SelCount() > 0 && FInsertMode)
    DeleteSelection();
  const bool insert = FInsertMode || FPosition >= DataSize();
  Apply(FPosition, insert ? 0 : 1, QByteArray(1, char(c.unicode())));
  FPosition = FAnchor = FPosition + 1;
  StateChanged();
  return true;
}

// Removes the bytes in either mode, so the data gets shorter even when overwriting.
void THexEditData::DeleteSelection() {
  if (FReadOnlyView || SelCount() == 0)
    return;
  const int start = SelStart(), count = SelCount();
  Apply(start, count, QByteArray());
  // Set after Apply, so that the undo step remembers where the cursor stood before the deletion.
  FPosition = FAnchor = start;
  FLowNibble = false;
  StateChanged();
}

void THexEditData::Backspace() {
  if (SelCount() > 0) {
    DeleteSelection();
    return;
  }
  // Outside insert mode Backspace only steps left and keeps the byte. At position 0 the target is
  // -1, which MoveTo clamps.
  if (FReadOnlyView || FPosition == 0 || !FInsertMode) {
    MoveTo(FPosition - 1);
    return;
  }
  Apply(FPosition - 1, 1, QByteArray());
  MoveTo(FPosition - 1);
}

// Unlike Backspace, this removes a byte in overwrite mode too. The cursor keeps its position,
// which now names the byte that followed.
void THexEditData::DeleteForward() {
  if (SelCount() > 0) {
    DeleteSelection();
    return;
  }
  if (FReadOnlyView || FPosition >= DataSize())
    return;
  Apply(FPosition, 1, QByteArray());
  FLowNibble = false;
  StateChanged();
}

void THexEditData::Undo() {
  if (FUndo.isEmpty() || FReadOnlyView)
    return;
  const TEdit e = FUndo.takeLast();
  // The reverse of Apply: the inserted bytes give way to the removed ones. For a typed byte both
  // are one long; for a deletion Inserted is empty and the old bytes are put back.
  FData.replace(e.Position, e.Inserted.size(), e.Removed);
  FChanged.remove(e.Position, std::min<int>(e.Inserted.size(), FChanged.size() - e.Position));
  FChanged.insert(e.Position, e.Removed.size(), false);
  // Undo counts as a modification as well: if the data was marked unmodified after an edit, taking
  // that edit back makes it differ again.
  FModified = true;
  FPosition = FAnchor = std::clamp(e.CursorBefore, 0, DataSize());
  FLowNibble = false;
  Changed();
  StateChanged();
}

bool THexEditData::IsChanged(int position) const {
  // A position outside the data, such as the place after the last byte, counts as unchanged.
  return position >= 0 && position < FChanged.size() && FChanged[position];
}

void THexEditData::LoadFromFile(const QString &fileName) {
  QFile file(fileName);
  // Failing here throws before the present data, undo steps and cursor are touched.
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  SetData(file.readAll());
}

void THexEditData::SaveToFile(const QString &fileName) const {
  QFile file(fileName);
  // A failed open, a short write and a failed flush all end in the same exception. The method is
  // const, so clearing the modified flag after a save is left to the caller.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(FData) != FData.size() ||
      !FlushWholeFile(file))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

QString THexEditData::OffsetText(int row) const {
  // Eight hexadecimal digits and a colon: row 171 starts at byte 2736 and gives "00000AB0:".
  return QStringLiteral("%1:").arg(row * BytesPerRow(), 8, 16, QLatin1Char('0')).toUpper();
}

QString THexEditData::HexText(int row) const {
  QString s;
  const int start = row * BytesPerRow();
  // The last row may be short or even empty: 32 bytes make three rows, the third only offering the
  // cursor a place to append.
  for (int i = start; i < std::min(start + BytesPerRow(), DataSize()); ++i) {
    if (i > start)
      s += QLatin1Char(' ');
    s += QStringLiteral("%1").arg(uchar(FData[i]), 2, 16, QLatin1Char('0')).toUpper();
  }
  return s;
}

QString THexEditData::CharText(int row) const {
  QString s;
  const int start = row * BytesPerRow();
  for (int i = start; i < std::min(start + BytesPerRow(), DataSize()); ++i) {
    // char may be signed, and bytes from 80 up would then compare as negative.
    const uchar b = uchar(FData[i]);
    // Control codes (00 to 1F and 7F to 9F) show as dots, so that each byte still takes one
    // character and the painter can pick it by column.
    s += b < 0x20 || (b >= 0x7F && b < 0xA0) ? QLatin1Char('.') : QChar(b);
  }
  return s;
}

void THexEditData::Changed() {
  if (OnChange)
    OnChange();
}

void THexEditData::StateChanged() {
  if (OnStateChanged)
    OnStateChanged();
}

// ---------------------------------------------------------------------------

THexEditGrid::THexEditGrid(QWidget *parent) : QAbstractScrollArea(parent) {
  QFont font(QStringLiteral("Monospace"));
  // The layout multiplies the width of one digit, so the font must have a fixed pitch; the hint
  // asks for one where "Monospace" does not exist.
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(10);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // The grid takes both callbacks of its data for itself and passes them on. Outside code should
  // set the grid's own callbacks, since replacing these would stop the scrolling and repainting.
  FData.OnChange = [this] {
    UpdateScrollBars();
    viewport()->update();
    if (OnChange)
      OnChange();
  };
  FData.OnStateChanged = [this] {
    // Relies on the scroll range already being updated by OnChange; otherwise a row just added at
    // the end could not be scrolled to.
    EnsureCursorVisible();
    viewport()->update();
    if (OnStateChanged)
      OnStateChanged();
  };
  UpdateScrollBars();
}

void THexEditGrid::DataReset() {
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

int THexEditGrid::LineHeight() const {
  return fontMetrics().height() + 2;
}
int THexEditGrid::CharWidth() const {
  return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}
int THexEditGrid::HexLeft() const {
  // One character of margin, nine for the offset with its colon and one of gap.
  return CharWidth() * 11;
}
int THexEditGrid::CharLeft() const {
  // Each byte takes three characters, two digits and a space, and two more separate the columns.
  return HexLeft() + CharWidth() * (3 * 16 + 2);
}

// The vertical bar counts rows and the horizontal one pixels. With 100 rows of which 20 fit, the
// vertical range is 0 to 80. At least one row counts as visible, however low the viewport is.
void THexEditGrid::UpdateScrollBars() {
  const int visible = std::max(1, viewport()->height() / LineHeight());
  verticalScrollBar()->setRange(0, std::max(0, FData.RowCount() - visible));
  verticalScrollBar()->setPageStep(visible);
  const int width = CharLeft() + CharWidth() * 17;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

// Scrolls no further than needed: with 20 visible rows from row 0, a cursor in row 25 makes row 6
// the first, so that 25 is the last.
void THexEditGrid::EnsureCursorVisible() {
  const int row = FData.CurrentRow();
  const int first = verticalScrollBar()->value();
  const int visible = std::max(1, viewport()->height() / LineHeight());
  if (row < first)
    verticalScrollBar()->setValue(row);
  else if (row >= first + visible)
    verticalScrollBar()->setValue(row - visible + 1);
}

void THexEditGrid::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void THexEditGrid::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  // The overwrite frame is drawn only with focus, so gaining it needs a repaint.
  viewport()->update();
}

void THexEditGrid::paintEvent(QPaintEvent *) {
  QPainter p(viewport());
  const QPalette &pal = palette();
  p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  // From here on x counts from the left edge of the whole content; PositionAt adds the same scroll
  // value to go the other way.
  p.translate(-horizontalScrollBar()->value(), 0);
  const int lh = LineHeight(), cw = CharWidth(), ascent = fontMetrics().ascent() + 1;
  const int first = verticalScrollBar()->value();
  // One row more than fits, to cover the part of a row at the bottom edge.
  const int rows = std::min(FData.RowCount() - first, viewport()->height() / lh + 1);
  const bool dark = pal.color(QPalette::Base).lightness() < 128;
  const QColor odd = dark ? OddColumnColor.lighter(220) : OddColumnColor;
  const QColor even = dark ? EvenColumnColor.lighter(300) : EvenColumnColor;
  const QColor offset = dark ? OffsetColor.lighter(180) : OffsetColor;
  const int selStart = FData.SelStart(), selEnd = selStart + FData.SelCount();
  FPaintedRows = std::max(0, rows);
  for (int r = 0; r < rows; ++r) {
    const int row = first + r;
    const int y = r * lh;
    p.setPen(offset);
    p.drawText(cw, y + ascent, FData.OffsetText(row));
    for (int c = 0; c < 16; ++c) {
      const int pos = row * 16 + c;
      if (pos >= FData.DataSize())
        break;
      const int hx = HexLeft() + c * 3 * cw, chx = CharLeft() + c * cw;
      const bool selected = pos >= selStart && pos < selEnd;
      if (selected) {
        p.fillRect(hx, y, 2 * cw, lh, pal.color(QPalette::Highlight));
        p.fillRect(chx, y, cw, lh, pal.color(QPalette::Highlight));
      }
      // Selection wins over the changed colour, and that over the alternating column colours.
      QColor color = selected ? pal.color(QPalette::HighlightedText)
                              : (FData.IsChanged(pos) ? ChangedColor : (c % 2 ? even : odd));
      p.setPen(color);
      const uchar b = uchar(FData.Data()[pos]);
      p.drawText(hx, y + ascent, QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper());
      p.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
      p.drawText(chx, y + ascent, FData.CharText(row).mid(c, 1));
    }
  }
  // The cursor: a frame in the active column, a mark in the other.
  const int crow = FData.CurrentRow() - first;
  // The cursor may be scrolled out of view, in which case neither mark is drawn.
  if (crow >= 0 && crow < rows) {
    const int c = FData.CurrentColumn();
    const int y = crow * lh;
    // In the byte column the frame covers just the digit to be typed next; as the passive mark it
    // covers both digits.
    const QRect hexCell(HexLeft() + c * 3 * cw + (FData.LowNibble() ? cw : 0), y,
                        FData.InCharField() ? 2 * cw : cw, lh - 1);
    const QRect charCell(CharLeft() + c * cw, y, cw, lh - 1);
    p.setPen(dark ? CursorFrameColor.lighter(250) : CursorFrameColor);
    p.setBrush(Qt::NoBrush);
    const QRect active = FData.InCharField() ? charCell : hexCell;
    const QRect other = FData.InCharField() ? hexCell : charCell;
    if (FData.InsertMode())
      p.drawLine(active.topLeft(), active.bottomLeft());
    else if (hasFocus())
      p.drawRect(active);
    p.setPen(Qt::DotLine);
    p.drawRect(other);
  }
}

// Maps a viewport point to a byte and tells which column was hit. The half character added for the
// byte column makes the space between two bytes split evenly between them.
int THexEditGrid::PositionAt(const QPoint &point, bool *inChars) const {
  const int x = point.x() + horizontalScrollBar()->value();
  const int row = verticalScrollBar()->value() + point.y() / LineHeight();
  int column;
  *inChars = x >= CharLeft() - CharWidth();
  if (*inChars)
    column = (x - CharLeft()) / CharWidth();
  else
    column = (x - HexLeft() + CharWidth() / 2) / (3 * CharWidth());
  // Points left of the bytes give column 0 and those right of the characters column 15. A drag
  // above the viewport can still make the result negative, which MoveTo clamps.
  column = std::clamp(column, 0, 15);
  return std::min(row * 16 + column, FData.DataSize());
}

void THexEditGrid::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  bool inChars;
  const int pos = PositionAt(event->position().toPoint(), &inChars);
  // Set before the move, because this setter does not notify; the repaint comes from MoveTo.
  FData.SetInCharField(inChars);
  FData.MoveTo(pos, event->modifiers() & Qt::ShiftModifier);
}

void THexEditGrid::mouseMoveEvent(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton))
    return;
  bool inChars;
  // The column found is ignored, so a drag that strays into the other column keeps the field
  // chosen by the press.
  FData.MoveTo(PositionAt(event->position().toPoint(), &inChars), true);
}

void THexEditGrid::keyPressEvent(QKeyEvent *event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int pos = FData.Position();
  // A page is the number of whole rows in view, in bytes.
  const int page = 16 * std::max(1, viewport()->height() / LineHeight());
  if (event->matches(QKeySequence::Undo)) {
    FData.Undo();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    FData.Select(0, FData.DataSize());
    return;
  }
  switch (event->key()) {
  case Qt::Key_Left:
    FData.MoveTo(pos - 1, shift);
    return;
  case Qt::Key_Right:
    FData.MoveTo(pos + 1, shift);
    return;
  case Qt::Key_Up:
    FData.MoveTo(pos - 16, shift);
    return;
  case Qt::Key_Down:
    FData.MoveTo(pos + 16, shift);
    return;
  case Qt::Key_PageUp:
    FData.MoveTo(pos - page, shift);
    return;
  case Qt::Key_PageDown:
    FData.MoveTo(pos + page, shift);
    return;
  case Qt::Key_Home:
    // Without Ctrl, Home and End stay in the row: from 37 they go to 32 and 47. In a short last
    // row MoveTo cuts End to the data size.
    FData.MoveTo(event->modifiers() & Qt::ControlModifier ? 0 : pos - pos % 16, shift);
    return;
  case Qt::Key_End:
    FData.MoveTo(event->modifiers() & Qt::ControlModifier ? FData.DataSize() : pos - pos % 16 + 15,
                 shift);
    return;
  case Qt::Key_Insert:
    FData.SetInsertMode(!FData.InsertMode());
    // Switching the mode sends no notice itself; this move does, and it also drops the selection.
    FData.MoveTo(pos);
    return;
  case Qt::Key_Backspace:
    FData.Backspace();
    return;
  case Qt::Key_Delete:
    FData.DeleteForward();
    return;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    if (event->modifiers() & Qt::ControlModifier) {
      FData.SetInCharField(!FData.InCharField());
      viewport()->update();
      return;
    }
    break;
  default:
    break;
  }
  const QString text = event->text();
  if (text.size() == 1 && text.at(0).isPrint() &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // A refused character goes on to the base class like any unhandled key.
    if (FData.InCharField() ? FData.TypeChar(text.at(0)) : FData.TypeHex(text.at(0)))
      return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}
