/*
 * Lets the user pick one of 40 spreadsheet palette colours from a grid of swatches in a modal
 * dialog. The grid turns mouse positions into palette indexes and hands them to the dialog, which
 * holds the chosen index; the grid reads that index back when it paints. One hit test serves
 * clicks, double clicks and tooltips, so they agree on where a cell ends. The caller sees only
 * indexes, before and after the dialog runs.
 */
#include "wizards/export/ExportXLSColorEditorF.h"

#include "exportlib/xls/Outfeed4XLS.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The position in this array is the palette index and also the cell in the grid, counted row by
// row with 8 to a row. Moving an entry would put a name on another colour.
const char *const kNames[40] = {"Black",
                                "Brown",
                                "Olive Green",
                                "Dark Green",
                                "Dark Teal",
                                "Dark Blue",
                                "Indigo",
                                "Gray-80%",
                                "Dark Red",
                                "Orange",
                                "Dark Yellow",
                                "Green",
                                "Teal",
                                "Blue",
                                "Blue-Gray",
                                "Gray-50%",
                                "Red",
                                "Light Orange",
                                "Lime",
                                "Sea Green",
                                "Aqua",
                                "Light Blue",
                                "Violet",
                                "Gray-40%",
                                "Pink",
                                "Gold",
                                "Yellow",
                                "Bright Green",
                                "Turquoise",
                                "Sky Blue",
                                "Plum",
                                "Gray-25%",
                                "Rose",
                                "Tan",
                                "Light Yellow",
                                "Liht Green",
                                "Light Turquoise",
                                "Pale Blue",
                                "Lavender",
                                "White"};

// A TColor keeps red in its lowest byte, then green, then blue: 0x0000FF is pure red, so the bytes
// are taken from the low end up.
QColor PaletteColor(int index) {
  const TColor c = Outfeed4Xls::XlsColorToColor(Outfeed4Xls::TxlsColor(index));
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

QString XlsColorName(int index) {
  return index >= 0 && index < 40 ? QString::fromLatin1(kNames[index]) : QString();
}

int XlsColorIndexAt(int x, int y) {
  // Division rounds towards zero, so without this test a point at -5 would count as column 0.
  if (x < 0 || y < 0)
    return -1;
  // For example the point (50, 30) lies in column 2 of row 1, which is index 2 + 8 * 1 = 10.
  const int col = x / 22, row = y / 22;
  return col < 8 && row < 5 ? col + 8 * row : -1;
}

// The grid of swatches.
class TXlsColorGrid : public QWidget {
public:
  explicit TXlsColorGrid(TfmExportXLSColorEditor *editor) : QWidget(editor), FEditor(editor) {
    setObjectName(QStringLiteral("pbColors"));
    // Eight cells of 22 pixels take 176 in width and five take 110 in height. The one pixel left
    // over on the right falls into column 8, which the hit test answers with -1.
    setFixedSize(177, 110);
    // Without tracking, move events come only while a button is held, and the names would not show
    // on plain hovering.
    setMouseTracking(true);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < 40; ++i) {
      const int c = i % 8, r = i / 8;
      // The chosen cell gets a dark edge at the top and left and a light one at the bottom and
      // right, which makes it look pressed in.
      if (i == FEditor->FColorIndex) {
        const QRect cell(22 * c, 22 * r, 22, 22);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
      }
      p.setPen(Qt::black);
      p.setBrush(PaletteColor(i));
      // The outline adds a pixel to the 16, so a swatch covers pixels 3 to 19 of its 22-pixel cell
      // and leaves the chosen cell's frame visible.
      p.drawRect(3 + 22 * c, 3 + 22 * r, 16, 16);
    }
  }
  void mousePressEvent(QMouseEvent *e) override {
    const int index = XlsColorIndexAt(int(e->position().x()), int(e->position().y()));
    if (index >= 0)
      FEditor->SetColorIndex(index);
  }
  void mouseDoubleClickEvent(QMouseEvent *e) override {
    mousePressEvent(e);
    // A double click beside the colours must not close the dialog with the earlier choice.
    if (XlsColorIndexAt(int(e->position().x()), int(e->position().y())) >= 0)
      FEditor->accept();
  }
  void mouseMoveEvent(QMouseEvent *e) override {
    const int index = XlsColorIndexAt(int(e->position().x()), int(e->position().y()));
    // The tooltip changes only when the pointer enters another cell. The shown tip is hidden then,
    // or the name of the previous colour would stay over the new one.
    if (index != FHover) {
      FHover = index;
      setToolTip(XlsColorName(index));
      QToolTip::hideText();
    }
  }

private:
  TfmExportXLSColorEditor *FEditor;
  int FHover = -1;
};

TfmExportXLSColorEditor::TfmExportXLSColorEditor(QWidget *owner) : TBaseForm(owner) {
  setObjectName(QStringLiteral("fmExportXLSColorEditor"));
  setWindowTitle(QStringLiteral("Select Color"));
  FpbColors = new TXlsColorGrid(this);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(FpbColors, 0, Qt::AlignHCenter);
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The window takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TfmExportXLSColorEditor::pbColors() const {
  return FpbColors;
}

// An index outside 0 to 39 is ignored and the earlier choice stays, so FColorIndex can always be
// used to look up a name or colour.
void TfmExportXLSColorEditor::SetColorIndex(int index) {
  if (index < 0 || index >= 40)
    return;
  FColorIndex = index;
  FpbColors->update();
}

int PickXlsColor(int Start, QWidget *owner,
                 const std::function<void(TfmExportXLSColorEditor *)> &onActivate) {
  TfmExportXLSColorEditor dialog(owner);
  dialog.SetColorIndex(Start);
  // The callback runs before exec, because exec does not return until the dialog is closed; it is
  // the caller's chance to reach the open dialog object.
  if (onActivate)
    onActivate(&dialog);
  return dialog.exec() == QDialog::Accepted ? dialog.ColorIndex() : Start;
}
