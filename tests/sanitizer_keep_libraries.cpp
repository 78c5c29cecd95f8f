// In the sanitizer build, the GL libraries that SDL's video start-up opens and its shutdown closes
// again stay loaded to the end of the process. The leak check at exit then sees what they still
// hold as theirs (their own globals point at it) instead of as leaks from a module that is gone
// and that no suppression can name.
#ifdef RINGSIP_SANITIZE
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepGlLoaded {
  KeepGlLoaded() {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0", RINGSIP_DRI_SWRAST})
      if (*lib) dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  }
} keepGlLoaded;

}  // namespace
#endif
