#pragma once
// The export dialog: the plug-in's settings view, the host's export presets, the destination prompt and
// the file-naming controls (each shown only when the plug-in wants it: a plug-in that allows only its
// own presets has the host's offered nowhere), a progress bar, and the Export and Cancel buttons.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(QWidget* settingsView, bool destinationPrompt, bool fileNamingControls, bool hostPresets = true,
                 QWidget* parent = nullptr);
    // Puts the settings view's first and last views into the dialog's keyboard-focus chain.
    void setKeyViews(QWidget* firstView, QWidget* lastView);

    QString destination() const;
    void setDestination(const QString& folder);
    // The chosen host preset (-1 when none are offered).
    int presetIndex() const;
    void setPresetNames(const QStringList& names, int selected);
    int namingStyle() const;
    QString customName() const;
    void setNaming(int style, const QString& customName);
    void setProgress(unsigned long long current, unsigned long long total, const QString& message, bool indeterminate);
    void setStatus(const QString& text);
    // While exporting, only Cancel stays enabled.
    void setExporting(bool exporting);

    QPushButton* exportButton() const { return m_exportButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QLineEdit* destinationField() const { return m_destination; }
    QLabel* statusLabel() const { return m_status; }

Q_SIGNALS:
    void exportClicked();
    void cancelClicked();
    void presetChanged(int index);

protected:
    void reject() override;

private:
    QComboBox* m_presets = nullptr;
    QLineEdit* m_destination = nullptr;
    QComboBox* m_naming = nullptr;
    QLineEdit* m_customName = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
