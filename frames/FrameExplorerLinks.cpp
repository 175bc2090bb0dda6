/*
 * Holds one shared set of explorer callbacks for the whole program; connecting a host prefers the
 * explorer's refresh, and only the direct connection turns an exception into a message here.
 */
#include "frames/FrameExplorerLinks.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/BaseMeta.h"

TFrameExplorerLinks &FrameExplorerLinks() {
  static TFrameExplorerLinks links;
  return links;
}

void ConnectHostForFrames(THost *host) {
  if (!host)
    return;
  if (FrameExplorerLinks().RefreshHostObjects) {
    FrameExplorerLinks().RefreshHostObjects(host->Name(), host->Port(), host->DBConnectionType());
    return;
  }
  try {
    host->Connect();
  } catch (const Exception &e) {
    ShowErrorMessage(e.Message());
  }
}
