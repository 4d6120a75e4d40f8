/*
 * Fills the process-wide transformer registry under the names the bindings use, with one function
 * for each plug-in, and looks the unit transformer up again so that callers can reach the
 * registered instance. Registration has to come before that lookup, which otherwise finds nothing.
 */
#include "IFValueTransformers.h"

#include "LogTransformer.h"
#include "NegateTransformer.h"
#include "PercentageTransformer.h"
#include "UnitTransformer.h"

#include <memory>

namespace IFValueTransformers {

namespace {

void registerTransformer(const char* name, std::shared_ptr<appkit::ValueTransformer> transformer)
{
    appkit::setValueTransformer(QString::fromLatin1(name), std::move(transformer));
}

}  // namespace

void registerForEditPlugIn()
{
    registerTransformer(kPercentageTransformerName, std::make_shared<PercentageTransformer>());
    // Precision is state of the object, so the two-decimal variant needs an instance of its own.
    auto twoDecimals = std::make_shared<PercentageTransformer>();
    twoDecimals->setPrecision(2);
    registerTransformer(kPercentageTransformer2Name, twoDecimals);
    registerTransformer(kLogTransformerName, std::make_shared<LogTransformer>());
    registerTransformer(kNegateTransformerName, std::make_shared<NegateTransformer>());
    registerTransformer(kUnitTransformerName, std::make_shared<UnitTransformer>());
}

void registerForExportPlugIn()
{
    registerTransformer(kPercentageTransformerName, std::make_shared<PercentageTransformer>());
    registerTransformer(kNegateTransformerName, std::make_shared<NegateTransformer>());
    registerTransformer(kUnitTransformerName, std::make_shared<UnitTransformer>());
}

UnitTransformer* sharedUnitTransformer()
{
    // The cast gives null both for an absent entry and for one of another class. The result is a
    // borrowed pointer that does not keep the transformer alive.
    return dynamic_cast<UnitTransformer*>(appkit::valueTransformerForName(QString::fromLatin1(kUnitTransformerName)).get());
}

}  // namespace IFValueTransformers
