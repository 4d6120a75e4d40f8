#pragma once
// The value transformers the inspectors' bindings name, registered in the process-wide registry
// when a plug-in loads: the edit plug-in registers five, the export plug-in three.
#include <QString>

class UnitTransformer;

namespace IFValueTransformers {

inline constexpr const char* kPercentageTransformerName = "PercentageTransformer";
inline constexpr const char* kPercentageTransformer2Name = "PercentageTransformer2";
inline constexpr const char* kLogTransformerName = "LogTransformer";
inline constexpr const char* kNegateTransformerName = "NegateTransformer";
inline constexpr const char* kUnitTransformerName = "UnitTransformer";

// "PercentageTransformer" (0 decimals), "PercentageTransformer2" (2), "LogTransformer",
// "NegateTransformer", "UnitTransformer" (pixels, 72 dpi), in that order.
void registerForEditPlugIn();
// "PercentageTransformer", "NegateTransformer", "UnitTransformer".
void registerForExportPlugIn();

// The registered "UnitTransformer", or null when none is registered (or another class is).
UnitTransformer* sharedUnitTransformer();

}  // namespace IFValueTransformers
