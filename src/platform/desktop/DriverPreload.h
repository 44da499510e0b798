#pragma once
#include <future>
#include <string>

namespace swish {

// Mesa's GL driver, loaded on a worker while the display connection comes up. Loading it is
// the largest part of making the context: one file of every Gallium driver (the software
// renderer, and the hardware ones under their own names) with LLVM under it, tens of
// milliseconds of relocation on the thread that creates the first context. Loaded ahead, the
// driver's own load finds it in place. Where the display's GL is another vendor's, the worker
// loaded a library nobody uses, off the main thread.

// The file Mesa's loader would open for the software renderer: the first directory of
// LIBGL_DRIVERS_PATH holding it, or without that variable the dri folder beside Mesa's GLX
// library. Empty when there is none.
std::string mesaDriverPath();

// Loads the driver, for good. True when it is loaded.
std::future<bool> preloadGlDriver();

}  // namespace swish
