/*
 * Lays out dialogs, frames and a tool bar window under the Light and then the Dark skin, and
 * checks that none of them reports a clipped text. Three small subclasses give their bases pages,
 * bars and rows, so that there is something to lay out. In each pass the skin is set first, then
 * the windows are built and collected with a picture name, and one loop shows, checks and
 * photographs them. Pictures of later states follow, because they change the windows, and the pass
 * ends by destroying what it built. The Q_OBJECT classes live in this .cpp, which is why its moc
 * output is included at the end.
 */
#include "ShellTestSupport.h"
#include "tests/support/WindowShots.h"

#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "shell/CloseBtnF.h"
#include "shell/DesktopPanelFm.h"
#include "shell/DialogTreeF.h"
#include "shell/FindOptionF.h"
#include "shell/LocalF.h"
#include "shell/OkCancelFr.h"
#include "shell/SelDictValueF.h"
#include "shell/SelectLangF.h"
#include "shell/SingleListFm.h"
#include "shell/WaitingFm.h"
#include "shell/WizardF.h"
#include "shell/krTitlePanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// A dialog tree with five like pages. Its overrides accept a found option without looking at it
// and turn the option search on, which the test needs for its last picture, that of the
// find-option page.
class TfmShotTree : public TfmDialogTree {
  Q_OBJECT
public:
  TfmShotTree() {
    setWindowTitle(QStringLiteral("Options"));
    // Captions and tags are parallel lists: entry i of one belongs to entry i of the other, so
    // they must keep the same length. In Qt's notation "&G" marks a shortcut letter and "&&" is
    // one literal ampersand, so both spellings get laid out.
    const QStringList captions = {"&General", "Fonts && Colors", "Editor", "Grid", "Tools"};
    const QList<int> tags = {1, 10, 12, 20, 30};
    for (int i = 0; i < captions.size(); ++i) {
      TTabSheet *page = AddPage(captions.at(i), tags.at(i), i == 0 ? 2 : 28);
      // The layout installs itself on the page and hands its row widgets to it, so nothing here
      // needs deleting. The label text also makes the line edit the buddy of its "&N" shortcut.
      auto *form = new QFormLayout(page);
      form->addRow(QStringLiteral("&Name:"), new QLineEdit);
      form->addRow(new QCheckBox(QStringLiteral("Show hidden objects")));
    }
  }
  bool ShowOptionsEx(const TFoundOption &, const QString &) override { return true; }
  bool EnableFindOption() const override { return true; }
};

// A wizard with one page of its own. The test's two GoNext calls lead from the opening picture
// past this page to the finish picture.
class TfmShotWizard : public TfmWizard {
  Q_OBJECT
public:
  TfmShotWizard() {
    setWindowTitle(QStringLiteral("Export Data Wizard"));
    wipWizard()->SetCaption(QStringLiteral("Export Data Wizard"));
    auto *page = AddPage(QStringLiteral("Format"));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("&File name:"), new QLineEdit);
  }
  // The welcome text contains a line break, so the clipping check also meets a label of more than
  // one line. Three comments are set although the constructor adds a single page.
  void InitWizard() override {
    laWelcome()->setText(QStringLiteral("Welcome to the Export Data Wizard!\nThis wizard allows "
                                        "you to export the data of a table to a file."));
    laWill()->setText(QStringLiteral("The wizard will write one line per record."));
    wipWizard()->SetComments(
        {QStringLiteral("Start"), QStringLiteral("Choose the format"), QStringLiteral("Ready")});
  }
};

// A child window with a tool bar above and a titled list in the work area, so that bar items, a
// combo, column headers and icons are laid out together.
class TfmShotChild : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  TfmShotChild() {
    setWindowTitle(QStringLiteral("Table Editor - customers"));
    TBarManager *bm = CreateBarManager();
    TBar *bar = bm->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tool Bar"));
    bar->ItemLinks()->Add(bm->CreateActionButton(aDefaultSize()));
    TBarButton *refresh = bm->CreateButton(QStringLiteral("bbRefresh"), QStringLiteral("Refresh"));
    refresh->SetImageIndex(2);
    bar->ItemLinks()->Add(refresh, true);
    TBarCombo *combo = bm->CreateCombo(QStringLiteral("bcDatabase"));
    combo->SetItems({QStringLiteral("shop"), QStringLiteral("crm")});
    // Set after the items, so that index 0 has an entry to refer to and the combo shows "shop".
    combo->SetItemIndex(0);
    bar->ItemLinks()->Add(combo, true);
    // Created without a parent, like the title panel below; adding them to the layout makes the
    // work area their owner.
    auto *tree = new TTreeList;
    tree->SetImages(SharedMenuImages());
    tree->CreateColumn(QStringLiteral("Name"));
    tree->CreateColumn(QStringLiteral("Type"));
    for (const char *name : {"id", "name", "created"}) {
      TTreeListNode *node = tree->Add();
      node->SetText(QString::fromLatin1(name));
      // Columns count from zero: SetText fills "Name", and index 1 is the "Type" column.
      node->SetTexts(1, QStringLiteral("INT"));
      node->SetImageIndex(4);
    }
    auto *layout = new QVBoxLayout(WorkArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new TTitlePanel;
    title->SetTitle(QStringLiteral("Fields"));
    title->SetImages(SharedMenuImages());
    title->SetImageIndex(4);
    title->SetShowIcon(true);
    layout->addWidget(title);
    layout->addWidget(tree);
    resize(640, 360);
  }
};

} // namespace

