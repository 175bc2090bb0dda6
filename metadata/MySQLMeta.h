#pragma once

// The MySQL and MariaDB metadata model, whole. Each concern has a header of
// its own; a unit that needs one part includes that header only.

#include "metadata/MySQLMetaAccounts.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "metadata/MySQLMetaObjects.h"
#include "metadata/MySQLMetaPartitions.h"
#include "metadata/MySQLMetaServer.h"
