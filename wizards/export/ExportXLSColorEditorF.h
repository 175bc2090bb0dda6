#pragma once

#include "shell/BaseF.h"

#include <QString>
#include <QWidget>

#include <functional>

// The names of the 40 spreadsheet palette colours the picker offers.
QString XlsColorName(int index);
// The palette index under a point of the picker's grid (8 a row, 22
// pixels a cell); -1 outside the 40 colours.
int XlsColorIndexAt(int x, int y);

class TXlsColorGrid;

// "Select Color": a modal picker of a spreadsheet palette colour.
class TfmExportXLSColorEditor : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmExportXLSColorEditor(QWidget *owner = nullptr);
  int ColorIndex() const { return FColorIndex; }
  void SetColorIndex(int index);
  QWidget *pbColors() const;

private:
  friend class TXlsColorGrid;
  TXlsColorGrid *FpbColors;
  int FColorIndex = 0;
};

// The palette index the user picks, starting at Start; Start when the
// dialog is cancelled.
int PickXlsColor(int Start, QWidget *owner = nullptr,
                 const std::function<void(TfmExportXLSColorEditor *)> &onActivate = {});
