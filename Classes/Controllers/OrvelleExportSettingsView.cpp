/*
 * Lays out the export settings view, with the canvas on top and one bar of controls below. The
 * constructor creates and names the controls, places them in the bar and chains their tab order
 * from the previous-image button to the presets button. firstView and lastView return the two ends
 * of that chain, so a change to the order must be made in them as well.
 */
#include "OrvelleExportSettingsView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "CGImageView.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer

namespace {

// Returns the widget with its own type, so the result can be assigned to a member without a cast.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

OrvelleExportSettingsView::OrvelleExportSettingsView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    imagePreviewCanvas = named(new CGImageView(this), "imagePreviewCanvas");
    imagePreviewCanvas->setMinimumSize(480, 320);
    layout->addWidget(imagePreviewCanvas, 1);

    // Created without a parent: addLayout below hands it to the outer layout, while the controls
    // already belong to the view.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 0, 6, 0);
    prevImageButton = named(new QToolButton(this), "prevImageButton");
    prevImageButton->setArrowType(Qt::LeftArrow);
    prevImageButton->setToolTip(tr("Previous Image"));
    imageNumberText = named(new QLabel(this), "imageNumberText");
    // The minimum width keeps the next button from shifting as the number changes, as long as the
    // text fits in it.
    imageNumberText->setMinimumWidth(60);
    imageNumberText->setAlignment(Qt::AlignCenter);
    nextImageButton = named(new QToolButton(this), "nextImageButton");
    nextImageButton->setArrowType(Qt::RightArrow);
    nextImageButton->setToolTip(tr("Next Image"));
    changeAllButton = named(new QCheckBox(tr("Apply to all images"), this), "changeAllButton");
    backgroundButton = named(new QCheckBox(tr("Checkerboard"), this), "backgroundButton");
    backgroundButton->setToolTip(tr("Show transparent areas over a checkerboard"));
    presetMenuButton = named(new QToolButton(this), "presetMenuButton");
    presetMenuButton->setText(tr("Presets"));
    presetMenuButton->setPopupMode(QToolButton::InstantPopup);
    versionText = named(new QLabel(this), "versionText");
    versionText->setEnabled(false);

    bar->addWidget(prevImageButton);
    bar->addWidget(imageNumberText);
    bar->addWidget(nextImageButton);
    bar->addSpacing(12);
    bar->addWidget(changeAllButton);
    bar->addWidget(backgroundButton);
    // The stretch takes the spare width and pushes the version and presets button to the right
    // edge.
    bar->addStretch(1);
    bar->addWidget(versionText);
    bar->addWidget(presetMenuButton);
    layout->addLayout(bar);

    // Each call puts its second widget straight after its first, so the pairs must run in chain
    // order.
    setTabOrder(prevImageButton, nextImageButton);
    setTabOrder(nextImageButton, changeAllButton);
    setTabOrder(changeAllButton, backgroundButton);
    setTabOrder(backgroundButton, presetMenuButton);
}

OrvelleExportSettingsView::~OrvelleExportSettingsView() = default;

QWidget* OrvelleExportSettingsView::firstView() const
{
    return prevImageButton;
}

QWidget* OrvelleExportSettingsView::lastView() const
{
    return presetMenuButton;
}
