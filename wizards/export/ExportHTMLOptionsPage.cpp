/*
 * Lets the user edit the HTML export settings on four tabs and writes an edit into the engine's
 * exporter as soon as a widget signals it. DoFillFromEngine goes the other way and loads the
 * widgets from the engine; handlers that write test Filling() first, so that loading does not echo
 * back. In the preview, eventFilter turns a click into an area through the widget's object name,
 * ClickArea asks for a colour and stores it, and HTMLColorsChanged moves the template to Custom
 * and repaints. The page keeps no colours of its own: the preview is painted from what the
 * exporter holds.
 */
#include "wizards/export/ExportHTMLOptionsPage.h"

#include "exportlib/formats/Outfeed4HTML.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SysUtils.h"
#include "wizards/export/ExportEngine.h"
#include "wizards/export/ExportOptionsPageRules.h"
#include "wizards/export/VPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given, with its own type, so a widget can be created, named and
// assigned in one expression. For the preview widgets the name is functional: eventFilter finds
// the clicked area by it.
template <class T> T *Named(T *widget, const QString &name) {
  widget->setObjectName(name);
  return widget;
}

// palette() gives a read-only reference, so the change is made on a copy and set back. The other
// colour roles of the widget stay as they were.
void SetBackground(QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
}

// Works like SetBackground but on WindowText, the role a QLabel draws its plain text with.
void SetForeground(QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

// A text field with a browse button beside it.
// A file name box with its "..." button in one row. The box stands in the
// row's own widget, away from its label, so it carries the label's text as
// its name for a screen reader.
QWidget *ButtonEdit(QWidget *parent, QLineEdit *edit, QToolButton *button, const QString &name) {
  // The label text may carry a mnemonic marker, which a screen reader should not get:
  // "&Background" becomes "Background". remove() changes the string in place, hence the copy of
  // the const argument.
  edit->setAccessibleName(QString(name).remove(QLatin1Char('&')));
  auto *box = new QWidget(parent);
  // Adding the two widgets to this layout makes the box their parent, whatever parent they were
  // created with. The stretch of 1 gives spare width to the edit and leaves the button at its
  // natural size.
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(edit, 1);
  button->setText(QStringLiteral("..."));
  row->addWidget(button);
  return box;
}

} // namespace

// Creates the four tab sheets and then hands each to its own build method. The build methods
// connect their signals after setting the start values, so constructing the page writes nothing to
// the engine.
TExportHTMLPage::TExportHTMLPage(TExportEngine *engine, QWidget *parent)
    : TExportOptionsPage(engine, parent) {
  setObjectName(QStringLiteral("tsHTML"));
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  FpcHTMLOptions = Named(new QTabWidget(this), QStringLiteral("pcHTMLOptions"));
  page->addWidget(FpcHTMLOptions);
  // The position in this table is the tab index. The Build calls below take the sheets by the same
  // index, and TypeChanged relies on the preview being at 0, so a reordering has to be carried
  // through to both.
  const std::pair<const char *, QString> tabs[] = {
      {"tsHTMLPreview", ExportMessage("sPreview", "&Preview")},
      {"tsHTMLBasic", ExportMessage("sBasic", "&Basic")},
      {"tshMultiFileExport", ExportMessage("sMultiFile", "Multi-file")},
      {"tsHTMLAdvanced", ExportMessage("sAdvanced", "&Advanced")}};
  QWidget *sheets[4];
  for (int i = 0; i < 4; ++i) {
    sheets[i] = Named(new QWidget(FpcHTMLOptions), QLatin1String(tabs[i].first));
    FpcHTMLOptions->addTab(sheets[i], tabs[i].second);
  }
  BuildPreview(sheets[0]);
  BuildBasic(sheets[1]);
  BuildMultiFile(sheets[2]);
  BuildAdvanced(sheets[3]);
}

