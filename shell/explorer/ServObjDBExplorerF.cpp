#include "shell/explorer/ServObjDBExplorerF.h"

TfmServObjDBExplorer::TfmServObjDBExplorer(QWidget *owner) : TfmBaseDBExplorer(owner) {}

TfmServObjDBExplorer::~TfmServObjDBExplorer() = default;
