#include "support/ForgivingXErrors.h"

#include <X11/Xlib.h>

namespace hlvdtest
{
namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void forgiveXErrors()
{
    XSetErrorHandler (ignoreError);
}
} // namespace hlvdtest
