#include "shell/AppHelp.h"

#include "appcore/BaseServer.h"
#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

QString HelpFolder() {
  QString name;
  if (TBaseServer *server = GetServerKind())
    name = server->GetAppFileName();
  if (name.isEmpty())
    name = QCoreApplication::applicationName();
  return GetAppDir() + name + QLatin1Char('/');
}

bool OpenPage(const QString &page) {
  if (!QFileInfo::exists(page)) {
    ShowErrorMessage(GetMessageStringFmt(QStringLiteral("sFileNotExist"),
                                         QStringLiteral("The file '%s' does not exist."), {page}));
    return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace

QString HelpPagePath(int helpContext) {
  // The data module knows the help of the active language.
  if (TdmGlobal *dm = dmGlobal()) {
    const QString page = dm->HelpPage(helpContext);
    return page.isEmpty() ? dm->HelpFile() + QStringLiteral("/hs%1.html").arg(helpContext) : page;
  }
  return HelpFolder() + QStringLiteral("hs%1.html").arg(helpContext);
}

bool ShowHelpTopic(int helpContext) {
  return OpenPage(HelpPagePath(helpContext));
}

bool ShowHelpContents() {
  return OpenPage(HelpFolder() + QStringLiteral("index.html"));
}