// Builds a small sample page whose parts can be clicked to change their colour, with the template
// row below it. The panels and labels are also collected in vectors by colour group, which
// ShowHTMLColors uses to repaint and the hover handlers use to raise a whole group.
void TExportHTMLPage::BuildPreview(QWidget *tab) {
  auto *layout = new QVBoxLayout(tab);
  FpaHTMLBackgroundColor = Named(new TVPanel(tab), QStringLiteral("paHTMLBackgroundColor"));
  FpaHTMLBackgroundColor->setToolTip(
      ExportMessage("sClickBackground", "Click to select background color"));
  // This panel is the parent of the sample text and table, so it receives the clicks that land
  // between them. Clicks on the labels and cells are consumed by eventFilter before they can reach
  // it.
  FpaHTMLBackgroundColor->installEventFilter(this);
  layout->addWidget(FpaHTMLBackgroundColor, 1);
  auto *preview = new QVBoxLayout(FpaHTMLBackgroundColor);

  // Makes a label that reacts to clicks. A QLabel has no clicked signal, so the page filters its
  // events; the name passed here must start with one of the prefixes listed in eventFilter, or a
  // click does nothing.
  auto clickLabel = [this](QWidget *parent, const QString &name, const QString &text,
                           const QString &hint) {
    auto *label = Named(new QLabel(text, parent), name);
    label->setToolTip(hint);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
  };
  auto *top = new QGridLayout;
  FlaHTMLTextFontColor =
      clickLabel(FpaHTMLBackgroundColor, QStringLiteral("laHTMLTextFontColor"),
                 ExportMessage("sDefaultText", "Default text"),
                 ExportMessage("sClickDefaultFont", "Click to select default font color"));
  FlaHTMLLinkColor =
      clickLabel(FpaHTMLBackgroundColor, QStringLiteral("laHTMLLinkColor"),
                 ExportMessage("sNonVisitedLink", "Non-visited link"),
                 ExportMessage("sClickLink", "Click to select non-visited link color"));
  FlaHTMLVLinkColor =
      clickLabel(FpaHTMLBackgroundColor, QStringLiteral("laHTMLVLinkColor"),
                 ExportMessage("sVisitedLink", "Visited link"),
                 ExportMessage("sClickVLink", "Click to select visited link color"));
  FlaHTMLALinkColor = clickLabel(FpaHTMLBackgroundColor, QStringLiteral("laHTMLALinkColor"),
                                 ExportMessage("sActiveLink", "Active link"),
                                 ExportMessage("sClickALink", "Click to select active link color"));
  // font() returns a constant reference, so the underline is set on a copy and the copy assigned
  // back. It makes the three samples look like links.
  for (QLabel *link : {FlaHTMLLinkColor, FlaHTMLVLinkColor, FlaHTMLALinkColor}) {
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
  }
  top->addWidget(FlaHTMLTextFontColor, 0, 0, 1, 3);
  top->addWidget(FlaHTMLLinkColor, 1, 0);
  top->addWidget(FlaHTMLVLinkColor, 1, 1);
  top->addWidget(FlaHTMLALinkColor, 1, 2);
  preview->addLayout(top);

  auto *table = new QGridLayout;
  table->setSpacing(2);
  const char *headers[3] = {"Num", "Name", "Age"};
  const char *values[12] = {" 1", " John", " 34", " 2", " Marcella", " 27",
                            " 3", " Alex", " 25", " 4", " Julia",    " 48"};
  // Makes one table cell with an empty layout that the caller puts the label into. The margins
  // leave a rim of 4 pixels at the sides and 2 above and below: a click on the rim selects the
  // cell colour, a click on the label selects the font colour.
  auto cell = [this](const QString &name, const QString &hint) {
    auto *panel = Named(new TVPanel(FpaHTMLBackgroundColor), name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setToolTip(hint);
    panel->installEventFilter(this);
    (new QHBoxLayout(panel))->setContentsMargins(4, 2, 4, 2);
    return panel;
  };
  for (int c = 0; c < 3; ++c) {
    TVPanel *panel = cell(QStringLiteral("paHTMLHeadersRowBgColor_%1").arg(c + 1),
                          ExportMessage("sClickHeaderRow", "Click to select header row color"));
    QLabel *label = clickLabel(
        panel, QStringLiteral("laHTMLHeadersRowFontColor_%1").arg(c + 1), QLatin1String(headers[c]),
        ExportMessage("sClickHeaderFont", "Click to select header font color"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    panel->layout()->addWidget(label);
    FHeaderPanels.push_back(panel);
    FHeaderLabels.push_back(label);
    table->addWidget(panel, 0, c);
  }
  // Separate counters number the two kinds of row, so both sets of names run from _1 to _6. The
  // conditional below evaluates one branch per cell, so a cell advances just the counter of its
  // own kind.
  int table1 = 0, odd1 = 0;
  for (int r = 0; r < 4; ++r) {
    const bool odd = r % 2 == 1; // the exporter's odd rows are the second, fourth ...
    for (int c = 0; c < 3; ++c) {
      TVPanel *panel = odd ? cell(QStringLiteral("paHTMLOddRowBgColor_%1").arg(++odd1),
                                  ExportMessage("sClickEvenRow", "Click to select even row color"))
                           : cell(QStringLiteral("paHTMLTableBgColor_%1").arg(++table1),
                                  ExportMessage("sClickOddRow", "Click to select odd row color"));
      // Runs through the values row by row. For r = 2, c = 1 it is 7, which picks " Alex" and
      // names the label laHTMLTableFontColor_8, while the panel, in the second of the plain rows,
      // is paHTMLTableBgColor_5.
      const int n = r * 3 + c;
      QLabel *label = clickLabel(
          panel, QStringLiteral("laHTMLTableFontColor_%1").arg(n + 1), QLatin1String(values[n]),
          ExportMessage("sClickTableFont", "Click to select table font color"));
      panel->layout()->addWidget(label);
      (odd ? FOddPanels : FTablePanels).push_back(panel);
      // Labels of both row kinds go into one list because they share a single font colour; it is
      // the backgrounds that differ between the rows.
      FDataLabels.push_back(label);
      table->addWidget(panel, r + 1, c);
    }
  }
  // Hovering a cell raises every cell of its group.
  for (std::vector<TVPanel *> *group : {&FHeaderPanels, &FTablePanels, &FOddPanels})
    for (TVPanel *panel : *group) {
      // The lambda copies the pointer to the member vector, not the loop variable, so it stays
      // usable after the loop and sees the group as it is when the mouse enters.
      panel->OnMouseEnter = [group](TVPanel *) {
        for (TVPanel *p : *group)
          p->setFrameShadow(QFrame::Raised);
      };
      // Undoes the raising for the whole group and returns to the sunken look that the cells were
      // created with.
      panel->OnMouseLeave = [group](TVPanel *) {
        for (TVPanel *p : *group)
          p->setFrameShadow(QFrame::Sunken);
      };
    }
  preview->addLayout(table);
  preview->addStretch(1);

  auto *row = new QHBoxLayout;
  // The box is editable, but NoInsert keeps typed text from becoming a list entry. That matters
  // because list positions are cast to THTMLTemplate and must not shift.
  FcbTemplate = Named(new QComboBox(tab), QStringLiteral("cbTemplate"));
  FcbTemplate->setEditable(true);
  FcbTemplate->setInsertPolicy(QComboBox::NoInsert);
  // The order has to match the THTMLTemplate values: choosing "Classic", index 2, sets
  // THTMLTemplate(2), and DoFillFromEngine casts the engine's value back to an index. Filling an
  // empty combo box selects its first entry and signals that, which is one reason the handler is
  // connected further down.
  FcbTemplate->addItems({QStringLiteral("Custom"), QStringLiteral("Black&White"),
                         QStringLiteral("Classic"), QStringLiteral("ColorFul"),
                         QStringLiteral("Gray"), QStringLiteral("MS_Money"),
                         QStringLiteral("Murky"), QStringLiteral("Olive"), QStringLiteral("Plain"),
                         QStringLiteral("Simple")});
  auto *templateLabel =
      Named(new QLabel(ExportMessage("sTemplate", "Template"), tab), QStringLiteral("laTemplate"));
  templateLabel->setBuddy(FcbTemplate);
  auto *save = Named(new QPushButton(ExportMessage("sSaveTemplate", "&Save template... "), tab),
                     QStringLiteral("buSaveHTMLTemplate"));
  auto *load = Named(new QPushButton(ExportMessage("sLoadTemplate", "&Load template..."), tab),
                     QStringLiteral("buLoadHTMLTemplate"));
  row->addWidget(templateLabel);
  row->addWidget(FcbTemplate, 1);
  row->addWidget(save);
  row->addWidget(load);
  layout->addLayout(row);

  connect(FcbTemplate, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means that no entry is selected and must not be cast to a template. While the
    // page is being filled the engine already holds the right template, so it is left alone.
    if (!Filling() && index >= 0)
      Engine()->HTMLExport()->SetHTMLTemplate(THTMLTemplate(index));
    // Runs even during filling, since painting just reads the engine. After a template was set,
    // this is what brings its colours into the preview.
    ShowHTMLColors();
  });
  connect(save, &QPushButton::clicked, this, [this] { SaveHTMLTemplate(); });
  connect(load, &QPushButton::clicked, this, [this] { LoadHTMLTemplate(); });
}

// Builds the title, style sheet and check box options. The start state is Internal, so
// UpdateCSSControls is called once before the signals are connected to grey out the file name
// controls.
void TExportHTMLPage::BuildBasic(QWidget *tab) {
  auto *layout = new QVBoxLayout(tab);
  auto *form = new QFormLayout;
  FedHTMLTitle = Named(new QLineEdit(tab), QStringLiteral("edHTMLTitle"));
  auto *titleLabel =
      Named(new QLabel(ExportMessage("sTitle", "Title"), tab), QStringLiteral("laHTMLTitle"));
  titleLabel->setBuddy(FedHTMLTitle);
  form->addRow(titleLabel, FedHTMLTitle);
  layout->addLayout(form);

  auto *css =
      Named(new QGroupBox(ExportMessage("sCSSOptions", " Cascade style sheet options "), tab),
            QStringLiteral("gbHTMLCSS"));
  auto *cssLayout = new QGridLayout(css);
  FraInternal = Named(new QRadioButton(ExportMessage("sInternal", "Internal"), css),
                      QStringLiteral("raInternal"));
  FraExternal = Named(new QRadioButton(ExportMessage("sExternal", "External"), css),
                      QStringLiteral("raExternal"));
  // Set before the toggled signals are connected, so this default is not written to the exporter.
  FraInternal->setChecked(true);
  FlaHTMLCSSFileName = Named(new QLabel(ExportMessage("sCSSFileName", "CSS file name"), css),
                             QStringLiteral("laHTMLCSSFileName"));
  FedHTMLCSSFileName = Named(new QLineEdit(css), QStringLiteral("edHTMLCSSFileName"));
  FbuHTMLCSSFileName = Named(new QToolButton(css), QStringLiteral("buHTMLCSSFileName"));
  FlaHTMLCSSFileName->setBuddy(FedHTMLCSSFileName);
  FchHTMLOverwriteCSSFile =
      Named(new QCheckBox(ExportMessage("sOverwriteCSS", "Overwrite CSS file if it exists"), css),
            QStringLiteral("chHTMLOverwriteCSSFile"));
  cssLayout->addWidget(FraInternal, 0, 0);
  cssLayout->addWidget(FraExternal, 0, 1);
  cssLayout->addWidget(FlaHTMLCSSFileName, 1, 0);
  cssLayout->addWidget(
      ButtonEdit(css, FedHTMLCSSFileName, FbuHTMLCSSFileName, FlaHTMLCSSFileName->text()), 1, 1, 1,
      2);
  cssLayout->addWidget(FchHTMLOverwriteCSSFile, 2, 0, 1, 3);
  cssLayout->setColumnStretch(2, 1);
  layout->addWidget(css);
  FchHTMLBoolAsCheckBox =
      Named(new QCheckBox(
                ExportMessage("sBoolAsCheckBox", "Export boolean fields as HTML check boxes"), tab),
            QStringLiteral("chHTMLBoolAsCheckBox"));
  layout->addWidget(FchHTMLBoolAsCheckBox);
  layout->addStretch(1);
  UpdateCSSControls();

  connect(FedHTMLTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->HTMLExport()->SetTitle(text);
  });
  for (QRadioButton *r : {FraInternal, FraExternal})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching between the two buttons emits toggled twice, once for the button going off and
      // once for the one going on. Acting on the latter sets the engine once per switch.
      if (!on)
        return;
      if (!Filling())
        Engine()->HTMLExport()->SetUsingCSS(FraExternal->isChecked() ? usExternal : usInternal);
      UpdateCSSControls();
    });
  connect(FedHTMLCSSFileName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->HTMLExport()->SetCSSFileName(text);
  });
  connect(FbuHTMLCSSFileName, &QToolButton::clicked, this, [this] {
    // The current text is the starting name of the dialog. A chosen name goes into the edit, whose
    // textChanged handler passes it on to the exporter, so nothing is written here directly. The
    // save kind of dialog is used because the style sheet need not exist yet.
    QString name = FedHTMLCSSFileName->text();
    if (ChooseFile(ExportMessage("sBrowse", "Browse"),
                   QStringLiteral("Style sheets files (*.css)|*.css|All Files (*.*)|*.*"), true,
                   name))
      FedHTMLCSSFileName->setText(name);
  });
  connect(FchHTMLOverwriteCSSFile, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->HTMLExport()->SetOverwriteCSSFile(on);
  });
  connect(FchHTMLBoolAsCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->HTMLExport()->SetBoolAsCheckBox(on);
  });
}

