/*
 * Tells the theming code how the program's theme and fonts reach a given kind of control.
 * RegisterCommonStyleUpdaters pairs a control class with a look function and a font function, and
 * RegisterClassUpdater wraps the pair in a TClassStyleUpdater filed under the class's meta object.
 * The look functions write theme choices as dynamic properties and turn those Qt can express into
 * palette, frame, hover or tab settings. Leaving the font function out means ControlFont, the
 * system font, while nullptr leaves the font as it is. Theme and fonts arrive with the call, so no
 * state is kept here.
 */
#include "options/ControlStyleUpdaters.h"

#include "foundation/core/AppSettingsClasses.h"
#include "frames/DepTreeView.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "frames/controls/vantixNavBarControlSplitter.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ComponentTag.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/BgAnimate.h"
#include "shell/krTitlePanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

using namespace Graphics;

QColor ThemeQColor(TColor Color) {
  // Resolving comes first because a system colour such as clWindow is a code, not a set of
  // channels, and splitting it directly would give a meaningless colour. The QColor returned is
  // fixed, so a later palette change shows only once the theme is applied again.
  const TColor rgb = ColorToRGB(Color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The values are stored by name with setProperty, which the compiler cannot check: code that reads
// them back has to use the same spelling. The kind is stored as a plain int, so it is compared as
// a number.
void SetLookAndFeel(QObject *Control, TcxLookAndFeelKind Kind, bool NativeStyle) {
  Control->setProperty("LookAndFeelKind", int(Kind));
  Control->setProperty("NativeStyle", NativeStyle);
}

void SetEditStyle(QWidget *Control, TAppearanceCtrlOptions *Options) {
  SetLookAndFeel(Control, Options->Kind(), Options->NativeStyle());
  Control->setProperty("HotTrack", Options->HotTrack());
  Control->setProperty("Shadow", Options->Shadow());
  Control->setProperty("TransparentBorder", Options->TransparentBorder());
  // With WA_Hover set, Qt repaints the control when the mouse enters or leaves it; without it a
  // hot-tracked look would not refresh by itself.
  Control->setAttribute(Qt::WA_Hover, Options->HotTrack());
  // QLineEdit is not a QFrame and has a frame switch of its own, hence the separate first test.
  // Check boxes and sliders match neither branch and take just the properties and the hover
  // attribute.
  if (auto *edit = qobject_cast<QLineEdit *>(Control))
    edit->setFrame(!Options->TransparentBorder());
  else if (auto *frame = qobject_cast<QFrame *>(Control); frame && Options->TransparentBorder())
    frame->setFrameShape(QFrame::NoFrame);
}

namespace {

void HandCursor(QWidget *Control) {
  Control->setCursor(Qt::PointingHandCursor);
}

// Tabs: a control with a Tag of its own keeps its look. The skin draws flat
// tabs (Qt's document mode); without it the slants are Qt's triangular tabs.
void StyleTabs(QWidget *Control, QTabBar *Bar, bool TabsHidden, TAppearanceTheme *Theme) {
  if (GetTag(Control) != 0)
    return;
  TAppearanceTabCtrlOptions *options = Theme->TabCtrlOptions();
  // Null for a bar that stands alone. For a QTabWidget the settings go through the widget, not its
  // bar, because document mode also drops the frame around the pages.
  auto *pages = qobject_cast<QTabWidget *>(Control);
  if (Theme->UseSkins()) {
    Control->setProperty("TabStyle", QStringLiteral("Skin"));
    if (pages)
      pages->setDocumentMode(true);
    else if (Bar)
      Bar->setDocumentMode(true);
    // The skin branch ends before the slant, multi-line and hot-track properties are written, so
    // values from an earlier unskinned theme can still be on the control. TabStyle tells which
    // branch ran last.
    return;
  }
  SetLookAndFeel(Control, options->Kind(), options->NativeStyle());
  Control->setProperty("MultiLine", options->Multiline());
  Control->setProperty("HotTrack", options->HotTrack());
  Control->setAttribute(Qt::WA_Hover, options->HotTrack());
  // Hidden tabs win over slants: with TabsHidden and Slants both true the style is "FlatButtons",
  // and the slanted flag below is false, so Qt's rounded shape is used.
  const char *style = TabsHidden ? "FlatButtons" : options->Slants() ? "Slanted" : "Default";
  Control->setProperty("TabStyle", QLatin1String(style));
  Control->setProperty("SlantKind", int(options->SlantKind()));
  Control->setProperty("SlantPositions", options->SlantPositions());
  const bool slanted = !TabsHidden && options->Slants();
  if (pages) {
    pages->setDocumentMode(false);
    pages->setTabShape(slanted ? QTabWidget::Triangular : QTabWidget::Rounded);
  } else if (Bar) {
    // A bar of its own holds shape and side in one value, so the shape set here also fixes the
    // tabs to the north side. A QTabWidget keeps its tab position apart from its shape.
    Bar->setDocumentMode(false);
    Bar->setShape(slanted ? QTabBar::TriangularNorth : QTabBar::RoundedNorth);
  }
}

// The hot zone of a splitter follows the theme unless a skin draws it.
void StyleSplitter(QObject *Control, TAppearanceTheme *Theme) {
  // Serves TSplitter and QSplitter alike, so it takes a QObject and casts for the one setting that
  // is Qt's own. Under a skin HotZone keeps its previous value, while the drag setting is written
  // in both cases.
  TAppearanceSplitterOptions *options = Theme->SplitterOptions();
  if (!Theme->UseSkins())
    Control->setProperty("HotZone", int(options->HotZone()));
  Control->setProperty("AllowHotZoneDrag", options->HotZoneDrag());
  if (auto *splitter = qobject_cast<QSplitter *>(Control))
    splitter->setOpaqueResize(false); // no live resizing while dragging
}

// A disabled tree list shows the theme's disabled colours (Qt's disabled
// palette group stands in for the shared disabled-content style).
void StyleTreeList(QWidget *Control, TAppearanceTheme *Theme) {
  // Starting from the control's own palette keeps its active and inactive colours; just two roles
  // of the disabled group are replaced.
  QPalette palette = Control->palette();
  palette.setColor(QPalette::Disabled, QPalette::Base, ThemeQColor(Theme->WindowDisabledColor()));
  palette.setColor(QPalette::Disabled, QPalette::Text, ThemeQColor(Theme->TextDisabledColor()));
  Control->setPalette(palette);
  TAppearanceTreeListOptions *options = Theme->TreeListOptions();
  SetLookAndFeel(Control, options->Kind(), options->NativeStyle());
  Control->setProperty("HideSelection", options->HideSelection());
  Control->setProperty("HideFocusRect", options->HideFocus());
}

// The plain Qt tree and table views share the tree list options, but unlike StyleTreeList this
// leaves their palette and the HideSelection and HideFocusRect properties alone.
template <class T> void TreeViewLook(T *Control, TAppearanceTheme *Theme) {
  TAppearanceTreeListOptions *options = Theme->TreeListOptions();
  SetLookAndFeel(Control, options->Kind(), options->NativeStyle());
}

// Grids take the grid font and repaint.
template <class T> void GridFont(T *Grid, TAppFonts *AppFonts, int, int) {
  SetGridFont(Grid, AppFonts);
  // An item view draws its cells on the viewport, so the repaint is asked of the viewport and not
  // of the view.
  Grid->viewport()->update();
}

// A data grid's view takes the grid font with its header and indicator
// (and the areas they draw on) and the cells' area, where the cell editors
// open: they keep that font
// from the walk that follows, which gave them the system font.
void DataGridFont(TDataGridTableView *View, TAppFonts *AppFonts, int, int) {
  // This must run before the loop below, which copies the view's font to the parts. In the other
  // order the headers and the cell area would get the font of the previous settings.
  SetGridFont(View, AppFonts);
  QHeaderView *header = View->horizontalHeader(), *indicator = View->verticalHeader();
  for (QWidget *part :
       {static_cast<QWidget *>(header), header->viewport(), static_cast<QWidget *>(indicator),
        indicator->viewport(), View->viewport()}) {
    part->setFont(View->font());
    // The tag marks the part as having its own font. It goes on the viewports as well as on the
    // headers, since they are widgets of their own that a walk over the children meets separately.
    SetTag(part, KeepsOwnFontTag);
  }
  View->viewport()->update();
}

// The text colour of a control's palette.
void SetTextColor(QWidget *Control, TColor Color) {
  // setColor without a colour group sets the active, inactive and disabled groups together, so
  // disabled text takes this colour too.
  QPalette palette = Control->palette();
  palette.setColor(QPalette::Text, ThemeQColor(Color));
  palette.setColor(QPalette::WindowText, ThemeQColor(Color));
  Control->setPalette(palette);
}

// An empty look for a class that is registered for its font. UpdateControl still answers true, so
// the control counts as handled.
template <class T> void Kept(T *, TAppearanceTheme *) {}

// The bar options a bar manager keeps for its menus and bars. A skin fades
// menus in when the theme asks for no animation.
void StyleBarManager(TBarManager *Manager, TAppearanceTheme *Theme) {
  TAppearanceBarOptions *options = Theme->BarOptions();
  SetLookAndFeel(Manager, options->Kind(), options->NativeStyle());
  // A local copy, so the theme's own option is not changed. With a skin, maNone is stored as
  // maFade; without one it stays maNone, and other animations pass through as they are.
  TdxBarMenuAnimations animations = options->MenuAnimations();
  if (Theme->UseSkins() && animations == maNone)
    animations = maFade;
  Manager->setProperty("MenuAnimations", int(animations));
  Manager->setProperty("SunkenBorder", options->SunkenBorder());
  Manager->setProperty("UseF10ForMenu", options->UseF10());
  Manager->setProperty("ShowFullMenusAfterDelay", options->ShowFullMenus());
  Manager->setProperty("MenusShowRecentItemsFirst", options->ShowRecentlyFirst());
  Manager->setProperty("FlatCloseButton", options->FlatCloseButton());
  Manager->setProperty("MakeDisabledImagesFaded", options->FadedImages());
}

// The manager's bars take the system font (name and height).
void BarManagerFont(TBarManager *Manager, TAppFonts *AppFonts, int, int) {
  for (int i = 0; i < Manager->BarCount(); ++i)
    if (QToolBar *bar = Manager->Bars(i)->ToolBar())
      SetSystemFont(bar, AppFonts);
}

} // namespace

// Some of these classes derive from others listed here, and the entries differ: QLabel keeps its
// look where its base QFrame turns on background filling, and QListView sets HideSelection where
// QListWidget does not. Dropping the entry of a derived class in favour of its base would
// therefore change its look. The lambdas capture nothing, so one updater can serve many controls
// and be run again for a new theme.
void RegisterCommonStyleUpdaters() {
  RegisterClassUpdater<TBarManager>(StyleBarManager, BarManagerFont);
  RegisterClassUpdater<TBarPopupMenu>(Kept<TBarPopupMenu>,
                                      [](TBarPopupMenu *popup, TAppFonts *fonts, int, int) {
                                        // A popup without a menu is passed over, and UpdateFont
                                        // still answers true for it.
                                        if (popup->Menu())
                                          SetSystemFont(popup->Menu(), fonts);
                                      });
  RegisterClassUpdater<QPushButton>([](QPushButton *button, TAppearanceTheme *theme) {
    SetLookAndFeel(button, theme->ButtonOptions()->Kind(), theme->ButtonOptions()->NativeStyle());
    button->setProperty("UseSystemPaint", false);
    HandCursor(button);
  });
  RegisterClassUpdater<QCheckBox>([](QCheckBox *box, TAppearanceTheme *theme) {
    SetEditStyle(box, theme->CheckBoxOptions());
    HandCursor(box);
  });
  RegisterClassUpdater<QGroupBox>([](QGroupBox *box, TAppearanceTheme *theme) {
    SetLookAndFeel(box, theme->GroupBoxOptions()->Kind(), theme->GroupBoxOptions()->NativeStyle());
    box->setProperty("Shadow", theme->GroupBoxOptions()->Shadow());
  });
  // Only the look is kept. The font argument is left out, so labels still take the system font
  // through ControlFont.
  RegisterClassUpdater<QLabel>(Kept<QLabel>);
  RegisterClassUpdater<QListWidget>([](QListWidget *list, TAppearanceTheme *theme) {
    SetEditStyle(list, theme->EditCtrlOptions());
  });
  RegisterClassUpdater<QPlainTextEdit>(Kept<QPlainTextEdit>);
  RegisterClassUpdater<TPageControl>([](TPageControl *pages, TAppearanceTheme *theme) {
    StyleTabs(pages, pages->TabBar(), !pages->ShowTabs(), theme);
  });
  RegisterClassUpdater<QTabWidget>([](QTabWidget *pages, TAppearanceTheme *theme) {
    // isHidden is true for a bar that was hidden itself. isVisible would not do here: it is also
    // false while the window around the tabs has not been shown, and visible tabs would then be
    // styled as hidden ones.
    StyleTabs(pages, pages->tabBar(), pages->tabBar()->isHidden(), theme);
  });
  RegisterClassUpdater<QRadioButton>([](QRadioButton *button, TAppearanceTheme *theme) {
    // Radio buttons borrow the check box options, but just the look and feel: hot tracking, shadow
    // and border are not applied to them.
    SetLookAndFeel(button, theme->CheckBoxOptions()->Kind(),
                   theme->CheckBoxOptions()->NativeStyle());
    HandCursor(button);
  });
  RegisterClassUpdater<QScrollArea>([](QScrollArea *area, TAppearanceTheme *theme) {
    // Scroll areas follow the tree list's look; the property is true for lfUltraFlat and false for
    // any other kind.
    area->setProperty("FlatScrollBars", theme->TreeListOptions()->Kind() == lfUltraFlat);
  });
  RegisterClassUpdater<TSplitter>(StyleSplitter, nullptr);
  RegisterClassUpdater<QSplitter>(StyleSplitter, nullptr);
  RegisterClassUpdater<QStatusBar>([](QStatusBar *bar, TAppearanceTheme *theme) {
    if (theme->UseSkins())
      bar->setProperty("PaintStyle", QStringLiteral("UseLookAndFeel"));
    else
      SetLookAndFeel(bar, theme->BarOptions()->Kind(), theme->BarOptions()->NativeStyle());
  });
  RegisterClassUpdater<QTabBar>([](QTabBar *bar, TAppearanceTheme *theme) {
    // The bar of a page control is styled with it (and keeps its Tag rule).
    QObject *owner = bar->parent();
    // A bar without a parent is styled too, since qobject_cast of a null pointer gives null. It is
    // passed both as control and as bar, so its own Tag decides and StyleTabs takes the branch for
    // a lone bar.
    if (!qobject_cast<QTabWidget *>(owner) && !qobject_cast<TPageControl *>(owner))
      StyleTabs(bar, bar, false, theme);
  });
  RegisterClassUpdater<TTreeList>(StyleTreeList);
  RegisterClassUpdater<TcxTreeListComboBox>(
      [](TcxTreeListComboBox *combo, TAppearanceTheme *theme) {
        TAppearanceTreeListOptions *options = theme->TreeListOptions();
        SetLookAndFeel(combo, options->Kind(), options->NativeStyle());
      });
  RegisterClassUpdater<TWizardInfoPanel>(
      [](TWizardInfoPanel *panel, TAppearanceTheme *theme) {
        TAppearanceWizardInfoPanelOptions *options = theme->WizardInfoPanelOptions();
        // Qt fills a child widget with its Window colour only when this is on, so the palette set
        // below depends on it.
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, ThemeQColor(options->Color()));
        palette.setColor(QPalette::WindowText, ThemeQColor(theme->TextColor()));
        panel->setPalette(palette);
        panel->SetColorStart(ThemeQColor(options->GradientColorStart()));
        panel->SetColorEnd(ThemeQColor(options->GradientColorEnd()));
      },
      [](TWizardInfoPanel *panel, TAppFonts *fonts, int, int) {
        SetSystemFont(panel, fonts);
        // The comments font keeps its weight and slant and takes just family and size from the
        // panel, which is why SetSystemFont runs first. It also relies on that font being sized in
        // pixels: QFont::pixelSize returns -1 for one sized in points.
        QFont items = panel->CommentsFont();
        items.setFamily(panel->font().family());
        items.setPixelSize(panel->font().pixelSize());
        panel->SetCommentsFont(items);
      });
  RegisterClassUpdater<TTitlePanel>(
      [](TTitlePanel *panel, TAppearanceTheme *) { panel->setAutoFillBackground(true); });
  // A plain frame stands in for the panel: it paints its own background.
  RegisterClassUpdater<QFrame>(
      [](QFrame *panel, TAppearanceTheme *) { panel->setAutoFillBackground(true); });
  // The waiting animation's background: the skin's control colour, else
  // the window colour.
  RegisterClassUpdater<TBgAnimate>(
      [](TBgAnimate *animation, TAppearanceTheme *theme) {
        animation->SetBackground(
            ThemeQColor(theme->UseSkins() ? theme->ControlColor() : Graphics::clWindow));
      },
      nullptr);

  // Lists and grids.
  RegisterClassUpdater<QTableView>(TreeViewLook<QTableView>, GridFont<QTableView>);
  RegisterClassUpdater<QTableWidget>(TreeViewLook<QTableWidget>, GridFont<QTableWidget>);
  // The data grids keep the look they are given (no updater of their own
  // before) and take the grid font.
  RegisterClassUpdater<TDataGridTableView>(nullptr, DataGridFont);
  RegisterClassUpdater<QListView>([](QListView *list, TAppearanceTheme *theme) {
    SetEditStyle(list, theme->EditCtrlOptions());
    list->setProperty("HideSelection", theme->TreeListOptions()->HideSelection());
  });
  RegisterClassUpdater<TNavBar>(
      [](TNavBar *bar, TAppearanceTheme *theme) {
        TAppearanceNavBarOptions *options = theme->NavBarOptions();
        // A skinned bar needs just the skin's name; NavBarView and Border keep what an earlier
        // theme gave them.
        if (theme->UseSkins()) {
          bar->setProperty("SkinName", theme->SkinName());
          return;
        }
        // There are two views: nsXP gives the explorer bar, and any other style falls back to
        // "Office11".
        bar->setProperty("NavBarView", options->Style() == nsXP ? QStringLiteral("XPExplorerBar")
                                                                : QStringLiteral("Office11"));
        bar->setProperty("Border", options->Border());
      },
      [](TNavBar *bar, TAppFonts *fonts, int, int) { SetSystemFont(bar, fonts); });
  RegisterClassUpdater<QTreeView>(TreeViewLook<QTreeView>);
  RegisterClassUpdater<QTreeWidget>(TreeViewLook<QTreeWidget>);
  RegisterClassUpdater<QTextEdit>(
      [](QTextEdit *edit, TAppearanceTheme *theme) { SetTextColor(edit, theme->TextColor()); });
  RegisterClassUpdater<QSlider>(
      [](QSlider *slider, TAppearanceTheme *theme) {
        SetEditStyle(slider, theme->EditCtrlOptions());
      },
      nullptr);
  // The dependency tree: its ground and the fills of the root, of a cycle
  // and of a repeat from the theme; lines and titles in the theme's text
  // colour.
  RegisterClassUpdater<TImgObjDepTreeView>(
      [](TImgObjDepTreeView *view, TAppearanceTheme *theme) {
        TAppearanceDepTreeViewOptions *options = theme->DepTreeViewOptions();
        view->Color = ThemeQColor(options->Color());
        view->DuplicationColor = ThemeQColor(options->DuplicationColor());
        view->HighlightColor = ThemeQColor(options->HighlightColor());
        view->RecursionColor = ThemeQColor(options->RecursionColor());
        view->LineColor = ThemeQColor(theme->TextColor());
        // Copies the line colour set just above, so the two assignments must stay in this order.
        view->FontColor = view->LineColor;
        // The colours are assigned straight to the view's members, so the repaint has to be
        // requested here.
        view->viewport()->update();
      },
      nullptr);
  RegisterClassUpdater<TvantixNavBarControlSplitter>(
      [](TvantixNavBarControlSplitter *splitter, TAppearanceTheme *theme) {
        splitter->setAutoFillBackground(true);
        QPalette palette = splitter->palette();
        palette.setColor(QPalette::Window, ThemeQColor(theme->ControlColor()));
        splitter->setPalette(palette);
        splitter->SetDotColor(ThemeQColor(theme->WindowColor()));
        splitter->SetDotShadowColor(ThemeQColor(theme->TextDisabledColor()));
        splitter->SetUseSkins(theme->UseSkins());
        // Runs after the general colours because it replaces one of them: with a skin the dots and
        // their shadow both end up in the disabled text colour, without one the dots stay in the
        // window colour. The highlight colour is passed only for a skin.
        if (theme->UseSkins()) {
          splitter->SetDotColor(ThemeQColor(theme->TextDisabledColor()));
          splitter->SetHighlightColor(ThemeQColor(theme->SplitterHighlightColor()));
        }
      },
      nullptr);
}

void RegisterProgramStyleUpdaters() {
  RegisterCommonStyleUpdaters();
  RegisterSQLUniMemoStyleUpdaters();
}
