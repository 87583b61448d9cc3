#pragma once

// The help file's topics by context number, as its project file HVR.hhp maps
// them (data/help). Each number is declared here once; the windows that open
// a topic use the name.
namespace HelpTopics {

// A tab without a topic of its own: the topic of the tab shown before stays.
inline constexpr int None = 0;

inline constexpr int Communications = 1000;
inline constexpr int DeviceSearch = 1010;
inline constexpr int BasicTab = 1020;
inline constexpr int AdvancedTab = 1030;
inline constexpr int Wizard = 1040;
inline constexpr int DistanceTab = 1050;
inline constexpr int TransmitDelay = 1060;

} // namespace HelpTopics
