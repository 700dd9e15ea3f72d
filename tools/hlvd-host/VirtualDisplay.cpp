#include "tools/hlvd-host/VirtualDisplay.h"

#include "tools/hlvd-host/XDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hlvdhost
{
namespace
{
constexpr auto startTimeout = std::chrono::seconds (10);
constexpr auto endTimeout = std::chrono::seconds (5);

// Starts `args` (found on PATH) with its output thrown away; descriptors without FD_CLOEXEC stay
// open in it. The child gets SIGTERM when this process dies, so a crashed harness leaves no server
// behind. Called before any other thread exists.
pid_t spawn (const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    const auto parent = getpid();
    const auto pid = fork();

    if (pid != 0)
        return pid;

    // In the child: only async-signal-safe calls until exec.
    prctl (PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit (127);

    if (const auto devNull = open ("/dev/null", O_RDWR); devNull >= 0)
    {
        dup2 (devNull, STDIN_FILENO);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        if (devNull > STDERR_FILENO)
            close (devNull);
    }
    execvp (argv[0], argv.data());
    _exit (127);
}

// Ends `pid` with SIGTERM, then SIGKILL if it has not gone after a while, and reaps it.
void end (pid_t pid)
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + endTimeout;

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid (pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}

// Reaps `pid` if it has ended and forgets it, so that it is never signalled again.
bool reapIfEnded (pid_t& pid)
{
    if (pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0)
        return false;
    pid = -1;
    return true;
}

// Xvfb writes its display number to the descriptor given with -displayfd once it takes connections.
juce::String readDisplayNumber (int fd, pid_t& server)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;

    while (std::chrono::steady_clock::now() < deadline && !reapIfEnded (server))
    {
        pollfd p{fd, POLLIN, 0};
        if (poll (&p, 1, 50) <= 0)
            continue;

        char buffer[32];
        const auto n = read (fd, buffer, sizeof (buffer));
        if (n <= 0)
            break;

        text.append (buffer, (size_t) n);
        if (text.find ('\n') != std::string::npos)
            return juce::String (text).trim();
    }
    return {};
}
} // namespace

std::unique_ptr<VirtualDisplay> VirtualDisplay::start (int width, int height, juce::String& error)
{
    error.clear();
    std::unique_ptr<VirtualDisplay> display (new VirtualDisplay());

    int fds[2];
    if (pipe (fds) != 0)
    {
        error = "could not make a pipe for Xvfb";
        return nullptr;
    }
    // Only the server keeps the writing end; the window manager started later must not.
    fcntl (fds[0], F_SETFD, FD_CLOEXEC);

    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    display->server = spawn ({"Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0", screen,
                              "-nolisten", "tcp", "-noreset"});
    close (fds[1]);
    const auto number = readDisplayNumber (fds[0], display->server);
    close (fds[0]);

    if (number.isEmpty() || !number.containsOnly ("0123456789"))
    {
        error = "Xvfb did not start (is the Debian package xvfb installed?)";
        return nullptr;
    }

    display->name = ":" + number;
    setenv ("DISPLAY", display->name.toRawUTF8(), 1);

    display->windowManager = spawn ({"matchbox-window-manager", "-use_titlebar", "no"});
    const XDisplay connection (display->name);
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;

    while (connection.isOpen() && !connection.hasWindowManager())
    {
        if (std::chrono::steady_clock::now() > deadline || reapIfEnded (display->windowManager))
        {
            error = "matchbox-window-manager did not start on " + display->name +
                    " (is the Debian package matchbox-window-manager installed?)";
            return nullptr;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    if (!connection.isOpen())
    {
        error = "could not connect to the X server on " + display->name;
        return nullptr;
    }
    return display;
}

VirtualDisplay::~VirtualDisplay()
{
    end (windowManager);
    end (server);

    if (name.isNotEmpty())
        unsetenv ("DISPLAY");
}
} // namespace hlvdhost