// Builds the options for splitting the output into several files and for the links between them.
// The four check boxes depend on each other, so each of their handlers stores its value and then
// calls UpdateHTMLMultiFileControls.
void TExportHTMLPage::BuildMultiFile(QWidget *tab) {
  auto *layout = new QVBoxLayout(tab);
  auto *multi = Named(new QGroupBox(ExportMessage("sMultiFileExport", " Multi-file export "), tab),
                      QStringLiteral("gbHTMLMultiFile"));
  auto *m = new QGridLayout(multi);
  FchHTMLUseMultifile =
      Named(new QCheckBox(ExportMessage("sUseMultiFile", "Use multi-file export"), multi),
            QStringLiteral("chHTMLUseMultifile"));
  FlaHTMLMaxRecords =
      Named(new QLabel(ExportMessage("sRecordsInFile", "Record(s) in a single file"), multi),
            QStringLiteral("laHTMLMaxRecords"));
  FedHTMLMaxRecords = Named(new QSpinBox(multi), QStringLiteral("edHTMLMaxRecords"));
  // A spin box stops at 99 by default and would cut larger values down. The upper limit here is
  // the largest 32-bit int, and 0 is allowed as well.
  FedHTMLMaxRecords->setRange(0, 2147483647);
  FlaHTMLMaxRecords->setBuddy(FedHTMLMaxRecords);
  FchHTMLGenerateIndex =
      Named(new QCheckBox(ExportMessage("sGenerateIndex", "Generate index"), multi),
            QStringLiteral("chHTMLGenerateIndex"));
  FlaPrefix =
      Named(new QLabel(ExportMessage("sPrefix", "Prefix"), multi), QStringLiteral("laPrefix"));
  FedHTMLIndexLinkTemplate = Named(new QLineEdit(QStringLiteral("Page_"), multi),
                                   QStringLiteral("edHTMLIndexLinkTemplate"));
  FlaPrefix->setBuddy(FedHTMLIndexLinkTemplate);
  m->addWidget(FchHTMLUseMultifile, 0, 0, 1, 2);
  m->addWidget(FlaHTMLMaxRecords, 1, 0);
  m->addWidget(FedHTMLMaxRecords, 1, 1);
  m->addWidget(FchHTMLGenerateIndex, 2, 0);
  auto *prefix = new QHBoxLayout;
  prefix->addWidget(FlaPrefix);
  prefix->addWidget(FedHTMLIndexLinkTemplate, 1);
  m->addLayout(prefix, 2, 1);
  m->setColumnStretch(1, 1);
  layout->addWidget(multi);

  auto *nav = Named(new QGroupBox(ExportMessage("sNavigation", " Navigation "), tab),
                    QStringLiteral("gbHTMLNavigation"));
  auto *n = new QGridLayout(nav);
  FchHTMLNavigationOnTop = Named(new QCheckBox(ExportMessage("sOnTop", "On top"), nav),
                                 QStringLiteral("chHTMLNavigationOnTop"));
  FchHTMLNavigationOnBottom = Named(new QCheckBox(ExportMessage("sOnBottom", "On bottom"), nav),
                                    QStringLiteral("chHTMLNavigationOnBottom"));
  n->addWidget(FchHTMLNavigationOnTop, 0, 0, 1, 2);
  n->addWidget(FchHTMLNavigationOnBottom, 0, 2, 1, 2);
  // The order index, first, prior, next, last is shared by FlaLinkTitles, FedLinkTitles, the
  // handler that stores the titles, DoFillFromEngine and UpdateHTMLMultiFileControls. Changing it
  // here alone would store titles in the wrong fields.
  const struct {
    const char *Edit, *Label, *Id, *Caption, *Text;
  } links[5] = {
      {"edHTMLIndexLinkTitle", "laHTMLIndexLinkTitle", "sIndexLink", "Index link", "Index"},
      {"edHTMLFirstLinkTitle", "laHTMLFirstLinkTitle", "sFirstLink", "First link", "First"},
      {"edHTMLPriorLinkTitle", "laHTMLPriorLinkTitle", "sPriorLink", "Prior link", "Prior"},
      {"edHTMLNextLinkTitle", "laHTMLNextLinkTitle", "sNextLink", "Next link", "Next"},
      {"edHTMLLastLinkTitle", "laHTMLLastLinkTitle", "sLastLink", "Last link", "Last"}};
  for (int i = 0; i < 5; ++i) {
    FlaLinkTitles[i] = Named(new QLabel(ExportMessage(links[i].Id, links[i].Caption), nav),
                             QLatin1String(links[i].Label));
    FedLinkTitles[i] =
        Named(new QLineEdit(QLatin1String(links[i].Text), nav), QLatin1String(links[i].Edit));
    FlaLinkTitles[i]->setBuddy(FedLinkTitles[i]);
    // Puts the index link alone on row 1 and the other four in pairs below it, with a label and an
    // edit per link. For i = 2 (Prior) the row is 1 + 3 / 2 = 2 and the column (1 % 2) * 2 = 2, to
    // the right of First; for i = 3 (Next) they are 3 and 0.
    const int row = 1 + (i + 1) / 2, col = i == 0 ? 0 : ((i - 1) % 2) * 2;
    n->addWidget(FlaLinkTitles[i], i == 0 ? 1 : row, col);
    n->addWidget(FedLinkTitles[i], i == 0 ? 1 : row, col + 1);
  }
  n->setColumnStretch(1, 1);
  n->setColumnStretch(3, 1);
  layout->addWidget(nav);
  layout->addStretch(1);

  connect(FchHTMLUseMultifile, &QCheckBox::toggled, this, [this](bool on) {
    // This flag is reached through Engine()->HTMLOptions(), unlike its neighbours, which are
    // stored through HTMLExport(). Unticking it leaves the record count and the link texts as they
    // are.
    if (!Filling())
      Engine()->HTMLOptions()->SetUseMultiFile(on);
    UpdateHTMLMultiFileControls();
  });
  connect(FchHTMLGenerateIndex, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->HTMLExport()->SetGenerateIndex(on);
    UpdateHTMLMultiFileControls();
  });
  connect(FchHTMLNavigationOnTop, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->HTMLExport()->Navigation()->OnTop = on;
    UpdateHTMLMultiFileControls();
  });
  connect(FchHTMLNavigationOnBottom, &QCheckBox::toggled, this, [this](bool on) {
    if (!Filling())
      Engine()->HTMLExport()->Navigation()->OnBottom = on;
    UpdateHTMLMultiFileControls();
  });
  connect(FedHTMLMaxRecords, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->HTMLExport()->SetMaxRecords(v);
  });
  connect(FedHTMLIndexLinkTemplate, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->HTMLExport()->Navigation()->IndexLinkTemplate = text;
  });
  for (int i = 0; i < 5; ++i)
    connect(FedLinkTitles[i], &QLineEdit::textChanged, this, [this, i](const QString &text) {
      if (Filling())
        return;
      // The navigation object is fetched at the moment of the edit and the page keeps no pointer
      // to it. The array holds addresses of its fields, so the assignment below writes straight
      // into the one selected by i, which the lambda captured by value.
      TOutfeedHTMLNavigation *nav = Engine()->HTMLExport()->Navigation();
      QString *titles[5] = {&nav->IndexLinkTitle, &nav->FirstLinkTitle, &nav->PriorLinkTitle,
                            &nav->NextLinkTitle, &nav->LastLinkTitle};
      *titles[i] = text;
    });
  // Brings the enabled states in line with the unticked boxes before the first fill, because no
  // toggled signal has been handled yet.
  UpdateHTMLMultiFileControls();
}

