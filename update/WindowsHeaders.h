#pragma once

// windows.h without its min and max macros, which would break std::min and the framework's jmin
// in every file that includes it. Windows builds only.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