// Every window and control of the framework lays out its texts in full, in
// the light and the dark skin (TESSALY_SHOT_DIR keeps pictures of them).
TEST_F(ShellTest, WindowsShowTheirTextsUncut) {
  ShellSettings()->SetMDIStyle(false);
  // Installed before the first form is built, so that a form asking for the frame during its
  // construction already finds it. The frame gets the parent passed in, which therefore owns it;
  // the other two arguments are ignored.
  ShellHooks().CreateFindOptionFrame = [](QWidget *, QWidget *parent, bool) -> QWidget * {
    auto *frame = new QWidget(parent);
    auto *layout = new QVBoxLayout(frame);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Type a part of an option's name"));
    layout->addWidget(edit);
    layout->addStretch(1);
    return frame;
  };
  for (const char *skin : {"Light", "Dark"}) {
    // The skin changes before the windows of this pass are created, so they are built under it and
    // not switched over afterwards.
    TSkinController::Instance()->SetSkinName(QString::fromLatin1(skin));
    QList<QPair<QWidget *, QString>> windows;
    auto *tree = CreateForm<TfmShotTree>();
    tree->SelectPage(tree->Pages()->Pages(1));
    windows << QPair<QWidget *, QString>(tree, QStringLiteral("dialog-tree"));
    auto *wizard = CreateForm<TfmShotWizard>();
    windows << QPair<QWidget *, QString>(wizard, QStringLiteral("wizard-begin"));
    auto *child = CreateForm<TfmShotChild>();
    windows << QPair<QWidget *, QString>(child, QStringLiteral("child-with-navbar"));
    auto *find = CreateForm<TfmFindOption>();
    windows << QPair<QWidget *, QString>(find, QStringLiteral("find-option"));
    auto *editor = CreateForm<TfmFormLocalize>();
    // The editor lists the objects of the child window created above, so that window has to exist
    // by now.
    editor->LoadObjectList(child);
    editor->Memo()->setPlainText(QStringLiteral("Caption=Tabellen-Editor\nlaName.Caption=Name"));
    windows << QPair<QWidget *, QString>(editor, QStringLiteral("localization-editor"));
    auto *picker = CreateForm<TfmSelDictValue>();
    for (const char *value : {"utf8mb4", "latin1", "ascii"})
      picker->tlValues()->Add()->SetText(QString::fromLatin1(value));
    windows << QPair<QWidget *, QString>(picker, QStringLiteral("select-value"));
    auto *language = CreateForm<TfmSelectLanguage>();
    language->FillLanguages();
    windows << QPair<QWidget *, QString>(language, QStringLiteral("select-language"));
    auto *waiting = new TWaitingFrame;
    waiting->resize(360, 220);
    waiting->SetStoppable(true);
    waiting->Start();
    windows << QPair<QWidget *, QString>(waiting, QStringLiteral("waiting-frame"));
    auto *desktop = CreateFrame<TDesktopPanelFrame>();
    desktop->resize(560, 620);
    windows << QPair<QWidget *, QString>(desktop, QStringLiteral("desktop-panel"));
    auto *list = CreateFrame<TSingleListFrame>();
    for (const char *tool : {"Notepad", "Calculator", "Terminal"})
      list->tlItems()->Add()->SetText(QString::fromLatin1(tool));
    list->resize(300, 240);
    windows << QPair<QWidget *, QString>(list, QStringLiteral("single-list"));
    // The two button frames share one bare widget, which owns them through its layout; deleting
    // that widget removes both.
    auto *buttons = new QWidget;
    auto *row = new QVBoxLayout(buttons);
    row->addWidget(CreateFrame<TOkCancelFrame>());
    row->addWidget(new TCloseBtnFrame);
    windows << QPair<QWidget *, QString>(buttons, QStringLiteral("button-frames"));

    for (const auto &[window, name] : windows) {
      window->show();
      // Showing only posts part of the layout work. The events must run before texts are measured,
      // or the check would see sizes that are not final.
      QCoreApplication::processEvents();
      // An EXPECT, so one clipped window does not keep the others from being checked; the message
      // names window and skin.
      EXPECT_EQ(ClippedTexts(window), QStringList()) << name.toStdString() << " " << skin;
      Shoot(window, name);
    }
    wizard->GoNext();
    wizard->GoNext();
    Shoot(wizard, QStringLiteral("wizard-finish"));
    // The program's own pictures: the animation strip and the found-option mark.
    QLabel pictures;
    QPixmap sheet(420, 90);
    sheet.fill(pictures.palette().color(QPalette::Window));
    {
      // The inner block ends the painter before the pixmap is handed to the label, since a pixmap
      // should not be in use by a painter while it is copied.
      QPainter p(&sheet);
      p.drawPixmap(10, 10, LoadResourcePixmap(QStringLiteral("ANIMATION")));
      // Marks are 34 wide and 44 apart: they start at x = 10, 54, 98 and 142 and end at 176. With
      // y = 50 they reach down to 84, inside the 420 by 90 sheet.
      for (int i = 1; i <= 4; ++i)
        p.drawPixmap(10 + (i - 1) * 44, 50,
                     LoadResourcePixmap(QStringLiteral("FIND%1").arg(i), QSize(34, 34)));
    }
    pictures.setPixmap(sheet);
    pictures.resize(sheet.size());
    Shoot(&pictures, QStringLiteral("pictures"));
    // Done after the picture loop, because it replaces the page that the "dialog-tree" picture
    // shows.
    tree->SelectPage(tree->tsFindOption());
    Shoot(tree, QStringLiteral("dialog-tree-find-option"));
    for (const auto &[window, name] : windows) {
      // Forms are released through their own Free; the frames and the bare button widget are not
      // such forms and are deleted directly.
      if (auto *form = qobject_cast<TVantixBaseForm *>(window))
        form->Free();
      else
        delete window;
    }
  }
  // The skin controller is shared, so without this the Dark skin would stay on for tests that run
  // later in the same process.
  TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
}

#include "WindowLayoutTest.moc"
