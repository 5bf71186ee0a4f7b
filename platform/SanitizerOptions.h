#pragma once
// The sanitizers' default options of a sanitized build (-DZKL_SANITIZE=ON): every
// finding ends the process with its stack, so a test or a walk cannot pass
// over one. Included once, by each program's main file; the environment's
// ASAN_OPTIONS and UBSAN_OPTIONS still win.
#include "platform/Sanitized.h"
#if defined(ZKL_SANITIZED)
extern "C" {
// The browser engine frees one of its own objects with a delete whose size
// does not match its new (no code of ours on the stack): that one check is
// off, every other stays on.
__attribute__((used)) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:detect_leaks=1:halt_on_error=1:"
           "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}
// What the system's own libraries keep until the process ends (the font
// cache, the browser engine's profile and threads, the device monitor, the
// session bus connection) is
// not freed by them at exit: leaks found only there are let pass. A leak of
// ours that runs through them is passed over too (none is known).
__attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n"
           "leak:libdbus-1.so\n";
}
__attribute__((used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:report_error_type=1";
}
}

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace zkl {
// Mesa's graphics driver (dri/swrast_dri.so under Xvfb), which the toolkit
// maps when it starts its GL, is unmapped when the display connection
// closes at exit. Blocks it still holds in its own globals are then
// reported as leaks allocated in an "<unknown module>", which no
// suppression can name (kept mapped, nothing of it is reported). Called
// once the event loop has ended: the driver stays mapped until the process
// ends.
inline void KeepGraphicsDriversMapped()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so"))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
} // namespace zkl
#else
namespace zkl {
inline void KeepGraphicsDriversMapped() {}
} // namespace zkl
#endif
