// The user-defined function the editor tests install: tess_hello returns
// "hello". It has no _clear and _add, so a server refuses it as an
// aggregate. The server's structures are passed through, never read, so
// their pointers stay opaque.

#include <string.h>

char tess_hello_init(void *initid, void *args, char *message) {
  (void)initid, (void)args, (void)message;
  return 0;
}

char *tess_hello(void *initid, void *args, char *result, unsigned long *length, char *isNull,
                 char *error) {
  (void)initid, (void)args, (void)error;
  strcpy(result, "hello");
  *length = 5;
  *isNull = 0;
  return result;
}

// A function under the editor's proposed name, so that a second new one is
// numbered.
char new_udf_init(void *initid, void *args, char *message) {
  (void)initid, (void)args, (void)message;
  return 0;
}

char *new_udf(void *initid, void *args, char *result, unsigned long *length, char *isNull,
              char *error) {
  return tess_hello(initid, args, result, length, isNull, error);
}
