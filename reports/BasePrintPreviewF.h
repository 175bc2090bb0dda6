#pragma once

#include "reports/BasePrintOptionsF.h"
#include "shell/BaseF.h"

#include <QPicture>
#include <QSize>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TFormStorage;

// The zoom a typed value becomes: below 1 the minimum, above the maximum
// the maximum, else the value itself (a value below the minimum is the start
// of one being typed; the zoom edit raises it to the minimum when it is
// left); Beep says whether the value was replaced.
int ClampPreviewZoom(int Value, int Min, int Max, bool &Beep);
// Where a page box sits in a client area: centred when smaller, else at 0.
int PreviewPageOffset(int Client, int Box);

// The print preview base of the self-drawn pictures: one page at a time,
// rendered into a picture by the descendant, with zoom, page navigation,
// print setup and printing. The descendant cuts the picture into pages and
// draws and prints them.
class TfmBasePrintPreview : public TBaseForm {
  Q_OBJECT
public:
  explicit TfmBasePrintPreview(QWidget *owner = nullptr);
  ~TfmBasePrintPreview() override;

  virtual QString GetStorageSection() const { return QStringLiteral("Print Preview"); }
  virtual int GetPageCount() = 0;
  // Width and height of a page in screen pixels.
  virtual QSize GetPageSize() = 0;
  virtual int GetNextPage(int Page) = 0;
  virtual int GetPrevPage(int Page) = 0;
  // Renders the page into mf().
  virtual void ShowPage(int Page) = 0;
  // Prints the page; 0 prints every page or the range of the options.
  virtual void PrintPage(int Page) = 0;
  virtual BasePrintOptionsF::TPrintOptions *GetPrintOptions() = 0;
  // Lays the pages out and shows the first one (descendants compute their
  // layout first, then call this).
  virtual void PreparePreview();

  void ApplyPreviewZoom();
  void UpdatePreviewPagePosition();

  QPicture &mf() { return Fmf; }
  QSpinBox *sZoom() const { return FsZoom; }
  QSpinBox *sPage() const { return FsPage; }
  QWidget *pb() const { return Fpb; }
  QScrollArea *sbPreview() const { return FsbPreview; }
  QAction *aPrevPage() const { return FaPrevPage; }
  QAction *aNextPage() const { return FaNextPage; }
  QAction *aPrint() const { return FaPrint; }
  QAction *aPrintPage() const { return FaPrintPage; }
  QAction *aPrintSetup() const { return FaPrintSetup; }
  QToolButton *bPrev() const { return FbPrev; }
  QToolButton *bNext() const { return FbNext; }
  int Beeps() const { return FBeeps; }

  void aPrevPageExecute();
  void aNextPageExecute();
  void aPrintPageExecute();
  void aPrintExecute();
  void aPrintSetupExecute();

protected:
  void FormCreate() override;
  void FormDestroy() override;
  void DoLoadSettings() override;
  void DoSaveSettings() override;
  void wheelEvent(QWheelEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The default system sound of a refused zoom.
  virtual void Beep();

private:
  void sZoomPropertiesChange();
  void sPagePropertiesChange();
  void pbPaint(QPainter &Painter);
  void PointStorage();

  QPicture Fmf;
  TFormStorage *FFormStorage;
  QLabel *FlaZoom;
  QSpinBox *FsZoom, *FsPage;
  QToolButton *FbPrintSetup, *FbPrev, *FbNext, *FbPrint;
  QAction *FaPrintSetup, *FaPrevPage, *FaNextPage, *FaPrint, *FaPrintPage;
  QScrollArea *FsbPreview;
  QWidget *Fpb;
  int FBeeps = 0;
  bool FZoomChanging = false;
};