// Builds the body and table options that are less often needed. The body group writes to the
// exporter's HTMLOptions() and the table group to its TableOptions(); both have a background file
// and advanced attributes, so the two are easily mixed up.
void TExportHTMLPage::BuildAdvanced(QWidget *tab) {
  auto *layout = new QVBoxLayout(tab);
  auto *body = Named(new QGroupBox(ExportMessage("sBodyOptions", " Body options "), tab),
                     QStringLiteral("gbHTMLBody"));
  auto *b = new QFormLayout(body);
  FedHTMLBackgroundFileName =
      Named(new QLineEdit(body), QStringLiteral("edHTMLBackgroundFileName"));
  auto *bodyButton = Named(new QToolButton(body), QStringLiteral("buHTMLBackgroundFileName"));
  b->addRow(ExportMessage("sBackground", "Background"),
            ButtonEdit(body, FedHTMLBackgroundFileName, bodyButton,
                       ExportMessage("sBackground", "Background")));
  FedHTMLOptionsAdvancedAttributes =
      Named(new QPlainTextEdit(body), QStringLiteral("edHTMLOptionsAdvancedAttributes"));
  FedHTMLOptionsAdvancedAttributes->setMaximumHeight(48);
  b->addRow(ExportMessage("sAdvancedAttributes", "Advanced attributes"),
            FedHTMLOptionsAdvancedAttributes);
  FcbHTMLTextFontName = Named(new QFontComboBox(body), QStringLiteral("cbHTMLTextFontName"));
  b->addRow(ExportMessage("sDefaultFont", "Default font"), FcbHTMLTextFontName);
  layout->addWidget(body);

  auto *table = Named(new QGroupBox(ExportMessage("sTableOptionsHTML", " Table Options "), tab),
                      QStringLiteral("gbHTMLTable"));
  auto *t = new QFormLayout(table);
  auto *spins = new QHBoxLayout;
  const std::pair<const char *, QString> spinNames[3] = {
      {"edHTMLCellPadding", ExportMessage("sCellPadding", "Cell padding")},
      {"edHTMLCellSpacing", ExportMessage("sCellSpacing", "Cell spacing")},
      {"edHTMLBorder", ExportMessage("sBorder", "Border")}};
  // Pointers to the member fields let the loop create the three boxes and still store each in its
  // own member. They must be set before the connect calls below use them. The order has to match
  // spinNames.
  QSpinBox **spinFields[3] = {&FedHTMLCellPadding, &FedHTMLCellSpacing, &FedHTMLBorder};
  for (int i = 0; i < 3; ++i) {
    auto *spin = Named(new QSpinBox(table), QLatin1String(spinNames[i].first));
    // setValue keeps to this range, so an engine value of 150 would be shown as 100.
    spin->setRange(0, 100);
    auto *label = new QLabel(spinNames[i].second, table);
    label->setBuddy(spin);
    spins->addWidget(label);
    spins->addWidget(spin);
    *spinFields[i] = spin;
  }
  spins->addStretch(1);
  t->addRow(spins);
  FedHTMLTableBackgroundFileName =
      Named(new QLineEdit(table), QStringLiteral("edHTMLTableBackgroundFileName"));
  auto *tableButton =
      Named(new QToolButton(table), QStringLiteral("buHTMLTableBackgroundFileName"));
  t->addRow(ExportMessage("sBackground", "Background"),
            ButtonEdit(table, FedHTMLTableBackgroundFileName, tableButton,
                       ExportMessage("sBackground", "Background")));
  FedHTMLTableAdvancedAttributes =
      Named(new QPlainTextEdit(table), QStringLiteral("edHTMLTableAdvancedAttributes"));
  FedHTMLTableAdvancedAttributes->setMaximumHeight(48);
  t->addRow(ExportMessage("sAdvancedAttributes", "Advanced attributes"),
            FedHTMLTableAdvancedAttributes);
  layout->addWidget(table);
  layout->addStretch(1);

  // Both background buttons share one picture dialog.
  for (const auto &[button, edit] : {std::pair{bodyButton, FedHTMLBackgroundFileName},
                                     std::pair{tableButton, FedHTMLTableBackgroundFileName}})
    connect(button, &QToolButton::clicked, this, [this, edit = edit] {
      // The lambda carries its own copy of the edit pointer, because a structured binding cannot
      // be captured directly in C++17. The edit's text is the proposed name; setting a chosen one
      // triggers textChanged, which stores it in the options. An existing picture is wanted, hence
      // the open kind of dialog.
      QString name = edit->text();
      if (ChooseFile(ExportMessage("sBrowse", "Browse"),
                     QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp)|*.png;*.jpg;*.jpeg;"
                                    "*.gif;*.bmp|All Files (*.*)|*.*"),
                     false, name))
        edit->setText(name);
    });
  connect(FedHTMLBackgroundFileName, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!Filling())
      Engine()->HTMLExport()->HTMLOptions()->BackgroundFileName = text;
  });
  connect(FedHTMLOptionsAdvancedAttributes, &QPlainTextEdit::textChanged, this, [this] {
    // This textChanged signal carries no text, so it is read from the box. One line becomes one
    // list entry and empty lines are dropped: "a", a blank line and "b" give two entries. The
    // blank line stays visible in the box until the next fill.
    if (!Filling())
      Engine()->HTMLExport()->HTMLOptions()->AdvancedAttributes =
          FedHTMLOptionsAdvancedAttributes->toPlainText().split(QLatin1Char('\n'),
                                                                Qt::SkipEmptyParts);
  });
  connect(FcbHTMLTextFontName, &QFontComboBox::currentTextChanged, this,
          [this](const QString &name) {
            // The font box is editable, so its text is empty for a moment while the user retypes a
            // name. The empty text is skipped and the exporter keeps the last name. Partly typed
            // names are passed on as they come.
            if (!Filling() && !name.isEmpty())
              Engine()->HTMLExport()->HTMLOptions()->TextFont->SetName(name);
          });
  connect(FedHTMLCellPadding, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->HTMLExport()->TableOptions()->CellPadding = v;
  });
  connect(FedHTMLCellSpacing, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->HTMLExport()->TableOptions()->CellSpacing = v;
  });
  connect(FedHTMLBorder, &QSpinBox::valueChanged, this, [this](int v) {
    if (!Filling())
      Engine()->HTMLExport()->TableOptions()->Border = v;
  });
  connect(FedHTMLTableBackgroundFileName, &QLineEdit::textChanged, this,
          [this](const QString &text) {
            if (!Filling())
              Engine()->HTMLExport()->TableOptions()->BackgroundFileName = text;
          });
  connect(FedHTMLTableAdvancedAttributes, &QPlainTextEdit::textChanged, this, [this] {
    // Splits the text into entries in the same way as the body attributes above, but stores them
    // with the table options.
    if (!Filling())
      Engine()->HTMLExport()->TableOptions()->AdvancedAttributes =
          FedHTMLTableAdvancedAttributes->toPlainText().split(QLatin1Char('\n'),
                                                              Qt::SkipEmptyParts);
  });
}

