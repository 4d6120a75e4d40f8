/*
 * Builds the edit window in its constructor and afterwards drives only the progress sheet. The
 * canvas fills the upper part, with a toolbar row below it. The sheet is a child dialog that stays
 * hidden until raiseProgressSheet shows it; updateProgressSheet then sets the bar and its text,
 * and closeProgressSheet hides the sheet but keeps it for another run. The widgets have Qt
 * parents, so the window deletes them and the public pointers own nothing.
 */
#include "OrvelleEditWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "CGImageView.h"
#include "IFOverlayView.h"  // completes the canvas's overlay pointer
#include "foundation/Log.h"

OrvelleEditWindow::OrvelleEditWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("editWindow"));
    resize(1024, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    imagePreviewCanvas = new CGImageView(this);
    imagePreviewCanvas->setObjectName(QStringLiteral("imagePreviewCanvas"));
    imagePreviewCanvas->setMinimumSize(320, 240);
    // The canvas has stretch 1 and the toolbar 0, so extra height goes to the canvas.
    layout->addWidget(imagePreviewCanvas, 1);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("previewBottomToolbarView"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 6, 8, 6);
    // The lambda returns a plain QWidget pointer, so each call casts back to the type it has just
    // created.
    auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    previousButton = static_cast<QPushButton*>(named(new QPushButton(tr("Previous"), toolbar), "previousButton"));
    nextButton = static_cast<QPushButton*>(named(new QPushButton(tr("Next"), toolbar), "nextButton"));
    imageSizeTextField = static_cast<QLabel*>(named(new QLabel(toolbar), "imageSizeTextField"));
    presetMenuButton = static_cast<QToolButton*>(named(new QToolButton(toolbar), "presetMenuButton"));
    presetMenuButton->setText(tr("Presets"));
    presetMenuButton->setPopupMode(QToolButton::InstantPopup);
    cancelButton = static_cast<QPushButton*>(named(new QPushButton(tr("Cancel"), toolbar), "cancelButton"));
    doneButton = static_cast<QPushButton*>(named(new QPushButton(tr("Done"), toolbar), "doneButton"));
    doneButton->setDefault(true);
    bar->addWidget(previousButton);
    bar->addWidget(nextButton);
    bar->addWidget(imageSizeTextField, 1);
    bar->addWidget(presetMenuButton);
    bar->addWidget(cancelButton);
    bar->addWidget(doneButton);
    layout->addWidget(toolbar);

    progressSheet = new QDialog(this);
    progressSheet->setObjectName(QStringLiteral("progressSheet"));
    // Modality has to be set before the dialog is shown to take effect. Shown with show rather
    // than exec, the sheet blocks input to the window but not the calling code.
    progressSheet->setWindowModality(Qt::WindowModal);
    auto* sheetLayout = new QVBoxLayout(progressSheet);
    progressIndicator = static_cast<QProgressBar*>(named(new QProgressBar(progressSheet), "progressIndicator"));
    progressDetailLabel = static_cast<QLabel*>(named(new QLabel(progressSheet), "progressDetailLabel"));
    sheetLayout->addWidget(progressDetailLabel);
    sheetLayout->addWidget(progressIndicator);
    progressSheet->setMinimumWidth(360);
}

OrvelleEditWindow::~OrvelleEditWindow() = default;

void OrvelleEditWindow::raiseProgressSheet()
{
    progressIndicator->setRange(0, 0);  // indeterminate until the worker counts
    progressSheet->show();
}

void OrvelleEditWindow::closeProgressSheet()
{
    progressSheet->hide();
}

void OrvelleEditWindow::updateProgressSheet(quint64 current, quint64 total, bool indeterminate)
{
    // A range of 0 to 0 is how QProgressBar is told to show a busy bar. Otherwise current 3 of
    // total 12 gives the range 0 to 12 and the value 3, a quarter full.
    if (indeterminate || total == 0) {
        progressIndicator->setRange(0, 0);
    } else {
        progressIndicator->setRange(0, int(total));
        // Set after the range, because QProgressBar ignores a value outside a counted range.
        progressIndicator->setValue(int(current));
    }
    progressDetailLabel->setText(foundation::formatMessage("Exporting %d of %d...", {current, total}));
}
