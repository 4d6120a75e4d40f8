/*
 * Records an action with the model property's value at that instant, or an invalid QVariant when
 * no model is set.
 */
#include "ControlTestSupport.h"

void ControlRecorder::changed(QObject*)
{
    messages << QStringLiteral("action");
    modelValueAtAction << (model ? model->property(modelKey) : QVariant());
}
