// desk16 in the browser: the icon files are packed into the program at /data, and the desktop
// reads them from its current directory as it does everywhere.
#include <unistd.h>

#include <cstdio>

#include "host/web/web_host.h"

int main() {
  if (chdir("/data") != 0) std::perror("desk16: cannot use the data directory /data");
  host::web::RunPage();
}
