/*
 * Speaks sway's i3-style IPC over Unix sockets: each message is the magic bytes, then the payload
 * length and the type as 32-bit integers in this machine's byte order, then the payload. request
 * sends one message on the request socket and reads back a header and a body, each wait bounded by
 * kReplyMs. A reply that is short or has the wrong magic closes the socket and reconnects, so the
 * next request starts on a message boundary. A second socket, opened by subscribeBindings, carries
 * binding events; takeBindingCommands drains it without waiting into eventBuffer_ and takes whole
 * messages from it.
 */
#include "platform/wayland/SwayIpc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace tarvelo::platform {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
// Six magic bytes plus the 4-byte length and the 4-byte type: 14 bytes.
constexpr std::size_t kHeader = sizeof kMagic + 8;
// The event of a binding, as sway flags events.
constexpr std::uint32_t kBindingEvent = 0x80000005;
// How long a request waits for sway's answer.
constexpr int kReplyMs = 5000;

int openSocket(const std::string& path) {
    // sun_path has to hold the path and its terminating NUL, so a path as long as sun_path or
    // longer is refused instead of being cut short.
    if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies size()+1 bytes so the NUL comes along; the size check above keeps this inside
    // sun_path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, std::uint32_t type, const std::string& payload) {
    std::string message(kMagic, sizeof kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Length and type go out as raw host integers, the form the i3 protocol uses; the payload
    // length is cast to 32 bits.
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message += payload;
    std::size_t sent = 0;
    while (sent < message.size()) {
        // With MSG_NOSIGNAL, a peer that has closed gives an error return instead of a SIGPIPE
        // that would end the program.
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send that returns zero, or fails with anything other than EINTR, gives up the whole
        // message and returns false.
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly n bytes, waiting at most kReplyMs for each piece.
bool readExactly(int fd, char* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        // The timeout applies to each wait, not to the whole read, so a reply that arrives in
        // several pieces may take longer than kReplyMs overall.
        const int ready = ::poll(&p, 1, kReplyMs);
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the wait timed out; a negative value is a poll error. Either one ends the
        // read.
        if (ready <= 0)
            return false;
        const ssize_t r = ::read(fd, into + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        // Zero from read means sway closed the socket.
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

struct Message {
    std::uint32_t type = 0;
    std::string payload;
};

// One whole message from the front of buffer, taken out of it.
std::optional<Message> takeMessage(std::string& buffer) {
    // Until the whole 14-byte header is buffered, the length cannot be read; the buffer is left
    // untouched so later data can be appended.
    if (buffer.size() < kHeader)
        return std::nullopt;
    std::uint32_t length = 0;
    Message m;
    std::memcpy(&length, buffer.data() + sizeof kMagic, 4);
    std::memcpy(&m.type, buffer.data() + sizeof kMagic + 4, 4);
    // Also waits for the whole payload. For a length of 100, 114 bytes are needed; with 60
    // buffered, nothing is taken.
    if (buffer.size() < kHeader + length)
        return std::nullopt;
    m.payload = buffer.substr(kHeader, length);
    // Removes header and payload together, so any next message is left at the front.
    buffer.erase(0, kHeader + length);
    return m;
}

}  // namespace

SwayIpc::SwayIpc(std::string socketPath) : path_(std::move(socketPath)) {}

SwayIpc::~SwayIpc() {
    if (fd_ >= 0)
        ::close(fd_);
    if (eventFd_ >= 0)
        ::close(eventFd_);
}

bool SwayIpc::connect() {
    // An open request socket is kept as it is; a new one is opened only when there is none.
    if (fd_ < 0)
        fd_ = openSocket(path_);
    return fd_ >= 0;
}

std::optional<std::string> SwayIpc::request(Type type, const std::string& payload) {
    if (fd_ < 0 || !sendAll(fd_, type, payload)) {
        return std::nullopt;
    }
    char header[kHeader];
    if (!readExactly(fd_, header, kHeader) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        // Out of step with sway: start afresh at the next request.
        ::close(fd_);
        fd_ = -1;
        // Reconnects at once. If sway has gone, fd_ stays -1 and later requests return nothing
        // until a connect succeeds.
        connect();
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, header + sizeof kMagic, 4);
    std::string reply(length, '\0');
    // The buffer is sized from the header's length. A timeout partway through the body also drops
    // the connection, because the unread rest would otherwise be taken as the next header.
    if (!readExactly(fd_, reply.data(), length)) {
        ::close(fd_);
        fd_ = -1;
        connect();
        return std::nullopt;
    }
    // The reply header's type field is not compared with the request's type.
    return reply;
}

bool SwayIpc::run(const std::string& commands) {
    const auto reply = request(RunCommand, commands);
    if (!reply)
        return false;
    // With exceptions turned off, bad JSON parses to a discarded value, which is neither an array
    // nor an object, so it counts as a failure below.
    const auto results = nlohmann::json::parse(*reply, nullptr, false);
    // sway answers with one result per command. An empty array fails, and so does any result that
    // lacks a true "success".
    if (!results.is_array() || results.empty())
        return false;
    for (const auto& r : results)
        if (!r.is_object() || !r.value("success", false))
            return false;
    return true;
}

bool SwayIpc::subscribeBindings() {
    // One subscription is enough; later calls reuse the socket already open.
    if (eventFd_ >= 0)
        return true;
    eventFd_ = openSocket(path_);
    if (eventFd_ < 0)
        return false;
    char header[kHeader];
    std::string reply;
    // The subscribe reply is read here, before takeBindingCommands ever runs, so eventBuffer_
    // starts with the events that follow it.
    bool ok =
        sendAll(eventFd_, Subscribe, R"(["binding"])") && readExactly(eventFd_, header, kHeader);
    if (ok) {
        std::uint32_t length = 0;
        std::memcpy(&length, header + sizeof kMagic, 4);
        reply.resize(length);
        ok = readExactly(eventFd_, reply.data(), length) &&
             nlohmann::json::parse(reply, nullptr, false).value("success", false);
    }
    // On any failure the socket is closed, so a later call starts again from nothing.
    if (!ok) {
        ::close(eventFd_);
        eventFd_ = -1;
    }
    return ok;
}

std::vector<std::string> SwayIpc::takeBindingCommands() {
    std::vector<std::string> out;
    if (eventFd_ < 0)
        return out;
    for (;;) {
        pollfd p{eventFd_, POLLIN, 0};
        // With a zero timeout, only data already waiting is read; when nothing is ready, or poll
        // fails, draining stops.
        if (::poll(&p, 1, 0) <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::read(eventFd_, chunk, sizeof chunk);
        if (n <= 0) {
            // sway has gone; nothing more will come.
            ::close(eventFd_);
            eventFd_ = -1;
            break;
        }
        eventBuffer_.append(chunk, static_cast<std::size_t>(n));
    }
    // Messages of any other type are dropped. A partial message stays in eventBuffer_ until the
    // rest of it arrives, possibly on a later call.
    while (auto m = takeMessage(eventBuffer_)) {
        if (m->type != kBindingEvent)
            continue;
        const auto event = nlohmann::json::parse(m->payload, nullptr, false);
        if (event.is_object() && event.contains("binding") && event["binding"].is_object())
            out.push_back(event["binding"].value("command", std::string{}));
    }
    return out;
}

}  // namespace tarvelo::platform
