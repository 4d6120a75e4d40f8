#pragma once
// The export plug-in's settings view as its layout makes it: the view the host places inside its export
// dialog. It carries the editor's preview canvas and, along the bottom, the image navigation with the
// image number, the switch between changing every image and only the selected one, the canvas
// background switch, the presets button and the version. The plug-in's principal class wires the
// controls; every control carries its outlet's name as its object name.
#include <QWidget>

class CGImageView;
class QCheckBox;
class QLabel;
class QToolButton;

class OrvelleExportSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit OrvelleExportSettingsView(QWidget* parent = nullptr);
    ~OrvelleExportSettingsView() override;

    CGImageView* imagePreviewCanvas = nullptr;
    QToolButton* prevImageButton = nullptr;
    QToolButton* nextImageButton = nullptr;
    QLabel* imageNumberText = nullptr;
    QCheckBox* changeAllButton = nullptr;
    QCheckBox* backgroundButton = nullptr;
    QToolButton* presetMenuButton = nullptr;
    QLabel* versionText = nullptr;

    // The views that open and close the dialog's keyboard-focus chain through this view.
    QWidget* firstView() const;
    QWidget* lastView() const;
};
