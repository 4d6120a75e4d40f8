#pragma once
// The edit plug-in's window as its layout makes it: the preview canvas, the navigation and preset
// controls along the bottom, Done and Cancel, and the progress sheet shown while the session's images
// are saved. The plug-in's principal class wires the controls; every control carries its outlet's
// name as its object name.
#include <QDialog>
#include <QWidget>

class CGImageView;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

class OrvelleEditWindow : public QWidget {
    Q_OBJECT
public:
    explicit OrvelleEditWindow(QWidget* parent = nullptr);
    ~OrvelleEditWindow() override;

    CGImageView* imagePreviewCanvas = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* imageSizeTextField = nullptr;
    QToolButton* presetMenuButton = nullptr;
    QPushButton* doneButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // The progress sheet: window-modal over the edit window, never blocking the caller.
    QDialog* progressSheet = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QLabel* progressDetailLabel = nullptr;

    void raiseProgressSheet();
    void closeProgressSheet();
    // "Exporting %d of %d..." with the bar at `current` of `total`; an indeterminate bar for total 0.
    void updateProgressSheet(quint64 current, quint64 total, bool indeterminate);
};
