/*
 * Builds a scrollable start page with a logo beside sections of link buttons, and turns a click
 * into an action of the main window, a new table or a web page. The constructor lays out the page
 * and registers each link in FLinks under its object name, which later serves to set captions,
 * switch visibility and choose what to run. InitFrame must follow, since it supplies the logo, the
 * separator pictures and the captions that contain a product name. The panel reaches the rest of
 * the program through ShellHooks, whose entries may be unset.
 */
#include "shell/DesktopPanelFm.h"

#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/SkinController.h"
#include "shell/ShellHooks.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The hook lets the program name its server product; without it the text falls back to MySQL.
QString ServerProductName() {
  return ShellHooks().ServerProductName ? ShellHooks().ServerProductName()
                                        : QStringLiteral("MySQL");
}
} // namespace

// The layouts are nested: the scroll area holds content, whose row holds the logo column at its
// natural width and the sections with stretch 1, so extra width goes to the links.
TDesktopPanelFrame::TDesktopPanelFrame(QWidget *parent)
    : TLocalizedFrame(parent), FLogo(new QLabel), FpaLogo(new QWidget) {
  setObjectName(QStringLiteral("DesktopPanelFrame"));
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("sbDesktop"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("paContent"));
  content->setAutoFillBackground(true);
  content->setBackgroundRole(QPalette::Base);
  auto *row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  FpaLogo->setObjectName(QStringLiteral("paLogo"));
  FpaLogo->setAutoFillBackground(true);
  auto *logoLayout = new QVBoxLayout(FpaLogo);
  logoLayout->setContentsMargins(12, 12, 12, 12);
  FLogo->setObjectName(QStringLiteral("imLogo"));
  logoLayout->addWidget(FLogo);
  logoLayout->addStretch(1);
  row->addWidget(FpaLogo);
  auto *sections = new QVBoxLayout;
  sections->setContentsMargins(16, 16, 16, 16);
  sections->setSpacing(2);
  row->addLayout(sections, 1);
  scroll->setWidget(content);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  AddSection(sections, QStringLiteral("laGettingStarted"), QStringLiteral("Getting Started"));
  AddLink(sections, QStringLiteral("laCreateDB"), QStringLiteral("Create new database"), 0);
  AddLink(sections, QStringLiteral("laRegisterDB"), QStringLiteral("Manage existing database(s)"),
          1);
  AddLink(sections, QStringLiteral("laCreateTable"), QStringLiteral("Create new table"), 2);
  AddLink(sections, QStringLiteral("laCreateObject"), QStringLiteral("Create new database object"),
          19);
  AddSection(sections, QStringLiteral("laDatabaseTools"), QStringLiteral("Database Tools"));
  AddLink(sections, QStringLiteral("laSQLScript"), QStringLiteral("Execute SQL script"), 26);
  AddLink(sections, QStringLiteral("laUsers"), QStringLiteral("Manage users"), 11);
  AddLink(sections, QStringLiteral("laExecQuery"), QStringLiteral("Execute query"), 28);
  AddLink(sections, QStringLiteral("laGrantManager"), QStringLiteral("Manage permissions"), 121);
  AddSection(sections, QStringLiteral("laHelpAndSupport"), QStringLiteral("Help and Support"));
  // Entries with an empty caption get their text from FormatCaptions, because it contains a name
  // known only at run time. The -1 asks AddLink for a blank icon.
  AddLink(sections, QStringLiteral("laHelpFile"), QString(), -1);
  AddLink(sections, QStringLiteral("laAdditionalHelp"), QString(), -1);
  AddSection(sections, QStringLiteral("laInternetResources"), QStringLiteral("Internet Resources"));
  AddLink(sections, QStringLiteral("laHome"), QString(), -1);
  AddLink(sections, QStringLiteral("laOnlineDocs"), QString(), -1);
  AddLink(sections, QStringLiteral("laSupport"), QStringLiteral("Support Center"), -1);
  AddLink(sections, QStringLiteral("laFAQ"), QString(), -1);
  sections->addStretch(1);
  // UpdateLabelVisibility doesn't list this entry, so nothing there shows it again.
  FLinks.value(QStringLiteral("laUsers"))->hide(); // never offered
}

// Appends a heading and the line beneath it. The line has no picture yet; it is kept in
// FSeparators so that InitFrame can set the same pixmap on all of them.
QLabel *TDesktopPanelFrame::AddSection(QVBoxLayout *layout, const QString &name,
                                       const QString &caption) {
  auto *label = new QLabel(caption);
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.25);
  label->setFont(font);
  // The gap separates a section from the one before it, so the first section gets none.
  if (layout->count() > 0)
    layout->addSpacing(14);
  layout->addWidget(label);
  auto *line = new QLabel;
  line->setObjectName(name + QStringLiteral("Line"));
  line->setFixedHeight(2);
  line->setScaledContents(true);
  // An ignored horizontal size hint lets the line take the full width of the column whatever the
  // pixmap's width, and the scaled contents stretch the picture to fill it.
  line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  FSeparators.append(line);
  layout->addWidget(line);
  layout->addSpacing(4);
  return label;
}

