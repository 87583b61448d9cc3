#pragma once

// The connection's Modbus request handles: what a completion belongs to. They
// stay inside the connection; other layers ask the session in its own words
// (a write in flight, the cycle running).
namespace RequestHandles {

inline constexpr int SingleWriteHandle = 0;  // write of one parameter
inline constexpr int PollHandle = 1;         // continuous read of the whole block
inline constexpr int SearchHandle = 2;       // device search probe
inline constexpr int ConnectProbeHandle = 3; // identification read after connecting
inline constexpr int WriteAllHandle = 4;     // write of the whole block

} // namespace RequestHandles
