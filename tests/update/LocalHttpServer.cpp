#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace updatetest
{
namespace
{
constexpr int kMaxRequests = 64;
constexpr auto kLifetime = std::chrono::seconds (60);
constexpr auto kRequestDeadline = std::chrono::seconds (5);

bool sendAll (int fd, const char* data, size_t size, const std::atomic<bool>& stopping)
{
    while (size > 0 && !stopping.load())
    {
        const auto n = ::send (fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t) n;
    }
    return size == 0;
}

const char* reasonFor (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer()
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return;
    const int yes = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listener, 8) != 0 ||
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (listener);
        listener = -1;
        return;
    }
    boundPort = ntohs (address.sin_port);
    thread = std::thread ([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (listener >= 0)
        ::close (listener);
}

std::string LocalHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}

void LocalHttpServer::route (const std::string& path, Route r)
{
    const std::lock_guard<std::mutex> lock (mutex);
    routes[path] = std::move (r);
}

void LocalHttpServer::release()
{
    released = true;
}

int LocalHttpServer::hits (const std::string& path) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = requestCounts.find (path);
    return it == requestCounts.end() ? 0 : it->second;
}

void LocalHttpServer::serve()
{
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    int served = 0;
    while (!stopping.load() && served < kMaxRequests && std::chrono::steady_clock::now() < end)
    {
        pollfd p{listener, POLLIN, 0};
        if (::poll (&p, 1, 20) <= 0)
            continue;
        const int client = ::accept (listener, nullptr, nullptr);
        if (client < 0)
            continue;
        ++served;
        timeval timeout{0, 200000};
        ::setsockopt (client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));
        answer (client);
        ::close (client);
    }
}

void LocalHttpServer::answer (int client)
{
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384)
    {
        if (stopping.load() || std::chrono::steady_clock::now() > deadline)
            return;
        pollfd p{client, POLLIN, 0};
        if (::poll (&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::recv (client, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return;
        request.append (buffer, (size_t) n);
    }

    const auto firstSpace = request.find (' ');
    const auto secondSpace = request.find (' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return;
    const auto path = request.substr (firstSpace + 1, secondSpace - firstSpace - 1);

    Route r;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++requestCounts[path];
        const auto it = routes.find (path);
        if (it == routes.end())
            r.status = 404;
        else
            r = it->second;
    }

    if (r.neverAnswer)
    {
        waitWhileStalled (client);
        return;
    }

    std::string head = "HTTP/1.1 " + std::to_string (r.status) + " " + reasonFor (r.status) + "\r\n";
    if (r.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + std::to_string (r.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& h : r.headers)
        head += h + "\r\n";
    head += "\r\n";
    if (r.chunked)
    {
        char size[32];
        std::snprintf (size, sizeof (size), "%zx\r\n", r.body.size());
        head += size;
        r.body += "\r\n0\r\n\r\n";
    }
    if (!sendAll (client, head.data(), head.size(), stopping))
        return;

    if (r.closeAfter < r.body.size())
    {
        if (sendAll (client, r.body.data(), r.closeAfter, stopping))
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
        return;
    }

    const auto first = std::min (r.stallAfter, r.body.size());
    if (!sendAll (client, r.body.data(), first, stopping))
        return;
    if (first < r.body.size())
    {
        if (!waitWhileStalled (client))
            return;
        sendAll (client, r.body.data() + first, r.body.size() - first, stopping);
    }
}

bool LocalHttpServer::waitWhileStalled (int client)
{
    stalling = true;
    bool goOn = false;
    while (!stopping.load())
    {
        if (released.load())
        {
            goOn = true;
            break;
        }
        pollfd p{client, POLLIN, 0};
        if (::poll (&p, 1, 20) > 0)
        {
            char byte;
            if (::recv (client, &byte, 1, MSG_PEEK) <= 0)
                break; // the client left
        }
    }
    stalling = false;
    return goOn;
}

//==============================================================================
namespace
{
/** A connect begun without waiting; -1 when it failed at once. */
int startConnect (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = htons ((uint16_t) port);
    if (::connect (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 && errno != EINPROGRESS)
    {
        ::close (s);
        return -1;
    }
    return s;
}

/** Whether the connect on `s` was answered within `ms`. */
bool answered (int s, int ms)
{
    pollfd p{s, POLLOUT, 0};
    if (::poll (&p, 1, ms) <= 0)
        return false;
    int error = 0;
    socklen_t length = sizeof (error);
    return ::getsockopt (s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}
} // namespace

UnansweredPort::UnansweredPort()
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listener, 0) != 0 ||
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return;
    const int port = ntohs (address.sin_port);

    // Connects fill the queue until one is left unanswered; that one stays pending too.
    for (int i = 0; i < 16; ++i)
    {
        const int s = startConnect (port);
        if (s < 0)
            return;
        queued.push_back (s);
        if (!answered (s, 300))
        {
            boundPort = port;
            return;
        }
    }
}

UnansweredPort::~UnansweredPort()
{
    for (const int s : queued)
        ::close (s);
    if (listener >= 0)
        ::close (listener);
}

std::string UnansweredPort::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}
} // namespace updatetest
