/*
 * Builds the export window once, in the constructor, and lets its owner read and set the contents
 * through plain methods. Controls that are not asked for are not created and their pointers stay
 * null, so the methods that use them test for that and answer a neutral value or do nothing. The
 * dialog exports nothing itself: button clicks, Escape and preset changes go out as signals, and
 * the state of the export comes back in through setExporting, setProgress and setStatus.
 */
#include "ExportDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ExportFileNaming.h"

ExportDialog::ExportDialog(QWidget* settingsView, bool destinationPrompt, bool fileNamingControls, bool hostPresets,
                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);
    // Adding the view to the layout makes it a child of the dialog, which deletes it if it is
    // still a child at destruction. The stretch of 1 gives it the spare height.
    layout->addWidget(settingsView ? settingsView : new QLabel(QStringLiteral("The export plug-in shows no settings.")), 1);

    auto* form = new QFormLayout;
    if (hostPresets) {
        m_presets = new QComboBox;
        m_presets->setObjectName(QStringLiteral("presets"));
        form->addRow(QStringLiteral("Export Preset:"), m_presets);
        connect(m_presets, &QComboBox::currentIndexChanged, this, &ExportDialog::presetChanged);
    }
    if (destinationPrompt) {
        auto* row = new QHBoxLayout;
        m_destination = new QLineEdit;
        auto* choose = new QPushButton(QStringLiteral("Choose..."));
        connect(choose, &QPushButton::clicked, this, [this] {
            const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Export To"), m_destination->text());
            // An empty answer means the folder chooser was cancelled, so the path already in the
            // field stays.
            if (!folder.isEmpty())
                m_destination->setText(folder);
        });
        row->addWidget(m_destination, 1);
        row->addWidget(choose);
        form->addRow(QStringLiteral("Export To:"), row);
    }
    if (fileNamingControls) {
        m_naming = new QComboBox;
        // The list position doubles as the ExportFileNaming::Style value that namingStyle()
        // returns, so the titles must keep the enum's order.
        m_naming->addItems(ExportFileNaming::styleTitles());
        m_customName = new QLineEdit;
        m_customName->setPlaceholderText(QStringLiteral("Custom Name"));
        form->addRow(QStringLiteral("Name Format:"), m_naming);
        form->addRow(QString(), m_customName);
    }
    layout->addLayout(form);
    m_progress = new QProgressBar;
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    m_status = new QLabel;
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_exportButton = new QPushButton(QStringLiteral("Export"));
    m_exportButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_exportButton);
    layout->addLayout(buttons);
    connect(m_exportButton, &QPushButton::clicked, this, &ExportDialog::exportClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &ExportDialog::cancelClicked);
}

// Tab goes from the presets to the plug-in's first view, and from its last view to the
// destination; a link with either end absent is left out. Qt links only widgets of the same
// window, so the views must already be inside the dialog.
void ExportDialog::setKeyViews(QWidget* firstView, QWidget* lastView)
{
    if (firstView && m_presets)
        setTabOrder(m_presets, firstView);
    if (lastView && m_destination)
        setTabOrder(lastView, m_destination);
}

QString ExportDialog::destination() const
{
    return m_destination ? m_destination->text() : QString();
}

void ExportDialog::setDestination(const QString& folder)
{
    if (m_destination)
        m_destination->setText(folder);
}

int ExportDialog::presetIndex() const
{
    return m_presets ? m_presets->currentIndex() : -1;
}

void ExportDialog::setPresetNames(const QStringList& names, int selected)
{
    if (!m_presets)
        return;
    // Without the block, refilling would emit presetChanged for steps nobody chose: filling an
    // empty box selects entry 0 by itself, before `selected` is set.
    const QSignalBlocker block(m_presets);
    m_presets->clear();
    m_presets->addItems(names);
    m_presets->setCurrentIndex(selected);
}

int ExportDialog::namingStyle() const
{
    // Without the naming controls the answer is 0, the value of ExportFileNaming::VersionName.
    return m_naming ? m_naming->currentIndex() : 0;
}

QString ExportDialog::customName() const
{
    return m_customName ? m_customName->text() : QString();
}

void ExportDialog::setNaming(int style, const QString& customName)
{
    if (m_naming)
        m_naming->setCurrentIndex(style);
    if (m_customName)
        m_customName->setText(customName);
}

void ExportDialog::setProgress(unsigned long long current, unsigned long long total, const QString& message,
                               bool indeterminate)
{
    m_progress->setVisible(true);
    // A range of 0 to 0 makes QProgressBar show a busy indicator. The range goes before the value
    // because the bar ignores a value outside its current range: 150 of 300 would be lost against
    // the initial 0 to 100.
    m_progress->setRange(0, indeterminate ? 0 : int(total));
    if (!indeterminate)
        m_progress->setValue(int(std::min(current, total)));
    m_status->setText(message);
}

void ExportDialog::setStatus(const QString& text)
{
    m_status->setText(text);
}

void ExportDialog::setExporting(bool exporting)
{
    // Cancel is left alone here so that a running export can still be stopped; passing false
    // enables the other controls again.
    m_exportButton->setEnabled(!exporting);
    if (m_presets)
        m_presets->setEnabled(!exporting);
    if (m_destination)
        m_destination->setEnabled(!exporting);
    if (m_naming)
        m_naming->setEnabled(!exporting);
}

// The base class is not called, so the dialog stays on screen until its owner closes it.
void ExportDialog::reject()
{
    // Escape and the window's close box mean Cancel; the session decides what that ends.
    Q_EMIT cancelClicked();
}
