/*
 * Extends the base explorer for windows that show objects of a host instead of a database. Such
 * windows are recognised by the interfaces they implement: one gives the host, the other marks a
 * host-object form. Both the recent list and the closing of a host's windows rest on these casts.
 */
#include "shell/explorer/ServObjDBExplorerF.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/ObjectTypeImages.h"
#include "foundation/core/ObjectKindImages.h"
#include "metadata/BaseMeta.h"
#include "shell/BaseChildF.h"
#include "shell/HostForm.h"

#include <QApplication>

TfmServObjDBExplorer::TfmServObjDBExplorer(QWidget *owner) : TfmBaseDBExplorer(owner) {}

TfmServObjDBExplorer::~TfmServObjDBExplorer() = default;

void TfmServObjDBExplorer::AddRecent(QWidget *editorWindow) {
  auto *hostForm = dynamic_cast<IHostForm *>(editorWindow);
  auto *child = qobject_cast<TfmBaseChild *>(editorWindow);
  if (!hostForm || !child || !dynamic_cast<IHostObjectForm *>(editorWindow)) {
    TfmBaseDBExplorer::AddRecent(editorWindow);
    return;
  }
  // A host-object window without a host or an object name gets no entry at all; it does not fall
  // back to the base's handling.
  if (!hostForm->GetHost() || child->ObjectName().isEmpty())
    return;
  const int image = GetObjectTypeImageIndex(child->ObjectType(), false);
  // The kind's picture is preferred; a negative index means there is none, and the type's image is
  // used.
  const int picture = GetObjectKindImageIndex(image, 0);
  AddRecentItem(GetHostDisplayName(hostForm->GetHost()), child->ObjectName(),
                picture >= 0 ? picture : image);
}

bool TfmServObjDBExplorer::CloseHostWindows(THost *host) {
  TBaseAppSettings *settings = GetAppSettings();
  // Without settings or preferences the desktop counts as saved.
  const bool saveDesktop =
      !settings || !settings->EnvPreferences() || settings->EnvPreferences()->SaveDesktop();
  QWidgetList forms = QApplication::topLevelWidgets();
  // Host forms embedded in other windows are not top-level widgets, so they are added here, with
  // the contains test keeping each widget in the list once.
  for (QWidget *widget : QApplication::allWidgets())
    if (dynamic_cast<IHostForm *>(widget) && !forms.contains(widget))
      forms << widget;
  for (int i = int(forms.size()) - 1; i >= 0; --i) {
    auto *hostForm = dynamic_cast<IHostForm *>(forms.at(i));
    if (!hostForm || hostForm->GetHost() != host)
      continue;
    if (auto *objectForm = dynamic_cast<IHostObjectForm *>(forms.at(i)))
      objectForm->SetSaveDesktop(saveDesktop);
    forms.at(i)->close();
  }
  return true;
}
