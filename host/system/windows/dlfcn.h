// Loading a library at run time, in Windows terms: dlopen is LoadLibraryExW (the name is UTF-8),
// dlsym GetProcAddress, dlerror the system's message for the last failure. A library named
// without a folder is looked for beside the program first, then in the system's folders, never
// in the current directory.
#pragma once

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0
#define RTLD_NODELETE 0  // a library stays loaded until the program ends in any case

void* dlopen(const char* utf8_name, int flags);
void* dlsym(void* library, const char* name);
char* dlerror();
int dlclose(void* library);
