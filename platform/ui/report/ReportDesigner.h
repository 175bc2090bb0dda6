#pragma once

#include "platform/report/Report.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class TReportDesignCanvas;

// The commands a host may refuse the designer.
enum TDesignerRestriction {
  drDontCreateReport = 0x1,
  drDontLoadReport = 0x2,
  drDontSaveReport = 0x4,
  drDontPreviewReport = 0x8
};

// The report designer: the report page with its bands and views (add,
// remove, move, resize), the properties of the selected object, the data
// page with its components, their properties and their SQL, File and Edit
// menus a host may hide or extend, and the modified flag. A property that
// names another object of the report (a query's database, a band's data
// set, a query's master) is chosen from the objects there are.
class TReportDesigner : public QWidget {
  Q_OBJECT
public:
  explicit TReportDesigner(QWidget *parent = nullptr);
  ~TReportDesigner() override;

  TReport *Report() const { return FReport; }
  void SetReport(TReport *Report);

  int Restrictions() const { return FRestrictions; }
  void SetRestrictions(int Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  // Marks the report modified and shows its objects again, for a host that
  // changed them itself (a query's text set from outside the designer).
  void Changed();

  QMenuBar *MainMenu() const { return FMainMenu; }
  QMenu *FileMenu() const { return FFileMenu; }
  QMenu *EditMenu() const { return FEditMenu; }
  QAction *aNew() const { return FaNew; }
  QAction *aOpen() const { return FaOpen; }
  QAction *aSave() const { return FaSave; }
  QAction *aSaveAs() const { return FaSaveAs; }
  QAction *aPreview() const { return FaPreview; }
  QAction *aClose() const { return FaClose; }
  QAction *aDelete() const { return FaDelete; }

  // Editing; each marks the report modified.
  TReportBand *AddBand(TReportBandKind Kind);
  TReportView *AddView(const QString &TypeName);
  TReportDataComponent *AddDataComponent(const QString &TypeName);
  void DeleteSelected();
  void MoveSelected(double DX, double DY);
  void ResizeSelected(double DW, double DH);
  // False (with the reason in Error) when the value is refused.
  bool SetProperty(TReportComponent *Object, const QString &Name, const QString &Value,
                   QString *Error = nullptr);
  TReportComponent *Selected() const { return FSelected; }
  void Select(TReportComponent *Object);
  // The names a property may take (the empty name first: none), or an empty
  // list when it takes any text.
  QStringList PropertyChoices(TReportComponent *Object, const QString &Name) const;
  // The data component chosen on the data page, or nullptr.
  TReportDataComponent *CurrentDataComponent() const;
  TReportPage *CurrentPage() const;

  // Commands (the File menu's), with the restrictions and events applied.
  void NewReport();
  void OpenReport();
  bool SaveReport(bool SaveAs);
  void PreviewReport();
  // Asks OnCloseQuery; true when the designer may close.
  bool CloseQuery();

  // Events. New, load and save are the host's when it handles them (Done
  // true); otherwise the designer empties the report or asks for a file.
  std::function<void(bool &Done)> OnNewReport;
  std::function<void(bool &Done)> OnLoadReport;
  std::function<void(bool SaveAs, bool &Done)> OnSaveReport;
  std::function<void()> OnPreview;
  std::function<void(bool &CanClose)> OnCloseQuery;
  std::function<void()> OnClose;
  std::function<void()> OnShow;
  std::function<void()> OnModifiedChange;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void RefreshTree();
  void ShowSelectedInTree();
  void RefreshProperties();
  void RefreshData();
  void UpdateActions();
  void FillProperties(QTableWidget *Table, TReportComponent *Object);
  void PropertyEdited(QTableWidget *Table, TReportComponent *Object, int Row);

  QPointer<TReport> FReport;
  QPointer<TReportComponent> FSelected;
  int FRestrictions = 0;
  bool FModified = false;
  bool FRefreshing = false;
  QMenuBar *FMainMenu;
  QMenu *FFileMenu, *FEditMenu;
  QAction *FaNew, *FaOpen, *FaSave, *FaSaveAs, *FaPreview, *FaClose;
  QAction *FaDelete;
  QTabWidget *FPages;
  QTreeWidget *FTree;
  TReportDesignCanvas *FCanvas;
  QTableWidget *FProps;
  QListWidget *FComponents;
  QTableWidget *FDataProps;
  QPlainTextEdit *FSQL;
  friend class TReportDesignCanvas;
};
