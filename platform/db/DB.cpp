#include "platform/db/DB.h"

void DatabaseError(const QString &message) {
  throw EDatabaseError(message);
}
