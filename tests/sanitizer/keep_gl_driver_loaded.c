// Sanitizer runs only (preloaded by scripts/test_sanitized.sh): keeps the GL driver's
// libraries mapped when they are closed, so that a leak report can name them (an unloaded
// library shows as "<unknown module>") and lsan.supp can match them. Every other library
// unloads as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

static int IsGlDriver(const char* path) {
  // Mesa: the driver itself (llvmpipe), its EGL and GLX front ends and what they load.
  static const char* const kParts[] = {"/dri/", "mesa", "gallium", "libLLVM", "libglapi"};
  for (unsigned i = 0; i < sizeof kParts / sizeof kParts[0]; ++i)
    if (strstr(path, kParts[i])) return 1;
  return 0;
}

int dlclose(void* handle) {
  static int (*next)(void*);
  if (!next) next = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
  struct link_map* map = NULL;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && IsGlDriver(map->l_name))
    return 0;
  return next(handle);
}
