/*
 * Collects what a PHP page over a query needs in a five-page wizard (file, fields, options, header
 * and footer, run) and has a worker thread write the page. ShowExportPHPPageWizard sets the
 * database first, then the query and then the file name, since the later steps read what the
 * earlier ones left. The widgets themselves hold the settings, except the query and the colour
 * scheme FCSS, which the preview paints and edits. FillExport copies these into a TExportPHPPage
 * when the thread object is built, and Execute works on that copy. SaveTemplate and LoadTemplate
 * carry the same settings to and from an ini file, so a new option has to be added in FillExport
 * and in both of these.
 */
#include "wizards/export/MyExportPHPPageWizardF.h"

#include "wizards/compare/CompareWizardPages.h"

#include "dataaccess/components/ZTransact.h"
#include "dataaccess/dataset/ZMySqlQuery.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/CommonFunx.h"
#include "frames/controls/krDualList.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "platform/ui/WizardInfoPanel.h"
#include "sqlwindows/ProgressFm.h"
#include "wizards/export/VPanel.h"
#include "platform/ui/ReadableColour.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QString::fromUtf8(text));
}

// The scrambling of template passwords (a setting of the program).
constexpr quint16 kStartKey = 0x5A3C, kMultKey = 0x3D81, kAddKey = 0x1F4B;

