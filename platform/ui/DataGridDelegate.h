#pragma once

// What each item (column, card row) of a grid view edits and shows: its
// editor kind with the editor's settings, one delegate per view that paints
// every cell and makes the in-place editor only for the cell being edited
// (no widget per cell), and the cell's drawing settings that the view's
// owner may change before a cell is painted.

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

class QToolButton;
class TDataGridTableView;
class TField;

enum TDataGridEditorKind {
  ekText,
  ekCheckBox,
  ekCurrency,
  ekDate,
  ekTime,
  ekMemo,
  ekBlob,
  ekSpin,
  ekComboBox,
  // A list of members with a check box each (a SET column): the value is
  // the checked members, comma-separated, in the list's order.
  ekCheckList,
  // Editors of the owner (the SQL date, time and interval editors): made by
  // the view's editor hook.
  ekSqlDate,
  ekSqlTimeInterval
};

struct TDataGridItemProperties {
  TDataGridEditorKind Kind = ekText;
  // Text-based editors.
  bool AutoSelect = true;
  bool HideSelection = true;
  int MaxLength = 0;
  // A regular expression the whole text must match while it is typed.
  QString RegExpMask;
  // Spin editor.
  bool UseCtrlIncrement = false;
  double Increment = 1;
  double LargeIncrement = 10;
  bool FloatValues = false;
  // Where the spin buttons are: spbHorzLeftRight (down on the left, up on
  // the right), spbHorzRight (both on the right) or spbVert (stacked);
  // fast buttons step by the large increment.
  int SpinButtonPosition = 2;
  bool SpinFastButtons = false;
  // Memo editor and the memo kind of the BLOB editor.
  bool WantReturns = true;
  bool WantTabs = false;
  bool WordWrap = true;
  // BLOB editor: a memo shows its text; otherwise the button opens the
  // owner's BLOB page.
  bool BlobMemo = false;
  // Combo box: the list; a fixed list takes only its items.
  QStringList Items;
  bool FixedList = true;
  // SQL date editor: with the time; fraction digits of both editors.
  bool DateTimeKind = false;
  int FractionDigits = 0;
  bool operator==(const TDataGridItemProperties &other) const = default;
};

// One cell about to be painted. The view fills it in and hands it to its
// owner's hook, which may change the text, the colours and the font.
struct TDataGridCellDraw {
  TDataGridTableView *View = nullptr;
  int Item = -1;
  int Record = -1; // the dataset row
  QVariant Value;
  bool IsNull = false;
  QString Text;
  bool Selected = false;
  bool ViewFocused = false;
  // The caption cell of a card row (the field's name).
  bool CardCaption = false;
  QColor Background;
  QColor TextColor;
  bool Bold = false;
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// What the delegate needs of an editor the owner makes: the widget and how
// its value is set and read.
struct TDataGridCustomEditor {
  QWidget *Widget = nullptr;
  std::function<void(const QVariant &value)> SetValue;
  std::function<QVariant()> Value;
  // Whether the editor's text reads as a value (the message when not): a
  // text that does not keeps the editor open on Return and Tab.
  std::function<bool(QString &error)> Validate;
  // Whether the user changed what the editor was given (without it: always);
  // an editor left as it was given writes nothing.
  std::function<bool()> Changed;
};

// A text edited in a plain-text memo, which reads CR LF and CR as one line
// break, with the CR LF breaks of the text it was given.
QString MemoTextWithBreaksOf(const QString &Edited, const QString &Original);

// The text of the widest value a number field holds by its type (an end of
// an integer type's range, every digit of a decimal with its sign and point,
// a double's 15 digits with its exponent), so that an editor can be made
// wide enough for any value of its column; empty for other fields.
QString WidestValueText(const TField *Field);
// The width a line edit needs to show the whole of a text, with its frame
// and margins.
int LineEditWidthFor(const QLineEdit *Edit, const QString &Text);

// The members a check-list value holds ("a,c" of a, b, c); a value's text
// from the members checked.
QStringList CheckListMembersOf(const QString &Value, const QStringList &Items);
QString CheckListValueOf(const QStringList &Checked, const QStringList &Items);

// The editor of a check-list item: a check box per member, Space ticks the
// focused one, Up and Down move between them.
class TDataGridCheckList : public QFrame {
  Q_OBJECT
public:
  TDataGridCheckList(const QStringList &items, QWidget *parent = nullptr);
  QList<QCheckBox *> Boxes() const { return FBoxes; }
  QStringList Checked() const;
  void SetChecked(const QStringList &members);

protected:
  bool eventFilter(QObject *object, QEvent *event) override;

private:
  QList<QCheckBox *> FBoxes;
};

// A spin editor for whole numbers of 64 bits (no precision lost to a
// double) and for floating-point values.
enum TDataGridSpinButtons { spbHorzLeftRight, spbHorzRight, spbVert };

class TDataGridSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
public:
  explicit TDataGridSpinEdit(QWidget *parent = nullptr);

