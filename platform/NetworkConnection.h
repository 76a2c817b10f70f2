#pragma once
// Whether the machine has a network connection: an interface that is up, running, not the
// loopback, and holds an address.
#include <optional>

namespace NetworkConnection {

bool IsConnected();

// Tests only: a fixed answer in place of the interfaces' (nothing: the real answer again).
void setConnectedForTesting(std::optional<bool> connected);

} // namespace NetworkConnection
