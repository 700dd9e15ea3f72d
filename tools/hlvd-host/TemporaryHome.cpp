#include "tools/hlvd-host/TemporaryHome.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace hlvdhost
{
TemporaryHome::TemporaryHome()
{
    std::error_code error;
    auto pattern = (std::filesystem::temp_directory_path (error) / "hlvd-home-XXXXXX").string();

    if (error || mkdtemp (pattern.data()) == nullptr)
        return;
    path = pattern;

    if (const char* home = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = home;

        // Xlib looks for the display's cookie in ~/.Xauthority unless told otherwise.
        const auto authority = std::filesystem::path (previousHome) / ".Xauthority";
        if (std::getenv ("XAUTHORITY") == nullptr && std::filesystem::exists (authority, error))
        {
            setenv ("XAUTHORITY", authority.c_str(), 1);
            setAuthority = true;
        }
    }
    setenv ("HOME", path.c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (path.empty())
        return;

    if (hadHome)
        setenv ("HOME", previousHome.c_str(), 1);
    else
        unsetenv ("HOME");
    if (setAuthority)
        unsetenv ("XAUTHORITY");

    std::error_code error;
    std::filesystem::remove_all (path, error);
}
} // namespace hlvdhost