// The name is at once the object name, the key in FLinks and the argument RunLink gets on a click,
// so a renamed entry must be renamed in RunLink, FormatCaptions and UpdateLabelVisibility too.
QToolButton *TDesktopPanelFrame::AddLink(QVBoxLayout *layout, const QString &name,
                                         const QString &caption, int imageIndex) {
  auto *link = new QToolButton;
  link->setObjectName(name);
  link->setText(caption);
  link->setAutoRaise(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QPalette palette = link->palette();
  // A tool button draws its caption in the ButtonText colour; giving it the palette's Link colour
  // makes the entry look like a hyperlink.
  palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
  link->setPalette(palette);
  if (imageIndex >= 0) {
    link->setIcon(SharedMenuImages()->Icon(imageIndex));
  } else {
    // An empty picture keeps the texts of all entries in one column.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    link->setIcon(QIcon(blank));
  }
  // The name is captured by value, as the reference passed to AddLink is gone by the time of a
  // click.
  connect(link, &QToolButton::clicked, this, [this, name] { RunLink(name); });
  layout->addWidget(link, 0, Qt::AlignLeft);
  FLinks.insert(name, link);
  return link;
}

// The theme is read here and not followed afterwards: the logo keeps its light or dark picture
// until InitFrame runs again.
void TDesktopPanelFrame::InitFrame() {
  const bool dark = TSkinController::Instance()->IsDark();
  FLogo->setPixmap(LoadResourcePixmap(dark ? QStringLiteral("DESKTOP_PANEL_LOGO_DARK")
                                           : QStringLiteral("DESKTOP_PANEL_LOGO"),
                                      QSize(135, 240)));
  // The panel takes the page's colour (the dark theme's control colour
  // is its base); the logos have no ground of their own.
  FpaLogo->setBackgroundRole(QPalette::Base);
  const QPixmap line = LoadResourcePixmap(QStringLiteral("DESKTOP_PANEL_LINE"));
  for (QLabel *separator : FSeparators)
    separator->setPixmap(line);
  FormatCaptions();
  UpdateLabelVisibility();
}

// The captions built from a product name are formatted anew after localization, so that they use
// the message strings of the current language.
void TDesktopPanelFrame::AfterLocalize() {
  FormatCaptions();
}

void TDesktopPanelFrame::FormatCaptions() {
  const QString app = ShellShortAppName();
  // Fetches the message by its identifier, with the English text as default, and puts the argument
  // in place of %s: an application named X gives "X FAQ". The entry must exist in FLinks, since
  // the result of the lookup is used without a check.
  auto set = [this](const char *name, const char *ident, const char *text, const QString &arg) {
    FLinks.value(QLatin1String(name))
        ->setText(GetMessageStringFmt(QLatin1String(ident), QLatin1String(text), {arg}));
  };
  set("laHelpFile", "sHelpSystem", "%s help system", app);
  set("laAdditionalHelp", "sSqlReference", "%s reference", ServerProductName());
  set("laHome", "sHomePage", "%s Home Page", app);
  set("laOnlineDocs", "sOnlineDoc", "%s online documentation", app);
  set("laFAQ", "sFAQ", "%s FAQ", app);
}

// A database that is selected but not connected counts as none, and so does an unset hook: the
// four entries below are then hidden. The panel doesn't watch the connection itself, so the method
// has to be called again whenever that state changes.
void TDesktopPanelFrame::UpdateLabelVisibility() {
  TManagerDatabase *db = ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr;
  const bool connected = db && db->Active();
  for (const char *name : {"laCreateTable", "laCreateObject", "laExecQuery", "laGrantManager"})
    FLinks.value(QLatin1String(name))->setVisible(connected);
}

// Creating a table and the two web pages are handled apart, as they call hooks directly. The
// remaining names are translated to a command of the main window through the map.
void TDesktopPanelFrame::RunLink(const QString &name) {
  static const QMap<QString, QString> commands = {
      {QStringLiteral("laCreateDB"), QStringLiteral("bbCreateDB")},
      {QStringLiteral("laRegisterDB"), QStringLiteral("bbRegister")},
      {QStringLiteral("laCreateObject"), QStringLiteral("aNewObject")},
      {QStringLiteral("laSQLScript"), QStringLiteral("aSQLScript")},
      {QStringLiteral("laUsers"), QStringLiteral("aUserManager")},
      {QStringLiteral("laExecQuery"), QStringLiteral("aSQLEditor")},
      {QStringLiteral("laGrantManager"), QStringLiteral("aGrantManager")},
      {QStringLiteral("laHelpFile"), QStringLiteral("bbContents")},
      {QStringLiteral("laAdditionalHelp"), QStringLiteral("bbSQLReference")},
      {QStringLiteral("laHome"), QStringLiteral("bbManagerHome")},
      {QStringLiteral("laSupport"), QStringLiteral("bbSendBugReports")}};
  // Without the hook nothing happens; with it, the database is asked for at the moment of the
  // click, not when the page was made.
  if (name == QLatin1String("laCreateTable")) {
    if (ShellHooks().CurrentDatabase)
      ShellCreateTable(ShellHooks().CurrentDatabase());
    return;
  }
  if (name == QLatin1String("laOnlineDocs") || name == QLatin1String("laFAQ")) {
    // The reference picks one of two hooks, which is called only after the test that it is set.
    const auto &address =
        name == QLatin1String("laFAQ") ? ShellHooks().FaqAddress : ShellHooks().OnlineDocAddress;
    if (address)
      QDesktopServices::openUrl(QUrl(address()));
    return;
  }
  // A name that is not in the map, or a missing hook, makes the click do nothing.
  if (!commands.contains(name) || !ShellHooks().MainCommand)
    return;
  QAction *action = ShellHooks().MainCommand(commands.value(name));
  // QAction::trigger would ignore a disabled action anyway; the test also covers a command the
  // main window doesn't know, for which the hook gives null.
  if (action && action->isEnabled())
    action->trigger();
}
