#include "IFColorWell.h"

#include "appkit/widgets/FontColorPanels.h"

IFColorWell::IFColorWell(QWidget* parent)
    : appkit::ColorWell(parent)
{
}

void IFColorWell::activate(bool exclusive)
{
    // The panel comes up in front with its alpha control.
    setShowsAlpha(true);
    appkit::ColorWell::activate(exclusive);
}

void IFColorWell::deactivate()
{
    appkit::FontColorPanels& panels = appkit::FontColorPanels::shared();
    if (panels.isColorPanelVisible())
        panels.closeColorPanel();
    appkit::ColorWell::deactivate();
}
