/* A stand-in client library for the tests of the binding's version rule: it
   exports the entry points the binding checks and nothing that works. */
#include <stddef.h>

unsigned long mysql_get_client_version(void) { return FAKE_CLIENT_VERSION; }
const char *mysql_get_client_info(void) { return FAKE_CLIENT_INFO; }

static char fake_handle[4096];
void *mysql_init(void *mysql) { return mysql ? mysql : fake_handle; }
void *mysql_real_connect(void *mysql, const char *host, const char *user, const char *passwd,
                         const char *db, unsigned port, const char *socket, unsigned long flags) {
  return NULL;
}
int mysql_real_query(void *mysql, const char *sql, unsigned long length) { return 1; }
void mysql_close(void *mysql) {}
