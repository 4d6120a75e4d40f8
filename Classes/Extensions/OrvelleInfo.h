#pragma once
// The product's name and version, shown by both plug-ins and the host.
inline constexpr const char* kOrvelleProductName = "Orvelle";
const char* OrvelleVersionString();
// The build number, compared with the builds an update feed offers.
inline constexpr long long kOrvelleBuildNumber = 1;