// Returns to the preview tab whatever the new type is; the argument plays no part.
void TExportHTMLPage::TypeChanged(int exportType) {
  (void)exportType;
  FpcHTMLOptions->setCurrentIndex(0);
}

// Reads the colour from the exporter at each call, so a template that was just set or loaded shows
// up without any copy to refresh. A value outside the listed areas gives an invalid QColor.
QColor TExportHTMLPage::AreaColor(TArea area) const {
  TOutfeed4HTML *h = Engine()->HTMLExport();
  THTMLOptions *o = h->HTMLOptions();
  TTableOptions *t = h->TableOptions();
  switch (area) {
  case arBackground:
    return ToQColor(o->BackgroundColor);
  case arTextFont:
    return ToQColor(o->TextFont->Color());
  case arLink:
    return ToQColor(o->LinkColor);
  case arVLink:
    return ToQColor(o->VLinkColor);
  case arALink:
    return ToQColor(o->ALinkColor);
  case arHeaderBg:
    return ToQColor(t->HeadersRowBgColor);
  case arHeaderFont:
    return ToQColor(t->HeadersRowFontColor);
  case arTableBg:
    return ToQColor(t->TableBgColor);
  case arOddRowBg:
    return ToQColor(t->OddRowBgColor);
  case arTableFont:
    return ToQColor(t->TableFontColor);
  }
  return {};
}