// The file of a CSS template, asked in Qt's own file dialog that runs as
// the program's other modal dialogs do; empty when the user cancels.
QString AskCSSTemplateFile(QWidget *owner, bool save, const QString &name) {
  // The same dialog serves both directions: saving accepts a name that does not exist yet, loading
  // insists on an existing file.
  QFileDialog dialog(owner, save ? QStringLiteral("Save as CSS template")
                                 : QStringLiteral("Load CSS template"));
  // Set before the other properties, as Qt asks: the option decides which kind of dialog the later
  // settings are applied to.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QStringLiteral("CSS template file (*.ctf)"));
  // A name typed without an extension gets this one when saving: "blue" becomes "blue.ctf".
  dialog.setDefaultSuffix(QStringLiteral("ctf"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!name.isEmpty())
    dialog.selectFile(name);
  // An accepted dialog can still have an empty selection, and first() on an empty list is not
  // allowed, so both cases end as a cancel.
  if (RunModalDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

// The text goes through UTF-8, so that letters outside Latin-1 survive the byte-wise scrambling.
// Unscramble must use the same three keys and the same encoding; changing any of them makes the
// passwords in templates already saved unreadable.
QString Scramble(const QString &text) {
  return ScrambleToHex(text.toUtf8(), kStartKey, kMultKey, kAddKey);
}

// The inverse of Scramble, used by LoadTemplate for the PhpPass and DBPass keys.
QString Unscramble(const QString &hex) {
  return QString::fromUtf8(UnscrambleFromHex(hex, kStartKey, kMultKey, kAddKey));
}

} // namespace

// Decides whether the Options page may be left. With stMySqlAuth nothing has to be typed.
// stPhpAuth needs both logins and two identical passwords, compared exactly, blanks and case
// included; two empty passwords count as identical. The remaining type needs just the database
// login. Logins made of blanks count as empty.
bool PHPSecurityComplete(TSecurityType type, const QString &dbLogin, const QString &phpLogin,
                         const QString &password, const QString &confirmation) {
  switch (type) {
  case stMySqlAuth:
    return true;
  case stPhpAuth:
    return password == confirmation && !dbLogin.trimmed().isEmpty() &&
           !phpLogin.trimmed().isEmpty();
  default:
    return !dbLogin.trimmed().isEmpty();
  }
}

// Builds the pages before anything else, because the later calls and the virtual update methods
// reach for the controls made there.
TfmMyExportPHPPageWizard::TfmMyExportPHPPageWizard(QWidget *owner) : TfmThreadedWizard(owner) {
  setObjectName(QStringLiteral("fmMyExportPHPPageWizard"));
  BuildPages();
  pcWizard()->SetActivePage(tsBegin());
  // The connections from the Next action to this object are dropped before the new one is made. If
  // an inherited one stayed, one click would run both handlers and could move on without waiting
  // for the overwrite question in aNextExecute.
  disconnect(aNext(), &QAction::triggered, this, nullptr);
  connect(aNext(), &QAction::triggered, this, [this] { aNextExecute(); });
  const QString filter = QStringLiteral("Templates (*.mt);;All Files (*)");
  dlgLoadTemplate()->setNameFilter(filter);
  dlgSaveTemplate()->setNameFilter(filter);
  dlgSaveTemplate()->setDefaultSuffix(QStringLiteral("mt"));
  FormatCaption();
}

// Creates the controls page by page, in the order the wizard shows them. The order of steps inside
// matters where signals are involved: a handler is connected after the controls it touches exist,
// or UpdateSecurityControls returns early until they do.
void TfmMyExportPHPPageWizard::BuildPages() {
  wipWizard()->SetCaption(Msg("sExportAsPHPPageFmt", "Export as PHP Page Wizard"));
  laWelcome()->setText(QStringLiteral("Welcome to the Export as PHP Page Wizard!\nThis wizard "
                                      "writes a PHP page that lists, shows and edits the data of "
                                      "a table or query."));
  laWill()->hide();
  tsBegin()->SetHelpContext(8610);
  auto *begin = qobject_cast<QVBoxLayout *>(tsBegin()->layout());
  auto *form = new QFormLayout;
  FedFileName = new QLineEdit(tsBegin());
  FedFileName->setObjectName(QStringLiteral("edFileName"));
  form->addRow(QStringLiteral("&Destination file name"), FedFileName);
  FedConfigDir = new QLineEdit(tsBegin());
  FedConfigDir->setObjectName(QStringLiteral("edConfigDir"));
  FedConfigDir->setPlaceholderText(QStringLiteral("beside the page"));
  FedConfigDir->setToolTip(QStringLiteral(
      "The configuration file holds the logins of the page; best in a folder the web server "
      "does not serve."));
  form->addRow(QStringLiteral("&Configuration file folder"), FedConfigDir);
  connect(FedFileName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // The form goes in before the last item of the page's layout, so that item stays at the bottom.
  if (begin)
    begin->insertLayout(begin->count() - 1, form);

  FtsFields = AddPage(QStringLiteral("Fields"), QStringLiteral("tsFields"));
  FtsFields->SetHelpContext(8620);
  auto *fields = new QVBoxLayout(FtsFields);
  FdlFields = new TExtraDualList(FtsFields);
  FdlFields->setObjectName(QStringLiteral("dlFields"));
  FdlFields->SetLeftCaption(QStringLiteral("Available Fields"));
  FdlFields->SetRightCaption(QStringLiteral("Included Fields"));
  FdlFields->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
  // The field list has to report changes itself, because CanGoNext allows leaving this page when
  // the right side holds at least one field. Adding and removing share the one handler.
  FdlFields->OnItemAdded = [this](QObject *) { UpdateButtons(); };
  FdlFields->OnItemRemoved = FdlFields->OnItemAdded;
  fields->addWidget(FdlFields, 1);

  FtsOptions = AddPage(QStringLiteral("Options"), QStringLiteral("tsOptions"));
  FtsOptions->SetHelpContext(8630);
  auto *options = new QVBoxLayout(FtsOptions);
  FpcOptions = new QTabWidget(FtsOptions);
  FpcOptions->setObjectName(QStringLiteral("pcOptions"));
  options->addWidget(FpcOptions);
  // A fresh export object supplies the starting values of the controls, so the defaults are kept
  // in TExportPHPPage and not repeated here.
  const TExportPHPPage defaults;
  // PHP options
  auto *php = new QWidget;
  auto *phpGrid = new QGridLayout(php);
  auto *numbers = new QFormLayout;
  FseRecPerPage = new QSpinBox(php);
  FseRecPerPage->setObjectName(QStringLiteral("seRecPerPage"));
  FseRecPerPage->setRange(1, 100000);
  FseRecPerPage->setValue(defaults.Options.RecordsPerPage);
  numbers->addRow(QStringLiteral("Records per page"), FseRecPerPage);
  FsePageRange = new QSpinBox(php);
  FsePageRange->setObjectName(QStringLiteral("sePageRange"));
  FsePageRange->setRange(1, 1000);
  FsePageRange->setValue(defaults.Options.PageRange);
  numbers->addRow(QStringLiteral("Page range"), FsePageRange);
  phpGrid->addLayout(numbers, 0, 0, 1, 2);
  auto *nav = new QGroupBox(QStringLiteral(" Show page navigation "), php);
  auto *navLayout = new QVBoxLayout(nav);
  FrgShowPagNav = new QButtonGroup(this);
  const QStringList navs = ShowPageNavCaptions();
  // The button's id is its position in the caption list, and FillExport casts the id to
  // TShowPageNav. The captions must therefore stay in the order of that enumeration.
  for (int i = 0; i < navs.size(); ++i) {
    auto *b = new QRadioButton(navs[i], nav);
    FrgShowPagNav->addButton(b, i);
    navLayout->addWidget(b);
  }
  FrgShowPagNav->button(defaults.Options.ShowPageNavigation)->setChecked(true);
  phpGrid->addWidget(nav, 1, 0);
  auto *funcs = new QGroupBox(QStringLiteral(" Table functions "), php);
  auto *funcsLayout = new QVBoxLayout(funcs);
  const QStringList funcCaptions = TableFuncCaptions();
  // Check box i stands for bit i of TableFuncs, here and in FillExport. With the first and third
  // boxes ticked the mask is 1 | 4 = 5. SaveTemplate and LoadTemplate name the same four positions
  // ViewRec, AddRec, EditRec and DelRec.
  for (int i = 0; i < 4; ++i) {
    FcgTableFunc[i] = new QCheckBox(funcCaptions[i], funcs);
    FcgTableFunc[i]->setChecked(defaults.Options.TableFuncs & (1u << i));
    funcsLayout->addWidget(FcgTableFunc[i]);
  }
  phpGrid->addWidget(funcs, 1, 1);
  // the room a taller window gives goes below the options
  phpGrid->setRowStretch(2, 1);
  FpcOptions->addTab(php, QStringLiteral("PHP Options"));
  // security
  auto *security = new QWidget;
  auto *secLayout = new QVBoxLayout(security);
  auto *secGroup = new QGroupBox(QStringLiteral(" Security options "), security);
  auto *secGroupLayout = new QVBoxLayout(secGroup);
  FrgSecurityOptions = new QButtonGroup(this);
  const QStringList secs = SecurityTypeCaptions();
  // As with the navigation buttons, the id is the value of the enumeration, here TSecurityType, so
  // the order of the captions is binding.
  for (int i = 0; i < secs.size(); ++i) {
    auto *b = new QRadioButton(secs[i], secGroup);
    b->setObjectName(QStringLiteral("rgSecurityOptions_%1").arg(i));
    FrgSecurityOptions->addButton(b, i);
    secGroupLayout->addWidget(b);
  }
  // Checked before the signal is connected. The other way round, the toggle would call
  // UpdateButtons while the group exists but the login boxes that UpdateSecurityControls enables
  // do not.
  FrgSecurityOptions->button(0)->setChecked(true);
  connect(FrgSecurityOptions, &QButtonGroup::idToggled, this, [this] { UpdateButtons(); });
  secLayout->addWidget(secGroup);
  auto *groups = new QHBoxLayout;
  FgbDatabase = new QGroupBox(QStringLiteral(" Connection to Database "), security);
  auto *dbForm = new QFormLayout(FgbDatabase);
  FedDBLogin = new QLineEdit(FgbDatabase);
  FedDbPass = new QLineEdit(FgbDatabase);
  FedDbPass->setEchoMode(QLineEdit::Password);
  dbForm->addRow(QStringLiteral("Login"), FedDBLogin);
  dbForm->addRow(QStringLiteral("Password"), FedDbPass);
  groups->addWidget(FgbDatabase);
  FgbPhpAuth = new QGroupBox(QStringLiteral(" PHP Page Authorization "), security);
  auto *phpForm = new QFormLayout(FgbPhpAuth);
  FedPhpLogin = new QLineEdit(FgbPhpAuth);
  FedPhpPassword = new QLineEdit(FgbPhpAuth);
  FedPhpPassword->setEchoMode(QLineEdit::Password);
  FedPhpConfirmPassword = new QLineEdit(FgbPhpAuth);
  FedPhpConfirmPassword->setEchoMode(QLineEdit::Password);
  phpForm->addRow(QStringLiteral("Login"), FedPhpLogin);
  phpForm->addRow(QStringLiteral("Password"), FedPhpPassword);
  phpForm->addRow(QStringLiteral("Confirm"), FedPhpConfirmPassword);
  groups->addWidget(FgbPhpAuth);
  secLayout->addLayout(groups);
  FchSavePasswords = new QCheckBox(QStringLiteral("Save the &passwords in templates"), security);
  secLayout->addWidget(FchSavePasswords);
  secLayout->addStretch(1);
  // Each of these texts can change the result of PHPSecurityComplete or the red mark on the
  // confirmation, so typing in any of them refreshes the buttons.
  for (QLineEdit *e : {FedDBLogin, FedDbPass, FedPhpLogin, FedPhpPassword, FedPhpConfirmPassword})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  FpcOptions->addTab(security, QStringLiteral("Security"));
  // preview: the colour template
  auto *preview = new QWidget;
  auto *previewLayout = new QVBoxLayout(preview);
  auto *templateRow = new QHBoxLayout;
  FcbTemplate = new QComboBox(preview);
  FcbTemplate->setObjectName(QStringLiteral("cbTemplate"));
  FcbTemplate->addItems(CSSTemplateCaptions());
  auto *templateLabel = new QLabel(QStringLiteral("Template"), preview);
  templateLabel->setBuddy(FcbTemplate);
  templateRow->addWidget(templateLabel);
  templateRow->addWidget(FcbTemplate, 1);
  auto *load = new QPushButton(QStringLiteral("&Load template..."), preview);
  load->setObjectName(QStringLiteral("buLoadHTMLTemplate"));
  auto *save = new QPushButton(QStringLiteral("&Save template... "), preview);
  save->setObjectName(QStringLiteral("buSaveHTMLTemplate"));
  templateRow->addWidget(load);
  templateRow->addWidget(save);
  previewLayout->addLayout(templateRow);
  // The preview is built before the template box is connected, since its handler paints the
  // preview's panels and labels.
  BuildPreview(preview);
  // Runs when the user picks a scheme. SetCSSTemplate blocks this signal and does the same two
  // steps itself.
  connect(FcbTemplate, &QComboBox::currentIndexChanged, this, [this](int index) {
    FCSS.SetTemplate(TCSSTemplate(index));
    PaintPreview();
  });
  connect(load, &QPushButton::clicked, this, [this] {
    const QString name = AskCSSTemplateFile(this, false, FCSSFileName);
    if (name.isEmpty())
      return;
    // The colours are read into FCSS first; SetCSSTemplate then shows the custom entry and
    // repaints the preview with them.
    FCSS.LoadCSSTemplateFromFile(name);
    FCSSFileName = name;
    SetCSSTemplate(csstCustom);
  });
  connect(save, &QPushButton::clicked, this, [this] {
    const QString name = AskCSSTemplateFile(
        this, true, FCSSFileName.isEmpty() ? QStringLiteral("custom.ctf") : FCSSFileName);
    if (name.isEmpty())
      return;
    // A failed save is told to the user here and the remembered file name stays as it was, so the
    // next dialog does not propose the name that failed.
    try {
      FCSS.SaveCSSTemplateToFile(name);
    } catch (const Exception &e) {
      ShowErrorMessage(e.Message());
      return;
    }
    FCSSFileName = name;
  });
  FpcOptions->addTab(preview, QStringLiteral("Preview"));
  // localization
  FtlLocal = new QTableWidget(0, 2);
  FtlLocal->setObjectName(QStringLiteral("tlLocal"));
  FtlLocal->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  FtlLocal->horizontalHeader()->setStretchLastSection(true);
  FtlLocal->verticalHeader()->hide();
  // Each line has the form name=value and is split at the first equals sign only, so a value may
  // contain more of them: "a=b=c" gives the name "a" and the value "b=c".
  for (const QString &line : defaults.Local.Lines()) {
    const int row = FtlLocal->rowCount();
    FtlLocal->insertRow(row);
    auto *name = new QTableWidgetItem(line.section(u'=', 0, 0));
    // The name is the key under which FillExport and the templates look up the value, so it must
    // not be edited; only the second column can be.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    FtlLocal->setItem(row, 0, name);
    FtlLocal->setItem(row, 1, new QTableWidgetItem(line.section(u'=', 1)));
  }
  FtlLocal->resizeColumnToContents(0);
  FpcOptions->addTab(FtlLocal, QStringLiteral("Localization"));
  // The grid fills its tab: the tab's caption names it.
  FtlLocal->setAccessibleName(QStringLiteral("Localization"));

  FtsHeaderFooter = AddPage(QStringLiteral("Header and Footer"), QStringLiteral("tsHeaderFooter"));
  FtsHeaderFooter->SetHelpContext(8640);
  auto *hf = new QVBoxLayout(FtsHeaderFooter);
  FmemHeader = new QPlainTextEdit(FtsHeaderFooter);
  FmemHeader->setObjectName(QStringLiteral("memHeader"));
  FmemFooter = new QPlainTextEdit(FtsHeaderFooter);
  FmemFooter->setObjectName(QStringLiteral("memFooter"));
  auto *headerLabel = new QLabel(QStringLiteral("Header text"), FtsHeaderFooter);
  headerLabel->setBuddy(FmemHeader);
  auto *footerLabel = new QLabel(QStringLiteral("Footer text"), FtsHeaderFooter);
  footerLabel->setBuddy(FmemFooter);
  hf->addWidget(headerLabel);
  hf->addWidget(FmemHeader, 1);
  hf->addWidget(footerLabel);
  hf->addWidget(FmemFooter, 1);
  // The two default texts each open and close their own table, so either one can be replaced or
  // emptied without leaving the other with an unclosed tag.
  const QString start = QStringLiteral(
      "<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"4\"><tr><td "
      "class=\"ThRows\">");
  FmemHeader->setPlainText(start + QStringLiteral("\nHeader text\n</td></tr></table>"));
  FmemFooter->setPlainText(start + QStringLiteral("\nFooter text\n</td></tr></table>"));

  tsFinish()->SetHelpContext(8650);
  FProgressFrame = new TProgressFrame(tsFinish());
  FProgressFrame->SetStatus(QStringLiteral("Click \"Run\" to write the page."));
  PlaceFinishPage(this, FProgressFrame);

  // The position in this list is the number of the page, so the texts must follow the order in
  // which the pages were added, with the first page in front and the finish page last.
  const QStringList comments = {"Select the page file", "Select the fields of the page",
                                "Select the options of the page", "Edit the header and footer",
                                "Click the 'Run' button to write the page"};
  for (int i = 0; i < comments.size(); ++i)
    SetPageInfoItem(i, comments[i]);
  // Setting the index the box already has sends no signal, so the handler cannot be relied on for
  // the first painting; the call below does it in either case.
  FcbTemplate->setCurrentIndex(FCSS.Template());
  PaintPreview();
}

namespace {

// The scheme keeps colours with red in the low byte.
QColor SchemeColor(quint32 value) {
  return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// The reverse of SchemeColor. Red 153, green 102 and blue 51 become 0x336699, which SchemeColor
// reads back as the same three parts. The alpha value of the colour is dropped.
quint32 SchemeValue(const QColor &color) {
  return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

// Changes one role in a copy of the widget's palette and sets it back, so the other roles keep
// their colours.
void Paint(QWidget *w, QPalette::ColorRole role, const QColor &color) {
  QPalette p = w->palette();
  p.setColor(role, color);
  w->setPalette(p);
}

// The area of a part of the preview, by the prefix of its object name.
constexpr std::pair<const char *, TfmMyExportPHPPageWizard::TPreviewArea> kAreaNames[] = {
    {"paHTMLBackgroundColor", TfmMyExportPHPPageWizard::paBackground},
    {"laHTMLTextFontColor", TfmMyExportPHPPageWizard::paTextFont},
    {"laHTMLLinkColor", TfmMyExportPHPPageWizard::paLink},
    {"laHTMLVLinkColor", TfmMyExportPHPPageWizard::paVLink},
    {"laHTMLALinkColor", TfmMyExportPHPPageWizard::paALink},
    {"paHTMLCaptionsRowBgColor_", TfmMyExportPHPPageWizard::paCaptionsRowBg},
    {"laHTMLCaptionsRowFontColor", TfmMyExportPHPPageWizard::paCaptionsRowFont},
    {"paHTMLTableBgColor_", TfmMyExportPHPPageWizard::paTableBg},
    {"paHTMLOddRowBgColor_", TfmMyExportPHPPageWizard::paOddRowBg},
    {"laHTMLTableFontColor_", TfmMyExportPHPPageWizard::paTableFont}};

} // namespace

// Builds a small model of the page: four sample texts on the background, a row of captions and
// four rows of data. The widgets are recognised by object name in eventFilter, and the lists
// filled here are what PaintPreview goes through. A new clickable part therefore needs a name
// matching kAreaNames, the event filter and a place in one of the lists.
void TfmMyExportPHPPageWizard::BuildPreview(QWidget *preview) {
  auto *previewLayout = qobject_cast<QVBoxLayout *>(preview->layout());
  FpaHTMLBackgroundColor = new TVPanel(preview);
  FpaHTMLBackgroundColor->setObjectName(QStringLiteral("paHTMLBackgroundColor"));
  FpaHTMLBackgroundColor->setToolTip(QStringLiteral("Click to select background color"));
  FpaHTMLBackgroundColor->installEventFilter(this);
  previewLayout->addWidget(FpaHTMLBackgroundColor, 1);
  auto *layout = new QVBoxLayout(FpaHTMLBackgroundColor);
  const auto label = [this](QWidget *parent, const QString &name, const QString &text,
                            const QString &hint) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setToolTip(hint);
    l->setCursor(Qt::PointingHandCursor);
    // Labels and panels send their mouse events through the wizard's eventFilter; without this
    // line a click on the text would not be taken as a click on the font colour.
    l->installEventFilter(this);
    return l;
  };
  auto *top = new QGridLayout;
  // The order is fixed by PaintPreview, which pairs these four labels by index with the text,
  // link, visited and active link colours.
  FBackgroundLabels = {
      label(FpaHTMLBackgroundColor, QStringLiteral("laHTMLTextFontColor"),
            QStringLiteral("Default text"), QStringLiteral("Click to select default font color")),
      label(FpaHTMLBackgroundColor, QStringLiteral("laHTMLLinkColor"),
            QStringLiteral("Non-visited link"),
            QStringLiteral("Click to select non-visited link color")),
      label(FpaHTMLBackgroundColor, QStringLiteral("laHTMLVLinkColor"),
            QStringLiteral("Visited link"), QStringLiteral("Click to select visited link color")),
      label(FpaHTMLBackgroundColor, QStringLiteral("laHTMLALinkColor"),
            QStringLiteral("Active link"), QStringLiteral("Click to select active link color"))};
  top->addWidget(FBackgroundLabels[0], 0, 0, 1, 3);
  // The three links share the second row: labels 1 to 3 go into columns 0 to 2, under the default
  // text that spans all three columns. They are underlined to look like links.
  for (int i = 1; i < 4; ++i) {
    QFont f = FBackgroundLabels[i]->font();
    f.setUnderline(true);
    FBackgroundLabels[i]->setFont(f);
    top->addWidget(FBackgroundLabels[i], 1, i - 1);
  }
  layout->addLayout(top);

  auto *table = new QGridLayout;
  table->setSpacing(2);
  const auto panel = [this](const QString &name, const QString &hint) {
    auto *p = new TVPanel(FpaHTMLBackgroundColor);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setToolTip(hint);
    p->installEventFilter(this);
    (new QHBoxLayout(p))->setContentsMargins(4, 2, 4, 2);
    return p;
  };
  const char *captions[3] = {"Num", "Title", "Rate"};
  for (int c = 0; c < 3; ++c) {
    TVPanel *p = panel(QStringLiteral("paHTMLCaptionsRowBgColor_%1").arg(c + 1),
                       QStringLiteral("Click to select caption row color"));
    QLabel *l =
        label(p, QStringLiteral("laHTMLCaptionsRowFontColor_%1").arg(c + 1),
              QLatin1String(captions[c]), QStringLiteral("Click to select caption font color"));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    p->layout()->addWidget(l);
    FCaptionPanels << p;
    FCaptionLabels << l;
    table->addWidget(p, 0, c);
  }
  const char *values[12] = {"1", "Academy",    "0.99", "2", "Ace",    "4.99",
                            "3", "Adaptation", "2.99", "4", "Affair", "2.99"};
  for (int r = 0; r < 4; ++r) {
    const bool odd = r % 2 == 1; // the page's "TrOdd" rows are the second, fourth ...
    for (int c = 0; c < 3; ++c) {
      // Panels are numbered within their own kind, labels across the whole table. For the third
      // data row, r = 2 and c = 0, the panel is paHTMLTableBgColor_4, because the first row took 1
      // to 3, and its label is laHTMLTableFontColor_7.
      QList<TVPanel *> &kind = odd ? FOddPanels : FTablePanels;
      TVPanel *p = panel(odd ? QStringLiteral("paHTMLOddRowBgColor_%1").arg(kind.size() + 1)
                             : QStringLiteral("paHTMLTableBgColor_%1").arg(kind.size() + 1),
                         odd ? QStringLiteral("Click to select odd row color")
                             : QStringLiteral("Click to select row color"));
      QLabel *l = label(p, QStringLiteral("laHTMLTableFontColor_%1").arg(r * 3 + c + 1),
                        QLatin1String(values[r * 3 + c]),
                        QStringLiteral("Click to select table font color"));
      p->layout()->addWidget(l);
      kind << p;
      FRowLabels << l;
      table->addWidget(p, r + 1, c);
    }
  }
  // Hovering a panel raises every panel of its kind.
  for (QList<TVPanel *> *kind : {&FCaptionPanels, &FTablePanels, &FOddPanels})
    for (TVPanel *p : *kind) {
      // The lambda keeps a pointer to the member list, not to the loop's own storage, so it stays
      // valid for as long as the wizard does.
      p->OnMouseEnter = [kind](TVPanel *) {
        for (TVPanel *other : *kind)
          other->setFrameShadow(QFrame::Raised);
      };
      p->OnMouseLeave = [kind](TVPanel *) {
        for (TVPanel *other : *kind)
          other->setFrameShadow(QFrame::Sunken);
      };
    }
  layout->addLayout(table);
  layout->addStretch(1);
}

// Reads the current colour of an area from FCSS, for the painting and as the starting colour of
// the colour dialog. A value outside the enumeration gives an invalid QColor.
QColor TfmMyExportPHPPageWizard::AreaColor(TPreviewArea area) const {
  const TCSSOptions &c = FCSS;
  switch (area) {
  case paBackground:
    return SchemeColor(c.BackgroundColor);
  case paTextFont:
    return SchemeColor(c.TextFontColor);
  case paLink:
    return SchemeColor(c.LinkColor);
  case paVLink:
    return SchemeColor(c.VLinkColor);
  case paALink:
    return SchemeColor(c.ALinkColor);
  case paCaptionsRowBg:
    return SchemeColor(c.CaptionsRowBgColor);
  case paCaptionsRowFont:
    return SchemeColor(c.CaptionsRowFontColor);
  case paTableBg:
    return SchemeColor(c.TableBgColor);
  case paOddRowBg:
    return SchemeColor(c.OddRowBgColor);
  case paTableFont:
    return SchemeColor(c.TableFontColor);
  }
  return {};
}

// Asks for a new colour for one area and stores it in FCSS. A cancelled choice returns before
// anything is changed, so the selected scheme also stays.
void TfmMyExportPHPPageWizard::ClickArea(TPreviewArea area) {
  QColor color = AreaColor(area);
  // The hook, when set, replaces the dialog: it gets the present colour, may change it in place,
  // and returns false for cancel.
  if (OnChooseColor) {
    if (!OnChooseColor(color))
      return;
  } else {
    const QColor picked = QColorDialog::getColor(color, this);
    // QColorDialog reports a cancel through an invalid colour.
    if (!picked.isValid())
      return;
    color = picked;
  }
  // The area is used directly as an index, so these pointers must stand in the order of
  // TPreviewArea. Adding an area means extending this array, AreaColor and kAreaNames together.
  quint32 *fields[] = {&FCSS.BackgroundColor,      &FCSS.TextFontColor, &FCSS.LinkColor,
                       &FCSS.VLinkColor,           &FCSS.ALinkColor,    &FCSS.CaptionsRowBgColor,
                       &FCSS.CaptionsRowFontColor, &FCSS.TableBgColor,  &FCSS.OddRowBgColor,
                       &FCSS.TableFontColor};
  *fields[area] = SchemeValue(color);
  // the colours are the user's own now
  SetCSSTemplate(csstCustom);
}

// Turns a left click on a part of the preview into a colour choice by matching the start of the
// object name: "paHTMLOddRowBgColor_5" matches the prefix "paHTMLOddRowBgColor_" and gives
// paOddRowBg. No prefix in the table is the start of another, so the order of the entries does not
// matter.
bool TfmMyExportPHPPageWizard::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    const QString name = watched->objectName();
    for (const auto &[prefix, area] : kAreaNames)
      if (name.startsWith(QLatin1String(prefix))) {
        ClickArea(area);
        // The event ends here. Passed on, a release on a label would go up to the panel around it
        // and from there to the background, and one click could ask for several colours.
        return true;
      }
  }
  return TfmThreadedWizard::eventFilter(watched, event);
}

// Brings the whole preview in line with FCSS. Nothing repaints by itself when FCSS changes, so
// code that alters a colour has to come through here, mostly by way of SetCSSTemplate.
void TfmMyExportPHPPageWizard::PaintPreview() {
  Paint(FpaHTMLBackgroundColor, QPalette::Window, AreaColor(paBackground));
  // Pairs by index with FBackgroundLabels as filled in BuildPreview.
  const TPreviewArea background[] = {paTextFont, paLink, paVLink, paALink};
  for (int i = 0; i < FBackgroundLabels.size(); ++i)
    Paint(FBackgroundLabels[i], QPalette::WindowText, AreaColor(background[i]));
  for (TVPanel *p : FCaptionPanels)
    Paint(p, QPalette::Window, AreaColor(paCaptionsRowBg));
  for (QLabel *l : FCaptionLabels)
    Paint(l, QPalette::WindowText, AreaColor(paCaptionsRowFont));
  for (TVPanel *p : FTablePanels)
    Paint(p, QPalette::Window, AreaColor(paTableBg));
  for (TVPanel *p : FOddPanels)
    Paint(p, QPalette::Window, AreaColor(paOddRowBg));
  for (QLabel *l : FRowLabels)
    Paint(l, QPalette::WindowText, AreaColor(paTableFont));
}

// Selects a scheme from code: the combo box, FCSS and the preview change together. ClickArea and
// the loading of files use it with csstCustom after they have put their colours into FCSS.
void TfmMyExportPHPPageWizard::SetCSSTemplate(int index) {
  // Keeps the box's own handler from running as well, which would set the scheme and paint the
  // preview a second time. The block ends with the method.
  QSignalBlocker block(FcbTemplate);
  FcbTemplate->setCurrentIndex(index);
  FCSS.SetTemplate(TCSSTemplate(index));
  PaintPreview();
}

// The folder of the last run is kept as a dynamic property on the database object, written by
// aReadyExecute. With no database, or before a first run, the current folder is used.
QString TfmMyExportPHPPageWizard::InitialFolder() const {
  TManagerDatabase *db = ManagerDatabase();
  const QString last = db ? db->property("ExportLastDir").toString() : QString();
  return last.isEmpty() ? QDir::currentPath() : last;
}

// Presets the file name and both database credentials from the connection. It overwrites a file
// name set earlier, so SetFileName has to be called after the database is set.
void TfmMyExportPHPPageWizard::SetManagerDatabaseValue(TManagerDatabase *database) {
  TfmThreadedWizard::SetManagerDatabaseValue(database);
  FedFileName->setText(QDir(InitialFolder()).filePath(QStringLiteral("Query_0.php")));
  if (database) {
    FedDBLogin->setText(database->Login());
    FedDbPass->setText(database->Password());
  }
  FormatCaption();
}

// Proposes a page named after the object in the initial folder: "orders" gives "orders.php", and
// an empty name, as for a plain query, gives "query_result.php".
void TfmMyExportPHPPageWizard::SetFileName(const QString &objectName) {
  FedFileName->setText(QDir(InitialFolder())
                           .filePath(objectName.isEmpty() ? QStringLiteral("query_result.php")
                                                          : objectName + QStringLiteral(".php")));
}

// Stores the query and fills the field list from the columns of its result. The database must be
// set before: without a MySQL one the list stays empty, and CanGoNext then holds the user on the
// fields page. An error of the query leaves as an exception, which ShowExportPHPPageWizard
// handles.
void TfmMyExportPHPPageWizard::SetSQL(const QString &value) {
  FSQL = value;
  // A closing semicolon is taken off the stored query, together with blanks around the text; a
  // query without one is kept exactly as given.
  if (FSQL.trimmed().endsWith(u';'))
    FSQL = FSQL.trimmed().chopped(1);
  FdlFields->Clear();
  auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  if (!db)
    return;
  // The probing query needs a stricter cut, as a semicolon inside the parentheses would be a
  // syntax error. Trailing blanks, semicolons and control characters go in any mixture: "SELECT 1;
  // ;" becomes "SELECT 1".
  QString inner = FSQL;
  while (!inner.isEmpty() &&
         (inner.back().isSpace() || inner.back() == u';' || inner.back() < u' '))
    inner.chop(1);
  // the fields of the result, read for no rows: the query whole as a derived table
  TZMySqlQuery query;
  query.SetDatabase(db->Connection());
  query.SetTransaction(db->Transaction());
  // The line break before the closing parenthesis matters: a query ending in a "--" comment would
  // otherwise comment out the parenthesis and the rest. LIMIT 0 yields the column names without
  // fetching rows.
  query.SetSql(QStringLiteral("SELECT * FROM (%1\n) AS q LIMIT 0").arg(inner));
  query.Open();
  FdlFields->BeginUpdate();
  // The columns start on the included side, so without any choice by the user the page shows the
  // full result.
  for (int i = 0; i < query.FieldCount(); ++i)
    FdlFields->AddItemToRight(query.Fields()->Fields(i)->FieldName(), 4, i);
  FdlFields->EndUpdate();
  UpdateButtons();
}

QStringList TfmMyExportPHPPageWizard::IncludedFields() const {
  QStringList list;
  FdlFields->FillRightList(list);
  return list;
}

// checkedId is -1 when no button is checked; qMax turns that into the first type, so the cast gets
// a valid value.
TSecurityType TfmMyExportPHPPageWizard::SecurityType() const {
  return TSecurityType(qMax(0, FrgSecurityOptions->checkedId()));
}

// A value without a button changes nothing. Checking the button sends idToggled, which refreshes
// the login boxes and the Next button.
void TfmMyExportPHPPageWizard::SetSecurityType(TSecurityType value) {
  if (QAbstractButton *b = FrgSecurityOptions->button(int(value)))
    b->setChecked(true);
}

void TfmMyExportPHPPageWizard::GetWizardCaption(QString &caption) const {
  caption = Msg("sExportAsPHPPageFmt", "Export as PHP Page Wizard");
}

// Adds the conditions of this wizard's pages to the inherited one: a file name, at least one
// included field, and complete security data. The finish page has nothing after it, so it refuses
// outright. It is evaluated again by UpdateButtons, hence the many signals connected to that
// method.
bool TfmMyExportPHPPageWizard::CanGoNext() const {
  TTabSheet *page = pcWizard()->ActivePage();
  if (page == tsBegin())
    return !FedFileName->text().trimmed().isEmpty() && TfmThreadedWizard::CanGoNext();
  if (page == FtsFields)
    return FdlFields->RightListView()->Count() > 0 && TfmThreadedWizard::CanGoNext();
  if (page == FtsOptions)
    return PHPSecurityComplete(SecurityType(), FedDBLogin->text(), FedPhpLogin->text(),
                               FedPhpPassword->text(), FedPhpConfirmPassword->text()) &&
           TfmThreadedWizard::CanGoNext();
  if (page == tsFinish())
    return false;
  return TfmThreadedWizard::CanGoNext();
}

void TfmMyExportPHPPageWizard::BaseActionsUpdate() {
  TfmThreadedWizard::BaseActionsUpdate();
  UpdateSecurityControls();
}

void TfmMyExportPHPPageWizard::UpdateButtons() {
  TfmThreadedWizard::UpdateButtons();
  UpdateSecurityControls();
}

// Enables the login boxes that the chosen security type uses and marks a confirmation that differs
// from the password. It runs from both update methods, so it must be cheap to repeat and must not
// depend on its previous result.
void TfmMyExportPHPPageWizard::UpdateSecurityControls() {
  // UpdateButtons can run while BuildPages is still at work, for example through the text of the
  // file name; until the security page exists there is nothing to set.
  if (!FrgSecurityOptions)
    return;
  const TSecurityType type = SecurityType();
  FgbDatabase->setEnabled(type != stMySqlAuth);
  FgbPhpAuth->setEnabled(type == stPhpAuth);
  // Compared only under stPhpAuth, the one type that uses the page password; for the others a
  // leftover difference neither marks the box nor blocks the Next button.
  const bool differs = type == stPhpAuth && FedPhpConfirmPassword->text() != FedPhpPassword->text();
  // Red while it differs (it is enabled then); otherwise the inherited
  // colours, so that it looks disabled with its group.
  QPalette p;
  if (differs) {
    p = FedPhpConfirmPassword->palette();
    // The dots typed in a shade of the text colour that reads on the red.
    const QColor red(Qt::red);
    const QColor text = ReadableColour(p.color(QPalette::Active, QPalette::Text), red);
    // Both groups are set, so that the mark stays when the window loses the focus. The disabled
    // colours are left alone.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      p.setColor(group, QPalette::Base, red);
      p.setColor(group, QPalette::Text, text);
    }
  }
  FedPhpConfirmPassword->setPalette(p);
  // The state is also kept as a property of the box, so it can be read without comparing colours.
  FedPhpConfirmPassword->setProperty("differs", differs);
}

// Asks what to do with an existing file. Both callers read 101 as overwrite and 102 as make
// unique, the first two buttons, and take any other answer as cancel; a hook in OnAskOverwrite
// must return the same numbers. The timestamp box is shown only when withTimestamp is true, and
// its state comes back through the reference.
int TfmMyExportPHPPageWizard::AskOverwrite(const QString &file, bool withTimestamp,
                                           bool &timestamp) {
  if (OnAskOverwrite)
    return OnAskOverwrite(file, withTimestamp, timestamp);
  const QString text = GetMessageStringFmt(QStringLiteral("sFileExists"),
                                           QStringLiteral("The file '%s' already exists."), {file});
  const QStringList buttons = {Msg("sOverWrite", "Overwrite"), Msg("sMakeUnique", "Make Unique"),
                               Msg("sCancel", "Cancel")};
  if (withTimestamp)
    return MessageDlgCustomButtonsCheck(text, mtWarning, buttons, timestamp,
                                        Msg("sAddTimeStamp", "Add timestamp to filename"));
  return MessageDlgCustomButtons(text, mtWarning, buttons);
}

// Handles the Next button. The first page checks for an existing file before moving on; the other
// pages go straight to GoNext.
void TfmMyExportPHPPageWizard::aNextExecute() {
  if (pcWizard()->ActivePage() == tsBegin()) {
    const QString file = FedFileName->text().trimmed();
    if (QFileInfo::exists(file)) {
      bool timestamp = true;
      const int answer = AskOverwrite(file, true, timestamp);
      if (answer == 102) {
        // After a new name is made the wizard stays on the page, so that the user sees the name
        // before pressing Next again.
        FedFileName->setText(MakeUniqueFileName(file, timestamp));
        return;
      }
      if (answer != 101)
        return;
      // Remembers the consent for the run, so that aReadyExecute does not put the same question a
      // second time.
      FOverwriteFile = true;
    }
  }
  GoNext();
}

// Starts the run. The file may have appeared since the first page was left, so without an earlier
// consent its existence is checked again here. A cancel stops before anything is started; a unique
// name is put into the box and the run goes on with it.
void TfmMyExportPHPPageWizard::aReadyExecute() {
  const QString file = FedFileName->text().trimmed();
  if (!FOverwriteFile && QFileInfo::exists(file)) {
    bool timestamp = false;
    const int answer = AskOverwrite(file, false, timestamp);
    if (answer == 102)
      FedFileName->setText(MakeUniqueFileName(file, false));
    else if (answer != 101)
      return;
  }
  // The consent counts for one run. A second run finds the page just written and asks again.
  FOverwriteFile = false;
  TfmThreadedWizard::aReadyExecute();
  if (TManagerDatabase *db = ManagerDatabase())
    db->setProperty("ExportLastDir", QFileInfo(FedFileName->text().trimmed()).absolutePath());
}

// Copies the settings from the controls into the export object. It reads widgets, so it belongs on
// the GUI thread; the thread's constructor calls it for that reason and Execute does not.
void TfmMyExportPHPPageWizard::FillExport(TExportPHPPage &page) const {
  page.SetFileName(FedFileName->text().trimmed());
  const QString configDir = FedConfigDir->text().trimmed();
  // With a folder given, the configuration file takes the page's name: page "orders.php" and
  // folder "/etc/pages" give "/etc/pages/orders.config.php". The page's file name must be set
  // before, as it is read back here. With no folder the export object keeps its own choice.
  if (!configDir.isEmpty())
    page.SetConfigFileName(QDir(configDir).filePath(QFileInfo(page.FileName()).completeBaseName() +
                                                    QStringLiteral(".config.php")));
  page.SetSQL(FSQL);
  page.ExportedFields = IncludedFields();
  page.Header = FmemHeader->toPlainText().split(u'\n');
  page.Footer = FmemFooter->toPlainText().split(u'\n');
  TTableFuncs funcs = 0;
  for (int i = 0; i < 4; ++i)
    if (FcgTableFunc[i]->isChecked())
      funcs |= 1u << i;
  page.Options.TableFuncs = funcs;
  page.Options.ShowPageNavigation = TShowPageNav(qMax(0, FrgShowPagNav->checkedId()));
  page.Options.PageRange = FsePageRange->value();
  page.Options.RecordsPerPage = FseRecPerPage->value();
  page.Options.Security.SecurityType = SecurityType();
  page.Options.Security.MySqlLogin = FedDBLogin->text();
  page.Options.Security.MySqlPass = FedDbPass->text();
  page.Options.Security.PhpLogin = FedPhpLogin->text();
  page.Options.Security.PhpPass = FedPhpPassword->text();
  for (int row = 0; row < FtlLocal->rowCount(); ++row)
    page.Local.SetValue(FtlLocal->item(row, 0)->text(), FtlLocal->item(row, 1)->text());
  page.Options.CSS.Assign(FCSS);
}

// Writes the settings as an ini file that LoadTemplate reads back. The section and key names are
// the format of the file: renaming one here without the other method loses that setting.
void TfmMyExportPHPPageWizard::SaveTemplate(const QString &fileName) {
  // The old file goes first because TMemIniFile starts with the content of an existing file. Keys
  // not written this time, such as passwords saved earlier or surplus field entries, would
  // otherwise live on in the new template.
  if (QFile::exists(fileName) && !QFile::remove(fileName))
    throw Exception(Msg("sFileWriteError", "File write error!"));
  TMemIniFile ini(fileName);
  const QString general = QStringLiteral("General"), php = QStringLiteral("PHPOptions");
  ini.WriteString(general, QStringLiteral("FileName"), FedFileName->text());
  // LoadTemplate tells the present form from the older one by the existence of this key, not by
  // its value.
  ini.WriteInteger(general, QStringLiteral("TemplateVersion"), 1);
  const QStringList fields = IncludedFields();
  // The fields are stored as a count and numbered entries from 0: two fields give Count=2, Field0
  // and Field1. Their order in the file is the order in the list.
  ini.WriteInteger(QStringLiteral("Fields"), QStringLiteral("Count"), int(fields.size()));
  for (int i = 0; i < fields.size(); ++i)
    ini.WriteString(QStringLiteral("Fields"), QStringLiteral("Field%1").arg(i), fields[i]);
  ini.WriteInteger(php, QStringLiteral("RecPerPage"), FseRecPerPage->value());
  ini.WriteInteger(php, QStringLiteral("PageRange"), FsePageRange->value());
  ini.WriteInteger(php, QStringLiteral("ShowPagNav"), qMax(0, FrgShowPagNav->checkedId()));
  const char *funcKeys[] = {"ViewRec", "AddRec", "EditRec", "DelRec"};
  for (int i = 0; i < 4; ++i)
    ini.WriteBool(php, QLatin1String(funcKeys[i]), FcgTableFunc[i]->isChecked());
  ini.WriteInteger(php, QStringLiteral("SecurityOption"), int(SecurityType()));
  ini.WriteString(php, QStringLiteral("PhpLogin"), FedPhpLogin->text());
  ini.WriteString(php, QStringLiteral("DBLogin"), FedDBLogin->text());
  // passwords only when asked for
  if (FchSavePasswords->isChecked()) {
    ini.WriteString(php, QStringLiteral("PhpPass"), Scramble(FedPhpPassword->text()));
    ini.WriteString(php, QStringLiteral("DBPass"), Scramble(FedDbPass->text()));
  }
  const QString css = QStringLiteral("CSSOptions");
  ini.WriteInteger(css, QStringLiteral("TemplateIndex"), int(FCSS.Template()));
  ini.UpdateFile();
  // A built-in scheme is restored from its index alone; a custom one needs its colours as well.
  // FCSS can write them only to a file of its own, so that is made beside the template ("a.mt"
  // gives "a.mt.ctf~"), its keys are copied over, and it is removed. The result lets LoadTemplate
  // hand the template itself to LoadCSSTemplateFromFile.
  if (FCSS.Template() == csstCustom) {
    // the colour keys of the CSS template file in the same section
    const QString tmp = fileName + QStringLiteral(".ctf~");
    FCSS.SaveCSSTemplateToFile(tmp);
    TMemIniFile colours(tmp);
    TStringList keys;
    colours.ReadSection(css, &keys);
    for (int i = 0; i < keys.Count(); ++i)
      ini.WriteString(css, keys.Strings(i), colours.ReadString(css, keys.Strings(i), QString()));
    QFile::remove(tmp);
  }
  for (int row = 0; row < FtlLocal->rowCount(); ++row)
    ini.WriteString(QStringLiteral("Localization"), FtlLocal->item(row, 0)->text(),
                    FtlLocal->item(row, 1)->text());
  const QString opts = QStringLiteral("Options");
  for (const auto &[key, memo] : {std::pair<QString, QPlainTextEdit *>{"Header", FmemHeader},
                                  std::pair<QString, QPlainTextEdit *>{"Footer", FmemFooter}}) {
    // Each text is written in two ways: as one line with a literal \n between the parts, and as a
    // count with numbered lines. LoadTemplate reads the second. "a" and "b" on two lines give
    // Header_Count=2, Header_0=a and Header_1=b; an empty text still has one empty line, so the
    // count is at least 1.
    const QStringList lines = memo->toPlainText().split(u'\n');
    ini.WriteString(opts, key, lines.join(QStringLiteral("\\n")));
    ini.WriteInteger(opts, key + QStringLiteral("_Count"), int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
      ini.WriteString(opts, key + QStringLiteral("_%1").arg(i), lines[i]);
  }
  // The ini is held in memory, so what was added since the first UpdateFile, the colours, the
  // localization and the two texts, reaches the file with this call.
  ini.UpdateFile();
}

// Puts a template's settings into the controls. For most settings the present value serves as the
// default, so a key that is absent leaves its control unchanged. The query and its fields have to
// be set before, since the template chooses among the fields of the list and brings none of its
// own.
void TfmMyExportPHPPageWizard::LoadTemplate(const QString &fileName) {
  TMemIniFile ini(fileName);
  const QString general = QStringLiteral("General"), php = QStringLiteral("PHPOptions");
  FedFileName->setText(ini.ReadString(general, QStringLiteral("FileName"), FedFileName->text()));
  const bool current = ini.ValueExists(general, QStringLiteral("TemplateVersion"));
  // The counts read only the items there (a count of 2000000000 costs
  // nothing); one larger than the items, or no number, is told at the end.
  QStringList damaged;
  const auto counted = [&ini, &damaged](const QString &section, const QString &countIdent,
                                        const QString &prefix) {
    const TCountedIdents idents = CountedIdents(ini, section, countIdent, prefix, QString());
    if (idents.Damaged)
      damaged << section;
    return idents.Idents;
  };
  FdlFields->BeginUpdate();
  // The included side is cleared first, so that the result is the template's selection in its
  // order and not a mixture with the present one.
  FdlFields->RemoveSelected(true);
  // With nothing on the left there is nothing to choose from, and the template's field entries are
  // not read.
  if (FdlFields->LeftListView()->Count() > 0) {
    const QString fields = QStringLiteral("Fields");
    for (const QString &ident : counted(fields, QStringLiteral("Count"), QStringLiteral("Field")))
      FdlFields->MoveToRight(ini.ReadString(fields, ident, QString()));
  }
  FdlFields->EndUpdate();
  FseRecPerPage->setValue(
      ini.ReadInteger(php, QStringLiteral("RecPerPage"), FseRecPerPage->value()));
  FsePageRange->setValue(ini.ReadInteger(php, QStringLiteral("PageRange"), FsePageRange->value()));
  // A number without a matching button gives null and keeps the present choice.
  if (QAbstractButton *b = FrgShowPagNav->button(
          ini.ReadInteger(php, QStringLiteral("ShowPagNav"), qMax(0, FrgShowPagNav->checkedId()))))
    b->setChecked(true);
  const char *funcKeys[] = {"ViewRec", "AddRec", "EditRec", "DelRec"};
  for (int i = 0; i < 4; ++i)
    FcgTableFunc[i]->setChecked(
        ini.ReadBool(php, QLatin1String(funcKeys[i]), FcgTableFunc[i]->isChecked()));
  // The security settings come in two forms. Both branches fill the type, the page login and the
  // page password, while the database login and password are read from the newer form only.
  if (current) {
    // Bounded to 0 to 2 before the cast, the ids of the three types, so a stray number in the file
    // still selects an existing one.
    SetSecurityType(
        TSecurityType(qBound(0, ini.ReadInteger(php, QStringLiteral("SecurityOption"), 0), 2)));
    FedPhpLogin->setText(ini.ReadString(php, QStringLiteral("PhpLogin"), QString()));
    FedDBLogin->setText(ini.ReadString(php, QStringLiteral("DBLogin"), FedDBLogin->text()));
    // Templates saved without passwords lack these two keys; the boxes then keep what they hold,
    // such as the password taken from the connection.
    if (ini.ValueExists(php, QStringLiteral("PhpPass")))
      FedPhpPassword->setText(
          Unscramble(ini.ReadString(php, QStringLiteral("PhpPass"), QString())));
    if (ini.ValueExists(php, QStringLiteral("DBPass")))
      FedDbPass->setText(Unscramble(ini.ReadString(php, QStringLiteral("DBPass"), QString())));
  } else {
    // the older form: 0 none, 1 and 2 the server's authorization
    const int old = ini.ReadInteger(php, QStringLiteral("SecurityType"), 0);
    SetSecurityType(old == 0 ? stNoSecurity : stMySqlAuth);
    // The older form kept the page login and password in the section of the colours, and the
    // password is taken as it is written there.
    FedPhpLogin->setText(
        ini.ReadString(QStringLiteral("CSSOptions"), QStringLiteral("Login"), QString()));
    FedPhpPassword->setText(
        ini.ReadString(QStringLiteral("CSSOptions"), QStringLiteral("Password"), QString()));
  }
  // The template has no entry for the confirmation. Copying the password keeps the two equal, so a
  // loaded template does not stop the user on the Options page.
  FedPhpConfirmPassword->setText(FedPhpPassword->text());
  // The index is kept within the list of schemes, so the combo box and the cast in SetCSSTemplate
  // get a value they know.
  const int index = qBound(0,
                           ini.ReadInteger(QStringLiteral("CSSOptions"),
                                           QStringLiteral("TemplateIndex"), int(FCSS.Template())),
                           CSSTemplateCount - 1);
  SetCSSTemplate(index);
  if (index == csstCustom)
    FCSS.LoadCSSTemplateFromFile(fileName);
  // The colours of a custom template were read after the last painting; this call brings them into
  // the preview.
  SetCSSTemplate(csstCustom);
  // The rows of the table lead, not the file: a name that the file lacks keeps its text, and names
  // in the file that the table does not have are passed over.
  for (int row = 0; row < FtlLocal->rowCount(); ++row) {
    const QString name = FtlLocal->item(row, 0)->text();
    if (ini.ValueExists(QStringLiteral("Localization"), name))
      FtlLocal->item(row, 1)->setText(
          ini.ReadString(QStringLiteral("Localization"), name, QString()));
  }
  const QString opts = QStringLiteral("Options");
  for (const auto &[key, memo] : {std::pair<QString, QPlainTextEdit *>{"Header", FmemHeader},
                                  std::pair<QString, QPlainTextEdit *>{"Footer", FmemFooter}}) {
    // SaveTemplate writes this count even for an empty text, so its absence is not read as an
    // empty header or footer but refused.
    if (!ini.ValueExists(opts, key + QStringLiteral("_Count")))
      throw Exception(QStringLiteral("The template has no lines of its %1.").arg(key.toLower()));
    // The string-list form: lines missing from the file are skipped.
    QStringList lines;
    for (const QString &ident :
         counted(opts, key + QStringLiteral("_Count"), key + QStringLiteral("_")))
      lines << ini.ReadString(opts, ident, QString());
    memo->setPlainText(lines.join(u'\n'));
  }
  UpdateButtons();
  // The header and the footer share the section "Options", so it can be listed twice when both
  // counts are wrong; the message should name it once.
  damaged.removeDuplicates();
  ShowDamagedTemplate(fileName, damaged);
}

// Creating the thread object already takes the copy of the settings, so later changes in the
// controls do not reach this run.
TWizardThread *TfmMyExportPHPPageWizard::CreateWizardThread() {
  auto *thread = new TMyExportPHPPageThread(this, FProgressFrame);
  thread->SetManagerDatabase(ManagerDatabase());
  return thread;
}

// --- TMyExportPHPPageThread -------------------------------------------------------

TMyExportPHPPageThread::TMyExportPHPPageThread(TfmMyExportPHPPageWizard *AWizard,
                                               QObject *AProgressHWND)
    : TWizardThread(AWizard, AProgressHWND), FOwner(AWizard),
      FPHPExport(std::make_unique<TExportPHPPage>()) {
  // The widgets are read here, while the object is being built, and not in Execute, because Qt
  // widgets may be used from the GUI thread only.
  AWizard->FillExport(*FPHPExport);
}

// Defined here, where TExportPHPPage is a complete type, which unique_ptr needs in order to delete
// it.
TMyExportPHPPageThread::~TMyExportPHPPageThread() = default;

// Connects when necessary, writes the page and reports through numbered progress messages. A good
// run ends with 7 and 2 with the value 100; a failed one marks the wizard as finished with errors
// and ends with 12, which carries the text, and 9.
void TMyExportPHPPageThread::Execute() {
  // Without a progress receiver the messages are dropped and the export still runs.
  auto send = [this](int code, qint64 value = 0, const QString &text = QString()) {
    if (ProgressHWND())
      SendProgressMessage(ProgressHWND(), code, value, text);
  };
  send(1, 0);
  send(3, 0, Msg("sPreparing", "Preparing..."));
  send(3, 0, Msg("sCompleted", "Completed"));
  send(3, 0, Msg("sExportingData", "Exporting data..."));
  try {
    auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
    if (!db)
      throw Exception(QStringLiteral("Not assigned FDatabase!"));
    // An open connection is used as it is; a closed one is opened here, so the wizard can be run
    // on a database that has been disconnected meanwhile.
    if (!db->Active() && !db->Connect())
      throw Exception(GetMessageStringFmt(QStringLiteral("sCannotConnectTo"),
                                          QStringLiteral("Cannot connect to the database %s."),
                                          {db->Alias()}));
    FPHPExport->SetDatabase(db);
    FPHPExport->Execute();
    // a warning line of the log: the page works, the run has no error
    if (FPHPExport->ConfigFileName().startsWith(QFileInfo(FPHPExport->FileName()).absolutePath() +
                                                u'/'))
      send(14, 0,
           QStringLiteral("Warning: the configuration file %1 with the page's logins lies in the "
                          "page's folder; move it where the web server does not serve it.")
               .arg(QDir::toNativeSeparators(FPHPExport->ConfigFileName())));
    send(3, 0, Msg("sCompleted", "Completed"));
    send(7);
    send(2, 100);
  } catch (const std::exception &e) {
    FOwner->SetFinishedWithErrors(true);
    // Exception carries its text as a QString, while what() of other standard exceptions is read
    // as UTF-8. The cast chooses between the two.
    const auto *ex = dynamic_cast<const Exception *>(&e);
    send(12, 0,
         GetMessageStringFmt(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                             {ex ? ex->Message() : QString::fromUtf8(e.what())}));
    send(9);
  }
}

// Opens the wizard without waiting for it to end. The result is null when the query cannot be
// read, after the error has been shown, so a caller has to check it.
TfmMyExportPHPPageWizard *ShowExportPHPPageWizard(const QString &sql, const QString &objectName,
                                                  TManagerDatabase *database) {
  auto *wizard = CreateForm<TfmMyExportPHPPageWizard>(nullptr);
  wizard->SetManagerDatabase(database);
  try {
    // Opens the query on the server and can therefore throw. The wizard is not yet visible then
    // and is deleted instead of being shown without fields.
    wizard->SetSQL(sql);
  } catch (...) {
    wizard->deleteLater();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return nullptr;
  }
  // Comes after SetManagerDatabase, which writes its own proposal into the same box.
  wizard->SetFileName(objectName);
  wizard->show();
  wizard->raise();
  return wizard;
}
