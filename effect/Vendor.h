// Who makes the plug-in and how it names its pins, as every format and the
// editor say it.
#pragma once

inline constexpr char kVendor[] = "Grimbolt";
inline constexpr char kProduct[] = "Super Grimbolt bipolar VST plugin pack";
// A reserved domain: the maker has no public site to send users to.
inline constexpr char kHomePage[] = "http://www.grimbolt.example/";
// printf formats of the pin labels, with the pin's number from 1.
inline constexpr char kInputPinLabel[] = "Flickwise input %ld";
inline constexpr char kOutputPinLabel[] = "Flickwise output %ld";