// The counterpart of AreaColor: both switches must map an area to the same field, or a click would
// change one colour and show another. A new area also needs a prefix in eventFilter and a line in
// ShowHTMLColors. This method stores the colour and does not repaint.
void TExportHTMLPage::SetAreaColor(TArea area, const QColor &color) {
  TOutfeed4HTML *h = Engine()->HTMLExport();
  THTMLOptions *o = h->HTMLOptions();
  TTableOptions *t = h->TableOptions();
  const TColor c = FromQColor(color);
  switch (area) {
  case arBackground:
    o->BackgroundColor = c;
    break;
  case arTextFont:
    o->TextFont->SetColor(c);
    break;
  case arLink:
    o->LinkColor = c;
    break;
  case arVLink:
    o->VLinkColor = c;
    break;
  case arALink:
    o->ALinkColor = c;
    break;
  case arHeaderBg:
    t->HeadersRowBgColor = c;
    break;
  case arHeaderFont:
    t->HeadersRowFontColor = c;
    break;
  case arTableBg:
    t->TableBgColor = c;
    break;
  case arOddRowBg:
    t->OddRowBgColor = c;
    break;
  case arTableFont:
    t->TableFontColor = c;
    break;
  }
}

// The variable goes into the chooser with the current colour and comes back with the chosen one.
// Cancelling leaves colour and template untouched. Accepting moves the template to Custom even if
// the same colour was picked, as the two are not compared.
void TExportHTMLPage::ClickArea(TArea area) {
  QColor color = AreaColor(area);
  if (!ChooseColor(color))
    return;
  SetAreaColor(area, color);
  HTMLColorsChanged();
}

