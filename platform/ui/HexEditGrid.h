#pragma once
// A hexadecimal byte editor: offsets, sixteen bytes a line in hexadecimal
// and as characters, insert and overwrite, selection and undo. The data and
// every editing rule live in THexEditData, so that they can be checked
// without a window; THexEditGrid paints only the rows in view, so a value of
// many megabytes scrolls as fast as a small one.
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

#include <functional>

class THexEditData {
public:
  int BytesPerRow() const { return 16; }
  const QByteArray &Data() const { return FData; }
  // New data: no undo, not modified, cursor at the start.
  void SetData(const QByteArray &data);
  int DataSize() const { return int(FData.size()); }
  int RowCount() const { return DataSize() / BytesPerRow() + 1; }

  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  bool ReadOnlyView() const { return FReadOnlyView; }
  void SetReadOnlyView(bool value) { FReadOnlyView = value; }
  bool AllowInsertMode() const { return FAllowInsertMode; }
  void SetAllowInsertMode(bool value);
  bool InsertMode() const { return FInsertMode; }
  void SetInsertMode(bool value) { FInsertMode = value && FAllowInsertMode; }

  // The cursor: a byte position (up to DataSize, the place after the last
  // byte), the nibble within it and whether the character column has it.
  int Position() const { return FPosition; }
  bool InCharField() const { return FInCharField; }
  void SetInCharField(bool value) {
    FInCharField = value;
    FLowNibble = false;
  }
  bool LowNibble() const { return FLowNibble; }
  // extend: keeps the selection anchor (Shift with a move).
  void MoveTo(int position, bool extend = false);
  int CurrentRow() const { return FPosition / BytesPerRow(); }
  int CurrentColumn() const { return FPosition % BytesPerRow(); }

  // Selected bytes [SelStart, SelStart + SelCount).
  int SelStart() const { return std::min(FAnchor, FPosition); }
  int SelCount() const;
  void Select(int from, int to);

  // Typing: a hexadecimal digit in the byte column, any character of one
  // byte (Latin-1) in the character column. False when refused.
  bool TypeHex(QChar c);
  bool TypeChar(QChar c);
  void DeleteSelection();
  void Backspace();
  void DeleteForward();
  bool CanUndo() const { return !FUndo.isEmpty(); }
  void Undo();
  // Whether a byte was changed since the data was set.
  bool IsChanged(int position) const;

  // Raise EFOpenError / EFCreateError.
  void LoadFromFile(const QString &fileName);
  void SaveToFile(const QString &fileName) const;

  QString OffsetText(int row) const;
  QString HexText(int row) const;
  QString CharText(int row) const;

  std::function<void()> OnChange;       // the data changed
  std::function<void()> OnStateChanged; // cursor, selection or mode changed

private:
  struct TEdit {
    int Position;
    QByteArray Removed, Inserted;
    int CursorBefore;
  };
  void Apply(int position, int removeCount, const QByteArray &insert, bool mergeWithLast = false);
  void Changed();
  void StateChanged();

  QByteArray FData;
  QVector<bool> FChanged;
  QVector<TEdit> FUndo;
  bool FModified = false;
  bool FReadOnlyView = false;
  bool FAllowInsertMode = true;
  bool FInsertMode = false;
  int FPosition = 0;
  int FAnchor = 0;
  bool FInCharField = false;
  bool FLowNibble = false;
};

class THexEditGrid : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit THexEditGrid(QWidget *parent = nullptr);

  THexEditData &Data() { return FData; }
  const THexEditData &Data() const { return FData; }
  // Call after the data was replaced from outside.
  void DataReset();

  // Colours of the parts; by default from the palette, with the classic
  // hex-editor accents.
  QColor OffsetColor = QColor(0, 128, 0);
  QColor OddColumnColor = QColor(0, 0, 255);
  QColor EvenColumnColor = QColor(0, 0, 128);
  QColor ChangedColor = QColor(255, 0, 0);
  QColor CursorFrameColor = QColor(0, 0, 128);

  std::function<void()> OnChange;
  std::function<void()> OnStateChanged;
  // Rows painted by the last paint: only those in view.
  int PaintedRows() const { return FPaintedRows; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

private:
  int LineHeight() const;
  int CharWidth() const;
  int HexLeft() const;
  int CharLeft() const;
  int PositionAt(const QPoint &point, bool *inChars) const;
  void UpdateScrollBars();
  void EnsureCursorVisible();

  THexEditData FData;
  int FPaintedRows = 0;
};
