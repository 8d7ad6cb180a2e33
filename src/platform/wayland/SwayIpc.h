#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// sway's IPC (the i3 protocol) on the socket $SWAYSOCK names: commands, the
// tree, and the binding events that tell a key bound at run time was pressed.
namespace tarvelo::platform {

class SwayIpc {
  public:
    enum Type : std::uint32_t { RunCommand = 0, Subscribe = 2, GetTree = 4, GetVersion = 7 };

    explicit SwayIpc(std::string socketPath);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Connects the request socket; false when sway cannot be reached.
    bool connect();
    bool connected() const { return fd_ >= 0; }

    // One request and its reply's payload; nothing when sway did not answer
    // in time or the socket broke.
    std::optional<std::string> request(Type type, const std::string& payload = {});
    // Runs sway commands; true when every one succeeded.
    bool run(const std::string& commands);

    // A second socket subscribed to binding events, opened on first use.
    bool subscribeBindings();
    // The descriptor of that socket; -1 before subscribeBindings.
    int eventDescriptor() const { return eventFd_; }
    // The commands of the bindings run since the last call (never waits).
    std::vector<std::string> takeBindingCommands();

  private:
    std::string path_;
    int fd_ = -1;
    int eventFd_ = -1;
    std::string eventBuffer_;
};

}  // namespace tarvelo::platform