// Handles clicks on the preview widgets that had this filter installed. It acts on the release of
// the left button; other events go to the base class.
bool TExportHTMLPage::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    const QString name = watched->objectName();
    // The names ending in an underscore stand for numbered cells, so "paHTMLTableBgColor_5" gives
    // arTableBg. No entry is the beginning of another one, so their order does not matter; a new
    // prefix should keep it that way.
    const std::pair<const char *, TArea> prefixes[] = {{"paHTMLBackgroundColor", arBackground},
                                                       {"laHTMLTextFontColor", arTextFont},
                                                       {"laHTMLLinkColor", arLink},
                                                       {"laHTMLVLinkColor", arVLink},
                                                       {"laHTMLALinkColor", arALink},
                                                       {"paHTMLHeadersRowBgColor_", arHeaderBg},
                                                       {"laHTMLHeadersRowFontColor_", arHeaderFont},
                                                       {"paHTMLTableBgColor_", arTableBg},
                                                       {"paHTMLOddRowBgColor_", arOddRowBg},
                                                       {"laHTMLTableFontColor_", arTableFont}};
    for (const auto &[prefix, area] : prefixes)
      if (name.startsWith(QLatin1String(prefix))) {
        ClickArea(area);
        // Reports the event as handled. Otherwise a click on a label, which lies inside a panel,
        // could travel on to that panel and open a second chooser for the background.
        return true;
      }
  }
  return TExportOptionsPage::eventFilter(watched, event);
}

// Paints the preview from the exporter's current colours. It changes palettes and nothing in the
// engine, so it can be called at any time once BuildPreview has run.
void TExportHTMLPage::ShowHTMLColors() {
  SetBackground(FpaHTMLBackgroundColor, AreaColor(arBackground));
  SetForeground(FlaHTMLTextFontColor, AreaColor(arTextFont));
  SetForeground(FlaHTMLLinkColor, AreaColor(arLink));
  SetForeground(FlaHTMLVLinkColor, AreaColor(arVLink));
  SetForeground(FlaHTMLALinkColor, AreaColor(arALink));
  for (QLabel *label : FHeaderLabels)
    SetForeground(label, AreaColor(arHeaderFont));
  for (QLabel *label : FDataLabels)
    SetForeground(label, AreaColor(arTableFont));
  for (TVPanel *panel : FHeaderPanels)
    SetBackground(panel, AreaColor(arHeaderBg));
  for (TVPanel *panel : FTablePanels)
    SetBackground(panel, AreaColor(arTableBg));
  for (TVPanel *panel : FOddPanels)
    SetBackground(panel, AreaColor(arOddRowBg));
}

// Call this after colours were changed in the exporter. If another template was selected,
// setCurrentIndex(0) triggers the template handler; if Custom was already selected, it emits no
// signal. The two calls that follow therefore set the template and repaint in either case.
void TExportHTMLPage::HTMLColorsChanged() {
  FcbTemplate->setCurrentIndex(0);
  Engine()->HTMLExport()->SetHTMLTemplate(htCustom);
  ShowHTMLColors();
}

// The file name and the overwrite option have a meaning for an external style sheet only. They are
// greyed out for an internal one, but keep their contents, so switching back restores them.
void TExportHTMLPage::UpdateCSSControls() {
  const bool external = FraExternal->isChecked();
  FlaHTMLCSSFileName->setEnabled(external);
  FedHTMLCSSFileName->setEnabled(external);
  FbuHTMLCSSFileName->setEnabled(external);
  FchHTMLOverwriteCSSFile->setEnabled(external);
}

// Takes the state from the check boxes, not from the engine, so the boxes must be set before it is
// called. HTMLMultiFileStateFor decides which groups are usable; this method just applies the
// answer. Ticks and texts in disabled controls are kept.
void TExportHTMLPage::UpdateHTMLMultiFileControls() {
  const THTMLMultiFileState s = HTMLMultiFileStateFor(
      FchHTMLUseMultifile->isChecked(), FchHTMLGenerateIndex->isChecked(),
      FchHTMLNavigationOnTop->isChecked(), FchHTMLNavigationOnBottom->isChecked());
  FlaHTMLMaxRecords->setEnabled(s.MaxRecords);
  FedHTMLMaxRecords->setEnabled(s.MaxRecords);
  FchHTMLGenerateIndex->setEnabled(s.GenerateIndex);
  FchHTMLNavigationOnTop->setEnabled(s.Navigation);
  FchHTMLNavigationOnBottom->setEnabled(s.Navigation);
  FlaPrefix->setEnabled(s.Prefix);
  FedHTMLIndexLinkTemplate->setEnabled(s.Prefix);
  FlaLinkTitles[0]->setEnabled(s.IndexLink);
  FedLinkTitles[0]->setEnabled(s.IndexLink);
  // Entry 0 is the index link and follows its own flag above. The remaining four, first to last,
  // are switched together.
  for (int i = 1; i < 5; ++i) {
    FlaLinkTitles[i]->setEnabled(s.PageLinks);
    FedLinkTitles[i]->setEnabled(s.PageLinks);
  }
}