  // The buttons' place (TDataGridSpinButtons) and the fast buttons; the
  // style's own stacked arrows unless they are beside the text or fast.
  void SetButtons(int position, bool fast);
  // The buttons of our own (named SpinDown, SpinUp, SpinFastDown,
  // SpinFastUp), none with the style's arrows.
  QList<QToolButton *> Buttons() const { return FButtons; }
  // Room for the text and the buttons of our own.
  QSize sizeHint() const override;
  // The widest text a value takes (WidestValueText of the field): the
  // editor asks for room for the whole of it.
  void SetWidestText(const QString &text);

  void SetFloatValues(bool value) { FFloat = value; }
  void SetIncrements(double increment, double largeIncrement);
  // Ctrl with the arrows takes the large increment.
  void SetUseCtrlIncrement(bool value) { FUseCtrl = value; }
  // NULL for an empty text.
  QVariant Value() const;
  void SetValue(const QVariant &value);
  // The text last given by SetValue: a text left as it was is not written.
  bool TextChanged() const { return lineEdit()->text() != FShownText; }
  // The text now shown is the one written: it is not written again.
  void TextWritten() { FShownText = lineEdit()->text(); }
  // A typed number with the locale's separators as the server reads it.
  static QString ExactNumberText(const QString &text);
  void stepBy(int steps) override;
  // Its text line (edits and steps show there).
  QLineEdit *TextEdit() const { return lineEdit(); }

protected:
  QValidator::State validate(QString &input, int &pos) const override;
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void LayoutButtons();
  int ButtonWidth() const;
  QList<QToolButton *> FButtons;
  int FButtonPosition = spbVert;
  bool FFloat = false;
  bool FUseCtrl = false;
  double FIncrement = 1;
  double FLargeIncrement = 10;
  bool FLarge = false;
  QString FShownText;
  QString FWidestText;
};

// Paints the cells of a view (group rows across the view, a record as a
// card in a card view) through the view's drawing hook, and makes the
// editor of the item's kind when a cell is edited.
class TDataGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TDataGridDelegate(TDataGridTableView *view);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  bool eventFilter(QObject *object, QEvent *event) override;

  // The drawing settings of a data cell (view index), the owner's hook applied.
  TDataGridCellDraw CellDraw(const QStyleOptionViewItem &option, const QModelIndex &index) const;
  // The whole text of a data cell (view index) that its drawing cuts: wider
  // than the room of the cell's part in view (option.rect), of more lines
  // than it shows, or of several lines drawn as one; empty when the cell
  // shows all of it.
  QString CutText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
  // Before a click of the view leaves the open editor: true when the cell
  // refuses the editor's text (a number or a date that reads as none; the
  // message shown), so that the editor stays with the text.
  bool KeepsEditorOnClick(QWidget *editor) const;
  // Whether the editor of the cell (view index) holds a value other than
  // the one it was given: what leaving it or a post would write.
  bool HoldsChange(QWidget *editor, const QModelIndex &index) const;

private:
  void PaintCell(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const;
  void PaintGroupRow(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const;
  void PaintCard(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const;
  int FirstShownColumn() const;
  // The editor of the item's kind (the owner's own where it makes one).
  QWidget *EditorOfKind(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;
  // The value an editor holds: edValue when it differs from the one it was
  // given, edUnchanged when it was left as it was (nothing to write),
  // edOther for an editor of no kind of ours.
  enum TEdited { edUnchanged, edValue, edOther };
  TEdited EditedValue(QWidget *editor, const QModelIndex &index, QVariant &value) const;
  // Tells the view of every change the user makes in the editor.
  void WatchEditor(QWidget *editor) const;
  // Writes the editor's value into the cell; false when the cell refused it
  // (the message shown).
  bool WriteEditor(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const;
  // The text line of a number cell's editor (the spin editor, or the text
  // editor of a long decimal); none for other editors.
  QLineEdit *NumberText(QWidget *editor) const;
  // A number editor's changed text written into its cell before the editor
  // is left; false when the cell refused it (the message shown, the text
  // kept for the user to mend).
  bool TakeNumberText(QWidget *editor) const;
  // The editor's text may not leave its cell: a date or time editor's text
  // that reads as none, or a number text the cell refused; the message is
  // shown.
  bool RefusesToLeave(QWidget *editor) const;

  TDataGridTableView *FView;
  // While a number editor's value is written from the key that leaves it:
  // the message about a refused value takes the focus for a while.
  mutable bool FWritingNumber = false;
  mutable QHash<QWidget *, TDataGridCustomEditor> FCustomEditors;
};
