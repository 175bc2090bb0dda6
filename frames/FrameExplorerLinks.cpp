#include "frames/FrameExplorerLinks.h"

TFrameExplorerLinks &FrameExplorerLinks() {
  static TFrameExplorerLinks links;
  return links;
}