// Asks for a file and returns true if one was chosen. name goes in as the proposal and comes out
// as the choice. When OnChooseFile is set it replaces the dialogs altogether and gets the filter
// in its bar-separated form.
bool TExportHTMLPage::ChooseFile(const QString &title, const QString &filter, bool save,
                                 QString &name) {
  if (OnChooseFile)
    return OnChooseFile(title, filter, save, name);
  // That form, caption and pattern separated by bars, is not the one Qt's dialogs take, so the
  // filter passes through DialogFilterOf first. Qt returns an empty string on cancel, in which
  // case name keeps its old value.
  const QString chosen =
      save ? QFileDialog::getSaveFileName(this, title, name, DialogFilterOf(filter))
           : QFileDialog::getOpenFileName(this, title, name, DialogFilterOf(filter));
  if (chosen.isEmpty())
    return false;
  name = chosen;
  return true;
}

// Gives the name last saved or loaded successfully on this page, and a default until there is one.
QString TExportHTMLPage::ProposedTemplateFileName() const {
  return FLastTemplateFile.isEmpty() ? QStringLiteral("custom.htf") : FLastTemplateFile;
}

void TExportHTMLPage::SaveHTMLTemplate() {
  QString name = ProposedTemplateFileName();
  if (!ChooseFile(ExportMessage("sSaveHTMLTemplate", "Save as HTML template"),
                  QStringLiteral("HTML template file (*.htf)|*.htf"), true, name))
    return;
  // Adds the extension just where the name has none: "sales" becomes "sales.htf", while "sales.v2"
  // already has the suffix "v2" and stays as it is.
  if (QFileInfo(name).suffix().isEmpty())
    name += QStringLiteral(".htf");
  // The name is remembered after the save has returned, so a failed save does not become the next
  // proposal. An Exception is shown to the user as a warning and goes no further.
  try {
    Engine()->HTMLExport()->SaveTemplateToFile(name);
    FLastTemplateFile = name;
  } catch (const Exception &e) {
    QMessageBox::warning(this, windowTitle(), e.Message());
  }
}

// Starts from the last template file, with an empty name if there is none, unlike saving, which
// proposes a default.
void TExportHTMLPage::LoadHTMLTemplate() {
  QString name = FLastTemplateFile;
  if (!ChooseFile(ExportMessage("sLoadHTMLTemplate", "Load HTML template"),
                  QStringLiteral("HTML template file (*.htf)|*.htf"), false, name))
    return;
  try {
    Engine()->HTMLExport()->LoadTemplateFromFile(name);
    FLastTemplateFile = name;
  } catch (const Exception &e) {
    QMessageBox::warning(this, windowTitle(), e.Message());
    // Leaving here after a failed load keeps the template selection as it was and does not
    // remember the file name.
    return;
  }
  // The loaded colours are now in the exporter but match no entry of the list, so the selection
  // goes to Custom and the preview is painted anew.
  HTMLColorsChanged();
}

// Loads the widgets from the engine. It has to run while Filling() is true: the setters below emit
// the same signals as user edits, and without that guard the first line would already apply a
// template to the exporter whose values are still being read.
void TExportHTMLPage::DoFillFromEngine() {
  TOutfeed4HTML *h = Engine()->HTMLExport();
  FcbTemplate->setCurrentIndex(int(h->HTMLTemplate()));
  // Needed in addition to the line above, because the combo box emits no signal when the index
  // stays the same although the colours may have changed.
  ShowHTMLColors();
  FedHTMLTitle->setText(h->Title());
  (h->UsingCSS() == usExternal ? FraExternal : FraInternal)->setChecked(true);
  // Checking a button that is already checked emits nothing, so the enabled states are set
  // explicitly.
  UpdateCSSControls();
  FedHTMLCSSFileName->setText(h->CSSFileName());
  FchHTMLOverwriteCSSFile->setChecked(h->OverwriteCSSFile());
  FchHTMLBoolAsCheckBox->setChecked(h->BoolAsCheckBox());
  FchHTMLUseMultifile->setChecked(Engine()->HTMLOptions()->UseMultiFile());
  FedHTMLMaxRecords->setValue(h->MaxRecords());
  FchHTMLGenerateIndex->setChecked(h->GenerateIndex());
  TOutfeedHTMLNavigation *n = h->Navigation();
  FedHTMLIndexLinkTemplate->setText(n->IndexLinkTemplate);
  FchHTMLNavigationOnTop->setChecked(n->OnTop);
  FchHTMLNavigationOnBottom->setChecked(n->OnBottom);
  // Same order as FedLinkTitles: index, first, prior, next, last.
  const QString titles[5] = {n->IndexLinkTitle, n->FirstLinkTitle, n->PriorLinkTitle,
                             n->NextLinkTitle, n->LastLinkTitle};
  for (int i = 0; i < 5; ++i)
    FedLinkTitles[i]->setText(titles[i]);
  // Runs after the four check boxes have been set, since it reads them. Boxes that did not change
  // sent no signal, so their handlers cannot be relied on for this.
  UpdateHTMLMultiFileControls();
  // Sets the text and not a list entry, so a font that is not installed on this machine still
  // shows its name.
  FcbHTMLTextFontName->setEditText(h->HTMLOptions()->TextFont->Name());
  FedHTMLBackgroundFileName->setText(h->HTMLOptions()->BackgroundFileName);
  // Joins the entries with the same line break that the textChanged handler splits on, so one
  // entry appears as one line.
  FedHTMLOptionsAdvancedAttributes->setPlainText(
      h->HTMLOptions()->AdvancedAttributes.join(QLatin1Char('\n')));
  TTableOptions *t = h->TableOptions();
  FedHTMLCellPadding->setValue(t->CellPadding);
  FedHTMLCellSpacing->setValue(t->CellSpacing);
  FedHTMLBorder->setValue(t->Border);
  FedHTMLTableBackgroundFileName->setText(t->BackgroundFileName);
  FedHTMLTableAdvancedAttributes->setPlainText(t->AdvancedAttributes.join(QLatin1Char('\n')));
}
