#pragma once

#include "support/ProgramRun.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace hlvdtest
{
/** The names under which the framework opens libcurl, in its order. */
inline const juce::StringArray libcurlNames{"libcurl.so", "libcurl.so.4", "libcurl.so.3"};

/** Whether this process can open libcurl under any of those names. */
inline bool libcurlLoads()
{
    for (const auto& name : libcurlNames)
        if (auto* handle = dlopen (name.toRawUTF8(), RTLD_LAZY | RTLD_LOCAL))
        {
            dlclose (handle);
            return true;
        }
    return false;
}

/** Runs programs as on a desktop without libcurl: in a mount namespace of their own, where every
    file the loader finds for those names reads as empty. Needs root (as in CI) or unprivileged user
    namespaces; `whyNot` tells when neither is there. */
class WithoutLibcurl
{
public:
    WithoutLibcurl()
    {
        for (const auto& name : libcurlNames)
            if (auto* handle = dlopen (name.toRawUTF8(), RTLD_LAZY | RTLD_LOCAL))
            {
                link_map* map = nullptr;
                if (dlinfo (handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
                    if (auto* real = realpath (map->l_name, nullptr))
                    {
                        files.addIfNotAlreadyThere (real);
                        free (real);
                    }
                dlclose (handle);
            }

        const auto probe = run ({"/bin/true"});
        if (probe.exitCode != 0)
            problem =
                "cannot hide libcurl in a mount namespace here (" +
                (probe.output.trim().isNotEmpty() ? probe.output.trim()
                                                  : "unshare ended with " + juce::String (probe.exitCode)) +
                "); run as root or allow unprivileged user namespaces";
    }

    /** Empty when programs can be run without libcurl here. */
    const juce::String& whyNot() const { return problem; }

    /** Whether this run must not skip for want of namespaces (CI sets HLVD_REQUIRE_NAMESPACES). */
    static bool required()
    {
        return juce::SystemStats::getEnvironmentVariable ("HLVD_REQUIRE_NAMESPACES", {}).isNotEmpty();
    }

    /** Runs `command` (a program and its arguments) there, with its output and errors. */
    ProgramRun run (const juce::StringArray& command, int timeoutMs = 120000) const
    {
        juce::StringArray wrapped{"unshare"};
        if (geteuid() != 0)
            wrapped.addArray ({"--user", "--map-root-user"});
        wrapped.addArray (
            {"--mount", "--propagation", "private", "/bin/sh", "-c",
             "while [ \"$1\" != -- ]; do mount --bind /dev/null \"$1\" || exit 125; shift; done; "
             "shift; exec \"$@\"",
             "sh"});
        wrapped.addArray (files);
        wrapped.add ("--");
        wrapped.addArray (command);

        return runProgram (wrapped, timeoutMs);
    }

private:
    juce::StringArray files;
    juce::String problem;
};
} // namespace hlvdtest

/** Skips the test where programs cannot be run without libcurl, or fails it where they must be. */
#define HLVD_NEED_A_DESKTOP_WITHOUT_LIBCURL(without)                                                         \
    if ((without).whyNot().isNotEmpty())                                                                     \
    {                                                                                                        \
        if (hlvdtest::WithoutLibcurl::required())                                                            \
            FAIL() << (without).whyNot();                                                                    \
        GTEST_SKIP() << (without).whyNot();                                                                  \
    }
